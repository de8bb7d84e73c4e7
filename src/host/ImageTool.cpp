/*
 * Shrinks encoded photos and resamples decoded ones. A path or a downloaded string first becomes a
 * byte vector; scaleBytes then decodes it, works out the target size, resamples through
 * ScaleTexture, encodes by the target's extension and passes the result to the writer it was
 * given. Inside scaleBytes a standard exception is logged and becomes false. No state is kept
 * between calls.
 */
#include "host/ImageTool.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "data/FileTool.h"

namespace fs = std::filesystem;

namespace ImageTool {
namespace detail {
namespace {

bool endsWithIgnoringCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) return false;
    // The length test above keeps this start position inside text. The casts to unsigned char are
    // needed because tolower is undefined for negative values, which a plain char of a non-ASCII
    // path can have.
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

// The side after scaling by min(maxSize / longer side, 1), cut towards zero. Multiplying
// before dividing keeps whole results whole (3024 * 800 / 4032 is exactly 600, where
// 3024 * (800 / 4032) comes out a hair below it).
int scaledSide(int side, int longer, double maxSize) {
    if (maxSize >= longer) return side;
    // A thin picture can lose its short side here: 4000 x 2 with maxSize 800 gives 800 x 0,
    // ScaleTexture returns an empty picture and scaleBytes ends in false.
    return static_cast<int>(std::floor(side * maxSize / longer));
}

}  // namespace

bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool scaleBytes(const std::vector<std::uint8_t>& fileData, const std::string& newPath, double maxSize,
                void (*write)(const std::string& path, const std::string& bytes)) {
    try {
        std::error_code ec;
        // The old file must go before anything can fail, because the result at the end is read
        // from whether a file exists at newPath.
        if (fs::exists(newPath, ec)) fs::remove(newPath, ec);

        const auto picture = PictureCodec::Decode(fileData);
        if (!picture) return false;
        const int longer = std::max(picture->width, picture->height);
        // Both sides are scaled by the same longer side, which keeps the proportions: 4032 x 3024
        // with maxSize 800 becomes 800 x 600.
        const Picture scaled = ScaleTexture(*picture, scaledSide(picture->width, longer, maxSize),
                                            scaledSide(picture->height, longer, maxSize));
        if (scaled.empty()) return false;

        std::vector<std::uint8_t> encoded;
        if (endsWithIgnoringCase(newPath, ".png"))
            encoded = PictureCodec::EncodePng(scaled);
        else if (endsWithIgnoringCase(newPath, ".jpg"))
            encoded = PictureCodec::EncodeJpeg(scaled, 75);
        else
            return false;
        if (encoded.empty()) return false;

        write(newPath, std::string(encoded.begin(), encoded.end()));
        // The writer returns nothing, so the file's presence is the only sign that it succeeded.
        return fs::exists(newPath, ec);
    } catch (const std::exception& e) {
        FileTool::FileLog(e, VarnuEnum::LogLevel::Error);
        return false;
    }
}

}  // namespace detail

bool ScaleImage(const std::string& imagePath, const std::string& newPath, int w, int h, double maxSize) {
    std::vector<std::uint8_t> bytes;
    std::error_code ec;
    // The source is fully in memory before scaleBytes deletes what is at newPath, so both paths
    // may name the same file. A missing or unreadable source returns here with newPath untouched.
    if (!fs::is_regular_file(imagePath, ec) || !detail::readFile(imagePath, bytes)) return false;
    return ScaleImage(bytes, newPath, w, h, maxSize);
}

bool ScaleImage(const std::vector<std::uint8_t>& fileData, const std::string& newPath, int, int, double maxSize) {
    return detail::scaleBytes(fileData, newPath, maxSize, &FileTool::FileWriteImagePhone);
}

bool WriteThumbnail(const std::string& fileData, const std::string& newPath, int w, int h, int maxSize) {
    const std::vector<std::uint8_t> bytes(fileData.begin(), fileData.end());
    return ScaleImage(bytes, newPath, w, h, maxSize);
}

Picture ScaleTexture(const Picture& source, int targetWidth, int targetHeight) {
    if (source.empty() || targetWidth < 1 || targetHeight < 1) return {};
    Picture target(targetWidth, targetHeight, source.format);
    const int n = target.channels();
    std::uint8_t* out = target.pixels.data();
    // out moves on by one pixel per step, so the loops must run row by row, in the order in which
    // the pixels are stored.
    for (int y = 0; y < targetHeight; ++y)
        for (int x = 0; x < targetWidth; ++x, out += n)
            PictureCodec::SampleBilinear(source, double(x) / targetWidth, double(y) / targetHeight, out);
    return target;
}

std::shared_ptr<platform::ui::Texture> ScaleTexture(const platform::ui::Texture& source, int targetWidth,
                                                    int targetHeight) {
    if (source.width() < 1 || source.height() < 1 || targetWidth < 1 || targetHeight < 1) return nullptr;
    // Sampled in the texture's own row order: row 0 stays row 0.
    Picture rows(source.width(), source.height(), Picture::Format::RGBA32);
    rows.pixels = source.rgba();
    Picture scaled = ScaleTexture(rows, targetWidth, targetHeight);
    auto target = std::make_shared<platform::ui::Texture>(targetWidth, targetHeight);
    target->load(targetWidth, targetHeight, std::move(scaled.pixels));
    target->apply();
    return target;
}

}  // namespace ImageTool
