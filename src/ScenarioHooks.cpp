#include "ScenarioHooks.h"

#include <sqlite3.h>

#include <functional>

#include "data/QorSqliteTool.h"
#include "platform/Engine.h"
#include "platform/scenario/Scenario.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDriver.h"
#include "widgets/MessageBox.h"
#include "widgets/MessageView.h"

namespace {

template <class T>
std::vector<T*> liveComponents() {
    std::vector<T*> out;
    for (platform::Node* root : platform::Engine::current().roots())
        for (T* c : root->getComponentsInChildren<T>()) out.push_back(c);
    return out;
}

// A script reads the database, never writes it: the connection is read-only, so an UPDATE in
// a script fails instead of changing the data the scenario checks.
std::optional<std::string> queryFirstValue(const std::string& sql, std::string& error) {
    sqlite3* db = nullptr;
    const std::string path = QorSqliteTool::dbPath();
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = "cannot open the database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return std::nullopt;
    }
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* st = nullptr;
    std::optional<std::string> value;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
    } else if (const int rc = sqlite3_step(st); rc == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) value = "NULL";
        else value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    } else if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

std::vector<std::string> shownToasts() {
    std::vector<std::string> out;
    for (MessageView* toast : liveComponents<MessageView>())
        if (toast->MessageText && platform::ui::isVisible(toast->node()) && platform::ui::isVisible(toast->MessageText->node()))
            out.push_back(toast->MessageText->plainText());
    return out;
}

// The last box opened is the one in front.
platform::Node* messageBoxButton(const std::string& title, std::string& found) {
    MessageBox* open = nullptr;
    for (MessageBox* box : liveComponents<MessageBox>())
        if (box->IsAlert()) open = box;
    if (!open) {
        found = "no message box is open";
        return nullptr;
    }
    std::string titles;
    const std::pair<platform::Node*, platform::ui::Text*> buttons[] = {
        {open->SaveBtn, open->SaveBtnTitle}, {open->CacelBtn, open->CacelBtnTitle}, {open->CacelBtn1, open->CacelBtnTitle1}};
    for (const auto& [button, label] : buttons) {
        if (!button || !label || !platform::ui::isVisible(*button)) continue;
        if (label->plainText() == title) return button;
        titles += (titles.empty() ? "" : ", ") + ("\"" + label->plainText() + "\"");
    }
    found = "a message box with the buttons " + (titles.empty() ? std::string("(none)") : titles);
    return nullptr;
}

}  // namespace

void RegisterScenarioHooks() {
    platform::scenario::Hooks& h = platform::scenario::hooks();
    h.sqlQuery = queryFirstValue;
    h.toasts = shownToasts;
    h.messageBoxButton = messageBoxButton;
}
