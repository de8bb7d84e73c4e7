/*
 * Fills the picker's rows from the caller's entries and keeps the set of ticked ones in step with
 * the row toggles. Show shares the caller's list, seeds the ticked set from isChk and starts a
 * coroutine that reuses or creates a row node per entry, spread over frames. The rows report ticks
 * back through a weakly held callback, and Hide stops the filling before it empties the lists.
 */
#include "alternatives/SubCodeDialog.h"

#include <algorithm>
#include <utility>

#include "host/VeskTrigger.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "platform/ui/RectTransform.h"

using platform::Node;
using VarnuEnum::ActionEventType;

SubCodeDialog::SubCodeDialog() : _itemList(std::make_shared<EntryList>()) {}

void SubCodeDialog::awake() {
    SubPanel::awake();
    // The handler holds the dialog weakly, so a click that arrives after its destruction does
    // nothing.
    const platform::Weak<SubCodeDialog> self(this);
    VeskTrigger::BindEvent(OKBtn, ActionEventType::OnClick, [self](Node*, platform::ui::EventData&) {
        if (self) self->Hide();
    });
}

void SubCodeDialog::Show(std::shared_ptr<EntryList> datas, int showType, VeskCallBack::CallBackFunction saveEnd) {
    VI_ASSERT_MAIN_THREAD();
    _showType = showType;
    _saveEnd = std::move(saveEnd);
    // Zero offsets make the panel fill its anchor rectangle again, which undoes the sideways shift
    // left by Hide.
    platform::RectTransform& rect = node().rectTransform();
    rect.setOffsetMin({0, 0});
    rect.setOffsetMax({0, 0});
    _itemList = datas ? std::move(datas) : std::make_shared<EntryList>();
    _selectitemList.clear();
    for (const auto& entry : *_itemList)
        if (entry && entry->isChk) _selectitemList.push_back(entry);
    // A fill still running from an earlier Show has to end first, or two coroutines would bind the
    // same row nodes.
    loading_.stop();
    loading_ = startRoutine(loadRows());
}

platform::Routine SubCodeDialog::loadRows() {
    if (!SubCodeTable) co_return;
    // Old rows are hidden up front, so a shorter list leaves no leftovers: after 5 entries, a list
    // of 3 reactivates SubCodeItem0 to SubCodeItem2 and the other two stay inactive.
    for (Node* child : SubCodeTable->children())
        if (child->name().find("SubCodeItem") != std::string::npos) child->setActive(false);
    co_await platform::endOfFrame();
    const std::shared_ptr<EntryList> list = _itemList;
    const platform::Weak<SubCodeDialog> self(this);
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string name = "SubCodeItem" + std::to_string(i);
        Node* rowNode = SubCodeTable->findChild(name);
        if (!rowNode) {
            rowNode = platform::instantiate(kRowTemplate, SubCodeTable);
            if (!rowNode) continue;
            rowNode->setName(name);
            rowNode->setLocalScale({1, 1, 1});
        }
        // Moving the rows to the end one after another leaves them in list order, whether they
        // were reused or new.
        rowNode->setAsLastSibling();
        rowNode->setActive(true);
        co_await platform::endOfFrame();
        if (auto* row = rowNode->getComponent<SubCodeItem>()) {
            // The casts need exactly the types the row sends, bool and
            // std::shared_ptr<SubcodeMMEx>; anything else throws std::bad_any_cast.
            row->BindData((*list)[i], [self](std::any isOn, std::any item) {
                if (self)
                    self->onSelect(std::any_cast<bool>(isOn), std::any_cast<std::shared_ptr<SubcodeMMEx>>(item));
            });
        }
    }
    co_await platform::endOfFrame();
    if (MainScrollRect) MainScrollRect->Refresh(true, nullptr);
}

void SubCodeDialog::onSelect(bool isOn, const std::shared_ptr<SubcodeMMEx>& item) {
    if (!item) return;
    const auto found = std::find_if(_selectitemList.begin(), _selectitemList.end(),
                                    [&item](const std::shared_ptr<SubcodeMMEx>& e) { return e->itemid == item->itemid; });
    if (isOn && found == _selectitemList.end())
        _selectitemList.push_back(item);
    else if (!isOn && found != _selectitemList.end())
        _selectitemList.erase(found);
}

void SubCodeDialog::Hide() {
    VI_ASSERT_MAIN_THREAD();
    // The coroutine indexes into the vector cleared below, so it must be stopped before that.
    loading_.stop();
    platform::RectTransform& rect = node().rectTransform();
    rect.setAnchoredPosition({rect.width(), 0});
    if (_itemList) _itemList->clear();
    _selectitemList.clear();
    _saveEnd = nullptr;
}

void SubCodeDialog::RegisterComponents() {
    platform::registerComponent<SubCodeDialog>("SubCodeDialog")
        .field<Node*>("PanelRect", &SubPanel::PanelRect)
        .field<MyScrollRect*>("MainScrollRect", &SubPanel::MainScrollRect)
        .field<::NavigationBar*>("NavigationBar", &SubPanel::NavigationBar)
        .field<Node*>("OffSetBar", &SubPanel::OffSetBar)
        .field("OKBtn", &SubCodeDialog::OKBtn)
        .field("SubCodeTable", &SubCodeDialog::SubCodeTable);
}
