#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/Reflection.h"

// A small data table: named columns and rows of cells, as a query hands them to the template
// data conversion. A cell is any boxed value (no value for a missing one).
class DataTable {
public:
    DataTable() = default;
    explicit DataTable(std::string tableName) : TableName(std::move(tableName)) {}

    std::string TableName;

    // Adds a column; returns its position.
    std::size_t addColumn(const std::string& name);
    // Adds a row; missing cells are no value, extra cells throw std::invalid_argument.
    void addRow(std::vector<platform::reflection::Value> cells);

    const std::vector<std::string>& columns() const { return columns_; }
    std::size_t rowCount() const { return rows_.size(); }
    const platform::reflection::Value& cell(std::size_t row, std::size_t column) const { return rows_.at(row).at(column); }

private:
    std::vector<std::string> columns_;
    std::vector<std::vector<platform::reflection::Value>> rows_;
};
