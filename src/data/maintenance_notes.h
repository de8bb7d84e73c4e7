/*
 * Holds a maintenance note and extends the SQL of its update with clean-up statements for the
 * three date columns. The method only appends to the caller's two lists and runs nothing itself.
 */
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A note of the maintenance side on a request's item (downloaded only).
struct maintenance_notes : JsonModel {
    std::optional<std::string> id;
    std::optional<std::string> requestid;
    std::optional<int32_t> itemid;
    std::optional<std::string> notes;
    std::optional<int32_t> userid;
    std::optional<DateTime> create_dt;
    std::optional<std::string> create_by;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> inspobjectid;
    std::optional<int32_t> isignore;
    std::optional<int32_t> forwardto;
    std::optional<int32_t> templateid;
    std::optional<int32_t> vehicleid;
    std::optional<int32_t> notetype;
    std::optional<std::string> qorguid;

    // Older rows of the server carry the text 'null' in their stamps; it must read as no date.
    void AppendUpdateSql(std::vector<std::string>& list, std::vector<SqliteParameters>& parameters) const override {
        // The base goes first so that the clean-ups come after the statements it appends.
        JsonModel::AppendUpdateSql(list, parameters);
        // These compare with the four-letter text 'null', not SQL NULL. They have no key, so they
        // cover the whole table rather than this note alone, and running them again changes
        // nothing further.
        for (const char* sql : {"update maintenance_notes set create_dt=null where create_dt='null'",
                                "update maintenance_notes set edit_dt=null where edit_dt='null'",
                                "update maintenance_notes set delete_dt=null where delete_dt='null'"}) {
            list.emplace_back(sql);
            // The statements have no placeholders, but each still gets an empty parameter set, so
            // that both lists grow by the same number of entries here.
            parameters.emplace_back();
        }
    }

    JSON_MODEL(maintenance_notes, JsonModel, id, requestid, itemid, notes, userid, create_dt, create_by, edit_dt,
               edit_by, delete_dt, inspobjectid, isignore, forwardto, templateid, vehicleid, notetype, qorguid)
};
