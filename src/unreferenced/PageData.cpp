/*
 * Implements an ordered string-keyed table, dotted-path lookup through nested tables, and the type
 * registration that page data needs. Entries live in a vector; index_ maps keys to positions only
 * once the table has kIndexFrom entries, and every change must keep the two in step. The types are
 * registered during static initialisation.
 */
#include "unreferenced/PageData.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "data/DateTime.h"
#include "unreferenced/DataTable.h"

using platform::reflection::Value;

std::size_t Hashtable::position(const std::string& key) const {
    // Small tables are scanned and index_ is empty for them, so it must not be consulted below the
    // threshold.
    if (entries_.size() < kIndexFrom) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == key) return i;
        return kNone;
    }
    const auto found = index_.find(key);
    return found == index_.end() ? kNone : found->second;
}

void Hashtable::add(const std::string& key, Value value) {
    if (contains(key)) throw std::logic_error("an entry with the key \"" + key + "\" is there already");
    entries_.emplace_back(key, std::move(value));
    // The entry that reaches the threshold triggers indexing of the whole table; later ones add
    // only themselves.
    if (entries_.size() == kIndexFrom) {
        for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    } else if (entries_.size() > kIndexFrom) {
        index_.emplace(key, entries_.size() - 1);
    }
}

void Hashtable::set(const std::string& key, Value value) {
    const std::size_t at = position(key);
    if (at != kNone) {
        // Replacing a value keeps the entry's place, so index_ needs no update.
        entries_[at].second = std::move(value);
        return;
    }
    add(key, std::move(value));
}

bool Hashtable::remove(const std::string& key) {
    const std::size_t at = position(key);
    if (at == kNone) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    // Erasing shifts every later position down by one, so the index is rebuilt rather than
    // patched. If the table falls below kIndexFrom the index stays empty, ready for add() to fill
    // it again.
    index_.clear();
    if (entries_.size() >= kIndexFrom)
        for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    return true;
}

const Value* Hashtable::find(const std::string& key) const {
    const std::size_t at = position(key);
    // The pointer leads into the entries vector, so adding or removing entries can invalidate it.
    return at == kNone ? nullptr : &entries_[at].second;
}

HashtablePtr Hashtable::table(const std::string& key) const {
    const Value* value = find(key);
    return value ? value->shared<Hashtable>() : nullptr;
}

std::vector<std::string> Hashtable::sortedKeys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& entry : entries_) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

namespace PageData {

// For "a.b" this finds "a" in root, requires its value to be a Hashtable, then returns the value
// of "b" there. A missing key or a non-table in the middle gives null. Since each dot separates, a
// key that itself contains a dot cannot be reached.
const Value* follow(const Hashtable& root, const std::string& path) {
    const Hashtable* table = &root;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = path.find('.', start);
        const Value* value = table->find(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (!value || dot == std::string::npos) return value;
        table = value->get<Hashtable>();
        if (!table) return nullptr;
        start = dot + 1;
    }
}

std::string rowKey(std::size_t position) {
    char buffer[32];
    // Zero padding makes text order match numeric order for up to ten digits: 2 and 10 become
    // "0000000002" and "0000000010", which sortedKeys() puts in that order, whereas plain "10"
    // would sort before "2".
    std::snprintf(buffer, sizeof buffer, "%010zu", position);
    return buffer;
}

void registerTypes() {
    // The static's initialiser runs once, so repeated calls do not register the types again.
    static const bool done = [] {
        platform::reflection::registerType<Hashtable>("Hashtable", "System.Collections");
        // Its one public property, for the object rule of the data conversion, which walks a data
        // table met as a member like any other object.
        platform::reflection::registerType<DataTable>("DataTable", "System.Data")
            .property("TableName", [](const DataTable& table) { return table.TableName; })
            .factory();
        platform::reflection::registerSimpleType<DateTime>(
            "DateTime", "System", [](const DateTime& time) { return time.format("yyyy-MM-dd HH:mm:ss"); });
        return true;
    }();
    (void)done;
}

}  // namespace PageData

namespace {
// Any program that uses page data links this file, so the names are there before any value is
// boxed; registerTypes() stays callable for code that runs before static initialisation ends.
const bool typesRegistered = (PageData::registerTypes(), true);
}  // namespace
