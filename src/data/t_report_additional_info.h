#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// The additional information of a report: the report notes and the accounts of the other
// drivers who amended it, kept in the small JSON object of info (uploaded and downloaded).
struct t_report_additional_info : JsonModel {
    std::optional<int64_t> id;
    std::optional<std::string> inspectionid;
    std::optional<std::string> info;
    std::optional<int32_t> ftype;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> qorguid;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<int32_t> local_status;

    // None of these throws: a damaged info is logged and reads as empty, and a change that
    // cannot be applied leaves info as it was. Members other than the two they touch are
    // kept, in their order.

    // The accounts of "additional_driver", separated by ","; "" when there are none.
    std::string signDriverAccounts() const;
    // signDriverAccounts() split at ","; no accounts give one empty element.
    std::vector<std::string> signDriverAccountsList() const;
    // Adds the account unless it is listed already (compared in lower case).
    void addDriverAccount(const std::string& account);
    // Puts a note text in front of the "notes" held so far.
    void addNotes(const std::string& notes);
    // The "notes" text; "" when there is none.
    std::string getNotes() const;

    JSON_MODEL(t_report_additional_info, JsonModel, id, inspectionid, info, ftype, edit_by, edit_dt, delete_dt, qorguid,
               create_by, create_dt, local_status)
};
