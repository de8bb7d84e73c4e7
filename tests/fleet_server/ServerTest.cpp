// The server as a whole: loopback binding, plain HTTP, the request log, the store file,
// the command line, the control endpoint, the demo fleet and the large data set.
#include "FleetServerFixture.h"

#include "fleet-server/CommandLine.h"
#include "fleet-server/DemoData.h"

#include <filesystem>
#include <set>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the server in two ways: inside the test process, where the model, clock and log can be
// reached directly, and as a spawned program seen only through its output, its HTTP replies and
// its exit status. The in-process tests change the model or clock and then look at the effect over
// HTTP, or the other way round. The spawned ones share a pipe reader and a guard that ends the
// child process. The last two tests fill the model with demo or generated rows and check that
// these fit together and download correctly.
extern char** environ;

namespace fleet::test {
namespace {

class ServerTest : public FleetServerTest {};

// The host is checked in start(), not in the constructor: the constructor stands outside
// EXPECT_THROW, so it has to accept a bad host. An empty host is refused too and does not fall
// back to a default.
TEST(ServerBindingTest, ListensOnLoopbackOnly) {
    for (const char* host : {"0.0.0.0", "192.168.1.20", "example.org", ""}) {
        ServerOptions options;
        options.host = host;
        FleetServer server(options);
        EXPECT_THROW(server.start(), std::invalid_argument) << host;
    }
    for (const char* host : {"127.0.0.1", "::1", "localhost"}) {
        ServerOptions options;
        options.host = host;
        options.https = false;
        FleetServer server(options);
        server.start();
        EXPECT_GT(server.port(), 0);
        EXPECT_EQ(server.baseUrl(), std::string("http://") + (std::string(host) == "::1" ? "[::1]" : host) + ":" +
                                        std::to_string(server.port()));
        EXPECT_EQ(ApiClient(server).get(ApiClient::app("getsynchrouploadtables")).status, 200) << host;
    }
}

TEST(ServerBindingTest, HttpsBaseAddressAndARestartOnAnotherPort) {
    FleetServer server;
    server.start();
    // rfind with position 0 can match only at the start, so this is a prefix test; the port after
    // it is not known in advance.
    EXPECT_EQ(server.baseUrl().rfind("https://127.0.0.1:", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(server.caCertPath()));
    server.stop();
    EXPECT_FALSE(server.running());
    server.start();
    // The client is made after the second start(), so it takes its address from the server as it
    // runs now.
    EXPECT_EQ(ApiClient(server).get(ApiClient::app("getsyncdate")).status, 200);
}

// Sends three requests and reads them back in order of arrival. The clock moves five seconds
// between the first and the second, so their server times are 09:00:00 and 09:00:05.
TEST_F(ServerTest, TheRequestLogKeepsRequestsAsTheyArrived) {
    auto c = client();
    c.post(ApiClient::app("getOdometerAndHour"), "101", {{"Expect", ""}});
    server().clock().advance(5);
    c.post(ApiClient::app("applogin"), R"({"account":"driver1","password":"x"})");
    c.get("/api/appapi/getcheckoutvehicles");

    // A copy of the entries, so clearing the log at the end does not disturb it.
    const auto log = server().log().entries();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/api/appapi/getOdometerAndHour");
    EXPECT_EQ(log[0].endpoint, "getOdometerAndHour");
    EXPECT_EQ(log[0].body, "101");
    EXPECT_EQ(log[0].header("content-type"), kJsonType);
    EXPECT_FALSE(log[0].hasHeader("Authorization"));
    EXPECT_TRUE(log[0].tls);
    EXPECT_EQ(log[0].serverTime, kStart);
    // The body is also kept parsed, so fields can be read without parsing it again.
    EXPECT_EQ(log[1].json->at("account"), "driver1");
    EXPECT_EQ(log[1].serverTime, "2024-05-20 09:00:05");
    EXPECT_LT(log[0].seq, log[1].seq);
    // Paths the app has no caller for are answered 404 and logged like the rest.
    EXPECT_EQ(log[2].status, 404);
    // The login is already logged, so the wait for one entry is met at once; the second is only an
    // upper limit.
    EXPECT_TRUE(server().log().waitFor("applogin", 1, std::chrono::seconds(1)));
    server().log().clear();
    EXPECT_EQ(server().log().size(), 0u);
}

// Works on the model directly, without starting either server. The process id in the file name
// keeps test runs at the same time apart, and removing the file first drops one left by an earlier
// process with the same id.
TEST(ServerStoreTest, AStoreFileKeepsRowsFilesAndSettingsAcrossRuns) {
    const auto path = std::filesystem::temp_directory_path() / ("fleet-store-" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::remove(path);
    {
        ServerOptions options;
        options.storePath = path.string();
        FleetServer server(options);
        server.model().upsertRow("vehicle", completeRow("vehicle", {{"vehicleid", 7}, {"qorguid", "v-7"}}));
        server.model().putFile(FileKind::Attachment, "aphoto.jpg", "bytes");
        server.model().setDownloadTables({"vehicle"});
    }
    {
        ServerOptions options;
        options.storePath = path.string();
        FleetServer server(options);
        // One row, one file and one setting are checked, as each is stored through a different
        // call of the model.
        EXPECT_EQ(server.model().rows("vehicle").at(0)["vehicleid"], 7);
        EXPECT_EQ(server.model().file(FileKind::Attachment, "aphoto.jpg"), "bytes");
        EXPECT_EQ(server.model().downloadTables(), std::vector<std::string>{"vehicle"});
    }
    std::filesystem::remove(path);
}

TEST(CommandLineTest, OptionsOfTheStandaloneProgram) {
    // Options with a value take the next argument and flags such as --demo and --http stand alone;
    // mixing them shows that neither kind swallows its neighbour.
    CommandLine cl = parseCommandLine({"--demo", "--port", "8443", "--http", "--data", "fleet.sqlite", "--cert-dir",
                                       "certs", "--generate-items", "10000", "--time", "2024-05-20 09:00:00",
                                       "--demo-file", "fleet.json"});
    EXPECT_TRUE(cl.error.empty()) << cl.error;
    EXPECT_TRUE(cl.demo);
    EXPECT_EQ(cl.server.port, 8443);
    EXPECT_FALSE(cl.server.https);
    EXPECT_EQ(cl.server.storePath, "fleet.sqlite");
    EXPECT_EQ(cl.server.certDir, "certs");
    EXPECT_EQ(cl.generateItems, 10000u);
    EXPECT_EQ(cl.time, "2024-05-20 09:00:00");
    EXPECT_EQ(cl.server.demoFile, "fleet.json");
    // Without --demo-file the path stays empty.
    EXPECT_TRUE(parseCommandLine({}).server.demoFile.empty());
    EXPECT_TRUE(cl.server.control);
    EXPECT_EQ(cl.server.host, "127.0.0.1");

    EXPECT_FALSE(parseCommandLine({"--no-control"}).server.control);
    // Mistakes are reported through the error text, not by an exception. The cases are a missing
    // value, a port that is no number, a port above 65535, item counts below and above the
    // accepted range, an unreadable time and an unknown option. The first entry spells out its
    // type because the list's element type is deduced from it; bare braces cannot supply one.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--port"}, {"--port", "http"}, {"--port", "70000"}, {"--generate-items", "0"},
          {"--generate-items", "2000000"}, {"--time", "tomorrow"}, {"--demo-file"}, {"--verbose"}})
        EXPECT_FALSE(parseCommandLine(bad).error.empty()) << bad[0];
}

// Reads lines from fd until count lines arrived or ten seconds passed.
std::vector<std::string> readLines(int fd, std::size_t count) {
    std::vector<std::string> lines;
    // Holds the start of a line whose end has not arrived yet. Text still here when reading stops
    // is not returned.
    std::string pending;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop look at the deadline again. A timeout and an
        // interrupted poll both just try once more.
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[512];
        const ssize_t n = read(fd, buf, sizeof buf);
        // Zero means the writing end is closed, so no more lines can come.
        if (n <= 0) break;
        pending.append(buf, static_cast<std::size_t>(n));
        // One read may bring several lines or part of one: "a\nb\nc" yields a and b and leaves c
        // pending. The result can therefore hold more than count lines.
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1))
            lines.push_back(pending.substr(0, nl));
    }
    return lines;
}

// The program a test started, stopped with SIGTERM on every way out of the test.
struct Child {
    // Zero means there is nothing to stop. The check matters, since kill() with 0 would signal the
    // whole process group, this test included.
    pid_t pid = 0;
    // The raw value from waitpid(), to be read with WIFEXITED and WEXITSTATUS; -1 until the child
    // has been waited for.
    int status = -1;
    // Can be called again: the first call clears pid after the wait, so the destructor does not
    // signal an id the system may have given to another process. Later calls return the stored
    // status.
    int stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
            pid = 0;
        }
        return status;
    }
    ~Child() { stop(); }
};

// Starts the real program, takes its address and CA file from the first two lines it prints, signs
// in over verified TLS and then ends it with SIGTERM.
TEST(ProgramTest, DemoStartsOnLoopbackAndPrintsItsBaseAddress) {
    // The program is built next to this test in the build tree.
    const auto program =
        std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "tools/fleet-server/fleet-server";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "no program at " << program;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes into the pipe, and its copy of the reading end is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string path = program.string();
    // posix_spawn takes pointers to non-const char and finds the end of the list by the null
    // pointer. The path string has to outlive the call.
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--demo"), nullptr};
    Child child;
    ASSERT_EQ(posix_spawn(&child.pid, path.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the writing end open, a child that died early would not show as end
    // of input, and readLines would sit out its ten seconds.
    close(out[1]);

    const auto lines = readLines(out[0], 2);
    close(out[0]);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("https://127.0.0.1:", 0), 0u) << lines[0];
    ASSERT_EQ(lines[1].rfind("CA certificate: ", 0), 0u) << lines[1];
    // 16 is the length of "CA certificate: ", which the assertion above has just confirmed.
    const std::string ca = lines[1].substr(16);
    httplib::Client c(lines[0]);
    c.set_ca_cert_path(ca);
    // The login succeeds only if the server's certificate checks out against the CA file the
    // program named.
    c.enable_server_certificate_verification(true);
    const auto login = c.Post("/api/appapi/applogin", R"({"account":"driver1","password":"driver123"})", kJsonType);
    // Without a response the result is empty, so this has to hold before it is dereferenced.
    ASSERT_TRUE(login) << httplib::to_string(login.error());
    EXPECT_EQ(parseJson(login->body)["success"], true);

    // Stopped by hand here, ahead of the destructor, because the exit status and the removed
    // certificate file can be checked only once the program has ended.
    const int status = child.stop();
    // WIFEXITED is false for a process killed by a signal, so the program must catch SIGTERM and
    // return 0 itself.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Its temporary certificates went with it.
    EXPECT_FALSE(std::filesystem::exists(ca));
}

TEST(ProgramTest, AMissingDemoFileStopsItBeforeItServes) {
    const auto program =
        std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "tools/fleet-server/fleet-server";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "no program at " << program;
    // This path is never created; the process id makes a clash with an existing file unlikely.
    const std::string missing =
        (std::filesystem::temp_directory_path() / ("fleet-demo-missing-" + std::to_string(::getpid()) + ".json")).string();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Standard error joins the same pipe, so the message is caught on either stream and a stray
    // line beside it can be noticed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--demo"), const_cast<char*>("--demo-file"),
                    const_cast<char*>(missing.c_str()), nullptr};
    Child child;
    ASSERT_EQ(posix_spawn(&child.pid, path.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);

    const auto lines = readLines(out[0], 1);
    close(out[0]);
    // More than one line would mean that something else was printed along with the error.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "fleet-server: demo fleet file " + missing + ": cannot be read");
    // It said why and ends on its own.
    waitpid(child.pid, &child.status, 0);
    // The child has been waited for, so the destructor must not signal this id any more.
    child.pid = 0;
    EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 1);
}

// Runs the fixture with the control endpoint on, so its tests can steer the server over HTTP.
class ControlEndpointTest : public FleetServerTest {
protected:
    static ServerOptions withControl() {
        ServerOptions o;
        o.control = true;
        return o;
    }
    ControlEndpointTest() : FleetServerTest(withControl()) {}
};

// Changes the server through /control requests and checks the effect through app requests or the
// model. The steps build on one another: the log count near the end depends on how many app
// requests came before it.
TEST_F(ControlEndpointTest, ScriptsFaultsClockTablesAndSettingsFromOutside) {
    auto c = client();
    EXPECT_EQ(c.post("/control/faults", R"({"endpoint":"getsyncdate","kind":"status","status":502,"count":1})").status, 200);
    // An unknown kind is a client error.
    EXPECT_EQ(c.post("/control/faults", R"({"kind":"explode"})").status, 400);
    // Uses up the fault, whose count is 1, so the next getsyncdate below gets its normal answer.
    EXPECT_EQ(c.get(ApiClient::app("getsyncdate")).status, 502);

    EXPECT_EQ(c.post("/control/clock", R"({"now":"2024-06-01 12:00:00"})").json()["now"], "2024-06-01 12:00:00");
    // Advancing starts from the time just set: 12:00:00 plus 30 seconds.
    EXPECT_EQ(c.post("/control/clock", R"({"advanceSeconds":30})").json()["now"], "2024-06-01 12:00:30");
    EXPECT_EQ(c.get(ApiClient::app("getsyncdate")).body, "\"2024-06-01 12:00:30\"");

    EXPECT_EQ(c.post("/control/tables/vehicle", R"([{"vehicleid":9,"qorguid":"v-9"}])").json()["rows"], 1);
    const Json rows = c.get("/control/tables/vehicle").json();
    EXPECT_EQ(rows[0]["vehicleid"], 9);
    EXPECT_TRUE(rows[0].contains("defaulttemplateid"));  // completed to the table's columns

    EXPECT_EQ(c.post("/control/settings", R"({"refuseUploads":["vehicle"],"odometerReplyForm":"vehicle"})").status, 200);
    // The setting was posted over HTTP and is read from the model in this process: both work on
    // the same state.
    EXPECT_TRUE(model().uploadRefused("vehicle"));
    EXPECT_EQ(model().odometerReplyForm(), OdometerReplyForm::VehicleObject);

    c.post(ApiClient::app("setUserToken"), R"({"faccount":"driver1","ftoken":"","type":1})");
    EXPECT_EQ(c.get("/control/posts?endpoint=setUserToken").json().size(), 1u);
    // Control requests are not part of the log of what the app sent.
    const Json log = c.get("/control/log").json();
    // Two getsyncdate requests and one setUserToken; the failed one is logged first, with the name
    // of its fault.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0]["status"], 502);
    EXPECT_EQ(log[0]["fault"], "status");

    // Reset empties the log, and with demo set it also fills in the demo fleet.
    EXPECT_EQ(c.post("/control/reset", R"({"demo":true})").status, 200);
    EXPECT_EQ(c.get("/control/log").json().size(), 0u);
    EXPECT_GT(model().rowCount("vehicle"), 5u);
}

// Follows the references between the demo tables, so that a row pointing at nothing fails here and
// not in a test that relies on the fleet.
TEST_F(ServerTest, TheDemoFleetHangsTogether) {
    seedDemoFleet(model());
    auto c = client();
    for (const auto& account : demoAccounts()) {
        const Json reply =
            c.post(ApiClient::app("applogin"), Json{{"account", account.account}, {"password", account.password}}.dump()).json();
        // These two accounts have the right password and must still be refused.
        const bool blocked = account.account == "locked1" || account.account == "inactive1";
        EXPECT_EQ(reply["success"], !blocked) << account.account;
    }

    // Every downloaded row carries a unique key and every column of its table.
    for (const auto& table : phoneDownloadTables()) {
        std::set<std::string> keys;
        for (const auto& row : model().rows(table)) {
            ASSERT_TRUE(row["qorguid"].is_string()) << table;
            // insert() reports false for a key already in the set, so a duplicate within a table
            // fails; the set starts afresh for each table.
            EXPECT_TRUE(keys.insert(row["qorguid"].get<std::string>()).second) << table;
            EXPECT_EQ(row.size(), tableColumns(table)->size()) << table;
        }
    }

    // Units: each has its name, category, department and templates; trailers and power units both exist.
    int trailers = 0, powerUnits = 0;
    for (const auto& v : model().rows("vehicle")) {
        const Json id = v["vehicleid"];
        ASSERT_TRUE(model().findRow("devices", "id", id)) << id;
        const auto category = model().findRow("vehicle_category", "vehicleid", id);
        ASSERT_TRUE(category) << id;
        (category->at("categoryid").get<int>() > 0 ? powerUnits : trailers)++;
        EXPECT_TRUE(model().findRow("category", "id", category->at("categoryid")));
        EXPECT_TRUE(model().findRow("department", "id", model().findRow("vehicle_department", "vehicleid", id)->at("departmentid")));
        const auto links = model().rowsWhere("vehicle_template", "vehicleid", id);
        ASSERT_FALSE(links.empty()) << id;
        EXPECT_TRUE(model().findRow("inspection_template", "templateid", v["defaulttemplateid"]));
    }
    EXPECT_GE(powerUnits, 3);
    EXPECT_GE(trailers, 3);

    // Templates list existing items, and every item has sub-codes but the one kept without.
    int withoutSubcodes = 0;
    for (const auto& t : model().rows("template_object")) {
        EXPECT_TRUE(model().findRow("checklist_item", "itemid", t["itemid"]));
        // This counts template rows, not distinct items, so the item without sub-codes must be
        // listed in exactly one row.
        if (model().rowsWhere("checklist_item_subcodes", "itemid", t["itemid"]).empty()) ++withoutSubcodes;
    }
    EXPECT_EQ(withoutSubcodes, 1);
    EXPECT_FALSE(model().rows("item_help").empty());

    // Earlier reports with their items, notes whose photos are served, and open requests.
    for (const auto& r : model().rows("inspection_report")) {
        // Reports of another type are not required to have items.
        if (r["reporttype"] != 0) continue;
        EXPECT_FALSE(model().rowsWhere("inspection_object", "inspectionid", r["inspectionid"]).empty());
    }
    for (const auto& n : model().rows("inspection_notes")) {
        const Reply photo = c.get("/Attachments/" + n["photos"].get<std::string>());
        EXPECT_EQ(photo.header("Content-Type"), "image/jpeg");
    }
    int open = 0;
    // A status below 6 counts as open; the comparison adds 1 or 0.
    for (const auto& m : model().rows("maintenance_request")) open += m["status"].get<int>() < 6;
    EXPECT_GE(open, 2);
    // The booking list and the PDF export work on the demo rows.
    EXPECT_EQ(c.post(ApiClient::app("getlistbooking"), "102").json()["result"].size(), 1u);
    EXPECT_EQ(c.post(ApiClient::app("getexportedpdf"), model().rows("inspection_report")[0]["inspectionid"].get<std::string>())
                  .json()["ret"],
              true);
}

// Generates 10000 items at 20 to a report, which gives 500 reports, and downloads both tables in
// one request.
TEST_F(ServerTest, TheLargeDataSetIsServedByTheIncrementalDownload) {
    const std::size_t reports = generateLargeDataSet(model(), {10000, 20, 7});
    EXPECT_EQ(reports, 500u);
    EXPECT_EQ(model().rowCount("inspection_object"), 10000u);
    const Json records = client()
                             .postGzipMarked(ApiClient::app("getsynchrodata5"),
                                             downloadRequest({{"inspection_object", ""}, {"inspection_report", kStart}}))
                             .gunzippedJson();
    // The rows travel as JSON text inside the JSON record, so they are parsed a second time.
    const Json objects = parseJson(records[0]["tabledata"].get<std::string>());
    ASSERT_EQ(objects.size(), 10000u);
    EXPECT_EQ(records[0]["tabledata"].get<std::string>(), model().changedRowsText("inspection_object", std::nullopt));
    // Compressed while it is written, the reply is the same text.
    const std::string request = downloadRequest({{"inspection_object", ""}, {"inspection_report", kStart}});
    const ApiReply whole = server().api().download(request, true);
    // The last argument asks for compression during writing. The reply says through its compressed
    // flag which form the body has.
    const ApiReply streamed = server().api().download(request, true, {}, true);
    EXPECT_FALSE(whole.compressed);
    EXPECT_TRUE(streamed.compressed);
    EXPECT_EQ(gzipDecompress(streamed.body), whole.body);
    EXPECT_EQ(objects[0].size(), tableColumns("inspection_object")->size());
    EXPECT_EQ(parseJson(records[1]["tabledata"].get<std::string>()).size(), 500u);

    // The same seed gives the same keys, so benchmark runs compare like with like.
    ServerClock clock;
    // The second model starts at the same time as the fixture's, so a value taken from the clock
    // cannot make the two differ.
    clock.set(kStart);
    FleetModel other(clock);
    generateLargeDataSet(other, {10000, 20, 7});
    EXPECT_EQ(other.changedRowsText("inspection_object", std::nullopt),
              model().changedRowsText("inspection_object", std::nullopt));
}

}  // namespace
}  // namespace fleet::test
