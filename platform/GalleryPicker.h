#pragma once
#include <functional>
#include <memory>
#include <string>

namespace platform {

// The phone's photo gallery: the user picks one picture. The answer never comes within the
// call: it arrives through the main-thread queue with the picked paths, comma-separated, or ""
// when the user cancelled or nothing could be shown. Main thread only.
class GalleryPicker {
public:
    virtual ~GalleryPicker() = default;
    virtual void pickImage(const std::string& title, const std::string& mediaType,
                           std::function<void(const std::string& paths)> answered) = 0;
};

GalleryPicker& galleryPicker();
// Installs the picker; null puts the desktop one back.
void installGalleryPicker(std::shared_ptr<GalleryPicker> picker);

}  // namespace platform
