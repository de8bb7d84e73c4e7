#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/ui/TextMetrics.h"

typedef struct _TTF_Font TTF_Font;

namespace platform::render {

// The TrueType faces the renderer draws and measures with, opened per pixel size and style on
// first use and kept. Every font name maps to Liberation Sans for now (the app's templates name
// no other face): its widths are those of the common sans-serif faces the screens' fixed boxes
// were laid out for, so a label sized for its text holds it. Main thread only.
class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // False when SDL_ttf could not start or the regular face could not be opened; such a
    // library measures nothing, so the renderer falls back to the fixed metric.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    // The face at a whole pixel size (at least 1), or null.
    TTF_Font* font(int pixelSize, ui::FontStyle style, const std::string& name);

private:
    bool ok_ = false;
    std::string error_;
    std::map<std::pair<int, int>, TTF_Font*> fonts_;
};

// Real glyph measures behind the layout's metric interface: advances and line heights of the
// faces above, scaled linearly between whole pixel sizes.
class TtfTextMeasurer : public ui::TextMeasurer {
public:
    explicit TtfTextMeasurer(std::shared_ptr<FontLibrary> fonts) : fonts_(std::move(fonts)) {}
    float advance(char32_t c, float fontSize, ui::FontStyle style, const std::string& font) const override;
    float lineHeight(float fontSize, const std::string& font) const override;

private:
    std::shared_ptr<FontLibrary> fonts_;
};

// The one library of the process, made on first use.
std::shared_ptr<FontLibrary> sharedFonts();

}  // namespace platform::render
