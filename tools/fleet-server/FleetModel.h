#pragma once
#include "fleet-server/Database.h"
#include "fleet-server/FleetTables.h"
#include "fleet-server/ServerClock.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fleet {

enum class FileKind { Attachment, ProblemArchive, ExportedPdf };

// Which of its two forms getOdometerAndHour answers with: the vehicle-tracking reading as
// the text of a JSON object, or the unit's vehicle row as an object.
enum class OdometerReplyForm { TrackingText, VehicleObject };
// Whether getlistbooking puts its bookings in "result" as an array or as the text of one.
enum class BookingListForm { Array, Text };

struct RecordedPost {
    std::int64_t seq = 0;
    std::string endpoint;
    std::string receivedAt;  // server time
    std::string body;
};

// A fleet user as the demo and tests describe one; becomes a t_user row.
struct NewUser {
    int fid = 0;
    std::string account;
    std::string password;  // stored as its upper-case MD5
    std::string firstName;
    std::string lastName;
    std::string group;  // department id as text
    std::string employee;
    std::optional<int> vehicleId;
    std::string vehicleName;
    bool locked = false;
    bool inactive = false;
    bool initialPassword = false;  // the app asks for a new password after sign-in
};

struct LoginResult {
    // The failure codes are the texts the app reads: "0", "1", "2".
    enum class Outcome { Accepted, UnknownAccount, LockedOrInactive, WrongPassword };
    Outcome outcome = Outcome::UnknownAccount;
    Json user;  // the t_user row when accepted
};

// The server's state: every table as rows of JSON with the server time of their last
// change, the files it was sent or made, the reports it recorded and its settings. One
// SQLite connection, serialised by one lock; every method may be called from any thread.
class FleetModel {
public:
    explicit FleetModel(ServerClock& clock, const std::string& storePath = ":memory:");

    ServerClock& clock() { return clock_; }
    // Holds the model's lock across several calls that must see one state.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> hold() const { return std::unique_lock(mutex_); }

    // Rows. A row is keyed by its qorguid; a row without one (trigger_message, guid_rel) is
    // always added. Writing stamps the row with the server's current time and, where the row
    // has local_status, sets it to 0: on the server every row is in step.
    void upsertRow(const std::string& table, const Json& row);
    void upsertRows(const std::string& table, const std::vector<Json>& rows);
    std::vector<Json> rows(const std::string& table) const;
    // Rows changed at or after since (all rows when absent), in the order they were first stored.
    std::vector<Json> changedRows(const std::string& table, std::optional<WallSeconds> since) const;
    // The same as the text of a JSON array, without parsing the stored rows.
    std::string changedRowsText(const std::string& table, std::optional<WallSeconds> since) const;
    // That text piece by piece, straight from the store: "[", each row's text with "," between
    // them, "]". A piece is valid only during its call.
    void changedRowsPieces(const std::string& table, std::optional<WallSeconds> since,
                           const std::function<void(std::string_view)>& piece) const;
    // Rows whose column holds value (compared as JSON values: 5 is not "5").
    std::vector<Json> rowsWhere(const std::string& table, const std::string& column, const Json& value) const;
    std::optional<Json> findRow(const std::string& table, const std::string& column, const Json& value) const;
    std::optional<std::string> changedAt(const std::string& table, const std::string& qorguid) const;
    std::size_t rowCount(const std::string& table) const;
    bool removeRow(const std::string& table, const std::string& qorguid);
    void clearTable(const std::string& table);
    // Fast path for large generated sets: rows already complete, written as given.
    void bulkInsertTexts(const std::string& table, const std::vector<std::pair<std::string, std::string>>& keyAndRow);

    // Users and sign-in.
    Json addUser(const NewUser& user);
    LoginResult login(const std::string& account, const std::string& password) const;

    // Lists and settings the endpoints answer with.
    std::vector<std::string> uploadTables() const;
    void setUploadTables(const std::vector<std::string>& tables);
    std::vector<std::string> downloadTables() const;
    void setDownloadTables(const std::vector<std::string>& tables);
    // A refused table's uploads are answered "false" and not stored.
    void setUploadRefused(const std::string& table, bool refused);
    bool uploadRefused(const std::string& table) const;
    // The configuration record; null means the default (which names pages of this server).
    std::optional<Json> appConfig() const;
    void setAppConfig(const Json& config);
    // The newest app version per platform (0 iPhone, 1 Android, 2 other).
    std::optional<Json> appVersion(int platform) const;
    void setAppVersion(int platform, const std::string& version, int updateTag);
    OdometerReplyForm odometerReplyForm() const;
    void setOdometerReplyForm(OdometerReplyForm form);
    BookingListForm bookingListForm() const;
    void setBookingListForm(BookingListForm form);
    // Whether getsyncdate puts its time in double quotes, as a JSON string (the default).
    bool quotedSyncDate() const;
    void setQuotedSyncDate(bool quoted);
    int notesPageSize() const;
    void setNotesPageSize(int rows);

    // Files: uploaded attachments and problem archives, generated PDFs.
    void putFile(FileKind kind, const std::string& name, const std::string& content);
    std::optional<std::string> file(FileKind kind, const std::string& name) const;
    std::vector<std::string> fileNames(FileKind kind) const;

    // Reports the app sends that the server only records (push tokens, version reports,
    // odometer readings, check-out notices, problem reports).
    void recordPost(const std::string& endpoint, const std::string& body);
    std::vector<RecordedPost> posts(const std::string& endpoint = {}) const;

    // Forgets everything: rows, files, posts and settings.
    void reset();

private:
    std::optional<Json> setting(const std::string& key) const;
    void putSetting(const std::string& key, const Json& value);
    void upsertLocked(const std::string& table, const Json& row, const std::string& stamp);

    ServerClock& clock_;
    mutable std::recursive_mutex mutex_;
    mutable Database db_;
};

const char* fileKindName(FileKind kind);

}  // namespace fleet
