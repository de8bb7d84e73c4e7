/*
 * Gives any Model its generic behaviour by casting down to JsonModel and working through the
 * class's ModelInfo. An object that is no JsonModel prints as "{}" and takes no default.
 */
#include "data/Model.h"

#include "data/JsonModel.h"
#include "data/JsonWriter.h"
#include "data/ModelInfo.h"

namespace model_detail {
bool holdsValue(const PropertyInfo& p, const JsonModel& row);
void setValue(const PropertyInfo& p, JsonModel& row, const PropertyValue& value);
}  // namespace model_detail

const ModelInfo& Model::modelInfo() const {
    // It has no properties, so find() on it gives nullptr for every name.
    static const ModelInfo none = [] {
        ModelInfo m;
        m.tableName = "JsonModel";
        return m;
    }();
    return none;
}

std::string Model::Descreption() const {
    const auto* row = dynamic_cast<const JsonModel*>(this);
    if (!row) return "{}";
    std::string out;
    JsonWriter writer(out);
    writeJsonModel(writer, *row);
    return out;
}

void Model::SetDefault(std::string_view propName, const PropertyValue& defaultValue) {
    auto* row = dynamic_cast<JsonModel*>(this);
    if (!row) return;
    const PropertyInfo* p = modelInfo().find(propName);
    // A value already present wins over the default.
    if (!p || model_detail::holdsValue(*p, *row)) return;
    model_detail::setValue(*p, *row, defaultValue);
}
