#pragma once

// Marks the model classes; it carries nothing.
class IModel {
public:
    virtual ~IModel() = default;
};
