// The unit row classes against the schema the seed database is built from, their JSON and
// database forms, and the unit-number orders of the available-unit list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RowClassChecks.h"
#include "data/QorSqliteTool.h"
#include "data/category.h"
#include "data/department.h"
#include "data/devices.h"
#include "data/documents.h"
#include "data/inspection_templateEx.h"
#include "data/trailer.h"
#include "data/trailerEx.h"
#include "data/v_vchiclecategory.h"
#include "data/v_vehicledepartment.h"
#include "data/v_vehicleinfo.h"
#include "data/v_vehicleinfoEx.h"
#include "data/v_vehicletemplate.h"
#include "data/vehicle.h"
#include "data/vehicleEx.h"
#include "data/vehicle_category.h"
#include "data/vehicle_department.h"
#include "data/vehicle_summary.h"
#include "data/vehicle_summaryEx1.h"
#include "data/vehicle_template.h"

namespace {

// Keeps the order in which modelPros<T>() yields the properties, so comparing the result with a
// column list also fails on a mere change of order.
template <class T>
std::vector<std::string> propertyNames() {
    std::vector<std::string> names;
    for (const PropertyInfo& p : JsonModel::modelPros<T>()) names.emplace_back(p.name);
    return names;
}

class VehicleRowsTest : public rowchecks::SeedDatabaseTest {
protected:
    std::vector<std::string> viewColumns(const std::string& view) {
        return appColumn("select name from pragma_table_info('" + view + "')");
    }

    // Writes every property of the row as one insert; false when the statement failed.
    template <class T>
    static bool insertWhole(const T& row) {
        // GetInsertSql2 fills parameters while it builds the text, so the two belong together and
        // go into the same update call.
        SqliteParameters parameters;
        const std::string sql = row.GetInsertSql2(parameters, {}, {}, VarnuEnum::SqlAction::INSERT);
        return QorSqliteTool::updateDataToSqliteDB(sql, "test", parameters);
    }
};

// Sets 40 members, each to something other than null, zero or empty text, so that a property lost
// on the way through JSON or the database shows up as a difference. id and vehicleid differ on
// purpose: mixing up the two keys cannot go unnoticed.
vehicle filledVehicle() {
    vehicle v;
    v.id = 7;
    v.vehicleid = 1042;
    v.vin = "1FUJGLDR5CLBP8834";
    v.type = 3;
    v.weight = 15875.5;
    v.cvip = "CV-2291";
    // A time of day other than midnight shows that the time part is kept along with the date.
    v.cvipexpiration = DateTime::fromParts(2025, 6, 30, 23, 59, 0);
    v.unitnumber = "118";
    v.year = "2019";
    v.make = "Maker";
    v.model = "Cab 9";
    v.odometer = 482113.25;
    v.hour = 10234.75;
    v.address = "12 Yard Road";
    v.postalcode = "T2P 1J9";
    v.phonenumber = "555-0142";
    v.platenumber = "AB-1234";
    v.purchasedate = DateTime::fromParts(2019, 2, 1);
    v.insuranceexpiration = DateTime::fromParts(2025, 1, 31);
    v.regexpiration = DateTime::fromParts(2025, 3, 31);
    v.solddate = DateTime::fromParts(2030, 12, 31, 12, 0, 0);
    v.status = 1;
    v.driver = "driver7";
    v.companyname = "Fleet Co";
    v.create_by = "admin";
    v.create_dt = DateTime::fromParts(2019, 2, 2, 8, 0, 0);
    v.edit_by = "driver7";
    v.edit_dt = DateTime::fromParts(2024, 3, 19, 17, 45, 12);
    v.delete_dt = DateTime::fromParts(2031, 1, 1);
    v.tractorlic = "LIC-118";
    v.jurisdiction = "AB";
    // Neither 4.15 nor 2.6 has an exact binary form, unlike the .5, .25 and .75 fractions used
    // above, so these two show whether single precision is handled as such.
    v.hight = 4.15f;
    v.width = 2.6f;
    v.local_status = 2;
    v.qorguid = "6f1c2a9e-3b7d-4e8a-9c0f-1d2e3f4a5b6c";
    v.prev_status = 3;
    v.deficiency_desc = "mirror cracked";
    v.defaulttemplateid = 12;
    v.previous_odometer = 482000.0;
    v.previous_hour = 10230.5;
    return v;
}

}  // namespace

// A class whose properties drift from its table loses a column silently in every merge and
// read, so each class must list exactly the table's columns, in order, with fitting types.
TEST_F(VehicleRowsTest, EveryTableClassHasExactlyTheColumnsOfItsTable) {
    struct Case {
        std::string table;
        std::vector<std::string> columns;
    };
    // The right-hand lists come from the classes, the tables from the database. Whole lists are
    // compared, so a missing, extra or moved column fails, and EXPECT lets one run report every
    // table that drifted.
    const std::vector<Case> cases = {
        {"vehicle", rowchecks::optionalClassColumns<vehicle>()},
        {"devices", rowchecks::optionalClassColumns<devices>()},
        {"category", rowchecks::optionalClassColumns<category>()},
        {"vehicle_category", rowchecks::optionalClassColumns<vehicle_category>()},
        {"department", rowchecks::optionalClassColumns<department>()},
        {"vehicle_department", rowchecks::optionalClassColumns<vehicle_department>()},
        {"vehicle_template", rowchecks::optionalClassColumns<vehicle_template>()},
        {"vehicle_summary", rowchecks::optionalClassColumns<vehicle_summary>()},
        {"documents", rowchecks::optionalClassColumns<documents>()},
        {"trailer", rowchecks::optionalClassColumns<trailer>()},
    };
    for (const Case& c : cases) EXPECT_EQ(tableColumns(c.table), c.columns) << c.table;
    // The two single-precision columns the class reads narrower than the table stores them.
    EXPECT_EQ(JsonModel::modelPros<vehicle>()[31].type, ValueType::OptFloat);
    // Indexes count from 0: 31 and 32 are hight and width, the 32nd and 33rd members in the order
    // filledVehicle sets them. A property inserted before them moves these numbers.
    EXPECT_EQ(JsonModel::modelPros<vehicle>()[32].type, ValueType::OptFloat);
    EXPECT_EQ(JsonModel::modelPros<trailer>()[4].type, ValueType::OptDouble);
}

TEST_F(VehicleRowsTest, ViewRecordsReadEveryColumnOfTheirViews) {
    // Two views are read through the same class, so v_vehicleinfo1 and v_vehicleinfo must keep the
    // same columns in the same order. Only names and order are compared here.
    EXPECT_EQ(viewColumns("v_vehicleinfo1"), propertyNames<v_vehicleinfo>());
    EXPECT_EQ(viewColumns("v_vehicleinfo"), propertyNames<v_vehicleinfo>());
    EXPECT_EQ(viewColumns("v_vehicletemplate"), propertyNames<v_vehicletemplate>());
    EXPECT_EQ(viewColumns("v_vehicledepartment"), propertyNames<v_vehicledepartment>());
    EXPECT_EQ(viewColumns("v_vchiclecategory"), propertyNames<v_vchiclecategory>());
}

// Derived records put their own properties first, which fixes their JSON and column order.
TEST(VehicleRecordsTest, DerivedRecordsListTheirOwnPropertiesFirst) {
    const std::vector<std::string> ex = propertyNames<v_vehicleinfoEx>();
    // ASSERT stops the test before begin() + 4 and back() are used on a list that might be too
    // short.
    ASSERT_EQ(ex.size(), 16u);
    EXPECT_EQ(std::vector<std::string>(ex.begin(), ex.begin() + 4),
              (std::vector<std::string>{"booking_today", "booking_user", "unitnumber", "id"}));
    EXPECT_EQ(ex.back(), "reqtype");

    const std::vector<std::string> vehicleEx_ = propertyNames<vehicleEx>();
    // The 41 are name followed by the 40 members that filledVehicle sets, starting at id.
    ASSERT_EQ(vehicleEx_.size(), 41u);
    EXPECT_EQ(vehicleEx_.front(), "name");
    EXPECT_EQ(vehicleEx_[1], "id");

    const std::vector<std::string> summary = propertyNames<vehicle_summaryEx1>();
    ASSERT_EQ(summary.size(), 19u);
    EXPECT_EQ(std::vector<std::string>(summary.begin(), summary.begin() + 3),
              (std::vector<std::string>{"newOdometer", "newHour", "vehicleid"}));
    EXPECT_EQ(propertyNames<trailerEx>().size(), 19u);

    const v_vehicleinfoEx row;
    // The flag of an untouched row is a plain false, while the optional members start as null and
    // are still written to the JSON.
    EXPECT_FALSE(row.booking_today);
    // rfind with position 0 can only match at the very start, so a result of 0 means "starts with"
    // and a property put ahead of booking_today fails the check.
    EXPECT_EQ(row.JsonStr().rfind("{\"booking_today\":false,\"booking_user\":null,\"unitnumber\":null,\"id\":null", 0),
              0u);
}

TEST(VehicleRecordsTest, AFilledUnitRowSurvivesJson) {
    const vehicle v = filledVehicle();
    const std::string json = v.JsonStr();
    const vehicle back = JsonModel::Parse<vehicle>(json);
    // Comparing the two texts covers all the written properties at once. It cannot see a value
    // that is written wrongly the same way both times, which is why literal pieces of the text are
    // checked below.
    EXPECT_EQ(back.JsonStr(), json);
    EXPECT_EQ(json.rfind("{\"id\":7,\"vehicleid\":1042,\"vin\":\"1FUJGLDR5CLBP8834\"", 0), 0u);
    EXPECT_NE(json.find("\"cvipexpiration\":\"2025-06-30 23:59:00\""), std::string::npos);
    // The floats must be written in their shortest form. Widened to double first, 4.15f would come
    // out as about 4.1500001.
    EXPECT_NE(json.find("\"hight\":4.15,\"width\":2.6"), std::string::npos);
    // The closing brace in the search text pins previous_hour as the last property.
    EXPECT_NE(json.find("\"previous_hour\":10230.5}"), std::string::npos);
}

TEST_F(VehicleRowsTest, AUnitRowSurvivesTheDatabaseAndIsUpdatedByItsUnitId) {
    const vehicle v = filledVehicle();
    ASSERT_TRUE(insertWhole(v));
    // No where clause is needed because the inserted row is the only one in the table; the
    // single-element list expected at the end relies on that too.
    auto back = QorSqliteTool::SelectDataFromSqliteDB<vehicle>("select * from vehicle", "test");
    ASSERT_TRUE(back);
    // The row read back is compared through its JSON, so each listed property takes part, the
    // floats and dates included.
    EXPECT_EQ(back->JsonStr(), v.JsonStr());

    // The writes of the unit operations find the row by vehicleid, never by qorguid.
    vehicle change;
    // Only the key and the columns to be written are set. The list given to GetUpdatePartSql
    // limits the update to those columns, so the unset members do not overwrite the stored ones
    // with null.
    change.vehicleid = 1042;
    change.status = 2;
    // Empty text is a value here and must be stored as such, not skipped or turned into null.
    change.driver = "";
    change.local_status = 2;
    SqliteParameters parameters;
    const std::string sql = change.GetUpdatePartSql(parameters, "status,driver,local_status", "vehicleid");
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(sql, "test", parameters));
    // In SQL, joining with a NULL gives NULL, so the text "2||6f1c..." proves three things: status
    // is 2, driver is empty text and not NULL, and qorguid was left alone.
    EXPECT_EQ(appColumn("select status || '|' || driver || '|' || qorguid from vehicle"),
              std::vector<std::string>{"2||6f1c2a9e-3b7d-4e8a-9c0f-1d2e3f4a5b6c"});
}

// The downloaded unit tables go through the merge batch keyed by qorguid: a second delivery
// of the same key replaces the row, nulls and all.
TEST_F(VehicleRowsTest, DownloadedRowsAreMergedByTheirKey) {
    devices d;
    d.id = 1042;
    d.name = "Truck 118";
    d.lastupdate = DateTime::fromParts(2024, 3, 1, 6, 30, 0);
    d.disabled = 0;
    d.status = "online";
    d.qorguid = "d-1042";
    department dep;
    dep.name = "Maintenance";
    dep.id = 4;
    dep.qorguid = "dep-4";
    // The merge matches rows on this property. With another key the second round below would not
    // meet the row of the first.
    ASSERT_EQ(dep.KeyPropertyName(), "qorguid");
    ASSERT_EQ(documents().KeyPropertyName(), "qorguid");

    // The first round delivers new rows. The second delivers the same keys again, with a changed
    // device and an unchanged department.
    for (int round = 0; round < 2; ++round) {
        std::vector<SqliteParameters> parameters;
        std::vector<std::string> sql = JsonModel::GetUpdateSql1(std::vector<devices>{d}, parameters);
        std::vector<SqliteParameters> depParameters;
        // Statements and parameter sets are each joined in the same order, devices first and
        // department second, so that they still line up when they go out in one call.
        for (std::string& s : JsonModel::GetUpdateSql1(std::vector<department>{dep}, depParameters)) sql.push_back(s);
        parameters.insert(parameters.end(), depParameters.begin(), depParameters.end());
        ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(sql, "test", parameters));
        // Prepares the second delivery: same qorguid, new name, and a status that is now null. The
        // null has to replace "online" instead of being skipped. After the second round the change
        // has no effect.
        d.name = "Truck 118B";
        d.status.reset();
    }
    const auto rows = QorSqliteTool::SelectDatasFromSqliteDB<devices>("select * from devices", "test");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Truck 118B");
    EXPECT_EQ(rows[0].status, "");  // a NULL text column reads as the empty text
    // The second delivery carried lastupdate as well, so the replaced row still has it.
    EXPECT_EQ(rows[0].lastupdate, DateTime::fromParts(2024, 3, 1, 6, 30, 0));
    // The same department was sent twice and must still be one row.
    EXPECT_EQ(QorSqliteTool::getCountTable("department"), 1);
}

// One unit in every table the unit view stands on.
TEST_F(VehicleRowsTest, UnitViewRowsAndTheAvailableUnitJoinRead) {
    // The links are devices.id = vehicle.vehicleid = 1042, category 2 and department 4. vehicle.id
    // is 7, so a join over the wrong id finds nothing. delete_dt is left out and therefore NULL,
    // which the list query below asks for.
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(
        "insert into devices (id, name, positionid, qorguid) values (1042, 'Truck 118', 77, 'd1');"
        "insert into vehicle (id, vehicleid, vin, unitnumber, status, driver, edit_dt, qorguid) values "
        "(7, 1042, 'VIN1', '118', 1, 'driver7', '2024-03-19 17:45:12', 'v1');"
        "insert into category (name, id, qorguid) values ('Tractor', 2, 'c2');"
        "insert into vehicle_category (vehicleid, categoryid, qorguid) values (1042, 2, 'vc1');"
        "insert into department (name, id, qorguid) values ('North', 4, 'dep4');"
        "insert into vehicle_department (vehicleid, departmentid, qorguid) values (1042, 4, 'vd1');",
        "test"));

    auto info = QorSqliteTool::SelectDataFromSqliteDB<v_vehicleinfo>("select * from v_vehicleinfo", "test");
    ASSERT_TRUE(info);
    // The view gives the unit id as id, whereas the query further down takes id from the vehicle
    // table and gets 7.
    EXPECT_EQ(info->id, 1042);
    EXPECT_EQ(info->name, "Truck 118");
    EXPECT_EQ(info->category, "Tractor");
    EXPECT_EQ(info->edit_dt, DateTime::fromParts(2024, 3, 19, 17, 45, 12));
    EXPECT_EQ(info->groupname, "North");
    EXPECT_EQ(info->groupid, 4);
    EXPECT_EQ(info->requeststatus, -1);  // the view yields the text '-1'
    EXPECT_EQ(info->reqtype, std::nullopt);

    // Columns reach the properties by name. a.* brings more columns than the record has
    // properties, and the surplus is passed over. The inner joins drop a unit without a device or
    // category; the left join keeps one without a department.
    auto listed = QorSqliteTool::SelectDatasFromSqliteDB<v_vehicleinfoEx>(
        "select a.*, b.name, c.name as category, e.departmentid as groupid from vehicle a "
        "join devices b on b.id = a.vehicleid join vehicle_category d on d.vehicleid = a.vehicleid "
        "join category c on c.id = d.categoryid left join vehicle_department e on e.vehicleid = a.vehicleid "
        "where a.delete_dt is null and d.categoryid >= -1",
        "test");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, 7);  // vehicle.id here, not the unit id
    EXPECT_EQ(listed[0].vehicleid, 1042);
    EXPECT_EQ(listed[0].unitnumber, "118");
    EXPECT_EQ(listed[0].groupid, 4);
    // The device does have position 77, but the query does not select it. A property without a
    // column in the result stays null, as do the three below.
    EXPECT_EQ(listed[0].positionid, std::nullopt);
    EXPECT_EQ(listed[0].groupname, std::nullopt);
    EXPECT_EQ(listed[0].requeststatus, std::nullopt);
    EXPECT_EQ(listed[0].reqtype, std::nullopt);
    EXPECT_FALSE(listed[0].booking_today);
}

// The trailer pickers' row carries its default template as a nested record: written to JSON
// as an object, never read from a row or stored.
TEST_F(VehicleRowsTest, ATrailerRowCarriesItsDefaultTemplate) {
    // The status has to be given: NULL <> 2 is not true in SQL, so a row without one would drop
    // out of the query below. Category 0 meets its categoryid <= 0.
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(
        "insert into devices (id, name, qorguid) values (2001, 'Trailer 5', 'd5');"
        "insert into vehicle (vehicleid, tractorlic, hight, status, unitnumber, defaulttemplateid, odometer, qorguid) "
        "values (2001, 'TR-5', 4.1, 3, '5', 31, 1200.5, 'v5');"
        "insert into vehicle_category (vehicleid, categoryid, qorguid) values (2001, 0, 'vc5');"
        "insert into inspection_template (templateid, name, options, qorguid) values "
        "(31, 'Trailer check', '{\"checkoption\":2}', 't31');",
        "test"));
    // The alias trailerlic is what fills the property of that name from the tractorlic column. id
    // comes from the device, so it is the unit id 2001.
    auto rows = QorSqliteTool::SelectDatasFromSqliteDB<trailerEx>(
        "select b.id, b.name, a.tractorlic as trailerlic, a.jurisdiction, a.hight, a.width, a.delete_dt, a.edit_dt, "
        "a.edit_by, a.create_by, a.create_dt, a.qorguid, a.unitnumber, a.defaulttemplateid, a.status, a.driver, "
        "a.odometer, a.hour from vehicle a join devices b on b.id = a.vehicleid "
        "join vehicle_category c on c.vehicleid = a.vehicleid where c.categoryid <= 0 and a.status <> 2 "
        "order by a.tractorlic",
        "test");
    ASSERT_EQ(rows.size(), 1u);
    trailerEx& t = rows[0];
    EXPECT_EQ(t.id, 2001);
    EXPECT_EQ(t.trailerlic, "TR-5");
    // The value comes back in single precision. 4.1f and the double 4.1 are different numbers, so
    // a comparison with plain 4.1 would fail.
    EXPECT_EQ(t.hight, 4.1f);
    EXPECT_EQ(t.odometer, 1200.5);
    // Reading the row fills defaulttemplateid with 31 but does not fetch that template; the caller
    // attaches it, as done below.
    EXPECT_FALSE(t.defaulttemplateEx.has_value());
    EXPECT_NE(t.JsonStr().find("\"defaulttemplateid\":31,\"defaulttemplateEx\":null,\"status\":3"), std::string::npos);

    auto temp = QorSqliteTool::SelectDataFromSqliteDB<inspection_template>(
        "select * from inspection_template where templateid=31", "test");
    ASSERT_TRUE(temp);
    // Building the record from the plain row also turns its options text into an object:
    // {"checkoption":2} becomes templateOptions with checkoption 2 and requiredlocation null.
    t.defaulttemplateEx = inspection_templateEx(*temp);
    EXPECT_NE(
        t.JsonStr().find("\"defaulttemplateEx\":{\"templateOptions\":{\"checkoption\":2,\"requiredlocation\":null},"
                         "\"templateid\":31,\"name\":\"Trailer check\""),
        std::string::npos);
}

// ---- Unit-number orders ----------------------------------------------------------------

namespace {

// Everything but the number keeps its default, so two such rows can only compare differently
// because of their numbers.
v_vehicleinfoEx unit(std::optional<std::string> number) {
    v_vehicleinfoEx row;
    row.unitnumber = std::move(number);
    return row;
}

// What the list shows for a unit number; units without one are alike.
std::vector<std::string> shown(const std::vector<v_vehicleinfoEx>& rows) {
    std::vector<std::string> texts;
    for (const auto& row : rows) texts.push_back(row.unitnumber && !row.unitnumber->empty() ? *row.unitnumber : "-");
    return texts;
}

// Six numbers, four other texts and two entries without a number. "nan" has to count as text,
// since a real NaN has no place in an order, and " 7 " as the number 7. The sort test removes
// "1e1" by its position, 10, so an entry added before it shifts that index.
const std::vector<std::optional<std::string>> kMixed = {"9",  "T9",  std::nullopt, "10",  "2.5", "",
                                                        "-3", "nan", " 7 ",        "T12", "1e1", "abc"};

}  // namespace

TEST(UnitNumberOrderTest, SortsNumbersThenOtherTextsThenUnitsWithoutANumber) {
    std::vector<v_vehicleinfoEx> rows;
    for (const auto& number : kMixed) rows.push_back(unit(number));
    // "1e1" equals "10"; keep it out of the sorted lists, whose order of equal rows is free.
    rows.erase(rows.begin() + 10);

    // Texts compare by character code: "T12" comes before "T9" because '1' is below '9', and
    // capitals come before small letters.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.CompareAsc(b) < 0; });
    EXPECT_EQ(shown(rows),
              (std::vector<std::string>{"-3", "2.5", " 7 ", "9", "10", "T12", "T9", "abc", "nan", "-", "-"}));

    // Descending reverses the numbers and the texts within their groups, but the groups stay in
    // place: numbers, texts, then units without a number.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.CompareDesc(b) < 0; });
    EXPECT_EQ(shown(rows),
              (std::vector<std::string>{"10", "9", " 7 ", "2.5", "-3", "nan", "abc", "T9", "T12", "-", "-"}));

    const v_vehicleinfoEx comparer;
    // Compare gets both rows as arguments, so an empty row serves to call it. It is the full
    // reverse of CompareAsc, groups included, which puts the units without a number first.
    std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return comparer.Compare(a, b) < 0; });
    EXPECT_EQ(shown(rows),
              (std::vector<std::string>{"-", "-", "nan", "abc", "T9", "T12", "10", "9", " 7 ", "2.5", "-3"}));
}

TEST(UnitNumberOrderTest, PairsCompareAsTheListsNeed) {
    struct Case {
        std::optional<std::string> a, b;
        // The results are exactly -1, 0 or 1, not just a sign. compare is the negative of asc in
        // each case, while desc is so only when both sides are of the same kind: "abc" against "5"
        // gives 1 for both asc and desc.
        int asc, desc, compare;
    };
    const std::vector<Case> cases = {
        {"9", "10", -1, 1, 1},    // by value, not by text
        {"10", "10.0", 0, 0, 0},  // the same number both ways
        {"2.5", "2.50", 0, 0, 0},
        {"", std::nullopt, 0, 0, 0},  // no number, either way
        {"", "5", 1, 1, -1},          // no number: last in both live orders, first for the comparer
        {std::nullopt, "abc", 1, 1, -1},
        {"abc", "5", 1, 1, -1},  // texts after numbers in both live orders
        {"abc", "abd", -1, 1, 1},
    };
    for (const Case& c : cases) {
        const v_vehicleinfoEx a = unit(c.a), b = unit(c.b);
        const std::string label = c.a.value_or("null") + " vs " + c.b.value_or("null");
        EXPECT_EQ(a.CompareAsc(b), c.asc) << label;
        EXPECT_EQ(a.CompareDesc(b), c.desc) << label;
        EXPECT_EQ(a.Compare(a, b), c.compare) << label;
        // Swapping the rows must negate the result, so the table needs each pair in one direction
        // only.
        EXPECT_EQ(b.CompareAsc(a), -c.asc) << label;
        EXPECT_EQ(b.CompareDesc(a), -c.desc) << label;
        EXPECT_EQ(a.Compare(b, a), -c.compare) << label;
    }
}

// A sort is only defined over a consistent order: antisymmetric and transitive for every
// combination of the mixed values, equal values included.
TEST(UnitNumberOrderTest, EveryOrderIsConsistentOverMixedValues) {
    std::vector<v_vehicleinfoEx> rows;
    // Here "1e1" stays in, so the tie between it and "10" is tested as well.
    for (const auto& number : kMixed) rows.push_back(unit(number));
    const v_vehicleinfoEx comparer;
    // The third entry holds comparer by reference, so comparer must be declared before the list
    // and outlive it.
    const std::vector<std::pair<std::string, std::function<int(const v_vehicleinfoEx&, const v_vehicleinfoEx&)>>>
        orders = {
            {"asc", [](const auto& a, const auto& b) { return a.CompareAsc(b); }},
            {"desc", [](const auto& a, const auto& b) { return a.CompareDesc(b); }},
            {"compare", [&](const auto& a, const auto& b) { return comparer.Compare(a, b); }},
        };
    for (const auto& [name, cmp] : orders)
        for (const auto& a : rows)
            for (const auto& b : rows) {
                const std::string ab =
                    name + ": " + a.unitnumber.value_or("null") + " vs " + b.unitnumber.value_or("null");
                // The loops also pair each row with itself, where x = -x leaves only 0: a row must
                // equal itself.
                ASSERT_EQ(cmp(a, b), -cmp(b, a)) << ab;
                for (const auto& c : rows) {
                    // Using <= brings ties into the check. If "nan" were read as a number that
                    // ties with everything, 10 <= nan and nan <= 9 would both hold while 10 <= 9
                    // does not, and the assertion would fail.
                    if (cmp(a, b) <= 0 && cmp(b, c) <= 0) {
                        ASSERT_LE(cmp(a, c), 0) << ab << " vs " << c.unitnumber.value_or("null");
                    }
                }
            }
}
