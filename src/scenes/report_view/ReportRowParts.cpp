/*
 * Small helpers that the row widgets use to fill and connect their template fields. Null widgets
 * are skipped, so a template may leave fields out. The bind functions connect handlers that fetch
 * callback and record at the moment of the event, while the others set the display at once.
 */
#include "scenes/report_view/ReportRowParts.h"

#include "host/TextureTool.h"
#include "host/VeskTrigger.h"
#include "operations/QorSqliteTool+Queries.h"
#include "scenes/report_view/ReportViewMarks.h"

namespace ReportRowParts {

void setMark(platform::ui::Toggle* toggle, bool on) {
    if (!toggle) return;
    // Setting without notifying keeps the bound handlers from treating a filled-in mark as a
    // user's change.
    toggle->setIsOnWithoutNotify(on);
    toggle->setInteractable(false);
}

void setText(platform::ui::Text* text, const std::string& value) {
    if (text) text->setText(value);
}

void showSignature(platform::ui::Image* image, const std::string& base64) {
    if (!image) return;
    if (base64.empty()) {
        image->node().setActive(false);
        return;
    }
    // Undoes the hiding left by an earlier empty signature when the row is bound again.
    image->node().setActive(true);
    TextureTool::LoadBase64Image(image, base64);
    image->setPreserveAspect(true);
}

void setActive(platform::Node* node, bool active) {
    if (node) node->setActive(active);
}

void setActive(const std::vector<platform::Node*>& nodes, bool active) {
    for (platform::Node* node : nodes) setActive(node, active);
}

void setTag(platform::ui::Toggle* toggle, const std::string& tag) {
    if (toggle) toggle->node().setTag(tag);
}

int itemType(const inspectionObjectItemData& data) {
    const inspectionobjectEx2& obj = data.inspectionobjectEx;
    // Stops at the first text of type 1, so one such unit decides the type for the whole item.
    for (const auto& text : {obj.dsubcodemm0, obj.dsubcodemm1, obj.dsubcodemm2})
        if (QorSqliteTool::getTypeforItem(text, std::nullopt) == 1) return 1;
    return 0;
}

void bindToggle(platform::ui::Toggle* toggle, platform::Weak<platform::Component> owner,
                std::function<VeskCallBack::CallBackByTwoObj()> callback, std::function<std::any()> record) {
    if (!toggle) return;
    toggle->setIsOnWithoutNotify(false);
    toggle->onValueChanged().connect([owner, callback = std::move(callback), record = std::move(record)](bool on) {
        // The lookups may hold a plain reference to the row, as those of bindOneUnitRow do, so the
        // owner is tested before either runs.
        if (!owner.get()) return;
        if (VeskCallBack::CallBackByTwoObj handler = callback()) handler(on, record());
    });
}

void bindNotes(platform::Node* button, platform::Weak<platform::Component> owner,
               std::function<VeskCallBack::CallBackByOneObj()> callback, std::function<std::any()> record) {
    if (!button) return;
    VeskTrigger::BindEvent(button, VarnuEnum::ActionEventType::OnClick,
                           [owner, callback = std::move(callback), record = std::move(record)](platform::Node*, platform::ui::EventData&) {
                               // Same rule as for the toggles: neither lookup runs once the owner
                               // is gone.
                               if (!owner.get()) return;
                               if (VeskCallBack::CallBackByOneObj handler = callback()) handler(record());
                           });
}

}  // namespace ReportRowParts
