#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Texture.h"

// The photo files of the attachments folder as the camera, the gallery pick and the photo
// views share them: names, thumbnails, the signature strip and the checks on a path to show.
namespace PhotoFiles {

// The thumbnail beside a photo: "_small" before the path's last "." ("{0}_small{1}"); with no
// "." in the path, "_small" at its end.
std::string ThumbnailPath(const std::string& photoPath);

// The local path to open for a photo path a row or a caller gave: only a bare file name, or a
// path whose folder is the attachments folder; none for anything else (another folder, "..",
// an empty name), which the caller shows as nothing.
std::optional<std::string> AttachmentPath(const std::string& photoPath);

// The signature's strip height for a picture w wide: ceil(w * 12 / 57) in single precision.
int SignatureHeight(int width);
// The full-width strip of that height whose lower edge lies at (height - h) div 2 of the
// texture (bottom row first), resampled to 570 x 120 when it is wider or higher. Null for an
// empty picture.
std::shared_ptr<platform::ui::Texture> SignatureStrip(const platform::ui::Texture& picture);
// "data:image/png;base64," and the strip's PNG; "" when the picture gives none.
std::string SignatureDataUri(const platform::ui::Texture& picture);

// The picture's JPEG (quality 75) or PNG bytes; empty when it cannot be encoded.
std::vector<std::uint8_t> EncodeJpeg(const platform::ui::Texture& picture);
std::vector<std::uint8_t> EncodePng(const platform::ui::Texture& picture);

// Writes bytes as a new photo of the attachments folder (a new GUID + "photo.jpg", written
// whole or not at all) and its thumbnail, at most 800 pixels on the longer side. The bare
// name, or "" when the photo could not be written; a thumbnail that cannot be made is logged
// and the photo still counts.
std::string StorePhoto(const std::vector<std::uint8_t>& bytes);

}  // namespace PhotoFiles
