#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "host/Picture.h"
#include "host/UiTool.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "widgets/WidgetTestSupport.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The process id in the folder name keeps parallel runs apart, and the blank makes each load
// depend on the address being unescaped.
struct UiToolViewsTest : widget_testing::WidgetFixture {
    fs::path folder;
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) / ("vi uitool " + std::to_string(getpid()));  // a blank in it
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // A PNG of that size; its address with the blank escaped, as addresses come.
    std::string picture(const std::string& name, int w, int h) {
        const auto bytes = PictureCodec::EncodePng(Picture(w, h, Picture::Format::RGB24));
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the address is handed out.
        std::ofstream((folder / name).string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::string url = "file://" + (folder / name).string();
        // Searching from the start each time still ends, because the replacement contains no
        // blank.
        for (std::size_t at; (at = url.find(' ')) != std::string::npos;) url.replace(at, 1, "%20");
        return url;
    }
    Node& image(const std::string& name) {
        Node& n = box(name, nullptr, {0, 0}, {100, 80});
        n.addComponent<ui::LayoutElement>();
        return n;
    }
};

TEST_F(UiToolViewsTest, APictureWiderThanItsImageKeepsItsAspectThroughThePreferredHeight) {
    struct Case {
        int w, h;
        float preferredHeight;
    };
    // The image is 100 by 80. A 200x100 picture is wider, so the height becomes 100 * 100 / 200 =
    // 50; widths of 50 and 100 do not exceed 100, and the height of 80 is expected.
    for (const Case& c : std::vector<Case>{{200, 100, 50}, {50, 100, 80}, {100, 300, 80}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Node& n = image("Photo");
        auto* img = n.getComponent<ui::Image>();
        int loaded = 0;
        UiTool::LoadSpriteImageAsync(img, picture("p.png", c.w, c.h), img, [&] { ++loaded; });
        step.untilIdle(600);
        ASSERT_TRUE(img->sprite());
        EXPECT_EQ(img->sprite()->texture->width(), c.w);
        EXPECT_TRUE(img->preserveAspect());
        EXPECT_FLOAT_EQ(n.getComponent<ui::LayoutElement>()->preferredHeight(), c.preferredHeight);
        EXPECT_EQ(loaded, 1);
        n.destroyNow();
    }
}

TEST_F(UiToolViewsTest, AFailedLoadLeavesTheImageAndStillReportsBack) {
    Node& n = image("Photo");
    auto* img = n.getComponent<ui::Image>();
    // A separate component runs the loads, so they can go on after the target image is destroyed
    // further down.
    auto& runner = createNode("Runner").addComponent<ui::Image>();
    int loaded = 0;
    UiTool::LoadSpriteImageAsync(img, "file://" + (folder / "missing.png").string(), &runner, [&] { ++loaded; });
    std::ofstream((folder / "junk.png").string()) << "not a picture";
    UiTool::LoadSpriteImageAsync(img, "file://" + (folder / "junk.png").string(), &runner, [&] { ++loaded; });
    step.untilIdle(600);
    EXPECT_EQ(loaded, 2);
    EXPECT_FALSE(img->sprite());
    EXPECT_FALSE(img->preserveAspect());

    // The image gone before the picture arrived: the callback still runs, nothing else.
    Node& gone = image("Gone");
    UiTool::LoadSpriteImageAsync(gone.getComponent<ui::Image>(), picture("q.png", 10, 10), &runner, [&] { ++loaded; });
    // Destroyed before a frame is stepped, so the load finishes with its target already gone.
    gone.destroy();
    step.untilIdle(600);
    EXPECT_EQ(loaded, 3);
}

TEST_F(UiToolViewsTest, AutoFontSizeFitsTheLabelToItsRectangle) {
    Node& n = element("Label", nullptr, {0, 0}, {300, 60});
    auto& text = n.addComponent<ui::Text>();
    text.setHorizontalOverflow(ui::HorizontalOverflow::Overflow);
    text.setText("Loading data, please wait");
    text.setFontSize(60);
    UiTool::AutoFontSize(&text);
    const int shrunk = text.fontSize();
    EXPECT_LT(shrunk, 60);
    EXPECT_LE(text.preferredWidth(), 300);
    EXPECT_LE(text.preferredHeight(), 60);
    // One point more must overflow the width, which proves the result is the maximum and not just
    // some size that fits.
    text.setFontSize(shrunk + 1);
    EXPECT_GT(text.preferredWidth(), 300);  // the largest size that fits

    // A text that fits stays as it is unless it may grow; grown, it is the largest that fits.
    text.setFontSize(8);
    UiTool::AutoFontSize(&text);
    EXPECT_EQ(text.fontSize(), 8);
    UiTool::AutoFontSize(&text, true);
    EXPECT_EQ(text.fontSize(), shrunk);

    // Nothing fits: it stops at one point.
    n.rectTransform().setSizeDelta({1, 1});
    UiTool::AutoFontSize(&text);
    EXPECT_EQ(text.fontSize(), 1);
    UiTool::AutoFontSize(nullptr);
}

TEST_F(UiToolViewsTest, TheRectangleFormsCollapseTheWidthByDefault) {
    Node& n = element("N", nullptr, {0, 0}, {100, 100});
    UiTool::Hide(&n.rectTransform());
    EXPECT_EQ(n.localScale(), (Vec3{0, 1, 1}));
    // Back to full scale first, so the zero height checked next comes from the node form alone.
    UiTool::Show(&n.rectTransform());
    UiTool::Hide(&n);
    EXPECT_EQ(n.localScale(), (Vec3{1, 0, 1}));

    UiTool::SetSize(&n, 40, 30);
    EXPECT_EQ(n.rectTransform().size(), (Vec2{40, 30}));
    UiTool::SetSizeW(&n, 70);
    UiTool::SetSizeH(&n.rectTransform(), 20);
    EXPECT_EQ(n.rectTransform().size(), (Vec2{70, 20}));
    // The node form of Hide left the height scale at 0; the hit tests need the full 70 by 20,
    // where x = 10 is inside and x = 80 is past the edge.
    UiTool::Show(&n);
    EXPECT_TRUE(UiTool::IsOn(Vec2{10, 10}, &n));
    EXPECT_FALSE(UiTool::RectContainsScreenPoint(&n, {80, 10}));
    // The cast picks the Node overload for a null argument.
    EXPECT_FALSE(UiTool::IsOn(Vec2{10, 10}, static_cast<Node*>(nullptr)));

    input().moveMouse({12, 34});
    step.frames(1);
    EXPECT_EQ(UiTool::GetPosition(), (Vec2{12, 34}));
    // With touch supported and a finger down, the touch position must win over the mouse left at
    // {12, 34}.
    input().setTouchSupported(true);
    input().touchDown(0, {56, 78});
    step.frames(1);
    EXPECT_EQ(UiTool::GetPosition(), (Vec2{56, 78}));
}

}  // namespace
