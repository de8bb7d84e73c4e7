/*
 * Turns a show parameter into a user row, writes chosen columns of it and tells from the local
 * table whether an upload went through. A save copies the row first, changes it, calls
 * updateColumns with the copy, uploads, and then asks rowUploaded.
 */
#include "scenes/settings/UserRowSave.h"

#include <optional>
#include <vector>

#include "data/FileTool.h"
#include "data/QorSqliteTool.h"
#include "data/SqliteParameter.h"

namespace UserRowSave {

std::shared_ptr<t_user> userFromParam(const std::any& value) {
    if (const auto* shared = std::any_cast<std::shared_ptr<t_user>>(&value)) return *shared;
    // The empty deleter leaves ownership with the giver, whose row must outlive the returned
    // pointer.
    if (const auto* pointer = std::any_cast<t_user*>(&value))
        return *pointer ? std::shared_ptr<t_user>(*pointer, [](t_user*) {}) : nullptr;
    if (const auto* row = std::any_cast<t_user>(&value)) return std::make_shared<t_user>(*row);
    if (const auto* optional = std::any_cast<std::optional<t_user>>(&value))
        return *optional ? std::make_shared<t_user>(**optional) : nullptr;
    return nullptr;
}

bool updateColumns(t_user& row, const t_user& before, std::string_view columns, const std::string& logTag) {
    SqliteParameters parameters;
    const std::string sql = row.GetUpdatePartSql(parameters, columns, "faccount");
    if (QorSqliteTool::updateDataToSqliteDB(std::vector<std::string>{sql}, logTag,
                                            std::vector<SqliteParameters>{parameters}))
        return true;
    FileTool::FileLog(logTag + ": the user row was not written", VarnuEnum::LogLevel::Error);
    row = before;
    return false;
}

bool rowUploaded(const std::optional<std::string>& account) {
    // A save sets local_status to 2, so a row still counted here is waiting to go up. An account
    // without a row also counts 0.
    return QorSqliteTool::getCountTable("t_user", "faccount=@faccount and local_status=2",
                                        {{"@faccount", account.value_or("")}}) == 0;
}

std::string trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    const auto last = text.find_last_not_of(' ');
    // For "  ab " first is 2 and last is 3, so two characters are taken.
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace UserRowSave
