// The server-API component's report members: the report editor and the report list reach the
// report saves and the delete through the host's QorApi, and these pass straight through.
#include "net/QorApi.h"
#include "operations/QorSqliteTool+Reports.h"

// Passes report saves and the delete to QorSqliteTool and hands back its result without reading
// it. The report and the inspection objects travel as non-const references, and the additional
// info as a raw pointer, so the functions below work on the caller's own objects and can change
// them. Nothing is copied or checked for null on the way; the caller keeps ownership of the
// additional info.
std::string QorApi::NewInspectionReport1(inspection_report& report, std::vector<inspection_object>& lstinsobjs,
                                         const std::vector<template_object>& lstemobjstr, bool changeodometer,
                                         bool changehours, const std::string& username,
                                         const std::vector<inspection_notes>& notes, std::optional<int> status,
                                         bool ismajor, bool isnodefects,
                                         const std::vector<std::optional<int>>& openditems,
                                         std::optional<double> old_odometer, std::optional<double> old_hour,
                                         t_report_additional_info* reportAdditionalInfo) const {
    // Keep this order exactly. A bool converts silently to the std::optional<int> status, and the
    // flag pairs changeodometer/changehours and ismajor/isnodefects can be swapped without a
    // compile error.
    return QorSqliteTool::NewInspectionReport1(report, lstinsobjs, lstemobjstr, changeodometer, changehours, username,
                                               notes, status, ismajor, isnodefects, openditems, old_odometer,
                                               old_hour, reportAdditionalInfo);
}

// Saves through SaveInspectionObjectandNotes1, whose name carries a 1 that this member's does not.
// It takes the id of a report rather than the record itself, and only the inspection objects and
// the additional info can be changed through the arguments.
std::string QorApi::SaveInspectionObjectandNotes(const std::string& insectionid,
                                                 std::vector<inspection_object>& lstinsobj,
                                                 const std::vector<template_object>& lsttmpobj,
                                                 const std::vector<inspection_notes>& lstnotesobj,
                                                 std::optional<int> vehicleid, const std::string& vehiclename,
                                                 std::optional<int> templateid, const std::string& username,
                                                 bool ismajor, bool isnodefects,
                                                 const std::vector<std::optional<int>>& openditems,
                                                 const std::optional<trailerEx>& trailer1,
                                                 const std::optional<trailerEx>& trailer2,
                                                 t_report_additional_info* reportAdditionalInfo) const {
    // An empty trailer optional is passed on as empty, and trailer1 and trailer2 have the same
    // type, so their order matters.
    return QorSqliteTool::SaveInspectionObjectandNotes1(insectionid, lstinsobj, lsttmpobj, lstnotesobj, vehicleid,
                                                        vehiclename, templateid, username, ismajor, isnodefects,
                                                        openditems, trailer1, trailer2, reportAdditionalInfo);
}

bool QorApi::DelInspectionReport(const std::string& id, const std::string& edit_by) const {
    return QorSqliteTool::DelInspectionReport(id, edit_by);
}
