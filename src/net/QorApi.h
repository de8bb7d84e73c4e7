#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Component.h"

// The server-API component of the persistent host (its CallApi). Its static side is the table
// of server endpoints, one URL per request kind, rebuilt for the production, test or local
// server by ResetWebServer; every request takes its URL from the table when it is sent, so a
// switch holds for all later requests. It also reaches the app's native activity.
class QorApi : public platform::Component {
public:
    enum class WEB_SERVER { SERVER_Production = 0, SERVER_TestRemote = 1, SERVER_TestLocal = 2 };

    // The server in use; production until something switches.
    static inline WEB_SERVER CurrentWebServer = WEB_SERVER::SERVER_Production;

    // ---- The endpoint table: base + path
    static std::string downloadTablesUrl;
    static std::string downloadDataUrl;
    static std::string uploadTablesUrl;
    static std::string uploadDataUrl;
    static std::string downloadDataUrl2;
    static std::string downloadDataUrl4;
    static std::string downloadDataUrl5;
    static std::string gethistoryNotesDataUrl;
    static std::string configUrl;
    static std::string loginUrl;
    static std::string getInspItemsUrl;
    static std::string exportPdfUrl;
    // Set once on the production base; the switch leaves it.
    static std::string exportPdfUrl1;
    static std::string getOdometerAndHourUrl;
    static std::string setOdometerAndHourUrl;
    static std::string setUserTokenUrl;
    static std::string setUserAppVersionUrl;
    static std::string getLateAppVersionUrl;
    static std::string getBookingListUrl;
    static std::string addBookingUrl;
    static std::string delBookingUrl;
    static std::string addProblemUrl;
    // A file name is appended.
    static std::string downloadAttachDataUrl;
    // A server-relative path is appended.
    static std::string downloadPDFAttachDataUrl;
    static std::string uploadAttachmentDataUrl;
    static std::string uploadProblemAttachmentDataUrl;
    static std::string getcheckoutDataUrl;
    static std::string setcheckoutDataUrl;
    static std::string systimeUrl;

    // Rebuilds the table for CurrentWebServer from the configured bases (AppConfig) and
    // writes the base to the engine console.
    void ResetWebServer();
    // The base of a server choice.
    static const std::string& ServerBase(WEB_SERVER server);

    // ---- The native activity. Each call returns when the activity has; none lets an error
    // out: where the activity is missing or fails, the fixed answer stands.
    // Free storage in MB; 100 (counts as enough) when it cannot be told.
    static int64_t GetFreeDiskSpace();
    // Whether the app is exempt from battery optimisation; true when it cannot be told.
    // callback is not used.
    static bool IsIgnoringBatteryOptimizations(std::function<void()> callback = nullptr);
    // Asks the system to exempt the app, then runs callback; not when the request failed.
    static void IgnoringBatteryOptimizations(std::function<void()> callback = nullptr);
    // Shows the web page at path, then runs callback.
    static void viewHtml(const std::string& path, std::function<void()> callback = nullptr);
    // Shows the PDF file at that full path, then runs callback; a failure is not logged.
    static void viewPDF(const std::string& tagertFilePath, std::function<void()> callback = nullptr);

    // ---- Local data, passed straight through to the data layer
    std::string getAttachmentsPath() const;
    // Now as the app stamps create_dt, edit_dt, delete_dt and the stored sync times.
    std::string getCurrentDateTime() const;
    bool hasDatabaseFile() const;

    // Registers "QorApi" with the template reader (the host's template holds one).
    static void RegisterComponents();

    // ---- Small members nothing calls
    static bool checkInitDownloadData() { return true; }
    static void rebootapp() {}
    // Deletes the database file, the attachments and logs, then the whole data folder.
    static void testdelete();
    // Replaces the content of table insp_report with one row (id 1, userId, url); the
    // password is not stored.
    static bool insertUrlInfo(const std::string& userId, const std::string& pwd, const std::string& url);
};
