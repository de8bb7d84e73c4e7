// Resources by name: refused names, text resources, and view templates parsed once and kept for
// every later build.
#include "platform/Resources.h"

#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>
#include <vector>

#include <boost/json.hpp>

#include "platform/Paths.h"

namespace platform {
namespace {
std::mutex cacheMutex;
std::map<std::string, std::shared_ptr<const boost::json::value>> cache;

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return buffer.str();
}

// Whether a parsed document holds a number too large for a double (1e400): the parser reads it
// as infinity, but it is no JSON number and no template value.
bool holdsInfinity(const boost::json::value& root) {
    std::vector<const boost::json::value*> pending{&root};
    while (!pending.empty()) {
        const boost::json::value& v = *pending.back();
        pending.pop_back();
        if (v.is_double() && std::isinf(v.get_double())) return true;
        if (const auto* a = v.if_array())
            for (const auto& item : *a) pending.push_back(&item);
        if (const auto* o = v.if_object())
            for (const auto& member : *o) pending.push_back(&member.value());
    }
    return false;
}

// A leading UTF-8 byte order mark is skipped, as some editors save one. The parser's default
// nesting limit, 32 levels of lists and objects, is about 15 levels of a screen's node tree;
// ours is far beyond any layout and still shallow enough for the recursive building and
// freeing of a document to stay well inside a thread's stack.
std::shared_ptr<const boost::json::value> parseTemplate(std::string_view text) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.starts_with(bom)) text.remove_prefix(bom.size());
    boost::json::parse_options options;
    options.max_depth = 1000;
    boost::json::error_code ec;
    auto doc = std::make_shared<boost::json::value>(
        boost::json::parse(boost::json::string_view(text.data(), text.size()), ec, {}, options));
    if (ec || holdsInfinity(*doc)) return nullptr;
    return doc;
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

std::shared_ptr<const boost::json::value> templateDocument(const std::string& resourcePathName, std::string& error) {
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
    auto doc = parseTemplate(*text);
    if (!doc) {
        error = "view template '" + resourcePathName + "' is not valid JSON";
        return nullptr;
    }
    std::lock_guard lock(cacheMutex);
    cache[file] = doc;
    return doc;
}

}  // namespace platform
