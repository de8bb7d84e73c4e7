// The stored preferences: a locked map in memory, and the file store that saves through a
// temporary file and a rename.
#include "platform/Preferences.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/PackagedFiles.h"

namespace platform {

bool MemoryPreferenceStore::has(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) > 0;
}

std::optional<std::string> MemoryPreferenceStore::get(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemoryPreferenceStore::set(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
}

void MemoryPreferenceStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
}

void MemoryPreferenceStore::clear() {
    std::lock_guard lock(mutex_);
    values_.clear();
}

std::map<std::string, std::string> MemoryPreferenceStore::snapshot() const {
    std::lock_guard lock(mutex_);
    return values_;
}

namespace {

void escapeInto(std::string& out, const std::string& text, bool isKey) {
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '=':
                if (isKey) out += "\\=";
                else out += c;
                break;
            default: out += c;
        }
    }
}

}  // namespace

std::string FilePreferenceStore::encode(const std::map<std::string, std::string>& values) {
    std::string out;
    for (const auto& [key, value] : values) {
        escapeInto(out, key, true);
        out += '=';
        escapeInto(out, value, false);
        out += '\n';
    }
    return out;
}

std::map<std::string, std::string> FilePreferenceStore::decode(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::string key, value;
        bool inKey = true, sawSeparator = false;
        for (size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            std::string& target = inKey ? key : value;
            if (c == '\\' && i + 1 < line.size()) {
                char n = line[++i];
                target += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
            } else if (c == '=' && inKey) {
                inKey = false;
                sawSeparator = true;
            } else {
                target += c;
            }
        }
        if (sawSeparator) values[key] = value;
    }
    return values;
}

FilePreferenceStore::FilePreferenceStore(std::string path) : path_(std::move(path)) {
    std::ifstream in(path_, std::ios::binary);
    if (in) {
        std::stringstream buffer;
        buffer << in.rdbuf();
        values_ = decode(buffer.str());
    }
}

bool FilePreferenceStore::save() {
    // One save at a time: two of them would write the same temporary, and the older snapshot
    // could be renamed over the newer one.
    std::lock_guard saving(saveMutex_);
    std::string text;
    {
        std::lock_guard lock(mutex_);
        text = encode(values_);
    }
    // The store holds a password hash and the encrypted sign-in: it is written 0600 from its
    // first byte, through a temporary and a rename, so it is never half a store either.
    return writeFileReplacing(path_, text);
}

namespace {
std::mutex storeMutex;
std::shared_ptr<PreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
}  // namespace

PreferenceStore& preferences() {
    std::lock_guard lock(storeMutex);
    return *store;
}

void setPreferences(std::shared_ptr<PreferenceStore> s) {
    std::lock_guard lock(storeMutex);
    store = s ? std::move(s) : std::make_shared<MemoryPreferenceStore>();
}

}  // namespace platform
