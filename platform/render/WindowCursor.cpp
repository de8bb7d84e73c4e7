/*
 * Shows the platform's cursor state as the SDL mouse cursor. Installing registers a callback that
 * receives cursor states and applies the current one at once; removing unregisters it and goes
 * back to SDL's default cursor. A single cursor made from a sprite is kept between calls, and each
 * replacement frees the one before it.
 */
#include "platform/render/WindowCursor.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/EngineLog.h"
#include "platform/SystemCursor.h"

namespace platform::render {

namespace {

SDL_Cursor*& ownCursor() {
    static SDL_Cursor* c = nullptr;
    return c;
}

void freeOwnCursor() {
    if (ownCursor()) SDL_FreeCursor(ownCursor());
    ownCursor() = nullptr;
}

// The sprite's part of its texture as an SDL surface, top row first.
SDL_Surface* surfaceOf(const ui::Sprite& sprite) {
    const ui::Texture& t = *sprite.texture;
    const int x0 = static_cast<int>(sprite.rect.x), y0 = static_cast<int>(sprite.rect.y);
    const int w = static_cast<int>(sprite.rect.width), h = static_cast<int>(sprite.rect.height);
    if (w <= 0 || h <= 0) return nullptr;
    // RGBA32 means the bytes r, g, b, a in memory order on either endianness, so the four-byte
    // copy below fits.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int row = 0; row < h; ++row) {
        auto* out = static_cast<uint8_t*>(s->pixels) + row * s->pitch;
        for (int col = 0; col < w; ++col) {
            // Texture rows count from the bottom: with y0 = 0 and h = 8, surface row 0 reads y = 7
            // and row 7 reads y = 0.
            const ui::Color32 c = t.pixel(x0 + col, y0 + h - 1 - row);
            const uint8_t px[4] = {c.r, c.g, c.b, c.a};
            std::memcpy(out + col * 4, px, 4);
        }
    }
    return s;
}

void apply(const CursorState& state) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    freeOwnCursor();
    if (state.picture && state.picture->texture) {
        if (SDL_Surface* s = surfaceOf(*state.picture)) {
            // SDL refuses a hot spot outside the picture (the 8 x 8 hand's is (12, 12)): it
            // is taken to the nearest pixel of the picture; the recorded state keeps it.
            const int x = std::clamp(static_cast<int>(state.hotSpot.x), 0, s->w - 1);
            // For that 8 x 8 hand, 12 is clamped to 7 on both axes.
            const int y = std::clamp(static_cast<int>(state.hotSpot.y), 0, s->h - 1);
            ownCursor() = SDL_CreateColorCursor(s, x, y);
            SDL_FreeSurface(s);
        }
        if (ownCursor()) {
            SDL_SetCursor(ownCursor());
            return;
        }
        engineLog(LogType::Warning, std::string("cursor picture not shown: ") + SDL_GetError());
    }
    // Reached with no picture, an empty sprite rectangle or a failed creation.
    SDL_SetCursor(SDL_GetDefaultCursor());
}

}  // namespace

void installWindowCursor() {
    setCursorApplier(apply);
    apply(currentCursor());
}

void removeWindowCursor() {
    // Unregistered first, so no later state change can make a new cursor through this callback.
    setCursorApplier({});
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetCursor(SDL_GetDefaultCursor());
    freeOwnCursor();
}

}  // namespace platform::render
