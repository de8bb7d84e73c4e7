#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/JsonModel.h"
#include "data/SqliteParameter.h"

namespace QorVar {
// The fid of a notice row made on the phone: a random whole number from 1 to 2^53 - 1, exact in
// any JSON reader. The row has no qorguid, so this is what tells the server a notice sent again
// (its answer was lost) from a new one.
int64_t NewNoticeId();
}  // namespace QorVar

// A notification request raised on the phone for the server to deliver (a unit's status
// change, an abnormal odometer or hour reading); uploaded only, never downloaded.
struct trigger_message : JsonModel {
    std::optional<std::string> ftitle;
    std::optional<std::string> fcontent;
    std::optional<std::string> fsender;
    std::optional<std::string> frecipient;
    std::optional<int32_t> fmsgtype;
    std::optional<DateTime> ftimestamp;
    std::optional<std::string> other_param;
    std::optional<int32_t> vehicleid;
    std::optional<int32_t> local_status;
    std::optional<DateTime> edit_dt;
    // Made with the row (QorVar::NewNoticeId): the one key the server knows the notice by.
    std::optional<int64_t> fid;
    std::optional<std::string> other_param2;

    trigger_message() { local_status = 0; }

    // Upload only: no merge batch may write this table, which has no qorguid to replace rows by.
    std::string GetInsertSql(SqliteParameters&, const std::vector<std::string>& = {},
                             const std::vector<std::string>& = {}) const override {
        return "";
    }

    JSON_MODEL(trigger_message, JsonModel, ftitle, fcontent, fsender, frecipient, fmsgtype, ftimestamp, other_param,
               vehicleid, local_status, edit_dt, fid, other_param2)
};
