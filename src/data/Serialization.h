#pragma once
#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

// Wrappers that let an object serializer store a list or a map: Serialization<T> holds a list,
// Serialization<TKey, TValue> a map kept as two lists for the serializer.
template <class... Ts>
class Serialization;

// Holds a list for a serializer.
template <class T>
class Serialization<T> {
public:
    std::vector<T> target;
    Serialization() = default;
    explicit Serialization(std::vector<T> list) : target(std::move(list)) {}
    std::vector<T> ToList() const { return target; }
};

// Holds a map for a serializer, which stores it as the lists keys and values.
template <class TKey, class TValue>
class Serialization<TKey, TValue> {
public:
    std::vector<TKey> keys;
    std::vector<TValue> values;
    std::map<TKey, TValue> target;

    Serialization() = default;
    explicit Serialization(std::map<TKey, TValue> map) : target(std::move(map)) {}
    virtual ~Serialization() = default;
    std::map<TKey, TValue> ToDictionary() const { return target; }

    // Before the serializer writes: the two lists from the map, in the map's order.
    void OnBeforeSerialize() {
        keys.clear();
        values.clear();
        for (const auto& [k, v] : target) {
            keys.push_back(k);
            values.push_back(v);
        }
    }
    // After it has read: the map from the pairs of the lists, as many as the shorter list
    // holds; a key that occurs twice throws std::invalid_argument.
    void OnAfterDeserialize() {
        const size_t n = std::min(keys.size(), values.size());
        std::map<TKey, TValue> map;
        for (size_t i = 0; i < n; ++i)
            if (!map.emplace(keys[i], values[i]).second)
                throw std::invalid_argument("An item with the same key has already been added.");
        target = std::move(map);
    }
};
