#pragma once
#include "data/JsonModel.h"

// Copies of rows and copying of property values between rows, by property name.
namespace ModelCopy {

// A new T holding every property value of t (as T declares them). Rows and lists held through
// shared pointers stay shared, as the copies are meant to work on the row, not on what it
// refers to.
template <class T>
T CopyModel(const T& t) {
    T copy;
    for (const PropertyInfo& p : ModelInfo::of<T>().properties) p.assign(p.in(copy), p.in(t));
    return copy;
}

// For each property of from's class that to's class has too (same name and kind), writes
// from's value into to; a value that is none is copied only with copyNullValue. to is
// normally of from's class or of one derived from it.
template <class T, class U>
void CopyProperty(const T& from, U& to, bool copyNullValue) {
    const ModelInfo& target = to.modelInfo();
    for (const PropertyInfo& p : from.modelInfo().properties) {
        const PropertyInfo* q = target.find(p.name);
        if (!q || q->type != p.type || q->assign != p.assign) continue;
        if (!copyNullValue && !model_detail::holdsValue(p, from)) continue;
        q->assign(q->in(to), p.in(from));
    }
}

}  // namespace ModelCopy
