#pragma once
#include <optional>
#include <string>

// Whether downloaded bytes are a picture the app can show: a PNG or JPEG that decodes whole.
// Only the check lives here; the app's picture handling is the image helpers'.
namespace ImageCheck {

struct Size {
    int width = 0;
    int height = 0;
};

// The picture's size when the bytes decode completely as PNG or JPEG (told apart by their
// signature, not by a file name); none for anything else, a truncated or damaged picture
// included, and a picture whose header claims more pixels than AppConfig::maxPicturePixels()
// (refused from the header, before anything is decoded).
std::optional<Size> decodedSize(const std::string& bytes);

}  // namespace ImageCheck
