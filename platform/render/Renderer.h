#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Signal.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Texture.h"

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Surface SDL_Surface;
typedef struct SDL_Texture SDL_Texture;
typedef struct SDL_Window SDL_Window;

namespace platform {
class Engine;
namespace ui {
class Graphic;
class Image;
class RawImage;
class Text;
struct DrawItem;
struct OverlayCommand;
}  // namespace ui
}  // namespace platform

namespace platform::render {

class FontLibrary;

// Draws the canvas tree and the overlay of the current engine with SDL: the graphics of the
// draw list in its order (plain rectangles, sprites, textures, texts with their rich-text
// runs), each clipped to the masks above it, then the overlay's commands of the frame. The same
// code draws into a window and, with SDL's software renderer, into memory with no display.
//
// While any renderer lives, layout measures text with its fonts (setTextMeasurer), and the
// previous measurer comes back when the last one goes. Make the renderer before what it is to
// draw is laid out: a size a component took from a text once (a toast's box) is not measured
// again when the metric changes.
class Renderer {
public:
    // Off screen: a software renderer on a surface of the current screen size (or the size
    // given). Needs no display and no video driver.
    static std::unique_ptr<Renderer> offscreen(int width = 0, int height = 0);
    // Into a window: its own renderer (accelerated when there is one, else software).
    static std::unique_ptr<Renderer> forWindow(SDL_Window* window);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer that draws the current frames, if any: the window's, or an off-screen one
    // (the latest made of those alive). Headless runs without one draw nothing and read no
    // pixels.
    static Renderer* current();

    int width() const { return width_; }
    int height() const { return height_; }
    // An off-screen target follows the screen size; called before drawing.
    void resize(int width, int height);

    // Draws the tree and the overlay's last commands now, into the target (a window shows it
    // at present()).
    void drawFrame();
    void present();
    // The target no longer shows the last frame drawn (a window uncovered, its render
    // targets lost): the next frame is drawn whatever it shows.
    void invalidate();

    // Frames the attached loop (or drawFrame) went through, and those of them drawn: a frame
    // that would show what the target already shows is not drawn again (nor presented).
    struct DrawStats {
        long frames = 0;
        long drawn = 0;
    };
    DrawStats drawStats() const { return stats_; }

    // A frame's drawing steps, recorded before anything is drawn so that a frame can be
    // compared with the one the target shows (defined with the drawing code).
    struct Op;
    struct Frame;

    // Pixels of a screen rectangle (bottom-left origin, as the canvas) of what was last drawn,
    // as a texture. Reliable off screen at any time; in a window only between drawFrame() and
    // present(), which is why the frame loop answers requestPixels() there.
    std::shared_ptr<ui::Texture> readPixels(ui::Rect screenRect);
    // What the user sees in a screen rectangle now: the current frame drawn by the current
    // renderer or, with none (headless), by an off-screen one made for this one frame (as a
    // scenario's screenshot), then read back. Null when no renderer could be made.
    static std::shared_ptr<ui::Texture> captureScreen(ui::Rect screenRect);
    // The whole target as a PNG file; false with `error` set when it could not be written.
    bool savePng(const std::string& path, std::string* error = nullptr);

    // Answered after the next frame is drawn, before it is shown.
    void requestPixels(ui::Rect screenRect, std::function<void(std::shared_ptr<ui::Texture>)> done);
    void requestScreenshot(const std::string& path, std::function<void(bool ok, const std::string& error)> done = {});

    // Draws every frame of the engine in its immediate pass (tree, then overlay), answers the
    // requests, and shows the frame when `present` is on.
    void attach(Engine& engine, bool presentEachFrame);
    void detach();

private:
    Renderer();
    bool init(SDL_Renderer* renderer, SDL_Surface* surface);
    // Records the frame and draws it unless `always` is off and the target shows it already;
    // true when it was drawn.
    bool render(bool always);
    void replay(const Frame& frame);
    void drawItem(const ui::DrawItem& item);
    void drawImage(const ui::Image& image, ui::Color color);
    void drawRawImage(const ui::RawImage& image, ui::Color color);
    void drawText(const ui::Text& text, ui::Color color);
    void drawOverlay(const ui::OverlayCommand& command);
    struct TextBox;
    void drawRuns(const TextBox& box);
    SDL_Texture* segmentTexture(const std::string& utf8, int pixelSize, ui::FontStyle style, const std::string& font,
                                int& w, int& h);
    void setClip(bool clipped, const ui::Rect& screenClip);
    SDL_Texture* textureOf(const std::shared_ptr<ui::Texture>& texture);
    void answerRequests();
    void endFrameHook();

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // off screen only: the target
    bool ownsVideo_ = false;
    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<FontLibrary> fonts_;
    struct Uploaded {
        std::weak_ptr<ui::Texture> source;
        uint64_t version = 0;
        int width = 0, height = 0;
        SDL_Texture* texture = nullptr;
    };
    std::map<const ui::Texture*, Uploaded> textures_;
    // Rendered text segments, kept while they are drawn every frame.
    struct Segment {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool used = false;
    };
    std::map<std::string, Segment> segments_;
    struct PixelRequest {
        ui::Rect rect;
        std::function<void(std::shared_ptr<ui::Texture>)> done;
    };
    struct ShotRequest {
        std::string path;
        std::function<void(bool, const std::string&)> done;
    };
    std::vector<PixelRequest> pixelRequests_;
    std::vector<ShotRequest> shotRequests_;
    std::vector<ScopedConnection> hooks_;
    bool presentEachFrame_ = false;
    std::unique_ptr<Frame> recording_;
    std::unique_ptr<Frame> shown_;  // what the target shows, when shownValid_
    bool shownValid_ = false;
    bool uploaded_ = false;  // a texture was made or filled while recording
    DrawStats stats_;
};

// Turns the sprite paths of templates into pictures: "<resource folder>/<path>.png" (or .jpg),
// decoded with SDL_image. Installed by the window and the off-screen renderer.
std::shared_ptr<ui::Sprite> loadSpriteFile(const std::string& resourcePath);
// Reads a PNG or JPEG file into a texture (bottom row first); null when it cannot be read.
std::shared_ptr<ui::Texture> loadTextureFile(const std::string& path);

}  // namespace platform::render
