#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/ImageTool.h"
#include "host/Picture.h"
#include "host/TextureTool.h"
#include "data/TempDataFolder.h"

namespace fs = std::filesystem;

namespace {

// A picture whose colour follows the position, so a flipped or shifted result shows.
Picture gradient(int w, int h, Picture::Format format = Picture::Format::RGB24) {
    Picture p(w, h, format);
    const int n = p.channels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* px = &p.pixels[(std::size_t(y) * w + x) * n];
            px[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
            px[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
            px[2] = 40;
            if (n == 4) px[3] = 128;
        }
    return p;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool isPngFile(const std::string& path) {
    const auto b = readBytes(path);
    return b.size() > 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
}
bool isJpegFile(const std::string& path) {
    const auto b = readBytes(path);
    return b.size() > 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = bytes[i] << 16;
        if (i + 1 < bytes.size()) v |= bytes[i + 1] << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? abc[v & 63] : '=';
    }
    return out;
}

class ImageToolTest : public TempDataFolderTest {
protected:
    std::string path(const std::string& name) const { return root() + name; }
};

TEST_F(ImageToolTest, ThumbnailsShrinkTheLongerSideToTheLimitAndNeverGrow) {
    struct Case {
        int w, h;
        double maxSize;
        int expectW, expectH;
    };
    const std::vector<Case> cases = {
        {4000, 3000, 800, 800, 600}, {640, 480, 800, 640, 480}, {1001, 999, 800, 800, 798},
        {4032, 3024, 800, 800, 600}, {3000, 4000, 800, 600, 800}, {800, 800, 800, 800, 800},
        {1200, 240, 570, 570, 114},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto source = PictureCodec::EncodeJpeg(gradient(c.w, c.h), 90);
        ASSERT_FALSE(source.empty());
        const std::string out = path("thumb_small.jpg");
        // The callers' w and h are not what counts: the decoded size does.
        ASSERT_TRUE(ImageTool::ScaleImage(source, out, 1, 1, c.maxSize));
        const auto result = PictureCodec::Decode(readBytes(out));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->width, c.expectW);
        EXPECT_EQ(result->height, c.expectH);
    }
}

TEST_F(ImageToolTest, TheTargetExtensionChoosesTheEncoding) {
    const auto png = PictureCodec::EncodePng(gradient(40, 30));
    struct Case {
        const char* name;
        bool written;
        bool asPng;
    };
    const std::vector<Case> cases = {
        {"a.png", true, true},   {"b.PNG", true, true},    {"c.jpg", true, false},
        {"d.JPG", true, false},  {"e.jpeg", false, false}, {"f.bmp", false, false},
        {"gjpg", false, false},  {"h.jpg.txt", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = path(c.name);
        std::ofstream(out) << "previous file";
        EXPECT_EQ(ImageTool::ScaleImage(png, out, 40, 30, 800), c.written);
        EXPECT_EQ(fs::exists(out), c.written);  // a previous file is gone either way
        if (c.written) {
            EXPECT_TRUE(c.asPng ? isPngFile(out) : isJpegFile(out));
        }
    }
}

TEST_F(ImageToolTest, SourcesThatCannotBeReadFail) {
    const std::string out = path("out.jpg");
    // A file that is no picture: the old target is gone and nothing replaces it.
    std::ofstream(path("junk.jpg")) << "not a picture";
    std::ofstream(out) << "previous";
    EXPECT_FALSE(ImageTool::ScaleImage(path("junk.jpg"), out, 0, 0, 800));
    EXPECT_FALSE(fs::exists(out));
    // A missing source.
    EXPECT_FALSE(ImageTool::ScaleImage(path("missing.jpg"), out, 0, 0, 800));
    EXPECT_FALSE(fs::exists(out));
    // The path form reads the file and scales like the byte form.
    const auto photo = PictureCodec::EncodePng(gradient(1600, 1200));
    std::ofstream(path("photo.png"), std::ios::binary).write(reinterpret_cast<const char*>(photo.data()), photo.size());
    ASSERT_TRUE(ImageTool::ScaleImage(path("photo.png"), out, 1600, 1200, 800));
    EXPECT_EQ(PictureCodec::Decode(readBytes(out))->width, 800);
    // TextureTool's copy behaves the same.
    ASSERT_TRUE(TextureTool::ScaleImage(path("photo.png"), path("copy.png"), 1600, 1200, 400));
    EXPECT_EQ(PictureCodec::Decode(readBytes(path("copy.png")))->height, 300);
    EXPECT_FALSE(TextureTool::ScaleImage(path("photo.png"), path("copy.jpeg"), 1600, 1200, 400));
}

TEST(ScaleTextureTest, SamplesAtTheLeftAndTopEdgeOfEachTargetPixelWithEdgesClamped) {
    // One row of two pixels, 0 and 200 in red. Target pixel x samples source position
    // x * 2 / 4; positions past the last pixel read the last pixel.
    Picture row(2, 1, Picture::Format::RGB24);
    row.pixels = {0, 0, 0, 200, 0, 0};
    const Picture up = ImageTool::ScaleTexture(row, 4, 1);
    ASSERT_EQ(up.width, 4);
    std::vector<int> reds;
    for (int x = 0; x < 4; ++x) reds.push_back(up.pixels[x * 3]);
    EXPECT_EQ(reds, (std::vector<int>{0, 100, 200, 200}));

    // The same size is an exact copy, in either format.
    for (auto format : {Picture::Format::RGB24, Picture::Format::RGBA32}) {
        const Picture p = gradient(37, 23, format);
        const Picture same = ImageTool::ScaleTexture(p, 37, 23);
        EXPECT_EQ(same.format, format);
        EXPECT_EQ(same.pixels, p.pixels);
    }

    // Halving keeps the orientation: the first row stays the first.
    const Picture half = ImageTool::ScaleTexture(gradient(100, 80), 50, 40);
    EXPECT_EQ(half.pixels[1], 0);                                        // top row: green 0
    EXPECT_GT(half.pixels[(std::size_t(39) * 50) * 3 + 1], 240);         // bottom row: green near 255
    EXPECT_EQ(half.pixels[0], 0);                                        // left column: red 0
    EXPECT_GT(half.pixels[(49) * 3], 240);                               // right column: red near 255

    EXPECT_TRUE(ImageTool::ScaleTexture(half, 0, 10).empty());
    EXPECT_TRUE(ImageTool::ScaleTexture(Picture{}, 10, 10).empty());
}

TEST(ScaleTextureTest, PngKeepsItsAlphaThroughAThumbnail) {
    const auto source = PictureCodec::EncodePng(gradient(200, 100, Picture::Format::RGBA32));
    const auto dir = fs::path(::testing::TempDir()) / ("vi-img-alpha-" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(ImageTool::ScaleImage(source, dir.string(), 200, 100, 50));
    const auto back = PictureCodec::Decode(readBytes(dir.string()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format, Picture::Format::RGBA32);
    EXPECT_EQ(back->width, 50);
    EXPECT_EQ(back->height, 25);
    EXPECT_EQ(back->pixels[3], 128);
    fs::remove(dir);
}

class TextureToolTest : public TempDataFolderTest {};

TEST_F(TextureToolTest, Base64ImagesWithOrWithoutTheDataPrefix) {
    const std::string body = base64(PictureCodec::EncodePng(gradient(6, 4)));
    for (const std::string& text : {body, "data:image/png;base64," + body, "DATA:IMAGE/PNG;BASE64," + body}) {
        SCOPED_TRACE(text.substr(0, 24));
        platform::ui::Texture texture(100, 100);
        TextureTool::LoadBase64Image(texture, text);
        EXPECT_EQ(texture.width(), 6);
        EXPECT_EQ(texture.height(), 4);
        // The picture's top-left pixel (red 0, green 0) is the texture's upper-left one.
        EXPECT_EQ(texture.pixel(0, 3), (platform::ui::Color32{0, 0, 40, 255}));
        EXPECT_EQ(texture.pixel(5, 0), (platform::ui::Color32{255, 255, 40, 255}));
    }
    // Text that is not base64, or base64 of something that is not a picture, leaves the
    // texture as it was.
    for (const std::string& text : {std::string("data:image/png;base64,@@@@"), base64({1, 2, 3, 4}), std::string()}) {
        platform::ui::Texture texture(100, 100, {1, 2, 3, 4});
        TextureTool::LoadBase64Image(texture, text);
        EXPECT_EQ(texture.width(), 100);
        EXPECT_EQ(texture.pixel(50, 50), (platform::ui::Color32{1, 2, 3, 4}));
    }
}

}  // namespace
