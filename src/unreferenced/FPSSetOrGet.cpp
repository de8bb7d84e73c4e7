/*
 * Counts frames until a time window is full, then turns the count into a rate that the immediate
 * pass draws as rich text. Until the first window closes, the label shows the initial value of
 * realtimeFPS.
 */
#include "unreferenced/FPSSetOrGet.h"

#include <cstdio>

#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/ui/UiSystem.h"

void FPSSetOrGet::GetFPS() {
    frameCount += 1;
    passedTime += static_cast<float>(platform::time().delta());
    if (passedTime >= fpsByDeltatime) {
        // Divides by the time really passed, not by the window, so an overshoot does not inflate
        // the rate: four frames of 0.25 s fill a window of 1 and give 4.
        realtimeFPS = static_cast<float>(frameCount) / passedTime;
        passedTime = 0;
        frameCount = 0;
    }
}

void FPSSetOrGet::SetFPS() { platform::engine().setTargetFrameRate(60); }

std::string FPSSetOrGet::labelText() const {
    char rate[64];
    std::snprintf(rate, sizeof rate, "%.2f", static_cast<double>(realtimeFPS));
    return "<color=#00ff00><size=30>FPS:" + std::string(rate) + "</size></color>";
}

platform::ui::OverlayStyle FPSSetOrGet::labelStyle() {
    platform::ui::OverlayStyle style;
    style.border = {10, 10, 10, 10};
    style.fontSize = 50;
    style.fontStyle = platform::ui::FontStyle::BoldAndItalic;
    style.richText = true;
    return style;
}

void FPSSetOrGet::immediatePass() {
    const platform::ui::Rect rect{static_cast<float>(platform::screen().width() / 2 - 50),
                                  static_cast<float>(platform::screen().height() - 300), 200, 200};
    platform::ui::overlay().label(rect, labelText(), labelStyle());
}
