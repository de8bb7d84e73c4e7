// The desktop camera over the machine's video devices (Video4Linux2), built only with the build
// option VI_CAMERA_V4L2. Every /dev/videoN that captures video by streaming is a back camera
// (a desktop cannot tell which way a camera faces). A playing feed asks the driver for YUYV at
// the requested size and rate (the driver may choose another size, which the feed then has),
// and takes at most one picture per frame without ever waiting: the frame loop must not stall
// on a device.
#ifdef VI_CAMERA_V4L2

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/EngineLog.h"

namespace platform {

namespace {

// A signal can interrupt the call before it has done its work, so EINTR means try again. Other
// failures come back as -1 with errno set for the caller.
int xioctl(int fd, unsigned long request, void* arg) {
    int r = 0;
    do r = ::ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

std::uint8_t clampByte(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// BT.601 limited range, integer form.
ui::Color32 yuvToRgba(int y, int u, int v) {
    const int c = y - 16, d = u - 128, e = v - 128;
    return {clampByte((298 * c + 409 * e + 128) >> 8), clampByte((298 * c - 100 * d - 208 * e + 128) >> 8),
            clampByte((298 * c + 516 * d + 128) >> 8), 255};
}

struct Capture {
    std::string path;
    std::string card;
};

// Device numbers may have gaps, so a path that does not open is skipped and the scan goes on to
// 63.
std::vector<Capture> captureDevices() {
    std::vector<Capture> out;
    for (int n = 0; n < 64; ++n) {
        const std::string path = "/dev/video" + std::to_string(n);
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        v4l2_capability cap{};
        if (xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
            // One device may have several nodes. capabilities describes the device as a whole,
            // device_caps just the opened node, so the latter is preferred where the driver fills
            // it in; otherwise a node that cannot capture could be listed.
            const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
            if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING))
                out.push_back({path, reinterpret_cast<const char*>(cap.card)});
        }
        ::close(fd);
    }
    return out;
}

// Owns the descriptor and the mapped buffers from a successful open() until close(). Pausing
// leaves the stream running and only stops the reading; stop() and the destructor release the
// device.
class V4l2Feed final : public CameraFeed {
public:
    V4l2Feed(std::string name, std::string path, int w, int h, int fps)
        : name_(std::move(name)), path_(std::move(path)), w_(w), h_(h), fps_(fps),
          texture_(std::make_shared<ui::Texture>(16, 16)) {
        texture_->name = name_;
    }
    ~V4l2Feed() override { close(); }

    const std::string& deviceName() const override { return name_; }
    int requestedWidth() const override { return w_; }
    int requestedHeight() const override { return h_; }
    int requestedFps() const override { return fps_; }
    // If the device cannot be opened the feed stays not playing, and a later play() tries again.
    // After a pause the descriptor is still there and only the flag changes.
    void play() override {
        if (fd_ < 0 && !open()) return;
        playing_ = true;
    }
    void pause() override { playing_ = false; }
    void stop() override {
        playing_ = false;
        close();
    }
    bool isPlaying() const override { return playing_; }
    int width() const override {
        refresh();
        return texture_->width();
    }
    int height() const override {
        refresh();
        return texture_->height();
    }
    int videoRotationAngle() const override { return 0; }
    bool videoVerticallyMirrored() const override { return false; }
    bool didUpdateThisFrame() const override {
        refresh();
        return updated_ >= 0 && updated_ == frame();
    }
    std::shared_ptr<ui::Texture> texture() override {
        refresh();
        return texture_;
    }

private:
    struct Buffer {
        // MAP_FAILED marks a buffer not mapped yet, so close() can clean up after an open() that
        // failed halfway.
        void* start = MAP_FAILED;
        std::size_t length = 0;
    };

    static std::int64_t frame() { return Engine::exists() ? time().frame() : 0; }

    // errno is read before close(), whose own system calls may change it. The false result lets
    // open() report, release and return in one statement.
    bool fail(const std::string& what) {
        engineLog(LogType::Warning, "camera " + path_ + ": " + what + ": " + std::strerror(errno));
        close();
        return false;
    }

    // The order is the driver's: format first, then buffers, then streaming. Each failing step
    // that ends the opening goes through fail(), so a false result leaves nothing open or mapped.
    bool open() {
        fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return fail("cannot open");
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = static_cast<std::uint32_t>(w_ > 0 ? w_ : 640);
        fmt.fmt.pix.height = static_cast<std::uint32_t>(h_ > 0 ? h_ : 480);
        fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
        fmt.fmt.pix.field = V4L2_FIELD_NONE;
        if (xioctl(fd_, VIDIOC_S_FMT, &fmt) != 0) return fail("cannot set the format");
        if (fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV) {
            // The format call succeeded, so errno says nothing about this case; it is set to give
            // the log line a fitting reason.
            errno = EINVAL;
            return fail("no YUYV pictures");
        }
        // The driver has written the size it really chose into fmt, and the pictures are read by
        // that size, not the requested one.
        frameWidth_ = static_cast<int>(fmt.fmt.pix.width);
        frameHeight_ = static_cast<int>(fmt.fmt.pix.height);
        // A row may be padded beyond its pixels, so the driver's row length is used when given.
        // Otherwise YUYV takes two bytes a pixel: 640 pixels make 1280 bytes.
        stride_ = static_cast<int>(fmt.fmt.pix.bytesperline ? fmt.fmt.pix.bytesperline : fmt.fmt.pix.width * 2);
        if (fps_ > 0) {
            v4l2_streamparm parm{};
            parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            // The interval is a fraction of a second: 30 pictures a second is 1/30.
            parm.parm.capture.timeperframe = {1, static_cast<std::uint32_t>(fps_)};
            xioctl(fd_, VIDIOC_S_PARM, &parm);  // a driver with a fixed rate keeps its own
        }
        v4l2_requestbuffers req{};
        req.count = 4;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        if (xioctl(fd_, VIDIOC_REQBUFS, &req) != 0 || req.count < 1) return fail("no capture buffers");
        // The driver may grant another number than the four asked for and writes it back into req.
        buffers_.resize(req.count);
        for (std::uint32_t i = 0; i < req.count; ++i) {
            v4l2_buffer buf{};
            buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buf.memory = V4L2_MEMORY_MMAP;
            buf.index = i;
            if (xioctl(fd_, VIDIOC_QUERYBUF, &buf) != 0) return fail("cannot query a buffer");
            buffers_[i].length = buf.length;
            buffers_[i].start = ::mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buf.m.offset);
            if (buffers_[i].start == MAP_FAILED) return fail("cannot map a buffer");
            // The driver fills only queued buffers, so they are handed over before streaming
            // starts.
            if (xioctl(fd_, VIDIOC_QBUF, &buf) != 0) return fail("cannot queue a buffer");
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(fd_, VIDIOC_STREAMON, &type) != 0) return fail("cannot start streaming");
        streaming_ = true;
        return true;
    }

    // Streaming ends before the buffers are unmapped and the descriptor closed. The flags and the
    // -1 are reset, so calling it again, as the destructor does after stop(), does nothing.
    void close() {
        if (fd_ >= 0 && streaming_) {
            v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            xioctl(fd_, VIDIOC_STREAMOFF, &type);
        }
        streaming_ = false;
        for (auto& b : buffers_)
            if (b.start != MAP_FAILED) ::munmap(b.start, b.length);
        buffers_.clear();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // One picture a frame at most, only when one is ready.
    void refresh() const {
        const std::int64_t now = frame();
        if (!playing_ || fd_ < 0 || now == refreshed_) return;
        // Marked before the dequeue, so several getters in one frame make one attempt even when no
        // picture was ready.
        refreshed_ = now;
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        if (xioctl(fd_, VIDIOC_DQBUF, &buf) != 0) return;  // EAGAIN: nothing new yet
        // A picture shorter than its rows need is dropped and the last one stays: 640 x 480 with
        // 1280-byte rows needs 614400 bytes.
        if (buf.index < buffers_.size() && frameWidth_ > 0 && frameHeight_ > 0 &&
            buf.bytesused >= static_cast<std::uint32_t>(stride_ * frameHeight_)) {
            const auto* src = static_cast<const std::uint8_t*>(buffers_[buf.index].start);
            std::vector<std::uint8_t> rgba(static_cast<std::size_t>(frameWidth_) * frameHeight_ * 4);
            for (int row = 0; row < frameHeight_; ++row) {
                // The device sends the top row first; the texture holds the bottom row first.
                const std::uint8_t* line = src + static_cast<std::size_t>(row) * stride_;
                // Of 480 rows, device row 0 goes to texture row 479.
                std::uint8_t* out = &rgba[static_cast<std::size_t>(frameHeight_ - 1 - row) * frameWidth_ * 4];
                for (int x = 0; x + 1 < frameWidth_; x += 2) {
                    // Four bytes hold two pixels as Y0 U Y1 V: each has its own brightness and
                    // both share the colour. The loop therefore steps by two, and pixel 2 starts
                    // at byte 4.
                    const std::uint8_t* p = line + x * 2;
                    const ui::Color32 a = yuvToRgba(p[0], p[1], p[3]);
                    const ui::Color32 b = yuvToRgba(p[2], p[1], p[3]);
                    // Copying relies on Color32 being exactly four bytes in the order red, green,
                    // blue, alpha.
                    std::memcpy(out + x * 4, &a, 4);
                    std::memcpy(out + (x + 1) * 4, &b, 4);
                }
            }
            texture_->load(frameWidth_, frameHeight_, std::move(rgba));
            texture_->apply();
            updated_ = now;
        }
        // The buffer goes back even when its picture was dropped; otherwise the driver would run
        // out of buffers and deliver no more.
        xioctl(fd_, VIDIOC_QBUF, &buf);
    }

    std::string name_;
    std::string path_;
    int w_, h_, fps_;
    std::shared_ptr<ui::Texture> texture_;
    // -1 means closed; play(), refresh() and close() go by it.
    int fd_ = -1;
    bool playing_ = false;
    bool streaming_ = false;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    int stride_ = 0;
    std::vector<Buffer> buffers_;
    mutable std::int64_t refreshed_ = -1;
    mutable std::int64_t updated_ = -1;
};

class V4l2Camera final : public Camera {
public:
    std::vector<CameraDevice> devices() override {
        // Scans the machine again at each call and replaces the list that openFeed() searches. The
        // path in the name keeps two cameras of the same model apart.
        list_ = captureDevices();
        std::vector<CameraDevice> out;
        for (const auto& d : list_) out.push_back({d.card + " (" + d.path + ")", false});
        return out;
    }
    // Searches the last scan and scans itself only when that list is empty. The device is not
    // opened here but in play(), so a feed can be returned for a device that then fails to open.
    std::shared_ptr<CameraFeed> openFeed(const std::string& deviceName, int w, int h, int fps) override {
        if (list_.empty()) devices();
        for (const auto& d : list_)
            if (d.card + " (" + d.path + ")" == deviceName) return std::make_shared<V4l2Feed>(deviceName, d.path, w, h, fps);
        return nullptr;
    }

private:
    std::vector<Capture> list_;
};

}  // namespace

// No device is touched yet; the first scan comes with devices() or openFeed().
std::shared_ptr<Camera> makeV4l2Camera() { return std::make_shared<V4l2Camera>(); }

}  // namespace platform

#endif  // VI_CAMERA_V4L2
