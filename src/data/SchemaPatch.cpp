#include "data/SchemaPatch.h"

#include "data/QorSqliteTool.h"
#include "platform/Resources.h"

namespace SchemaPatch {

const std::vector<Step>& steps() {
    static const std::vector<Step> list = {
        {Probe::ViewExist, "v_notes_history1", "", "sql/6.23/v_notes_history1"},
        {Probe::TableExist, "t_problem", "", "sql/6.38/t_problem"},
        {Probe::HasViewColumn, "v_vehicledepartment", "departmentid", "sql/6.38/v_vehicledepartment"},
        {Probe::HasViewColumn, "v_vehicleinfo", "groupid", "sql/6.38/v_vehicleinfo"},
        {Probe::HasTableColumn, "vehicle_template", "delete_dt", "sql/6.42/vehicle_template"},
        {Probe::TableExist, "insp_req_obj_link", "", "sql/6.47/insp_req_obj_link"},
        {Probe::HasTableColumn, "inspection_template", "options", "sql/6.55/inspection_template"},
        {Probe::ViewExist, "v_notes_history2", "", "sql/6.66/v_notes_history2"},
        {Probe::TableExist, "t_report_additional_info", "", "sql/6.76/t_report_additional_info"},
        // The 6.38 form of the view lacks the constant request status; when both are missing
        // both scripts run, the older first, and this one leaves the final form.
        {Probe::HasViewSql, "v_vehicleinfo", "CASE WHEN mr.status IS NULL THEN ''-1'' ELSE ''-1'' END AS requeststatus",
         "sql/6.76/v_vehicleinfo"},
        {Probe::ViewExist, "v_vehicleinfo1", "", "sql/6.76/v_vehicleinfo1"},
        {Probe::HasTableColumn, "t_message", "delete_dt", "sql/6.85/t_message"},
        {Probe::ViewExist, "v_notes_history3", "", "sql/6.92/v_notes_history3"},
        {Probe::HasTableColumn, "vehicle_category", "delete_dt", "sql/7.01/vehicle_category"},
    };
    return list;
}

bool isPresent(const Step& step) {
    switch (step.probe) {
        case Probe::TableExist: return QorSqliteTool::TableExist(step.object);
        case Probe::ViewExist: return QorSqliteTool::ViewExist(step.object);
        case Probe::HasTableColumn: return QorSqliteTool::HasTableColumn(step.object, step.argument);
        case Probe::HasViewColumn: return QorSqliteTool::HasViewColumn(step.object, step.argument);
        case Probe::HasViewSql: return QorSqliteTool::HasViewSql(step.object, step.argument);
    }
    return false;
}

std::string missingScripts() {
    std::string text;
    for (const Step& step : steps()) {
        if (isPresent(step)) continue;
        if (auto script = platform::textResource(step.script)) text += *script;
    }
    return text;
}

Result patchDatabase() {
    const std::string text = missingScripts();
    if (text.empty()) return Result::UpToDate;
    return QorSqliteTool::updateDataToSqliteDB(text, "add new column") ? Result::Patched : Result::Failed;
}

}  // namespace SchemaPatch
