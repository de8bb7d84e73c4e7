#pragma once
#include "fleet-server/FleetModel.h"

#include <functional>
#include <map>
#include <string>

namespace fleet {

// A reply before transport: the text (or bytes), its content type and whether the app
// expects this endpoint's reply gzip-compressed.
struct ApiReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    bool gzip = false;
    bool compressed = false;  // a gzip reply whose body already is the gzip stream
};

// What each endpoint does with a request body, over the fleet model. Knows nothing of HTTP
// or faults; the server wraps it.
class FleetApi {
public:
    FleetApi(FleetModel& model, std::function<std::string()> baseUrl, std::string defaultAppVersion);

    ApiReply getSyncDate();
    ApiReply uploadTables();
    ApiReply downloadTables();
    ApiReply appConfig();
    ApiReply postTableData(const std::string& body);
    // getsynchrodata5 and getsynchrodata4 (gzip) and getsynchrodata2 (plain). tableData
    // replaces the tabledata text of the named tables (a scripted fault). compressed: a gzip
    // reply comes as its gzip stream, compressed while it is written (reply.compressed).
    ApiReply download(const std::string& body, bool gzip, const std::map<std::string, std::string>& tableData = {},
                      bool compressed = false);
    // The earlier one-table download: one record in, the table's rows as a plain array out.
    ApiReply downloadOne(const Json& request);
    // The earlier check-out download: the bare account in, the live vehicle rows out.
    ApiReply checkoutVehicles(const std::string& body);
    ApiReply notesHistory(const std::string& body);
    ApiReply login(const std::string& body);
    ApiReply setOdometerAndHour(const std::string& body);
    ApiReply getOdometerAndHour(const std::string& body);
    ApiReply exportPdf(const std::string& body);
    ApiReply setUserToken(const std::string& body);
    ApiReply setUserAppVersion(const std::string& body);
    ApiReply lateAppVersion(const std::string& body);
    ApiReply bookingList(const std::string& body);
    ApiReply addBooking(const std::string& body);
    ApiReply deleteBooking(const std::string& body);
    ApiReply addProblem(const std::string& body);
    ApiReply checkoutNotice(const std::string& body);
    // Multipart uploads: the field "file" of postattachdata and postproblemattachdata.
    ApiReply storeFile(FileKind kind, const std::string& fileName, const std::string& content);
    ApiReply getFile(FileKind kind, const std::string& name);
    ApiReply page(const std::string& name);

    // The page path the default configuration names.
    static constexpr const char* kSafetyPage = "pages/safety-incident.html";
    static constexpr const char* kDocumentsPage = "pages/documents.html";

private:
    Json defaultConfig() const;
    Json latestReading(int vehicleId, const Json& vehicleRow) const;

    FleetModel& model_;
    std::function<std::string()> baseUrl_;
    std::string defaultAppVersion_;
};

}  // namespace fleet
