// Pictures in memory, the sprites cut from them, and the loader through which templates name
// sprites.
#include "platform/ui/Texture.h"

namespace platform::ui {

// Stores pictures as one block of RGBA bytes, row after row, and wraps them in sprites that share
// ownership of the texture. Negative sizes become zero, and the size members must be set before
// the pixel block that is sized from them. Writing pixels leaves the version alone, so apply() has
// to follow a batch of writes before a reader that compares versions notices them. Sprites asked
// for by path go through one process-wide loader.
Texture::Texture(int width, int height, Color32 fillColor)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      pixels_(static_cast<std::size_t>(width_) * height_ * 4) {
    fill(fillColor);
}

Color32 Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    // Four bytes a pixel: in a picture 4 wide, pixel (1, 2) starts at (2 * 4 + 1) * 4 = 36.
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

void Texture::setPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
    pixels_[i] = c.r;
    pixels_[i + 1] = c.g;
    pixels_[i + 2] = c.b;
    pixels_[i + 3] = c.a;
}

void Texture::fill(Color32 c) {
    for (std::size_t i = 0; i + 3 < pixels_.size(); i += 4) {
        pixels_[i] = c.r;
        pixels_[i + 1] = c.g;
        pixels_[i + 2] = c.b;
        pixels_[i + 3] = c.a;
    }
}

bool Texture::load(int width, int height, std::vector<uint8_t> rgba) {
    // The product is taken in size_t, since width * height * 4 could overflow an int.
    if (width < 0 || height < 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    return true;
}

std::shared_ptr<Sprite> Sprite::fromTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    if (texture) {
        // Size and name are read before the pointer is moved away below. A null texture gives a
        // sprite with a default rect and no name.
        s->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
        s->name = texture->name;
    }
    s->texture = std::move(texture);
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return s;
}

namespace {
SpriteLoader& loader() {
    static SpriteLoader l;
    return l;
}
}  // namespace

void setSpriteLoader(SpriteLoader l) { loader() = std::move(l); }

std::shared_ptr<Sprite> loadSprite(const std::string& resourcePath) {
    // The loader's answer is passed on as it is, null included.
    if (loader()) return loader()(resourcePath);
    auto s = std::make_shared<Sprite>();
    s->name = resourcePath;
    return s;
}

}  // namespace platform::ui
