// The power unit's choice: the readings the server answers, the fetch once per unit and visit,
// its failures, the trailer-first rule, the template preselected and a stored report's refill.
#include "fleet-server/FaultScript.h"
#include "net/OdometerReply.h"
#include "scenes/report_editor/EditorFixture.h"

namespace {

using Params = SceneData::Params;

// A reply of the tracking form, its record as the text of "result".
std::string trackingReply(const std::string& record) {
    // The record travels as JSON text inside a JSON string, so its quotes need a backslash:
    // {"lastOdometer":5.005} becomes {\"lastOdometer\":5.005}. Only quotes are escaped, which is
    // enough for records without backslashes or line breaks.
    std::string escaped;
    for (char c : record) {
        if (c == '"') escaped += '\\';
        escaped += c;
    }
    return R"({"success":true,"result":")" + escaped + R"("})";
}

}  // namespace

TEST(OdometerReplies, TheTwoFormsAreReadAndEverythingElseFails) {
    struct Case {
        const char* what;
        std::string reply;
        std::optional<int> vehicleid;
        double odometer, hour;
    };
    // The tracking form names no unit, so the reading takes the id passed in, 101; the vehicle
    // object brings its own, 102. Readings are rounded to two decimals: 12345.678 becomes 12345.68
    // and 7.126 becomes 7.13. 5.005 becomes 5.0, not 5.01, as the nearest double lies just below
    // it. A plain "odometer" beside "lastOdometer" is ignored.
    const std::vector<Case> read = {
        {"tracking text", trackingReply(R"({"lastOdometer":12345.678,"lastHours":100,"odometer":1})"), 101, 12345.68,
         100},
        {"tracking text without lastHours", trackingReply(R"({"lastOdometer":5.005})"), 101, 5.0, 0},
        {"vehicle object", R"({"success":true,"result":{"vehicleid":102,"odometer":7.126,"hour":3.333}})", 102, 7.13,
         3.33},
    };
    for (const Case& c : read) {
        SCOPED_TRACE(c.what);
        const std::optional<vehicle> reading = OdometerReply::reading(c.reply, "101");
        ASSERT_TRUE(reading);
        EXPECT_EQ(reading->vehicleid, c.vehicleid);
        // The -1 stands for a missing value, so the expected 0 hours show that a reply without
        // lastHours yields a stored zero, not an empty field.
        EXPECT_DOUBLE_EQ(reading->odometer.value_or(-1), c.odometer);
        EXPECT_DOUBLE_EQ(reading->hour.value_or(-1), c.hour);
    }
    // The replies fail at different depths: no JSON object at all, success missing the boolean
    // true, or a result that is neither an object nor the text of one. The refused reply with a
    // readable lastOdometer shows that success is decisive.
    for (const char* failed : {"", "2", "3", "not json", "[1]", R"({"success":"true","result":"{}"})",
                               R"({"success":false,"result":"{\"lastOdometer\":1}"})", R"({"success":true})",
                               R"({"success":true,"result":null})", R"({"success":true,"result":""})",
                               R"({"success":true,"result":5})", R"({"success":true,"result":"not json"})",
                               R"({"success":true,"result":"[1,2]"})"}) {
        SCOPED_TRACE(failed);
        EXPECT_FALSE(OdometerReply::reading(failed, "101"));
    }
}

// Opens new reports for a unit and counts the reading requests, so that a test can tell whether
// the header came from the server or from the local row. As e is set by openNew(), or by the test
// itself for a stored report, one of these has to come before choose() and odometer().
class UnitChoice : public EditorFixture {
protected:
    SceneEditInspectionReport* e = nullptr;

    // The three fixed entries overwrite any of the same name in more; others, such as a
    // templateid, are passed on. The map is taken by value, so the caller's stays as it was.
    bool openNew(int vehicleid, Params more = {}) {
        more["vehicleid"] = vehicleid;
        more["isreadonly"] = 0;
        more["inspectionid"] = std::string("-1");
        if (!openEditor(more)) return false;
        e = editor();
        return e != nullptr;
    }
    // The reading requests for the unit that reached the server, answered or not.
    size_t fetches(const std::string& vehicleid) {
        size_t n = 0;
        // The body of such a request is the bare unit id, so comparing the whole text separates
        // the units.
        for (const auto& request : server().log().forEndpoint("getOdometerAndHour")) n += request.body == vehicleid ? 1 : 0;
        return n;
    }
    // A user's choice in the power-unit dropdown, then the app at rest.
    void choose(const std::string& unit) {
        scrollTo("VehicleNameDrop");
        ui().pick("VehicleNameDrop", unit);
        ASSERT_TRUE(waitForIdle());
    }
    std::string odometer() { return e->OdometerInput->text(); }
};

TEST_F(UnitChoice, ANewReportOnlineFetchesEachUnitOnceAndShowsItsReadings) {
    ASSERT_TRUE(signedInDirectly());
    // Scripted before the editor opens, because opening a new report already sends the request.
    server().faults().script("getOdometerAndHour",
                             fleet::Fault::body(trackingReply(R"({"lastOdometer":12345.678,"lastHours":100})")));
    ASSERT_TRUE(openNew(101));
    EXPECT_EQ(fetches("101"), 1u);
    // The reply's 12345.678 is shown with two decimals, and its 100 hours as "100.00".
    EXPECT_EQ(odometer(), "12345.68");
    EXPECT_EQ(e->HourInput->text(), "100.00");
    EXPECT_EQ(e->oldOdometer, std::optional<double>(12345.68));
    EXPECT_EQ(e->TralierText->text(), "PRX-4101");
    EXPECT_EQ(e->CvipInput->text(), "CV-PRX-4101");
    EXPECT_FALSE(e->CvipDateInput->text().empty());
    EXPECT_EQ(e->_tractorItems.size(), 12u) << "the checklist is built after the reply";

    // Another unit and back: T-101 is not asked again and shows its local row.
    choose("T-102");
    EXPECT_EQ(fetches("102"), 1u);
    EXPECT_EQ(e->TralierText->text(), "PRX-4102");
    choose("T-101");
    EXPECT_EQ(fetches("101"), 1u);
    // The local row still holds 412345.60: the 12345.68 fetched earlier filled the header but was
    // not written to that row.
    EXPECT_EQ(odometer(), "412345.60");
    EXPECT_EQ(e->HourInput->text(), "15234.50");
}

TEST_F(UnitChoice, AFailedFetchFillsFromTheLocalRowAndTheNextChoiceAsksAgain) {
    ASSERT_TRUE(signedInDirectly());
    struct Case {
        const char* what;
        fleet::Fault fault;
    };
    const std::vector<Case> cases = {
        {"success false", fleet::Fault::body(R"({"success":false,"result":"Unit not found."})")},
        {"dropped", fleet::Fault::drop()},
        {"server error", fleet::Fault::httpStatus(500)},
        {"empty reply", fleet::Fault::emptyBody()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server().faults().script("getOdometerAndHour", c.fault);
        // The server's log keeps growing over the cases, so each one counts from its own starting
        // point.
        const size_t before = fetches("102");
        ASSERT_TRUE(openNew(102));
        EXPECT_EQ(fetches("102"), before + 1);
        EXPECT_EQ(odometer(), "298110.20");
        EXPECT_EQ(e->TralierText->text(), "PRX-4102");
        EXPECT_FALSE(e->_tractorItems.empty()) << "the checklist is built all the same";
        // Checked before another unit is chosen: a failed fetch must not enter its unit in the
        // list of those already fetched.
        EXPECT_TRUE(e->_localVehicleIds.empty());
        // The detour over T-101 makes T-102 a new choice, and with it comes the second request
        // counted below.
        choose("T-101");
        choose("T-102");
        EXPECT_EQ(fetches("102"), before + 2) << "nothing was recorded, so it is asked again";
        // Leaves the editor, so that the next failure meets a fresh visit.
        ASSERT_TRUE(openScene("SceneIndex"));
    }
}

TEST_F(UnitChoice, OfflineNoRequestIsMadeAndTheHeaderIsFilledAtOnce) {
    ASSERT_TRUE(signedInDirectly());
    // The connection has to be down before the editor opens, or the opening would send the
    // request.
    offline();
    ASSERT_TRUE(openNew(104));
    EXPECT_EQ(fetches("104"), 0u);
    EXPECT_EQ(odometer(), "187220.00");
    EXPECT_EQ(e->HourInput->text(), "8032.70");
    EXPECT_EQ(e->HText->text(), "4.1");
    EXPECT_EQ(e->WText->text(), "2.6");
    EXPECT_EQ(e->CompanyNameInput->text(), "Demo Freight Lines");
    // Restores the connection once the checks are done.
    online();
}

TEST_F(UnitChoice, ALateReplyIsAppliedToTheUnitInForce) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openNew(102));
    // With T-102 already on the list, choosing it again sends nothing. The only request under way
    // below is then the one for T-101.
    ASSERT_EQ(e->_localVehicleIds, (std::vector<std::string>{"102"}));
    // T-101's reading comes late; T-102, already fetched, is chosen while it is on its way.
    server().faults().script("getOdometerAndHour", fleet::Fault::delayed(std::chrono::milliseconds(1500)));
    scrollTo("VehicleNameDrop");
    // Picked directly, because choose() waits for rest and would let the late reply arrive before
    // T-102 is chosen.
    ui().pick("VehicleNameDrop", "T-101");
    // The spinner is down as soon as the request is on its way.
    ASSERT_TRUE(runUntil([this] { return spinnerCount() == 0; }, std::chrono::seconds(5)));
    // The one answered post is T-102's from the opening.
    EXPECT_TRUE(model().posts("getOdometerAndHour").size() == 1) << "T-101's reading is not answered yet";
    ui().pick("VehicleNameDrop", "T-102");
    EXPECT_EQ(e->TralierText->text(), "PRX-4102");
    // A value that differs from the local row's 298110.20, so a refill by the late reply can be
    // seen.
    e->OdometerInput->setText("298200.00");
    // The second answered post is the delayed one; until it is in, the header proves nothing about
    // it.
    ASSERT_TRUE(runUntil([this] { return model().posts("getOdometerAndHour").size() == 2; }, std::chrono::seconds(30)));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(ui().text("VehicleNameDrop"), "T-102");
    EXPECT_EQ(e->m_vehicleid, std::optional<int>(102));
    // The reply fills the header of T-102 from its local row (T-101's record does not match
    // it), and T-101 stays unfetched, so its next choice asks again.
    EXPECT_EQ(e->TralierText->text(), "PRX-4102");
    EXPECT_EQ(odometer(), "298110.20") << "the late reply refilled the header";
    EXPECT_EQ(e->_localVehicleIds, (std::vector<std::string>{"102"}));
    EXPECT_EQ(spinnerCount(), 0);
}

TEST_F(UnitChoice, WhileTrailerOneIsSetAnotherUnitIsRefused) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openNew(101));
    // Only the id is set, without filling the slot; this is enough for the rule to refuse another
    // unit.
    e->m_vehicleid1 = 201;
    const size_t before = fetches("102");
    const size_t rows = e->_tractorItems.size();
    // Ends as the position of T-102 in the dropdown, counted from 0.
    int t102 = 0;
    for (const auto& option : e->VehicleNameDrop->options()) {
        if (option->text == "T-102") break;
        ++t102;
    }
    // As the user's pick sets it.
    e->VehicleNameDrop->setValue(t102);
    EXPECT_TRUE(toastShows(SceneEditInspectionReport::kRemoveTrailerFirstText));
    ASSERT_TRUE(waitForIdle());
    // The dropdown has already moved to T-102 when the choice is refused, so it has to be put back
    // to the unit in force.
    EXPECT_EQ(ui().text("VehicleNameDrop"), "T-101");
    EXPECT_EQ(e->m_vehicleid, std::optional<int>(101));
    // Refused before anything was started: no request, and below the same plate and number of
    // rows.
    EXPECT_EQ(fetches("102"), before);
    EXPECT_EQ(e->TralierText->text(), "PRX-4101");
    EXPECT_EQ(e->_tractorItems.size(), rows);
}

TEST_F(UnitChoice, TheParametersTemplateAtLoadThenTheChosenUnitsDefault) {
    ASSERT_TRUE(signedInDirectly());
    // ST-201 has templates 2 (its default), 4 and 5.
    ASSERT_TRUE(openNew(104, {{"templateid", 4}}));
    // The parameter wins over the unit's default, 2, when the editor loads.
    EXPECT_EQ(SceneEditInspectionReport::getCurrentDropIntKey(e->TemplateDrop), std::optional<int>(4));
    EXPECT_EQ(e->TemplateDrop->options().size(), 3u);
    choose("T-102");
    EXPECT_EQ(SceneEditInspectionReport::getCurrentDropIntKey(e->TemplateDrop), std::optional<int>(1));
    choose("ST-201");
    // Back on the unit it opened with, the default applies and not the 4 from the parameters:
    // these count for the load alone.
    EXPECT_EQ(SceneEditInspectionReport::getCurrentDropIntKey(e->TemplateDrop), std::optional<int>(2));
    EXPECT_EQ(e->m_templateid, std::optional<int>(2));
}

TEST_F(UnitChoice, AnotherUnitOnAStoredReportKeepsTheHeaderAndTakesTheUnitsFirstTemplate) {
    ASSERT_TRUE(signedInDirectly());
    const std::string report = reportOf(101);
    ASSERT_TRUE(openEditor({{"vehicleid", 101}, {"isreadonly", 0}, {"inspectionid", report}}));
    e = editor();
    ASSERT_NE(e, nullptr);
    const std::string stored = odometer();
    // The stored reading has to differ from the local row, or keeping it could not be told from a
    // refill.
    EXPECT_NE(stored, "412345.60") << "a stored report shows its own readings";
    // Taken before the choice, so that the header can be compared field by field afterwards.
    const std::vector<std::string> header = {e->HourInput->text(), e->TralierText->text(), e->CompanyNameInput->text(),
                                             e->CvipInput->text()};
    const std::optional<double> oldOdometer = e->oldOdometer, oldHour = e->oldHour;
    const size_t before = model().posts("getOdometerAndHour").size();
    choose("ST-201");
    // The total over all units is compared, so a request for either the old or the new unit would
    // show.
    EXPECT_EQ(model().posts("getOdometerAndHour").size(), before) << "a stored report fetches nothing";
    EXPECT_EQ(e->m_vehicleid, std::optional<int>(104));
    // Odometer, hours, plate, company and CVIP stay as the report had them.
    EXPECT_EQ(odometer(), stored);
    EXPECT_EQ((std::vector<std::string>{e->HourInput->text(), e->TralierText->text(), e->CompanyNameInput->text(),
                                        e->CvipInput->text()}),
              header);
    EXPECT_EQ(e->oldOdometer, oldOdometer);
    EXPECT_EQ(e->oldHour, oldHour);
    // The template list is the new unit's, its first template chosen.
    EXPECT_EQ(e->TemplateDrop->options().size(), 3u);
    EXPECT_EQ(SceneEditInspectionReport::getCurrentDropIntKey(e->TemplateDrop), std::optional<int>(2));
}
