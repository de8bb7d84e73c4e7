/*
 * Reads the help notes for a vehicle and an inspection and shows them as rows of a scroll list.
 * InitEnd takes both ids from the navigation data, and start, the search button and the category
 * dropdown all lead to reload. That call defers the database read, then starts a routine that
 * fills the rows frame by frame. A shared counter, generation_, lets a newer reload stop the
 * filling of an older one.
 */
#include "scenes/trip/SceneTripHelp.h"

#include <any>

#include "data/QorVar.h"
#include "host/SceneOpening.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "net/QorApi.h"
#include "platform/Templates.h"
#include "scenes/trip/HelpItem.h"

using platform::Node;

namespace {

using Self = platform::Weak<SceneTripHelp>;

// Navigation data may hold a plain string or an optional one. An empty optional, an empty any or
// another type gives `absent`, while a plain empty string is returned unchanged.
std::string textParam(const std::any& value, const std::string& absent) {
    if (const auto* plain = std::any_cast<std::string>(&value)) return *plain;
    if (const auto* optional = std::any_cast<std::optional<std::string>>(&value)) return optional->value_or(absent);
    return absent;
}

}  // namespace

void SceneTripHelp::InitEnd() {
    const Self self(this);
    VeskTrigger::BindEvent(SearchBtn, VarnuEnum::ActionEventType::OnClick, [self](Node*, platform::ui::EventData&) {
        if (SceneTripHelp* scene = self.get()) scene->reload();
    });
    if (CategoryDropDown)
        categoryChanged_ = CategoryDropDown->onValueChanged().connect([self](int) {
            if (SceneTripHelp* scene = self.get()) scene->reload();
        });
    m_vehicleid = SceneData ? SceneOpening::NavigationInt(SceneData->GetReceiceData("vehicleid")) : std::nullopt;
    // Without scene data the id is "-1", the same value textParam falls back to.
    m_inspectionid = SceneData ? textParam(SceneData->GetReceiceData("inspectionid"), "-1") : "-1";
}

void SceneTripHelp::start() {
    m_driver = UserName().value_or("");
    m_edit_by = Account().value_or("");
    reload();
}

void SceneTripHelp::reload() {
    UnDestoryWrapper::ShowLoading();
    const Self self(this);
    // The number is taken at the request, not when the deferred work runs. With two reloads
    // pending, the first still reads its list, but its routine holds the older number and binds
    // nothing.
    const int generation = ++generation_;
    // Run on the host rather than on this scene, so the work can still take the loading display
    // down once the scene has gone.
    UiTool::RunMethodAsync(QorVar::unDestoryWrapper, [self, generation] {
        SceneTripHelp* scene = self.get();
        if (!scene) {
            // No buildList will start in this case, so the ShowLoading made by reload is matched
            // here.
            UnDestoryWrapper::HideLoading(false);
            return;
        }
        UnDestoryWrapper* host = QorVar::unDestoryWrapper;
        scene->helpList = host && host->CallApi ? host->CallApi->initTripHelp(scene->m_vehicleid, scene->m_inspectionid)
                                                : std::vector<triphelp>();
        scene->startRoutine(scene->buildList(generation));
    });
}

platform::Routine SceneTripHelp::buildList(int generation) {
    Node* content = MainScrollRect ? MainScrollRect->content() : nullptr;
    // Rows of the earlier list are hidden and kept for reuse; those beyond the new list's length
    // stay hidden.
    if (content)
        for (Node* child : content->children())
            if (child->name().find(kRowName) != std::string::npos) child->setActive(false);
    co_await platform::EndOfFrame{};
    for (size_t i = 0; i < helpList.size() && content && generation == generation_; ++i) {
        const std::string name = kRowName + std::to_string(i);
        Node* row = content->findChild(name);
        if (!row) {
            row = platform::instantiate(kRowTemplate, content);
            if (!row) break;
            row->setName(name);
            row->setLocalScale({1, 1, 1});
        }
        // Reused and new nodes are put in list order by moving each one to the end.
        row->setAsLastSibling();
        row->setActive(true);
        co_await platform::EndOfFrame{};
        // The list may have been replaced during the wait, so the number is compared again before
        // helpList[i] is read.
        if (generation != generation_) break;
        if (auto* item = row->getComponent<HelpItem>()) item->BindData(helpList[i]);
    }
    co_await platform::EndOfFrame{};
    Relayout();
    // Reached by finished and superseded routines alike, which balances the ShowLoading of their
    // reload.
    UnDestoryWrapper::HideLoading(false);
}

void SceneTripHelp::RegisterComponents() {
    SceneBase::registerFields(platform::registerComponent<SceneTripHelp>("SceneTripHelp"))
        .field("CategoryDropDown", &SceneTripHelp::CategoryDropDown)
        .field("NoteTypeDropDown", &SceneTripHelp::NoteTypeDropDown)
        .field("SearchBtn", &SceneTripHelp::SearchBtn);
}
