#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/booking.h"
#include "data/inspection_notes.h"
#include "data/inspection_object.h"
#include "data/inspection_report.h"
#include "data/t_report_additional_info.h"
#include "data/template_object.h"
#include "data/devices.h"
#include "data/tmpvehiclesum.h"
#include "data/trailerEx.h"
#include "data/v_vehicleinfo.h"
#include "data/v_vehicleinfoEx.h"
#include "data/vehicle.h"
#include "data/SubcodeMM.h"
#include "data/checklist_item.h"
#include "data/checklist_item_category.h"
#include "data/checklist_item_subcodesEx.h"
#include "data/department.h"
#include "data/inspection_notesEx.h"
#include "data/inspection_report2.h"
#include "data/inspection_template.h"
#include "data/inspectionobjectEx2.h"
#include "data/inspectionreportEx2.h"
#include "data/maintenance_request.h"
#include "data/request_objectEx.h"
#include "data/triphelp.h"
#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/WebView.h"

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

    // ---- Vehicle status, check-in, check-out and unit lists, passed straight through to the
    // data layer (src/operations/QorApi+Vehicles.cpp)
    bool updateVehicleStatus(int status, const std::string& driver, const std::string& vehicleid,
                             const std::string& edit_by, const std::vector<tmpvehiclesum>& tmpvehiclesums) const;
    bool CheckoutVehicle(std::optional<int> vehicleid, const std::string& vehiclename, const std::string& account,
                         std::optional<int> oldStatus, const std::string& olddriver) const;
    std::vector<v_vehicleinfoEx> initAvailableVehiches(const std::string& myvehicle) const;
    std::vector<v_vehicleinfoEx> initAvailableVehichesByName(const std::string& myvehiclename,
                                                             bool containsTrailer) const;
    std::optional<booking> getBookingVehicle(const std::string& account) const;
    std::optional<v_vehicleinfo> getCategorySameVehicle(const std::string& account) const;
    std::optional<v_vehicleinfo> GetRecommendVehicle(const std::string& category, const std::string& vehicleid) const;
    bool isOutofServiceVehicle(std::optional<int> vehicleid) const;
    std::optional<v_vehicleinfo> initVehicheTrip(const std::string& account, const std::string& status) const;
    std::vector<v_vehicleinfo> initAllVehicheTrip(const std::string& account, const std::string& status) const;
    std::vector<devices> initDevices() const;
    std::vector<trailerEx> initLicEx(bool isall) const;
    std::vector<vehicle> getOdomandHour(const std::string& vehicleid) const;
    int getColor(const std::string& inspobjectid, std::optional<int> vehicleid, std::optional<int> itemid,
                 std::optional<int> itemtype) const;

    // ---- Users and offline sign-in, inbox, accidents, locations, bookings, the check-out
    // notice and the problem report, passed straight through to the data layer
    // (src/operations/QorApi+People.cpp; the row types are in src/data/)
    // 3 when the device holds no user at all (nothing is hashed or counted), else the offline
    // check of the account and the upper-case MD5 of the password as typed: 0, 1 or 2.
    int validateUser(const std::string& account, const std::string& password) const;
    std::optional<struct t_user> getUser(const std::string& account, const std::string& password) const;
    std::optional<struct t_user> getUserByAccount(const std::string& account) const;
    std::vector<struct t_user> getUsersByAccount(const std::vector<std::string>& accounts) const;
    std::vector<struct t_user> getAssignInspectors() const;
    std::vector<struct t_user> initOper() const;
    std::vector<struct t_message> initMyMessage(const std::string& account, const std::string& status) const;
    bool updateMessageStatus(const std::string& status, const std::string& qorguid) const;
    std::vector<struct driver_accident> initTripAccident(int vehicleid) const;
    bool NewAccident(int type, const std::string& notes, double lat, double lng, const std::string& create_by,
                     const std::string& edit_by, int vehicleid) const;
    bool UpdateAccident(const std::string& id, int type, const std::string& notes, double lat, double lng,
                        const std::string& edit_by, int vehicleid) const;
    std::vector<struct inspection_local> initLocation(const std::string& account) const;
    void GetBookingByVehicleId(std::optional<int> vehicleid, VeskCallBack::CallBackByTwoObj callBack) const;
    void setcheckoutvehicles(const std::string& vehicleids, const std::string& driver, const std::string& oldstatus,
                             const std::string& olddriver, const std::string& vehiclename,
                             VeskCallBack::CallBackByTwoObj callBack) const;
    void addbooking(const struct bookingEx1& bookingex, VeskCallBack::CallBackByTwoObj callBack) const;
    void addProblemReport(const struct t_problemEx& problem, VeskCallBack::CallBackByTwoObj callBack) const;

    // ---- Report saves and delete, passed straight through to the data layer
    // (src/operations/QorApi+Reports.cpp). The saves answer "major", "true" or "false".
    std::string NewInspectionReport1(inspection_report& report, std::vector<inspection_object>& lstinsobjs,
                                     const std::vector<template_object>& lstemobjstr, bool changeodometer,
                                     bool changehours, const std::string& username,
                                     const std::vector<inspection_notes>& notes, std::optional<int> status,
                                     bool ismajor, bool isnodefects, const std::vector<std::optional<int>>& openditems,
                                     std::optional<double> old_odometer, std::optional<double> old_hour,
                                     t_report_additional_info* reportAdditionalInfo) const;
    std::string SaveInspectionObjectandNotes(const std::string& insectionid, std::vector<inspection_object>& lstinsobj,
                                             const std::vector<template_object>& lsttmpobj,
                                             const std::vector<inspection_notes>& lstnotesobj,
                                             std::optional<int> vehicleid, const std::string& vehiclename,
                                             std::optional<int> templateid, const std::string& username, bool ismajor,
                                             bool isnodefects, const std::vector<std::optional<int>>& openditems,
                                             const std::optional<trailerEx>& trailer1,
                                             const std::optional<trailerEx>& trailer2,
                                             t_report_additional_info* reportAdditionalInfo) const;
    bool DelInspectionReport(const std::string& id, const std::string& edit_by) const;

    // ---- Report, request, catalogue and notes queries, passed straight through to the data
    // layer (src/operations/QorApi+Queries.cpp)
    std::optional<inspection_report> getLastReportInfo(const std::string& vehicleid, const std::string& account) const;
    inspection_report getReportInfo(const std::string& inspectionid) const;
    std::optional<inspection_report2> initInspectionById(const std::string& inspectionid) const;
    std::vector<inspectionreportEx2> initInspectionReport1(const std::string& vehicleid,
                                                           const std::string& timeFilter) const;
    std::optional<inspection_object> getReportObjectInfoByInspectionid(const std::string& inspectionid) const;
    std::vector<inspectionobjectEx2> getTractorTruckByReportExForTrip(const std::string& inspectionid) const;
    std::vector<inspectionobjectEx2> getTractorTruck(std::optional<int> vehicleid, std::optional<int> templateid,
                                                     const std::string& inspectionid) const;
    std::optional<vehicle> initVehicleById(const std::string& vehicleid) const;
    std::optional<std::vector<inspection_template>> initTemplate(const std::string& vehicleid) const;
    std::vector<request_objectEx> getOpenRequestItems(std::optional<int> vehicleid, std::optional<int> templateid) const;
    std::vector<int> getRequestOpenItemIds(std::optional<int> vehicleid) const;
    std::vector<std::string> getRequestNotedItemIds(std::optional<int> vehicleid, std::optional<int> templateid) const;
    maintenance_request getRequestInfo(const std::string& inspectionid) const;
    std::vector<department> initItemsGroup() const;
    std::vector<checklist_item_category> initItemCategory() const;
    std::vector<checklist_item> initMaintenanceItems(std::optional<int> categoryid, const std::string& itemids) const;
    std::vector<triphelp> getItemHelpList(std::optional<int> itemid, std::optional<int> vehicleid) const;
    std::vector<triphelp> initTripHelp(std::optional<int> vehicleid, const std::string& inspectionid) const;
    std::vector<checklist_item_subcodesEx> getItemSubcodesList(std::optional<int> itemid,
                                                               std::optional<int> vehicleid) const;
    std::vector<SubcodeMM> getItemSelSubcodes(const std::string& inspectionid,
                                              const std::optional<std::string>& dsubcodemm,
                                              const std::optional<std::string>& rsubcodemm, int useType,
                                              std::optional<int> itemid, std::optional<int> templateid) const;
    std::vector<inspection_notesEx> initInspectionNotes(const std::string& inspobjectid, std::optional<int> templateid,
                                                        std::optional<int> vehicleid, std::optional<int> itemid) const;
    std::vector<inspection_notesEx> initInspectionNotesHistory(std::optional<int> vehicleid,
                                                               std::optional<int> itemid) const;
    bool hasInspectionNotes(const std::string& inspectionid, std::optional<int> vehicleid,
                            std::optional<int> itemid) const;

    // ---- The earlier report save, custom item, template objects and request members
    // (src/alternatives/QorApi+Superseded.cpp); nothing in the app calls them. A JSON text that
    // is not the object or array expected answers "false" or false, logged, with nothing written.
    std::string NewInspectionReport(const std::string& objstr, const std::string& lstinsobjstr,
                                    const std::string& lstemobjstr, bool changeodometer, bool changehours,
                                    const std::string& username, const std::string& notesjsonstr,
                                    std::optional<int> status, bool ismajor, bool isnodefects,
                                    const std::vector<std::optional<int>>& openditems,
                                    std::optional<double> old_odometer, std::optional<double> old_hour) const;
    bool NewMaintenanceItem(const std::string& name, const std::string& nsc, const std::string& desc,
                            const std::string& notes, int type, int categoryid, int trailer, int custorm,
                            const std::string& create_by) const;
    bool NewTemplateObjects(const std::string& templateobjectsstr) const;
    std::string confirmMajor(const std::string& inspectionid) const;
    bool createMaintenaceRequest(const std::string& inspname, const std::string& inspid, const std::string& vehicleid,
                                 const std::string& vehiclename, const std::string& templateid,
                                 const std::string& itemtype, const std::string& ids,
                                 const std::string& create_by) const;
    std::vector<struct inspection_objectEx> getRequestOpenItemInspobjs(const std::string& vehicleid,
                                                                       const std::string& templateid) const;

    // Registers "QorApi" with the template reader (the host's template holds one).
    static void RegisterComponents();

    // Makes this the engine of the host's synchronisation starts (SyncStarter). awake does it
    // unless another engine was installed first; it takes itself away as it goes.
    void InstallAsSyncStarter();

protected:
    void awake() override;
    void onDestroy() override;

public:

    // ---- The synchronisation's entry points (their members are the synchronisation's:
    // src/sync/QorApi+Sync.cpp). One exchange runs at a time (sync/SyncRuns.h): a start that the
    // running run covers gets its result, others wait their turn.

    // The full synchronisation (QorSqliteTool::OnSynchronizeFromBack) on the host; autoall makes
    // the download due. Returns at once; callBack gets one result text later, on the main
    // thread: "0" done, "1" failed (after the sync notice), "4" offline, "5" nothing due; none
    // when the run is cancelled.
    void OnSynchronizeFromBack(bool autoall, VeskCallBack::CallBackByOneObj callBack);
    // The upload alone (QorSqliteTool::UploadLocalData): "0", "1" or "4", as above.
    void OnUploadFromBack(VeskCallBack::CallBackByOneObj callBack);
    // The server's table lists, a frame later: callBack(reply text, or "2"/"3").
    void getUploadTables(VeskCallBack::CallBackByOneObj callBack);
    void getDownloadTables(VeskCallBack::CallBackByOneObj callBack);

    // ---- Upload, the check-out rows download and the hidden server switch (their members are
    // the synchronisation's: src/sync/QorApi+Upload.cpp)

    // One upload pass of a served table (QorSqliteTool::goUploadTableData), run as a child of
    // this routine on its owner; callBackInt gets the pass's answer. A name outside the served
    // list is logged ("=====>goUploadTableData not proxy this table") and answered 2; an empty
    // name is answered 2 without the log line.
    static platform::Routine goUploadTables(std::string tablename, VeskCallBack::CallBackByOneObj callBackInt);
    // Whether any row still waits for upload (QorSqliteTool::hasNewDataUpload).
    static bool hasNewDataUpload();
    // Brings the local vehicle table into step before a scene lists its units, on the host: the
    // phone's vehicle changes go up first, then the server's newer rows come down
    // (getsynchrodata4) and the first record of the reply is merged. callBack gets true (as
    // bool) when the download succeeded, whatever the merge did, and false when it failed; once.
    // The table's download pick date is left as it was. account is not used: the request
    // carries the signed-in account. It waits for a running synchronisation's next pause (or
    // its end); a cancel of that run answers false.
    void getcheckoutvehicles(const std::string& account, VeskCallBack::CallBackByOneObj callBack);
    // Whether an exchange with the server runs or waits (a synchronisation, a refresh), so that a
    // refresh asked for now may not answer at once: the screens then list what they hold first.
    static bool exchangeUnderWay();

    // The hidden switch to the test server, tried with the account typed at sign-in: only the
    // switch account (AppConfig::serverSwitchAccount(), any letter case) switches, and never
    // while local rows wait for upload, since they would go to the other server (the refusal
    // is shown as a toast). Nothing switches back.
    enum class ServerSwitch { NotSwitchAccount, Switched, Refused };
    ServerSwitch switchServerForAccount(const std::string& account);
    // A toast on the current scene (through the host); nothing without a host.
    static void showToast(const std::string& msg);

    // ---- Small members nothing calls
    static bool checkInitDownloadData() { return true; }
    static void rebootapp() {}
    // Deletes the database file, the attachments and logs, then the whole data folder.
    static void testdelete();
    // Replaces the content of table insp_report with one row (id 1, userId, url); the
    // password is not stored.
    static bool insertUrlInfo(const std::string& userId, const std::string& pwd, const std::string& url);

    // ---- Earlier forwarders to local reads, safety incidents and accidents: nothing calls
    // them; each passes its arguments and result straight through.
    std::vector<struct category> initTripDepartment(const std::string& vehicleid) const;
    std::vector<struct checklist_item_category> initTripItemCategory() const;
    std::vector<struct trailer> initLic() const;
    std::vector<struct config> getConfigs() const;
    std::vector<struct t_user> initOper1() const;
    bool hasOtherNotes(const std::string& inspobjectid, const std::string& vehicleid, const std::string& itemid) const;
    bool hasNewNotes(const std::string& inspobjectid, const std::string& itemid) const;
    std::optional<struct checklist_item_subcodes> getItemSubcodeInfo(const std::string& subcodeid) const;
    std::optional<std::string> getSubcode(const std::string& subcodeid) const;
    std::string getLastSynTime() const;
    std::vector<struct inspectionobjectEx2> getTractorTruckByReportEx(const std::string& inspectionid) const;
    std::vector<struct inspectionreportEx> initInspectionReport(const std::string& vehicleid,
                                                                const std::string& timetype) const;
    std::vector<struct driver_saftyincident> initTripSafetyIncident(const std::string& vehicleid) const;
    std::optional<struct driver_saftyincident> initTripSafetyIncidentById(const std::string& id) const;
    std::optional<struct driver_accident> initTripAccidentById(const std::string& id) const;
    bool NewSafetyIncident(int type, const std::string& notes, double lat, double lng, const std::string& create_by,
                           const std::string& edit_by, const std::string& vehicleid) const;
    bool UpdateSafetyIncident(int id, int type, const std::string& notes, double lat, double lng,
                              const std::string& create_by, const std::string& edit_by,
                              const std::string& vehicleid) const;
    // UpdateSafetyIncident under its earlier name; the two times are not used.
    bool UpdateInspectionReport(int id, int type, const std::string& notes, double lat, double lng,
                                const std::string& create_by, const std::string& create_dt, const std::string& edit_by,
                                const std::string& edit_dt, const std::string& vehicleid) const;
    bool DelSafetyIncident(int id, const std::string& edit_by) const;
    bool DelAccident(int id, const std::string& edit_by) const;
    // The earlier one-table download (getsynchrodata2), a frame from now on the host.
    static platform::Routine goDownloadTables(std::string tablename, VeskCallBack::CallBackByOneObj callBackInt);

    // ---- The app side of a web page's script bridge (alternatives/QorApi+WebBridge.cpp).
    // Only the web-view scenes call init; nothing wires page messages to the others.
    std::string m_fileFullName;
    bool m_fromTakePhoto = false;  // kept, not read
    platform::Weak<platform::WebView> webView;
    // Replaces the stored web view, flag and file name.
    void init(platform::WebView* view, bool fromTakePhoto, const std::string& fileFullName);
    std::string clickOnScamera() const { return m_fileFullName; }
    // Runs the page's script function test; both arguments are ignored. Nothing before init.
    void progress(const std::string& title, int value);
    // Loads "file://" + url into the stored web view. Nothing before init.
    void locUrl(const std::string& url);
    void openPhtoto() {}
};
