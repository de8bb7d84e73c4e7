/*
 * Compares a row class with its table and sends one filled row through JSON and through SQLite.
 * Everything is driven by the property list in ModelInfo: it yields the expected columns, decides
 * the test values and tells the select how to fill rows. Each round trip starts from a filled row,
 * reads into a fresh row from the same maker and compares the two JSON texts, so no member is
 * named here. The database checks rely on SetUp having created the tables first.
 */
#include "RowClassChecks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "data/QorSqliteTool.h"
#include "support/SchemaSources.h"

namespace rowchecks {

// A plain kind and its optional twin give the same type, so this function says nothing about NULL;
// optionalColumnType adds that distinction.
std::string declaredType(ValueType type) {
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
        // No declared type is spelled this way, so a property of an unlisted kind fails the
        // comparison beside its column name.
        default: return "?";
    }
}

std::vector<std::string> classColumns(const ModelInfo& info) {
    std::vector<std::string> columns;
    // Builds the same shape as tableColumns, for example "notes TEXT" for a Text property read as
    // notes, so the two lists can be compared directly.
    for (const PropertyInfo& p : info.properties) columns.push_back(std::string(p.readName) + " " + declaredType(p.type));
    return columns;
}

namespace {

std::string optionalColumnType(ValueType type) {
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

// The rows of a select, each made by the row class's maker: what SelectDatasFromSqliteDB<T>
// does, without a std::vector<T>.
struct MadeRows {
    // The maker travels with the list because the sink callbacks capture nothing and receive only
    // a void pointer.
    std::unique_ptr<JsonModel> (*make)();
    std::vector<std::unique_ptr<JsonModel>> rows;
};

std::vector<std::unique_ptr<JsonModel>> selectRows(const RowClass& c, const std::string& sql) {
    MadeRows made{c.make, {}};
    const model_detail::RowSink sink{
        &made,
        [](void* list) -> JsonModel& {
            // The reference stays valid while later rows are added: growing the vector moves the
            // pointers, not the rows they own.
            auto& m = *static_cast<MadeRows*>(list);
            return *m.rows.emplace_back(m.make());
        },
        [](void* list, size_t count) { static_cast<MadeRows*>(list)->rows.reserve(count); }};
    QorSqliteTool::detail::selectRows(sql, "test", {}, {}, c.info(), sink,
                                      [](void* list) { static_cast<MadeRows*>(list)->rows.clear(); });
    // The move is needed because a member of a local is not moved implicitly on return, and a
    // vector of unique_ptr cannot be copied.
    return std::move(made.rows);
}

}  // namespace

// The exclusion list is matched against the member name, while the output uses the name the column
// is read by.
std::vector<std::string> optionalClassColumns(const ModelInfo& info, const std::vector<std::string>& joinedIn) {
    std::vector<std::string> columns;
    for (const PropertyInfo& p : info.properties)
        if (std::find(joinedIn.begin(), joinedIn.end(), p.name) == joinedIn.end())
            columns.push_back(std::string(p.readName) + " " + optionalColumnType(p.type));
    return columns;
}

void fill(JsonModel& row) {
    std::map<std::string, PropertyValue> values;
    int i = 0;
    for (const PropertyInfo& p : row.modelInfo().properties) {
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
    model_detail::setProperties(row, values, false);
}

std::unique_ptr<JsonModel> filledRow(const RowClass& c) {
    auto row = c.make();
    fill(*row);
    return row;
}

void expectRowSurvivesJson(const RowClass& c) {
    const auto row = filledRow(c);
    const std::string json = row->JsonStr();
    // Reading into a new row means a member missing from the JSON keeps its default and shows in
    // the comparison.
    const auto back = c.make();
    model_detail::parseJsonText(*back, json);
    EXPECT_EQ(back->JsonStr(), json) << c.name;
    EXPECT_EQ(json.find(":null"), std::string::npos) << json;  // every member was filled
}

void SeedDatabaseTest::SetUp() {
    DatabaseTest::SetUp();
    // One transaction, as the seed build runs it; statement by statement it takes long.
    createAppDatabase("BEGIN;\n" + test_support::schemaSourcesSql() + "COMMIT;\n");
}

std::vector<std::string> SeedDatabaseTest::tableColumns(const std::string& table) {
    // SQLite lists the columns in declaration order with the type as written in the schema. An
    // unknown table yields no rows, so the class comparison fails instead of raising an error.
    return appColumn("select name || ' ' || type from pragma_table_info('" + table + "')");
}

void SeedDatabaseTest::expectClassMatchesTable(const RowClass& c) {
    EXPECT_EQ(classColumns(c.info()), tableColumns(std::string(c.name)));
}

void SeedDatabaseTest::expectRowSurvivesTheDatabase(const RowClass& c) {
    const auto row = filledRow(c);
    const std::string table(c.name);
    SqliteParameters parameters;
    // This call also fills parameters, so it has to come before the statement is run.
    const std::string sql = row->GetInsertSql2(parameters, {}, {}, VarnuEnum::SqlAction::INSERT);
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(sql, "test", parameters)) << sql;
    // The select has no where clause and the first row is compared, so the table must hold no rows
    // before the insert.
    const auto read = selectRows(c, "select * from " + table);
    // Fatal on purpose, because front() on an empty list is undefined.
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.front()->JsonStr(), row->JsonStr());
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

}  // namespace rowchecks
