/*
 * Names, checks, cuts and stores the photo files. ThumbnailPath gives the writer and the readers
 * the same name, so a thumbnail is found again without being recorded anywhere. A signature goes
 * from SignatureStrip through EncodePng and Base64 into a data URI, and a null strip or empty PNG
 * ends as an empty string. StorePhoto returns a bare name, which AttachmentPath later turns back
 * into a full path.
 */
#include "widgets/PhotoFiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "data/Base64.h"
#include "data/ConstVar.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "host/ImageTool.h"
#include "host/Picture.h"
#include "platform/PackagedFiles.h"

namespace PhotoFiles {

namespace {

constexpr int kSignatureWidth = 570;
constexpr int kSignatureHeight = 120;
constexpr double kThumbnailSide = 800;

// A lone "/" is kept, so the root does not turn into an empty path.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An embedded NUL is refused as well as both separators, because a C file call would end the name
// there.
bool isBareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

std::string ThumbnailPath(const std::string& photoPath) {
    const auto dot = photoPath.rfind('.');
    if (dot == std::string::npos) return photoPath + "_small";
    return photoPath.substr(0, dot) + "_small" + photoPath.substr(dot);
}

std::optional<std::string> AttachmentPath(const std::string& photoPath) {
    const std::string folder = FileTool::getAttachmentsPath();
    const auto slash = photoPath.rfind('/');
    const std::string name = slash == std::string::npos ? photoPath : photoPath.substr(slash + 1);
    if (!isBareName(name)) return std::nullopt;
    if (slash != std::string::npos) {
        // Both folders are normalised as text, without touching the disk, so
        // "/data/att/../att/p.jpg" matches the folder "/data/att/".
        const std::string given = std::filesystem::path(photoPath.substr(0, slash + 1)).lexically_normal().string();
        const std::string own = std::filesystem::path(folder).lexically_normal().string();
        if (withoutTrailingSlashes(given) != withoutTrailingSlashes(own)) return std::nullopt;
    }
    // Rebuilt from the app's own folder rather than the given one. The name is appended directly,
    // so the folder has to end in a separator.
    return folder + name;
}

int SignatureHeight(int width) {
    // A width of 570 gives exactly 120, and 600 gives 126.3, rounded up to 127.
    return static_cast<int>(std::ceil(static_cast<float>(width) * 12.0f / 57.0f));
}

std::shared_ptr<platform::ui::Texture> SignatureStrip(const platform::ui::Texture& picture) {
    const int w = picture.width();
    if (w <= 0 || picture.height() <= 0) return nullptr;
    // A picture lower than the strip is used at its whole height, with bottom at 0. For 600 x 400,
    // h is 127 and bottom is 273 / 2 = 136, so rows 136 to 262 are copied.
    const int h = std::min(SignatureHeight(w), picture.height());
    const int bottom = (picture.height() - h) / 2;
    auto strip = std::make_shared<platform::ui::Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) strip->setPixel(x, y, picture.pixel(x, bottom + y));
    strip->apply();
    // One side over its limit is enough: a 600 x 127 strip becomes 570 x 120, while a 300 x 64
    // strip keeps its size.
    if (w > kSignatureWidth || h > kSignatureHeight) return ImageTool::ScaleTexture(*strip, kSignatureWidth, kSignatureHeight);
    return strip;
}

std::string SignatureDataUri(const platform::ui::Texture& picture) {
    const auto strip = SignatureStrip(picture);
    if (!strip) return "";
    const std::vector<std::uint8_t> png = EncodePng(*strip);
    if (png.empty()) return "";
    return std::string(ConstVar::PngDataUriPrefix) +
           Base64::Encode(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

std::vector<std::uint8_t> EncodeJpeg(const platform::ui::Texture& picture) {
    return PictureCodec::EncodeJpeg(PictureCodec::FromTexture(picture), 75);
}

std::vector<std::uint8_t> EncodePng(const platform::ui::Texture& picture) {
    return PictureCodec::EncodePng(PictureCodec::FromTexture(picture));
}

std::string StorePhoto(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return "";
    std::string guid = QorVar::NewGuid("N");
    // The unsigned char parameter matters, as tolower is undefined for negative char values.
    std::transform(guid.begin(), guid.end(), guid.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::string name = guid + std::string(ConstVar::PhotoFileSuffix);
    std::string path;
    try {
        // The folder is made when missing, which throws when that fails.
        path = FileTool::getAttachmentsPath() + name;
    } catch (const std::exception& e) {
        FileTool::FileLog("photo: no attachments folder: " + std::string(e.what()), VarnuEnum::LogLevel::Error);
        return "";
    }
    if (!platform::writeFileReplacing(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        FileTool::FileLog("photo: cannot write " + path, VarnuEnum::LogLevel::Error);
        return "";
    }
    // Made only after the photo is on disk, so a failure here leaves a complete photo behind.
    const std::string thumbnail = ThumbnailPath(path);
    if (!ImageTool::ScaleImage(bytes, thumbnail, 0, 0, kThumbnailSide))
        FileTool::FileLog("photo: no thumbnail written for " + name, VarnuEnum::LogLevel::Error);
    return name;
}

}  // namespace PhotoFiles
