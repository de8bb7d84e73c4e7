/*
 * Shows a turning ring with a text. A ring is drawn on waking if the image has no picture, the
 * element is fitted to its parent at start, and each fixed tick turns the image while loading is
 * on. BeginLoading sets the text and starts a routine that sizes the image to that text at the end
 * of the frame.
 */
#include "widgets/Loading.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/UiTool.h"
#include "platform/ui/RectTransform.h"

using platform::Node;

// At size 128 the centre is 64, the outer radius 63 and the inner about 45.4, which keeps the ring
// just inside the border.
std::shared_ptr<platform::ui::Texture> Loading::RingTexture(int size) {
    auto texture = std::make_shared<platform::ui::Texture>(size, size);
    const float c = size / 2.0f;
    const float outer = c - 1;
    const float inner = outer * 0.72f;
    constexpr float sweep = 270;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - c;
            const float dy = y + 0.5f - c;
            const float r = std::sqrt(dx * dx + dy * dy);
            // One pixel of soft edge on both rims, so the ring is not jagged when it turns.
            const float edge = std::clamp(std::min(outer - r, r - inner) + 0.5f, 0.0f, 1.0f);
            if (edge <= 0) continue;
            // Angle from the head at the top, counted against the clockwise turn, so the tail
            // trails behind the head.
            float a = std::atan2(dx, dy) * 180 / std::numbers::pi_v<float>;
            // A pixel straight left of the centre has -90, becomes 270 and lies 90 along the tail,
            // so its fade is 0.8. Angles from 0 up to 90 lie more than 270 along and form the gap.
            if (a < 0) a += 360;
            const float along = 360 - a;
            if (along > sweep) continue;
            const float fade = 1 - 0.6f * (along / sweep);
            texture->setPixel(x, y, {255, 255, 255, static_cast<uint8_t>(std::lround(255 * edge * fade))});
        }
    return texture;
}

void Loading::awake() {
    if (LoadingImage) {
        const auto& sprite = LoadingImage->activeSprite();
        if (!sprite || !sprite->texture)
            LoadingImage->setSprite(platform::ui::Sprite::fromTexture(RingTexture(128)));
    }
}

float Loading::SquareSide(const Node* parent) const {
    if (!parent) return MinWidth;
    const auto& r = parent->rectTransform();
    // The shorter side counts: a parent of 1000 by 600 gives 180 unless MinWidth is larger.
    return std::max(MinWidth, 0.3f * std::min(r.width(), r.height()));
}

void Loading::start() {
    auto& self = node().rectTransform();
    self.setOffsetMin({0, 0});
    self.setOffsetMax({0, 0});
    if (RootRectTransform) {
        const float side = SquareSide(node().parent());
        RootRectTransform->rectTransform().setSizeDelta({side, side});
    }
}

void Loading::fixedTick() {
    if (!_isLoading || !LoadingImage) return;
    // Negative degrees turn clockwise on a screen whose y axis points up.
    auto& r = LoadingImage->node().rectTransform();
    // The remainder keeps the angle within MaxProcess, so it does not grow without limit over a
    // long wait.
    r.setRotation(std::fmod(r.rotation() - Speed, MaxProcess));
}

void Loading::BeginLoading(float speed, const std::string& loadingText) {
    // HideLoading deactivates the node, so this comes before the early return; a call during
    // loading keeps the current speed and text.
    if (!node().activeSelf()) node().setActive(true);
    if (_isLoading) return;
    if (speed > 0) Speed = speed;
    if (LoadingImage) LoadingImage->node().rectTransform().setRotation(0);
    if (LoadingText) {
        LoadingText->setText(loadingText.empty() ? "loading..." : loadingText);
        UiTool::AutoFontSize(LoadingText, false);
    }
    fit_.stop();
    fit_ = startRoutine(fitToText());
    _isLoading = true;
}

platform::Routine Loading::fitToText() {
    // Waiting lets the new text be laid out before its size is read; a text 120 wide and 20 high
    // gives a 120 square image and a spacing of 6.
    co_await platform::endOfFrame();
    if (!LoadingText) co_return;
    const float w = LoadingText->node().rectTransform().width();
    if (LoadingImage) LoadingImage->node().rectTransform().setSizeDelta({w, w});
    if (VerticalLayoutGroup) VerticalLayoutGroup->setSpacing(0.3f * LoadingText->node().rectTransform().height());
}

void Loading::HideLoading() { node().setActive(false); }
