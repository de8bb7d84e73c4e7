#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Picture.h"

// Thumbnails and resampling of photos and signatures.
namespace ImageTool {

// Decodes the PNG or JPEG file, shrinks it so that its longer side is at most maxSize (never
// enlarges it), and writes it to newPath: PNG when newPath ends in ".png", JPEG of quality 75
// when it ends in ".jpg" (either in any case); with any other ending nothing is written. A file
// already at newPath is deleted first, whatever happens next. True when a file is at newPath
// afterwards. w and h are the callers' idea of the source size and are not used: the decoded
// size counts. A picture PictureCodec::Decode refuses (over the pixel budget, cut off, not a
// PNG or JPEG) writes nothing.
bool ScaleImage(const std::string& imagePath, const std::string& newPath, int w, int h, double maxSize);
bool ScaleImage(const std::vector<std::uint8_t>& fileData, const std::string& newPath, int w, int h, double maxSize);
// The transport's thumbnail writer (HttpUtil::setThumbnailWriter): ScaleImage of a downloaded
// photo's bytes. The host installs it when it is made.
bool WriteThumbnail(const std::string& fileData, const std::string& newPath, int w, int h, int maxSize);

// A new picture of the target size in the source's format: target pixel (x, y) is the source's
// bilinear sample at (x / targetWidth, y / targetHeight) (see PictureCodec::SampleBilinear).
// Row 0 is the same edge in both, so the picture keeps its orientation. Empty for a target
// size below 1 or an empty source.
Picture ScaleTexture(const Picture& source, int targetWidth, int targetHeight);
// The same for a UI texture. Null for a target size below 1 or an empty source.
std::shared_ptr<platform::ui::Texture> ScaleTexture(const platform::ui::Texture& source, int targetWidth,
                                                    int targetHeight);

}  // namespace ImageTool

namespace ImageTool::detail {
// The scaling rule shared with TextureTool's copy: the target size and the encoding by the
// target's extension. write puts the bytes at the path and reports any failure itself.
bool scaleBytes(const std::vector<std::uint8_t>& fileData, const std::string& newPath, double maxSize,
                void (*write)(const std::string& path, const std::string& bytes));
bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes);
}  // namespace ImageTool::detail
