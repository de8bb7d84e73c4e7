#include "platform/Resources.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Paths.h"

namespace platform {
namespace {
std::mutex cacheMutex;
std::map<std::string, std::shared_ptr<const nlohmann::ordered_json>> cache;

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return buffer.str();
}
}  // namespace

bool isValidResourceName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = name.find('/', start);
        const std::string step = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (step.empty() || step == "." || step == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

std::optional<std::string> textResource(const std::string& name) {
    if (!isValidResourceName(name)) return std::nullopt;
    const std::string base = resourcePath() + "/" + name;
    for (const char* ext : {".txt", ".sql"})
        if (auto text = readFile(base + ext)) return text;
    return std::nullopt;
}

std::shared_ptr<const nlohmann::ordered_json> templateDocument(const std::string& resourcePathName, std::string& error) {
    if (!isValidResourceName(resourcePathName)) {
        error = "'" + resourcePathName + "' is not a valid resource path";
        return nullptr;
    }
    const std::string file = resourcePath() + "/" + resourcePathName + ".json";
    {
        std::lock_guard lock(cacheMutex);
        if (auto it = cache.find(file); it != cache.end()) return it->second;
    }
    auto text = readFile(file);
    if (!text) {
        error = "no view template '" + resourcePathName + "' (" + resourcePathName + ".json in the resource folder)";
        return nullptr;
    }
    auto doc = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (doc.is_discarded()) {
        error = "view template '" + resourcePathName + "' is not valid JSON";
        return nullptr;
    }
    auto shared = std::make_shared<const nlohmann::ordered_json>(std::move(doc));
    std::lock_guard lock(cacheMutex);
    cache[file] = shared;
    return shared;
}

}  // namespace platform
