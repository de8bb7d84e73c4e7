// The camera slot, the feed over pictures in memory, the test pattern and the desktop camera
// (no device, the pattern, or a folder of pictures; the machine's video devices with
// VI_CAMERA_V4L2, CameraV4L2.cpp).
#include "platform/Camera.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/render/Renderer.h"

namespace platform {

#ifdef VI_CAMERA_V4L2
// CameraV4L2.cpp: the machine's video devices.
std::shared_ptr<Camera> makeV4l2Camera();
#endif

namespace {

// Without an engine the frame number stays 0, so a feed played then takes no picture: refresh()
// waits for a frame later than the one play() noted.
std::int64_t currentFrame() { return Engine::exists() ? time().frame() : 0; }

// The feed takes the picture's own size.
void copyPicture(const ui::Texture& source, ui::Texture& target) {
    // The pixels pass through a vector of this function's own, so moving it into the target leaves
    // the source picture intact. The pattern feed needs that, as it hands over the same picture
    // again and again.
    std::vector<std::uint8_t> rgba = source.rgba();
    target.load(source.width(), source.height(), std::move(rgba));
}

std::string& sourceSetting() {
    static std::string value;
    return value;
}

// The ending is compared in lower case, so "A.JPG" counts too. The lambda takes an unsigned char
// because tolower is undefined for negative values other than EOF.
bool isPicture(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

// One back camera showing the pattern or the pictures of a folder.
class DesktopCamera final : public Camera {
public:
    std::vector<CameraDevice> devices() override {
        const std::string& source = sourceSetting();
        if (source.empty()) return {};
        return {{source == "pattern" ? "Pattern camera" : "Picture folder camera", false}};
    }

    // The name must be the one devices() gives for the present source, otherwise the result is
    // null. The feed keeps the source and file list found here; a later change of the setting does
    // not reach it.
    std::shared_ptr<CameraFeed> openFeed(const std::string& deviceName, int w, int h, int fps) override {
        const auto list = devices();
        if (list.empty() || list.front().name != deviceName) return nullptr;
        const std::string source = sourceSetting();
        if (source == "pattern") {
            // Drawn once and shared by the feed's later calls; a requested side below 1 becomes 1.
            auto picture = std::make_shared<ui::Texture>(std::max(w, 1), std::max(h, 1));
            fillPattern(*picture);
            return std::make_shared<PictureFeed>(deviceName, w, h, fps,
                                                 [picture](int, int) { return picture; });
        }
        std::vector<std::string> files;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(source, ec))
            if (entry.is_regular_file(ec) && isPicture(entry.path())) files.push_back(entry.path().string());
        // Directory order is unspecified, so sorting is what makes the pictures come in path
        // order.
        std::sort(files.begin(), files.end());
        if (files.empty()) engineLog(LogType::Warning, "camera: no pictures in " + source);
        // First counts the turns taken, second is the game time of the last one, -1 before the
        // first so that it comes at once. It sits behind a pointer because the lambda's own
        // captures are const.
        auto state = std::make_shared<std::pair<std::size_t, double>>(0, -1.0);
        return std::make_shared<PictureFeed>(
            deviceName, w, h, fps, [files, state](int, int) -> std::shared_ptr<ui::Texture> {
                if (files.empty()) return nullptr;
                const double now = Engine::exists() ? time().game() : 0;
                if (state->second >= 0 && now - state->second < 2.0) return nullptr;
                state->second = now;
                // With three files the indexes run 0, 1, 2, 0. The turn is used up before the file
                // is read, so an unreadable file leaves the last picture standing for its two
                // seconds.
                const std::string& file = files[state->first++ % files.size()];
                auto picture = render::loadTextureFile(file);
                if (!picture) engineLog(LogType::Warning, "camera: cannot read " + file);
                return picture;
            });
    }
};

std::shared_ptr<Camera>& installed() {
    static std::shared_ptr<Camera> value;
    return value;
}

}  // namespace

// An installed camera wins over the source setting. The choice is made anew at each call, so a
// changed setting takes effect at the next one.
Camera& camera() {
    if (auto& c = installed()) return *c;
#ifdef VI_CAMERA_V4L2
    static const std::shared_ptr<Camera> devices = makeV4l2Camera();
    if (sourceSetting().empty()) return *devices;
#endif
    static DesktopCamera desktop;
    return desktop;
}

// The slot shares ownership, but a reference from camera() does not: do not keep one across this
// call.
void installCamera(std::shared_ptr<Camera> c) { installed() = std::move(c); }

void setDesktopCameraSource(const std::string& source) { sourceSetting() = source; }
const std::string& desktopCameraSource() { return sourceSetting(); }

// Pixel (300, 517) gives red 44, green 5 and blue 1 * 16 + 2 = 18. The blue halves have four bits
// each, so the pattern repeats after 4096 pixels.
ui::Color32 patternPixel(int i, int j) {
    return {static_cast<std::uint8_t>(i & 0xff), static_cast<std::uint8_t>(j & 0xff),
            static_cast<std::uint8_t>((((i >> 8) & 0xf) << 4) | ((j >> 8) & 0xf)), 255};
}

void fillPattern(ui::Texture& texture) {
    for (int j = 0; j < texture.height(); ++j)
        for (int i = 0; i < texture.width(); ++i) texture.setPixel(i, j, patternPixel(i, j));
    texture.apply();
}

// ---- PictureFeed

PictureFeed::PictureFeed(std::string device, int w, int h, int fps, Source source)
    : device_(std::move(device)),
      requestedWidth_(w),
      requestedHeight_(h),
      fps_(fps),
      source_(std::move(source)),
      texture_(std::make_shared<ui::Texture>(16, 16)) {
    texture_->name = device_;
}

// After pause() the device is still open, so opens does not grow. Played in frame 10, the feed
// takes its first picture in frame 11 at the earliest.
void PictureFeed::play() {
    if (playing_) return;
    if (!open_) ++opens;
    open_ = true;
    playing_ = true;
    playFrame_ = currentFrame();
}

void PictureFeed::stop() {
    playing_ = false;
    open_ = false;
}

// The getters call this, so the first one in a frame fetches the picture and the others find it
// done. The frame is marked before the source is asked, so a null answer is not asked for again.
void PictureFeed::refresh() const {
    const std::int64_t frame = currentFrame();
    if (!playing_ || frame == refreshedFrame_ || frame <= playFrame_) return;
    refreshedFrame_ = frame;
    if (!source_) return;
    if (auto picture = source_(requestedWidth_, requestedHeight_)) {
        copyPicture(*picture, *texture_);
        texture_->apply();
        updatedFrame_ = frame;
    }
}

int PictureFeed::width() const {
    refresh();
    return texture_->width();
}

int PictureFeed::height() const {
    refresh();
    return texture_->height();
}

bool PictureFeed::didUpdateThisFrame() const {
    refresh();
    return updatedFrame_ >= 0 && updatedFrame_ == currentFrame();
}

std::shared_ptr<ui::Texture> PictureFeed::texture() {
    refresh();
    return texture_;
}

}  // namespace platform
