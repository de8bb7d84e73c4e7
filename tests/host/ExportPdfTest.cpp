// The report PDF export against the stand-in fleet server.
#include <chrono>
#include <thread>

#include "SceneTestSupport.h"
#include "data/AppConfig.h"
#include "fleet-server/DemoData.h"
#include "fleet-server/FleetServer.h"
#include "net/QorApi.h"

namespace {

constexpr const char* kExportError = "exportPdfUrl error,Please retry a later";

}  // namespace

// Each test gets its own server, filled with demo data, and a scene from which ExportPdf is
// called. The server is real enough to need wall-clock time, while the scene advances by frames.
class ExportPdfTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        server_ = std::make_unique<fleet::FleetServer>();
        server_->clock().set("2024-03-20 10:20:30");
        // The model is seeded before the server starts, so no request can meet an empty fleet.
        fleet::seedDemoFleet(server_->model());
        server_->start();
        // The address is known once the server has started. It goes in as the third base, which
        // the SERVER_TestLocal choice below makes the app use; the other two are placeholder
        // hosts.
        AppConfig::setServerBases("https://fleet.invalid", "https://fleet-test.invalid", server_->baseUrl());
        AppConfig::setServerCaFile(server_->caCertPath().string());
        QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_TestLocal;
        load("ProbeA");
        frames().frames(1);  // the host's pass refreshes the network status
    }

    void TearDown() override {
        // Stepper and engine go first, while the server still exists, so that no routine is left
        // using it. The static server settings are then put back for later tests.
        stepper_.reset();
        engine_.reset();
        server_->stop();
        server_.reset();
        AppConfig::resetServerSettings();
        QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_Production;
        SceneTest::TearDown();
    }

    std::string reportId() const {
        const auto rows = server_->model().rows("inspection_report");
        const auto& id = rows.front().at("inspectionid");
        // The id may be stored as a string or a number. dump() on a string would add quotes, so a
        // string is taken as it is.
        return id.is_string() ? id.get<std::string>() : id.dump();
    }

    struct Outcome {
        std::optional<int> result;
        std::string toast;
        // -1 is a value no finished export leaves here, so an unfilled outcome cannot pass for a
        // released spinner.
        int loading = -1;
    };
    // Runs the export and the frames it needs (the transfers need real time as well).
    Outcome exportPdf(const std::string& id) {
        Outcome outcome;
        scene()->ExportPdf(id, [&outcome](std::any value) { outcome.result = std::any_cast<int>(value); });
        // On a timeout the loop ends with result still empty, so the caller's comparison fails
        // instead of the test hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!outcome.result && std::chrono::steady_clock::now() < deadline) {
            frames().frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        outcome.toast = toast();
        outcome.loading = UnDestoryWrapper::_loadingCount;
        return outcome;
    }

    std::unique_ptr<fleet::FleetServer> server_;
};

TEST_F(ExportPdfTest, StoresTheServersPdfInTheReportFolderAndOpensIt) {
    const std::string id = reportId();
    const Outcome outcome = exportPdf(id);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.toast, "PDF download success.");
    EXPECT_EQ(outcome.loading, 0);
    const std::string path = root() + "inspectionreport/report_" + id + ".pdf";
    // rfind with position 0 can match only at the start, so this checks that the file begins with
    // the PDF signature.
    EXPECT_EQ(readFile(path).rfind("%PDF", 0), 0u);
    EXPECT_EQ(fake_->native->pdfs, std::vector<std::string>{path});
    EXPECT_NE(appLogText().find(path), std::string::npos);
    const auto posts = server_->log().forEndpoint("getexportedpdf");
    // Stops the test here if the count is wrong, since posts[0] below needs an entry.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, id);
}

TEST_F(ExportPdfTest, OfflineAnswersZeroWithoutARequest) {
    platform::setReachability(platform::NetworkReachability::NotReachable);
    frames().frames(1);
    const Outcome outcome = exportPdf(reportId());
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.toast, "The current operation requires Internet.");
    EXPECT_EQ(outcome.loading, 0);
    EXPECT_TRUE(server_->log().forEndpoint("getexportedpdf").empty());
}

TEST_F(ExportPdfTest, RefusedExportShowsTheServersMessage) {
    const Outcome outcome = exportPdf("999999999");
    EXPECT_EQ(outcome.result, 0);
    EXPECT_FALSE(outcome.toast.empty());
    // The server's wording is left open; it just must not be the app's generic error.
    EXPECT_NE(outcome.toast, kExportError);
    EXPECT_EQ(outcome.loading, 0);
    EXPECT_TRUE(fake_->native->pdfs.empty());
}

TEST_F(ExportPdfTest, FailedDownloadAnswersZero) {
    // The fault sits on the file download, not on the export request, so the export itself
    // succeeds and the second transfer fails.
    server_->faults().script("ExportedPdf", fleet::Fault::httpStatus(500));
    const Outcome outcome = exportPdf(reportId());
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.toast, "PDF download failed.");
    EXPECT_EQ(outcome.loading, 0);
    EXPECT_TRUE(fake_->native->pdfs.empty());
}

TEST_F(ExportPdfTest, RepliesOfNoKnownShapeAreReportedAndReleaseTheSpinner) {
    struct Case {
        fleet::Fault fault;
        const char* toast;
    };
    // Each reply breaks one expectation: no body, an error status, an array instead of an object,
    // ret as text, an empty or null pdf, a null msg. The empty body has a toast of its own; the
    // rest share the generic error.
    const Case cases[] = {
        {fleet::Fault::emptyBody(), "PDF generate failed."},
        {fleet::Fault::httpStatus(500), kExportError},
        {fleet::Fault::body("[1, 2]"), kExportError},
        {fleet::Fault::body("{\"ret\": \"true\", \"pdf\": \"ExportedPdf/a.pdf\"}"), kExportError},
        {fleet::Fault::body("{\"ret\": true, \"pdf\": \"\"}"), kExportError},
        {fleet::Fault::body("{\"ret\": true, \"pdf\": null}"), kExportError},
        {fleet::Fault::body("{\"ret\": false, \"msg\": null}"), kExportError},
        // Only a bare file name is stored, inside the report-PDF folder.
        {fleet::Fault::body("{\"ret\": true, \"pdf\": \"ExportedPdf/..\"}"), kExportError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast);
        server_->faults().script("getexportedpdf", c.fault);
        const Outcome outcome = exportPdf(reportId());
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.toast, c.toast);
        EXPECT_EQ(outcome.loading, 0);
    }
    EXPECT_TRUE(fake_->native->pdfs.empty());
    // None of these replies may lead to a download attempt.
    EXPECT_TRUE(server_->log().forEndpoint("ExportedPdf").empty());
}

TEST_F(ExportPdfTest, LeavingTheSceneDropsTheRequestWithoutCallback) {
    // The reply is held back 300 ms so that the scene is left while the request is pending. The
    // 800 ms watched below leave time for a late callback to show itself.
    server_->faults().script("getexportedpdf", fleet::Fault::delayed(std::chrono::milliseconds(300)));
    bool called = false;
    scene()->ExportPdf(reportId(), [&called](std::any) { called = true; });
    scene()->NavigationTo("ProbeB");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < deadline) {
        frames().frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
}
