#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "data/JsonModel.h"
#include "data/ReverserInfo.h"

// Compares rows of a class by one named property, for sorting lists: no value first, texts
// without regard to letter case, other values by their natural order; DESC reverses it.
template <class T>
class Reverser {
public:
    Reverser(const ModelInfo& type, std::string name, ReverserInfo::Direction direction)
        : type_(&type), info_{std::move(name), direction} {}
    Reverser(const T& t, std::string name, ReverserInfo::Direction direction)
        : Reverser(t.modelInfo(), std::move(name), direction) {}
    explicit Reverser(std::string name, ReverserInfo::Direction direction = ReverserInfo::Direction::ASC)
        : Reverser(ModelInfo::of<T>(), std::move(name), direction) {}
    // The class given by its name: T or one of the row classes it derives from.
    // std::runtime_error when no such class is found.
    Reverser(std::string_view className, std::string name, ReverserInfo::Direction direction)
        : Reverser(classNamed(className), std::move(name), direction) {}

    // Negative, 0 or positive as t1 sorts before, with or after t2.
    int Compare(const T& t1, const T& t2) const {
        PropertyValue a = valueOf(t1), b = valueOf(t2);
        if (info_.direction == ReverserInfo::Direction::DESC) Swap(a, b);
        return PropertyValues::compare(a, b);
    }
    // The ordering std::sort expects.
    bool operator()(const T& t1, const T& t2) const { return Compare(t1, t2) < 0; }

    template <class X>
    static void Swap(X& x, X& y) {
        std::swap(x, y);
    }

    const ModelInfo& type() const { return *type_; }
    const ReverserInfo& info() const { return info_; }

private:
    static const ModelInfo& classNamed(std::string_view className) {
        if (const ModelInfo* found = findClass<T>(className)) return *found;
        throw std::runtime_error("Reverser: no row class named '" + std::string(className) + "'");
    }
    template <class C>
    static const ModelInfo* findClass(std::string_view className) {
        if (C::ModelTableName == className) return &ModelInfo::of<C>();
        if constexpr (!std::is_same_v<typename C::ModelBase, JsonModel>)
            return findClass<typename C::ModelBase>(className);
        else
            return nullptr;
    }
    PropertyValue valueOf(const T& t) const {
        const PropertyInfo* p = type_->find(info_.name);
        return p ? t.getProperty(info_.name) : PropertyValue{};
    }
    const ModelInfo* type_;
    ReverserInfo info_;
};
