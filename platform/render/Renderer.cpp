// Drawing a frame with SDL: the draw list clipped to its masks, texts by their measured lines,
// the overlay, pixel reads and PNGs.
#include "platform/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <filesystem>

#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/render/Fonts.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Utf.h"

namespace platform::render {

namespace {

// Live renderers, the latest last: it is the current one.
std::vector<Renderer*>& liveRenderers() {
    static std::vector<Renderer*> live;
    return live;
}
// The metric the fonts replaced while any renderer lives, to put back after the last.
std::shared_ptr<const ui::TextMeasurer>& metricBefore() {
    static std::shared_ptr<const ui::TextMeasurer> before;
    return before;
}
bool g_fontsInstalled = false;

Uint8 byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
SDL_Color sdlColor(ui::Color c) { return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}; }

// Textures are kept bottom row first; SDL's rows run top down.
std::vector<uint8_t> flipRows(const uint8_t* pixels, int width, int height, int pitch) {
    std::vector<uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels + static_cast<std::size_t>(height - 1 - y) * pitch, width * 4,
                    out.data() + static_cast<std::size_t>(y) * width * 4);
    return out;
}

}  // namespace

struct Renderer::Op {
    enum class Kind { Clip, Geometry, Copy, Fill, Outline };
    Kind kind = Kind::Clip;
    SDL_Texture* texture = nullptr;
    SDL_Color color{};  // the fill or outline colour; a copy's colour and alpha mod
    bool clipped = false;
    SDL_Rect clip{};
    bool hasSource = false;
    SDL_Rect source{};
    SDL_FRect dest{};
    int first = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;  // in the frame's lists
    bool operator==(const Op& other) const;
};

struct Renderer::Frame {
    int width = 0, height = 0;
    std::vector<Op> ops;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    void clear();
    void geometry(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices);
    bool operator==(const Frame& other) const;
};

void Renderer::Frame::clear() {
    ops.clear();
    vertices.clear();
    indices.clear();
}

void Renderer::Frame::geometry(SDL_Texture* texture, const std::vector<SDL_Vertex>& v, const std::vector<int>& idx) {
    Op op;
    op.kind = Op::Kind::Geometry;
    op.texture = texture;
    op.first = static_cast<int>(vertices.size());
    op.vertexCount = static_cast<int>(v.size());
    op.firstIndex = static_cast<int>(indices.size());
    op.indexCount = static_cast<int>(idx.size());
    vertices.insert(vertices.end(), v.begin(), v.end());
    indices.insert(indices.end(), idx.begin(), idx.end());
    ops.push_back(op);
}

namespace {
bool same(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool same(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool same(const SDL_FRect& a, const SDL_FRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool same(const SDL_FPoint& a, const SDL_FPoint& b) { return a.x == b.x && a.y == b.y; }
}  // namespace

bool Renderer::Op::operator==(const Op& o) const {
    if (kind != o.kind || texture != o.texture) return false;
    switch (kind) {
        case Kind::Clip: return clipped == o.clipped && (!clipped || same(clip, o.clip));
        case Kind::Geometry:
            return first == o.first && vertexCount == o.vertexCount && firstIndex == o.firstIndex &&
                   indexCount == o.indexCount;
        case Kind::Copy:
            return same(color, o.color) && hasSource == o.hasSource && (!hasSource || same(source, o.source)) &&
                   same(dest, o.dest);
        case Kind::Fill:
        case Kind::Outline: return same(color, o.color) && same(dest, o.dest);
    }
    return false;
}

bool Renderer::Frame::operator==(const Frame& o) const {
    if (width != o.width || height != o.height || ops != o.ops || indices != o.indices ||
        vertices.size() != o.vertices.size())
        return false;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const SDL_Vertex &a = vertices[i], &b = o.vertices[i];
        if (!same(a.position, b.position) || !same(a.color, b.color) || !same(a.tex_coord, b.tex_coord)) return false;
    }
    return true;
}

// A text to draw: its lines as laid out (layout units) in a screen rectangle (bottom-left
// origin, pixels).
struct Renderer::TextBox {
    const ui::TextLayout* layout = nullptr;
    ui::TextStyle style;  // sizes in layout units
    ui::Rect rect;
    ui::TextAnchor alignment = ui::TextAnchor::UpperLeft;
    bool truncate = true;
    float scale = 1;      // screen pixels per layout unit
    ui::Color color;      // the label's colour, tint and fade applied
    ui::Color runFactor;  // what a run's own colour is multiplied with
};

Renderer::Renderer() : recording_(std::make_unique<Frame>()), shown_(std::make_unique<Frame>()) {}

std::unique_ptr<Renderer> Renderer::offscreen(int width, int height) {
    if (width <= 0 || height <= 0) {
        width = screen().width();
        height = screen().height();
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        engineLog(LogType::Error, std::string("off-screen surface: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        engineLog(LogType::Error, std::string("software renderer: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    std::unique_ptr<Renderer> out(new Renderer());
    out->init(r, surface);
    return out;
}

std::unique_ptr<Renderer> Renderer::forWindow(SDL_Window* window) {
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        engineLog(LogType::Error, std::string("window renderer: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Renderer> out(new Renderer());
    out->init(r, nullptr);
    return out;
}

bool Renderer::init(SDL_Renderer* renderer, SDL_Surface* surface) {
    renderer_ = renderer;
    surface_ = surface;
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    fonts_ = sharedFonts();
    liveRenderers().push_back(this);
    if (!fonts_->ok()) {
        engineLog(LogType::Warning, "text is drawn without fonts: " + fonts_->error());
    } else if (!g_fontsInstalled) {
        metricBefore() = ui::sharedTextMeasurer();
        ui::setTextMeasurer(std::make_shared<TtfTextMeasurer>(fonts_));
        g_fontsInstalled = true;
        // What was laid out so far was measured with the other metric. Texts measure again by
        // themselves, but the rectangles they sized only change in the next layout phase, and a
        // frame drawn before it (a screenshot between frames) would put the new lines in the
        // old boxes.
        if (Engine::exists())
            for (Node* root : Engine::current().roots())
                if (root->alive() && root->activeSelf()) ui::rebuildLayoutNow(*root);
    }
    ui::setSpriteLoader(loadSpriteFile);
    return true;
}

Renderer::~Renderer() {
    detach();
    for (auto& [k, s] : segments_) SDL_DestroyTexture(s.texture);
    for (auto& [k, t] : textures_) SDL_DestroyTexture(t.texture);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    std::erase(liveRenderers(), this);
    if (liveRenderers().empty() && g_fontsInstalled) {
        ui::setTextMeasurer(std::move(metricBefore()));
        metricBefore().reset();
        g_fontsInstalled = false;
    }
}

Renderer* Renderer::current() { return liveRenderers().empty() ? nullptr : liveRenderers().back(); }

void Renderer::resize(int width, int height) {
    if (!surface_) {
        SDL_GetRendererOutputSize(renderer_, &width_, &height_);
        return;
    }
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!r) {
        if (surface) SDL_FreeSurface(surface);
        return;
    }
    // Textures belong to their renderer.
    for (auto& [k, s] : segments_) SDL_DestroyTexture(s.texture);
    for (auto& [k, t] : textures_) SDL_DestroyTexture(t.texture);
    segments_.clear();
    textures_.clear();
    shownValid_ = false;
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    renderer_ = r;
    surface_ = surface;
    width_ = width;
    height_ = height;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void Renderer::drawFrame() { render(true); }

bool Renderer::render(bool always) {
    VI_ASSERT_MAIN_THREAD();
    if (surface_) resize(screen().width(), screen().height());
    else SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    Frame& frame = *recording_;
    frame.clear();
    frame.width = width_;
    frame.height = height_;
    uploaded_ = false;
    for (auto& [k, s] : segments_) s.used = false;
    if (Engine::exists()) {
        ui::UiSystem& ui = ui::UiSystem::current();
        for (const ui::DrawItem& item : ui.drawList()) drawItem(item);
        setClip(false, {});
        for (const ui::OverlayCommand& c : ui.overlay().commands()) drawOverlay(c);
    }
    for (auto it = segments_.begin(); it != segments_.end();) {
        if (it->second.used) {
            ++it;
        } else {
            SDL_DestroyTexture(it->second.texture);
            it = segments_.erase(it);
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (!it->second.source.expired()) {
            ++it;
        } else {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        }
    }
    ++stats_.frames;
    // A texture made or filled anew may sit where the last frame's was, so it counts as new.
    if (!always && shownValid_ && !uploaded_ && frame == *shown_) return false;
    replay(frame);
    std::swap(shown_, recording_);
    shownValid_ = true;
    ++stats_.drawn;
    return true;
}

void Renderer::replay(const Frame& frame) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (const Op& op : frame.ops) {
        switch (op.kind) {
            case Op::Kind::Clip: SDL_RenderSetClipRect(renderer_, op.clipped ? &op.clip : nullptr); break;
            case Op::Kind::Geometry:
                SDL_RenderGeometry(renderer_, op.texture, frame.vertices.data() + op.first, op.vertexCount,
                                   frame.indices.data() + op.firstIndex, op.indexCount);
                break;
            case Op::Kind::Copy:
                SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
                SDL_SetTextureAlphaMod(op.texture, op.color.a);
                SDL_RenderCopyF(renderer_, op.texture, op.hasSource ? &op.source : nullptr, &op.dest);
                SDL_SetTextureColorMod(op.texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(op.texture, 255);
                break;
            case Op::Kind::Fill:
            case Op::Kind::Outline:
                SDL_SetRenderDrawColor(renderer_, op.color.r, op.color.g, op.color.b, op.color.a);
                if (op.kind == Op::Kind::Fill) SDL_RenderFillRectF(renderer_, &op.dest);
                else SDL_RenderDrawRectF(renderer_, &op.dest);
                break;
        }
    }
}

void Renderer::invalidate() { shownValid_ = false; }

void Renderer::present() { SDL_RenderPresent(renderer_); }

void Renderer::setClip(bool clipped, const ui::Rect& c) {
    Op op;
    op.kind = Op::Kind::Clip;
    if (clipped) {
        const int x0 = static_cast<int>(std::floor(c.x)), x1 = static_cast<int>(std::ceil(c.xMax()));
        const int y0 = static_cast<int>(std::floor(height_ - c.yMax())), y1 = static_cast<int>(std::ceil(height_ - c.y));
        // An empty clip would mean "no clip" to SDL; a rectangle outside the target hides all.
        SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        if (r.w == 0 || r.h == 0) r = {-2, -2, 1, 1};
        op.clipped = true;
        op.clip = r;
    }
    recording_->ops.push_back(op);
}

namespace {

// Four corners (lower-left, upper-left, upper-right, lower-right, screen y up) with the part of
// the texture they show (fractions, y up).
// An upright picture, unmirrored, showing a part of its texture that lies inside it, as SDL's
// rectangle copy draws it: the software renderer's triangles cut a photo-sized texture along
// the diagonal, scatter stray pixels and can crash, while the copy draws it whole.
bool drawUprightPicture(Renderer::Frame& frame, int screenHeight, const std::array<Vec2, 4>& corners, SDL_Color c,
                        SDL_Texture* tex, ui::Rect uv) {
    constexpr float e = 1e-3f;
    const bool upright = std::fabs(corners[0].x - corners[1].x) < e && std::fabs(corners[2].x - corners[3].x) < e &&
                         std::fabs(corners[1].y - corners[2].y) < e && std::fabs(corners[0].y - corners[3].y) < e &&
                         corners[3].x > corners[0].x && corners[1].y > corners[0].y;
    const bool inside = uv.width > 0 && uv.height > 0 && uv.x >= -e && uv.y >= -e && uv.xMax() <= 1 + e && uv.yMax() <= 1 + e;
    if (!upright || !inside) return false;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return false;
    const int sx0 = static_cast<int>(std::lround(uv.x * tw)), sx1 = static_cast<int>(std::lround(uv.xMax() * tw));
    const int sy0 = static_cast<int>(std::lround((1.f - uv.yMax()) * th)), sy1 = static_cast<int>(std::lround((1.f - uv.y) * th));
    if (sx1 <= sx0 || sy1 <= sy0) return false;
    Renderer::Op op;
    op.kind = Renderer::Op::Kind::Copy;
    op.texture = tex;
    op.color = c;
    op.hasSource = true;
    op.source = {sx0, sy0, sx1 - sx0, sy1 - sy0};
    op.dest = {corners[0].x, screenHeight - corners[1].y, corners[3].x - corners[0].x, corners[1].y - corners[0].y};
    frame.ops.push_back(op);
    return true;
}

void drawQuad(Renderer::Frame& frame, int screenHeight, const std::array<Vec2, 4>& corners, ui::Color color,
              SDL_Texture* tex, ui::Rect uv) {
    const SDL_Color c = sdlColor(color);
    if (tex && drawUprightPicture(frame, screenHeight, corners, c, tex, uv)) return;
    const Vec2 tc[4] = {{uv.x, uv.y}, {uv.x, uv.yMax()}, {uv.xMax(), uv.yMax()}, {uv.xMax(), uv.y}};
    std::vector<SDL_Vertex> v(4);
    for (int i = 0; i < 4; ++i)
        v[i] = {{corners[i].x, screenHeight - corners[i].y}, c, {tc[i].x, 1.f - tc[i].y}};
    frame.geometry(tex, v, {0, 1, 2, 0, 2, 3});
}

std::array<Vec2, 4> cornersOf(const Affine2& m, const ui::Rect& r) {
    return {m.apply({r.x, r.y}), m.apply({r.x, r.yMax()}), m.apply({r.xMax(), r.yMax()}), m.apply({r.xMax(), r.y})};
}

}  // namespace

void Renderer::drawItem(const ui::DrawItem& item) {
    const ui::Graphic& g = *item.graphic;
    if (auto* m = g.node().getComponent<ui::Mask>(); m && m->activeAndEnabled() && !m->showMaskGraphic()) return;
    ui::Color color = g.color() * g.tint();
    color.a *= g.fade();
    setClip(item.clipped, item.clip);
    if (auto* text = dynamic_cast<const ui::Text*>(&g)) {
        drawText(*text, color);
    } else if (auto* raw = dynamic_cast<const ui::RawImage*>(&g)) {
        drawRawImage(*raw, color);
    } else if (auto* image = dynamic_cast<const ui::Image*>(&g)) {
        drawImage(*image, color);
    } else if (color.a > 0) {
        const auto& rt = g.node().rectTransform();
        drawQuad(*recording_, height_, cornersOf(rt.localToScreen(), rt.rect()), color, nullptr, {0, 0, 1, 1});
    }
}

void Renderer::drawImage(const ui::Image& image, ui::Color color) {
    if (color.a <= 0) return;
    const auto& rt = image.node().rectTransform();
    const Affine2 m = rt.localToScreen();
    ui::Rect r = rt.rect();
    const std::shared_ptr<ui::Sprite>& sprite = image.activeSprite();
    SDL_Texture* tex = nullptr;
    ui::Rect uv{0, 0, 1, 1};
    if (sprite && sprite->texture && sprite->texture->width() > 0 && sprite->texture->height() > 0) {
        tex = textureOf(sprite->texture);
        const float tw = static_cast<float>(sprite->texture->width()), th = static_cast<float>(sprite->texture->height());
        uv = {sprite->rect.x / tw, sprite->rect.y / th, sprite->rect.width / tw, sprite->rect.height / th};
        if (image.preserveAspect() && sprite->rect.width > 0 && sprite->rect.height > 0 && r.width > 0 && r.height > 0) {
            const float aspect = sprite->rect.width / sprite->rect.height;
            if (r.width / r.height > aspect) {
                const float w = r.height * aspect;
                r.x += (r.width - w) / 2;
                r.width = w;
            } else {
                const float h = r.width / aspect;
                r.y += (r.height - h) / 2;
                r.height = h;
            }
        }
    }
    if (image.type() != ui::Image::Type::Filled || image.fillAmount() >= 1) {
        drawQuad(*recording_, height_, cornersOf(m, r), color, tex, uv);
        return;
    }
    const float f = image.fillAmount();
    if (f <= 0) return;
    if (image.fillMethod() != ui::Image::FillMethod::Radial360) {
        const bool horizontal = image.fillMethod() == ui::Image::FillMethod::Horizontal;
        const bool fromEnd = image.fillOrigin() == 1;  // right, or top
        ui::Rect part = r, partUv = uv;
        if (horizontal) {
            part.width = r.width * f;
            partUv.width = uv.width * f;
            if (fromEnd) part.x = r.xMax() - part.width, partUv.x = uv.xMax() - partUv.width;
        } else {
            part.height = r.height * f;
            partUv.height = uv.height * f;
            if (fromEnd) part.y = r.yMax() - part.height, partUv.y = uv.yMax() - partUv.height;
        }
        drawQuad(*recording_, height_, cornersOf(m, part), color, tex, partUv);
        return;
    }
    // Radial: a fan from the centre, starting at the origin side (bottom, right, top, left).
    constexpr int kSteps = 64;
    const float start = std::array<float, 4>{180.f, 90.f, 0.f, 270.f}[std::clamp(image.fillOrigin(), 0, 3)];
    const float sweep = 360.f * f * (image.fillClockwise() ? 1.f : -1.f);
    const int steps = std::max(1, static_cast<int>(std::ceil(kSteps * f)));
    const SDL_Color c = sdlColor(color);
    std::vector<SDL_Vertex> v;
    auto vertexAt = [&](float nx, float ny) {  // -1..1 inside the rectangle
        const Vec2 local{r.x + (nx + 1) / 2 * r.width, r.y + (ny + 1) / 2 * r.height};
        const Vec2 p = m.apply(local);
        const Vec2 t{uv.x + (nx + 1) / 2 * uv.width, uv.y + (ny + 1) / 2 * uv.height};
        v.push_back({{p.x, height_ - p.y}, c, {t.x, 1.f - t.y}});
    };
    vertexAt(0, 0);
    for (int i = 0; i <= steps; ++i) {
        // Angles clockwise from the top, as on a clock face.
        const float a = (start + sweep * i / steps) * 3.14159265358979f / 180.f;
        float dx = std::sin(a), dy = std::cos(a);
        const float k = std::max(std::fabs(dx), std::fabs(dy));
        vertexAt(dx / k, dy / k);
    }
    std::vector<int> idx;
    for (int i = 1; i + 1 < static_cast<int>(v.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    recording_->geometry(tex, v, idx);
}

void Renderer::drawRawImage(const ui::RawImage& image, ui::Color color) {
    if (color.a <= 0) return;
    const auto& rt = image.node().rectTransform();
    SDL_Texture* tex = image.texture() ? textureOf(image.texture()) : nullptr;
    drawQuad(*recording_, height_, cornersOf(rt.localToScreen(), rt.rect()), color, tex, tex ? image.uvRect() : ui::Rect{0, 0, 1, 1});
}

SDL_Texture* Renderer::textureOf(const std::shared_ptr<ui::Texture>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return nullptr;
    Uploaded& u = textures_[texture.get()];
    const bool sameSource = !u.source.expired() && u.source.lock() == texture;
    if (u.texture && sameSource && u.version == texture->version() && u.width == texture->width() &&
        u.height == texture->height())
        return u.texture;
    if (u.texture && (!sameSource || u.width != texture->width() || u.height != texture->height())) {
        SDL_DestroyTexture(u.texture);
        u.texture = nullptr;
    }
    if (!u.texture) {
        u.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, texture->width(),
                                      texture->height());
        if (!u.texture) return nullptr;
        SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
    }
    const std::vector<uint8_t> rows = flipRows(texture->rgba().data(), texture->width(), texture->height(), texture->width() * 4);
    SDL_UpdateTexture(u.texture, nullptr, rows.data(), texture->width() * 4);
    uploaded_ = true;
    u.source = texture;
    u.version = texture->version();
    u.width = texture->width();
    u.height = texture->height();
    return u.texture;
}

void Renderer::drawText(const ui::Text& text, ui::Color color) {
    if (color.a <= 0 || text.text().empty()) return;
    const auto& rt = text.node().rectTransform();
    TextBox box;
    box.rect = rt.screenRect();
    box.scale = std::fabs(rt.lossyScale().y);
    if (box.scale <= 0 || box.rect.width <= 0) return;
    // The lines the layout measured, not a measure of our own at the drawn size: the two would
    // break differently where hinting makes a face wider at one size than at the other.
    box.layout = &text.layout();
    box.style = {static_cast<float>(text.fontSize()), text.fontStyle(), text.font(), text.lineSpacing()};
    box.alignment = text.alignment();
    box.truncate = text.verticalOverflow() == ui::VerticalOverflow::Truncate;
    box.color = color;
    box.runFactor = text.tint();
    box.runFactor.a *= text.fade();
    drawRuns(box);
}

void Renderer::drawOverlay(const ui::OverlayCommand& cmd) {
    // Overlay rectangles are top-left, y down: the target's own coordinates.
    const SDL_FRect area{cmd.rect.x, cmd.rect.y, cmd.rect.width, cmd.rect.height};
    if (cmd.kind != ui::OverlayCommand::Kind::Label) {
        const float shade = cmd.kind == ui::OverlayCommand::Kind::Button ? 0.8f : 1.f;
        ui::Color fill{shade * cmd.background.r, shade * cmd.background.g, shade * cmd.background.b, cmd.background.a};
        if (!cmd.enabled) fill.a *= 0.5f;
        Op op;
        op.kind = Op::Kind::Fill;
        op.color = sdlColor(fill);
        op.dest = area;
        recording_->ops.push_back(op);
        op.kind = Op::Kind::Outline;
        op.color = {90, 90, 90, 255};
        recording_->ops.push_back(op);
    }
    TextBox box;
    std::vector<ui::TextRun> runs;
    if (cmd.style.richText) {
        runs = ui::parseRichText(cmd.text);
    } else {
        ui::TextRun run;
        run.text = ui::decodeUtf8(cmd.text);
        runs.push_back(std::move(run));
    }
    const ui::RectOffset& b = cmd.style.border;
    box.rect = {cmd.rect.x + b.left, height_ - (cmd.rect.y + cmd.rect.height) + b.bottom,
                std::max(0.f, cmd.rect.width - b.horizontal()), std::max(0.f, cmd.rect.height - b.vertical())};
    box.style.size = static_cast<float>(cmd.style.fontSize > 0 ? cmd.style.fontSize : 14);
    box.style.style = cmd.style.fontStyle;
    // Overlay rectangles are screen pixels: one pixel a unit.
    const ui::TextLayout layout = ui::layoutText(runs, box.style, cmd.style.wordWrap ? box.rect.width : 0, 1);
    box.layout = &layout;
    box.alignment = cmd.style.alignment;
    box.truncate = false;
    box.color = cmd.style.textColor;
    if (!cmd.enabled) box.color.a *= 0.5f;
    box.runFactor = {1, 1, 1, box.color.a};
    drawRuns(box);
}

SDL_Texture* Renderer::segmentTexture(const std::string& utf8, int pixelSize, ui::FontStyle style,
                                      const std::string& font, int& w, int& h) {
    const std::string key = std::to_string(pixelSize) + "/" + std::to_string(static_cast<int>(style)) + "/" + font + "/" + utf8;
    if (auto it = segments_.find(key); it != segments_.end()) {
        it->second.used = true;
        w = it->second.w;
        h = it->second.h;
        return it->second.texture;
    }
    TTF_Font* f = fonts_->ok() ? fonts_->font(pixelSize, style, font) : nullptr;
    if (!f) return nullptr;
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    w = s->w;
    h = s->h;
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    segments_[key] = {t, w, h, true};
    uploaded_ = true;
    return t;
}

void Renderer::drawRuns(const TextBox& box) {
    const ui::TextLayout& layout = *box.layout;
    if (layout.glyphs.empty()) return;
    const float k = box.scale;
    struct RunLook {
        float size;  // screen pixels
        ui::FontStyle style;
        ui::Color color;
    };
    std::vector<RunLook> looks;
    for (const ui::TextRun& r : layout.runs) {
        ui::Color c = box.color;
        if (r.color) c = *r.color * box.runFactor;
        looks.push_back({ui::runFontSize(r, box.style) * k, ui::runFontStyle(r, box.style), c});
    }
    const std::string& font = box.style.font;
    const float lineSpacing = box.style.lineSpacing;
    float total = 0;
    for (const ui::TextLine& l : layout.lines) total += l.height * k;
    const int row = static_cast<int>(box.alignment) / 3, col = static_cast<int>(box.alignment) % 3;
    float top = row == 0 ? box.rect.yMax() : row == 1 ? box.rect.center().y + total / 2 : box.rect.y + total;
    const auto& glyphs = layout.glyphs;
    for (const ui::TextLine& line : layout.lines) {
        const float height = line.height * k, width = line.width * k;
        const float bottom = top - height;
        // Truncation drops the lines that do not fit whole, as the layout does not grow for them.
        if (box.truncate && bottom < box.rect.y - 0.5f) break;
        float x = col == 0 ? box.rect.x : col == 1 ? box.rect.center().x - width / 2 : box.rect.xMax() - width;
        // One baseline per line: the tallest face's ascent below the line's top.
        float ascent = 0;
        for (std::size_t g = line.start; g < line.end; ++g) {
            const RunLook& look = looks[glyphs[g].run];
            if (TTF_Font* f = fonts_->ok() ? fonts_->font(std::max(1, static_cast<int>(std::lround(look.size))), look.style, font) : nullptr)
                ascent = std::max(ascent, static_cast<float>(TTF_FontAscent(f)));
        }
        const float baseline = top - (height - ascent * lineSpacing) / 2 - ascent * lineSpacing;
        std::size_t g = line.start;
        while (g < line.end) {
            const std::size_t run = glyphs[g].run;
            std::string utf8;
            float advance = 0;
            std::size_t e = g;
            for (; e < line.end && glyphs[e].run == run; ++e) {
                if (glyphs[e].c != '\r') ui::appendUtf8(utf8, glyphs[e].c);
                advance += glyphs[e].advance * k;
            }
            const RunLook& look = looks[run];
            const int px = std::max(1, static_cast<int>(std::lround(look.size)));
            int w = 0, h = 0;
            SDL_Texture* t = look.color.a > 0 && !utf8.empty() ? segmentTexture(utf8, px, look.style, font, w, h) : nullptr;
            if (t) {
                TTF_Font* f = fonts_->font(px, look.style, font);
                const float segTop = baseline + TTF_FontAscent(f);
                Op op;
                op.kind = Op::Kind::Copy;
                op.texture = t;
                op.color = sdlColor(look.color);
                // Drawn at the measured width, so a fractional size lines up with the layout.
                const float scale = look.size / px;
                op.dest = {x, height_ - segTop, w * scale, h * scale};
                recording_->ops.push_back(op);
            }
            x += advance;
            g = e;
        }
        top = bottom;
    }
}

std::shared_ptr<ui::Texture> Renderer::readPixels(ui::Rect rect) {
    VI_ASSERT_MAIN_THREAD();
    int x0 = static_cast<int>(std::floor(rect.x)), x1 = static_cast<int>(std::ceil(rect.xMax()));
    int y0 = static_cast<int>(std::floor(height_ - rect.yMax())), y1 = static_cast<int>(std::ceil(height_ - rect.y));
    x0 = std::clamp(x0, 0, width_), x1 = std::clamp(x1, 0, width_);
    y0 = std::clamp(y0, 0, height_), y1 = std::clamp(y1, 0, height_);
    const int w = x1 - x0, h = y1 - y0;
    auto out = std::make_shared<ui::Texture>(std::max(0, w), std::max(0, h));
    if (w <= 0 || h <= 0) return out;
    std::vector<uint8_t> buf(static_cast<std::size_t>(w) * h * 4);
    SDL_RenderSetClipRect(renderer_, nullptr);
    const SDL_Rect r{x0, y0, w, h};
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, buf.data(), w * 4) != 0) {
        engineLog(LogType::Error, std::string("reading pixels: ") + SDL_GetError());
        return out;
    }
    out->load(w, h, flipRows(buf.data(), w, h, w * 4));
    out->apply();
    return out;
}

std::shared_ptr<ui::Texture> Renderer::captureScreen(ui::Rect screenRect) {
    VI_ASSERT_MAIN_THREAD();
    std::unique_ptr<Renderer> own;
    Renderer* r = current();
    if (!r) {
        own = offscreen();
        r = own.get();
    }
    if (!r) return nullptr;
    r->drawFrame();
    return r->readPixels(screenRect);
}

bool Renderer::savePng(const std::string& path, std::string* error) {
    VI_ASSERT_MAIN_THREAD();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    if (const auto dir = std::filesystem::path(path).parent_path(); !dir.empty()) std::filesystem::create_directories(dir, ec);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) return fail(SDL_GetError());
    SDL_RenderSetClipRect(renderer_, nullptr);
    int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch);
    // The frame is opaque: what the screen shows, not the blend's leftover alpha.
    if (rc == 0) {
        auto* p = static_cast<uint8_t*>(shot->pixels);
        for (int y = 0; y < shot->h; ++y)
            for (int x = 0; x < shot->w; ++x) p[y * shot->pitch + x * 4 + 3] = 255;
        rc = IMG_SavePNG(shot, path.c_str());
    }
    const std::string why = rc == 0 ? "" : SDL_GetError();
    SDL_FreeSurface(shot);
    if (rc != 0) return fail("cannot write " + path + ": " + why);
    return true;
}

void Renderer::requestPixels(ui::Rect rect, std::function<void(std::shared_ptr<ui::Texture>)> done) {
    pixelRequests_.push_back({rect, std::move(done)});
}

void Renderer::requestScreenshot(const std::string& path, std::function<void(bool, const std::string&)> done) {
    shotRequests_.push_back({path, std::move(done)});
}

void Renderer::answerRequests() {
    auto pixels = std::move(pixelRequests_);
    pixelRequests_.clear();
    for (auto& p : pixels) {
        auto t = readPixels(p.rect);
        if (p.done) p.done(std::move(t));
    }
    auto shots = std::move(shotRequests_);
    shotRequests_.clear();
    for (auto& s : shots) {
        std::string error;
        const bool ok = savePng(s.path, &error);
        if (!ok) engineLog(LogType::Error, error);
        if (s.done) s.done(ok, error);
    }
}

void Renderer::attach(Engine& engine, bool presentEachFrame) {
    VI_ASSERT_MAIN_THREAD();
    detach();
    presentEachFrame_ = presentEachFrame;
    // The UI's immediate-pass hook (it drops presses no overlay button took) goes first; the
    // frame is drawn from what the pass left.
    ui::UiSystem::of(engine);
    hooks_.emplace_back(engine.phaseHook(FramePhase::ImmediatePass).connect([this] { endFrameHook(); }));
}

void Renderer::detach() { hooks_.clear(); }

void Renderer::endFrameHook() {
    // A paused app is not on the screen; it keeps its last frame.
    if (application().paused() && presentEachFrame_) return;
    // A frame that would show what the target shows already is not drawn again; a picture
    // asked for is drawn on demand.
    const bool drawn = render(!pixelRequests_.empty() || !shotRequests_.empty());
    answerRequests();
    if (presentEachFrame_ && drawn) present();
}

std::shared_ptr<ui::Texture> loadTextureFile(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return nullptr;
    auto t = std::make_shared<ui::Texture>(rgba->w, rgba->h);
    t->load(rgba->w, rgba->h, flipRows(static_cast<const uint8_t*>(rgba->pixels), rgba->w, rgba->h, rgba->pitch));
    t->apply();
    t->name = path;
    SDL_FreeSurface(rgba);
    return t;
}

std::shared_ptr<ui::Sprite> loadSpriteFile(const std::string& resourcePath) {
    for (const char* ext : {".png", ".jpg", ".jpeg"}) {
        const std::string file = platform::resourcePath() + "/" + resourcePath + ext;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        if (auto t = loadTextureFile(file)) {
            auto s = ui::Sprite::fromTexture(std::move(t));
            s->name = resourcePath;
            return s;
        }
    }
    auto s = std::make_shared<ui::Sprite>();
    s->name = resourcePath;
    return s;
}

}  // namespace platform::render
