// The report row classes and their view records: the tables they mirror, the queries that
// fill the view records, the notes' stamp fix-ups, the item options and the operations on
// the additional information's JSON text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RowClassChecks.h"
#include "TempDataFolder.h"
#include "data/InspectionItemData.h"
#include "data/QorSqliteTool.h"
#include "data/RepaireStatus.h"
#include "data/insp_req_obj_link.h"
#include "data/inspection_local.h"
#include "data/inspection_notes.h"
#include "data/inspection_notesEx.h"
#include "data/inspection_object.h"
#include "data/inspection_objectEx.h"
#include "data/inspection_objectOld.h"
#include "data/inspection_report.h"
#include "data/inspection_report2.h"
#include "data/inspectionobjectEx.h"
#include "data/inspectionobjectEx2.h"
#include "data/inspectionreportEx.h"
#include "data/inspectionreportEx2.h"
#include "data/t_report_additional_info.h"
#include "data/v_notes_history.h"

namespace {

using Names = std::vector<std::string>;

// Lists the names in the order modelPros gives them; the comparisons below rely on that order.
template <class T>
Names propertyNames() {
    Names names;
    for (const PropertyInfo& p : JsonModel::modelPros<T>()) names.emplace_back(p.name);
    return names;
}

// own is taken by value, so it can grow into the result without changing the caller's list.
Names concat(Names own, const Names& base) {
    own.insert(own.end(), base.begin(), base.end());
    return own;
}

using rowchecks::rowClass;

class ReportTableTest : public rowchecks::SeedDatabaseTest,
                        public ::testing::WithParamInterface<rowchecks::RowClass> {};
// A class listed here is checked against its table and sent through JSON and the database, so it
// must have a table in the seeded database.
INSTANTIATE_TEST_SUITE_P(ReportTables, ReportTableTest,
                         ::testing::Values(rowClass<inspection_report>(), rowClass<inspection_object>(),
                                           rowClass<inspection_notes>(), rowClass<t_report_additional_info>(),
                                           rowClass<insp_req_obj_link>(), rowClass<inspection_local>()),
                         rowchecks::ClassName());

// The view records whose every property is a scalar, so a filled row writes no null.
class ReportRecordTest : public ::testing::TestWithParam<rowchecks::RowClass> {};
// These get the JSON check alone. inspectionobjectEx and inspectionobjectEx2 do not fit here
// because they hold itemOptions, a nested object rather than a scalar.
INSTANTIATE_TEST_SUITE_P(ReportRecords, ReportRecordTest,
                         ::testing::Values(rowClass<inspectionreportEx>(), rowClass<inspectionreportEx2>(),
                                           rowClass<inspection_report2>(), rowClass<inspection_objectEx>(),
                                           rowClass<inspection_objectOld>(), rowClass<inspection_notesEx>(),
                                           rowClass<v_notes_history>()),
                         rowchecks::ClassName());

}  // namespace

TEST_P(ReportTableTest, DeclaresEveryColumnOfItsTableInOrder) { expectClassMatchesTable(GetParam()); }

TEST_P(ReportTableTest, AFullRowSurvivesJsonAndTheDatabase) {
    rowchecks::expectRowSurvivesJson(GetParam());
    expectRowSurvivesTheDatabase(GetParam());
}

TEST_P(ReportRecordTest, AFullRecordSurvivesJson) { rowchecks::expectRowSurvivesJson(GetParam()); }

TEST(ReportRowsTest, ViewRecordsPutTheirOwnColumnsBeforeThoseOfTheRowTheyExtend) {
    // Both sides take the base's names from the base itself, so a column added there does not
    // break these checks; an own column in the wrong place does.
    EXPECT_EQ(propertyNames<inspectionreportEx2>(), concat({"repaireStatus"}, propertyNames<inspectionreportEx>()));
    EXPECT_EQ(propertyNames<inspection_report2>(), concat({"templateid"}, propertyNames<inspection_report>()));
    EXPECT_EQ(propertyNames<inspectionobjectEx2>(), concat({"vehicleid"}, propertyNames<inspectionobjectEx>()));
    EXPECT_EQ(propertyNames<inspection_objectEx>(),
              concat({"reqobjectid", "requestid"}, propertyNames<inspection_object>()));
    EXPECT_EQ(propertyNames<inspection_notesEx>(),
              concat({"itemtype", "desname", "name"}, propertyNames<inspection_notes>()));

    // The list record is the report row without the trailer ids and the CVIP columns, with
    // the unit's category and group (and the unused report) before local_status.
    Names listed = propertyNames<inspection_report>();
    std::erase_if(listed, [](const std::string& n) {
        return n == "trailer1id" || n == "trailer2id" || n == "cvip" || n == "cvipexpiration";
    });
    // The three extra names are taken out of the record, so that what remains must equal the
    // reduced report row.
    Names expected = propertyNames<inspectionreportEx>();
    for (const char* added : {"category", "group", "report"}) std::erase(expected, std::string(added));
    // Sorting drops the order from this comparison; the position of the added columns is checked
    // separately below.
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, listed);
    const Names ex = propertyNames<inspectionreportEx>();
    // Takes the four names at indexes 41 to 44; the end index 45 is not included. A property added
    // ahead of them moves this window.
    EXPECT_EQ(Names(ex.begin() + 41, ex.begin() + 45), (Names{"category", "group", "report", "local_status"}));
}

TEST(ReportRowsTest, ANoteStartsForwardedToOneAndNotOpenAndKeepsThatThroughParsing) {
    const auto parsed = JsonModel::Parse<inspection_notes>(R"({"id":"1","notes":"loose","forwardto":null})");
    // The null in the text does not clear forwardto: the constructed 1 remains, just as
    // isopenitem, which the text lacks, keeps 0.
    EXPECT_EQ(parsed.forwardto, 1);
    EXPECT_EQ(parsed.isopenitem, 0);
    EXPECT_FALSE(parsed.vehicleid.has_value());

    const auto server = JsonModel::Parse<inspection_notes>(R"({"forwardto":4,"isopenitem":1})");
    EXPECT_EQ(server.forwardto, 4);
    EXPECT_EQ(server.isopenitem, 1);

    const inspection_notesEx shown;  // the list record starts as a note does
    EXPECT_EQ(shown.forwardto, 1);
    EXPECT_EQ(shown.isopenitem, 0);
    // The plain report row has no such default: its local_status starts unset.
    EXPECT_FALSE(inspection_report().local_status.has_value());
}

TEST(ReportRowsTest, TheRepairStateIsWrittenAndReadAsItsNumber) {
    inspectionreportEx2 report;
    EXPECT_EQ(report.repaireStatus, RepaireStatus::None);
    report.repaireStatus = RepaireStatus::ConfirmRepaire;
    const std::string json = report.JsonStr();
    // The state is the record's own property, so it opens the text, and ConfirmRepaire appears as
    // 2.
    EXPECT_EQ(json.rfind(R"({"repaireStatus":2,"inspectionid":null,)", 0), 0u) << json;
    EXPECT_EQ(JsonModel::Parse<inspectionreportEx2>(R"({"repaireStatus":3})").repaireStatus, RepaireStatus::Repaired);
}

TEST(ReportRowsTest, TheEditorsRowStateWritesItsItemRowAndNotesAndStartsCleared) {
    InspectionItemData data;
    EXPECT_FALSE(data.isChecked || data.CheckD || data.CheckR || data.ShouldCheckToday || data.isCheckCDisabled ||
                 data.isCheckDDisabled);
    EXPECT_EQ(data.vehicleType, VehicleType::TRUCK);
    EXPECT_EQ(data.defectmm.getSize(), 0);
    // Without an item row obj is written as null, while the empty notes list is written as [].
    EXPECT_EQ(data.JsonStr().rfind(R"({"obj":null,"notes":[],"isChecked":false,)", 0), 0u) << data.JsonStr();

    data.obj = std::make_shared<inspectionobjectEx2>();
    data.obj->itemid = 501;
    // The row has no options text, so this gives the defaults 0 and Y, which the JSON below shows.
    data.obj->FixedOptions();
    data.notes.emplace_back();
    data.vehicleType = VehicleType::TRAILER2;
    const std::string json = data.JsonStr();
    EXPECT_NE(json.find(R"("obj":{"vehicleid":null,"itemid":501,)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("itemOptions":{"days_to_check":0,"requiredchecked":"Y"})"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("notes":[{"id":null,)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("vehicleType":2,)"), std::string::npos) << json;
}

// ---- Stamp fix-ups of the second merge batch ---------------------------------------------

namespace {

class ReportRowsDatabaseTest : public rowchecks::SeedDatabaseTest {
protected:
    // The text may hold several statements separated by semicolons; the seeding below relies on
    // it.
    bool run(const std::string& sql) { return QorSqliteTool::updateDataToSqliteDB(sql, "test"); }
};

}  // namespace

TEST_F(ReportRowsDatabaseTest, TheNotesBatchEndsByTurningTheTextNullInItsStampsIntoNull) {
    std::vector<inspection_notes> notes(1);
    notes[0].id = "2004200012345";
    notes[0].qorguid = "n-1";
    std::vector<SqliteParameters> parameters;
    const auto statements = JsonModel::GetUpdateSql(notes, parameters);
    // At least one statement for the note itself must precede the three fix-ups.
    ASSERT_GE(statements.size(), 4u);
    // Compares the last three: the fix-ups have to follow the other statements, or a text null
    // written by this batch would stay.
    EXPECT_EQ(Names(statements.end() - 3, statements.end()),
              (Names{"update inspection_notes set create_dt=null where create_dt='null'",
                     "update inspection_notes set edit_dt=null where edit_dt='null'",
                     "update inspection_notes set delete_dt=null where delete_dt='null'"}));
    // The two lists are used side by side, so statements without values need a parameter set too.
    EXPECT_EQ(parameters.size(), statements.size());

    // A row from before the batch, with the word null stored as text in its three stamps.
    ASSERT_TRUE(run("insert into inspection_notes (id, create_dt, edit_dt, delete_dt) "
                    "values ('old', 'null', 'null', 'null')"));
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(statements, "test", parameters));
    // In SQLite, joining text with NULL gives NULL, so coalesce turns each NULL into a word first.
    // Three cleared stamps then read NULLNULLNULL, whereas leftover text would show in lower case.
    EXPECT_EQ(appColumn("select coalesce(create_dt, 'NULL') || coalesce(edit_dt, 'NULL') || "
                        "coalesce(delete_dt, 'NULL') from inspection_notes where id='old'"),
              Names{"NULLNULLNULL"});
    // The note set neither value, so 1 and 0 come from its constructor and reach the database.
    EXPECT_EQ(appColumn("select forwardto || ',' || isopenitem from inspection_notes where id='2004200012345'"),
              Names{"1,0"});

    // The other report tables keep only the model base's fix-ups.
    std::vector<inspection_object> rows(1);
    parameters.clear();
    const auto objectStatements = JsonModel::GetUpdateSql(rows, parameters);
    for (const std::string& sql : objectStatements) EXPECT_EQ(sql.find("inspection_notes"), std::string::npos) << sql;
}

// ---- The queries that fill the view records ----------------------------------------------

TEST_F(ReportRowsDatabaseTest, AReportListRowKeepsTheReportsDriverAndIsListedWithoutAUnitRow) {
    // Unit 7 is complete, with a driver other than the report's; unit 99 has no rows besides its
    // report. The second report is the newer one, so it is listed first.
    ASSERT_TRUE(run("insert into devices (id, name) values (7, 'Truck 7');"
                    "insert into vehicle (vehicleid, status, driver) values (7, 1, 'other.driver');"
                    "insert into category (id, name) values (3, 'Tractor');"
                    "insert into vehicle_category (vehicleid, categoryid) values (7, 3);"
                    "insert into department (id, name) values (5, 'North');"
                    "insert into vehicle_department (vehicleid, departmentid) values (7, 5);"
                    "insert into inspection_report (inspectionid, vehicleid, driver, status, create_dt, qorguid) "
                    "values ('2004200000001', 7, 'driver.one', 2, '2024-03-19 08:00:00', 'r-1');"
                    "insert into inspection_report (inspectionid, vehicleid, driver, status, create_dt, qorguid) "
                    "values ('2004200000002', 99, 'driver.one', 1, '2024-03-20 08:00:00', 'r-2')"));
    // Both r.* and v.driver give a column called driver. The left join keeps reports without a
    // unit, and group is quoted because it is an SQL keyword.
    const auto rows = QorSqliteTool::SelectDatasFromSqliteDB<inspectionreportEx2>(
        "select r.*, v.category, v.driver, v.groupname as \"group\" from inspection_report r "
        "left join v_vehicleinfo1 v on v.vehicleid = r.vehicleid where r.delete_dt is null "
        "order by r.create_dt desc",
        "test");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].inspectionid, "2004200000002");
    EXPECT_EQ(rows[0].category, "");  // no unit row: NULL text columns read as ""
    // Of the two driver columns the report's, which comes first, is the one kept, not
    // other.driver.
    EXPECT_EQ(rows[1].driver, "driver.one");
    EXPECT_EQ(rows[1].category, "Tractor");
    EXPECT_EQ(rows[1].group, "North");
    EXPECT_EQ(rows[1].status, 2);
    EXPECT_EQ(rows[1].create_dt, DateTime::fromParts(2024, 3, 19, 8, 0, 0));
    EXPECT_EQ(rows[1].repaireStatus, RepaireStatus::None);
    // An empty log shows that no column failed to convert.
    EXPECT_EQ(errors(), Names{});
}

TEST_F(ReportRowsDatabaseTest, NotesListsReadTheNotesViewsWithTheReportAndItemNames) {
    // The ids link the rows: the note's inspobjectid matches the item row, whose inspectionid
    // matches report B42-12345678, and itemid 501 is Brakes. The note gone is marked as deleted,
    // and the role's account differs from create_by in case.
    ASSERT_TRUE(run("insert into checklist_item (itemid, name) values (501, 'Brakes');"
                    "insert into inspection_report (inspectionid, inspectionname, qorguid) "
                    "values ('2004200000001', 'B42-12345678', 'r-1');"
                    "insert into inspection_object (inspectionid, itemid, inspobjectid, qorguid) "
                    "values ('2004200000001', 501, '2004200000010', 'o-1');"
                    "insert into inspection_notes (id, inspobjectid, notes, notetype, create_by, create_dt, itemid, "
                    "vehicleid, photos, qorguid) values ('2004200000020', '2004200000010', 'worn pads', 1, "
                    "'driver.one', "
                    "'2024-03-19 08:05:06', 501, 7, 'a.jpg,b.jpg', 'n-1');"
                    "insert into inspection_notes (id, notes, itemid, vehicleid, delete_dt, qorguid) "
                    "values ('gone', 'deleted', 501, 7, '2024-03-19 09:00:00', 'n-2');"
                    "insert into t_sys_user_role (fuser_account, frole_name) values ('DRIVER.ONE', 'Driver')"));
    for (const char* view : {"v_notes_history2", "v_notes_history3"}) {
        const auto notes = QorSqliteTool::SelectDatasFromSqliteDB<inspection_notesEx>(
            std::string("select * from ") + view + " where vehicleid = 7 order by create_dt desc", "test");
        // Two notes belong to unit 7, and the deleted one must be left out by the view, since this
        // query does not filter it.
        ASSERT_EQ(notes.size(), 1u) << view;
        EXPECT_EQ(notes[0].desname, "B42-12345678") << view;
        EXPECT_EQ(notes[0].name, "Brakes") << view;
        EXPECT_EQ(notes[0].notes, "worn pads") << view;
        EXPECT_EQ(notes[0].create_dt, DateTime::fromParts(2024, 3, 19, 8, 5, 6)) << view;
        EXPECT_EQ(notes[0].photos, "a.jpg,b.jpg") << view;
        EXPECT_FALSE(notes[0].itemtype.has_value()) << view;  // the views carry no type
        EXPECT_EQ(notes[0].forwardto, 1) << view;             // nor a forwarding target
    }
    const auto history =
        QorSqliteTool::SelectDatasFromSqliteDB<v_notes_history>("select * from v_notes_history", "test");
    ASSERT_EQ(history.size(), 1u);
    // Found although create_by is driver.one and the role row says DRIVER.ONE, so the view matches
    // accounts without regard to case.
    EXPECT_EQ(history[0].frole_name, "Driver");
    EXPECT_EQ(history[0].inspobjectid, "2004200000010");
    EXPECT_EQ(errors(), Names{});
}

TEST_F(ReportRowsDatabaseTest, ASavedReportsItemRowsReadWithTheirChecklistAndTemplateColumns) {
    // The options are JSON text stored in the template row; the item row points at it by
    // templateid 31 and itemid 501.
    ASSERT_TRUE(run("insert into checklist_item (itemid, name, nsc, trailer) values (501, 'Brakes', '10', 1);"
                    "insert into template_object (templateid, itemid, itemtype, options) "
                    "values (31, 501, 1, '{\"days_to_check\":3,\"requiredchecked\":\"N\"}');"
                    "insert into inspection_object (inspectionid, itemid, code, inspobjectid, driver1, templateid, "
                    "create_dt, edit_dt, qorguid) values ('2004200000001', 501, '0', '2004200000010', 1, 31, "
                    "'2024-03-19 08:00:00', '2024-03-19 09:00:00.125', 'o-1')"));
    // The constant 0 supplies local_status, which the inserted row does not set. The template join
    // is a left join, so an item without a template row would still be listed.
    auto rows = QorSqliteTool::SelectDatasFromSqliteDB<inspectionobjectEx2>(
        "select 0 as local_status, o.*, c.name, c.nsc, c.trailer, t.options, t.itemtype from inspection_object o "
        "join checklist_item c on c.itemid = o.itemid "
        "left join template_object t on t.templateid = o.templateid and t.itemid = o.itemid "
        "where o.inspectionid = '2004200000001' and o.delete_dt is null",
        "test");
    ASSERT_EQ(rows.size(), 1u);
    // The query fills options with the text alone; this call turns it into itemOptions and has to
    // come before the checks on it.
    rows[0].FixedOptions();
    EXPECT_EQ(rows[0].name, "Brakes");
    EXPECT_EQ(rows[0].trailer, 1);
    EXPECT_EQ(rows[0].itemtype, 1);
    EXPECT_EQ(rows[0].driver1, 1);
    EXPECT_EQ(rows[0].local_status, 0);
    // The stored fraction .125 is not kept.
    EXPECT_EQ(rows[0].edit_dt, DateTime::fromParts(2024, 3, 19, 9, 0, 0));
    EXPECT_EQ(rows[0].notescolor, 0);
    EXPECT_FALSE(rows[0].vehicleid.has_value());
    ASSERT_TRUE(rows[0].itemOptions.has_value());
    // 3 and N come from the template's text; the defaults would be 0 and Y.
    EXPECT_EQ(rows[0].itemOptions->days_to_check, 3);
    EXPECT_EQ(rows[0].itemOptions->requiredchecked, "N");
    EXPECT_EQ(errors(), Names{});
}

// ---- Item options ------------------------------------------------------------------------

namespace {

class ReportOptionsTest : public TempDataFolderTest {
protected:
    // Names one fixed day, so the tests rely on the log being written under that date.
    std::string todaysLog() const { return logText("2024_03_20"); }
};

}  // namespace

TEST_F(ReportOptionsTest, ItemOptionsAndTheirDefaults) {
    // The defaults 0 and Y apply when there is no text or it cannot be read. A readable object is
    // taken as it is: {} gives 0 days and no requiredchecked, not Y. An array, or 1.5 for the
    // whole number of days, counts as unreadable and is logged.
    struct Case {
        std::optional<std::string> options;
        int days;
        std::optional<std::string> required;
        bool logged;
    } cases[] = {
        {std::nullopt, 0, "Y", false},
        {"", 0, "Y", false},
        {R"({"days_to_check":7,"requiredchecked":"N"})", 7, "N", false},
        {R"({"requiredchecked":"N"})", 0, "N", false},
        {"{}", 0, std::nullopt, false},
        // A damaged text must not stop the checklist: the defaults, and the log says why.
        {"not json", 0, "Y", true},
        {R"([{"days_to_check":7}])", 0, "Y", true},
        {R"({"days_to_check":1.5})", 0, "Y", true},
    };
    for (const Case& c : cases) {
        // Clears the previous case's entries, so that logged speaks for this case alone.
        std::filesystem::remove(logPath("2024_03_20"));
        inspectionobjectEx row;
        // Both ids go into the log message that is searched for below.
        row.itemid = 501;
        row.templateid = 31;
        row.options = c.options;
        row.FixedOptions();
        const std::string label = c.options.value_or("(none)");
        ASSERT_TRUE(row.itemOptions.has_value()) << label;
        EXPECT_EQ(row.itemOptions->days_to_check, c.days) << label;
        EXPECT_EQ(row.itemOptions->requiredchecked, c.required) << label;
        // Compared with the flag in both directions, so a message where none is expected fails
        // too.
        EXPECT_EQ(todaysLog().find("options of template item 501 of template 31 unreadable") != std::string::npos,
                  c.logged)
            << label;
    }
}

// ---- The additional information's JSON text ---------------------------------------------------

namespace {

class AdditionalInfoTest : public TempDataFolderTest {
protected:
    std::string todaysLog() const { return logText("2024_03_20"); }
    bool loggedError() const { return todaysLog().find(":Error") != std::string::npos; }
};

// nullopt and an empty text are different inputs, so the argument stays optional.
t_report_additional_info withInfo(std::optional<std::string> info) {
    t_report_additional_info row;
    row.info = std::move(info);
    return row;
}

}  // namespace

TEST_F(AdditionalInfoTest, ChangesKeepEveryOtherMemberInItsPlace) {
    using Change = std::function<void(t_report_additional_info&)>;
    const Change addDriver2 = [](auto& r) { r.addDriverAccount("driver2"); };
    // Accounts are compared without regard to case. Appending lower-cases the earlier list but not
    // the new name: Driver2 plus Driver4 gives driver2,Driver4. A note goes in front, so adding b
    // to a gives ba, and a number is read as text: 12 becomes b12.
    struct Case {
        const char* what;
        // Text that is no JSON is replaced by a new object without a log entry. Valid JSON that
        // does not fit, such as an array, a string or a null driver member, is left as it was and
        // logged.
        std::optional<std::string> before;
        Change change;
        // Compared as text, so the order of the members and the writing of é as an escape are part
        // of what is checked.
        std::optional<std::string> after;
        bool logged;
    } cases[] = {
        {"first driver", std::nullopt, addDriver2, R"({"additional_driver":"driver2"})", false},
        {"first driver on empty", "", addDriver2, R"({"additional_driver":"driver2"})", false},
        {"listed in other case", R"({"additional_driver":"driver2,driver3"})",
         [](auto& r) { r.addDriverAccount("DRIVER2"); }, R"({"additional_driver":"driver2,driver3"})", false},
        {"appended, earlier lower-cased", R"({"additional_driver":"Driver2"})",
         [](auto& r) { r.addDriverAccount("Driver4"); }, R"({"additional_driver":"driver2,Driver4"})", false},
        {"empty list", R"({"notes":"n","additional_driver":""})", addDriver2,
         R"({"notes":"n","additional_driver":"driver2"})", false},
        {"kept in place", R"({"additional_driver":"a","notes":"n"})", [](auto& r) { r.addDriverAccount("b"); },
         R"({"additional_driver":"a,b","notes":"n"})", false},
        {"added last, others kept", R"({"z":1,"notes":"x","n":1.5,"deep":{"b":[true,null],"a":"é"}})", addDriver2,
         R"({"z":1,"notes":"x","n":1.5,"deep":{"b":[true,null],"a":"\u00e9"},"additional_driver":"driver2"})", false},
        {"no account", R"({"notes":"x"})", [](auto& r) { r.addDriverAccount(""); }, R"({"notes":"x"})", false},
        {"not JSON is replaced", "garbage", addDriver2, R"({"additional_driver":"driver2"})", false},
        {"array is left alone", "[1,2]", addDriver2, "[1,2]", true},
        {"null member is left alone", R"({"additional_driver":null})", addDriver2, R"({"additional_driver":null})",
         true},
        {"first note", std::nullopt, [](auto& r) { r.addNotes("b"); }, R"({"notes":"b"})", false},
        {"note in front", R"({"additional_driver":"d","notes":"a"})", [](auto& r) { r.addNotes("b"); },
         R"({"additional_driver":"d","notes":"ba"})", false},
        {"same note twice", R"({"notes":"a"})", [](auto& r) { r.addNotes("a"); }, R"({"notes":"aa"})", false},
        {"note on empty member", R"({"notes":""})", [](auto& r) { r.addNotes("b"); }, R"({"notes":"b"})", false},
        {"note on a number", R"({"notes":12})", [](auto& r) { r.addNotes("b"); }, R"({"notes":"b12"})", false},
        {"note on a string", R"("text")", [](auto& r) { r.addNotes("b"); }, R"("text")", true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(logPath("2024_03_20"));
        t_report_additional_info row = withInfo(c.before);
        c.change(row);
        EXPECT_EQ(row.info, c.after) << c.what;
        EXPECT_EQ(loggedError(), c.logged) << c.what;
    }
}

TEST_F(AdditionalInfoTest, ReadsGiveTheMemberTextOrEmpty) {
    // Splitting an empty list gives one empty entry, not none, and a trailing comma adds an empty
    // entry after d1, so callers have to expect empty names. The number 12 is read as text.
    // Missing members and text that is no JSON give empty results silently, while null members and
    // an array are logged.
    struct Case {
        std::optional<std::string> info;
        std::string accounts;
        std::vector<std::string> list;
        std::string notes;
        bool logged;
    } cases[] = {
        {std::nullopt, "", {""}, "", false},
        {"", "", {""}, "", false},
        {"not json", "", {""}, "", false},
        {R"({"notes":"a<br/>b<br/>"})", "", {""}, "a<br/>b<br/>", false},
        {R"({"additional_driver":"d1,d2","notes":""})", "d1,d2", {"d1", "d2"}, "", false},
        {R"({"additional_driver":"d1,","notes":12})", "d1,", {"d1", ""}, "12", false},
        {R"({"additional_driver":null,"notes":null})", "", {""}, "", true},
        {"[]", "", {""}, "", true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(logPath("2024_03_20"));
        const t_report_additional_info row = withInfo(c.info);
        const std::string label = c.info.value_or("(none)");
        EXPECT_EQ(row.signDriverAccounts(), c.accounts) << label;
        EXPECT_EQ(row.signDriverAccountsList(), c.list) << label;
        EXPECT_EQ(row.getNotes(), c.notes) << label;
        // Checked after the three reads, so one error entry from them is enough to count.
        EXPECT_EQ(loggedError(), c.logged) << label;
    }
}

TEST_F(AdditionalInfoTest, TheEditorsAmendSequenceBuildsOneObject) {
    // Starts from an empty text, which the first call replaces with an object holding notes;
    // additional_driver is added second, which fixes their order in the result.
    t_report_additional_info row = withInfo("");
    row.addNotes("<b>driver2 2024-03-20</b><br/>first<br/>");
    row.addDriverAccount("driver2");
    row.addNotes("<b>driver3 2024-03-21</b><br/>second<br/>");
    row.addDriverAccount("driver3");
    // Driver2 matches driver2 without regard to case, so the list stays at two names.
    row.addDriverAccount("Driver2");
    EXPECT_EQ(row.info,
              R"({"notes":"<b>driver3 2024-03-21</b><br/>second<br/><b>driver2 2024-03-20</b><br/>first<br/>",)"
              R"("additional_driver":"driver2,driver3"})");
    EXPECT_EQ(row.signDriverAccountsList(), (std::vector<std::string>{"driver2", "driver3"}));
    EXPECT_EQ(row.getNotes(), "<b>driver3 2024-03-21</b><br/>second<br/><b>driver2 2024-03-20</b><br/>first<br/>");
}
