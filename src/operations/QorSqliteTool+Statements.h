#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/JsonModel.h"
#include "data/ModelInfo.h"
#include "data/SqliteParameter.h"

// The statement builders of the report saves: the statements of one transaction with the
// parameter list of each, made from a row over a column list (every value bound), and the
// history line a report save appends. The live saves and the earlier writers kept beside them
// build their rows through these.
namespace QorSqliteTool {

// Statements of one transaction with the parameter list of each.
struct StatementBatch {
    std::vector<std::string> sql;
    std::vector<SqliteParameters> params;

    void add(std::string statement, SqliteParameters parameters = {}) {
        sql.push_back(std::move(statement));
        params.push_back(std::move(parameters));
    }
    template <class Row>
    void insert(const Row& row, std::string_view columns) {
        SqliteParameters parameters;
        std::string statement = row.GetInsertPartSql(parameters, columns);
        add(std::move(statement), std::move(parameters));
    }
    template <class Row>
    void insert(const Row& row, const std::vector<std::string>& columns) {
        SqliteParameters parameters;
        std::string statement = row.GetInsertPartSql(parameters, columns);
        add(std::move(statement), std::move(parameters));
    }
    template <class Row>
    void update(const Row& row, std::string_view columns, std::string_view key) {
        SqliteParameters parameters;
        std::string statement = row.GetUpdatePartSql(parameters, columns, key);
        add(std::move(statement), std::move(parameters));
    }

    // The same, with a text property that holds no value bound as the empty text rather than
    // NULL (numbers and times without a value stay NULL), as the earlier writers store texts.
    template <class Row>
    void insertTexts(const Row& row, std::string_view columns) {
        insert(row, columns);
        blankTexts(ModelInfo::of<Row>(), params.back());
    }
    template <class Row>
    void updateTexts(const Row& row, std::string_view columns, std::string_view key) {
        update(row, columns, key);
        blankTexts(ModelInfo::of<Row>(), params.back());
    }

    size_t size() const { return sql.size(); }

private:
    static void blankTexts(const ModelInfo& info, SqliteParameters& parameters) {
        for (SqliteParameter& p : parameters) {
            if (!std::holds_alternative<std::nullptr_t>(p.value) || p.name.size() < 2) continue;
            const PropertyInfo* property = info.find(std::string_view(p.name).substr(1));
            if (property && (property->type == ValueType::OptText || property->type == ValueType::Text))
                p.value = std::string();
        }
    }
};

// The line a report save appends to change_his: "Inspection completed at " (completed) or
// "Inspection drafted at ", the save's time, " by ", the user and "<br/>".
inline std::string reportHistoryLine(bool completed, const std::string& now, const std::string& username) {
    return std::string("Inspection ") + (completed ? "completed" : "drafted") + " at " + now + " by " + username +
           "<br/>";
}

}  // namespace QorSqliteTool
