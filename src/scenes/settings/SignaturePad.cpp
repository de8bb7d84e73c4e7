/*
 * Switches the overlay between drawing and generated mode by enabling one text and disabling the
 * other, then turns the whole node on or off. The strokes on the drawing surface are not touched
 * by either call.
 */
#include "scenes/settings/SignaturePad.h"

#include "platform/MainThread.h"
#include "platform/Node.h"
#include "platform/Templates.h"

namespace {

void setTextOn(platform::ui::Text* text, bool on) {
    if (text) text->setEnabled(on);
}

}  // namespace

void SignaturePad::Show(bool isDraw, const std::string& name) {
    VI_ASSERT_MAIN_THREAD();
    setTextOn(InstructionText, isDraw);
    setTextOn(SigText, !isDraw);
    // Drawing mode leaves the old text in place, as the label is disabled there anyway.
    if (!isDraw && SigText) SigText->setText(name);
    if (SigPadClearBtn) SigPadClearBtn->setActive(isDraw);
    node().setActive(true);
}

void SignaturePad::Hide() {
    VI_ASSERT_MAIN_THREAD();
    setTextOn(InstructionText, false);
    setTextOn(SigText, false);
    if (SigText) SigText->setText("");
    node().setActive(false);
}

void SignaturePad::RegisterComponents() {
    platform::registerComponent<SignaturePad>("SignaturePad")
        .field("SigText", &SignaturePad::SigText)
        .field("InstructionText", &SignaturePad::InstructionText)
        .field("SigPadClearBtn", &SignaturePad::SigPadClearBtn);
}
