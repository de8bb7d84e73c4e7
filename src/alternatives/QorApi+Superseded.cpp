// The server-API component's members of the earlier report save, the custom checklist item,
// template objects and the one-call request: they read the JSON texts the earlier web pages
// handed over and pass straight through to the data layer.
#include <exception>

#include "alternatives/QorSqliteTool+Superseded.h"
#include "data/FileTool.h"
#include "data/VarnuEnum.h"
#include "net/QorApi.h"

// Turns JSON texts into model objects where a call carries them, and hands the other arguments on
// as received. The two members that parse, NewInspectionReport and NewTemplateObjects, finish
// parsing before they call QorSqliteTool, so an unreadable text is logged and nothing reaches the
// data layer. They report that failure in their own return type: the text "false" for the report,
// the bool false for the template objects. The data-layer calls stand outside the try blocks, so
// an exception thrown there goes on to the caller.
std::string QorApi::NewInspectionReport(const std::string& objstr, const std::string& lstinsobjstr,
                                        const std::string& lstemobjstr, bool changeodometer, bool changehours,
                                        const std::string& username, const std::string& notesjsonstr,
                                        std::optional<int> status, bool ismajor, bool isnodefects,
                                        const std::vector<std::optional<int>>& openditems,
                                        std::optional<double> old_odometer, std::optional<double> old_hour) const {
    inspection_report report;
    std::vector<inspection_object> objects;
    std::vector<template_object> templateObjects;
    std::vector<inspection_notes> notes;
    try {
        // The four texts succeed or fail together. If the notes text, which is read last, throws,
        // the report and both lists parsed before it are dropped and no save is started.
        report = JsonModel::Parse<inspection_report>(objstr);
        objects = JsonModel::getListByString<inspection_object>(lstinsobjstr);
        templateObjects = JsonModel::getListByString<template_object>(lstemobjstr);
        notes = JsonModel::getListByString<inspection_notes>(notesjsonstr);
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("NewInspectionReport: the report texts could not be read: ") + e.what(),
                          VarnuEnum::LogLevel::Error);
        return "false";
    }
    return QorSqliteTool::NewInspectionReport(report, objects, templateObjects, changeodometer, changehours, username,
                                              notes, status, ismajor, isnodefects, openditems, old_odometer, old_hour);
}

bool QorApi::NewMaintenanceItem(const std::string& name, const std::string& nsc, const std::string& desc,
                                const std::string& notes, int type, int categoryid, int trailer, int custorm,
                                const std::string& create_by) const {
    // Four ints stand side by side here (type, categoryid, trailer, custorm), so a swapped pair
    // would still compile; keep the order in step with the data layer.
    return QorSqliteTool::NewMaintenanceItem(name, nsc, desc, notes, type, categoryid, trailer, custorm, create_by);
}

bool QorApi::NewTemplateObjects(const std::string& templateobjectsstr) const {
    std::vector<template_object> objects;
    try {
        objects = JsonModel::getListByString<template_object>(templateobjectsstr);
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("NewTemplateObjects: the template objects could not be read: ") + e.what(),
                          VarnuEnum::LogLevel::Error);
        return false;
    }
    // Reached only when the whole list was parsed, so a text that breaks off halfway does not hand
    // over its first objects.
    return QorSqliteTool::NewTemplateObjects(objects);
}

std::string QorApi::confirmMajor(const std::string& inspectionid) const {
    // The data-layer function has a different name, confirmMajorStr; its text is returned
    // unchanged.
    return QorSqliteTool::confirmMajorStr(inspectionid);
}

bool QorApi::createMaintenaceRequest(const std::string& inspname, const std::string& inspid,
                                     const std::string& vehicleid, const std::string& vehiclename,
                                     const std::string& templateid, const std::string& itemtype,
                                     const std::string& ids, const std::string& create_by) const {
    // All eight arguments are strings, so the compiler cannot catch two that change places.
    return QorSqliteTool::createMaintenaceRequest(inspname, inspid, vehicleid, vehiclename, templateid, itemtype, ids,
                                                  create_by);
}

std::vector<inspection_objectEx> QorApi::getRequestOpenItemInspobjs(const std::string& vehicleid,
                                                                    const std::string& templateid) const {
    return QorSqliteTool::getRequestOpenItemInspobjs(vehicleid, templateid);
}
