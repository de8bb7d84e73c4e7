#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DatabaseTest.h"
#include "data/JsonModel.h"
#include "data/QorSqliteTool.h"

// Checks that a row class and its table in the seed schema agree, shared by the row-class
// tests: the same columns in the same order with fitting declared types, and a row with a
// distinct value in every column that comes back unchanged through JSON and the database.
namespace rowchecks {

// The seed's schema: every schema source in file-name order, as the seed build runs them.
inline std::string seedSchemaSql() {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(VI_TEST_SOURCE_DIR) / "resources/schema"))
        if (entry.path().extension() == ".sql") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::string sql;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        sql += text.str();
        sql += "\n";
    }
    return sql;
}

// The declared column type that holds a property's values in the schema.
inline std::string declaredType(ValueType type) {
    switch (type) {
        case ValueType::Text:
        case ValueType::OptText: return "TEXT";
        case ValueType::Int:
        case ValueType::OptInt:
        case ValueType::Long:
        case ValueType::OptLong: return "INTEGER";
        case ValueType::Float:
        case ValueType::OptFloat:
        case ValueType::Double:
        case ValueType::OptDouble: return "REAL";
        case ValueType::Bool:
        case ValueType::OptBool: return "BOOLEAN";
        case ValueType::DateTime:
        case ValueType::OptDateTime: return "DATETIME";
        default: return "?";
    }
}

// "column TYPE" for each property of T, in property order, under the name it is read by.
template <class T>
std::vector<std::string> classColumns() {
    std::vector<std::string> columns;
    for (const PropertyInfo& p : JsonModel::modelPros<T>())
        columns.push_back(std::string(p.readName) + " " + declaredType(p.type));
    return columns;
}

// The declared column type for a property of a class that holds every column as optional,
// since any column may come back NULL. A property of any other kind holds no column, and
// shows as "not a column" so that it cannot match the table.
inline std::string optionalColumnType(ValueType type) {
    switch (type) {
        case ValueType::OptText:
        case ValueType::OptInt:
        case ValueType::OptLong:
        case ValueType::OptFloat:
        case ValueType::OptDouble:
        case ValueType::OptBool:
        case ValueType::OptDateTime: return declaredType(type);
        default: return "not a column";
    }
}

// classColumns for a class whose every column is optional (see optionalColumnType), less the
// named properties that the queries join in and the table does not have.
template <class T>
std::vector<std::string> optionalClassColumns(const std::vector<std::string>& joinedIn = {}) {
    std::vector<std::string> columns;
    for (const PropertyInfo& p : JsonModel::modelPros<T>())
        if (std::find(joinedIn.begin(), joinedIn.end(), p.name) == joinedIn.end())
            columns.push_back(std::string(p.readName) + " " + optionalColumnType(p.type));
    return columns;
}

// A T whose every property holds a value of its own, so that a swapped or dropped column
// shows. Whole numbers of 64 bits lie outside the 32-bit range.
template <class T>
T filledRow() {
    T row;
    std::map<std::string, PropertyValue> values;
    int i = 0;
    for (const PropertyInfo& p : JsonModel::modelPros<T>()) {
        ++i;
        const std::string name(p.name);
        switch (p.type) {
            case ValueType::Text:
            case ValueType::OptText: values[name] = "v" + std::to_string(i) + " " + name; break;
            case ValueType::Int:
            case ValueType::OptInt: values[name] = int32_t{100 + i}; break;
            case ValueType::Long:
            case ValueType::OptLong: values[name] = int64_t{5000000000} + i; break;
            case ValueType::Float:
            case ValueType::OptFloat: values[name] = 0.5f + static_cast<float>(i); break;
            case ValueType::Double:
            case ValueType::OptDouble: values[name] = 0.25 + i; break;
            case ValueType::Bool:
            case ValueType::OptBool: values[name] = true; break;
            case ValueType::DateTime:
            case ValueType::OptDateTime: values[name] = DateTime::fromParts(2024, 3, 5, 7, 8, 9).addMinutes(i); break;
            default: break;
        }
    }
    JsonModel::FixedPropertyFormDictinaory(row, values, false);
    return row;
}

// A table-row test on a database file made from the seed schema.
class SeedDatabaseTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // One transaction, as the seed build runs it; statement by statement it takes long.
        createAppDatabase("BEGIN;\n" + seedSchemaSql() + "COMMIT;\n");
    }

    std::vector<std::string> tableColumns(const std::string& table) {
        return appColumn("select name || ' ' || type from pragma_table_info('" + table + "')");
    }

    template <class T>
    void expectClassMatchesTable() {
        EXPECT_EQ(classColumns<T>(), tableColumns(std::string(T::ModelTableName)));
    }

    // A full row written by the model base's whole-row insert and read back by a typed select.
    template <class T>
    void expectRowSurvivesTheDatabase() {
        const T row = filledRow<T>();
        const std::string table(T::ModelTableName);
        SqliteParameters parameters;
        const std::string sql = row.GetInsertSql2(parameters, {}, {}, VarnuEnum::SqlAction::INSERT);
        ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(sql, "test", parameters)) << sql;
        const auto read = QorSqliteTool::SelectDataFromSqliteDB<T>("select * from " + table, "test");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->JsonStr(), row.JsonStr());
        EXPECT_EQ(errors(), std::vector<std::string>{});
    }
};

template <class T>
void expectRowSurvivesJson() {
    const T row = filledRow<T>();
    const std::string json = row.JsonStr();
    EXPECT_EQ(JsonModel::Parse<T>(json).JsonStr(), json);
    EXPECT_EQ(json.find(":null"), std::string::npos) << json;  // every member was filled
}

// Names typed tests after the row class.
struct ClassNames {
    template <class T>
    static std::string GetName(int) {
        return std::string(T::ModelTableName);
    }
};

}  // namespace rowchecks
