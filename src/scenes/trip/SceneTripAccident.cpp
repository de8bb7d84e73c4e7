/*
 * Lists the accidents stored for one vehicle and carries out the edits and deletions asked for
 * from its rows. InitEnd takes the vehicle id from the navigation data, and loadList depends on
 * it, so the id has to be there before the first load. Each load replaces accidentList and starts
 * a routine that fills the rows over several frames, with generation_ telling an older routine to
 * stop. A confirmed deletion updates the local database and then goes through loadList again.
 */
#include "scenes/trip/SceneTripAccident.h"

#include <any>

#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "host/SceneOpening.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "host/VeskViewApi.h"
#include "net/QorApi.h"
#include "platform/Templates.h"
#include "scenes/trip/AccidentItem.h"
#include "scenes/trip/TripTexts.h"

using platform::Node;

namespace {

using Self = platform::Weak<SceneTripAccident>;

std::string text(std::string_view view) { return std::string(view); }

}  // namespace

void SceneTripAccident::InitEnd() {
    const Self self(this);
    // The handler holds the scene weakly, because a click can be delivered after the scene has
    // gone.
    VeskTrigger::BindEvent(NewAccidentBtn, VarnuEnum::ActionEventType::OnClick, [self](Node*, platform::ui::EventData&) {
        SceneTripAccident* scene = self.get();
        if (!scene || !scene->SceneData) return;
        scene->SceneData->SetNextNavigationData("vehicleid", scene->m_vehicleid);
        scene->NavigationTo("SceneEditAccident");
    });
    // No scene data leaves the id unset, and loadList then shows an empty list.
    m_vehicleid = SceneData ? SceneOpening::NavigationInt(SceneData->GetReceiceData("vehicleid")) : std::nullopt;
    m_driver = UserName().value_or("");
    m_edit_by = Account().value_or("");
}

void SceneTripAccident::start() { loadList(); }

void SceneTripAccident::loadList() {
    // A missing host, API or vehicle id gives an empty list, but the routine still runs, since it
    // is what hides the earlier rows.
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    // Without a unit there is nothing of it to list.
    accidentList = host && host->CallApi && m_vehicleid ? host->CallApi->initTripAccident(*m_vehicleid)
                                                        : std::vector<driver_accident>();
    ShowLoading();
    // The counter is raised before the routine starts. If load 1 is still waiting for a frame when
    // a second load sets generation_ to 2, the first finds 1 != 2 and binds no more rows.
    startRoutine(buildList(++generation_));
}

void SceneTripAccident::editAccident(const driver_accident& accident) {
    if (!SceneData) return;
    // Both values are stored before NavigationTo, so that they are in place when the edit scene
    // opens.
    SceneData->SetNextNavigationData("driver_accident", accident);
    SceneData->SetNextNavigationData("vehicleid", m_vehicleid);
    NavigationTo("SceneEditAccident");
}

bool SceneTripAccident::SoftDeleteAccident(const driver_accident& accident, const std::string& edit_by) {
    // The guid is the key of the update below; without it no single row could be addressed.
    if (!accident.qorguid || accident.qorguid->empty()) return false;
    const DateTime clock = DateTime::now();
    // Drops the milliseconds, so 10:15:30.340 becomes 10:15:30.000. Both stamps below take this
    // one value and are therefore equal.
    const DateTime now = clock.addMilliseconds(-clock.millisecond());
    // A fresh row carries just the key and the three columns to be written, so the accident's
    // other columns stay out of the update.
    driver_accident row;
    row.qorguid = accident.qorguid;
    row.edit_by = edit_by;
    row.edit_dt = now;
    row.delete_dt = now;
    // The row's own builder marks it changed (2) unless it still waits to go up as new (1).
    SqliteParameters parameters;
    const std::string sql = row.GetUpdatePartSql(parameters, "edit_by,edit_dt,delete_dt", "qorguid");
    return QorSqliteTool::updateDataToSqliteDB(std::vector<std::string>{sql}, "deleteAccident",
                                               std::vector<SqliteParameters>{parameters});
}

void SceneTripAccident::deleteAccident(const driver_accident& accident) {
    const Self self(this);
    // The question is answered later, so the handler owns a copy of the accident. A reference into
    // accidentList would not survive a reload in between.
    VeskViewApi::MessageBox(
        text(TripTexts::AccidentDeleteQuestion),
        [self, accident] {
            SceneTripAccident* scene = self.get();
            if (!scene) return;
            if (!SoftDeleteAccident(accident, scene->Account().value_or(""))) {
                // After a failure the list is left as it was; only a successful update leads to a
                // reload.
                scene->alertError(text(TripTexts::AccidentDeleteFailed), true, 80);
                return;
            }
            scene->alertSuccess(text(TripTexts::AccidentDeleted), true, 80);
            scene->loadList();
        },
        Root ? &Root->node() : &node());
}

platform::Routine SceneTripAccident::buildList(int generation) {
    Node* content = MainScrollRect ? MainScrollRect->content() : nullptr;
    // Rows are hidden rather than destroyed and are found again by name. When a list shrinks from
    // five accidents to three, the rows numbered 3 and 4 simply stay hidden.
    if (content)
        for (Node* child : content->children())
            if (child->name().find(kRowName) != std::string::npos) child->setActive(false);
    co_await platform::EndOfFrame{};
    const Self self(this);
    // The pointer form of any_cast gives null for another type, so an unexpected value is ignored
    // instead of throwing.
    const auto edit = [self](std::any row) {
        SceneTripAccident* scene = self.get();
        const auto* accident = std::any_cast<driver_accident>(&row);
        if (scene && accident) scene->editAccident(*accident);
    };
    const auto remove = [self](std::any row) {
        SceneTripAccident* scene = self.get();
        const auto* accident = std::any_cast<driver_accident>(&row);
        if (scene && accident) scene->deleteAccident(*accident);
    };
    // The size is read anew on each pass, because loadList can replace the list while this routine
    // waits.
    for (size_t i = 0; i < accidentList.size() && content && generation == generation_; ++i) {
        const std::string name = kRowName + std::to_string(i);
        Node* row = content->findChild(name);
        if (!row) {
            row = platform::instantiate(kRowTemplate, content);
            // A template that cannot be created ends the filling, but the steps after the loop
            // still run.
            if (!row) break;
            row->setName(name);
            row->setLocalScale({1, 1, 1});
        }
        // Moving each row to the end in turn puts the visible rows in list order, whatever order
        // the reused nodes had.
        row->setAsLastSibling();
        row->setActive(true);
        co_await platform::EndOfFrame{};
        // This check must stay between the wait and accidentList[i]: a reload during that frame
        // may have left a shorter list, with i past its end.
        if (generation != generation_) break;
        if (auto* item = row->getComponent<AccidentItem>()) item->BindData(accidentList[i], edit, remove);
    }
    co_await platform::EndOfFrame{};
    Relayout();
    // A superseded routine gets here too, which gives each ShowLoading in loadList its own
    // HideLoading.
    HideLoading();
}

void SceneTripAccident::RegisterComponents() {
    SceneBase::registerFields(platform::registerComponent<SceneTripAccident>("SceneTripAccident"))
        .field("NewAccidentBtn", &SceneTripAccident::NewAccidentBtn);
}
