/*
 * Shows one report in a list row and passes its button presses on. awake binds the buttons once;
 * BindData then swaps the report, the callbacks and the visible parts each time the row is reused.
 * The handlers look up callback and report at press time, so they follow the latest binding. Two
 * values decide the look: the status selects between editing and viewing, and the repair state
 * controls the confirm bar.
 */
#include "scenes/report_list/ReportItem.h"

#include "data/QorVar.h"
#include "host/SceneBase.h"
#include "host/UnDestoryWrapper.h"
#include "host/UserText.h"
#include "host/VeskTrigger.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

// Both helpers accept null, so a label or button that is not set is simply passed over.
void setActive(Node* node, bool on) {
    if (node) node->setActive(on);
}

void setText(platform::ui::Text* label, const std::string& text) {
    if (label) label->setText(text);
}

}  // namespace

void ReportItem::awake() {
    CellBase::awake();
    const platform::Weak<ReportItem> self(this);
    // Takes a pointer to the callback member, not its value: BindData replaces the callbacks
    // later, and the press has to find the current one. A press while none is set does nothing.
    const auto bind = [self](Node* button, RowCallBack ReportItem::*callback) {
        VeskTrigger::BindEvent(button, ActionEventType::OnClick, [self, callback](Node*, EventData&) {
            ReportItem* row = self.get();
            if (!row || !(row->*callback)) return;
            // A copy: the callback may rebuild the list, and this row with it.
            const RowCallBack run = row->*callback;
            const inspectionreportEx2 report = row->_report;
            run(report);
        });
    };
    bind(EditReportBtn, &ReportItem::_editCallback);
    bind(DelReportBtn, &ReportItem::_delCallback);
    bind(DocumentButton, &ReportItem::_documentCallback);
    bind(FormButton, &ReportItem::_formCallback);
    bind(ConfirmRepairBtn, &ReportItem::_confirmCallback);
    // This button uses no row callback: it asks the current scene for the PDF directly. Without a
    // host, or when the scene is not a SceneBase, the press has no effect.
    VeskTrigger::BindEvent(DocumentButton1, ActionEventType::OnClick, [self](Node*, EventData&) {
        ReportItem* row = self.get();
        UnDestoryWrapper* host = QorVar::unDestoryWrapper;
        if (!row || !host) return;
        if (auto* scene = dynamic_cast<SceneBase*>(host->CurrentScene.get()))
            scene->ExportPdf(row->_report.inspectionid.value_or(""));
    });
}

// Replaces all five callbacks at once, so none is left over from the previous report. An empty one
// does not hide its button; visibility depends on the report alone.
void ReportItem::BindData(const inspectionreportEx2& report, RowCallBack documentCallback, RowCallBack formCallback,
                          RowCallBack editCallback, RowCallBack delCallback, RowCallBack confirmCallback) {
    VI_ASSERT_MAIN_THREAD();
    _report = report;
    _documentCallback = std::move(documentCallback);
    _formCallback = std::move(formCallback);
    _editCallback = std::move(editCallback);
    _delCallback = std::move(delCallback);
    _confirmCallback = std::move(confirmCallback);

    UserText::Show(IdText, report.inspectionname.value_or(""));
    UserText::Show(VehicleNameText, report.vehiclename.value_or(""));
    UserText::Show(CategoryText, report.category.value_or(""));
    setText(DateText, report.create_dt ? report.create_dt->format("yyyy-MM-dd HH:mm:ss") : "");

    // A pooled row shows whatever it was bound to before: a status or repair state without a
    // text of its own clears the label rather than keep another report's.
    const int status = report.status.value_or(0);
    // A missing status counts as 0 and lands in the last branch, with a blank label and no PDF
    // button.
    if (status == 1) {
        setText(StatusText, kDraftText);
        setActive(DocumentButton1, false);
    } else if (status == 2) {
        setText(StatusText, kCompletedText);
        // A completed report offers the PDF unless its type is 1. A missing type counts as 0, so
        // the button is shown.
        setActive(DocumentButton1, report.reporttype.value_or(0) != 1);
    } else {
        setText(StatusText, "");
        setActive(DocumentButton1, false);
    }
    // The number is needed for the greater-than-zero test on the confirm bar; the switch uses the
    // enum itself.
    const int repair = static_cast<int>(report.repaireStatus);
    switch (report.repaireStatus) {
        case RepaireStatus::Pending: setText(RepaireStatusText, kPendingRepairText); break;
        case RepaireStatus::ConfirmRepaire: setText(RepaireStatusText, kConfirmRepairText); break;
        case RepaireStatus::Repaired: setText(RepaireStatusText, kRepairedText); break;
        default: setText(RepaireStatusText, ""); break;
    }
    // The view and PDF buttons sit in the form bar, so a draft shows neither.
    setActive(FormBar, status == 2);
    // Status 2 shows the form button, status 1 the edit and delete buttons, and any other value
    // none of the three. DocumentButton is not switched here.
    setActive(FormButton, status == 2);
    setActive(EditReportBtn, status == 1);
    setActive(DelReportBtn, status == 1);
    // Any state above 0 shows the bar, even one without a case in the switch, whose label is then
    // blank. The button inside the next test needs exactly ConfirmRepaire, so the bar can appear
    // without it.
    setActive(ConfirmBar, repair > 0);
    setActive(ConfirmRepairBtn, report.repaireStatus == RepaireStatus::ConfirmRepaire);
}

void ReportItem::RegisterComponents() {
    // The compiler does not tie these strings to the members: renaming a member leaves its
    // registered name as it was.
    platform::registerComponent<ReportItem>("ReportItem")
        .field("IdText", &ReportItem::IdText)
        .field("VehicleNameText", &ReportItem::VehicleNameText)
        .field("CategoryText", &ReportItem::CategoryText)
        .field("DateText", &ReportItem::DateText)
        .field("StatusText", &ReportItem::StatusText)
        .field("RepaireStatusText", &ReportItem::RepaireStatusText)
        .field("DocumentButton", &ReportItem::DocumentButton)
        .field("DocumentButton1", &ReportItem::DocumentButton1)
        .field("FormButton", &ReportItem::FormButton)
        .field("EditReportBtn", &ReportItem::EditReportBtn)
        .field("DelReportBtn", &ReportItem::DelReportBtn)
        .field("ConfirmRepairBtn", &ReportItem::ConfirmRepairBtn)
        .field("FormBar", &ReportItem::FormBar)
        .field("ConfirmBar", &ReportItem::ConfirmBar);
}
