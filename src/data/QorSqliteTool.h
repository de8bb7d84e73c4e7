#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/JsonModel.h"
#include "data/SqliteDataReader.h"
#include "data/SqliteHelper.h"
#include "data/SqliteParameter.h"

struct t_user;

// The app's data access: where the database file lives, which connection an operation uses,
// and the primitives through which every statement runs. Failures never reach the caller:
// each primitive logs and gives a neutral result (an empty list, none, 0 or false). The named
// data operations and the synchronisation engine reopen this namespace in their own headers.
namespace QorSqliteTool {

// ---- State shared with the synchronisation engine --------------------------------------
// The synchronisation engine alone changes these (its own state, such as _odometerDic, is
// declared with it); flags that worker threads touch are atomics.

// The connection shared by every operation while a synchronisation runs; see GetHelper().
inline std::shared_ptr<SqliteHelper> _sqliteHelper;
inline std::mutex _sqliteHelperLock;
// The database file's full path, resolved at first use; empty until then.
inline std::string _dbPath;
inline std::mutex _dbPathLock;
inline std::atomic<bool> _isTasking{false};
inline std::atomic<bool> _isTaskingSuccess{false};
DateTime startOfProcess();
inline DateTime _TaskingStart = startOfProcess();
inline std::atomic<int> _TaskingTimeout{60};
// Held by the worker-thread merge, the sync-cancel clean-up and the login-time clean-up
// around their whole database work. The primitives never take it, so holding it while
// calling them cannot deadlock.
inline std::recursive_mutex _lockAsync;
inline float _parseingSpeed = 4000;
inline float _preparingSqlSpeed = 4000;
inline float _updateSpeed = 100;
// The server's time for the running synchronisation; "2" (the transport's HTTP-error marker)
// until it has been read.
inline std::string current_syncdate = "2";
inline constexpr std::chrono::milliseconds _secondsWaiter{100};
inline std::atomic<bool> _timeOuted30Test{false};
inline std::atomic<bool> _timeOutedTempTest{false};
inline std::atomic<bool> _timeOuted2Test{false};
inline std::atomic<bool> _timeOuted20Test{false};
// A cancel of the running synchronisation is pending: batches report no progress.
inline std::atomic<bool> _cancelSync{false};

// ---- Database file and folders ----------------------------------------------------------

// "<data folder>/vehicle/vehicleinspection.sqlite", the folder created when missing.
std::string dbPath();
// "URI = file://" + dbPath().
std::string connectionString();
// Whether the file exists and is not empty; an empty file is deleted and counts as missing.
bool hasDatabaseFile();
std::string getAttachmentsPath();
std::string getPdfAttachmentsPath();
std::string GetCurrentDateStr(const std::string& format);

// ---- Connections ------------------------------------------------------------------------

// The shared connection while QorVar::isAsyncing is set, else a new one.
std::shared_ptr<SqliteHelper> GetHelper();
// The shared connection, opened anew when it is missing or was closed.
std::shared_ptr<SqliteHelper> GetInstanceHelper();
std::shared_ptr<SqliteHelper> GetNewHelper();

// A connection taken for one primitive call: its lock is held until release, and release
// closes it unless a synchronisation runs at that moment.
class HelperLease {
public:
    HelperLease();
    ~HelperLease();
    HelperLease(const HelperLease&) = delete;
    HelperLease& operator=(const HelperLease&) = delete;
    SqliteHelper& operator*() const { return *helper_; }
    SqliteHelper* operator->() const { return helper_.get(); }

private:
    std::shared_ptr<SqliteHelper> helper_;
    std::unique_lock<std::recursive_mutex> lock_;
};

// ---- Primitives -------------------------------------------------------------------------

namespace detail {
void selectRows(const std::string& queryStr, const std::string& callMethod, const std::vector<std::string>& ignores,
                const SqliteParameters& sqliteParameters, const ModelInfo& info, model_detail::RowSink sink,
                void (*clear)(void* list));
}

// The rows of a query as T. callMethod names the calling operation in the error log;
// ignores names properties not to read. Never fails: an error gives an empty list.
template <class T>
std::vector<T> SelectDatasFromSqliteDB(const std::string& queryStr, const std::string& callMethod,
                                       const std::vector<std::string>& ignores = {},
                                       const SqliteParameters& sqliteParameters = {}) {
    std::vector<T> rows;
    detail::selectRows(queryStr, callMethod, ignores, sqliteParameters, ModelInfo::of<T>(), model_detail::sinkFor(rows),
                       [](void* l) { static_cast<std::vector<T>*>(l)->clear(); });
    return rows;
}

// The first row of the query, or none. Queries that want one row say "limit 1" themselves.
template <class T>
std::optional<T> SelectDataFromSqliteDB(const std::string& queryStr, const std::string& callMethod,
                                        const std::vector<std::string>& ignores = {},
                                        const SqliteParameters& sqliteParameters = {}) {
    std::vector<T> rows = SelectDatasFromSqliteDB<T>(queryStr, callMethod, ignores, sqliteParameters);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// Runs a select and hands its reader (nullptr when the statement failed) to readerCallBack,
// which reads the rows itself. What the callback collected before an error stays with it.
void SelectDatasFromSqliteDB(const std::string& queryStr, const std::string& callMethod,
                             const std::function<void(SqliteDataReader*)>& readerCallBack,
                             const SqliteParameters& sqliteParameters = {});

// The statements in one transaction, each with the parameter list at its index. True when
// all ran and were committed; an empty list is a success without opening the database.
bool updateDataToSqliteDB(const std::vector<std::string>& sqlList, const std::string& callMethod,
                          const std::vector<SqliteParameters>& sqlParamsList = {},
                          const std::function<void(int, const std::string&)>& refreshProgress = {});
// One command text (possibly several statements separated by ";") in its own transaction.
bool updateDataToSqliteDB(const std::string& sql, const std::string& callMethod,
                          const SqliteParameters& sqlParamsList = {});

// Rows of a table or view, optionally under a condition whose values are bound parameters;
// 0 on any failure. The name is a quoted identifier, so any text is one name; where is the
// caller's own condition text.
int getCountTable(const std::string& tablename, const std::string& where = "",
                  const SqliteParameters& sqliteParameters = {});

// ---- Schema probes (false when the query fails) -----------------------------------------
// Names and texts are bound as values (or, for the object read by HasViewColumn, quoted as
// an identifier), so any text answers as the name it is. HasViewSql takes its fragment as SQL
// writes it inside a literal, a quote given doubled; its "%" and "_" match as in LIKE.

bool TableExist(const std::string& tablename);
bool ViewExist(const std::string& tablename);
bool HasViewSql(const std::string& tablename, const std::string& sql);
bool HasTableColumn(const std::string& tablename, const std::string& column);
// Whether the object's result has a column of exactly that name (surrounding blanks ignored).
bool HasViewColumn(const std::string& tablename, const std::string& column);

// ---- Users ------------------------------------------------------------------------------

// The first t_user row whose faccount equals the account ignoring case or, when the account
// reads as a whole number that is not negative, whose fid is that number. The row class is a
// parameter so that callers needing only some columns can read into a smaller class.
template <class User = t_user>
std::optional<User> getUserByAccount(const std::string& account) {
    std::optional<int64_t> id;
    try {
        id = ValueText::parseInt64(account);
        if (*id < 0) id.reset();
    } catch (const std::exception&) {
    }
    SqliteParameters parameters{{"@account", account}};
    std::string sql = "select * from t_user where lower(faccount)=lower(@account)";
    if (id) {
        sql += " or fid=@fid";
        parameters.emplace_back("@fid", *id);
    }
    sql += " limit 1";
    return SelectDataFromSqliteDB<User>(sql, "qor79", {}, parameters);
}

// A text with each single quote doubled, as SQL writes it inside a quoted literal; none stays
// none.
std::optional<std::string> ExcludeSingleQuotes(const std::optional<std::string>& fieldValue);

}  // namespace QorSqliteTool
