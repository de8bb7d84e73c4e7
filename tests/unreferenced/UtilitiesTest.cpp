// The small tools: calls by name, pictures onto elements and the 3-D effect objects, event
// binding, the certificate check and the network state.
#include <gtest/gtest.h>

#include <openssl/x509.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "data/AppConfig.h"
#include "fleet-server/Certificates.h"
#include "platform/Reachability.h"
#include "platform/Templates.h"
#include "unreferenced/CertHandler.h"
#include "unreferenced/EventsTool.h"
#include "unreferenced/MyAndroidJS.h"
#include "unreferenced/ResourcesTool.h"
#include "unreferenced/SysTool.h"
#include "unreferenced/VeskUtil.h"
#include "unreferenced/draw/DrawTestSupport.h"

namespace reflection = platform::reflection;
using reflection::Value;

namespace {

// A type reachable by name, with a parameterless constructor.
struct OdometerProbe {
    // Static because a call by type name runs on an instance the test never sees; the record has
    // to outlive that instance and be shared by all of them.
    static inline std::vector<std::string> calls;
    void Reset() { calls.push_back("Reset"); }
    void Add(int32_t km, std::string unit) { calls.push_back("Add " + std::to_string(km) + " " + unit); }
    void Fail() { throw std::runtime_error("probe failed"); }
};

// A type without one.
struct SealedProbe {
    explicit SealedProbe(int) {}
    void Open() {}
};

// Each test that needs the probes calls this itself, so it can run alone or after the other one in
// the same process.
void registerProbes() {
    reflection::registerType<OdometerProbe>("OdometerProbe", "Fleet.Tools")
        .method("Reset", &OdometerProbe::Reset)
        .method("Add", &OdometerProbe::Add)
        .method("Fail", &OdometerProbe::Fail)
        .factory();
    // Registered without a factory, since there is no constructor without arguments to offer. The
    // type can be found by name but not created.
    reflection::registerType<SealedProbe>("SealedProbe", "Fleet.Tools").method("Open", &SealedProbe::Open);
}

// With a null output pointer, i2d_X509 allocates the buffer itself and returns its length. The
// caller owns that buffer, so the bytes are copied before OPENSSL_free releases it.
std::string der(X509* certificate) {
    unsigned char* out = nullptr;
    const int length = i2d_X509(certificate, &out);
    std::string bytes(reinterpret_cast<char*>(out), static_cast<std::size_t>(length));
    OPENSSL_free(out);
    return bytes;
}

}  // namespace

TEST(VeskUtilTest, FindsRegisteredTypesByTheirFullNameOnly) {
    registerProbes();
    EXPECT_EQ(VeskUtil::GetClass("OdometerProbe", "Fleet.Tools"), &reflection::typeOf<OdometerProbe>());
    EXPECT_EQ(VeskUtil::GetClass("Int32", "System"), &reflection::typeOf<int32_t>());
    // Near misses that must not match: an empty namespace, just the first part of it, the right
    // names in lower case, an empty class name, and a pair that was never registered.
    for (auto [className, namespaceName] : {std::pair{"OdometerProbe", ""}, std::pair{"OdometerProbe", "Fleet"},
                                            std::pair{"odometerprobe", "fleet.tools"}, std::pair{"", "Fleet.Tools"},
                                            std::pair{"system", "popen"}}) {
        SCOPED_TRACE(std::string(namespaceName) + "." + className);
        EXPECT_EQ(VeskUtil::GetClass(className, namespaceName), nullptr);
    }
}

TEST(VeskUtilTest, RunsMethodsByNameAndRaisesEveryFailure) {
    registerProbes();
    // The list is static and keeps entries from earlier runs in the same process, which would
    // break the exact comparison below.
    OdometerProbe::calls.clear();
    VeskUtil::RunMethod("OdometerProbe", "Fleet.Tools", "Reset", {});
    VeskUtil::RunMethod("OdometerProbe", "Fleet.Tools", "Add", {Value(int32_t{12}), Value(std::string("km"))});
    auto probe = std::make_shared<OdometerProbe>();
    // This overload takes an existing object, so no factory is involved.
    VeskUtil::RunMethod(Value(probe), "Add", {Value(int32_t{3}), Value(std::string("mi"))});
    EXPECT_EQ(OdometerProbe::calls, (std::vector<std::string>{"Reset", "Add 12 km", "Add 3 mi"}));

    struct Case {
        const char* name;
        std::string className, methodName;
        std::vector<Value> arguments;
    };
    // Arguments are not converted to fit: the text "12" is refused where Add expects an int32_t. A
    // missing constructor is reported in the same way as an unknown type or method.
    const Case refused[] = {
        {"no such type", "MissingProbe", "Reset", {}},
        {"no such method", "OdometerProbe", "Rewind", {}},
        {"arguments that fit no method", "OdometerProbe", "Add", {Value(std::string("12")), Value(std::string("km"))}},
        {"an argument without value", "OdometerProbe", "Add", {Value(), Value(std::string("km"))}},
        {"no parameterless constructor", "SealedProbe", "Open", {}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(VeskUtil::RunMethod(c.className, "Fleet.Tools", c.methodName, c.arguments), std::invalid_argument);
    }
    // An exception from the called method keeps its own type. std::invalid_argument derives from
    // std::logic_error, not std::runtime_error, so this check cannot be met by a refused call.
    EXPECT_THROW(VeskUtil::RunMethod("OdometerProbe", "Fleet.Tools", "Fail", {}), std::runtime_error);
    EXPECT_THROW(VeskUtil::RunMethod(Value(), "Reset", {}), std::invalid_argument);
    MyAndroidJS bridge;
    (void)bridge;
}

class ResourcesToolTest : public draw_testing::DrawFixture {};

TEST_F(ResourcesToolTest, PicturesGoToTheImageBeforeTheRawImage) {
    const std::string icon = "QOR/Icons/cursor/cursor_hand16";
    platform::Node& both = element("Both", nullptr, {0, 0}, {10, 10});
    auto& image = both.addComponent<platform::ui::Image>();
    auto& raw = both.addComponent<platform::ui::RawImage>();
    // Here the element is passed by its rect transform, further down by its node; both ways are
    // accepted.
    ResourcesTool::LoadAssetsImage(&both.rectTransform(), icon);
    ASSERT_NE(image.sprite(), nullptr);
    EXPECT_NE(image.sprite()->texture, nullptr);
    // When an element has both components, the picture goes to the Image and the RawImage stays
    // empty.
    EXPECT_EQ(raw.texture(), nullptr);

    platform::Node& rawOnly = element("Raw", nullptr, {0, 0}, {10, 10});
    auto& texture = rawOnly.addComponent<platform::ui::RawImage>();
    ResourcesTool::LoadAssetsImage(&rawOnly, icon);
    EXPECT_NE(texture.texture(), nullptr);

    // A missing resource empties them; an element with neither and no element are left alone.
    ResourcesTool::LoadAssetsImage(&both, "QOR/Icons/none");
    ResourcesTool::LoadAssetsImage(&rawOnly, "QOR/Icons/none");
    EXPECT_EQ(image.sprite(), nullptr);
    EXPECT_EQ(texture.texture(), nullptr);
    ResourcesTool::LoadAssetsImage(&element("Plain", nullptr, {0, 0}, {1, 1}), icon);
    // The cast gives the null pointer a type, which selects the overload for nodes.
    ResourcesTool::LoadAssetsImage(static_cast<platform::Node*>(nullptr), icon);
}

TEST_F(ResourcesToolTest, EffectObjectsComeFromTheirTemplates) {
    platform::Node* shadow = ResourcesTool::GetYinYing();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->name(), "Yinying");
    EXPECT_NE(shadow->findChild("Shadow"), nullptr);
    platform::Node* marker = ResourcesTool::GetCylinder();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->name(), "clickCylinder");
    // A second call builds a new object. The first one still exists, so differing addresses prove
    // that they are two.
    EXPECT_NE(ResourcesTool::GetCylinder(), marker);

    // With the resource path moved to the test fixtures the templates are not found, and both
    // getters throw instead of returning null. The fixture's TearDown puts the previous path back.
    platform::setResourcePath(std::string(VI_TEST_SOURCE_DIR) + "/tests/platform/fixtures");
    EXPECT_THROW(ResourcesTool::GetYinYing(), std::runtime_error);
    EXPECT_THROW(ResourcesTool::GetCylinder(), std::runtime_error);
}

TEST_F(ResourcesToolTest, BindingAnEventTwiceRunsBothHandlers) {
    platform::Node& target = box("Target", nullptr, {0, 0}, {50, 50});
    std::vector<std::string> ran;
    // The handlers hold a reference to the local list, so the events have to be raised before this
    // test returns.
    EventsTool::BindEvent(&target, VarnuEnum::ActionEventType::OnDown, [&](platform::ui::EventData&) { ran.push_back("first"); });
    EventsTool::BindEvent(&target, VarnuEnum::ActionEventType::OnDown, [&](platform::ui::EventData&) { ran.push_back("second"); });
    EventsTool::BindEvent(&target, VarnuEnum::ActionEventType::OnUp, [&](platform::ui::EventData&) { ran.push_back("up"); });
    // The handlers bound above still run after this call, as the check at the end shows.
    EventsTool::EventNull(&target);
    auto* trigger = target.getComponent<platform::ui::EventTrigger>();
    ASSERT_NE(trigger, nullptr);
    platform::ui::EventData data;
    // The event goes straight to the trigger, with no pointer input involved. Down runs its two
    // handlers in the order they were bound, and the one bound to OnUp stays silent.
    trigger->handleEvent(platform::ui::EventKind::Down, data);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST(CertHandlerTest, AcceptsTheStandInCertificateForItsHostOnly) {
    const auto certificates = fleet::CertificateSet::shared();
    // Makes the test authority the one to check against. Without it even the good certificate is
    // refused, as the last check of this test shows.
    AppConfig::setServerCaFile(certificates->caCertPath().string());
    const std::string good = der(certificates->certificate(fleet::CertificateFault::None));
    struct Case {
        std::string certificate, host;
        bool accepted;
    };
    const Case cases[] = {
        {good, "127.0.0.1", true},
        {good, "localhost", true},
        {good, "fleet.example", false},
        {good, "10.0.0.1", false},
        {der(certificates->certificate(fleet::CertificateFault::WrongHost)), "127.0.0.1", false},
        {der(certificates->certificate(fleet::CertificateFault::Expired)), "127.0.0.1", false},
        {der(certificates->certificate(fleet::CertificateFault::Untrusted)), "127.0.0.1", false},
        {good.substr(0, good.size() / 2), "127.0.0.1", false},
        {good + "trailing", "127.0.0.1", false},
        {"", "127.0.0.1", false},
        {good, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host + " " + std::to_string(c.certificate.size()));
        EXPECT_EQ(CertHandler(c.host).ValidateCertificate(c.certificate), c.accepted);
    }
    // Against the system's authorities the test authority is unknown.
    AppConfig::setServerCaFile("");
    EXPECT_FALSE(CertHandler("127.0.0.1").ValidateCertificate(good));
    // The server settings are process-wide, so they are put back for the tests that follow.
    AppConfig::resetServerSettings();
}

TEST(SysToolTest, ReportsTheDevicesReachability) {
    using platform::NetworkReachability;
    struct Case {
        NetworkReachability state;
        bool reachable;
        // Text expected somewhere in the console output; empty means that nothing may be printed.
        std::string console;
    };
    const Case cases[] = {
        {NetworkReachability::NotReachable, false, ""},
        {NetworkReachability::ReachableViaCarrierDataNetwork, true, "gprs-------------"},
        {NetworkReachability::ReachableViaLocalAreaNetwork, true, "wifi-------------"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        platform::setReachability(c.state);
        EXPECT_EQ(SysTool::checkNetworkState(), c.reachable);
        // Echo is switched on just for the captured call. checkNetworkState has already run by
        // then, so whatever it may print is not part of the captured text.
        platform::setConsoleEcho(true);
        ::testing::internal::CaptureStderr();
        SysTool::isNetworkAvailable();
        const std::string console = ::testing::internal::GetCapturedStderr();
        platform::setConsoleEcho(false);
        // Searching for an empty text succeeds in any output, so the silent case needs an exact
        // comparison.
        if (c.console.empty()) {
            EXPECT_EQ(console, "");
        } else {
            EXPECT_NE(console.find(c.console), std::string::npos);
        }
    }
    // Called without an expectation: the test just shows that it returns normally.
    SysTool::setNetwork();
    // Reachability and console echo are process-wide. They are set here explicitly, so later tests
    // do not depend on which case ran last.
    platform::setReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    platform::setConsoleEcho(true);
}
