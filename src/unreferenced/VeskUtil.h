#pragma once
#include <string>
#include <vector>

#include "platform/Reflection.h"

// Runs a method found by its name. Only types in the app's type registry can be reached, and of
// them only the public methods they register: a by-name call never reaches anything else.
class VeskUtil {
public:
    using Value = platform::reflection::Value;

    VeskUtil() = default;

    // The registered type whose full name is namespaceName + "." + className; null when there
    // is none (an empty namespace looks for "." + className, which no type has).
    static const platform::reflection::TypeInfo* GetClass(const std::string& className,
                                                          const std::string& namespaceName);
    // Makes an instance of the type with its parameterless constructor and calls its method of
    // that name whose argument types are those of paramList; the result is dropped. A missing
    // type or method, a type without a parameterless constructor and arguments that fit no
    // method throw std::invalid_argument; what the method throws reaches the caller.
    static void RunMethod(const std::string& className, const std::string& namespaceName,
                          const std::string& methodName, const std::vector<Value>& paramList);
    // The same on an existing object, with the methods of its own type.
    static void RunMethod(const Value& obj, const std::string& methodName, const std::vector<Value>& paramList);
};
