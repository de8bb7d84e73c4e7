#pragma once
#include <map>
#include <string>

#include "data/Serialization.h"

// A map from text to text in its serializer wrapper.
class SampleDictionary : public Serialization<std::string, std::string> {
public:
    SampleDictionary() = default;
    explicit SampleDictionary(std::map<std::string, std::string> map)
        : Serialization<std::string, std::string>(std::move(map)) {}
};
