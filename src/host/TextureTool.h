#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Picture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Texture.h"

// Pictures for views: sprites over textures, base64 image texts (signatures in the user rows),
// raw-image views, and a second copy of the scaling helpers.
namespace TextureTool {

// A sprite over the whole texture, pivot in the centre.
std::shared_ptr<platform::ui::Sprite> LoadSpriteFromTexture(std::shared_ptr<platform::ui::Texture> texture);

// Loads base64 image text into the texture, which takes the picture's size. A leading
// "data:image/png;base64," (in any case) is dropped first. Text that is not base64, or bytes
// that are no picture, are logged at Debug and leave the texture as it was.
void LoadBase64Image(platform::ui::Texture& texture, const std::string& base64Str);
// The same into a new 100 x 100 texture that the image then shows (blank when the text is bad).
void LoadBase64Image(platform::ui::Image* imgComponent, const std::string& base64Str);

// Shows the texture in the raw-image view; when isReplace, or when the view's colour is fully
// transparent, its alpha becomes `alpha`. Nothing when the view or the texture is missing.
void LoadRawImage(platform::ui::RawImage* rawImage, std::shared_ptr<platform::ui::Texture> texture, float alpha,
                  bool isReplace);

// As ImageTool::ScaleImage and ScaleTexture, except that the byte form writes the file with a
// plain whole-file write. Nothing calls them.
bool ScaleImage(const std::string& imagePath, const std::string& newPath, int w, int h, double maxSize);
bool ScaleImage(const std::vector<std::uint8_t>& fileData, const std::string& newPath, int w, int h, double maxSize);
std::shared_ptr<platform::ui::Texture> ScaleTexture(const platform::ui::Texture& source, int targetWidth,
                                                    int targetHeight);

}  // namespace TextureTool
