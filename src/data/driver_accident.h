#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/JsonModel.h"
#include "data/SqliteParameter.h"

// An accident reported by the driver during a trip (uploaded and downloaded).
struct driver_accident : JsonModel {
    std::optional<std::string> id;
    std::optional<int32_t> type;
    std::optional<std::string> notes;
    std::optional<double> lat;
    std::optional<double> lng;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<int32_t> vehicleid;
    std::optional<std::string> qorguid;
    std::optional<int32_t> local_status;

    // The upload takes only rows with local_status above 0, so a report written on the phone
    // must say so itself: an insert that does not name local_status writes it as new, and an
    // update that does not name it marks the row changed, unless it is still waiting to be
    // uploaded as new. Statements that name local_status write the row's value as given.
    using JsonModel::GetInsertPartSql;
    using JsonModel::GetUpdatePartSql;
    std::string GetInsertPartSql(SqliteParameters& sqliteParameters,
                                 const std::vector<std::string>& valCols) const override;
    std::string GetUpdatePartSql(SqliteParameters& sqliteParameters, const std::vector<std::string>& valCols,
                                 const std::vector<std::string>& whereCols) const override;

    JSON_MODEL(driver_accident, JsonModel, id, type, notes, lat, lng, create_by, create_dt, edit_by, edit_dt, delete_dt,
               vehicleid, qorguid, local_status)
};
