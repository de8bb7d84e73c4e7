/*
 * Looks properties up by name through a hash index, which finish() must build once the property
 * list is complete.
 */
#include "data/ModelInfo.h"

#include <stdexcept>
#include <string>

const PropertyInfo* ModelInfo::find(std::string_view name) const {
    const auto it = index_.find(name);
    // The index holds positions, not pointers, so it stays right when the ModelInfo is copied or
    // moved.
    return it == index_.end() ? nullptr : &properties[it->second];
}

void ModelInfo::finish() {
    index_.clear();
    index_.reserve(properties.size());
    for (size_t i = 0; i < properties.size(); ++i) {
        if (!index_.emplace(properties[i].name, i).second)
            throw std::logic_error(std::string(tableName) + " declares the property " + std::string(properties[i].name) +
                                   " twice in its class chain");
    }
}
