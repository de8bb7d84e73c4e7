#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "data/IModel.h"
#include "data/PropertyValue.h"

class ModelInfo;

// Root of the model classes: what every row can do through its member list alone.
class Model : public IModel {
public:
    // The mapping of this object's class (JSON_MODEL provides it for each row class).
    virtual const ModelInfo& modelInfo() const;

    // The JSON object text of all the row's properties, as JsonModel::JsonStr writes them.
    virtual std::string Descreption() const;

    // Sets defaultValue into the named property when the class has it and it holds no value;
    // a value of another type than the property's throws std::invalid_argument.
    void SetDefault(std::string_view propName, const PropertyValue& defaultValue);

    std::nullptr_t GetValues() const { return nullptr; }
};
