#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Reflection.h"

// The page data of the HTML templates: a table of values keyed by text, whose entries are
// simple values or further tables. It is also the general hash table that callers hand to the
// template data conversion. Entries keep the order they were added in (replacing an entry
// keeps its place); keys are compared exactly.
class Hashtable {
public:
    using Entry = std::pair<std::string, platform::reflection::Value>;

    // Adds an entry; throws std::logic_error when the key is there already.
    void add(const std::string& key, platform::reflection::Value value);
    // Adds or replaces the entry.
    void set(const std::string& key, platform::reflection::Value value);
    bool remove(const std::string& key);
    bool contains(const std::string& key) const { return position(key) != kNone; }
    // The entry's value, or nullptr when there is none.
    const platform::reflection::Value* find(const std::string& key) const;
    // The entry when it holds a table, else nullptr.
    std::shared_ptr<Hashtable> table(const std::string& key) const;
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    // The keys in ordinal order (row order for 10-digit row keys).
    std::vector<std::string> sortedKeys() const;

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // Small tables (a row's few columns) are searched in place; larger ones keep an index.
    static constexpr std::size_t kIndexFrom = 9;
    std::size_t position(const std::string& key) const;

    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

using HashtablePtr = std::shared_ptr<Hashtable>;

namespace PageData {

// The value found at a dotted path ("a.b.c") from root, or nullptr when a segment is missing or
// a segment before the last is not a table.
const platform::reflection::Value* follow(const Hashtable& root, const std::string& path);
// The row key of a position: 10 digits, zero-padded ("0000000002").
std::string rowKey(std::size_t position);
// Names Hashtable and DataTable and the app's date-time for the type registry (idempotent): the
// date-time becomes the fifteenth simple kind, written "yyyy-MM-dd HH:mm:ss".
void registerTypes();

}  // namespace PageData
