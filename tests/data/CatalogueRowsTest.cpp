// The checklist catalogue row classes against the schema the seed database is built from,
// their JSON and database forms, and the reading of template and item options.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RowClassChecks.h"
#include "TempDataFolder.h"
#include "data/QorSqliteTool.h"
#include "data/checklist_item.h"
#include "data/checklist_itemEx.h"
#include "data/checklist_itemEx2.h"
#include "data/checklist_item_category.h"
#include "data/checklist_item_subcodes.h"
#include "data/checklist_item_subcodesEx.h"
#include "data/checklist_item_subcodesEx2.h"
#include "data/checklistitemex.h"
#include "data/inspection_template.h"
#include "data/inspection_templateEx.h"
#include "data/itemOption.h"
#include "data/item_help.h"
#include "data/templateOption.h"
#include "data/template_object.h"
#include "data/triphelp.h"
#include "data/triphelpEx.h"

namespace {

namespace fs = std::filesystem;

// Gives the catalogue tests a database and one shared way to store rows, the same merge statements
// that downloaded rows go through.
class CatalogueRowsTest : public rowchecks::SeedDatabaseTest {
protected:
    // Builds the statements and their parameter lists together, then runs them as one call and
    // returns its success. Properties named in ignores stay out of the SQL, which is needed for
    // those that have no column in the table.
    template <class T>
    static bool merge(const std::vector<T>& rows, const std::vector<std::string>& ignores = {}) {
        std::vector<SqliteParameters> parameters;
        const std::vector<std::string> sql = JsonModel::GetUpdateSql1(rows, parameters, ignores);
        return QorSqliteTool::updateDataToSqliteDB(sql, "test", parameters);
    }
};

}  // namespace

TEST_F(CatalogueRowsTest, EveryTableClassHasExactlyTheColumnsOfItsTable) {
    struct Case {
        std::string table;
        std::vector<std::string> columns;
    };
    const std::vector<Case> cases = {
        {"inspection_template", rowchecks::optionalClassColumns<inspection_template>()},
        {"template_object", rowchecks::optionalClassColumns<template_object>()},
        // categoryname is joined in by the queries; the table has no such column.
        {"checklist_item", rowchecks::optionalClassColumns<checklist_item>({"categoryname"})},
        {"checklist_item_category", rowchecks::optionalClassColumns<checklist_item_category>()},
        {"checklist_item_subcodes", rowchecks::optionalClassColumns<checklist_item_subcodes>()},
        {"item_help", rowchecks::optionalClassColumns<item_help>()},
    };
    // EXPECT and not ASSERT, so that one mismatching table does not hide the results of the
    // others.
    for (const Case& c : cases) EXPECT_EQ(tableColumns(c.table), c.columns) << c.table;
    // Pins the position as well as the name: index 15 is the sixteenth property. Moving it would
    // also move its key in the JSON.
    EXPECT_EQ(JsonModel::modelPros<checklist_item>()[15].name, "categoryname");
    // The fifth property has to be an optional single-precision number, since the value kind
    // decides how it is read and written.
    EXPECT_EQ(JsonModel::modelPros<inspection_template>()[4].type, ValueType::OptFloat);
}

// An item from the server without local_status is in step with it, so it must be stored as
// 0 and not picked up by the next upload; its joined category name is no column.
TEST_F(CatalogueRowsTest, ADownloadedItemIsStoredInStepWithTheServer) {
    // The options value is itself JSON inside a string, so its quotes are escaped twice here. It
    // must be stored as text and not be unpacked.
    const auto items = JsonModel::getListByString<checklist_item>(
        "[{\"itemid\":501,\"name\":\"Brakes\",\"desc\":null,\"type\":1,\"itemtype_def\":1,\"nsc\":\"B1\","
        "\"categoryid\":3,\"enabled\":1,\"trailer\":0,\"create_dt\":\"2024-01-05 09:10:11\",\"categoryname\":\"Air\","
        "\"qorguid\":\"ci-501\",\"options\":\"{\\\"days_to_check\\\":7}\"}]");
    ASSERT_EQ(items.size(), 1u);
    // The key is absent from the text, so this 0 comes from the record's own default.
    EXPECT_EQ(items[0].local_status, 0);
    EXPECT_EQ(items[0].categoryname, "Air");
    // The table has no categoryname column, so the merge would fail if the property were not left
    // out.
    ASSERT_TRUE(merge(items, {"categoryname"}));

    checklist_item_category cat;
    cat.id = 3;
    // The name differs on purpose from the "Air" in the item's JSON. Reading "Air system" later
    // proves that the name came from the join and not from the item.
    cat.name = "Air system";
    cat.qorguid = "cat-3";
    ASSERT_TRUE(merge(std::vector<checklist_item_category>{cat}));
    // Counts what an upload would pick up by its status; the row just merged must not be among
    // them.
    EXPECT_EQ(QorSqliteTool::getCountTable("checklist_item", "local_status>0"), 0);

    // The alias has to match the property name, because the joined column finds its way into the
    // record by that name. The left join would keep an item even without a category.
    auto back = QorSqliteTool::SelectDataFromSqliteDB<checklist_item>(
        "select a.*, b.name as categoryname from checklist_item a left join checklist_item_category b "
        "on b.id = a.categoryid",
        "test");
    ASSERT_TRUE(back);
    // Starts from the parsed item and changes just what the database is expected to alter, so the
    // other properties must come back as they were.
    checklist_item expected = items[0];
    expected.categoryname = "Air system";
    // NULL text columns read as the empty text.
    expected.desc = expected.create_by = expected.edit_by = "";
    // Comparing the JSON texts covers the properties in one step and shows the differing one in
    // the failure message.
    EXPECT_EQ(back->JsonStr(), expected.JsonStr());
}

// One row of each value-kind mix of the catalogue: single precision, date-times and texts.
TEST_F(CatalogueRowsTest, FilledRowsSurviveJsonAndTheDatabase) {
    inspection_template t;
    t.templateid = 31;
    t.name = "Pre-trip tractor";
    t.desc = "Daily";
    t.status = 1;
    // One half is exact in binary, so it survives single precision and is written as 0.5 without
    // further digits.
    t.cancheckout = 0.5f;
    t.delete_dt = DateTime::fromParts(2030, 1, 1);
    t.create_by = "admin";
    t.create_dt = DateTime::fromParts(2023, 11, 2, 8, 0, 0);
    t.edit_by = "admin";
    t.edit_dt = DateTime::fromParts(2024, 2, 29, 23, 59, 59);
    t.qorguid = "t-31";
    t.options = "{\"checkoption\":1,\"requiredlocation\":\"Y\"}";

    template_object o;
    o.templateobjectid = 9001;
    o.templateid = 31;
    o.itemid = 501;
    o.deficiencytype = 2;
    o.delete_dt = DateTime::fromParts(2030, 1, 1);
    o.edit_dt = DateTime::fromParts(2024, 2, 1, 10, 0, 0);
    o.edit_by = "admin";
    o.create_by = "admin";
    o.create_dt = DateTime::fromParts(2024, 1, 1, 10, 0, 0);
    o.itemtype = 1;
    o.forwardto = 4;
    // This id is a text of digits, not a number, and must keep its quotes in the JSON.
    o.inspectionid = "220241234567890";
    o.qorguid = "to-9001";
    o.local_status = 0;
    o.subcodemm = "11:1;12:2";
    o.listorder = 3;
    o.options = "{\"days_to_check\":7,\"requiredchecked\":\"Y\"}";

    item_help h;
    h.id = 77;
    h.itemid = 501;
    // The line break has to be escaped in the JSON and restored on reading, and has to reach the
    // database unchanged.
    h.notes = "Check the slack adjusters.\nThen the hoses.";
    // A negative number checks that the sign survives both forms.
    h.groupid = -1;
    h.groupname = "Default";
    h.create_by = "admin";
    h.create_dt = DateTime::fromParts(2024, 1, 1);
    h.edit_by = "admin";
    h.edit_dt = DateTime::fromParts(2024, 1, 2);
    h.delete_dt = DateTime::fromParts(2030, 1, 1);
    h.qorguid = "h-77";
    h.local_status = 1;

    checklist_item_subcodes s;
    s.subcodeid = 11;
    s.subcode = "a";
    s.name = "Pushrod travel over limit";
    s.defaultmm = 1;
    s.create_by = "admin";
    s.create_dt = DateTime::fromParts(2024, 1, 1);
    s.edit_by = "admin";
    s.edit_dt = DateTime::fromParts(2024, 1, 3);
    s.delete_dt = DateTime::fromParts(2030, 1, 1);
    s.qorguid = "s-11";
    s.itemid = 501;

    // Writing, reading and writing again must give the same text. A value lost or changed while
    // reading would show up in the second text.
    EXPECT_EQ(JsonModel::Parse<inspection_template>(t.JsonStr()).JsonStr(), t.JsonStr());
    EXPECT_EQ(JsonModel::Parse<template_object>(o.JsonStr()).JsonStr(), o.JsonStr());
    EXPECT_EQ(JsonModel::Parse<item_help>(h.JsonStr()).JsonStr(), h.JsonStr());
    EXPECT_EQ(JsonModel::Parse<checklist_item_subcodes>(s.JsonStr()).JsonStr(), s.JsonStr());
    // The round trip alone would accept an odd but stable spelling, so the number's text is
    // checked as well.
    EXPECT_NE(t.JsonStr().find("\"cancheckout\":0.5,"), std::string::npos);

    ASSERT_TRUE(merge(std::vector<inspection_template>{t}));
    ASSERT_TRUE(merge(std::vector<template_object>{o}));
    ASSERT_TRUE(merge(std::vector<item_help>{h}));
    ASSERT_TRUE(merge(std::vector<checklist_item_subcodes>{s}));
    // The queries have no where clause: each table is expected to hold just the row merged above,
    // with nothing to choose between.
    auto t2 = QorSqliteTool::SelectDataFromSqliteDB<inspection_template>("select * from inspection_template", "test");
    auto o2 = QorSqliteTool::SelectDataFromSqliteDB<template_object>("select * from template_object", "test");
    auto h2 = QorSqliteTool::SelectDataFromSqliteDB<item_help>("select * from item_help", "test");
    auto s2 =
        QorSqliteTool::SelectDataFromSqliteDB<checklist_item_subcodes>("select * from checklist_item_subcodes", "test");
    // All four must have been read before the lines below dereference them.
    ASSERT_TRUE(t2 && o2 && h2 && s2);
    EXPECT_EQ(t2->JsonStr(), t.JsonStr());
    EXPECT_EQ(o2->JsonStr(), o.JsonStr());
    EXPECT_EQ(h2->JsonStr(), h.JsonStr());
    EXPECT_EQ(s2->JsonStr(), s.JsonStr());
}

// The lookups that read a catalogue row together with one column of its template item.
TEST_F(CatalogueRowsTest, QueryRecordsTakeTheirColumnFromTheTemplateItem) {
    // Item 501 gets a template item and 502 does not, which gives the join one match and one miss.
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(
        "insert into checklist_item (itemid, name, qorguid) values (501, 'Brakes', 'ci-501'), (502, 'Horn', 'ci-502');"
        "insert into template_object (templateid, itemid, itemtype, subcodemm, qorguid) values "
        "(31, 501, 2, '11:1', 'to-1');",
        "test"));
    // The conditions on b stand in the join and not in the where clause. With b.templateid = 31 in
    // the where clause, item 502 would vanish instead of coming back with a NULL toitemtype.
    const std::string joined =
        "select a.*, b.itemtype as toitemtype from checklist_item a left join template_object b "
        "on b.itemid = a.itemid and b.templateid = 31 and b.delete_dt is null where a.itemid = @itemid";
    auto with = QorSqliteTool::SelectDataFromSqliteDB<checklist_itemEx2>(joined, "test", {}, {{"@itemid", 501}});
    auto without = QorSqliteTool::SelectDataFromSqliteDB<checklist_itemEx2>(joined, "test", {}, {{"@itemid", 502}});
    ASSERT_TRUE(with && without);
    EXPECT_EQ(with->toitemtype, 2);
    // No match must read as no value. A 0 here could be mistaken for an item type that was really
    // stored.
    EXPECT_EQ(without->toitemtype, std::nullopt);
    EXPECT_EQ(without->name, "Horn");
    EXPECT_EQ(checklist_itemEx2().local_status, 0);

    // The query returns three columns; properties it does not mention, such as subcodeid, keep
    // their empty state instead of making the read fail.
    auto lookup = QorSqliteTool::SelectDataFromSqliteDB<checklist_item_subcodesEx2>(
        "select itemid, itemtype, subcodemm from template_object where itemid = 501", "test");
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->itemid, 501);
    EXPECT_EQ(lookup->itemtype, 2);
    EXPECT_EQ(lookup->subcodemm, "11:1");
    EXPECT_EQ(lookup->subcodeid, std::nullopt);

    // The lambda is called on the spot so that the finished list can be const.
    const std::vector<std::string> order = [] {
        std::vector<std::string> names;
        for (const PropertyInfo& p : JsonModel::modelPros<checklist_item_subcodesEx2>()) names.emplace_back(p.name);
        return names;
    }();
    ASSERT_EQ(order.size(), 13u);
    // Here the added columns come before those of the subcode row, while in bookingEx they follow
    // the booking's. The order shows in the JSON, so it is fixed by this test.
    EXPECT_EQ(order[0], "subcodemm");
    EXPECT_EQ(order[1], "itemtype");
    EXPECT_EQ(order[2], "subcodeid");
    EXPECT_EQ(JsonModel::modelPros<triphelpEx>().front().name, "SubcodeStr");
    EXPECT_EQ(JsonModel::modelPros<triphelp>().size(), 10u);
}

// ---- Options ---------------------------------------------------------------------------

namespace {

// The option tests judge a failed read by its log entry. Both helpers name the same day,
// 2024_03_20, and must be changed together with the date the log is written under.
class OptionsTest : public TempDataFolderTest {
protected:
    std::string todaysLog() const { return logText("2024_03_20"); }
    // Removing a file that does not exist is no error, so this also works before anything has been
    // logged.
    void clearLog() const { fs::remove(logPath("2024_03_20")); }
};

// The number 31 reappears in the log text that the template test searches for. A null and an empty
// options text are different inputs, hence the optional.
inspection_template templateWith(std::optional<std::string> options) {
    inspection_template t;
    t.templateid = 31;
    t.options = std::move(options);
    return t;
}

// Works like templateWith; the number 501 is the one expected in the item's log message.
checklist_item itemWith(std::optional<std::string> options) {
    checklist_item item;
    item.itemid = 501;
    item.options = std::move(options);
    return item;
}

}  // namespace

TEST_F(OptionsTest, TemplateOptionsAndTheirDefaults) {
    struct Case {
        std::optional<std::string> options;
        checkoption check;
        std::optional<std::string> location;
        bool logged;
    };
    // Three outcomes are told apart. No options at all give location "Y" silently, a readable
    // object gives just what it contains, and an unreadable text gives "Y" with a log entry. A
    // number in quotes is accepted, so "1" becomes Forced_all_check, while 1.5 is not a whole
    // number and makes the complete text fall back.
    const std::vector<Case> cases = {
        {std::nullopt, Forced_no_check, "Y", false},
        {"", Forced_no_check, "Y", false},
        // A key that is absent keeps the record's own value, not the no-options default.
        {"{}", Forced_no_check, std::nullopt, false},
        {"{\"checkoption\":2,\"requiredlocation\":\"Y\"}", Pre_checked, "Y", false},
        {"{\"checkoption\":\"1\"}", Forced_all_check, std::nullopt, false},
        {"{\"requiredlocation\":\"N\",\"other\":5}", Forced_no_check, "N", false},
        // Unreadable texts fall back to the defaults and leave a trace in the log.
        {"Y", Forced_no_check, "Y", true},
        {"[1,2]", Forced_no_check, "Y", true},
        {"{\"checkoption\":", Forced_no_check, "Y", true},
        {"{\"checkoption\":\"sometimes\"}", Forced_no_check, "Y", true},
        {"{\"checkoption\":1.5}", Forced_no_check, "Y", true},
    };
    for (const Case& c : cases) {
        const std::string label = c.options.value_or("null");
        // The log is cleared for each case; otherwise the error of an earlier one would count for
        // those after it.
        clearLog();
        // The constructor reads the options by itself, so no further call is needed before
        // checking them.
        const inspection_templateEx ex(templateWith(c.options));
        ASSERT_TRUE(ex.templateOptions) << label;
        EXPECT_EQ(ex.templateOptions->checkoption, c.check) << label;
        EXPECT_EQ(ex.templateOptions->requiredlocation, c.location) << label;
        const std::string log = todaysLog();
        // Compares two truth values, so it fails both when an expected entry is missing and when a
        // readable text has caused one. The number in the text ties the entry to this template.
        EXPECT_EQ(log.find(":Error\r\n      message => options of template 31 ") != std::string::npos, c.logged)
            << label << "\n"
            << log;
    }
}

TEST_F(OptionsTest, ItemOptionsAndTheirDefaults) {
    struct Case {
        std::optional<std::string> options;
        int32_t days;
        std::optional<std::string> required;
        bool logged;
    };
    // Mirrors the template cases. The text 7 is valid JSON but no object, so it counts as
    // unreadable. With 1.5 days the result is 0 and "Y", the defaults, and not a rounded 1 or 2.
    const std::vector<Case> cases = {
        {std::nullopt, 0, "Y", false},
        {"", 0, "Y", false},
        {"{}", 0, std::nullopt, false},
        {"{\"days_to_check\":7,\"requiredchecked\":\"Y\"}", 7, "Y", false},
        {"{\"days_to_check\":\"7\"}", 7, std::nullopt, false},
        {"{\"requiredchecked\":\"N\"}", 0, "N", false},
        {"not json", 0, "Y", true},
        {"7", 0, "Y", true},
        {"{\"days_to_check\":1.5}", 0, "Y", true},
    };
    for (const Case& c : cases) {
        const std::string label = c.options.value_or("null");
        clearLog();
        const checklist_itemEx ex(itemWith(c.options));
        ASSERT_TRUE(ex.itemOptions) << label;
        EXPECT_EQ(ex.itemOptions->days_to_check, c.days) << label;
        EXPECT_EQ(ex.itemOptions->requiredchecked, c.required) << label;
        const std::string log = todaysLog();
        // The message names the item, so an error logged for something else does not satisfy the
        // check.
        EXPECT_EQ(log.find(":Error\r\n      message => options of item 501 ") != std::string::npos, c.logged)
            << label << "\n"
            << log;
    }
}

// Separates a record's own initial values from the fallback: a new record has no text, and the "Y"
// seen above is added only when options are absent or unreadable.
TEST(OptionRecordsTest, NewRecordsHoldTheNumberZeroAndNoText) {
    const templateOption t;
    EXPECT_EQ(t.checkoption, Forced_no_check);
    EXPECT_EQ(t.requiredlocation, std::nullopt);
    EXPECT_EQ(t.JsonStr(), "{\"checkoption\":0,\"requiredlocation\":null}");
    const itemOption i;
    EXPECT_EQ(i.days_to_check, 0);
    EXPECT_EQ(i.JsonStr(), "{\"days_to_check\":0,\"requiredchecked\":null}");
    // An object made without a source row has read no options yet, so the member is empty and must
    // be tested before use.
    EXPECT_FALSE(inspection_templateEx().templateOptions);
    EXPECT_FALSE(checklist_itemEx().itemOptions);
    EXPECT_EQ(checklist_itemEx().local_status, 0);
    EXPECT_FALSE(checklistitemex(checklist_item()).m_notes);
}

// The records built from a catalogue row take every property, nulls included, so a copy
// never keeps a value its source does not have.
TEST(OptionRecordsTest, RecordsBuiltFromARowCopyEveryPropertyAndReadTheOptions) {
    inspection_template t = templateWith("{\"checkoption\":2}");
    t.name = "Trailer";
    t.cancheckout = 1.5f;
    t.edit_dt = DateTime::fromParts(2024, 1, 2, 3, 4, 5);
    const inspection_templateEx ex(t);
    EXPECT_EQ(ex.name, "Trailer");
    // The value differs from the one in the round-trip test and from any default, so it can only
    // have come from the source row.
    EXPECT_EQ(ex.cancheckout, 1.5f);
    EXPECT_EQ(ex.edit_dt, t.edit_dt);
    EXPECT_EQ(ex.options, t.options);
    EXPECT_EQ(ex.templateOptions->checkoption, Pre_checked);

    checklist_item item = itemWith(std::nullopt);
    // A new item starts with local_status 0, and so does checklist_itemEx. Clearing it in the
    // source shows whether the copy takes over the null or keeps its own 0.
    item.local_status.reset();
    item.categoryname = "Air";
    checklist_itemEx itemEx(item);
    EXPECT_EQ(itemEx.local_status, std::nullopt);
    EXPECT_EQ(itemEx.categoryname, "Air");
    // The source has no options, so this is the fallback value. It also sets up the last check,
    // which needs a "Y" that could be left behind.
    EXPECT_EQ(itemEx.itemOptions->requiredchecked, "Y");

    // Reading again replaces the previous options whole.
    itemEx.options = "{\"days_to_check\":3}";
    // Changing the text does not count until FixedOptions has read it, so the call has to follow
    // the assignment.
    itemEx.FixedOptions();
    EXPECT_EQ(itemEx.itemOptions->days_to_check, 3);
    // The new text names no requiredchecked. Merging it into the old options would leave "Y" here;
    // building new ones leaves no value.
    EXPECT_EQ(itemEx.itemOptions->requiredchecked, std::nullopt);
}
