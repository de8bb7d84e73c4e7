/*
 * Runs the app's SQL on the SQLite file and turns failures into log entries and neutral results.
 * Each primitive takes a HelperLease, which chooses the shared, kept or new connection from
 * QorVar::isAsyncing and the thread's t_kept, and holds its lock while the statement runs. Typed
 * queries pass through selectRows, while counts and schema probes read through the callback form
 * of SelectDatasFromSqliteDB. Writes go through one transaction per call.
 */
#include "data/QorSqliteTool.h"
#include "data/KeptConnection.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

#include "data/FileTool.h"
#include "data/QorVar.h"
#include "platform/EngineLog.h"

namespace QorSqliteTool {
namespace {

void logError(const std::string& text) { platform::engineLog(platform::LogType::Error, text); }

// Gives "" for a text of blanks only. The end found is the last character kept, hence the + 1: "
// id " has begin 1 and end 2, so two characters are taken.
std::string trimmed(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return "";
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// The first column of the query's rows as an integer (the last row read wins); none when the
// query failed.
std::optional<int> firstColumn(const std::string& sql, const std::string& callMethod,
                               const SqliteParameters& parameters) {
    std::optional<int> result;
    SelectDatasFromSqliteDB(
        sql, callMethod,
        [&](SqliteDataReader* reader) {
            // SelectDatasFromSqliteDB catches and logs this, and the result stays none.
            if (!reader) throw std::runtime_error("The statement returned no data reader.");
            int value = 0;
            while (reader->Read()) value = reader->GetInt32(0);
            // Set only after the loop, so an error halfway through the rows also leaves none,
            // while a query without rows gives 0.
            result = value;
        },
        parameters);
    return result;
}

// A count of 0 and a failed query both answer false.
bool anyRow(const std::string& sql, const std::string& callMethod, const SqliteParameters& parameters) {
    const auto n = firstColumn(sql, callMethod, parameters);
    return n && *n > 0;
}

// The fragments come written as SQL writes them inside a literal, quotes doubled; bound as
// a value they are the plain text.
std::string undoubledQuotes(const std::string& fragment) {
    // The second quote of a pair is skipped, so x=''y'' becomes x='y'. A quote standing alone is
    // kept, and three in a row become two.
    std::string out;
    out.reserve(fragment.size());
    for (size_t i = 0; i < fragment.size(); ++i) {
        out += fragment[i];
        if (fragment[i] == '\'' && i + 1 < fragment.size() && fragment[i + 1] == '\'') ++i;
    }
    return out;
}

}  // namespace

// Read from the C library rather than the platform clock: this runs during static
// initialisation, before anything may be set up.
DateTime startOfProcess() {
    using namespace std::chrono;
    const int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Whole seconds serve only to look up the zone's offset, in seconds east of UTC (3600 for
    // UTC+1); the time itself keeps its milliseconds.
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&t, &local);
    return DateTime::fromUnixMs(ms, local.tm_gmtoff);
}

// Returns a copy made under the lock. If resolving the folder throws, _dbPath stays empty and the
// next call tries again.
std::string dbPath() {
    std::lock_guard guard(_dbPathLock);
    if (_dbPath.empty()) _dbPath = FileTool::GetDirPath("vehicle/") + "vehicleinspection.sqlite";
    return _dbPath;
}

std::string connectionString() { return "URI = file://" + dbPath(); }

// An exception while resolving the path or checking the file counts as no database.
bool hasDatabaseFile() {
    try {
        return FileTool::CheckFileNotNull(dbPath(), true);
    } catch (...) {
        return false;
    }
}

std::string getAttachmentsPath() { return FileTool::GetDirPath("attachments/"); }

std::string getPdfAttachmentsPath() { return FileTool::GetDirPath("inspectionreport/"); }

std::string GetCurrentDateStr(const std::string& format) { return DateTime::now().format(format); }

// Unlike HelperLease, this neither locks the connection nor considers one kept by the thread.
std::shared_ptr<SqliteHelper> GetHelper() { return QorVar::isAsyncing ? GetInstanceHelper() : GetNewHelper(); }

// Test and replacement happen under one lock, so two threads finding the connection closed do not
// each put a new one in place. The path lock is taken inside this one, so code holding _dbPathLock
// must not call here.
std::shared_ptr<SqliteHelper> GetInstanceHelper() {
    std::lock_guard guard(_sqliteHelperLock);
    if (!_sqliteHelper || !_sqliteHelper->IsOpen()) _sqliteHelper = std::make_shared<SqliteHelper>(connectionString());
    return _sqliteHelper;
}

std::shared_ptr<SqliteHelper> GetNewHelper() { return std::make_shared<SqliteHelper>(connectionString()); }

namespace {
// The connection of the KeptConnection::Use alive on this thread, if any.
thread_local SqliteHelper* t_kept = nullptr;
}  // namespace

HelperLease::HelperLease() {
    if (!QorVar::isAsyncing) {
        if (t_kept && t_kept->IsOpen()) {
            // Not owned: the kept connection stays open after the call.
            helper_ = std::shared_ptr<SqliteHelper>(std::shared_ptr<SqliteHelper>(), t_kept);
            // The mutex is recursive, so a reader callback can run another primitive on the same
            // kept connection without blocking itself.
            lock_ = std::unique_lock(helper_->Lock());
            return;
        }
        helper_ = GetNewHelper();
        lock_ = std::unique_lock(helper_->Lock());
        return;
    }
    // The shared connection may be closed by the synchronisation's end between taking it and
    // getting its lock; then take the one that replaces it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        helper_ = GetInstanceHelper();
        lock_ = std::unique_lock(helper_->Lock());
        if (helper_->IsOpen()) return;
        // Released before the next pass replaces helper_, which may drop the last reference to the
        // helper this mutex was taken from.
        lock_.unlock();
    }
    // The loop ends with the mutex released; it is taken again so that a lease holds its lock in
    // every case.
    lock_.lock();
}

// The kept connection is left open for its owner. Closing happens still under the lock, as lock_
// is released only after this body, and before helper_ because it is declared later.
HelperLease::~HelperLease() {
    if (!QorVar::isAsyncing && helper_.get() != t_kept) helper_->CloseConnection();
}

KeptConnection::~KeptConnection() { close(); }

// The connection in use before is remembered, so Uses can nest. They must end in reverse order and
// on the thread that began them, since t_kept belongs to the thread.
KeptConnection::Use::Use(KeptConnection& kept) : before_(t_kept) {
    if (!kept.helper_ || !kept.helper_->IsOpen()) kept.helper_ = GetNewHelper();
    held_ = kept.helper_;
    t_kept = held_.get();
}

// Runs before held_ is released, so t_kept no longer points at this helper when it may be
// destroyed.
KeptConnection::Use::~Use() { t_kept = before_; }

// A Use still alive keeps the closed helper in t_kept. HelperLease then finds it not open and
// takes a new connection for each call, until a later Use opens the kept one again.
void KeptConnection::close() {
    if (helper_) helper_->CloseConnection();
    helper_.reset();
}

namespace detail {

void selectRows(const std::string& queryStr, const std::string& callMethod, const std::vector<std::string>& ignores,
                const SqliteParameters& sqliteParameters, const ModelInfo& info, model_detail::RowSink sink,
                void (*clear)(void* list)) {
    try {
        HelperLease helper;
        // Declared after the lease, so the reader is destroyed before the lease closes the
        // connection.
        std::unique_ptr<SqliteDataReader> reader;
        try {
            reader = helper->ExecuteQuery(queryStr, sqliteParameters);
            if (!reader) throw std::runtime_error("The statement returned no data reader.");
            model_detail::convertRows(*reader, info, sink, ignores);
        } catch (const std::exception& e) {
            logError("qor CommonQuery==>" + callMethod + "\r\n" + e.what());
            // Rows converted before the error are dropped too, so the caller gets an empty list
            // and not part of one. The outer handler does the same when no connection could be
            // taken.
            clear(sink.list);
        }
    } catch (const std::exception& e) {
        logError("qor CommonQuery==>" + callMethod + "\r\n" + e.what());
        clear(sink.list);
    }
}

}  // namespace detail

void SelectDatasFromSqliteDB(const std::string& queryStr, const std::string& callMethod,
                             const std::function<void(SqliteDataReader*)>& readerCallBack,
                             const SqliteParameters& sqliteParameters) {
    try {
        HelperLease helper;
        std::unique_ptr<SqliteDataReader> reader;
        try {
            reader = helper->ExecuteQuery(queryStr, sqliteParameters);
            // Exceptions from the callback end in the handler below, so callbacks may throw to
            // give up reading.
            if (readerCallBack) readerCallBack(reader.get());
        } catch (const std::exception& e) {
            logError("SelectDatasFromSqliteDB==>" + callMethod + "\r\n" + e.what());
        }
    } catch (const std::exception& e) {
        logError("SelectDatasFromSqliteDB==>" + callMethod + "\r\n" + e.what());
    }
}

bool updateDataToSqliteDB(const std::vector<std::string>& sqlList, const std::string& callMethod,
                          const std::vector<SqliteParameters>& sqlParamsList,
                          const std::function<void(int, const std::string&)>& refreshProgress) {
    if (sqlList.empty()) return true;
    try {
        HelperLease helper;
        // The batch logs SQLite's message; the tag says which operation it was.
        if (helper->ExecuteQueryWithTransaction(sqlList, sqlParamsList, refreshProgress)) return true;
        logError("qor updateDataToSqliteDB==>" + callMethod + "\r\nthe transaction was rolled back");
        return false;
    } catch (const std::exception& e) {
        logError("qor updateDataToSqliteDB==>" + callMethod + "\r\n" + e.what());
        return false;
    }
}

// The text becomes a list of one with its parameters at index 0. Spelling out the vector types
// selects the list overload. No progress is reported.
bool updateDataToSqliteDB(const std::string& sql, const std::string& callMethod, const SqliteParameters& sqlParamsList) {
    return updateDataToSqliteDB(std::vector<std::string>{sql}, callMethod, std::vector<SqliteParameters>{sqlParamsList});
}

int getCountTable(const std::string& tablename, const std::string& where, const SqliteParameters& sqliteParameters) {
    int count = 0;
    try {
        const std::string table = SqlText::quotedName(tablename);
        const std::string sql = where.empty() ? "select count(*)  from " + table + " "
                                              : "select count(*)  from " + table + " where " + where;
        SelectDatasFromSqliteDB(
            sql, "getCountTable",
            [&](SqliteDataReader* reader) {
                try {
                    if (!reader) throw std::runtime_error("The statement returned no data reader.");
                    while (reader->Read()) count = reader->GetInt32(0);
                } catch (const std::exception& e) {
                    logError(std::string("qor getCountTable1") + e.what());
                    // Undoes a count already read when a later read fails. Handling the error
                    // inside the callback also lets the reader be closed below in either case.
                    count = 0;
                }
                if (reader) reader->Close();
            },
            sqliteParameters);
    } catch (const std::exception& e) {
        logError(std::string("qor getCountTable") + e.what());
    }
    return count;
}

// The name is compared with regard to case, and a view of that name does not count.
bool TableExist(const std::string& tablename) {
    return anyRow("select count(*) from sqlite_master where type='table' and name=@name", "TableExist",
                  {{"@name", tablename}});
}

bool ViewExist(const std::string& tablename) {
    return anyRow("select count(name) from sqlite_master where type='view' and name=@name", "ViewExist",
                  {{"@name", tablename}});
}

// The wildcards are joined on in SQL, so the fragment stays a bound value. LIKE ignores the case
// of ASCII letters by default. The object's type is not tested.
bool HasViewSql(const std::string& tablename, const std::string& sql) {
    return anyRow("select count(name) from sqlite_master where name=@name and sql like '%' || @sql || '%'",
                  "HasViewSql", {{"@name", tablename}, {"@sql", undoubledQuotes(sql)}});
}

// Searches the stored CREATE text, where the column must stand between blanks, bare or in double
// quotes: "a int, fid int" contains " fid ".
bool HasTableColumn(const std::string& tablename, const std::string& column) {
    return anyRow("select count(name) from sqlite_master where name=@name"
                  " and (sql like '% \"' || @column || '\" %' or sql like '% ' || @column || ' %')",
                  "HasTableColumn", {{"@name", tablename}, {"@column", column}});
}

// With limit 0 no row is read, yet the result still carries its column names. Only those names are
// trimmed, not the argument, and case counts. An object that does not exist makes the query fail,
// which leaves false.
bool HasViewColumn(const std::string& tablename, const std::string& column) {
    bool found = false;
    const std::string sql = "select * from " + SqlText::quotedName(tablename) + " limit 0";
    SelectDatasFromSqliteDB(sql, "HasViewColumn", [&](SqliteDataReader* reader) {
        if (!reader) throw std::runtime_error("The statement returned no data reader.");
        for (int i = 0; i < reader->FieldCount(); ++i)
            if (trimmed(reader->GetName(i)) == column) found = true;
    });
    return found;
}

// The reverse of undoubledQuotes: it's becomes it''s, and undoubling that gives the first text
// again.
std::optional<std::string> ExcludeSingleQuotes(const std::optional<std::string>& fieldValue) {
    if (!fieldValue) return std::nullopt;
    std::string out;
    out.reserve(fieldValue->size());
    for (char c : *fieldValue) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

}  // namespace QorSqliteTool
