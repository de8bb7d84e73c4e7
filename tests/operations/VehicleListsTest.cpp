// The read-only unit queries: the check-out list with its booking marks, the driver's booking,
// trips, trailers with their templates, readings, recent inspections and the notes colour.
#include <algorithm>
#include <map>

#include "OperationsFixture.h"
#include "operations/QorSqliteTool+Vehicles.h"

namespace operations_test {
namespace {

// Runs the unit queries against the fixture's database and compares the rows they give back. The
// tests reshape the stored rows with plain SQL through exec, then call a query through api() or Q
// and check ids, names and order. Booking and checkout times are given as seconds from now and
// turned into text by timeText, so they keep their distance from the moment of the run. The
// expectations also rest on the fixture's own units 101 to 105, 201 to 206 and 301, so a change to
// that data changes the counts of twelve here.
class VehicleListsTest : public OperationsTest {
protected:
    void addBooking(int id, int vehicleid, const std::string& account, int64_t fromSeconds, int64_t toSeconds,
                    bool deleted = false) {
        // The id also goes into qorguid, so bookings that stand side by side need different ids.
        // The null for a live booking must stay outside quotes: quoted, it would be stored as a
        // text instead of as no value. The vehiclename 'x' is a filler that no expectation reads.
        exec("insert into booking (id, vehicleid, vehiclename, fromdatetime, enddatetime, create_by, delete_dt, "
             "qorguid) values (" +
             std::to_string(id) + ", " + std::to_string(vehicleid) + ", 'x', '" + timeText(fromSeconds) + "', '" +
             timeText(toSeconds) + "', '" + account + "', " + (deleted ? "'2024-03-01 00:00:00'" : "null") +
             ", 'test-booking-" + std::to_string(id) + "')");
    }

    // vehicleid -> the booking mark of the check-out list ("" when not booked).
    static std::map<int, std::string> marks(const std::vector<v_vehicleinfoEx>& units) {
        std::map<int, std::string> out;
        // A unit without an id lands under -1 and a booked one without a user shows "?", so either
        // appears as a difference in the comparison instead of throwing. A unit listed twice would
        // collapse into one key, the later row winning.
        for (const auto& unit : units)
            out[unit.vehicleid.value_or(-1)] = unit.booking_today ? unit.booking_user.value_or("?") : "";
        return out;
    }
    static std::vector<std::string> names(const std::vector<v_vehicleinfoEx>& units) {
        std::vector<std::string> out;
        for (const auto& unit : units) out.push_back(unit.name.value_or("?"));
        // Sorted, the names can be compared whatever order the query returns. Duplicates stay in,
        // so a size check on the result still counts rows.
        std::sort(out.begin(), out.end());
        return out;
    }
};

constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 3600;

TEST_F(VehicleListsTest, TheCheckoutListMarksEachUnitWithItsNewestCurrentBooking) {
    // A booking already stored could mark a unit as well and upset the expected map.
    exec("delete from booking");
    // Both bookings of 101 span the present. Number 11 starts an hour earlier than 10, so a choice
    // by the latest start would give driver1 here instead of driver3.
    addBooking(10, 101, "driver1", -kHour, kHour);
    addBooking(11, 101, "driver3", -2 * kHour, 2 * kHour);  // the higher id wins
    addBooking(12, 102, "driver2", -kHour, kHour);
    addBooking(13, 104, "driver1", -2 * kHour, -kMinute);   // ended a minute ago
    addBooking(14, 105, "driver1", kMinute, kHour);         // starts in a minute
    addBooking(15, 201, "driver1", -kHour, kHour, true);    // deleted

    // The argument names none of the accounts or units, yet all twelve units come back with the
    // marks of two drivers: it does not narrow the list.
    const auto units = api().initAvailableVehiches("ignored");
    EXPECT_EQ(marks(units), (std::map<int, std::string>{{101, "driver3"},
                                                        {102, "driver2"},
                                                        {103, ""},
                                                        {104, ""},
                                                        {105, ""},
                                                        {201, ""},
                                                        {202, ""},
                                                        {203, ""},
                                                        {204, ""},
                                                        {205, ""},
                                                        {206, ""},
                                                        {301, ""}}));
    // The display name, category and department come with the unit's vehicle row.
    const auto t101 = std::find_if(units.begin(), units.end(), [](const auto& u) { return u.vehicleid == 101; });
    // ASSERT leaves the test here when 101 is missing; with EXPECT the lines below would read
    // through the end iterator.
    ASSERT_NE(t101, units.end());
    EXPECT_EQ(t101->name, "T-101");
    EXPECT_EQ(t101->category, "Tractor");
    EXPECT_EQ(t101->groupid, 2);
    EXPECT_EQ(t101->unitnumber, "101");
    EXPECT_EQ(t101->status, 3);

    const auto current = Q::getBookingVehicles();
    // Unlike the check-out list, this query keeps both bookings of unit 101, so the rows are 12,
    // 11 and 10. The ended, future and deleted bookings 13, 14 and 15 stay out.
    ASSERT_EQ(current.size(), 3u);
    EXPECT_EQ(current[0].create_by, "driver2");  // newest id first
    EXPECT_EQ(current[2].create_by, "driver1");
}

TEST_F(VehicleListsTest, TheNameFilterAndTheRowsAUnitNeedsToBeListed) {
    // A filter of blanks counts as no filter.
    EXPECT_EQ(names(api().initAvailableVehichesByName("  ", false)).size(), 12u);
    // The text is looked for inside the name and not in the id: units 104 and 105 also have "10"
    // in their ids but are not found.
    EXPECT_EQ(names(api().initAvailableVehichesByName("10", true)),
              (std::vector<std::string>{"T-101", "T-102", "T-103"}));
    // The name is a value, never SQL.
    EXPECT_TRUE(api().initAvailableVehichesByName("' or 1=1 --", false).empty());

    // Without a department, a category or a devices row a unit is not listed; nor when deleted.
    exec("delete from vehicle_department where vehicleid=101; delete from vehicle_category where vehicleid=102;"
         "delete from devices where id=104; update vehicle set delete_dt='2024-03-01 00:00:00' where vehicleid=105");
    // Units 101, 102, 104 and 105 each failed a different requirement, so twelve become eight. If
    // one of them returns to the list, its name tells which requirement is no longer applied.
    EXPECT_EQ(names(api().initAvailableVehichesByName("", false)),
              (std::vector<std::string>{"D-701", "T-103", "TR-501", "TR-502", "TR-503", "TR-504", "TR-505", "TR-506"}));
}

TEST_F(VehicleListsTest, TheDriversBookingCountsWithinHalfAnHourOfItsStart) {
    struct Case {
        int64_t start;  // seconds from now
        bool counts;
    };
    // The start alone decides. Each booking lasts eight hours, so the one begun three hours ago
    // still has five to run and is refused all the same. The limit of 30 minutes ahead is
    // included: time passing before the query only brings that start nearer. A start exactly 30
    // minutes back could slip out of the window during the run, so the case behind the limit uses
    // 31.
    const Case cases[] = {{-20 * kMinute, true}, {20 * kMinute, true},    {30 * kMinute, true},
                          {45 * kMinute, false}, {-3 * kHour, false},     {-24 * kHour, false},
                          {-31 * kMinute, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Id 20 is used again in each round, and a booking left from the round before could be
        // found in place of the new one.
        exec("delete from booking");
        addBooking(20, 102, "driver1", c.start, c.start + 8 * kHour);
        const auto found = api().getBookingVehicle("driver1");
        EXPECT_EQ(found.has_value(), c.counts);
        if (found) {
            EXPECT_EQ(found->vehicleid, 102);
        }
    }
    // The account is compared exactly; the newest booking wins; a deleted one never counts.
    exec("delete from booking");
    // Bookings 21 and 22 start ten minutes either side of now, both inside the window, so the
    // higher id settles it. Number 23 has the highest id and starts right now; only its deletion
    // mark keeps it out.
    addBooking(21, 102, "driver1", -10 * kMinute, kHour);
    addBooking(22, 104, "driver1", 10 * kMinute, kHour);
    addBooking(23, 105, "driver1", 0, kHour, true);
    EXPECT_EQ(api().getBookingVehicle("driver1")->vehicleid, 104);
    EXPECT_FALSE(api().getBookingVehicle("DRIVER1"));
}

TEST_F(VehicleListsTest, TrailersAndAttachmentsWithTheirTemplates) {
    // The order of the statements matters: the first gives all seven units status 3 and no
    // template, and the later ones set the exceptions. Afterwards 202 has status 2, 203 none, 204
    // status 1 with template 99, and 201 and 301 have template 3. The '{}' stored as options is
    // what the templateOptions check further down relies on.
    exec("update vehicle set defaulttemplateid=null, status=3 where vehicleid in (201, 202, 203, 204, 205, 206, 301);"
         "update vehicle set status=2 where vehicleid=202; update vehicle set status=null where vehicleid=203;"
         "update vehicle set status=1, defaulttemplateid=99 where vehicleid=204;"
         "update vehicle set defaulttemplateid=3 where vehicleid in (201, 301);"
         "update inspection_template set options='{}' where templateid=3");
    // The query's order is kept, unlike in names(), so the lists below also check that licences
    // come in ascending order.
    const auto licences = [](const std::vector<trailerEx>& trailers) {
        std::vector<std::string> out;
        for (const auto& t : trailers) out.push_back(t.trailerlic.value_or("?"));
        return out;
    };
    // Out of service and no status at all are left out of the choice.
    const auto inService = api().initLicEx(false);
    // Status 1 does not exclude a trailer: 204 is among these five.
    EXPECT_EQ(licences(inService), (std::vector<std::string>{"DLY-9701", "TRL-7501", "TRL-7504", "TRL-7505", "TRL-7506"}));
    const auto all = api().initLicEx(true);
    EXPECT_EQ(licences(all), (std::vector<std::string>{"DLY-9701", "TRL-7501", "TRL-7502", "TRL-7503", "TRL-7504",
                                                       "TRL-7505", "TRL-7506"}));

    for (const auto& t : all) {
        SCOPED_TRACE(t.trailerlic.value_or("?"));
        if (t.id == 201 || t.id == 301) {
            ASSERT_TRUE(t.defaulttemplateEx);
            EXPECT_EQ(t.defaulttemplateEx->name, "Trailer Inspection");
            EXPECT_TRUE(t.defaulttemplateEx->templateOptions);
        } else {
            EXPECT_FALSE(t.defaulttemplateEx);  // none, or a template that is not there
        }
    }
}

TEST_F(VehicleListsTest, UnitQueriesOfTheTripAndCheckoutScreens) {
    // Readings: missing ones read as 0; each id bound on its own.
    exec("update vehicle set odometer=null, hour=null where vehicleid=201");
    // The text splits at the commas into four pieces. Blanks around 201 and 101 are dropped, and
    // neither "x" nor the empty last piece yields a row, so two readings remain.
    const auto readings = api().getOdomandHour(" 201, 101 ,x,");
    ASSERT_EQ(readings.size(), 2u);
    // The rows are told apart by id because their order is not part of the check.
    for (const auto& r : readings) {
        if (r.vehicleid == 201) {
            EXPECT_EQ(r.odometer, 0.0);
            EXPECT_EQ(r.hour, 0.0);
        } else {
            EXPECT_EQ(r.odometer, 412345.6);
            EXPECT_EQ(r.hour, 15234.5);
        }
    }
    EXPECT_TRUE(api().getOdomandHour("").empty());

    EXPECT_TRUE(api().isOutofServiceVehicle(103));
    EXPECT_FALSE(api().isOutofServiceVehicle(101));
    // A missing id answers false, the same as a unit in service.
    EXPECT_FALSE(api().isOutofServiceVehicle(std::nullopt));

    // Units out with a driver, newest change first.
    exec("update vehicle set status=1, driver='driver2', edit_dt='2024-03-20 09:00:00' where vehicleid=104;"
         "update vehicle set edit_dt='2024-03-20 08:00:00' where vehicleid=105");
    // Unit 104 was changed at 09:00 and 105 at 08:00, so the single form returns 104, which is
    // also the head of the list checked next.
    EXPECT_EQ(api().initVehicheTrip("driver2", "1")->name, "ST-201");
    const auto trips = api().initAllVehicheTrip("driver2", "1");
    ASSERT_EQ(trips.size(), 3u);  // and the demo's TR-505, changed a month ago
    EXPECT_EQ(trips[1].vehicleid, 105);
    EXPECT_EQ(trips[1].category, "Straight Truck");
    EXPECT_FALSE(api().initVehicheTrip("driver1", "1"));

    // driver1's default unit is the tractor T-101; another tractor is suggested besides the
    // ones named.
    const auto same = api().getCategorySameVehicle("Driver1");
    // The account is found in spite of its capital letter, whereas getBookingVehicle tells
    // "DRIVER1" from "driver1". Which of the three tractors comes back is left open.
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->vehicleid == 101 || same->vehicleid == 102 || same->vehicleid == 103) << *same->vehicleid;
    EXPECT_FALSE(api().getCategorySameVehicle("nobody"));
    // The second argument lists ids to leave out, with or without blanks after the commas. Without
    // 103 and 102 only 101 remains; with nothing left out 103 is chosen; with all three left out
    // there is no suggestion.
    EXPECT_EQ(api().GetRecommendVehicle("Tractor", "103, 102")->vehicleid, 101);
    EXPECT_EQ(api().GetRecommendVehicle("Tractor", "")->vehicleid, 103);
    EXPECT_FALSE(api().GetRecommendVehicle("Tractor", "101,102,103"));

    const auto devices = api().initDevices();
    ASSERT_EQ(devices.size(), 12u);
    EXPECT_EQ(devices.front().name, "D-701");
    EXPECT_EQ(devices.back().name, "TR-506");
}

TEST_F(VehicleListsTest, RecentCheckoutsOnePerUnitNewestFirst) {
    exec("delete from checkout;"
         "insert into checkout (id, vehicleid, edit_by, edit_dt, qorguid) values "
         "('1', 101, 'driver1', '" + timeText(-10 * 86400) + "', 'a'), ('2', 101, 'driver1', '" +
         timeText(-kHour) + "', 'b'), ('3', 102, 'driver1', '" + timeText(-2 * kHour) + "', 'c'), "
         "('4', 104, 'driver1', '" + timeText(-61 * 86400) + "', 'd'), ('5', 105, 'driver2', '" +
         timeText(-kHour) + "', 'e')");
    // Of the five checkouts, 1 gives way to the newer 2 of the same unit, 4 is too old at 61 days
    // and 5 is driver2's. That leaves 2, an hour old, before 3, two hours old.
    const auto rows = Q::getCheckoutHistorys("driver1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, "2");
    EXPECT_EQ(rows[1].id, "3");
}

TEST_F(VehicleListsTest, AnItemCountsAsInspectedOnTheUnitInAnyOfItsPositions) {
    const int64_t day = 86400;
    // The marks carry the position. A code of '1' or driver0 stands for the power unit, driver1
    // for trailer 1 and check2 for trailer 2. So o1 belongs to unit 202 of R1, o2 to 101, o3 to
    // 203 of R2 and o4 to 102.
    exec("insert into inspection_report (inspectionid, vehicleid, trailer1id, trailer2id) values "
         "('R1', 101, 201, 202), ('R2', 102, 203, null);"
         "insert into inspection_report (inspectionid, vehicleid, delete_dt) values ('R3', 104, '2024-03-19');"
         "insert into inspection_object (inspobjectid, inspectionid, itemid, code, driver0, check1, driver1, "
         "check2, driver2, create_dt) values "
         "('o1', 'R1', 5001, '0', 0, 0, 0, 1, 0, '" + timeText(-4 * day) + "'),"
         "('o2', 'R1', 5002, '1', 0, 0, 0, 0, 0, '" + timeText(-2 * day) + "'),"
         "('o3', 'R2', 5003, '0', 0, 0, 1, 0, 0, '" + timeText(-kHour) + "'),"
         "('o4', 'R2', 5004, '0', 1, 0, 0, 0, 0, '" + timeText(-kHour) + "'),"
         "('o5', 'R3', 5005, '1', 0, 0, 0, 0, 0, '" + timeText(-kHour) + "');"
         "insert into inspection_object (inspobjectid, inspectionid, itemid, code, create_dt, delete_dt) values "
         "('o6', 'R2', 5006, '1', '" + timeText(-kHour) + "', '2024-03-20')");
    // Index 0 asks about the power unit, while 1 and 2 both find a trailer in either position.
    // Index 3 finds the power unit too; 4 or no index finds nothing.
    struct Case {
        int vehicleid, itemid;
        std::optional<int> index;
        int days;
        bool inspected;
    };
    // The days reach back from now: o1 is four days old, so 7 covers it and 3 does not.
    const Case cases[] = {
        {202, 5001, 1, 7, true},   // trailer 2 four days ago counts for the trailer index 1
        {202, 5001, 2, 7, true},
        {202, 5001, 1, 3, false},  // outside the days
        {202, 5001, 0, 7, false},  // not as the power unit
        {101, 5002, 0, 7, true},   // checked on the power unit
        {101, 5002, 3, 7, true},
        {101, 5002, 1, 7, false},
        {101, 5002, 0, 0, false},  // days 0
        {203, 5003, 2, 1, true},   // trailer 1 by the driver mark
        {102, 5004, 0, 1, true},   // marked defective on the power unit
        {104, 5005, 0, 7, false},  // a deleted report
        {102, 5006, 0, 7, false},  // a deleted item row
        {101, 5002, 4, 7, false},
        {101, 5002, std::nullopt, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vehicleid << " " << c.itemid << " " << c.index.value_or(-1) << " "
                                        << c.days);
        EXPECT_EQ(Q::hasCheckedInLastDays(c.vehicleid, c.itemid, c.index, c.days), c.inspected);
    }
}

TEST_F(VehicleListsTest, TheNotesColourOfAnItem) {
    exec("insert into inspection_notes (id, inspobjectid, itemid, vehicleid, notes, qorguid) values "
         "('n1', 'IO1', 5001, 101, 'a note', 'n1')");
    struct Case {
        const char* inspobjectid;
        std::optional<int> itemtype;
        int colour;
    };
    // With a note stored, type 1 gives 2, types 0 and 2 give 1, and another type or none gives 0.
    // The IO2 cases have no note, so they give 0 even for type 1.
    const Case cases[] = {{"IO1", 1, 2}, {"IO1", 0, 1}, {"IO1", 2, 1},         {"IO1", std::nullopt, 0},
                          {"IO1", 7, 0}, {"IO2", 1, 0}, {"IO2", std::nullopt, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inspobjectid << " " << c.itemtype.value_or(-1));
        EXPECT_EQ(api().getColor(c.inspobjectid, 101, 5001, c.itemtype), c.colour);
    }
    EXPECT_EQ(api().getColor("IO1", 102, 5001, 1), 0);  // another unit's notes
}

}  // namespace
}  // namespace operations_test
