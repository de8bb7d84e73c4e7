/*
 * Keeps the server URLs as shared static strings and fills them by joining one base address to a
 * fixed list of paths. The list is applied once while the program's static objects are
 * initialised, and again when ResetWebServer runs after CurrentWebServer has changed. Requests
 * read the strings directly, so a rebuild reaches them without any notification. The remaining
 * members clear local data, store one row in the local database and register the component.
 */
#include "net/QorApi.h"

#include <string_view>

#include "data/AppConfig.h"
#include "data/FileTool.h"
#include "data/QorSqliteTool.h"
#include "platform/EngineLog.h"
#include "platform/Templates.h"

// These definitions must stay above kInitialTable: static objects of one source file are
// initialised from top to bottom, and its initialiser writes into these strings.
std::string QorApi::downloadTablesUrl;
std::string QorApi::downloadDataUrl;
std::string QorApi::uploadTablesUrl;
std::string QorApi::uploadDataUrl;
std::string QorApi::downloadDataUrl2;
std::string QorApi::downloadDataUrl4;
std::string QorApi::downloadDataUrl5;
std::string QorApi::gethistoryNotesDataUrl;
std::string QorApi::configUrl;
std::string QorApi::loginUrl;
std::string QorApi::getInspItemsUrl;
std::string QorApi::exportPdfUrl;
std::string QorApi::exportPdfUrl1;
std::string QorApi::getOdometerAndHourUrl;
std::string QorApi::setOdometerAndHourUrl;
std::string QorApi::setUserTokenUrl;
std::string QorApi::setUserAppVersionUrl;
std::string QorApi::getLateAppVersionUrl;
std::string QorApi::getBookingListUrl;
std::string QorApi::addBookingUrl;
std::string QorApi::delBookingUrl;
std::string QorApi::addProblemUrl;
std::string QorApi::downloadAttachDataUrl;
std::string QorApi::downloadPDFAttachDataUrl;
std::string QorApi::uploadAttachmentDataUrl;
std::string QorApi::uploadProblemAttachmentDataUrl;
std::string QorApi::getcheckoutDataUrl;
std::string QorApi::setcheckoutDataUrl;
std::string QorApi::systimeUrl;

namespace {

struct Endpoint {
    // Points at the static string itself, so writing through it changes the URL that every reader
    // of that member sees. A new URL needs a definition above and a row below; without the row it
    // stays empty unless set separately, as exportPdfUrl1 is.
    std::string* field;
    std::string_view path;
};

// Every URL the switch rebuilds, in the table's order.
const Endpoint kEndpoints[] = {
    {&QorApi::downloadTablesUrl, "/api/appapi/getsynchrodownloadtables"},
    {&QorApi::downloadDataUrl, "/api/appapi/getsynchrodata"},
    {&QorApi::uploadTablesUrl, "/api/appapi/getsynchrouploadtables"},
    {&QorApi::uploadDataUrl, "/api/appapi/postsynchrodata"},
    {&QorApi::downloadDataUrl2, "/api/appapi/getsynchrodata2"},
    {&QorApi::downloadDataUrl4, "/api/appapi/getsynchrodata4"},
    {&QorApi::downloadDataUrl5, "/api/appapi/getsynchrodata5"},
    {&QorApi::gethistoryNotesDataUrl, "/api/appapi/getsynchrodatanotes"},
    {&QorApi::configUrl, "/api/appapi/getappconfig"},
    {&QorApi::loginUrl, "/api/appapi/applogin"},
    {&QorApi::getInspItemsUrl, "/api/inspreport/getInspItems"},
    {&QorApi::exportPdfUrl, "/api/appapi/getexportedpdf"},
    {&QorApi::getOdometerAndHourUrl, "/api/appapi/getOdometerAndHour"},
    {&QorApi::setOdometerAndHourUrl, "/api/appapi/setOdometerAndHour"},
    {&QorApi::setUserTokenUrl, "/api/appapi/setUserToken"},
    {&QorApi::setUserAppVersionUrl, "/api/appapi/setUserAppVersion"},
    {&QorApi::getLateAppVersionUrl, "/api/appapi/getLateAppVersion"},
    {&QorApi::getBookingListUrl, "/api/appapi/getlistbooking"},
    {&QorApi::addBookingUrl, "/api/appapi/addbooking"},
    {&QorApi::delBookingUrl, "/api/appapi/delbooking"},
    {&QorApi::addProblemUrl, "/api/appapi/addproblem"},
    {&QorApi::downloadAttachDataUrl, "/Attachments/"},
    {&QorApi::downloadPDFAttachDataUrl, "/"},
    {&QorApi::uploadAttachmentDataUrl, "/api/appapi/postattachdata"},
    {&QorApi::uploadProblemAttachmentDataUrl, "/api/appapi/postproblemattachdata"},
    {&QorApi::getcheckoutDataUrl, "/api/appapi/getcheckoutvehicles"},
    {&QorApi::setcheckoutDataUrl, "/api/appapi/postcheckoutvehicles"},
    {&QorApi::systimeUrl, "/api/appapi/getsyncdate"},
};

// Joins without adding a separator. Each path starts with a slash, so the base must end without
// one: base B and the loginUrl row give B/api/appapi/applogin. Old values are overwritten whole,
// so repeated calls do not accumulate.
void buildTable(const std::string& base) {
    for (const auto& endpoint : kEndpoints) *endpoint.field = base + std::string(endpoint.path);
}

// The table as it stands before the host exists: production, with the built-in base (a
// configuration is read later, and the host's ResetWebServer takes it up).
const bool kInitialTable = [] {
    // The lambda runs for its side effects; the returned true only gives the constant something to
    // hold.
    buildTable(AppConfig::productionServerBase());
    QorApi::exportPdfUrl1 = AppConfig::productionServerBase() + "/api/inspreport/exportPdf";
    return true;
}();

}  // namespace

const std::string& QorApi::ServerBase(WEB_SERVER server) {
    // The default branch takes production and also any value outside the enumeration, so a base is
    // returned for every input.
    switch (server) {
    case WEB_SERVER::SERVER_TestRemote:
        return AppConfig::testServerBase();
    case WEB_SERVER::SERVER_TestLocal:
        return AppConfig::localServerBase();
    default:
        return AppConfig::productionServerBase();
    }
}

void QorApi::ResetWebServer() {
    // Reads the current choice at this moment, so CurrentWebServer has to be set before the call;
    // changing it alone leaves the old URLs in place.
    const std::string& base = ServerBase(CurrentWebServer);
    buildTable(base);
    platform::consoleEcho("=============>" + base);
}

void QorApi::testdelete() {
    FileTool::DeleteFiles(QorSqliteTool::dbPath());
    FileTool::DeleteFiles(FileTool::getAttachmentsPath());
    FileTool::DeleteFiles(FileTool::GetDirPath("Log"));
    FileTool::DeleteFiles(FileTool::GetDirPath(""));
}

bool QorApi::insertUrlInfo(const std::string& userId, const std::string& /*pwd*/, const std::string& url) {
    // Statements and parameter lists pair up by position: the delete takes the empty list, the
    // insert the two named values. The delete comes first so that the fixed id 1 is free again
    // when a row was stored before.
    return QorSqliteTool::updateDataToSqliteDB(
        std::vector<std::string>{"delete from insp_report",
                                 "insert into insp_report (id, username, url) values (1, @username, @url)"},
        "insertUrlInfo", {{}, {SqliteParameter("@username", userId), SqliteParameter("@url", url)}});
}

void QorApi::RegisterComponents() { platform::registerComponent<QorApi>("QorApi"); }
