// Objects, materials and cursors of the earlier drawing editor: event binding, rotations,
// colours from text, material colours and visibility, centring and scales, pinch direction,
// cursor pictures and the release of unused resources.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DrawTestSupport.h"
#include "platform/ui/Events.h"

using platform::Vec2;
using platform::Vec3;
using platform::ui::Color;

namespace {

struct Objects : draw_testing::DrawFixture {
    // A node with a mesh renderer of materials of those names, each with a "_Color".
    platform::Node& meshNode(const std::string& name, platform::Node* parent, std::vector<std::string> materials,
                             Color color = {0.2f, 0.4f, 0.6f, 1}) {
        // Every material is a separate object, so a change to one cannot show up in another. The
        // default colour has four different channel values, which makes swapped channels visible.
        platform::Node& n = platform::createNode(name, parent);
        auto& renderer = n.addComponent<platform::MeshRenderer>();
        for (auto& m : materials) {
            auto material = std::make_shared<platform::Material>();
            material->name = m;
            material->setColor(color);
            renderer.materials.push_back(material);
        }
        return n;
    }
    // The node must have a MeshRenderer. An index beyond its materials throws instead of reading
    // past the end.
    static Color colorOf(platform::Node& n, std::size_t material = 0) {
        return n.getComponent<platform::MeshRenderer>()->materials.at(material)->color();
    }
    static bool rendererOn(platform::Node& n) { return n.getComponent<platform::MeshRenderer>()->enabled(); }
};

// Channels are compared with a tolerance, as values such as 128 / 255 have no exact float form.
void expectColor(Color actual, Color expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-5) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-5) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-5) << what;
}

void expectNear(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5) << what;
}

// The text is one number holding red, green and blue in 8 bits each. 0xFF8000 splits into 255, 128
// and 0, giving 1, 0.50196 and 0, and 16744448 is the same number in decimal. Alpha is 1 unless it
// is passed. Text that does not fit throws, so a caller never gets a made-up colour.
TEST_F(Objects, ColoursAreReadFromHexadecimalOrDecimalNumbers) {
    const Color orange{1, 128.0f / 255, 0, 1};
    expectColor(AppTool::GetColor("0xFF8000"), orange, "0xFF8000");
    EXPECT_NEAR(AppTool::GetColor("0xFF8000").g, 0.50196, 1e-5);
    expectColor(AppTool::GetColor("16744448"), orange, "decimal");
    expectColor(AppTool::GetColor("0xFF8000", 0.5f), orange.withAlpha(0.5f), "alpha");
    expectColor(AppTool::GetColor("0x0000ff"), {0, 0, 1, 1}, "lower-case digits");
    // Bits above the 24 of the colour do not matter: -1 is all bits set.
    expectColor(AppTool::GetColor("-1"), {1, 1, 1, 1}, "-1");
    // Six hexadecimal digits without the prefix are read as a decimal number, and fail.
    for (const char* text : {"FF8000", "", "0x", "0xFF80", "0xFF800G", "12a", "99999999999"})
        EXPECT_THROW(AppTool::GetColor(text), std::invalid_argument) << text;
}

TEST_F(Objects, RotationsAddAHalfTurnAboutTheVerticalAxis) {
    platform::Node& n = platform::createNode("Player");
    // An angle of 0 is stored as 180. The three axis checks show what this does: x and z change
    // sign, and up stays as it is.
    AppTool::SetRotationY(&n, 0);
    const auto* rotation = n.getComponent<platform::LocalRotation>();
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(rotation->eulerAngles(), (Vec3{0, 180, 0}));
    expectNear(rotation->rotation().rotate({1, 0, 0}), {-1, 0, 0}, "x turns round");
    expectNear(rotation->rotation().rotate({0, 0, 1}), {0, 0, -1}, "z turns round");
    expectNear(rotation->rotation().rotate({0, 1, 0}), {0, 1, 0}, "up stays up");

    AppTool::SetRotationXy(&n, 30, 10);
    // Only y gets the half turn: 10 becomes 190, while x stays 30.
    EXPECT_EQ(n.getComponent<platform::LocalRotation>()->eulerAngles(), (Vec3{30, 190, 0}));
    // Turned about z first, then x, then y.
    AppTool::SetRotation(&n, 90, -180, 90);
    // The y angle is -180 + 180 = 0, which leaves only the turns about z and x. The z turn takes
    // (1, 0, 0) to (0, 1, 0), and the x turn takes that to (0, 0, 1). In the opposite order the
    // result would be (0, 1, 0).
    expectNear(n.getComponent<platform::LocalRotation>()->rotation().rotate({1, 0, 0}), {0, 0, 1}, "z, then x");
    EXPECT_EQ(n.components().size(), 1u) << "one rotation component, reused";
    // A null node is accepted and ignored.
    AppTool::SetRotation(nullptr, 1, 2, 3);
}

TEST_F(Objects, PinchDirectionComparesTheDistances) {
    using VarnuEnum::ZoomType;
    // Only the distance between the two points counts, not where they are. From 10 it grows to 20
    // (Larger), stays 10 although the points moved and turned (Normal), or shrinks to 9 (Smaller).
    // Two points in one place, before and after, give Normal.
    const struct {
        Vec2 old1, old2, new1, new2;
        ZoomType expected;
    } cases[] = {
        {{0, 0}, {10, 0}, {0, 0}, {20, 0}, ZoomType::Larger},
        {{0, 0}, {10, 0}, {5, 5}, {5, 15}, ZoomType::Normal},
        {{0, 0}, {10, 0}, {0, 0}, {9, 0}, ZoomType::Smaller},
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}, ZoomType::Normal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppTool::GetZoomType(c.old1, c.old2, c.new1, c.new2), c.expected)
            << c.new2.x << "," << c.new2.y;
}

TEST_F(Objects, HandlersBoundToOneEventKindAddUp) {
    platform::Node& n = box("Pitch", nullptr, {0, 0}, {200, 200});
    std::vector<std::string> ran;
    AppTool::Eve_Bind(&n, VarnuEnum::ActionEventType::OnClick, [&](platform::ui::EventData&) { ran.push_back("first"); });
    // Eve_Bind and EventBind add to the same trigger, so the second click handler joins the first
    // instead of replacing it, and they run in the order they were bound.
    AppTool::EventBind(&n, VarnuEnum::ActionEventType::OnClick, [&](platform::ui::EventData&) { ran.push_back("second"); });
    AppTool::Eve_Bind(&n, VarnuEnum::ActionEventType::OnDown, [&](platform::ui::EventData&) { ran.push_back("down"); });
    // Binding to a null node is ignored, so "none" never appears in the list.
    AppTool::Eve_Bind(nullptr, VarnuEnum::ActionEventType::OnClick, [&](platform::ui::EventData&) { ran.push_back("none"); });
    step.frames(1);
    ui.tap(n);
    // A tap presses before it clicks, so "down" comes first although it was bound last.
    EXPECT_EQ(ran, (std::vector<std::string>{"down", "first", "second"}));
    EXPECT_EQ(n.getComponentsInChildren<platform::ui::EventTrigger>().size(), 1u);
}

TEST_F(Objects, HiddenRenderersKeepTheirColoursShownOnesTakeTheAlphas) {
    platform::Node& root = meshNode("Scene3D", nullptr, {"Field"});
    platform::Node& player = meshNode("Player", &root, {"Shirt", "Shorts"});
    platform::Node& label = meshNode("Label", &player, {"Font"});
    // The TextMesh is what makes this node take the second alpha, 0.8, instead of the first.
    label.addComponent<platform::TextMesh>().text = "7";
    platform::Node& cylinder = meshNode("clickCylinder", &root, {"Hit"});
    // This node has no renderer of its own. The walk must go on through it to reach Ball below.
    platform::Node& empty = platform::createNode("Group", &root);
    platform::Node& ball = meshNode("Ball", &empty, {"Leather"});
    const Color start{0.2f, 0.4f, 0.6f, 1};

    // Hiding only switches the renderers off. The alphas passed here must have no effect, or the
    // colours would be wrong in the checks below.
    AppTool::SetRendererVisiblity(&root.rectTransform(), false, 0.3f, 0.8f);
    for (platform::Node* n : {&player, &label, &cylinder, &ball}) {
        EXPECT_FALSE(rendererOn(*n)) << n->name();
        expectColor(colorOf(*n), start, n->name() + " keeps its colour");
    }
    EXPECT_TRUE(rendererOn(root)) << "the root itself is not changed";

    // Showing switches the renderers on and writes the alpha into every material of each node,
    // keeping red, green and blue. The node named clickCylinder is switched on too, but its colour
    // is left alone.
    AppTool::SetRendererVisiblity(&root.rectTransform(), true, 0.3f, 0.8f);
    for (platform::Node* n : {&player, &label, &cylinder, &ball}) EXPECT_TRUE(rendererOn(*n)) << n->name();
    expectColor(colorOf(player, 0), start.withAlpha(0.3f), "shirt");
    expectColor(colorOf(player, 1), start.withAlpha(0.3f), "shorts");
    expectColor(colorOf(label), start.withAlpha(0.8f), "text mesh");
    expectColor(colorOf(cylinder), start, "clickCylinder");
    expectColor(colorOf(ball), start.withAlpha(0.3f), "below a node without a renderer");
    expectColor(colorOf(root), start, "root");
}

TEST_F(Objects, AColourStepThatFailsIsLoggedAndPassedOn) {
    platform::Node& root = platform::createNode("Scene3D");
    platform::Node& odd = meshNode("Odd", &root, {"NoColour"});
    // With no colours left, reading "_Color" from this material throws, which makes the colour
    // step fail.
    odd.getComponent<platform::MeshRenderer>()->material()->colors.clear();
    EXPECT_THROW(AppTool::SetRendererVisiblity(&root.rectTransform(), true, 0.5f, 0.5f), std::out_of_range);
    // The log must name the material that failed. The exception still reaches the caller, so
    // logging does not swallow it.
    EXPECT_NE(logText("2024_03_20").find("NoColour"), std::string::npos) << logText("2024_03_20");
    // Hiding does not touch colours, so it succeeds even with this material.
    EXPECT_NO_THROW(AppTool::SetRendererVisiblity(&root.rectTransform(), false, 0.5f, 0.5f));
    AppTool::SetRendererVisiblity(nullptr, true, 1, 1);
}

TEST_F(Objects, MaterialColoursTexturesAndOrder) {
    // Three materials tell apart the rules tested here: the name of the second contains
    // LightShader, and the third shows whether a call reaches beyond the first.
    platform::Node& n = meshNode("Player", nullptr, {"Body", "Body_LightShader", "Number"});
    const Color red{1, 0, 0, 1};
    AppTool::SetMaterialColor(&n, red);
    expectColor(colorOf(n, 0), red, "Body");
    expectColor(colorOf(n, 1), {0.2f, 0.4f, 0.6f, 1}, "a LightShader material is left out");
    expectColor(colorOf(n, 2), red, "Number");

    // The overload with a property name creates the property where it was missing, and it leaves
    // out the LightShader material just as the plain one does.
    AppTool::SetMaterialColor(&n, "_OutlineColor", {0, 1, 0, 1});
    auto& materials = n.getComponent<platform::MeshRenderer>()->materials;
    EXPECT_TRUE(materials[0]->hasColor("_OutlineColor"));
    EXPECT_FALSE(materials[1]->hasColor("_OutlineColor"));
    AppTool::SetMaterialColor(&n, "", {0, 0, 0, 0});
    expectColor(colorOf(n, 0), red, "an empty property name changes nothing");

    // Alpha differs from colour in its reach: SetMaterialColor goes over the materials,
    // SetMaterialAlpha changes the first one only.
    AppTool::SetMaterialAlpha(&n, 0.25f);
    expectColor(colorOf(n, 0), red.withAlpha(0.25f), "alpha of the first material");
    expectColor(colorOf(n, 2), red, "the others keep theirs");

    auto picture = std::make_shared<platform::ui::Sprite>();
    AppTool::SetMaterialTexture(&n, "_MainTex", picture);
    // An empty property name must not become a key of its own, so the count of textures below
    // stays at 1.
    AppTool::SetMaterialTexture(&n, "", std::make_shared<platform::ui::Sprite>());
    EXPECT_EQ(materials[0]->texture("_MainTex"), picture);
    EXPECT_EQ(materials[0]->textures.size(), 1u);
    AppTool::SetRenderQueue(&n, 3100);
    EXPECT_EQ(materials[0]->renderQueue, 3100);

    // Without the renderer, its material or "_Color" they do nothing.
    platform::Node& bare = platform::createNode("Bare");
    platform::Node& noMaterial = meshNode("NoMaterial", nullptr, {});
    // The cast gives all three list items the same pointer type. The loop has no checks of its
    // own: it passes if none of the calls throws or crashes.
    for (platform::Node* target : {&bare, &noMaterial, static_cast<platform::Node*>(nullptr)}) {
        AppTool::SetMaterialAlpha(target, 0.5f);
        AppTool::SetMaterialColor(target, red);
        AppTool::SetMaterialColor(target, "_Color", red);
        AppTool::SetMaterialTexture(target, "_MainTex", picture);
        AppTool::SetRenderQueue(target, 1);
    }
    materials[0]->colors.clear();
    // Without "_Color" there is no colour to change, and the call must not create one as a side
    // effect.
    AppTool::SetMaterialAlpha(&n, 0.5f);
    EXPECT_FALSE(materials[0]->hasColor("_Color"));
}

TEST_F(Objects, CentringAndScales) {
    platform::Node& parent = element("Panel", nullptr, {0, 0}, {600, 400});
    platform::Node& child = element("Dialog", &parent, {30, 30}, {100, 50});
    AppTool::SetToCenter(&child);
    EXPECT_EQ(child.rectTransform().pivot(), (Vec2{0.5f, 1}));
    // The pivot is the middle of the child's top edge. To centre 50 in a height of 400, that edge
    // must lie (400 - 50) / 2 = 175 below the parent's top, hence -175. The size stays as it was.
    EXPECT_EQ(child.rectTransform().anchoredPosition(), (Vec2{0, -175}));
    EXPECT_EQ(child.rectTransform().size(), (Vec2{100, 50}));
    platform::Node& root = platform::createNode("Loose");
    root.rectTransform().setAnchoredPosition({5, 5});
    AppTool::SetToCenter(&root);
    AppTool::SetToCenter(nullptr);
    EXPECT_EQ(root.rectTransform().anchoredPosition(), (Vec2{5, 5})) << "nothing without a parent";

    child.setLocalScale({1, 2, 3});
    // ScaleWithFactor multiplies each axis of the present scale, so 2 and then 0.5 lead back to
    // (1, 2, 3). SetGameScale below replaces the scale, and SetGameMin sets it to zero.
    AppTool::ScaleWithFactor(&child, 2);
    EXPECT_EQ(child.localScale(), (Vec3{2, 4, 6}));
    AppTool::ScaleWithFactor(&child.rectTransform(), 0.5f);
    EXPECT_EQ(child.localScale(), (Vec3{1, 2, 3}));
    AppTool::SetGameScale(&child, {4, 4, 4});
    EXPECT_EQ(child.localScale(), (Vec3{4, 4, 4}));
    AppTool::SetGameMin(&child.rectTransform());
    EXPECT_EQ(child.localScale(), (Vec3{0, 0, 0}));
    AppTool::SetGameScale(&child.rectTransform(), {1, 1, 1});
    AppTool::SetGameMin(&parent);
    EXPECT_EQ(parent.localScale(), (Vec3{0, 0, 0}));
    // The casts pick the node and the rect transform overloads, and both must accept null.
    AppTool::ScaleWithFactor(static_cast<platform::Node*>(nullptr), 2);
    AppTool::SetGameMin(static_cast<platform::RectTransform*>(nullptr));
}

TEST_F(Objects, CursorPicturesAreLoadedOnceAndKept) {
    using VarnuEnum::CursorSizeType;
    // The cache has no value at all until the first request, so this check must come before any
    // call to GetCurSorTexture.
    EXPECT_FALSE(AppTool::_curSorTextures.has_value());
    // The number of loads is a running total, so the checks compare it with this starting value.
    const std::size_t loadsBefore = platform::pictureLoads();
    auto hand16 = AppTool::GetCurSorTexture(CursorSizeType::Size16X16);
    ASSERT_TRUE(hand16 && hand16->texture);
    EXPECT_EQ(hand16->texture->width(), 16);
    EXPECT_EQ(hand16->texture->height(), 16);
    EXPECT_EQ(platform::pictureLoads(), loadsBefore + 1);
    EXPECT_EQ(AppTool::GetCurSorTexture(CursorSizeType::Size16X16), hand16);
    EXPECT_EQ(platform::pictureLoads(), loadsBefore + 1) << "the second answer comes from the cache";

    auto hand8 = AppTool::GetCurSorTexture(CursorSizeType::Size8X8);
    ASSERT_TRUE(hand8 && hand8->texture);
    EXPECT_EQ(hand8->texture->width(), 8);
    // A value outside the enumeration gives null and leaves no entry behind, as the size of 2
    // below confirms.
    EXPECT_EQ(AppTool::GetCurSorTexture(static_cast<CursorSizeType>(7)), nullptr);
    ASSERT_TRUE(AppTool::_curSorTextures.has_value());
    EXPECT_EQ(AppTool::_curSorTextures->size(), 2u);
    // The keys of the cache are the names of the sizes as text.
    EXPECT_EQ(AppTool::_curSorTextures->at("Size8X8"), hand8);

    EXPECT_EQ(AppTool::GetCurSorPoint(CursorSizeType::Size16X16), (Vec2{8, 9}));
    EXPECT_EQ(AppTool::GetCurSorPoint(CursorSizeType::Size8X8), (Vec2{12, 12}));
    // An unknown size has the hot spot (0, 0), the same as the default cursor.
    EXPECT_EQ(AppTool::GetCurSorPoint(static_cast<CursorSizeType>(7)), (Vec2{0, 0}));
}

TEST_F(Objects, ReleasingResourcesDropsOnlyWhatNothingHolds) {
    auto cursor = AppTool::GetCurSorTexture(VarnuEnum::CursorSizeType::Size8X8);
    cursor.reset();  // the cursor cache still holds it
    // Keeping the returned pointer is what saves this picture from the release. The next one is
    // loaded and its pointer dropped, so nothing but the picture cache holds it.
    auto arrow = platform::loadPicture("Game3D/Line/Images/OkImg_Arrow2D");
    platform::loadPicture("Game3D/Line/Images/OkImg_Line2D");
    EXPECT_EQ(platform::cachedPictures(), 3u);
    AppTool::ReleaseResources();
    // Three pictures become two: the cursor is held by its own cache and the arrow by the local
    // variable, while the line picture goes.
    EXPECT_EQ(platform::cachedPictures(), 2u);
    EXPECT_EQ(platform::loadPicture("Game3D/Line/Images/OkImg_Arrow2D"), arrow);
    // The count is taken after the arrow was asked for again, so the one extra load belongs to the
    // line picture alone.
    const std::size_t loads = platform::pictureLoads();
    platform::loadPicture("Game3D/Line/Images/OkImg_Line2D");
    EXPECT_EQ(platform::pictureLoads(), loads + 1) << "the dropped picture is loaded again";
}

}  // namespace
