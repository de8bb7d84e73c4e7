/*
 * Runs a sliding panel that lists a vehicle's notes and replaces them with server pages on
 * request. Show reads the local notes in an asynchronous task; LoadMore posts a page request whose
 * reply goes to OnPageReply. Both paths end in buildRows, a coroutine that adds rows across frames
 * and binds each to its note. They share generation_, raised before each build, so that an older
 * build and late reports from its rows drop out. Show has to run before LoadMore, which uses the
 * vehicle id it stores.
 */
#include "scenes/report_list/HistoryNotesControl.h"

#include <exception>

#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/FileTool.h"
#include "data/JsonModel.h"
#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "host/CellBase.h"
#include "host/ShowParam.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "net/AppGetDataHistoryNotes.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "platform/ui/ScrollView.h"
#include "scenes/report_list/HistoryNoteItem.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

// Guards loadedNoteCount, which buildRows resets and noteLoaded raises.
std::mutex HistoryNotesControl::LockLoadNote;

namespace {

using ShowParam::intParam;
using ShowParam::textParam;

}  // namespace

void HistoryNotesControl::awake() {
    SubPanel::awake();
    const platform::Weak<HistoryNotesControl> self(this);
    if (NavigationBar) NavigationBar->Backed = [self] {
        if (HistoryNotesControl* panel = self.get()) panel->Hide();
    };
    if (LoadMoreText)
        VeskTrigger::BindEvent(&LoadMoreText->node(), ActionEventType::OnClick, [self](Node*, EventData&) {
            if (HistoryNotesControl* panel = self.get()) panel->LoadMore();
        });
    // Only the vertical offset is reset; the horizontal one keeps its value.
    if (MainScrollRect)
        if (Node* content = MainScrollRect->content()) content->setAnchoredPosition({content->anchoredPosition().x, 0});
}

std::any HistoryNotesControl::getUrlParam(const std::string& key) const {
    const auto found = _showParams.find(key);
    return found == _showParams.end() ? std::any() : found->second;
}

void HistoryNotesControl::Show(ShowParams params, VeskCallBack::CallBackFunction callback) {
    VI_ASSERT_MAIN_THREAD();
    _saveEnd = std::move(callback);
    _showParams = std::move(params);
    ShowPanel(true);
    m_vehicleid = intParam(getUrlParam("vehicleid"));
    const std::string name = textParam(getUrlParam("vehiclename"));
    if (NavigationBar) NavigationBar->SetTitle(name.empty() ? kTitle : name);
    // LoadMore raises this before asking, so 0 makes the next request page 1.
    type = 0;
    _currentNoteList.clear();
    _historyNoteList.clear();

    ShowLoading();
    const platform::Weak<HistoryNotesControl> self(this);
    // Copied so that the task can query without touching the panel, which may be gone by then.
    const std::optional<int> vehicleid = m_vehicleid;
    UiTool::RunMethodAsync(QorVar::unDestoryWrapper, [self, vehicleid] {
        std::vector<inspection_notesEx> notes;
        if (UnDestoryWrapper* host = QorVar::unDestoryWrapper)
            if (host->CallApi) notes = host->CallApi->initInspectionNotesHistory(vehicleid, std::nullopt);
        // Called statically and before the weak reference is tested, so the loading indicator is
        // taken down even if the panel no longer exists.
        UnDestoryWrapper::HideLoading(false);
        HistoryNotesControl* panel = self.get();
        if (!panel) return;
        panel->_currentNoteList = std::move(notes);
        // The new number is taken before the routine starts; a build still running sees the
        // difference when it resumes.
        const int generation = ++panel->generation_;
        panel->startRoutine(panel->buildRows(panel->_currentNoteList, generation));
    });
}

void HistoryNotesControl::Hide() {
    VI_ASSERT_MAIN_THREAD();
    HidePanel(true);
    type = 0;
    _currentNoteList.clear();
    _historyNoteList.clear();
    _showParams.clear();
    _saveEnd = nullptr;
}

void HistoryNotesControl::LoadMore() {
    VI_ASSERT_MAIN_THREAD();
    if (!AppTool::LocalNetConnectionStatus()) {
        alert(std::string(ConstVar::NeedNetWorkStr), false, 80);
        return;
    }
    // Raised only after the network test, so an offline press does not use up a page. After Show,
    // the first two presses ask for pages 1 and 2; the third makes it 3, above kLastPage, and only
    // shows the message.
    ++type;
    if (type > kLastPage) {
        alert(kNoMoreDataText, false, 80);
        return;
    }
    AppGetDataHistoryNotes request;
    request.tablename = kNotesTable;
    // Despite its name, pickdate carries the page number as text: "1", then "2".
    request.pickdate = std::to_string(type);
    request.vehicleid = m_vehicleid;
    std::string body;
    // Done before ShowLoading, so a failure here can return without an indicator to take down.
    try {
        body = request.JsonStr();
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("notes history request: ") + e.what(), VarnuEnum::LogLevel::Error);
        return;
    }
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    if (!host) return;
    ShowLoading();
    const platform::Weak<HistoryNotesControl> self(this);
    const VeskCallBack::CallBackByOneObj replied = [self](std::any reply) {
        // The pointer form of any_cast gives null for another type instead of throwing.
        // OnPageReply then gets "", hides the indicator and stops.
        const std::string* text = std::any_cast<std::string>(&reply);
        if (HistoryNotesControl* panel = self.get())
            panel->OnPageReply(text ? *text : "");
        else
            UnDestoryWrapper::HideLoading(false);
    };
    host->startRoutine(HttpUtil::postDataSyncGzip(QorApi::gethistoryNotesDataUrl, std::move(body), replied, 15, true,
                                                  nullptr));
}

void HistoryNotesControl::OnPageReply(const std::string& reply) {
    VI_ASSERT_MAIN_THREAD();
    // Comes before all the early returns, to match the ShowLoading in LoadMore on every path.
    HideLoading();
    const std::string text(StringUtil::Trimmed(reply));
    // An empty reply or an HTTP error ends silently; only a network error is shown to the user.
    if (text.empty() || AppTool::IsHttpError(text)) return;
    if (AppTool::IsNetworkError(text)) {
        alert(kNetworkErrorText, false, 80);
        return;
    }
    std::vector<inspection_notesEx> notes;
    try {
        // The rows are nested as text: the outer object is parsed first, then its tabledata as a
        // list. An exception from either leaves the rows on screen unchanged.
        const AppGetDataHistoryNotes page = JsonModel::Parse<AppGetDataHistoryNotes>(text);
        notes = JsonModel::getListByString<inspection_notesEx>(page.tabledata.value_or(""));
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("notes history reply: ") + e.what(), VarnuEnum::LogLevel::Error);
        return;
    }
    if (notes.empty()) {
        alert(kNoMoreDataText, false, 80);
        return;
    }
    _historyNoteList = std::move(notes);
    const int generation = ++generation_;
    startRoutine(buildRows(_historyNoteList, generation));
}

// Takes the notes by value: the coroutine runs over several frames, while Show and Hide may clear
// the panel's own lists.
platform::Routine HistoryNotesControl::buildRows(std::vector<inspection_notesEx> notes, int generation) {
    ShowLoading();
    {
        std::lock_guard lock(LockLoadNote);
        loadedNoteCount = 0;
    }
    Node* container = CurrentNotesContainer;
    if (!container) {
        HideLoading();
        co_return;
    }
    for (Node* child : container->children()) {
        if (child->name().find("HistoryNoteItem") == std::string::npos) continue;
        if (auto* cell = child->getComponent<CellBase>()) cell->IsUsing(false);
        child->setActive(false);
    }
    co_await platform::endOfFrame();
    const platform::Weak<HistoryNotesControl> self(this);
    for (size_t i = 0; i < notes.size(); ++i) {
        // Another build may have started during the wait. If this one is number 3 and generation_
        // is now 4, it takes down its indicator and stops.
        if (generation != generation_) {
            HideLoading();
            co_return;
        }
        CellBase* cell = CellBase::InitWithIdentifier(kRowIdentifier, kRowPath);
        if (!cell) continue;
        Node& row = cell->node();
        // The name has to contain "HistoryNoteItem", or the clearing loop above would pass over
        // this row at the next build.
        row.setName("HistoryNoteItem" + std::to_string(i));
        row.setParent(container);
        row.setLocalScale({1, 1, 1});
        // A reused row may already sit elsewhere in the container; moving it last keeps the rows
        // in the order of the notes.
        row.setAsLastSibling();
        row.setActive(true);
        co_await platform::endOfFrame();
        // Checked again after the wait, so an outdated build does not mark the row as used or bind
        // an old note to it.
        if (generation != generation_) {
            HideLoading();
            co_return;
        }
        cell->IsUsing(true);
        if (auto* item = dynamic_cast<HistoryNoteItem*>(cell)) {
            const size_t count = notes.size();
            item->BindData(notes[i], [self, generation, count] {
                if (HistoryNotesControl* panel = self.get()) panel->noteLoaded(generation, count);
            });
        }
    }
    co_await platform::endOfFrame();
    // Lays out the rows as they stand now; photos that arrive later are covered by the relayout in
    // noteLoaded.
    Relayout();
    HideLoading();
}

// Called once per row when its photos are in. With three rows the third call brings the count to 3
// and triggers the relayout, after the lock is released.
void HistoryNotesControl::noteLoaded(int generation, size_t rows) {
    bool all = false;
    {
        std::lock_guard lock(LockLoadNote);
        if (generation != generation_) return;
        ++loadedNoteCount;
        all = loadedNoteCount == static_cast<int>(rows);
    }
    if (all) Relayout(nullptr, CurrentNotesContainer);
}

void HistoryNotesControl::RegisterComponents() {
    // The first four fields are inherited. &SubPanel::PanelRect is a member pointer of the base
    // class, which the language converts to the derived class but does not deduce as one, so keep
    // the field types spelled out.
    platform::registerComponent<HistoryNotesControl>("HistoryNotesControl")
        .field<platform::Node*>("PanelRect", &SubPanel::PanelRect)
        .field<MyScrollRect*>("MainScrollRect", &SubPanel::MainScrollRect)
        .field<::NavigationBar*>("NavigationBar", &SubPanel::NavigationBar)
        .field<platform::Node*>("OffSetBar", &SubPanel::OffSetBar)
        .field("LoadMoreText", &HistoryNotesControl::LoadMoreText)
        .field("CurrentNotesContainer", &HistoryNotesControl::CurrentNotesContainer);
}
