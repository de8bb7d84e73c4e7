#pragma once
// A canvas on a 1000 x 2000 screen at scale 1, and helpers that place elements by their
// lower-left corner, so screen coordinates in the tests are plain sums.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/FrameStepper.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Events.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTemplates.h"

// Readable values in failure messages.
namespace platform {
inline std::ostream& operator<<(std::ostream& o, const Vec2& v) { return o << "(" << v.x << ", " << v.y << ")"; }
namespace ui {
inline std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << "{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
}
inline std::ostream& operator<<(std::ostream& o, const Color& c) {
    return o << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
}  // namespace ui
}  // namespace platform

namespace testing_support {

struct UiFixture : ::testing::Test {
    FixtureResources resources;
    platform::Engine engine;
    platform::FrameStepper step{engine};
    platform::Node* canvas = nullptr;

    UiFixture() {
        platform::screen().reset();
        platform::screen().setSize(1000, 2000);
        platform::ui::registerComponents();
        canvas = &platform::createNode("Canvas");
        canvas->addComponent<platform::ui::Canvas>();
    }
    ~UiFixture() override { platform::screen().reset(); }

    // An element whose lower-left corner sits at `at` inside its parent's lower-left corner.
    static platform::Node& place(platform::Node& n, platform::Vec2 at, platform::Vec2 size) {
        auto& r = n.rectTransform();
        r.setAnchors({0, 0}, {0, 0});
        r.setPivot({0, 0});
        r.setAnchoredPosition(at);
        r.setSizeDelta(size);
        return n;
    }
    platform::Node& element(const std::string& name, platform::Node* parent, platform::Vec2 at, platform::Vec2 size) {
        return place(platform::createNode(name, parent ? parent : canvas), at, size);
    }
    // An element with an image that takes hits.
    platform::Node& box(const std::string& name, platform::Node* parent, platform::Vec2 at, platform::Vec2 size) {
        platform::Node& n = element(name, parent, at, size);
        n.addComponent<platform::ui::Image>();
        return n;
    }
};

// Records every event an element gets, as "<element>.<Kind>".
struct EventLog {
    std::vector<std::string> entries;
    void watch(platform::Node& n) {
        auto* t = n.getComponent<platform::ui::EventTrigger>();
        if (!t) t = &n.addComponent<platform::ui::EventTrigger>();
        for (int k = 0; k < platform::ui::eventKindCount; ++k) {
            const auto kind = static_cast<platform::ui::EventKind>(k);
            if (kind == platform::ui::EventKind::UpdateSelected) continue;  // every frame; tested apart
            t->add(kind, [this, name = n.name(), kind](platform::ui::EventData&) {
                entries.push_back(name + "." + platform::ui::eventKindName(kind));
            });
        }
    }
    std::vector<std::string> take() {
        auto out = std::move(entries);
        entries.clear();
        return out;
    }
};

using Strings = std::vector<std::string>;

}  // namespace testing_support
