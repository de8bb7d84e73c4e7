/*
 * Show looks up an item's help entries and sub-codes, turns the sub-codes into one summary text
 * and starts a routine that fills the rows over several frames. The routine reads the entry list
 * and the summary from the members, not from copies, so they must be complete before it starts.
 * Each Show raises generation_, and an older run stops filling rows once its number no longer
 * matches. Hide leaves the number alone and empties the list instead, which stops the filling
 * through the index checks.
 */
#include "panels/item/HelpNotesDialog.h"

#include "data/ItemType.h"
#include "data/QorVar.h"
#include "host/MyScrollRect.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "net/QorApi.h"
#include "panels/item/HelpNoteItem.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

const std::string kLineBreak = "\r\n";

}  // namespace

void HelpNotesDialog::awake() {
    SubPanel::awake();
    // The handler holds a weak reference, so a click that arrives after the dialog is destroyed
    // does nothing.
    const platform::Weak<HelpNotesDialog> self(this);
    if (CancelBtn)
        VeskTrigger::BindEvent(CancelBtn, ActionEventType::OnClick, [self](Node*, EventData&) {
            if (HelpNotesDialog* dialog = self.get()) dialog->Hide();
        });
}

std::string HelpNotesDialog::SubcodeSummary(const std::vector<checklist_item_subcodesEx>& subcodes,
                                            const std::vector<SubcodeMM>& panelSubcodes) {
    // Both texts start with their heading and are never empty, so the two flags record whether a
    // group received a line.
    std::string minor = kMinorHeading, major = kMajorHeading;
    bool hasMinor = false, hasMajor = false;
    for (const checklist_item_subcodesEx& subcode : subcodes) {
        std::optional<int> type = subcode.defaultmm;
        // The panel's first entry with this id replaces the default type. A sub-code without an id
        // matches nothing and keeps its default.
        for (const SubcodeMM& entry : panelSubcodes)
            if (subcode.subcodeid && entry.id == *subcode.subcodeid) {
                type = entry.mmType;
                break;
            }
        const std::string line = subcode.subcode.value_or("") + "." + subcode.name.value_or("") + kLineBreak;
        if (ItemType::returnString(type) == "Major") {
            major += line;
            hasMajor = true;
        } else {
            minor += line;
            hasMinor = true;
        }
    }
    // Drops the break after the last major line. With no major lines it trims the heading instead,
    // which does not matter because hasMajor then keeps that text out.
    if (major.size() >= kLineBreak.size() && major.compare(major.size() - kLineBreak.size(), kLineBreak.size(), kLineBreak) == 0)
        major.erase(major.rfind(kLineBreak));
    std::string summary;
    if (subcodes.empty()) return summary;
    if (hasMinor) summary = minor;
    // The minor text already ends with a break, so one more gives the empty line between the
    // groups. Minor sub-code 1 "Worn" and major 2 "Cracked" give the Minor heading, "1.Worn", an
    // empty line, the Major heading, "2.Cracked".
    if (hasMajor) summary += summary.empty() ? major : kLineBreak + major;
    return summary;
}

void HelpNotesDialog::Show(std::optional<int> itemid, std::optional<int> vehicleid,
                           std::shared_ptr<InspectionItemData> data, VeskCallBack::CallBackFunction saveEnd) {
    VI_ASSERT_MAIN_THREAD();
    _saveEnd = std::move(saveEnd);
    _data = std::move(data);
    ShowPanel(true);
    _itemHelpList.clear();
    _itemSubcodeStr.clear();
    // Without both ids there is nothing to look up; the rows of an earlier item go.
    if (!itemid || !vehicleid) {
        // Started even with an empty list, since the routine is what hides the rows left from
        // before.
        startRoutine(reloadRows(++generation_));
        return;
    }
    QorApi* api = UnDestoryWrapper::Api();
    std::vector<checklist_item_subcodesEx> subcodes;
    // Without an api both lists stay empty and the dialog opens with no rows.
    if (api) {
        _itemHelpList = api->getItemHelpList(itemid, vehicleid);
        subcodes = api->getItemSubcodesList(itemid, vehicleid);
    }
    std::vector<SubcodeMM> panelSubcodes;
    // Taken from the open defect panel at this moment, so a type changed there but differing from
    // the catalogue default decides the group.
    if (SceneEditInspectionReport* editor = EditReportScene())
        if (editor->ItemDetailControl) panelSubcodes = editor->ItemDetailControl->DefectSubcodes();
    _itemSubcodeStr = SubcodeSummary(subcodes, panelSubcodes);
    // With a summary the rows leave the type word out: the headings say it.
    if (!_itemSubcodeStr.empty())
        for (triphelp& help : _itemHelpList) help.itemtype = "";
    startRoutine(reloadRows(++generation_));
}

void HelpNotesDialog::Hide() {
    VI_ASSERT_MAIN_THREAD();
    HidePanel(true);
    _itemHelpList.clear();
    _saveEnd = nullptr;
    _itemSubcodeStr.clear();
}

// Rows are pooled under the table by name and index, such as HelpNoteItem0, and created only when
// that name is not found.
platform::Routine HelpNotesDialog::reloadRows(int generation) {
    Node* table = HelpNoteTable;
    if (!table) co_return;
    // Hiding all rows first covers a shorter list: after five entries, a list of two leaves rows 2
    // to 4 hidden.
    for (Node* child : table->children())
        if (child->name().find(kRowName) != std::string::npos) child->setActive(false);
    co_await platform::endOfFrame();
    for (size_t i = 0; i < _itemHelpList.size(); ++i) {
        if (generation != generation_) co_return;
        const std::string name = kRowName + std::to_string(i);
        Node* row = table->findChild(name);
        if (!row) {
            row = platform::instantiate(kRowPath, table);
            if (!row) continue;
            row->setName(name);
            row->setLocalScale({1, 1, 1});
        }
        // Moving each row to the end in index order makes the display order follow the list,
        // whatever order the children had.
        row->setAsLastSibling();
        row->setActive(true);
        co_await platform::endOfFrame();
        // Show or Hide may have replaced or emptied the list during the wait, so both the run
        // number and the index are tested again before the entry is read.
        if (generation != generation_ || i >= _itemHelpList.size()) co_return;
        if (auto* item = row->getComponent<HelpNoteItem>()) item->BindData(_itemHelpList[i], _itemSubcodeStr);
    }
    // The layout is redone once, a frame after the last row is bound, not for each row.
    co_await platform::endOfFrame();
    Relayout();
}

void HelpNotesDialog::RegisterComponents() {
    platform::registerComponent<HelpNotesDialog>("HelpNotesDialog")
        .field<platform::Node*>("PanelRect", &SubPanel::PanelRect)
        .field<MyScrollRect*>("MainScrollRect", &SubPanel::MainScrollRect)
        .field<::NavigationBar*>("NavigationBar", &SubPanel::NavigationBar)
        .field<platform::Node*>("OffSetBar", &SubPanel::OffSetBar)
        .field("CancelBtn", &HelpNotesDialog::CancelBtn)
        .field("HelpNoteTable", &HelpNotesDialog::HelpNoteTable);
}
