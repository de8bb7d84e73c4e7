// The demo fleet's file: the values the server works out from its clock, the references
// between rows, and the refusal of a damaged file before anything is written.
#include "FleetServerFixture.h"

#include "fleet-server/DemoData.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fleet::test {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of its own under the system's temporary folder, removed with the test.
struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("fleet-demo-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() { fs::remove_all(path); }

    fs::path write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
        return path / name;
    }
};

// The message of what load() throws, or "" when it loads.
std::string loadFault(const fs::path& file) {
    try {
        DemoFleet::load(file);
        return "";
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

Json only(const std::vector<Json>& rows, const char* column, const Json& value) {
    Json found = Json::array();
    for (const Json& row : rows)
        if (row[column] == value) found.push_back(row);
    return found.size() == 1 ? found[0] : found;
}

TEST(DemoFleetTest, DatesCountFromTheStartOfTheServersDayAndRowsReferToEachOther) {
    // Early and late in the same day: every date and id is the same.
    for (const char* now : {"2024-05-20 00:00:00", kStart, "2024-05-20 23:59:59"}) {
        SCOPED_TRACE(now);
        ServerClock clock;
        clock.set(now);
        FleetModel model(clock);
        DemoFleet::load().seed(model);

        const Json booking = only(model.rows("booking"), "id", 1);
        EXPECT_EQ(booking["fromdatetime"], "2024-05-21 08:00:00");
        EXPECT_EQ(booking["enddatetime"], "2024-05-21 17:00:00");
        EXPECT_EQ(only(model.rows("vehicle"), "vehicleid", 101)["cvipexpiration"], "2024-12-06 00:00:00");
        // Rows that do not say otherwise were made a month ago by the administrator.
        const Json department = only(model.rows("department"), "id", 1);
        EXPECT_EQ(department["edit_dt"], "2024-04-20 09:00:00");
        EXPECT_EQ(department["create_by"], "admin");

        // The brake report of two days ago: its id and name in the phone's form, its item rows
        // from its template with the defect marked on the power unit.
        const Json report = only(model.rows("inspection_report"), "vehicleid", 103);
        EXPECT_EQ(report["inspectionid"], "10011138175200001");
        EXPECT_EQ(report["inspectionname"], "B11-13817520");
        EXPECT_EQ(report["inspectiontime"], "2024-05-18 06:12:00");
        EXPECT_EQ(report["change_his"], "Inspection completed at 2024-05-18 06:12:00 by driver1<br/>");
        const auto items = model.rowsWhere("inspection_object", "inspectionid", report["inspectionid"]);
        ASSERT_EQ(items.size(), 20u);
        const Json brake = only(items, "itemid", 1);
        EXPECT_EQ(brake["inspobjectid"], "10011138175920100");
        EXPECT_EQ(brake["create_dt"], "2024-05-18 06:12:00");
        EXPECT_EQ(brake["driver0"], 1);
        EXPECT_EQ(brake["nc0"], "1/c");
        EXPECT_EQ(brake["dsubcodemm0"], "13|1|1|20240518061000");
        // A trailer item on the tractor template belongs to the trailer, which this unit has not.
        const Json lamps = only(items, "itemid", 14);
        EXPECT_EQ(lamps["code"], "0");
        EXPECT_EQ(lamps["nc0"], nullptr);
        EXPECT_EQ(lamps["check1"], 0);

        // The lamp defect was found on the trailer of the report before it.
        const auto lampItems = model.rowsWhere("inspection_object", "itemid", 14);
        const Json onTrailer = only(lampItems, "inspobjectid", "10011138301920113");
        EXPECT_EQ(onTrailer["check1"], 1);
        EXPECT_EQ(onTrailer["nc1"], "18/a");
        EXPECT_EQ(onTrailer["dsubcodemm1"], "141|1|0|20240519171000");

        // Notes, requests and their links name the rows above; the link holds the id as a number.
        EXPECT_EQ(only(model.rows("inspection_notes"), "itemid", 1)["inspobjectid"], brake["inspobjectid"]);
        EXPECT_EQ(only(model.rows("maintenance_request"), "requestid", "5001")["inspectionid"], report["inspectionid"]);
        EXPECT_EQ(only(model.rows("request_object"), "reqobjectid", "6001")["inspobjectid"], brake["inspobjectid"]);
        EXPECT_EQ(only(model.rows("insp_req_obj_link"), "reqobjectid", 6001)["inspobjectid"], 10011138175920100LL);
        EXPECT_EQ(model.rows("t_report_additional_info").at(0)["info"],
                  R"({"additional_driver":"","notes":"driver1 2024-05-18 06:30:00<br/>)"
                  R"(Parked at the north terminal, keys at the gate.<br/>"})");

        // Each photo named by a row is stored under that name.
        const Json paper = only(model.rowsWhere("inspection_report", "vehicleid", 102), "reporttype", 1);
        EXPECT_TRUE(model.rowsWhere("inspection_object", "inspectionid", paper["inspectionid"]).empty());
        for (const Json& name : {paper["attatchment"], only(model.rows("inspection_notes"), "itemid", 14)["photos"]})
            EXPECT_TRUE(model.file(FileKind::Attachment, name.get<std::string>())) << name;
        EXPECT_EQ(model.fileNames(FileKind::Attachment).size(), 3u);
    }
}

TEST(DemoFleetTest, TheAccountsAreTheUsersWithTheirPasswords) {
    const DemoFleet fleet = DemoFleet::load();
    EXPECT_EQ(fleet.file(), defaultDemoFile());
    ASSERT_EQ(fleet.accounts().size(), 7u);
    EXPECT_EQ(fleet.accounts()[0].account, "driver1");
    EXPECT_EQ(fleet.accounts()[0].password, "driver123");
    EXPECT_EQ(fleet.accounts()[2].password, "welcome1");
    EXPECT_EQ(fleet.accounts()[4].account, "admin");
    EXPECT_EQ(fleet.accounts()[4].password, "admin123");
}

// Each fault names the file and the place in it; nothing is half read.
TEST(DemoFleetTest, ADamagedFileIsRefusedWithWhereAndWhat) {
    const TempFolder folder;
    const std::string good = readText(defaultDemoFile());
    ASSERT_FALSE(good.empty());
    EXPECT_EQ(loadFault(defaultDemoFile()), "");

    struct Case {
        const char* what;
        std::string from, to;  // replaced once in the good file
        std::string fault;
    } cases[] = {
        {"cut short", good.substr(good.size() / 2), "", "no JSON: "},
        {"misspelt column", R"("hight": 4.0, "width": 2.6, "local_status")", R"("hieght": 4.0, "width": 2.6, "local_status")",
         R"(tables.vehicle[5]: "hieght" is no column of vehicle)"},
        {"unknown table", R"("vehicle_template": [)", R"("vehicle_templates": [)",
         R"(tables.vehicle_templates[0]: "vehicle_templates" is no table of the server)"},
        {"unknown photo", R"({"photo": "lamp"})", R"({"photo": "lamps"})",
         R"(tables.inspection_notes[1].photos: no photo "lamps")"},
        {"item off the template", R"({"reportItem": ["brake", 1]})", R"({"reportItem": ["brake", 99]})",
         "tables.inspection_notes[0].inspobjectid: the report has no row of item 99"},
        {"no such hour", R"("defectsAt": [2, 6, 10])", R"("defectsAt": [2, 26, 10])",
         "reports[0].items.defectsAt: no time of day"},
        {"unknown computed value", R"("cvipexpiration": {"at": [-200, 0]})", R"("cvipexpiration": {"after": [-200, 0]})",
         R"(tables.vehicle[0].cvipexpiration: no computed value "after")"},
        {"misspelt user field", R"("initialPassword": true)", R"("initialPasword": true)",
         R"(users[3]: no member "initialPasword" here)"},
        {"account without a user", R"({"account": "driver1", "note")", R"({"account": "driver9", "note")",
         R"(accounts[0]: no user "driver9")"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what << ": the demo file changed; update the case";
        text.replace(at, c.from.size(), c.to);
        const fs::path file = folder.write("fleet.json", text);
        const std::string fault = loadFault(file);
        EXPECT_EQ(fault.rfind("demo fleet file " + file.string() + ": ", 0), 0u) << c.what << ": " << fault;
        EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": " << fault;
    }
    EXPECT_EQ(loadFault(folder.path / "missing.json"), "demo fleet file " + (folder.path / "missing.json").string() +
                                                            ": cannot be read");
}

// The folder is a base so that it exists before the server that is given its file.
struct DemoFolder {
    TempFolder folder_;
};

class DemoResetTest : protected DemoFolder, public FleetServerTest {
protected:
    static ServerOptions withDemoFile(const fs::path& file) {
        ServerOptions o;
        o.control = true;
        o.demoFile = file;
        return o;
    }
    DemoResetTest() : FleetServerTest(withDemoFile(folder_.write("fleet.json", "{\"users\": ["))) {}
};

TEST_F(DemoResetTest, AResetWithADamagedDemoFileLeavesTheServerAsItWas) {
    model().upsertRow("vehicle", completeRow("vehicle", {{"vehicleid", 7}, {"qorguid", "v-7"}}));
    const Reply reply = client().post("/control/reset", R"({"demo":true})");
    EXPECT_EQ(reply.status, 400);
    EXPECT_NE(reply.body.find("demo fleet file " + (folder_.path / "fleet.json").string()), std::string::npos)
        << reply.body;
    EXPECT_EQ(model().rowCount("vehicle"), 1u);
}

}  // namespace
}  // namespace fleet::test
