/*
 * Switches the system cursor and the "hoverPanel" child as the pointer enters and leaves. awake
 * fetches the cursor picture and hot spot, start sets the cursor for the present pointer state,
 * and events and update keep it current.
 */
#include "unreferenced/MouseStyle.h"

#include "platform/Engine.h"
#include "platform/SystemCursor.h"
#include "platform/Templates.h"
#include "unreferenced/AppTool+Editor.h"
#include "unreferenced/EditorComponents.h"

void MouseStyle::Register() { platform::registerComponent<MouseStyle>("MouseStyle"); }

void MouseStyle::awake() {
    // SizeType is shared and read only here, so changing it later does not alter elements already
    // awake.
    _hoverTexture2D = AppTool::GetCurSorTexture(SizeType);
    _startPoint = AppTool::GetCurSorPoint(SizeType);
}

void MouseStyle::start() {
    if (platform::Engine::exists()) setCursor(EditorComponents::PointerOverUi());
}

void MouseStyle::setCursor(bool isReplace) {
    if (IsDrawLine) return;
    if (isReplace) platform::setCursor(_hoverTexture2D, _startPoint, platform::CursorMode::Auto);
    else platform::setCursor(nullptr, {0, 0}, platform::CursorMode::Auto);
}

void MouseStyle::update() {
    // Checked each frame, so the panel is hidden even when no Exit arrives; a pointer over another
    // UI element does not trigger this.
    if (platform::Engine::exists() && !EditorComponents::PointerOverUi()) {
        if (platform::Node* panel = node().findChild("hoverPanel"); panel && panel->activeSelf()) panel->setActive(false);
    }
}

void MouseStyle::showHoverPanel(bool show) {
    if (platform::Node* panel = node().findChild("hoverPanel")) panel->setActive(show);
}

void MouseStyle::onEvent(platform::ui::EventKind kind, platform::ui::EventData& data) {
    if (kind == platform::ui::EventKind::Enter) {
        showHoverPanel(true);
        setCursor(true);
    } else if (kind == platform::ui::EventKind::Exit) {
        showHoverPanel(false);
        setCursor(false);
    }
    // Runs last, so the element's own entries find the panel and cursor already switched.
    EventTrigger::onEvent(kind, data);
}
