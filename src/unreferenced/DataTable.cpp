/*
 * Keeps each row exactly as wide as the column list, whether columns or rows are added first.
 */
#include "unreferenced/DataTable.h"

#include <stdexcept>

std::size_t DataTable::addColumn(const std::string& name) {
    columns_.push_back(name);
    for (auto& row : rows_) row.resize(columns_.size());
    return columns_.size() - 1;
}

void DataTable::addRow(std::vector<platform::reflection::Value> cells) {
    if (cells.size() > columns_.size())
        throw std::invalid_argument("a row of " + std::to_string(cells.size()) + " cells for " +
                                    std::to_string(columns_.size()) + " columns");
    // With three columns, a row of two cells gains one default-built Value here.
    cells.resize(columns_.size());
    rows_.push_back(std::move(cells));
}
