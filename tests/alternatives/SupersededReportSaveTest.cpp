// The earlier report writers: the one-call save with its phone-side request and the
// item-and-notes save, their parent links, and that a failure anywhere writes nothing.
#include "alternatives/QorSqliteTool+Superseded.h"
#include "data/guid_rel.h"
#include "data/vehicle_summary.h"
#include "operations/OperationsFixture.h"

namespace operations_test {
namespace {

// Each test builds a report with its items and notes, passes them through save() or the
// item-and-notes save, and reads the outcome back from the tables. The one-call save answers with
// a text: "major", "true" or "false". It also puts the new id into the caller's report, and the
// later queries of a test depend on that id. Parent links are counted by joining both guids, and
// the failure test compares snapshots of the tables taken before and after.
class SupersededReportSaveTest : public OperationsTest {
protected:
    // The base set-up has to run first, since the catalogue is written into the database it
    // prepares.
    void SetUp() override {
        OperationsTest::SetUp();
        writeCatalogue();
    }

    // An empty id asks for a new report. The readings 412400 and 15240 differ on purpose from the
    // earlier ones that save() passes, so a test can tell which of them was stored where.
    static inspection_report newReport(int reporttype = 0) {
        inspection_report r;
        r.inspectionid = "";
        r.vehicleid = 101;
        r.vehiclename = "T-101";
        r.reporttype = reporttype;
        r.odometer = 412400;
        r.hour = 15240;
        r.change_his = "";
        return r;
    }
    // A 1 in either driver0 or driver1 makes the item defective. No qorguid is set, so an item
    // made here is not tied to a stored row unless a test adds one.
    static inspection_object item(int itemid, std::optional<int> driver0 = 0, std::optional<int> driver1 = 0) {
        inspection_object o;
        o.itemid = itemid;
        o.templateid = 1;
        o.driver0 = driver0;
        o.driver1 = driver1;
        o.create_by = "driver1";
        o.edit_by = "driver1";
        return o;
    }
    // The note names only its item, not the item's row. The save has to find that row, and a note
    // whose item has none is left out. The creation time is unset too.
    static inspection_notes note(int itemid, const std::string& text) {
        inspection_notes n;
        n.itemid = itemid;
        n.notes = text;
        n.notetype = 0;
        n.vehicleid = 101;
        n.create_by = "driver1";
        return n;
    }

    struct Save {
        std::vector<inspection_object> items;
        std::vector<template_object> templates;
        std::vector<inspection_notes> notes;
        // Status 1 saves a draft and 2 a completed report; only the latter can lead to a
        // maintenance request.
        std::optional<int> status = 1;
        bool ismajor = false;
        bool isnodefects = false;
        // Items that already have an open request. A defect on one of them gets no second request
        // object.
        std::vector<std::optional<int>> openItems;
        bool changeodometer = false;
        bool changehours = false;
    };
    // The report is taken by reference because the save writes the new id into it. The last two
    // numbers are the unit's earlier odometer and hours, which end up in its summary when the
    // change flags are set.
    std::string save(inspection_report& report, const Save& s) {
        return Q::NewInspectionReport(report, s.items, s.templates, s.changeodometer, s.changehours, "driver1",
                                      s.notes, s.status, s.ismajor, s.isnodefects, s.openItems, 412345.6, 15234.5);
    }

    // A null is turned into the text NULL so it can be told from an empty one. In SQL a single
    // null makes a whole joined expression null, so nullable columns inside one need a coalesce of
    // their own.
    std::string field(const std::string& table, const std::string& where, const std::string& expr) {
        return value("select coalesce(" + expr + ", 'NULL') from " + table + " where " + where);
    }
    // The link rows from the parent table's rows to the child table's, counted through both guids.
    int links(const std::string& parent, const std::string& child, const std::string& parentWhere) {
        // A link counts only if both of its guids belong to existing rows and it is itself waiting
        // for upload. The condition is pasted right after "p.", so it must begin with a column
        // name of the parent table.
        return std::stoi(value("select count(*) from guid_rel g join " + parent + " p on p.qorguid=g.guid0 join " +
                               child + " c on c.qorguid=g.guid1 where g.table0='" + parent + "' and g.table1='" +
                               child + "' and g.local_status=1 and p." + parentWhere));
    }
    // Status, driver and upload state in one text: "2||2" is a unit with status 2, an empty driver
    // and a change to upload.
    std::string unitState() { return field("vehicle", "vehicleid=101", "status || '|' || driver || '|' || local_status"); }

    const std::vector<std::string> tables = {"inspection_report", "inspection_object", "inspection_notes",
                                             "template_object",   "maintenance_request", "request_object",
                                             "guid_rel",          "vehicle",           "vehicle_summary"};
    std::vector<std::vector<std::string>> snapshotAll() {
        std::vector<std::vector<std::string>> all;
        for (const std::string& t : tables) all.push_back(snapshot(t));
        return all;
    }
};

// Items 1, 2 and 3 are defective and item 5 is not. Item 3 already has an open request, so the new
// request gets objects for 1 and 2 only.
TEST_F(SupersededReportSaveTest, ACompletedMajorReportWritesItsRequestAndPutsTheUnitOutOfService) {
    // The unit starts in service with a driver, so that both the new status and the emptied driver
    // show up at the end.
    exec("update vehicle set status=1, driver='driver1' where vehicleid=101");
    const std::string now = nowText();
    inspection_report report = newReport();
    Save s;
    s.status = 2;
    s.ismajor = true;
    s.items = {item(1, 1), item(2, 0, 1), item(3, 1), item(5)};
    s.openItems = {3};
    s.notes = {note(2, "Cab door rattles"), note(8, "No such item on this report")};
    s.templates = {template_object()};
    s.templates[0].templateid = 1;
    s.templates[0].itemid = 1;

    ASSERT_EQ(save(report, s), "major");

    const std::string id = report.inspectionid.value_or("");
    ASSERT_FALSE(id.empty());
    const std::string byId = "inspectionid='" + id + "'";
    EXPECT_EQ(field("inspection_report", byId, "change_his"), "Inspection completed at " + now + " by driver1<br/>");
    EXPECT_EQ(field("inspection_report", byId, "substr(inspectionname, 1, 4) || '|' || local_status || '|' || "
                                                "create_by || '|' || coalesce(inspectiontime, 'NULL') || '|' || location"),
              "B11-|1|driver1|NULL|")
        << "an absent time is NULL, an absent text empty";
    EXPECT_EQ(countRows("inspection_object", byId + " and delete_dt is null"), 4);
    EXPECT_EQ(links("inspection_report", "inspection_object", byId), 4);
    EXPECT_EQ(links("inspection_report", "template_object", byId), 1);

    EXPECT_EQ(column("select n.notes from inspection_notes n join inspection_object o on o.inspobjectid=n.inspobjectid "
                     "where o." + byId),
              std::vector<std::string>{"Cab door rattles"})
        << "the note of an item without a row is left out";
    EXPECT_EQ(links("inspection_object", "inspection_notes", byId), 1);
    // The note was given no creation time and none is made up for it, whereas forwardto, equally
    // unset, is stored as 1 and photos as an empty text.
    EXPECT_EQ(field("inspection_notes", "notes='Cab door rattles'", "coalesce(create_dt, 'NULL') || '|' || forwardto || '|' || photos"),
              "NULL|1|");

    const std::string request = "inspectionid='" + id + "'";
    // The request number is the report's name with a w before it. The last 1 says that the request
    // is not deleted, unlike one whose items were all requested before.
    EXPECT_EQ(field("maintenance_request", request,
                    "requestnum || '|' || desc || '|' || prioritytype || '|' || itemtype || '|' || templateid || '|' || "
                    "relinspid || '|' || (delete_dt is null)"),
              "w" + field("inspection_report", byId, "inspectionname") + "|Air brake system|2|1|1|-1|1");
    const std::string requestid = field("maintenance_request", request, "requestid");
    EXPECT_EQ(column("select itemid from request_object where requestid='" + requestid + "' order by itemid"),
              (std::vector<std::string>{"1", "2"}))
        << "one object per defective item not already requested";
    EXPECT_EQ(links("maintenance_request", "request_object", request), 2);
    EXPECT_EQ(links("inspection_report", "maintenance_request", byId), 1);
    EXPECT_EQ(unitState(), "2||2");
    // Four items, one template row, one note, one request and two request objects make nine links.
    // The total also proves that the note without a row and the already requested item left no
    // link behind.
    EXPECT_EQ(countRows("guid_rel"), 4 + 1 + 1 + 1 + 2) << "one link per child row and no other";
}

// The unit is set up once and checked once after both blocks, so neither save may touch its
// status, driver or upload state.
TEST_F(SupersededReportSaveTest, DraftsAndReportsWithoutNewDefectsLeaveTheUnitAsItIs) {
    exec("update vehicle set status=1, driver='driver1' where vehicleid=101");
    {
        inspection_report report = newReport();
        Save s;
        s.ismajor = true;
        s.items = {item(1, 1)};
        EXPECT_EQ(save(report, s), "major") << "a draft with a major defect still answers major";
        EXPECT_EQ(countRows("maintenance_request", "inspectionid='" + *report.inspectionid + "'"), 0);
        // The first 22 characters are the fixed words up to the time, which is cut off.
        EXPECT_EQ(field("inspection_report", "inspectionid='" + *report.inspectionid + "'", "substr(change_his,1,22)"),
                  "Inspection drafted at ");
    }
    {
        inspection_report report = newReport();
        Save s;
        s.status = 2;
        s.ismajor = true;
        s.items = {item(1, 1), item(2, 0, 1)};
        // Every defective item is already requested. The request row is still written and linked
        // to the report, but with a deletion time and without objects.
        s.openItems = {1, 2};
        EXPECT_EQ(save(report, s), "major");
        const std::string request = "inspectionid='" + *report.inspectionid + "'";
        EXPECT_EQ(field("maintenance_request", request, "delete_dt is not null"), "1")
            << "the request of items that all have an open request is soft-deleted";
        EXPECT_EQ(links("inspection_report", "maintenance_request", "inspectionid='" + *report.inspectionid + "'"), 1);
        EXPECT_EQ(countRows("request_object", "requestid=(select requestid from maintenance_request where " + request +
                                                  ")"),
                  0);
    }
    EXPECT_EQ(unitState(), "1|driver1|0");
}

TEST_F(SupersededReportSaveTest, ASavedAgainReportRevivesItsItemRowsByQorguid) {
    inspection_report report = newReport();
    Save s;
    s.items = {item(1, 1), item(2)};
    s.templates = {template_object()};
    s.templates[0].templateid = 7;
    s.templates[0].itemid = 1;
    ASSERT_EQ(save(report, s), "true");
    const std::string byId = "inspectionid='" + *report.inspectionid + "'";
    // The guids are read back because the second save recognises a stored item or template row by
    // them. The row id is kept to prove that the same row was used.
    const std::string guid = field("inspection_object", byId + " and itemid=1", "qorguid");
    const std::string templateGuid = field("template_object", "templateid=7", "qorguid");
    const std::string rowid = field("inspection_object", byId + " and itemid=1", "inspobjectid");

    // The editor hands back item 1 as stored and drops item 2.
    Save again;
    // Item 1 is now without a defect, and its guid leads the save to the stored row. Item 2 is
    // missing from the list, so its row gets a deletion time and the note given for it is not
    // written.
    again.items = {item(1, 0)};
    again.items[0].qorguid = guid;
    again.notes = {note(1, "Fixed on the road"), note(2, "The dropped item")};
    again.templates = s.templates;
    again.templates[0].qorguid = templateGuid;
    again.templates[0].itemtype = 1;
    // The stored history goes back into the report, so the second save has the first line to add
    // to.
    report.change_his = field("inspection_report", byId, "change_his");
    ASSERT_EQ(save(report, again), "true");

    // The revived row keeps its id and goes from local_status 1, as inserted, to 2, as updated.
    EXPECT_EQ(column("select inspobjectid || '|' || driver0 || '|' || local_status from inspection_object where " +
                     byId + " and delete_dt is null"),
              std::vector<std::string>{rowid + "|0|2"});
    EXPECT_EQ(countRows("inspection_object", byId), 2) << "no second row for item 1";
    EXPECT_EQ(column("select notes || '|' || inspobjectid from inspection_notes where vehicleid=101 and notes in "
                     "('Fixed on the road', 'The dropped item')"),
              std::vector<std::string>{"Fixed on the road|" + rowid});
    EXPECT_EQ(column("select itemtype || '|' || local_status || '|' || qorguid from template_object where "
                     "templateid=7"),
              std::vector<std::string>{"1|2|" + templateGuid});
    // The template row itself is updated in place, but each of the two saves adds a link to it.
    EXPECT_EQ(value("select count(*) from guid_rel where table1='template_object' and guid1='" + templateGuid + "'"),
              "2");
    EXPECT_EQ(std::stoi(field("inspection_report", byId, "local_status")), 2);
    // Each history line ends in a five-character break, so removing the breaks shortens the text
    // by 10 when there are two lines.
    EXPECT_EQ(field("inspection_report", byId, "length(change_his) - length(replace(change_his, '<br/>', ''))"), "10")
        << "two history lines";
}

// The corrections are the report's readings less the summary's: 412400 - 400000 = 12400 and 15240
// - 15000 = 240. The previous readings are the ones passed to the save, stored as they are. A
// draft is enough for this.
TEST_F(SupersededReportSaveTest, AChangedReadingCorrectsTheUnitsSummary) {
    vehicle_summary summary;
    summary.vehicleid = 101;
    summary.distance = 400000;
    summary.enginehours = 15000;
    summary.qorguid = "summary-101";
    put(summary);
    inspection_report report = newReport();
    Save s;
    s.changeodometer = true;
    s.changehours = true;
    ASSERT_EQ(save(report, s), "true");
    EXPECT_EQ(field("vehicle_summary", "vehicleid=101",
                    "fix_distance || '|' || fix_hours || '|' || previous_odometer || '|' || previous_hour || '|' || "
                    "edit_by || '|' || local_status"),
              "12400.0|240.0|412345.6|15234.5|driver1|2");
}

TEST_F(SupersededReportSaveTest, AFailingWriteLeavesEveryTableAsItWas) {
    const auto before = snapshotAll();
    // The insert is refused only for this note text, so the report and its item are acceptable in
    // themselves and whatever was written before the note has to be undone.
    failInserts("inspection_notes", "NEW.notes = 'refused'");
    inspection_report report = newReport();
    Save s;
    s.status = 2;
    s.ismajor = true;
    s.items = {item(1, 1)};
    s.notes = {note(1, "refused")};
    EXPECT_EQ(save(report, s), "false");
    // A caller can try again with the same object: with its id still empty it counts as a new
    // report.
    EXPECT_EQ(report.inspectionid, "") << "the caller's report keeps no id of a report that was not written";
    EXPECT_EQ(snapshotAll(), before);

    inspection_report unknown = newReport();
    // An id that is given but not stored does not create a report under that id.
    unknown.inspectionid = "no-such-report";
    EXPECT_EQ(save(unknown, s), "false");
    EXPECT_EQ(snapshotAll(), before);
}

TEST_F(SupersededReportSaveTest, AStoredReportWithoutANameGetsOnlyItsRowUpdated) {
    inspection_report stored = newReport();
    stored.inspectionid = "unnamed-1";
    stored.qorguid = "unnamed-guid";
    // The empty name is what sets this report apart. Its own row takes the new location, but items
    // and request are passed over, while the answer is still "major".
    stored.inspectionname = "";
    put(stored);
    inspection_report report = newReport();
    report.inspectionid = "unnamed-1";
    report.location = "Yard 4";
    Save s;
    s.status = 2;
    s.ismajor = true;
    s.items = {item(1, 1)};
    EXPECT_EQ(save(report, s), "major");
    EXPECT_EQ(field("inspection_report", "inspectionid='unnamed-1'", "location || '|' || local_status"), "Yard 4|2");
    EXPECT_EQ(countRows("inspection_object", "inspectionid='unnamed-1'"), 0);
    EXPECT_EQ(countRows("maintenance_request", "inspectionid='unnamed-1'"), 0);
}

// The licence TRL-7502 is looked up and gives trailer 202, and an empty licence gives -1. The
// driver comes from the saving account. This type of report gets no history line: the column is
// null although the report came with an empty text.
TEST_F(SupersededReportSaveTest, ANewScanReportTakesItsTrailersFromTheirLicences) {
    inspection_report report = newReport(1);
    report.tractorlic1 = "TRL-7502";
    report.tractorlic2 = "";
    report.cvip = "CV-1";
    ASSERT_EQ(save(report, Save{}), "true");
    EXPECT_EQ(field("inspection_report", "inspectionid='" + *report.inspectionid + "'",
                    "trailer1id || '|' || trailer2id || '|' || driver || '|' || cvip || '|' || (change_his is null)"),
              "202|-1|driver1|CV-1|1");
}

TEST_F(SupersededReportSaveTest, TheJsonFormRefusesTextsThatAreNoReport) {
    const int reports = countRows("inspection_report");
    // An array where the report should be is refused, and so is a single object where the items
    // should be a list. Neither leaves a report row behind.
    EXPECT_EQ(api().NewInspectionReport("[1,2]", "[]", "[]", false, false, "driver1", "[]", 1, false, false, {}, {}, {}),
              "false");
    EXPECT_EQ(api().NewInspectionReport(newReport().JsonStr(), "{\"itemid\": 1}", "[]", false, false, "driver1", "[]",
                                        1, false, false, {}, {}, {}),
              "false");
    EXPECT_EQ(countRows("inspection_report"), reports);
    // Empty texts for the templates and the notes are accepted as no rows at all, unlike a text of
    // the wrong shape.
    EXPECT_EQ(api().NewInspectionReport(newReport().JsonStr(), "[{\"itemid\": 1, \"driver0\": 1}]", "", false, false,
                                        "driver1", "", 1, false, false, {}, {}, {}),
              "true");
    EXPECT_EQ(countRows("inspection_report"), reports + 1);
}

TEST_F(SupersededReportSaveTest, TheItemAndNotesSaveKeepsDeletedRowsDeleted) {
    inspection_report report = newReport();
    Save s;
    s.items = {item(1, 1), item(2), item(3)};
    ASSERT_EQ(save(report, s), "true");
    const std::string id = *report.inspectionid;
    const std::string byId = "inspectionid='" + id + "'";
    // Item 3 is deleted behind the save's back, to see whether giving it again brings it back.
    exec("update inspection_object set delete_dt='2024-03-19 08:00:00' where " + byId + " and itemid=3");

    // These items carry no guid, so this save finds the stored rows by item id. Items 1 and 3 have
    // rows already, 4 is new, and 2 is no longer given.
    std::vector<inspection_object> items = {item(1, 0), item(3, 1), item(4, 1)};
    ASSERT_TRUE(Q::SaveInspectionObjectandNotes(
        id, items, {note(1, "Still leaking"), note(3, "On a deleted row"), note(4, "A new item")}));
    // Item 1 is updated, and item 2 gets a deletion time. Item 3 takes the new driver0 but stays
    // deleted, so its note is not written. Item 4 is inserted, with local_status 1 where the
    // others have 2.
    EXPECT_EQ(column("select itemid || '|' || driver0 || '|' || local_status || '|' || (delete_dt is null) from "
                     "inspection_object where " + byId + " order by itemid"),
              (std::vector<std::string>{"1|0|2|1", "2|0|2|0", "3|1|2|0", "4|1|1|1"}));
    EXPECT_EQ(column("select notes from inspection_notes where notes in ('Still leaking', 'On a deleted row', "
                     "'A new item') order by notes"),
              (std::vector<std::string>{"A new item", "Still leaking"}));
    EXPECT_EQ(field("inspection_notes", "notes='A new item'", "photos"), "NULL") << "this save writes no photos";
    EXPECT_EQ(links("inspection_object", "inspection_notes", byId), 2);
    // The first save made three links and this one adds one for each item given, stored before or
    // not. Rows are reused, links are not.
    EXPECT_EQ(links("inspection_report", "inspection_object", byId), 3 + 3);

    // An item without an id among the given ones still lets the rows of items no longer given go.
    inspection_object noId = item(1);
    // In SQL, a NOT IN list that holds a null is never true, so one missing id could keep every
    // dropped row alive. Item 4, no longer given, must still go.
    noId.itemid.reset();
    EXPECT_TRUE(Q::SaveInspectionObjectandNotes(id, {item(1), noId}, {}));
    EXPECT_EQ(column("select itemid from inspection_object where " + byId + " and itemid is not null and "
                     "delete_dt is null"),
              std::vector<std::string>{"1"});

    // An empty item list is valid and deletes all rows of the report. The note then has no row to
    // belong to and is left out, and the save still succeeds. A report that does not exist is what
    // makes it fail.
    EXPECT_TRUE(Q::SaveInspectionObjectandNotes(id, {}, {note(4, "After all went")}));
    EXPECT_EQ(countRows("inspection_object", byId + " and delete_dt is null"), 0);
    EXPECT_EQ(countRows("inspection_notes", "notes='After all went'"), 0);
    EXPECT_FALSE(Q::SaveInspectionObjectandNotes("no-such-report", items, {}));
}

TEST_F(SupersededReportSaveTest, ACreatorWithoutAUserRowDoesNotStopTheItemAndNotesSave) {
    inspection_report report = newReport();
    Save s;
    s.items = {item(1)};
    ASSERT_EQ(save(report, s), "true");
    const std::string id = *report.inspectionid;
    // The case depends on this account having no user row, so the test stops here if the seed data
    // ever gains one.
    ASSERT_EQ(countRows("t_user", "lower(faccount)='visitor'"), 0);

    // An item and its note made by an account this phone has no user row for.
    inspection_object made = item(2, 1);
    made.create_by = "visitor";
    inspection_notes said = note(2, "Seen by the visitor");
    said.create_by = "visitor";
    // Item 1 is given again so that only the visitor's item is new. The save has to make ids for
    // that item and its note without finding their creator among the users.
    EXPECT_TRUE(Q::SaveInspectionObjectandNotes(id, {item(1), made}, {said}));
    const std::string itemId =
        field("inspection_object", "inspectionid='" + id + "' and itemid=2 and delete_dt is null", "inspobjectid");
    // field() answers the text NULL for a null id, so this shows that the row received a real one.
    // The same check on the note follows below.
    EXPECT_NE(itemId, "NULL");
    EXPECT_EQ(field("inspection_notes", "notes='Seen by the visitor'", "inspobjectid || '|' || create_by"),
              itemId + "|visitor");
    EXPECT_NE(field("inspection_notes", "notes='Seen by the visitor'", "id"), "NULL");
}

}  // namespace
}  // namespace operations_test
