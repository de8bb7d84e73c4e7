/*
 * Drives the fade of the node's graphic from 0 to 1: play() zeroes the elapsed time, and update()
 * adds each frame's time until it reaches the duration.
 */
#include "platform/ui/LabelFade.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Templates.h"
#include "platform/ui/Graphic.h"

namespace platform::ui {

void LabelFade::play() {
    ++plays_;
    elapsed_ = 0;
    if (auto* graphic = getComponent<Graphic>()) graphic->setFade(0);
}

void LabelFade::update() {
    if (!playing()) return;
    // The step that passes the duration writes exactly 1; later updates return early.
    elapsed_ += static_cast<float>(time().delta());
    if (auto* graphic = getComponent<Graphic>())
        graphic->setFade(duration > 0 ? std::min(1.f, elapsed_ / duration) : 1.f);
}

void LabelFade::Register() {
    registerComponent<LabelFade>("LabelFade").property(
        "Duration", [](LabelFade& c, const TemplateValue& v) { c.duration = static_cast<float>(v.number()); });
}

}  // namespace platform::ui
