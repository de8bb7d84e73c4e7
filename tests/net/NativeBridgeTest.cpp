/*
 * The tests call QorApi's static device functions and check three results of each: the value
 * returned, whether the callback ran, and what reached the log. The calls go to whichever activity
 * is installed, so a test changes the fake's fields or installs another activity before its first
 * call. The fixture's callback() counts into callbacks_, which starts at zero for each test
 * because gtest builds a new fixture object every time. Success runs the callback and logs
 * nothing; failure does not run it and falls back to a fixed answer.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/TempDataFolder.h"
#include "platform/FakeServices.h"
#include "net/QorApi.h"

namespace {

// An activity that lacks every method, as on a device without the app's native part.
class MissingActivity final : public platform::NativeActivity {
public:
    int64_t freeDiskSpaceMb() override { throw std::runtime_error("no method GetFreeDiskSpace"); }
    bool isIgnoringBatteryOptimizations() override { throw std::runtime_error("no method IsIgnoringBatteryOptimizations"); }
    bool requestIgnoreBatteryOptimizations() override {
        throw std::runtime_error("no method IgnoringBatteryOptimizations");
    }
    bool viewPdf(const std::string&) override { throw std::runtime_error("no method viewPDF"); }
    bool viewHtml(const std::string&) override { throw std::runtime_error("no method viewHtml"); }
};

}  // namespace

class NativeBridgeTest : public TempDataFolderTest {
protected:
    // The log file is picked by its day, so entries are found only while the test clock stands on
    // that day.
    std::string log() const { return logText("2024_03_20"); }
    platform::FakePlatform fake_;
    int callbacks_ = 0;
    std::function<void()> callback() {
        return [this] { ++callbacks_; };
    }
};

TEST_F(NativeBridgeTest, CallsReachTheActivity) {
    fake_.native->freeMb = 99;
    fake_.native->ignoringBatteryOptimizations = false;
    EXPECT_EQ(QorApi::GetFreeDiskSpace(), 99);
    EXPECT_FALSE(QorApi::IsIgnoringBatteryOptimizations(callback()));
    QorApi::IgnoringBatteryOptimizations(callback());
    QorApi::viewHtml("https://fleet.example/pages/safety-incident.html", callback());
    QorApi::viewPDF("/data/pdf/Standard_13_Schedule1_March_2009.pdf", callback());
    EXPECT_EQ(fake_.native->batteryRequests, 1);
    EXPECT_EQ(fake_.native->pages, std::vector<std::string>{"https://fleet.example/pages/safety-incident.html"});
    EXPECT_EQ(fake_.native->pdfs, std::vector<std::string>{"/data/pdf/Standard_13_Schedule1_March_2009.pdf"});
    // Four calls were handed a callback, but only the battery request, viewHtml and viewPDF run
    // theirs: 3.
    EXPECT_EQ(callbacks_, 3) << "IsIgnoringBatteryOptimizations does not use its callback";
    QorApi::viewPDF("/data/pdf/x.pdf");  // no callback is fine
    EXPECT_EQ(log(), "");
}

TEST_F(NativeBridgeTest, WithoutTheActivityTheFixedAnswersStand) {
    platform::DeviceServices services;
    // This activity throws from each method, so every answer checked below comes from QorApi's own
    // handling of the exception.
    services.nativeActivity = std::make_shared<MissingActivity>();
    platform::installDeviceServices(services);
    EXPECT_EQ(QorApi::GetFreeDiskSpace(), 100);
    EXPECT_TRUE(QorApi::IsIgnoringBatteryOptimizations(callback()));
    QorApi::IgnoringBatteryOptimizations(callback());
    QorApi::viewHtml("https://fleet.example/pages/safety-incident.html", callback());
    QorApi::viewPDF("/data/pdf/report.pdf", callback());
    EXPECT_EQ(callbacks_, 0);
    const std::string text = log();
    // The words "no method " before the name keep the search for IgnoringBatteryOptimizations from
    // matching inside the entry of IsIgnoringBatteryOptimizations.
    for (const char* method : {"GetFreeDiskSpace", "IsIgnoringBatteryOptimizations", "IgnoringBatteryOptimizations",
                               "viewHtml"})
        EXPECT_NE(text.find(std::string(":Error\r\n      message => std::runtime_error: no method ") + method), std::string::npos) << method;
    EXPECT_EQ(text.find("viewPDF"), std::string::npos) << "the PDF viewer's failure leaves no entry";
}

TEST_F(NativeBridgeTest, RefusalsCountAsFailures) {
    // A negative figure is treated like a throw: the caller gets 100, not -1.
    fake_.native->freeMb = -1;  // cannot tell
    fake_.native->batteryRequestResult = false;
    fake_.native->viewResult = false;
    EXPECT_EQ(QorApi::GetFreeDiskSpace(), 100);
    QorApi::IgnoringBatteryOptimizations(callback());
    QorApi::viewHtml("ftp://fleet.example/page", callback());
    QorApi::viewPDF("/elsewhere/report.pdf", callback());
    EXPECT_EQ(callbacks_, 0);
    const std::string text = log();
    EXPECT_NE(text.find("GetFreeDiskSpace: the activity cannot tell the free space"), std::string::npos);
    EXPECT_NE(text.find("IgnoringBatteryOptimizations: the activity could not ask"), std::string::npos);
    EXPECT_NE(text.find("viewHtml: the activity could not show ftp://fleet.example/page"), std::string::npos);
    // The PDF call is looked for by its file name, since a refusal there is as silent as an
    // exception.
    EXPECT_EQ(text.find("report.pdf"), std::string::npos);
}
