/*
 * Checks how pictures and alpha values reach the UI components: base64 text into an image's
 * sprite, a texture into a raw image, alpha into whichever graphic a node carries, and a scaled
 * copy of a UI texture. The view tests create nodes under an engine owned by their fixture and
 * read the result back from the component. The scaling test works on plain textures and needs
 * neither engine nor data folder.
 */
#include <gtest/gtest.h>

#include "data/TempDataFolder.h"
#include "host/AppTool+Views.h"
#include "host/Picture.h"
#include "host/TextureTool.h"
#include "platform/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

// The log of a bad image text goes to the test's own data folder.
struct TextureViewsTest : TempDataFolderTest {
    Engine engine;
};

TEST_F(TextureViewsTest, ABase64ImageGivesTheViewASpriteOverItsPicture) {
    auto& image = createNode("Signature").addComponent<ui::Image>();
    // 8 x 2 PNG, black: "data:" prefix and all.
    const auto png = PictureCodec::EncodePng(Picture(8, 2, Picture::Format::RGB24));
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    for (std::size_t i = 0; i < png.size(); i += 3) {
        // Packs three bytes into 24 bits and cuts them into four 6-bit indexes. The first PNG
        // bytes 89 50 4E give 34, 21, 1 and 14, that is "iVBO". Bytes past the end count as 0.
        uint32_t v = png[i] << 16 | (i + 1 < png.size() ? png[i + 1] << 8 : 0) | (i + 2 < png.size() ? png[i + 2] : 0);
        b64 += abc[v >> 18 & 63];
        b64 += abc[v >> 12 & 63];
        // One '=' stands for each missing byte: a last group of one byte ends in "==", one of two
        // bytes in "=".
        b64 += i + 1 < png.size() ? abc[v >> 6 & 63] : '=';
        b64 += i + 2 < png.size() ? abc[v & 63] : '=';
    }
    TextureTool::LoadBase64Image(&image, "data:image/png;base64," + b64);
    ASSERT_TRUE(image.sprite());
    EXPECT_EQ(image.sprite()->rect, (ui::Rect{0, 0, 8, 2}));
    EXPECT_EQ(image.sprite()->pivot, (Vec2{0.5f, 0.5f}));

    // A bad text leaves a blank 100 x 100 picture in the view.
    TextureTool::LoadBase64Image(&image, "not base64!");
    ASSERT_TRUE(image.sprite());
    EXPECT_EQ(image.sprite()->texture->width(), 100);
    EXPECT_EQ(image.sprite()->texture->pixel(10, 10), (ui::Color32{}));
}

TEST_F(TextureViewsTest, ARawImageTakesTheAlphaOnlyWhenAskedOrWhenItIsInvisible) {
    struct Case {
        float startAlpha;
        bool isReplace;
        float endAlpha;
    };
    // Start alpha, replace flag, expected alpha, with 0.8 passed each time. A visible 0.5 stays
    // unless replacing is asked for; a start of 0 takes the 0.8 even without the flag. The colour
    // channels never change.
    for (const Case& c : std::vector<Case>{{0.5f, false, 0.5f}, {0.5f, true, 0.8f}, {0, false, 0.8f}}) {
        auto& raw = createNode("Raw").addComponent<ui::RawImage>();
        raw.setColor({0.2f, 0.3f, 0.4f, c.startAlpha});
        auto texture = std::make_shared<ui::Texture>(4, 4);
        TextureTool::LoadRawImage(&raw, texture, 0.8f, c.isReplace);
        EXPECT_EQ(raw.texture(), texture);
        EXPECT_EQ(raw.color(), (ui::Color{0.2f, 0.3f, 0.4f, c.endAlpha}));
    }
    // A null view is ignored, and a null texture leaves the view without one.
    TextureTool::LoadRawImage(nullptr, std::make_shared<ui::Texture>(1, 1), 1, true);
    auto& raw = createNode("Raw").addComponent<ui::RawImage>();
    TextureTool::LoadRawImage(&raw, nullptr, 1, true);
    EXPECT_FALSE(raw.texture());
}

TEST_F(TextureViewsTest, SetAlphaFadesTheImageElseTheRawImage) {
    Node& withImage = createNode("I");
    auto& image = withImage.addComponent<ui::Image>();
    image.setColor({1, 0, 0, 1});
    Node& withRaw = createNode("R");
    auto& raw = withRaw.addComponent<ui::RawImage>();
    Node& withText = createNode("T");
    auto& text = withText.addComponent<ui::Text>();
    text.setColor({0, 1, 0, 1});

    AppTool::SetAlpha(&withImage, 0.25f);
    EXPECT_EQ(image.color(), (ui::Color{1, 0, 0, 0.25f}));
    AppTool::SetAlpha(&withRaw.rectTransform(), 0.5f);
    EXPECT_EQ(raw.color().a, 0.5f);
    // This overload sets the colour too, but the separate argument wins over the colour's own
    // alpha: 0.75, not 1.
    AppTool::SetAlpha(&withImage.rectTransform(), ui::Color{0, 0, 1, 1}, 0.75f);
    EXPECT_EQ(image.color(), (ui::Color{0, 0, 1, 0.75f}));
    AppTool::SetAlpha(&withText, 0.1f);  // a text is neither: nothing
    EXPECT_EQ(text.color().a, 1);
    AppTool::SetTextAlpha(&withText, 0.1f);
    EXPECT_EQ(text.color(), (ui::Color{0, 1, 0, 0.1f}));
    // The cast picks the node overload; a bare nullptr would fit the rect transform one as well.
    AppTool::SetAlpha(static_cast<Node*>(nullptr), 1);
    AppTool::SetTextAlpha(nullptr, 1);
}

TEST(ScaleUiTextureTest, AUiTextureIsResampledInItsOwnRowOrder) {
    ui::Texture source(2, 2);
    source.setPixel(0, 0, {255, 0, 0, 255});  // bottom-left red
    source.setPixel(1, 1, {0, 0, 255, 128});  // top-right blue, half transparent
    auto up = TextureTool::ScaleTexture(source, 4, 4);
    ASSERT_TRUE(up);
    // Row 0 is the bottom row in source and result alike. A vertical flip on the way would move
    // the red corner from (0, 0) to (0, 3).
    EXPECT_EQ(up->pixel(0, 0), (ui::Color32{255, 0, 0, 255}));
    EXPECT_EQ(up->pixel(3, 3), (ui::Color32{0, 0, 255, 128}));
    // A zero width gives no texture at all.
    EXPECT_FALSE(TextureTool::ScaleTexture(source, 0, 4));
}

}  // namespace
