// The recording doubles' answers, which come back through the main-thread queue as a device's
// would, and the switch that puts every double in place for a test.
#include "platform/FakeServices.h"

#include "platform/Application.h"
#include "platform/MainThread.h"

namespace platform {

void FakePermissions::request(const std::string& p, std::function<void(bool)> answered) {
    requested.push_back(p);
    const bool grant = grantOnRequest.count(p) > 0;
    if (grant) granted.insert(p);
    if (answered) dispatchToMainThread([answered, grant] { answered(grant); });
}

void FakePushClient::requestIds(std::function<void(const std::string&, const std::string&)> answer) {
    if (answer) dispatchToMainThread([answer, id = userId, t = token] { answer(id, t); });
}

std::vector<CameraDevice> FakeCamera::devices() {
    if (reads++ < emptyReads) return {};
    std::vector<CameraDevice> list;
    for (const auto& d : deviceList) list.push_back({d.name, d.isFrontFacing});
    return list;
}

std::shared_ptr<CameraFeed> FakeCamera::openFeed(const std::string& deviceName, int w, int h, int fps) {
    for (const auto& d : deviceList) {
        if (d.name != deviceName) continue;
        std::shared_ptr<ui::Texture> picture = d.picture;
        if (!picture) {
            picture = std::make_shared<ui::Texture>(w > 0 ? w : 1, h > 0 ? h : 1);
            fillPattern(*picture);
        }
        auto feed = std::make_shared<PictureFeed>(deviceName, w, h, fps, [picture](int, int) { return picture; });
        feed->rotation = d.rotation;
        feed->mirrored = d.mirrored;
        feeds.push_back(feed);
        return feed;
    }
    return nullptr;
}

void FakeGalleryPicker::pickImage(const std::string& title, const std::string& mediaType,
                                  std::function<void(const std::string&)> answered) {
    requests.push_back({title, mediaType});
    std::string answer;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    if (answered) dispatchToMainThread([answered, answer] { answered(answer); });
}

FakePlatform::FakePlatform(RuntimePlatform kind) {
    installDeviceServices({urls, permissions, device, native, push, camera, gallery});
    application().reset();
    screen().reset();
    setRuntimePlatform(kind);
}

FakePlatform::~FakePlatform() {
    installDeviceServices({});
    application().reset();
    screen().reset();
    setRuntimePlatform(RuntimePlatform::Other);
}

}  // namespace platform
