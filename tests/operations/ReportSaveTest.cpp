// The draft and completing save of a report, the major-defect rule, the soft delete: the rows
// written in one transaction, what a failure leaves, and the readings report after the commit.
#include <nlohmann/json.hpp>

#include <set>
#include <sqlite3.h>

#include "OperationsFixture.h"
#include "data/t_report_additional_info.h"
#include "operations/QorSqliteTool+Reports.h"

namespace operations_test {
namespace {

// Item 1 of the demo catalogue: sub-codes 11 (a, minor), 12 (b, minor), 13 (c, major), 14 (d, major).
constexpr const char* kMajorChecked = "11|0|0|20240320101000;13|1|1|20240320101000";
// Differs from kMajorChecked in the second field of each entry: here 11 carries 1 and the major 13
// carries 0. A major entry is therefore present but not checked, and a save must not count it as a
// major defect.
constexpr const char* kMinorChecked = "11|1|0|20240320101000;13|0|1|20240320101000";
// Answers kMajorChecked by sub-code: it names 13, the one checked there, so the two passed
// together as d0 and r0 make a major defect that is already repaired.
constexpr const char* kMajorRepaired = "13|1|1|mechanic1|20240320101500";

// Every test starts with the demo catalogue written and the app offline. The helpers build
// caller-side objects, run one save with defaults that suit a plain draft, and read the resulting
// rows back as joined text.
class ReportSaveTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        writeCatalogue();
        // Tests that look at posted readings switch this on themselves; the rest save without a
        // connection.
        setOnline(false);
    }

    // The empty inspectionid is what marks the report as new; a successful save writes the
    // generated id back into it. The readings 412400 and 15240 differ from the 412345.6 and
    // 15234.5 that save() passes along, so it is the change flags, not equal values, that keep the
    // unit untouched in a default save.
    static inspection_report newReport(int vehicleid = 101, const char* vehiclename = "T-101") {
        inspection_report r;
        r.inspectionid = "";
        r.vehicleid = vehicleid;
        r.vehiclename = vehiclename;
        r.reporttype = 0;
        r.odometer = 412400;
        r.hour = 15240;
        r.change_his = "";
        r.inspectresult = 1;
        return r;
    }
    // driver0 flags the defect on the power unit, and d0 and r0 are its checked and repaired
    // sub-code texts. inspobjectid stays unset, so the save inserts the item and hands the new id
    // back.
    static inspection_object item(int itemid, std::optional<int> driver0 = 1, std::optional<std::string> d0 = {},
                                  std::optional<std::string> r0 = {}) {
        inspection_object o;
        o.itemid = itemid;
        o.templateid = 1;
        o.forwardto = 1;
        o.driver0 = driver0;
        o.dsubcodemm0 = std::move(d0);
        o.rsubcodemm0 = std::move(r0);
        o.nc0 = "1";
        return o;
    }
    // Refers to its item by itemid only; the stored row is expected to carry the inspobjectid that
    // the same save gives to that item.
    static inspection_notes note(int itemid, const std::string& text) {
        inspection_notes n;
        n.itemid = itemid;
        n.notes = text;
        n.notetype = 0;
        n.vehicleid = 101;
        return n;
    }

    // The defaults describe a draft with no changed reading, no notes and no additional
    // information, so a test sets only what it is about, and {} stands for the plain draft.
    struct Save {
        bool changeodometer = false;
        bool changehours = false;
        std::vector<inspection_notes> notes;
        // 1 saves a draft and 2 completes the report. This argument is separate from
        // report.status, which some tests leave unset while completing.
        std::optional<int> status = 1;
        bool ismajor = false;
        bool isnodefects = false;
        std::vector<std::optional<int>> openItems;
        t_report_additional_info* info = nullptr;
    };
    // The report and items are taken by non-const reference because the save writes ids and the
    // history text back into them. The answer is text with three outcomes: "true", "major" or
    // "false". The two fixed numbers are the readings before the save, which the changed-readings
    // test expects as previous_odometer and previous_hour.
    std::string save(inspection_report& report, std::vector<inspection_object>& items, const Save& s,
                     const std::string& account = "driver1") {
        return api().NewInspectionReport1(report, items, {}, s.changeodometer, s.changehours, account, s.notes,
                                          s.status, s.ismajor, s.isnodefects, s.openItems, 412345.6, 15234.5, s.info);
    }

    // expr is pasted in as SQL, so it may join several columns. In SQLite a join with one NULL
    // part is NULL as a whole and comes back as 'NULL', so a match on a joined text also proves
    // that none of its columns was NULL.
    std::string reportField(const std::string& id, const std::string& expr) {
        return value("select coalesce(" + expr + ", 'NULL') from inspection_report where inspectionid='" + id + "'");
    }
    // Reads as status|driver|prev_status|local_status. A driver that is NULL shows as NULL and an
    // empty one as nothing, so "3|NULL|3|0" and "3||3|0" are different states.
    std::string unitState(int vehicleid) {
        return value("select status || '|' || coalesce(driver, 'NULL') || '|' || coalesce(prev_status, 'NULL') || "
                     "'|' || local_status from vehicle where vehicleid=" + std::to_string(vehicleid));
    }
    std::vector<std::string> messages() {
        return column("select ftitle || '|' || fsender || '|' || vehicleid || '|' || other_param from trigger_message "
                      "order by rowid");
    }
    // Returns a fresh copy of what has been recorded so far, so it can be called again and again
    // while waiting for a post to arrive.
    std::vector<fleet::RecordedPost> readingPosts() { return model().posts("setOdometerAndHour"); }

    // The rollback and nothing-saved tests compare exactly these tables. A table that the save
    // starts to write has to be added here, or a leftover row in it goes unnoticed.
    const std::vector<std::string> touched = {"inspection_report", "inspection_object", "inspection_notes",
                                              "vehicle",           "checkout",          "checkout_history",
                                              "trigger_message",   "t_report_additional_info"};
    std::vector<std::vector<std::string>> snapshotAll() {
        std::vector<std::vector<std::string>> all;
        for (const std::string& t : touched) all.push_back(snapshot(t));
        return all;
    }
};

TEST_F(ReportSaveTest, AFirstDraftSaveInsertsTheReportItsItemsAndNotes) {
    // Read before the save and then compared for equality with stored times, so the clock must not
    // move in between. Tests that need a later time advance it through step().
    const std::string now = nowText();
    inspection_report report = newReport();
    // The second item has no power-unit flag at all; it must still be stored like the first.
    std::vector<inspection_object> items = {item(1, 1, kMinorChecked), item(2, std::nullopt)};
    Save s;
    s.notes = {note(1, "Leak at the left tank"), note(7, "No such item on this report")};
    // Lists item 1 as open, which is where the 1 for isopenitem in its stored note comes from.
    s.openItems = {1};

    ASSERT_EQ(save(report, items, s), "true");

    const std::string id = report.inspectionid.value_or("");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(countRows("inspection_report", "inspectionid='" + id + "'"), 1);
    EXPECT_EQ(reportField(id, "local_status"), "1");
    EXPECT_EQ(reportField(id, "substr(inspectionname, 1, 4)"), "B11-");
    EXPECT_EQ(reportField(id, "change_his"), "Inspection drafted at " + now + " by driver1<br/>");
    EXPECT_EQ(report.change_his, "Inspection drafted at " + now + " by driver1<br/>");
    EXPECT_EQ(reportField(id, "operator_ || '|' || employee || '|' || driver || '|' || create_by"),
              "driver1|E1001|driver1|driver1");
    // A report without trailers stores -1 for each trailer id and an empty licence text, not NULL;
    // a NULL in any of the four would turn the whole result into 'NULL'.
    EXPECT_EQ(reportField(id, "trailer1id || '|' || tractorlic1 || '|' || trailer2id || '|' || tractorlic2"),
              "-1||-1|");
    EXPECT_EQ(reportField(id, "inspectiontime"), now);

    // Items inserted with new ids, which the caller's rows receive.
    ASSERT_TRUE(items[0].inspobjectid && items[1].inspobjectid);
    EXPECT_NE(*items[0].inspobjectid, *items[1].inspobjectid);
    EXPECT_EQ(items[0].inspectionid, id);
    EXPECT_EQ(column("select itemid || '|' || local_status || '|' || inspobjectid from inspection_object where "
                     "delete_dt is null and inspectionid='" + id + "' order by itemid"),
              (std::vector<std::string>{"1|1|" + *items[0].inspobjectid, "2|1|" + *items[1].inspobjectid}));
    // The note of item 1 is kept; the one of an item the report lacks is left out.
    EXPECT_EQ(column("select inspobjectid || '|' || notes || '|' || forwardto || '|' || isopenitem || '|' || "
                     "local_status from inspection_notes where local_status=1"),
              (std::vector<std::string>{*items[0].inspobjectid + "|Leak at the left tank|1|1|1"}));
    // Neither reading changed: the unit is untouched; a draft puts nothing out of service.
    EXPECT_EQ(unitState(101), "3|NULL|3|0");
    EXPECT_TRUE(messages().empty());
}

// The draft holds items 1 and 2, the completion items 1 and 3. Item 1 must keep its row and id,
// item 2 must end soft-deleted, and item 3 must be added as a new row.
TEST_F(ReportSaveTest, CompletingAStoredDraftRevivesUpdatesAndAddsItems) {
    inspection_report report = newReport();
    std::vector<inspection_object> draft = {item(1, 1, kMinorChecked), item(2, 0)};
    ASSERT_EQ(save(report, draft, {}), "true");
    const std::string id = *report.inspectionid;
    const std::string first = *report.change_his;
    const std::string name = reportField(id, "inspectionname");
    const std::string kept = *draft[0].inspobjectid;
    const std::string dropped = *draft[1].inspobjectid;

    // Moves the clock so that the times written by the completion can be told from those of the
    // draft.
    step().seconds(5);
    const std::string now = nowText();
    inspection_report again = report;
    again.change_his = "";
    again.status = 2;
    // The copy carries the inspobjectid from the draft save, which ties it to the stored row.
    // item(3, 1) below has none and becomes an insert.
    inspection_object changed = draft[0];
    changed.driver0 = 0;
    changed.edit_by = "driver1";
    std::vector<inspection_object> items = {changed, item(3, 1)};
    Save s;
    s.status = 2;
    ASSERT_EQ(save(again, items, s, "driver2"), "true");

    EXPECT_EQ(again.inspectionid, id);
    // The completion overwrites create_by and create_dt with the second account and time, while
    // the inspection name given at the draft stays.
    EXPECT_EQ(reportField(id, "local_status || '|' || create_by || '|' || create_dt || '|' || inspectionname"),
              "2|driver2|" + now + "|" + name);
    // The caller's change_his was cleared, so the draft's part can only come from the stored row:
    // the new text is added after it and does not replace it.
    EXPECT_EQ(reportField(id, "change_his"), first + "Inspection completed at " + now + " by driver2<br/><br/>");
    // local_status tells the three paths apart: 2 for the updated row, 1 for the newly inserted
    // one, and the dropped row keeps the 1 of its draft insert and only gains a delete_dt.
    EXPECT_EQ(column("select itemid || '|' || local_status || '|' || coalesce(delete_dt, 'live') from inspection_object "
                     "where inspectionid='" + id + "' order by itemid"),
              (std::vector<std::string>{"1|2|live", "2|1|" + now, "3|1|live"}));
    EXPECT_EQ(items[0].inspobjectid, kept);
    EXPECT_EQ(value("select driver0 from inspection_object where inspobjectid='" + kept + "'"), "0");
    EXPECT_EQ(value("select count(*) from inspection_object where inspobjectid='" + dropped + "' and delete_dt is null"),
              "0");
}

TEST_F(ReportSaveTest, AScanReportLeavesFourColumnsOutAndKeepsItsTime) {
    inspection_report report = newReport();
    report.reporttype = 1;
    // Lies well before the save, so finding it in the row shows that it was kept. A report of type
    // 0 without a time gets the time of the save instead, as the first draft test checks.
    report.inspectiontime = DateTime::fromParts(2024, 3, 1, 8, 0, 0);
    // These values, with the inspectresult of 1 from newReport, are set so that a NULL in the row
    // proves the save left the column out, not that the caller had nothing to store.
    report.deficiencytype = 2;
    report.repairresult = 1;
    report.repairer = "someone";
    report.attatchment = "scan.pdf";
    std::vector<inspection_object> none;
    ASSERT_EQ(save(report, none, {}), "true");
    const std::string id = *report.inspectionid;
    EXPECT_EQ(reportField(id, "inspectresult") + reportField(id, "deficiencytype") + reportField(id, "repairresult") +
                  reportField(id, "repairer"),
              "NULLNULLNULLNULL");
    EXPECT_EQ(reportField(id, "inspectiontime || '|' || attatchment"), "2024-03-01 08:00:00|scan.pdf");

    // Saved again as a Scan report: the time stays, stored item rows end soft-deleted.
    exec("insert into inspection_object (inspectionid, itemid, inspobjectid) values ('" + id + "', 1, 'old-item')");
    report.change_his = "";
    ASSERT_EQ(save(report, none, {}), "true");
    EXPECT_EQ(reportField(id, "inspectiontime"), "2024-03-01 08:00:00");
    EXPECT_EQ(countRows("inspection_object", "inspectionid='" + id + "' and delete_dt is null"), 0);
}

// The major-defect rule over the kinds of completing and draft saves.
TEST_F(ReportSaveTest, OnlyAnUnrepairedMajorOfTheFlaggedPowerUnitInACompletingSavePutsItOutOfService) {
    // The answer and the unit's state are expected separately because they can differ: a caller's
    // ismajor may come back as "major" while the unit stays in service.
    struct Case {
        const char* name;
        int status;
        bool isnodefects;
        bool ismajor;
        std::optional<int> driver0;
        std::optional<std::string> d0, r0, d1;
        const char* result;
        bool outOfService;
    };
    // A completing save with isnodefects off works the answer out from the items and ignores the
    // caller's ismajor: the flag 0 row passes true and still expects "true". With isnodefects on,
    // or in a draft, the caller's value decides the answer and the unit is left alone. The first
    // row is the one that changes the unit: flag 1, entry 13|1|1 and no repair.
    const std::vector<Case> cases = {
        {"major on the power unit", 2, false, false, 1, kMajorChecked, {}, {}, "major", true},
        {"no-defects on", 2, true, false, 1, kMajorChecked, {}, {}, "true", false},
        {"no-defects on, caller's major", 2, true, true, 1, kMajorChecked, {}, {}, "major", false},
        {"major only on trailer 1", 2, false, false, 1, kMinorChecked, {}, kMajorChecked, "true", false},
        {"flag 0 hides the major entry", 2, false, true, 0, kMajorChecked, {}, {}, "true", false},
        {"repaired major", 2, false, false, 1, kMajorChecked, kMajorRepaired, {}, "true", false},
        {"draft with a major", 1, false, false, 1, kMajorChecked, {}, {}, "true", false},
        {"draft with the caller's major", 1, false, true, 1, kMajorChecked, {}, {}, "major", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the unit back to status 3 for each case, since the first one leaves it at 2. driver
        // is set to the empty text, which is why the expected states below show nothing between
        // the first two bars.
        exec("update vehicle set status=3, prev_status=3, driver='', local_status=0 where vehicleid=101");
        exec("delete from trigger_message");
        inspection_report report = newReport();
        inspection_object defect = item(1, c.driver0, c.d0, c.r0);
        // The trailer 1 flag is on in every case, so the major text in d1 is not merely hidden by
        // a missing flag when the fourth case expects "true".
        defect.driver1 = 1;
        defect.dsubcodemm1 = c.d1;
        defect.forwardto = std::nullopt;
        std::vector<inspection_object> items = {defect, item(2, 1)};
        Save s;
        s.status = c.status;
        s.isnodefects = c.isnodefects;
        s.ismajor = c.ismajor;
        EXPECT_EQ(save(report, items, s), c.result);
        if (c.outOfService) {
            // Status goes to 2, the former 3 is kept in prev_status, and local_status 2 marks the
            // changed row.
            EXPECT_EQ(unitState(101), "2||3|2");
            // Items without forwardto form one group, written as the empty text.
            EXPECT_EQ(messages(), (std::vector<std::string>{"Unit T-101 status changed to Out of service |driver1|101|,1,"}));
        } else {
            EXPECT_EQ(unitState(101), "3||3|0");
            EXPECT_TRUE(messages().empty());
        }
        // With the flag at 0 a completing save also empties the sub-code text in the caller's own
        // item, so the object in memory no longer shows the major entry.
        if (c.driver0 == 0 && c.status == 2) {
            EXPECT_EQ(items[0].dsubcodemm0, "");
        }
    }
}

TEST_F(ReportSaveTest, OnlyATrailerIdAboveZeroIsCheckedOutByACompletingSave) {
    // Besides a real trailer, this covers the values that mean no trailer: 0, unset, and the -1
    // that a report without trailers is stored with.
    const std::vector<std::pair<std::optional<int>, int>> cases = {{201, 1}, {0, 0}, {-1, 0}, {std::nullopt, 0}};
    for (const auto& [trailer, checkouts] : cases) {
        SCOPED_TRACE(trailer ? std::to_string(*trailer) : "none");
        // Clears what the previous case may have checked out, so the count below belongs to this
        // save alone.
        exec("delete from checkout where local_status=1");
        inspection_report report = newReport();
        report.trailer1id = trailer;
        report.tractorlic1 = "TRL-7501";
        std::vector<inspection_object> items = {item(2, 1)};
        Save s;
        s.status = 2;
        ASSERT_EQ(save(report, items, s), "true");
        EXPECT_EQ(countRows("checkout", "local_status=1"), checkouts);
        if (checkouts) {
            EXPECT_EQ(unitState(201), "1|driver1|3|2");
        }
    }
}

TEST_F(ReportSaveTest, ADraftSavedTwiceKeepsOneAdditionalInformationRow) {
    t_report_additional_info info;
    info.qorguid = "info-guid-1";
    info.info = R"({"additional_driver":"driver2"})";
    info.ftype = 1;
    info.local_status = 1;
    inspection_report report = newReport();
    std::vector<inspection_object> items = {item(2, 1)};
    Save s;
    s.info = &info;
    ASSERT_EQ(save(report, items, s), "true");
    // Same qorguid, different text: the second save has to find the row of the first and update
    // it.
    info.info = R"({"additional_driver":"driver2,driver3"})";
    report.change_his = "";
    ASSERT_EQ(save(report, items, s), "true");
    // column() gives one entry per row found, so equality with a one-element vector checks both
    // the new text and that no second row was added.
    EXPECT_EQ(column("select inspectionid || '|' || info || '|' || local_status || '|' || create_by from "
                     "t_report_additional_info where qorguid='info-guid-1'"),
              (std::vector<std::string>{*report.inspectionid + R"(|{"additional_driver":"driver2,driver3"}|1|driver1)"}));

    // local_status 0: nothing written.
    t_report_additional_info untouched;
    untouched.qorguid = "info-guid-2";
    untouched.local_status = 0;
    s.info = &untouched;
    report.change_his = "";
    ASSERT_EQ(save(report, items, s), "true");
    EXPECT_EQ(countRows("t_report_additional_info", "qorguid='info-guid-2'"), 0);
}

TEST_F(ReportSaveTest, ChangedReadingsAreWrittenWithTheirJumpMessageAndReportedAfterTheCommit) {
    setOnline(true);
    // The odometer rises from 412345.6 to 412600, a jump of 254.4, which has to be more than the
    // limit set here for the message of type 4 to be written.
    setLimits(50, 5);
    inspection_report report = newReport();
    report.odometer = 412600;
    std::vector<inspection_object> items = {item(2, 1)};
    Save s;
    // Only the odometer flag is set. The unit therefore keeps its 15234.5 hours although the
    // report says 15240, while the post further down carries both readings of the report.
    s.changeodometer = true;
    ASSERT_EQ(save(report, items, s), "true");
    EXPECT_EQ(value("select odometer || '|' || hour || '|' || previous_odometer || '|' || previous_hour || '|' || "
                    "local_status from vehicle where vehicleid=101"),
              "412600.0|15234.5|412345.6|15234.5|2");
    EXPECT_EQ(column("select fmsgtype || '|' || fsender from trigger_message"), (std::vector<std::string>{"4|driver1"}));
    // The post is sent after the commit and does not have to be there when save() returns, so it
    // is waited for; the assertion also guards the access to the first element.
    ASSERT_TRUE(runUntil([this] { return readingPosts().size() >= 1; }));
    EXPECT_EQ(nlohmann::json::parse(readingPosts()[0].body),
              (nlohmann::json{{"id", 101}, {"odometer", 412600}, {"hours", 15240}}));

    // Without a change flag the unit stays, but the readings still go out.
    const std::string unit = unitState(101);
    report.change_his = "";
    ASSERT_EQ(save(report, items, {}), "true");
    EXPECT_EQ(unitState(101), unit);
    // The count includes the post of the first save, so two means that this save sent one as well.
    ASSERT_TRUE(runUntil([this] { return readingPosts().size() >= 2; }));
    EXPECT_TRUE(waitForIdle());
}

// Each failure inside the save leaves every table as it was and sends nothing.
TEST_F(ReportSaveTest, AFailingWriteRollsTheWholeSaveBack) {
    // Online, so that the absence of posts at the end is due to the rollback and not to a missing
    // connection.
    setOnline(true);
    // Each entry makes inserts into one table fail, so the save breaks off at different points.
    // The condition on checkout limits the failure to the row of trailer 201.
    const std::vector<std::pair<std::string, std::string>> failures = {
        {"inspection_notes", "1"}, {"checkout", "NEW.vehicleid = 201"}, {"t_report_additional_info", "1"}};
    for (const auto& [table, condition] : failures) {
        SCOPED_TRACE(table);
        failInserts(table, condition);
        // Taken anew in each round, after the failing trigger is in place and just before the
        // save.
        const auto before = snapshotAll();
        t_report_additional_info info;
        info.qorguid = "info-guid";
        info.info = "{}";
        info.local_status = 1;
        inspection_report report = newReport();
        report.trailer1id = 201;
        report.odometer = 412600;
        // The major defect, the changed odometer, the trailer, the note and the additional
        // information make the save write to as many tables as possible before and around the
        // failing insert, so the rollback has something to undo.
        std::vector<inspection_object> items = {item(1, 1, kMajorChecked), item(2, 1)};
        Save s;
        s.status = 2;
        s.changeodometer = true;
        s.notes = {note(1, "Pushrod out of adjustment")};
        s.info = &info;

        EXPECT_EQ(save(report, items, s), "false");
        EXPECT_EQ(snapshotAll(), before);
        // The caller's objects are as they were handed over.
        EXPECT_EQ(report.inspectionid, "");
        EXPECT_FALSE(items[0].inspobjectid.has_value());
        // The next round must fail on its own table, not on this one. The name has to match the
        // trigger that failInserts creates.
        exec("drop trigger test_fail_" + table);
    }
    // A post would arrive with a delay, so checking at once could pass even if one were on its
    // way.
    runFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(readingPosts().empty());
}

TEST_F(ReportSaveTest, AnUnknownIdOrAnAccountWithoutAUserRowSavesNothing) {
    const auto before = snapshotAll();
    inspection_report report = newReport();
    // An id without a row has nothing to write and nothing failed: the answer follows ismajor.
    report.inspectionid = "29999999999";
    std::vector<inspection_object> items = {item(1, 1, kMajorChecked), item(2, 1)};
    Save s;
    s.status = 2;
    s.changeodometer = true;
    s.notes = {note(1, "Pushrod out of adjustment")};
    // The checked major on item 1 would make a completed new report answer "major". Here the items
    // are not evaluated, and only the caller's flag decides.
    EXPECT_EQ(save(report, items, s), "true");
    s.ismajor = true;
    EXPECT_EQ(save(report, items, s), "major");
    EXPECT_EQ(snapshotAll(), before);
    report.inspectionid = "";
    // Back to a new report, so the missing user row is the only reason for the refusal.
    EXPECT_EQ(save(report, items, {}, "nobody"), "false");
    EXPECT_EQ(snapshotAll(), before);
}

TEST_F(ReportSaveTest, ACompletionWhoseTrailerWasDeletedStoresTheReportAndAnswersFalse) {
    // Trailer 201 was chosen in the editor and deleted by a synchronisation before the save.
    exec("update vehicle set delete_dt='2024-03-20 09:00:00' where vehicleid=201");
    t_report_additional_info info;
    info.qorguid = "info-guid";
    info.info = "{}";
    info.local_status = 1;
    inspection_report report = newReport();
    report.status = 2;
    report.trailer1id = 201;
    report.tractorlic1 = "TRL-7501";
    std::vector<inspection_object> items = {item(2, 1), item(3, 1)};
    Save s;
    s.status = 2;
    s.info = &info;
    // Unlike after a failed write, "false" here does not mean that nothing was stored. A caller
    // has to look at inspectionid to tell the two apart.
    EXPECT_EQ(save(report, items, s), "false");

    // The report and its items are stored; only the check-out (and what follows it) is not.
    ASSERT_FALSE(report.inspectionid.value_or("").empty());
    const std::string id = *report.inspectionid;
    EXPECT_EQ(reportField(id, "status || '|' || trailer1id || '|' || local_status"), "2|201|1");
    EXPECT_EQ(countRows("inspection_object", "inspectionid='" + id + "' and delete_dt is null"), 2);
    EXPECT_EQ(countRows("checkout", "local_status=1"), 0);
    // The additional information is written after the check-out step, so it is missing too until
    // the completion is repeated.
    EXPECT_EQ(countRows("t_report_additional_info", "qorguid='info-guid'"), 0);

    // Saved again once the trailer is removed from the report, the completion goes through.
    report.trailer1id = std::nullopt;
    report.change_his = "";
    // The id received from the first attempt is still in the report, so this save updates the
    // stored row.
    EXPECT_EQ(save(report, items, s), "true");
    EXPECT_EQ(countRows("t_report_additional_info", "qorguid='info-guid'"), 1);
}

TEST_F(ReportSaveTest, ThreeHundredItemsOfOneSaveGetDistinctIds) {
    inspection_report report = newReport();
    std::vector<inspection_object> items;
    // Item ids run from 1 to 20 and start over, so each occurs 15 times. Ids derived from the item
    // id alone would collide.
    for (int i = 0; i < 300; ++i) items.push_back(item(1 + i % 20, 1));
    ASSERT_EQ(save(report, items, {}), "true");
    std::set<std::string> ids;
    // An item left without an id counts as the empty text; two such items would collapse into one
    // entry and bring the size below 300.
    for (const inspection_object& o : items) ids.insert(o.inspobjectid.value_or(""));
    EXPECT_EQ(ids.size(), 300u);
    EXPECT_EQ(value("select count(distinct inspobjectid) from inspection_object where inspectionid='" +
                    *report.inspectionid + "'"),
              "300");
}

TEST_F(ReportSaveTest, NoNullOrEmptySubcodeTextRemainsAfterASave) {
    // This row belongs to another report, and the one below to another table: the save is expected
    // to clean them as well, not just the items it writes.
    exec("insert into inspection_object (inspectionid, itemid, inspobjectid, nc0, nc1, dsubcodemm1, rsubcodemm2) "
         "values ('other', 1, 'x1', 'null', '', '', 'null')");
    exec("insert into request_object (reqobjectid, rsubcodemm0, rsubcodemm1) values ('r1', '', 'null')");
    inspection_report report = newReport();
    // Covers both bad texts in an item that the save itself inserts: an empty dsubcodemm0 and the
    // word null in rsubcodemm0.
    inspection_object blank = item(2, 1, "", "null");
    blank.nc1 = "null";
    std::vector<inspection_object> items = {blank};
    ASSERT_EQ(save(report, items, {}), "true");
    const std::string sub = "('null', '')";
    int left = 0;
    for (const char* c : {"dsubcodemm0", "dsubcodemm1", "dsubcodemm2", "rsubcodemm0", "rsubcodemm1", "rsubcodemm2"})
        left += countRows("inspection_object", std::string(c) + " in " + sub);
    // The nc columns are checked for 'null' only, because an empty text is allowed to remain
    // there.
    for (const char* c : {"nc0", "nc1", "nc2"}) left += countRows("inspection_object", std::string(c) + "='null'");
    for (const char* c : {"rsubcodemm0", "rsubcodemm1", "rsubcodemm2"})
        left += countRows("request_object", std::string(c) + " in " + sub);
    EXPECT_EQ(left, 0);
    // An empty NSC text is not a 'null' text and stays.
    EXPECT_EQ(value("select quote(nc1) from inspection_object where inspobjectid='x1'"), "''");
}

// The steps of a statement's query plan on the app's database.
std::vector<std::string> planOf(const std::string& statement) {
    // Stays empty when the database cannot be opened or the statement cannot be prepared; the
    // callers then find no index name in the plan and fail, so an error cannot pass as a good
    // plan.
    std::vector<std::string> steps;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Q::dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        // Parameters in the statement need no values, since explaining it does not run it. The
        // readable description of a step is the fourth column, index 3.
        if (sqlite3_prepare_v2(db, ("explain query plan " + statement).c_str(), -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                steps.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return steps;
}

// The repair leaves every row of both tables as the twelve whole-table updates, one per column,
// leave it (rows of other reports and other writers included), and it reaches those rows
// through the tables' partial indexes instead of a pass over all rows, whose cost would grow
// with every report stored.
TEST_F(ReportSaveTest, TheSubcodeTextRepairChangesWhatTheWholeTableUpdatesChangeThroughItsIndexes) {
    // Two rules apply: in the nc columns only 'null' becomes NULL, in the sub-code columns the
    // empty text does too. The lists keep them apart for the reference updates below.
    const std::vector<std::string> itemNsc{"nc0", "nc1", "nc2"};
    const std::vector<std::string> itemSubcodes{"dsubcodemm0", "dsubcodemm1", "dsubcodemm2",
                                                "rsubcodemm0", "rsubcodemm1", "rsubcodemm2"};
    const std::vector<std::string> requestSubcodes{"rsubcodemm0", "rsubcodemm1", "rsubcodemm2"};
    // SQL literals, already quoted. Only the first two may be repaired; the others are near
    // misses, such as another case, a blank or a shortened word, that must survive. With nine item
    // columns this gives 72 rows plus two, with three request columns 24 plus two.
    const std::vector<std::string> values{"'null'", "''", "'NULL'", "' '", "'nul'", "'x'", "NULL", "0"};
    // One row per column and value, the other columns 'x'; then rows with two bad columns.
    const auto rows = [&](const std::string& table, const std::string& key, const std::vector<std::string>& columns) {
        std::string sql;
        int n = 0;
        const auto add = [&](const std::vector<std::pair<std::string, std::string>>& set) {
            // The key is the table name and a running number, such as inspection_object0, which
            // lets the later delete remove exactly these rows by their prefix.
            std::string names = key, texts = "'" + table + std::to_string(n++) + "'";
            for (const std::string& c : columns) {
                std::string v = "'x'";
                for (const auto& [name, value] : set)
                    if (name == c) v = value;
                names += ", " + c;
                texts += ", " + v;
            }
            sql += "insert into " + table + " (" + names + ") values (" + texts + ");";
        };
        for (const std::string& c : columns)
            for (const std::string& v : values) add({{c, v}});
        // A row with two bad columns must have both repaired in one go. For the items the pair is
        // nc0 and rsubcodemm2, one column under each of the two rules.
        add({{columns.front(), "'null'"}, {columns.back(), "''"}});
        add({});
        return sql;
    };
    std::vector<std::string> itemColumns = itemNsc;
    itemColumns.insert(itemColumns.end(), itemSubcodes.begin(), itemSubcodes.end());
    const std::string others =
        rows("inspection_object", "inspobjectid", itemColumns) + rows("request_object", "reqobjectid", requestSubcodes);
    const auto stored = [&] {
        return std::make_pair(snapshot("inspection_object"), snapshot("request_object"));
    };

    // The repair as twelve whole-table updates, one per column, on the same rows.
    exec(others);
    for (const std::string& c : itemNsc) exec("update inspection_object set " + c + "=null where " + c + "='null'");
    for (const std::string& c : itemSubcodes)
        exec("update inspection_object set " + c + "=null where " + c + "='null' or " + c + "=''");
    for (const std::string& c : requestSubcodes)
        exec("update request_object set " + c + "=null where " + c + "='null' or " + c + "=''");
    const auto expected = stored();
    // The reference rows are removed and inserted again below, so the repair starts from the same
    // unrepaired texts as the twelve updates did.
    exec("delete from inspection_object where inspobjectid like 'inspection_object%';"
         "delete from request_object where reqobjectid like 'request_object%';");

    exec(others);
    std::vector<std::string> statements;
    std::vector<SqliteParameters> parameters;
    Q::appendInspectionObjectRepair(statements, parameters);
    // One statement per table, with the parameters in a parallel vector.
    ASSERT_EQ(statements.size(), 2u);
    ASSERT_TRUE(Q::updateDataToSqliteDB(statements, "test", parameters));
    EXPECT_EQ(stored(), expected);

    for (const std::string& statement : statements) {
        std::string plan;
        for (const std::string& step : planOf(statement)) plan += step + "; ";
        // The prefix ix_ keeps the automatic indexes of SQLite from satisfying the check.
        EXPECT_NE(plan.find(" USING INDEX ix_"), std::string::npos) << statement << "\n  " << plan;
    }
}

// The save's delete_dt fix-up of the notes reaches its rows through the partial index of them,
// not a pass over every note stored.
TEST_F(ReportSaveTest, TheNotesDeleteDtFixUpFindsItsRowsThroughItsIndex) {
    std::string plan;
    for (const std::string& step : planOf(Q::kNotesDeleteDtRepair)) plan += step + "; ";
    EXPECT_NE(plan.find(" USING INDEX ix_inspection_notes_delete_dt"), std::string::npos) << plan;
    // Needed beside the check above, because SQLite can also walk a whole index and then reports
    // SCAN together with the index name.
    EXPECT_EQ(plan.find("SCAN "), std::string::npos) << plan;
}

TEST_F(ReportSaveTest, DeletingAReportChangesOnlyItsRow) {
    inspection_report report = newReport();
    std::vector<inspection_object> items = {item(1, 1, kMinorChecked)};
    Save s;
    s.notes = {note(1, "note")};
    ASSERT_EQ(save(report, items, s), "true");
    const std::string id = *report.inspectionid;
    // Taken after the save, so the comparison shows that the delete does not pass its delete_dt on
    // to the items and notes of the report.
    const auto items_before = snapshot("inspection_object");
    const auto notes_before = snapshot("inspection_notes");

    // Separates the time of the delete from that of the save, so edit_dt and delete_dt can only
    // match if the delete wrote them.
    step().seconds(3);
    const std::string now = nowText();
    ASSERT_TRUE(api().DelInspectionReport(id, "driver2"));
    EXPECT_EQ(reportField(id, "edit_by || '|' || edit_dt || '|' || delete_dt || '|' || local_status"),
              "driver2|" + now + "|" + now + "|2");
    EXPECT_EQ(snapshot("inspection_object"), items_before);
    EXPECT_EQ(snapshot("inspection_notes"), notes_before);
}

}  // namespace
}  // namespace operations_test
