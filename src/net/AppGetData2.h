#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// One table of a download request or reply (getsynchrodata5, getsynchrodata4, getsynchrodata2).
struct AppGetData2 : JsonModel {
    std::optional<std::string> tablename;
    // The table's local pick date; "" asks for the whole table. Not read in a reply.
    std::optional<std::string> pickdate;
    // Reply only: the text of a JSON array of the table's rows.
    std::optional<std::string> tabledata;
    // The signed-in account; not read in a reply.
    std::optional<std::string> faccount;

    AppGetData2() = default;
    AppGetData2(std::optional<std::string> tablename_, std::optional<std::string> pickdate_,
                std::optional<std::string> faccount_ = std::nullopt, std::optional<std::string> tabledata_ = std::nullopt)
        : tablename(std::move(tablename_)),
          pickdate(std::move(pickdate_)),
          tabledata(std::move(tabledata_)),
          faccount(std::move(faccount_)) {}

    JSON_MODEL(AppGetData2, JsonModel, tablename, pickdate, tabledata, faccount)
};
