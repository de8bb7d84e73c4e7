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

FakePlatform::FakePlatform(RuntimePlatform kind) {
    installDeviceServices({urls, permissions, device, native, push});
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
