#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace fleet {

using Json = nlohmann::ordered_json;

// Json::parse(text), throwing Json::parse_error as it does. Every file of the server and its
// tests parses through this one compiled copy: each file that instantiates the parser itself
// spends five seconds or more compiling it.
Json parseJson(std::string_view text);

// The columns of a table that travels between phone and server, in the phone's property
// order (which is also its JSON key order); nullptr for a table the server does not know.
const std::vector<std::string>* tableColumns(const std::string& table);

// A row of the table with every column in order: values from partial, null for the rest.
// Keys of partial that are not columns are kept at the end.
Json completeRow(const std::string& table, const Json& partial);

// The tables the phone can upload (its served list) and the ones its download merges.
const std::vector<std::string>& phoneUploadTables();
const std::vector<std::string>& phoneDownloadTables();

// What the server hands out as its lists unless told otherwise: every downloadable table,
// and for upload only the tables that carry local_status (the phone adds trigger_message).
std::vector<std::string> defaultUploadList();
std::vector<std::string> defaultDownloadList();

}  // namespace fleet
