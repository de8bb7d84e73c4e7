/*
 * Applies alpha or colour to whatever graphic an element carries, and does nothing when the
 * element or the graphic is missing.
 */
#include "host/AppTool+Views.h"

#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace AppTool {
namespace {

// The image, else the raw image: the graphic a fade acts on.
platform::ui::Graphic* picture(const platform::Node* go) {
    // Null is accepted here so that the callers can pass their pointer straight through.
    if (!go) return nullptr;
    if (auto* image = go->getComponent<platform::ui::Image>()) return image;
    return go->getComponent<platform::ui::RawImage>();
}

}  // namespace

void SetAlpha(platform::Node* go, float a) {
    if (auto* g = picture(go)) g->setAlpha(a);
}

void SetAlpha(platform::RectTransform* tf, float a) {
    if (tf) SetAlpha(&tf->node(), a);
}

// Replaces red, green and blue as well; the alpha that color brings along gives way to a.
void SetAlpha(platform::RectTransform* tf, platform::ui::Color color, float a) {
    if (auto* g = picture(tf ? &tf->node() : nullptr)) g->setColor(color.withAlpha(a));
}

// Looks for a text alone, so an image on the same element keeps its alpha.
void SetTextAlpha(platform::Node* go, float a) {
    if (!go) return;
    if (auto* text = go->getComponent<platform::ui::Text>()) text->setAlpha(a);
}

}  // namespace AppTool
