#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "DatabaseTest.h"
#include "data/JsonModel.h"

// Checks that a row class and its table in the seed schema agree, shared by the row-class
// tests: the same columns in the same order with fitting declared types, and a row with a
// distinct value in every column that comes back unchanged through JSON and the database.
//
// The checks see a class only through JsonModel and its ModelInfo, so they are compiled once
// in RowClassChecks.cpp; per class a test instantiates no more than the maker of RowClass.
namespace rowchecks {

// A row class as the checks take it: its table name and a maker of default-constructed rows.
struct RowClass {
    std::string_view name;
    std::unique_ptr<JsonModel> (*make)();

    const ModelInfo& info() const { return make()->modelInfo(); }
};

template <class T>
RowClass rowClass() {
    return {T::ModelTableName, []() -> std::unique_ptr<JsonModel> { return std::make_unique<T>(); }};
}

// The parameterised row-class tests print and name their cases by table name.
inline void PrintTo(const RowClass& c, std::ostream* out) { *out << c.name; }
struct ClassName {
    std::string operator()(const ::testing::TestParamInfo<RowClass>& info) const { return std::string(info.param.name); }
};

// The declared column type that holds a property's values in the schema.
std::string declaredType(ValueType type);

// "column TYPE" for each property, in property order, under the name it is read by.
std::vector<std::string> classColumns(const ModelInfo& info);

// classColumns for a class that holds every column as optional, since any column may come
// back NULL: a property of any other kind shows as "not a column" so that it cannot match
// the table. The named properties, which the queries join in, are left out.
std::vector<std::string> optionalClassColumns(const ModelInfo& info, const std::vector<std::string>& joinedIn = {});
template <class T>
std::vector<std::string> optionalClassColumns(const std::vector<std::string>& joinedIn = {}) {
    return optionalClassColumns(ModelInfo::of<T>(), joinedIn);
}

// Gives every property of the row a value of its own, so that a swapped or dropped column
// shows. Whole numbers of 64 bits lie outside the 32-bit range.
void fill(JsonModel& row);
std::unique_ptr<JsonModel> filledRow(const RowClass& c);
template <class T>
T filledRow() {
    T row;
    fill(row);
    return row;
}

// A filled row written to JSON reads back to the same text, and no member is null.
void expectRowSurvivesJson(const RowClass& c);
template <class T>
void expectRowSurvivesJson() {
    expectRowSurvivesJson(rowClass<T>());
}

// A table-row test on a database file made from the seed schema.
class SeedDatabaseTest : public DatabaseTest {
protected:
    void SetUp() override;

    std::vector<std::string> tableColumns(const std::string& table);

    void expectClassMatchesTable(const RowClass& c);
    // A full row written by the model base's whole-row insert and read back by a typed select.
    void expectRowSurvivesTheDatabase(const RowClass& c);
};

}  // namespace rowchecks
