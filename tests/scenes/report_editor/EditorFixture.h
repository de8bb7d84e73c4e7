#pragma once
// The report editor against the stand-in server's demo fleet: signed in as driver1 (the
// opening synchronisation brings the fleet's users, units, places and reports down), then the
// editor opened with the navigation parameters its callers pass.
#include <sqlite3.h>

#include <string>

#include "scenes/AppSceneFixture.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/DatePicker.h"
#include "widgets/MyOptionDataInt.h"
#include "widgets/VeskDropDown.h"
#include "widgets/VeskInputField.h"

class EditorFixture : public AppSceneFixture {
protected:
    SceneEditInspectionReport* editor() { return currentSceneAs<SceneEditInspectionReport>(); }

    bool openEditor(const SceneData::Params& params) {
        if (!openScene("SceneEditReport", params)) return false;
        return editor() != nullptr;
    }

    // Scrolls the form until the element sits in the middle of its view, as a user's drag
    // would, so a tap reaches it.
    void scrollTo(const std::string& name) {
        SceneEditInspectionReport* e = editor();
        ASSERT_NE(e, nullptr);
        platform::Node& target = ui().find(name);
        platform::Node* content = e->MainScrollRect->content();
        const platform::ui::Rect view = e->MainScrollRect->node().rectTransform().screenRect();
        const platform::ui::Rect at = target.rectTransform().screenRect();
        const float scale = content->rectTransform().screenRect().height / content->rectTransform().height();
        const float delta = (view.y + view.height / 2) - (at.y + at.height / 2);
        platform::Vec2 position = content->rectTransform().anchoredPosition();
        position.y += delta / scale;
        content->rectTransform().setAnchoredPosition(position);
        step().frames(2);
    }

    // The id of the demo report of that unit, as the phone holds it.
    std::string reportOf(int vehicleid) {
        return sqlValue("select inspectionid from inspection_report where vehicleid = " + std::to_string(vehicleid) +
                        " order by inspectionid limit 1");
    }

    // A change to the phone's database the screens did not make (a draft, another driver).
    void exec(const std::string& statement) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QorSqliteTool::dbPath().c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        const int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &message);
        const std::string error = message ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << error;
    }
};
