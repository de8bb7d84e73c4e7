/*
 * Reads and writes the three parameter maps of a navigation record; the getters share one lookup
 * that returns copies, so changing a result leaves the record as it was.
 */
#include "host/SceneData.h"

#include <utility>

namespace {

std::any lookUp(const SceneData::Params& params, const std::string& key, std::any fallback) {
    // find leaves the map as it is for a missing key, where operator[] would add an empty entry.
    const auto it = params.find(key);
    return it == params.end() ? std::move(fallback) : it->second;
}

}  // namespace

void SceneData::SetNextNavigationData(const std::string& key, std::any value) { NextParams[key] = std::move(value); }

std::any SceneData::GetNextNavigationData(const std::string& key) const { return lookUp(NextParams, key, {}); }

void SceneData::SetPreNavigationData(const std::string& key, std::any value) { BackParams[key] = std::move(value); }

std::any SceneData::GetPreNavigationData(const std::string& key) const { return lookUp(BackParams, key, {}); }

void SceneData::SetReceiceData(const std::string& key, std::any value) { ReceiveParams[key] = std::move(value); }

std::any SceneData::GetReceiceData(const std::string& key, std::any defaultVal) const {
    return lookUp(ReceiveParams, key, std::move(defaultVal));
}
