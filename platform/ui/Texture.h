#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32&) const = default;
};

// An RGBA picture, 8 bits a channel. Pixel (0, 0) is the bottom-left one, as on the screen.
// Writes go to memory at once; apply() marks them as ready, so the renderer uploads a texture
// only when its version changed.
class Texture {
public:
    Texture(int width, int height, Color32 fill = {});
    int width() const { return width_; }
    int height() const { return height_; }
    // A pixel outside the picture reads as transparent black; writes outside are ignored, so
    // a brush at the edge may overhang.
    Color32 pixel(int x, int y) const;
    void setPixel(int x, int y, Color32 c);
    void fill(Color32 c);
    // Replaces size and pixels; `rgba` holds width * height * 4 bytes, bottom row first.
    // False (and nothing changes) when the sizes disagree.
    bool load(int width, int height, std::vector<uint8_t> rgba);
    const std::vector<uint8_t>& rgba() const { return pixels_; }
    void apply() { ++version_; }
    uint64_t version() const { return version_; }

    std::string name;

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 0;
};

// A part of a texture shown by an image: `rect` in texture pixels, the pivot as a fraction of
// it, and how many texture pixels make one layout unit (against the canvas's reference).
struct Sprite {
    std::shared_ptr<Texture> texture;
    Rect rect;
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    std::string name;

    // The whole texture, pivot in the centre.
    static std::shared_ptr<Sprite> fromTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100);
};

// Templates name sprites by resource path; the loader that turns a path into a sprite is
// installed by whoever decodes pictures. Without one, a sprite carries only its name.
using SpriteLoader = std::function<std::shared_ptr<Sprite>(const std::string& resourcePath)>;
void setSpriteLoader(SpriteLoader loader);
std::shared_ptr<Sprite> loadSprite(const std::string& resourcePath);

}  // namespace platform::ui
