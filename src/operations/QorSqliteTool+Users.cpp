// The offline sign-in check, its lock-out and the user lists over t_user.
#include <exception>
#include <map>
#include <string>

#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/VarnuEnum.h"
#include "operations/QorSqliteTool+People.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

// SQLite's lower(): ASCII letters only, so the counts below key an account as the queries
// match it.
std::string accountKey(const std::string& account) {
    // Only the bytes A to Z change, so "JSmith" and "jsmith" share one key, while an accented
    // capital keeps its bytes and stays apart from its small form.
    std::string key = account;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// Consecutive failed offline sign-ins per account key, for the life of the process.
std::map<std::string, int>& failures() {
    // Built on the first call and handed out by reference, so the increment, erase and clear calls
    // below all act on this one map.
    static std::map<std::string, int> counts;
    return counts;
}

// The password is compared exactly as passed in; nothing here transforms it, so callers must
// supply it in the form fpassword holds.
constexpr const char* kAccountAndHash = "lower(faccount)=lower(@faccount) and fpassword=@fpassword";

// A row whose locked is NULL matches neither 0 nor 1 and is counted by neither call in
// validateUser.
int countAccountRows(const std::string& account, const std::string& password, int locked) {
    return getCountTable("t_user", std::string(kAccountAndHash) + " and locked=@locked",
                         {{"@faccount", account}, {"@fpassword", password}, {"@locked", locked}});
}

// The list queries read into t_user, whose constructor gives local_status and locked a value;
// rows that carry only some columns should not claim those two.
std::vector<t_user> withoutDefaults(std::vector<t_user> users) {
    for (t_user& user : users) {
        // The reset is unconditional, so a query that does select local_status or locked must not
        // be passed through here.
        user.local_status.reset();
        user.locked.reset();
    }
    return users;
}

}  // namespace

int getLocalUserCount() {
    try {
        // A failed read is logged and gives 0 as well, so callers can tell it from an empty table
        // only by the log.
        return getCountTable("t_user");
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("qor05") + e.what(), LogLevel::Error);
        return 0;
    }
}

// Returns 0 for a match on an unlocked row, 1 for a refused sign-in and 2 for a locked account. A
// failed query also gives 1.
int validateUser(const std::string& account, const std::string& password) {
    try {
        const std::string key = accountKey(account);
        if (countAccountRows(account, password, 0) > 0) {
            failures().erase(key);
            return 0;
        }
        // A missing key starts at 0, so the first failure counts as 1. The right password on a
        // locked row also lands here and is counted.
        const int failed = ++failures()[key];
        // Below the limit, the second query separates the right password on a locked row (2) from
        // credentials that match nothing (1).
        if (failed < kFailedLoginsToLock) return countAccountRows(account, password, 1) > 0 ? 2 : 1;
        goToLockUser(account);
        return 2;
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("qor06") + e.what(), LogLevel::Error);
        return 1;
    }
}

void goToLockUser(const std::string& account) {
    // Dropped before the write, so the count starts again from zero once the account is locked.
    failures().erase(accountKey(account));
    const DateTime now = DateTime::now();
    t_user lock;
    lock.locked = 1;
    lock.fstate = 1;
    lock.local_status = 2;
    lock.edit_by = account;
    lock.edit_dt = now.addMilliseconds(-now.millisecond());
    SqliteParameters parameters;
    // No key column is given, because the row is found by its lowercased account; the condition is
    // appended by hand on the next line.
    std::string sql = lock.GetUpdatePartSql(parameters, "locked,fstate,local_status,edit_by,edit_dt", "");
    sql += "LOWER(faccount)=@faccount";
    // Only the column passes through LOWER in the statement, so the bound value must be lowercased
    // already.
    parameters.emplace_back("@faccount", accountKey(account));
    updateDataToSqliteDB(std::vector<std::string>{sql}, "goToLockUser", std::vector<SqliteParameters>{parameters});
}

// Gives 0 for an account without failures, and also right after a successful sign-in or a lock,
// since both erase the entry.
int failedLoginCount(const std::string& account) {
    const auto found = failures().find(accountKey(account));
    return found == failures().end() ? 0 : found->second;
}

// Clears the counts in memory only; rows already locked in t_user stay locked.
void resetFailedLogins() { failures().clear(); }

std::optional<t_user> getUserAccount(const std::string& account, const std::string& password) {
    // The condition does not look at locked, so a locked account's row is returned too.
    return SelectDataFromSqliteDB<t_user>(std::string("select * from t_user where ") + kAccountAndHash + " limit 1",
                                          "qor07", {}, {{"@faccount", account}, {"@fpassword", password}});
}

std::vector<t_user> getUsersByAccount(const std::vector<std::string>& accounts) {
    if (accounts.empty()) return {};
    SqliteParameters parameters;
    std::string names;
    for (size_t i = 0; i < accounts.size(); ++i) {
        const std::string name = "@account" + std::to_string(i);
        if (i) names += ",";
        // Two accounts give "lower(@account0),lower(@account1)", so both sides of the comparison
        // are folded by SQLite itself.
        names += "lower(" + name + ")";
        parameters.emplace_back(name, accounts[i]);
    }
    return SelectDatasFromSqliteDB<t_user>("select * from t_user where lower(faccount) in (" + names + ")", "qor79",
                                           {}, parameters);
}

std::vector<t_user> getAssignInspectors() {
    // ifnull accepts both NULL and the empty text as "not deleted".
    return withoutDefaults(SelectDatasFromSqliteDB<t_user>(
        "select fid, faccount from t_user where ifnull(delete_dt, '')=''", "qor98"));
}

std::vector<t_user> getUsers() {
    return withoutDefaults(SelectDatasFromSqliteDB<t_user>(
        "select fid, faccount, femployee from t_user where ifnull(delete_dt, '')='' order by faccount", "getUsers"));
}

}  // namespace QorSqliteTool
