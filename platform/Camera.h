#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Texture.h"

namespace platform {

// The device camera: the list of its cameras and live feeds from them. A feed delivers its
// pictures into a UI texture (bottom row first) that a raw image can show; the frame loop
// refreshes it, so a feed's state is read in the frame phases like any other UI state. Main
// thread only. The camera permission is asked for through Permissions (kCameraPermission).
inline constexpr const char* kCameraPermission = "android.permission.CAMERA";

struct CameraDevice {
    std::string name;
    bool isFrontFacing = false;
};

class CameraFeed {
public:
    virtual ~CameraFeed() = default;
    virtual const std::string& deviceName() const = 0;
    virtual int requestedWidth() const = 0;
    virtual int requestedHeight() const = 0;
    virtual int requestedFps() const = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    // Stops and lets the device go; play() opens it again.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

    // The delivered picture's size; 16 x 16 until the first picture has arrived, as a device
    // reports before it has started.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Degrees clockwise the picture must be turned to stand upright, and whether it arrives
    // upside down.
    virtual int videoRotationAngle() const = 0;
    virtual bool videoVerticallyMirrored() const = 0;
    // A new picture arrived in this frame.
    virtual bool didUpdateThisFrame() const = 0;
    // The latest picture; never null, and the same texture for the feed's whole life.
    virtual std::shared_ptr<ui::Texture> texture() = 0;
};

class Camera {
public:
    virtual ~Camera() = default;
    virtual std::vector<CameraDevice> devices() = 0;
    // A feed from the named device asking for that size and rate; it starts paused. Null when
    // there is no such device.
    virtual std::shared_ptr<CameraFeed> openFeed(const std::string& deviceName, int requestedWidth,
                                                 int requestedHeight, int requestedFps) = 0;
};

Camera& camera();
// Installs the camera; null puts the desktop one back.
void installCamera(std::shared_ptr<Camera> camera);

// What the desktop camera offers: "" no camera (the default), "pattern" one back camera whose
// pictures are the test pattern, or a folder whose pictures (PNG or JPEG) one back camera
// shows in turn, a new one every two seconds. With the build option VI_CAMERA_V4L2 an empty
// source lists the machine's video devices instead. Start-up only.
void setDesktopCameraSource(const std::string& source);
const std::string& desktopCameraSource();

// The test pattern: pixel (i, j) (i from the left, j from the bottom) is red i mod 256, green
// j mod 256, blue (i div 256) * 16 + j div 256, opaque; a picture whose pixels tell where
// they came from.
ui::Color32 patternPixel(int i, int j);
void fillPattern(ui::Texture& texture);

// A feed over pictures held in memory: the fake camera's and the desktop's. Each frame in
// which it plays it takes the source's picture (resized to it), and reports the update once.
class PictureFeed : public CameraFeed {
public:
    // The source: the next picture, or null to keep the last one.
    using Source = std::function<std::shared_ptr<ui::Texture>(int frameWidth, int frameHeight)>;
    PictureFeed(std::string device, int w, int h, int fps, Source source);

    const std::string& deviceName() const override { return device_; }
    int requestedWidth() const override { return requestedWidth_; }
    int requestedHeight() const override { return requestedHeight_; }
    int requestedFps() const override { return fps_; }
    void play() override;
    void pause() override { playing_ = false; }
    void stop() override;
    bool isPlaying() const override { return playing_; }
    int width() const override;
    int height() const override;
    int videoRotationAngle() const override { return rotation; }
    bool videoVerticallyMirrored() const override { return mirrored; }
    bool didUpdateThisFrame() const override;
    std::shared_ptr<ui::Texture> texture() override;

    int rotation = 0;
    bool mirrored = false;
    // Times play() has opened the device after a stop (or first).
    int opens = 0;

private:
    // Takes the frame's picture once per frame while playing, from the frame after play().
    void refresh() const;
    std::string device_;
    int requestedWidth_;
    int requestedHeight_;
    int fps_;
    Source source_;
    bool playing_ = false;
    bool open_ = false;
    std::int64_t playFrame_ = -1;
    std::shared_ptr<ui::Texture> texture_;
    mutable std::int64_t updatedFrame_ = -1;
    mutable std::int64_t refreshedFrame_ = -1;
};

}  // namespace platform
