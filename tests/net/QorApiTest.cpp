/*
 * The tests check how QorApi's static URL fields are put together from a server base and a fixed
 * path. AppConfig holds the three bases, CurrentWebServer picks one, and ResetWebServer writes the
 * fields from that choice, so a test sets the bases and the choice first and resets last. The
 * bases come from a direct call in one test and from a configuration file in the other. All of
 * this state is static and outlives a test, which is why the fixture puts it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/AppConfig.h"
#include "data/TempDataFolder.h"
#include "platform/Engine.h"
#include "net/QorApi.h"

namespace {

// Every field the switch rebuilds, with its path.
std::vector<std::pair<const std::string*, std::string>> rebuiltFields() {
    // The entries point at the static fields instead of copying them, so reading through the
    // pointer after a switch gives the rebuilt text.
    return {
        {&QorApi::downloadTablesUrl, "/api/appapi/getsynchrodownloadtables"},
        {&QorApi::downloadDataUrl, "/api/appapi/getsynchrodata"},
        {&QorApi::uploadTablesUrl, "/api/appapi/getsynchrouploadtables"},
        {&QorApi::uploadDataUrl, "/api/appapi/postsynchrodata"},
        {&QorApi::downloadDataUrl2, "/api/appapi/getsynchrodata2"},
        {&QorApi::downloadDataUrl4, "/api/appapi/getsynchrodata4"},
        {&QorApi::downloadDataUrl5, "/api/appapi/getsynchrodata5"},
        {&QorApi::gethistoryNotesDataUrl, "/api/appapi/getsynchrodatanotes"},
        {&QorApi::configUrl, "/api/appapi/getappconfig"},
        {&QorApi::loginUrl, "/api/appapi/applogin"},
        {&QorApi::getInspItemsUrl, "/api/inspreport/getInspItems"},
        {&QorApi::exportPdfUrl, "/api/appapi/getexportedpdf"},
        {&QorApi::getOdometerAndHourUrl, "/api/appapi/getOdometerAndHour"},
        {&QorApi::setOdometerAndHourUrl, "/api/appapi/setOdometerAndHour"},
        {&QorApi::setUserTokenUrl, "/api/appapi/setUserToken"},
        {&QorApi::setUserAppVersionUrl, "/api/appapi/setUserAppVersion"},
        {&QorApi::getLateAppVersionUrl, "/api/appapi/getLateAppVersion"},
        {&QorApi::getBookingListUrl, "/api/appapi/getlistbooking"},
        {&QorApi::addBookingUrl, "/api/appapi/addbooking"},
        {&QorApi::delBookingUrl, "/api/appapi/delbooking"},
        {&QorApi::addProblemUrl, "/api/appapi/addproblem"},
        {&QorApi::downloadAttachDataUrl, "/Attachments/"},
        {&QorApi::downloadPDFAttachDataUrl, "/"},
        {&QorApi::uploadAttachmentDataUrl, "/api/appapi/postattachdata"},
        {&QorApi::uploadProblemAttachmentDataUrl, "/api/appapi/postproblemattachdata"},
        {&QorApi::getcheckoutDataUrl, "/api/appapi/getcheckoutvehicles"},
        {&QorApi::setcheckoutDataUrl, "/api/appapi/postcheckoutvehicles"},
        {&QorApi::systimeUrl, "/api/appapi/getsyncdate"},
    };
}

}  // namespace

class QorApiTest : public TempDataFolderTest {
protected:
    void SetUp() override {
        TempDataFolderTest::SetUp();
        // The engine is made before the node, and api_ points at a component on that node, so
        // TearDown uses api_ before it lets the engine go.
        engine_ = std::make_unique<platform::Engine>();
        api_ = &platform::createNode("Host").addComponent<QorApi>();
    }
    void TearDown() override {
        // ResetWebServer builds from the settings and the choice, so both are restored before it
        // runs. Otherwise the next test would start with this test's URLs and fail its check of
        // the built-in base.
        AppConfig::resetServerSettings();
        QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_Production;
        api_->ResetWebServer();
        engine_.reset();
        TempDataFolderTest::TearDown();
    }

    std::unique_ptr<platform::Engine> engine_;
    QorApi* api_ = nullptr;
};

TEST_F(QorApiTest, TheSwitchRebuildsEveryUrlOnTheChosenBase) {
    // The count is pinned so that a row dropped from the list fails here and does not just go
    // unchecked.
    ASSERT_EQ(rebuiltFields().size(), 28u);
    // Before anything switched: production, on the built-in base.
    for (const auto& [field, path] : rebuiltFields()) EXPECT_EQ(*field, "https://fleet.invalid" + path);
    EXPECT_EQ(QorApi::exportPdfUrl1, "https://fleet.invalid/api/inspreport/exportPdf");

    // The three bases, in the order production, test, local, all differ, so picking the wrong one
    // cannot pass.
    AppConfig::setServerBases("https://prod.example:443", "https://test.example", "https://127.0.0.1:50443");
    const struct {
        QorApi::WEB_SERVER server;
        const char* base;
    } cases[] = {
        {QorApi::WEB_SERVER::SERVER_TestRemote, "https://test.example"},
        {QorApi::WEB_SERVER::SERVER_TestLocal, "https://127.0.0.1:50443"},
        {QorApi::WEB_SERVER::SERVER_Production, "https://prod.example:443"},
    };
    // Production comes last, so it is reached by switching back from a test server and not just
    // found as the starting state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        QorApi::CurrentWebServer = c.server;
        api_->ResetWebServer();
        for (const auto& [field, path] : rebuiltFields()) EXPECT_EQ(*field, c.base + path);
        // A second reset would show up a rebuild that adds to the old text instead of replacing
        // it.
        const auto before = QorApi::loginUrl;
        api_->ResetWebServer();
        EXPECT_EQ(QorApi::loginUrl, before) << "the same choice gives the same table";
        EXPECT_EQ(QorApi::exportPdfUrl1, "https://fleet.invalid/api/inspreport/exportPdf") << "never rebuilt";
    }
    // The enumerators' numbers are pinned too, so reordering them fails here.
    EXPECT_EQ(static_cast<int>(QorApi::WEB_SERVER::SERVER_TestRemote), 1);
    EXPECT_EQ(static_cast<int>(QorApi::WEB_SERVER::SERVER_TestLocal), 2);
}

TEST_F(QorApiTest, TheBasesComeFromTheDeploymentSettings) {
    EXPECT_EQ(AppConfig::localServerBase(), "https://127.0.0.1:8443") << "the stand-in server's loopback address";
    // The certificate file has to exist before Load, which refuses a missing one. The setting
    // names it as plain "ca.pem", and it is looked up beside the configuration file, hence
    // conf/ca.pem below.
    writeFile(root() + "conf/ca.pem", "-----BEGIN CERTIFICATE-----\n");
    writeFile(root() + "conf/app.conf",
              "server_production = https://fleet.example.org\n"
              "server_test = https://fleet-test.example.org:8443\n"
              "server_local = https://localhost:9443\n"
              "server_ca_file = ca.pem\n");
    // Load returns the reason for a refusal, so an empty string means the file was accepted.
    ASSERT_EQ(AppConfig::Load(root() + "conf/app.conf"), "");
    EXPECT_EQ(AppConfig::serverCaFile(), root() + "conf/ca.pem");
    QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_TestRemote;
    api_->ResetWebServer();
    EXPECT_EQ(QorApi::systimeUrl, "https://fleet-test.example.org:8443/api/appapi/getsyncdate");
    QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_Production;
    api_->ResetWebServer();
    EXPECT_EQ(QorApi::downloadAttachDataUrl, "https://fleet.example.org/Attachments/");

    // A refused file changes none of them.
    const struct {
        const char* line;
        const char* reason;
    } refused[] = {
        {"server_production = http://fleet.example.org", "server_production must be https://"},
        {"server_test = https://fleet.example.org/", "server_test must be https://"},
        {"server_local = https://fleet.example.org/api", "server_local must be https://"},
        {"server_local = https://", "server_local must be https://"},
        {"server_ca_file = missing.pem", "cannot read the certificate file"},
    };
    // Each bad file starts with a valid production base, followed by the faulty line. The old
    // production base must survive, which shows that a file is taken whole or not at all. A base
    // ending in a slash is among the refused, and the paths bring their own leading slash.
    for (const auto& r : refused) {
        writeFile(root() + "conf/bad.conf", std::string("server_production = https://other.example\n") + r.line + "\n");
        EXPECT_NE(AppConfig::Load(root() + "conf/bad.conf").find(r.reason), std::string::npos) << r.line;
        EXPECT_EQ(AppConfig::productionServerBase(), "https://fleet.example.org") << r.line;
    }
}
