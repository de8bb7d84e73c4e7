#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A driver's note with its photos on one item of a report for one unit (uploaded and downloaded).
struct inspection_notes : JsonModel {
    std::optional<std::string> id;
    std::optional<std::string> inspobjectid;
    std::optional<std::string> notes;
    std::optional<int32_t> notetype;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<int32_t> forwardto;
    std::optional<int32_t> templateid;
    std::optional<int32_t> itemid;
    std::optional<int32_t> vehicleid;
    std::optional<std::string> qorguid;
    std::optional<int32_t> local_status;
    std::optional<std::string> photos;
    std::optional<int32_t> isopenitem;

    inspection_notes() {
        forwardto = 1;
        isopenitem = 0;
    }

    // Older rows of the server carry the text 'null' in their stamps; it must read as no date.
    void AppendUpdateSql(std::vector<std::string>& list, std::vector<SqliteParameters>& parameters) const override {
        JsonModel::AppendUpdateSql(list, parameters);
        for (const char* sql : {"update inspection_notes set create_dt=null where create_dt='null'",
                                "update inspection_notes set edit_dt=null where edit_dt='null'",
                                "update inspection_notes set delete_dt=null where delete_dt='null'"}) {
            list.emplace_back(sql);
            parameters.emplace_back();
        }
    }

    JSON_MODEL(inspection_notes, JsonModel, id, inspobjectid, notes, notetype, create_by, create_dt, edit_by, edit_dt,
               delete_dt, forwardto, templateid, itemid, vehicleid, qorguid, local_status, photos, isopenitem)
};
