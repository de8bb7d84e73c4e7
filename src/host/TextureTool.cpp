/*
 * Turns textures and base64 text into something a view can show, and forwards scaling to
 * ImageTool. Base64 text goes through prefix removal, decoding and PictureCodec into a texture,
 * and from there into a sprite for an image view. The helpers for decoding and file writing report
 * failure by throwing; LoadBase64Image catches that itself and logs it, so its callers get no sign
 * of bad text.
 */
#include "host/TextureTool.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "data/Base64.h"
#include "data/FileTool.h"
#include "host/ImageTool.h"

namespace TextureTool {
namespace {

constexpr std::string_view kPngDataPrefix = "data:image/png;base64,";

bool startsWithIgnoringCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    // Both sides are lowered through unsigned char, because std::tolower is undefined for negative
    // char values.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower((unsigned char)text[i]) != std::tolower((unsigned char)prefix[i])) return false;
    return true;
}

// Lenient: blanks and line breaks between the characters are ignored.
std::vector<std::uint8_t> base64Decode(const std::string& text) {
    const std::optional<std::string> bytes = Base64::DecodeIgnoringBlanks(text);
    if (!bytes) throw std::runtime_error("not base64");
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

void writeWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error("cannot write " + path);
}

}  // namespace

std::shared_ptr<platform::ui::Sprite> LoadSpriteFromTexture(std::shared_ptr<platform::ui::Texture> texture) {
    if (!texture) return nullptr;
    return platform::ui::Sprite::fromTexture(std::move(texture));
}

void LoadBase64Image(platform::ui::Texture& texture, const std::string& base64Str) {
    try {
        const std::string body =
            startsWithIgnoringCase(base64Str, kPngDataPrefix) ? base64Str.substr(kPngDataPrefix.size()) : base64Str;
        // A picture the codec refuses is thrown as well, so bad base64 and bad picture bytes end
        // in the same log line below.
        if (!PictureCodec::LoadImage(texture, base64Decode(body)))
            throw std::runtime_error("the image text holds no PNG or JPEG picture");
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("LoadBase64Image: ") + e.what(), VarnuEnum::LogLevel::Debug);
    }
}

void LoadBase64Image(platform::ui::Image* imgComponent, const std::string& base64Str) {
    if (!imgComponent) return;
    auto texture = std::make_shared<platform::ui::Texture>(100, 100);
    LoadBase64Image(*texture, base64Str);
    // The sprite is set whether or not the text loaded, so bad text replaces the picture shown
    // before.
    imgComponent->setSprite(LoadSpriteFromTexture(texture));
}

void LoadRawImage(platform::ui::RawImage* rawImage, std::shared_ptr<platform::ui::Texture> texture, float alpha,
                  bool isReplace) {
    if (!rawImage || !texture) return;
    rawImage->setTexture(std::move(texture));
    // Without isReplace a view that is already partly visible keeps its alpha: at 0.5 it stays
    // 0.5, at 0 it takes the given one.
    if (isReplace || rawImage->color().a == 0) rawImage->setAlpha(alpha);
}

bool ScaleImage(const std::string& imagePath, const std::string& newPath, int w, int h, double maxSize) {
    std::vector<std::uint8_t> bytes;
    std::error_code ec;
    // The error_code form keeps a path that cannot be queried from throwing; it counts as no file
    // and gives false.
    if (!std::filesystem::is_regular_file(imagePath, ec) || !ImageTool::detail::readFile(imagePath, bytes)) return false;
    return ScaleImage(bytes, newPath, w, h, maxSize);
}

// The width and height are ignored; only maxSize reaches the scaler, which is handed
// writeWholeFile as its way of writing.
bool ScaleImage(const std::vector<std::uint8_t>& fileData, const std::string& newPath, int, int, double maxSize) {
    return ImageTool::detail::scaleBytes(fileData, newPath, maxSize, &writeWholeFile);
}

std::shared_ptr<platform::ui::Texture> ScaleTexture(const platform::ui::Texture& source, int targetWidth,
                                                    int targetHeight) {
    return ImageTool::ScaleTexture(source, targetWidth, targetHeight);
}

}  // namespace TextureTool
