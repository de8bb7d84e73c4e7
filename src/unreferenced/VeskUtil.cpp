/*
 * Looks up a registered type by its full name, makes an instance and calls one of its methods,
 * chosen by name and argument types. The by-name form does the first two steps and hands over to
 * the form that takes an object. Every check comes before the invoke, so a refused call has run no
 * method.
 */
#include "unreferenced/VeskUtil.h"

#include <stdexcept>

namespace reflection = platform::reflection;

const reflection::TypeInfo* VeskUtil::GetClass(const std::string& className, const std::string& namespaceName) {
    const std::string fullName = namespaceName + "." + className;
    // The registry also answers by the bare name; a by-name call takes the full name only.
    const reflection::TypeInfo* type = reflection::findType(fullName);
    return type && type->fullName() == fullName ? type : nullptr;
}

void VeskUtil::RunMethod(const std::string& className, const std::string& namespaceName, const std::string& methodName,
                         const std::vector<Value>& paramList) {
    const reflection::TypeInfo* type = GetClass(className, namespaceName);
    if (!type) throw std::invalid_argument("no type " + namespaceName + "." + className);
    // A type can be registered and still have no factory, which has to be known before the call
    // below.
    if (!type->factory) throw std::invalid_argument(type->fullName() + " cannot be made by name");
    RunMethod(type->factory(), methodName, paramList);
}

void VeskUtil::RunMethod(const Value& obj, const std::string& methodName, const std::vector<Value>& paramList) {
    if (obj.isNull()) throw std::invalid_argument("no object to call " + methodName + " on");
    std::vector<const reflection::TypeInfo*> kinds;
    for (const Value& parameter : paramList) {
        // A null value has no type to match against a method's parameters, so it is refused here.
        if (parameter.isNull()) throw std::invalid_argument("an argument of " + methodName + " has no value");
        kinds.push_back(parameter.type());
    }
    const reflection::MethodInfo* method = obj.type()->findMethod(methodName, kinds);
    if (!method) throw std::invalid_argument(obj.type()->fullName() + " has no method " + methodName + " for these arguments");
    method->invoke(obj, paramList);
}
