#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Texture.h"

// A picture in memory, as the image helpers decode, resample and encode it: rows from the top
// of the picture down, 3 bytes a pixel (RGB) or 4 (RGBA), no padding between rows.
struct Picture {
    enum class Format { RGB24, RGBA32 };

    int width = 0;
    int height = 0;
    Format format = Format::RGB24;
    std::vector<std::uint8_t> pixels;

    Picture() = default;
    Picture(int w, int h, Format f) : width(w), height(h), format(f), pixels(std::size_t(w) * h * channels(f)) {}

    static int channels(Format f) { return f == Format::RGBA32 ? 4 : 3; }
    int channels() const { return channels(format); }
    bool empty() const { return width <= 0 || height <= 0; }
};

// Picture codecs (libpng, libjpeg-turbo) and the bilinear sampler.
namespace PictureCodec {

// Decodes PNG or JPEG bytes, told apart by their signature: PNG with an alpha channel gives
// RGBA, any other picture RGB. None when the bytes are neither or do not decode whole (a JPEG
// whose data ends early included), and when the header claims a size outside WithinBudget,
// which is refused before anything is allocated for the pixels.
std::optional<Picture> Decode(const std::vector<std::uint8_t>& bytes);
// Whether a picture of that size may be decoded: both sides at least 1 and at most INT_MAX,
// width x height at most AppConfig::maxPicturePixels(), and its bytes countable in a size_t.
bool WithinBudget(std::uint64_t width, std::uint64_t height, int channels);
// Encodes as PNG (keeping alpha), or as baseline JPEG of the given quality (alpha dropped).
// Empty on failure.
std::vector<std::uint8_t> EncodePng(const Picture& picture);
std::vector<std::uint8_t> EncodeJpeg(const Picture& picture, int quality);

// The bilinear sample at the normalised position (u, v), written into out (channels() bytes).
// Pixel i of a row is at u = i / width (the same rule for v and the height), so u = 0 is the
// first pixel's own value and sampling at i / width reproduces pixel i exactly. A position
// past the last pixel, or before the first, reads the edge pixel (clamped, never wrapped).
void SampleBilinear(const Picture& picture, double u, double v, std::uint8_t* out);

// The picture as the UI's textures hold it (RGBA, bottom row first), and back. A texture
// carries no format, so every picture that comes back is RGBA.
void ToTexture(const Picture& picture, platform::ui::Texture& texture);
Picture FromTexture(const platform::ui::Texture& texture);
// Decodes the bytes into the texture, which takes the picture's own size; false, with the
// texture unchanged, when they are no PNG or JPEG picture.
bool LoadImage(platform::ui::Texture& texture, const std::vector<std::uint8_t>& bytes);

}  // namespace PictureCodec
