#include "scenes/settings/DrawingPad.h"

#include <algorithm>
#include <cmath>

#include "platform/MainThread.h"
#include "platform/Node.h"
#include "platform/Templates.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

using platform::Vec2;

namespace {

const platform::ui::Color32 kWhite{255, 255, 255, 255};
const platform::ui::Color32 kBlack{0, 0, 0, 255};

// The margins inside the surface where strokes are taken, in texture pixels: the lower edge
// leaves room for the hint and the buttons' shadow.
constexpr float kMarginLeft = 3, kMarginRight = 6, kMarginBottom = 3, kMarginTop = 25;

bool pointerDrawing() {
    const platform::ui::Input& in = platform::ui::input();
    if (in.touchCount() > 0 && in.touch(0).phase == platform::ui::TouchPhase::Moved) return true;
    return in.mouseHeld();
}

}  // namespace

int DrawingPad::brushCount(float scale) { return static_cast<int>((1 + (scale - 1) * 0.5f) * 2); }

platform::ui::Rect DrawingPad::screenLocation(const platform::Node& node, float* scale) {
    const platform::RectTransform& rt = node.rectTransform();
    const Vec2 position = rt.localToScreen().apply({0, 0});
    const Vec2 lossy = rt.lossyScale();
    if (scale) *scale = lossy.x;
    return {position.x, position.y, rt.width() * lossy.x, rt.height() * lossy.y};
}

void DrawingPad::onEnable() {
    if (!m_tex) {
        const platform::RectTransform& rt = node().rectTransform();
        const int w = std::max(1, static_cast<int>(rt.width()));
        const int h = std::max(1, static_cast<int>(rt.height()));
        m_tex = std::make_shared<platform::ui::Texture>(w, h, kWhite);
        if (auto* image = getComponent<platform::ui::RawImage>()) image->setTexture(m_tex);
    }
    clearDrawing();
}

void DrawingPad::clearDrawing() {
    VI_ASSERT_MAIN_THREAD();
    m_prevDrawLocation = {0, 0};
    if (!m_tex) return;
    m_tex->fill(kWhite);
    m_tex->apply();
}

void DrawingPad::update() {
    if (!pointerDrawing()) {
        m_prevDrawLocation = {0, 0};
        return;
    }
    m_myScreenLocation = screenLocation(node(), &m_scale);
    const Vec2 p = platform::ui::input().mousePosition();
    const platform::ui::Rect& r = m_myScreenLocation;
    const bool inside = p.x > r.x + kMarginLeft * m_scale && p.x < r.x + r.width - kMarginRight * m_scale &&
                        p.y > r.y + kMarginBottom * m_scale && p.y < r.y + r.height - kMarginTop * m_scale;
    // Outside the margins the previous point stays, so coming back in draws a line from where
    // the stroke left.
    if (inside) startRoutine(drawAtNewLocation());
}

void DrawingPad::prepareDrawAtLocation(float x, float y) {
    // The points of this step are collected once each; a list emptied by the caller starts anew.
    if (m_drawingPoints.empty()) seen_.clear();
    const int count = brushCount(m_scale);
    auto add = [this](float px, float py) {
        if (seen_.emplace(px, py).second) m_drawingPoints.push_back({px, py});
    };
    for (int i = 0; i < count; ++i) {
        for (int j = 0; i + j < count; ++j) {
            const float fi = static_cast<float>(i), fj = static_cast<float>(j);
            add(x + fi, y + fj);
            add(x + fi, y - fj);
            add(x - fi, y + fj);
            add(x - fi, y - fj);
        }
    }
}

platform::Routine DrawingPad::drawAtNewLocation() {
    co_await platform::endOfFrame();
    const Vec2 p = platform::ui::input().mousePosition();
    const float scale = m_scale > 0 ? m_scale : 1;
    paintStep({(p.x - m_myScreenLocation.x) / scale, (p.y - m_myScreenLocation.y) / scale});
}

void DrawingPad::paintStep(Vec2 current) {
    m_drawingPoints.clear();
    seen_.clear();
    const Vec2 previous = m_prevDrawLocation;
    if (previous.x * previous.x + previous.y * previous.y < 1e-10f) {
        prepareDrawAtLocation(current.x, current.y);
    } else {
        const float dx = current.x - previous.x, dy = current.y - previous.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d <= 0) {
            prepareDrawAtLocation(current.x, current.y);
        } else {
            // t steps by one texture pixel of the line; integer steps keep the last t exact.
            for (int k = 0; static_cast<float>(k) / d <= 1.0f; ++k) {
                const float t = std::clamp(static_cast<float>(k) / d, 0.0f, 1.0f);
                prepareDrawAtLocation(previous.x + dx * t, previous.y + dy * t);
            }
        }
    }
    if (m_tex) {
        for (const Vec2& point : m_drawingPoints) {
            const int x = static_cast<int>(point.x), y = static_cast<int>(point.y);
            // Points within the brush of an edge fall outside: skipped, never written.
            if (point.x < 0 || point.y < 0 || x >= m_tex->width() || y >= m_tex->height()) continue;
            m_tex->setPixel(x, y, kBlack);
        }
    }
    m_prevDrawLocation = current;
    if (m_tex) m_tex->apply();
}

void DrawingPad::RegisterComponents() { platform::registerComponent<DrawingPad>("DrawingPad"); }
