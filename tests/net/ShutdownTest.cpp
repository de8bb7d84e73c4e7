// A request whose name lookup never returns must not hold up whoever lets go of it: the quit,
// a scene that stops its routines, or its own time-out.
//
// The system resolver cannot be pointed at a server that swallows queries from a test (its
// configuration is the machine's, and the app's libcurl resolves with getaddrinfo in a thread
// of its own, without a DNS server option), so this executable puts its own getaddrinfo in
// front of the C library's: one host name blocks, as a lookup of an unreachable server does,
// until the test lets it go; every other name is resolved as usual.
#include <dlfcn.h>
#include <netdb.h>

#include <any>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "data/TempDataFolder.h"
#include "net/HttpUtil.h"
#include "net/WebRequest.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/FrameStepper.h"
#include "platform/Node.h"

namespace {

const char* const kSilentHost = "silent-resolver.fleet.test";

std::mutex gLookupMutex;
std::condition_variable gLookupRelease;
bool gReleased = false;
std::atomic<int> gLookupsEntered{0};
std::atomic<int> gLookupsInside{0};

using GetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
    if (node && std::strcmp(node, kSilentHost) == 0) {
        ++gLookupsEntered;
        ++gLookupsInside;
        {
            std::unique_lock lock(gLookupMutex);
            // Bounded, so that a broken test cannot keep the process alive.
            gLookupRelease.wait_for(lock, std::chrono::seconds(10), [] { return gReleased; });
        }
        --gLookupsInside;
        return EAI_AGAIN;
    }
    static const auto next = reinterpret_cast<GetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(node, service, hints, result);
}

namespace {

class LookupOwner : public platform::Component {};

class ShutdownTest : public TempDataFolderTest {
protected:
    void SetUp() override {
        TempDataFolderTest::SetUp();
        std::lock_guard lock(gLookupMutex);
        gReleased = false;
    }
    void TearDown() override {
        releaseLookups();
        stepper_.reset();
        engine_.reset();
        WebRequest::setTimeoutScale(1.0);
        TempDataFolderTest::TearDown();
    }

    void startEngine() {
        engine_ = std::make_unique<platform::Engine>();
        stepper_ = std::make_unique<platform::FrameStepper>(*engine_, 1.0 / 60.0, clock_.unixMs());
        owner_ = &platform::createNode("Owner").addComponent<LookupOwner>();
    }

    // Frames, a millisecond of real time apart, until done() or the real-time limit.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            stepper_->frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Lets the blocked lookups return and waits until they have, so that no resolver thread
    // outlives the test.
    static void releaseLookups() {
        {
            std::lock_guard lock(gLookupMutex);
            gReleased = true;
        }
        gLookupRelease.notify_all();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (gLookupsInside > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the thread's own clean-up
    }

    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<platform::FrameStepper> stepper_;
    LookupOwner* owner_ = nullptr;
};

}  // namespace

TEST_F(ShutdownTest, LettingGoOfARequestInItsNameLookupDoesNotWaitForIt) {
    enum class Way { TearDownTheEngine, StopTheOwnersRoutines, ItsTimeOut };
    const struct {
        const char* what;
        Way way;
    } cases[] = {
        {"the app quits", Way::TearDownTheEngine},
        {"its owner stops its routines", Way::StopTheOwnersRoutines},
        {"its time-out comes first", Way::ItsTimeOut},
    };
    // A waiting clean-up lasts as long as the blocked lookup (10 s here); the bound leaves a
    // loaded machine room and still tells the two apart.
    const auto bound = std::chrono::milliseconds(5000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(gLookupMutex);
            gReleased = false;
        }
        startEngine();
        WebRequest::setTimeoutScale(c.way == Way::ItsTimeOut ? 0.005 : 1.0);  // 60 s is 300 ms
        auto reply = std::make_shared<std::string>();
        const int entered = gLookupsEntered;
        owner_->startRoutine(HttpUtil::getDataSync(std::string("https://") + kSilentHost + "/api/appapi/getsyncdate",
                                                   [reply](std::any r) { *reply = std::any_cast<std::string>(r); }));
        ASSERT_TRUE(runUntil([&] { return gLookupsEntered > entered; }, std::chrono::seconds(5)))
            << "the lookup has started";

        const auto began = std::chrono::steady_clock::now();
        switch (c.way) {
        case Way::TearDownTheEngine:
            stepper_.reset();
            engine_.reset();
            break;
        case Way::StopTheOwnersRoutines:
            owner_->stopAllRoutines();
            stepper_->frames(1);
            EXPECT_EQ(WebRequest::runningCount(), 0);
            break;
        case Way::ItsTimeOut:
            EXPECT_TRUE(runUntil([&] { return !reply->empty(); }, std::chrono::seconds(5)));
            EXPECT_EQ(*reply, "3");
            break;
        }
        const auto took = std::chrono::steady_clock::now() - began;
        EXPECT_LT(took, c.way == Way::ItsTimeOut ? bound + std::chrono::milliseconds(300) : bound)
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_EQ(gLookupsInside, 1) << "the lookup is still blocked: nothing waited for it";
        if (c.way != Way::ItsTimeOut) {
            EXPECT_TRUE(reply->empty()) << "an abandoned request answers nothing";
        }

        releaseLookups();
        stepper_.reset();
        engine_.reset();
    }
}
