// The TrueType faces, opened per size and style on first use, and the measurer built on them.
#include "platform/render/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>

#include "platform/MainThread.h"

#ifndef VI_FONT_DIR
#define VI_FONT_DIR ""
#endif

namespace platform::render {

namespace {

const char* faceFile(ui::FontStyle style) {
    switch (style) {
        case ui::FontStyle::Bold: return "LiberationSans-Bold.ttf";
        case ui::FontStyle::Italic: return "LiberationSans-Italic.ttf";
        case ui::FontStyle::BoldAndItalic: return "LiberationSans-BoldItalic.ttf";
        case ui::FontStyle::Normal: break;
    }
    return "LiberationSans-Regular.ttf";
}

// Where the faces are: the build's font folder unless VI_FONT_DIR in the environment names
// another (a packaged install carries its own).
std::string fontDir() {
    if (const char* env = SDL_getenv("VI_FONT_DIR"); env && *env) return env;
    return VI_FONT_DIR;
}

int wholeSize(float size) { return std::max(1, static_cast<int>(std::lround(size))); }

}  // namespace

FontLibrary::FontLibrary() {
    if (TTF_Init() != 0) {
        error_ = std::string("SDL_ttf: ") + TTF_GetError();
        return;
    }
    if (!font(16, ui::FontStyle::Normal, "")) {
        error_ = "no font in " + fontDir() + ": " + TTF_GetError();
        return;
    }
    ok_ = true;
}

FontLibrary::~FontLibrary() {
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
    if (TTF_WasInit()) TTF_Quit();
}

TTF_Font* FontLibrary::font(int pixelSize, ui::FontStyle style, const std::string&) {
    VI_ASSERT_MAIN_THREAD();
    pixelSize = std::max(1, pixelSize);
    const auto key = std::make_pair(pixelSize, static_cast<int>(style));
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::string path = fontDir() + "/" + faceFile(style);
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
    // A missing style falls back to the regular face rather than drawing nothing.
    if (!f && style != ui::FontStyle::Normal) f = font(pixelSize, ui::FontStyle::Normal, "");
    fonts_[key] = f;
    return f;
}

float TtfTextMeasurer::advance(char32_t c, float fontSize, ui::FontStyle style, const std::string& name) const {
    if (c == '\r' || c == '\n' || fontSize <= 0) return 0;
    const int size = wholeSize(fontSize);
    TTF_Font* f = fonts_->font(size, style, name);
    if (!f) return fontSize / 2;
    int minx, maxx, miny, maxy, adv = 0;
    if (TTF_GlyphMetrics32(f, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv) != 0) return 0;
    return adv * (fontSize / size);
}

float TtfTextMeasurer::lineHeight(float fontSize, const std::string& name) const {
    if (fontSize <= 0) return 0;
    const int size = wholeSize(fontSize);
    TTF_Font* f = fonts_->font(size, ui::FontStyle::Normal, name);
    if (!f) return fontSize * 1.2f;
    return TTF_FontLineSkip(f) * (fontSize / size);
}

std::shared_ptr<FontLibrary> sharedFonts() {
    VI_ASSERT_MAIN_THREAD();
    static std::weak_ptr<FontLibrary> shared;
    if (auto s = shared.lock()) return s;
    auto made = std::make_shared<FontLibrary>();
    shared = made;
    return made;
}

}  // namespace platform::render
