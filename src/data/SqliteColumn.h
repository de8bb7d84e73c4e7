#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/SqliteParameter.h"

struct sqlite3_stmt;

// Conversions of a column of the current row to the type of the property (or getter) that
// receives it, whatever type the column was declared with. A value that does not convert
// throws std::runtime_error; NULL is the caller's to handle.
namespace SqliteColumn {

bool isNull(sqlite3_stmt* stmt, int col);
// No value for an empty text: the receiving property keeps what it holds.
std::optional<int64_t> toInt64(sqlite3_stmt* stmt, int col);
std::optional<int32_t> toInt32(sqlite3_stmt* stmt, int col);
double toDouble(sqlite3_stmt* stmt, int col);
float toFloat(sqlite3_stmt* stmt, int col);
bool toBool(sqlite3_stmt* stmt, int col);
std::string toText(sqlite3_stmt* stmt, int col);
// "." read as ":", the first 19 characters as "yyyy-MM-dd HH:mm:ss"; a shorter text may be a
// date alone or a date with hours and minutes. Anything else gives no value.
std::optional<DateTime> toDateTime(sqlite3_stmt* stmt, int col);

// Binds each parameter to the statement's parameter of that name; names the statement lacks
// are skipped. A parameter the statement has but the list does not give throws, so a
// forgotten condition value fails instead of matching NULL.
void bindAll(sqlite3_stmt* stmt, const SqliteParameters& parameters);

}  // namespace SqliteColumn
