// The check-out's and the trip completion's decisions on their own: the default unit, the
// own-units filter, the orders, the questions, the server readings, the jump test, the inputs,
// the trailer sweep and the synchronisation's result table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "scenes/trip/CheckOutRules.h"
#include "scenes/trip/TripCompletionRules.h"
#include "scenes/trip/TripTexts.h"

namespace {

// Builds a unit with the fields the rules read. Left at its defaults it has status 3 and no
// driver, so a test names only what matters to it; category, group and edit time are set
// afterwards where needed.
v_vehicleinfoEx unit(int id, std::optional<std::string> number, std::optional<int> status = 3,
                     std::optional<std::string> driver = std::nullopt) {
    v_vehicleinfoEx u;
    u.vehicleid = id;
    u.unitnumber = std::move(number);
    u.name = "U" + std::to_string(id);
    u.status = status;
    u.driver = std::move(driver);
    return u;
}

// Reduces a list to its ids so that order and content are checked in one comparison. A null id
// appears as -99 instead of being dereferenced.
std::vector<int> ids(const std::vector<v_vehicleinfoEx>& units) {
    std::vector<int> out;
    for (const auto& u : units) out.push_back(u.vehicleid.value_or(-99));
    return out;
}

}  // namespace

TEST(CheckOutRules, DefaultUnitRulesStopAtTheFirstThatApplies) {
    t_user user;
    user.fvehicleid = 7;
    booking booked;
    booked.vehicleid = 8;
    v_vehicleinfo same;
    same.vehicleid = 9;
    const auto booking = [&booked] { return std::optional(booked); };
    // The local lambda named booking hides the type of that name, so the type has to be written
    // "struct booking" from here on.
    const auto noBooking = [] { return std::optional<struct booking>(); };
    const auto sameCategory = [&same] { return std::optional(same); };
    const auto nothing = [] { return std::optional<v_vehicleinfo>(); };

    // The second argument is the unit in use, -1 for none. The user's own unit 7 wins although a
    // booking (8) and a unit of the same category (9) are both on offer.
    EXPECT_EQ(CheckOutRules::defaultVehicle(user, -1, booking, sameCategory), 7);
    t_user unassigned;
    // The result is nullopt and not -1: a known user without a unit ends the search, whereas -1
    // comes back when every rule was tried and none gave a unit.
    EXPECT_EQ(CheckOutRules::defaultVehicle(unassigned, -1, booking, sameCategory), std::nullopt)
        << "an unassigned user preselects nothing and tries no further rule";
    // With unit 12 in use the user's own unit 7 is passed over, and the booking gives 8.
    EXPECT_EQ(CheckOutRules::defaultVehicle(user, 12, booking, sameCategory), 8) << "a unit in use: the booking";
    EXPECT_EQ(CheckOutRules::defaultVehicle(std::nullopt, -1, noBooking, sameCategory), 9);
    EXPECT_EQ(CheckOutRules::defaultVehicle(std::nullopt, -1, noBooking, nothing), -1);
}

TEST(CheckOutRules, OwnUnitsFilterAndItsHistoryRule) {
    t_user user;
    user.fgroup = "5";
    // Each unit tests one reason: 1 is in use by the account, 2 by someone else, 3 gets the user's
    // group 5, 4 another group, and 5 stands in the history alone.
    std::vector<v_vehicleinfoEx> units = {unit(1, "1", 1, "driver1"), unit(2, "2", 1, "driver2"), unit(3, "3"),
                                          unit(4, "4"), unit(5, "5")};
    units[2].groupid = 5;
    units[3].groupid = 6;
    const std::vector<v_vehicleinfoEx> history = {unit(5, "5")};

    // Unit 1 stays for its driver, 3 for its group, 4 because its id is the one passed in, and 5
    // through the history. Unit 2 meets none of these and drops out.
    EXPECT_EQ(ids(CheckOutRules::ownUnits(units, "driver1", user, 4, history, true)), (std::vector<int>{1, 3, 4, 5}));
    // Passing -1 removes the reason for unit 4, and the false flag removes the one for unit 5.
    EXPECT_EQ(ids(CheckOutRules::ownUnits(units, "driver1", user, -1, history, false)), (std::vector<int>{1, 3}))
        << "a search leaves the history rule out";

    // A group that is no number matches no unit, not group 0.
    units[3].groupid = 0;
    // Unit 4 now has group 0, which "" and "abc" would match if unreadable text became 0. "5x"
    // would match unit 3 if only the leading digit were read.
    for (const char* group : {"", "abc", "5x"}) {
        user.fgroup = group;
        EXPECT_EQ(ids(CheckOutRules::ownUnits(units, "driver1", user, -1, {}, true)), (std::vector<int>{1})) << group;
    }
    // Two null ids count as equal.
    std::vector<v_vehicleinfoEx> nullId = {unit(1, "1")};
    nullId[0].vehicleid.reset();
    // This unit has no driver, group or history entry to keep it, so the equality of the two null
    // ids is the only reason left.
    EXPECT_EQ(CheckOutRules::ownUnits(nullId, "driver1", user, std::nullopt, {}, true).size(), 1u);
}

TEST(CheckOutRules, UnitNumbersSortByValueWithEmptyLastBothWaysAndStably) {
    std::vector<v_vehicleinfoEx> units = {unit(1, "10"), unit(2, ""), unit(3, "9"), unit(4, "B"),
                                          unit(5, std::nullopt), unit(6, "9"), unit(7, "A")};
    CheckOutRules::sortByName(units, false);
    // By value 9 comes before 10, which comparing as text would reverse. Numbers precede words,
    // the two 9s (units 3 and 6) keep their order, and the empty and null numbers close the list.
    EXPECT_EQ(ids(units), (std::vector<int>{3, 6, 1, 7, 4, 2, 5}));
    CheckOutRules::sortByName(units, true);
    // Descending turns round the numbers and the words separately: 10, 9, 9, then B, A. Numbers
    // still precede words and the empties stay last, so this is not the ascending list reversed.
    EXPECT_EQ(ids(units), (std::vector<int>{1, 3, 6, 4, 7, 2, 5}));
}

TEST(CheckOutRules, CategoriesSortIgnoringCaseAndHistoryComesFirst) {
    std::vector<v_vehicleinfoEx> units = {unit(1, "1"), unit(2, "2"), unit(3, "3")};
    units[0].category = "truck";
    units[1].category = "Bus";
    units[2].category = "Truck";
    CheckOutRules::sortByCategory(units, false);
    EXPECT_EQ(ids(units), (std::vector<int>{2, 1, 3}));
    CheckOutRules::sortByCategory(units, true);
    // "truck" and "Truck" are equal, so units 1 and 3 keep their order here too; reversing the
    // ascending result would give 3 before 1.
    EXPECT_EQ(ids(units), (std::vector<int>{1, 3, 2}));

    std::vector<v_vehicleinfoEx> all = {unit(1, "1"), unit(2, "2"), unit(3, "3"), unit(4, "4")};
    all[0].edit_dt = DateTime::parse("2024-03-01 10:00:00");
    all[2].edit_dt = DateTime::parse("2024-03-05 10:00:00");
    // The ids only select. The order comes from edit_dt, newest first, so unit 3 of 5 March
    // precedes unit 1 of 1 March although the ids are given as 1, 3.
    const auto history = CheckOutRules::historyUnits(all, {1, 3});
    EXPECT_EQ(ids(history), (std::vector<int>{3, 1}));
    CheckOutRules::historyFirst(all, history);
    // The history units move to the front in their own order and are not repeated further down;
    // the rest keep their places.
    EXPECT_EQ(ids(all), (std::vector<int>{3, 1, 2, 4}));
    std::vector<v_vehicleinfoEx> unchanged = {unit(2, "2"), unit(1, "1")};
    CheckOutRules::historyFirst(unchanged, {});
    EXPECT_EQ(ids(unchanged), (std::vector<int>{2, 1}));
}

TEST(CheckOutRules, TheQuestionsAUnitAsks) {
    struct Case {
        std::optional<int> status;
        std::optional<std::string> driver;
        CheckOutRules::FirstStep step;
    };
    using S = CheckOutRules::FirstStep;
    // Status 0 and 3 go on to the booking question even if a driver is recorded. Status 1 asks
    // about the driver only when the name is not empty, and it asks for the account's own name
    // too. Anything else, including null and the unknown 7, counts as out of service.
    for (const Case& c : {Case{0, {}, S::Booking}, Case{3, "x", S::Booking}, Case{1, "", S::Booking},
                          Case{1, "driver1", S::AskDriver}, Case{1, "driver2", S::AskDriver},
                          Case{2, {}, S::OutOfService}, Case{std::nullopt, {}, S::OutOfService},
                          Case{7, {}, S::OutOfService}})
        EXPECT_EQ(CheckOutRules::firstStep(unit(1, "1", c.status, c.driver)), c.step)
            << c.status.value_or(-1) << " " << c.driver.value_or("(null)");

    // The account's own unit in use is named in the question as anyone's would be.
    v_vehicleinfoEx mine = unit(101, "101", 1, "driver1");
    mine.name = "T-101";
    EXPECT_EQ(CheckOutRules::driverQuestion(mine),
              "Unit T-101 is currently checked out by driver1.  Do you want to continue?  driver1 will be notified if "
              "you continue.");

    v_vehicleinfoEx booked = unit(1, "1");
    booked.booking_today = true;
    booked.booking_user = "driver1";
    // An empty text means that there is nothing to ask, so the check-out can go on.
    EXPECT_EQ(CheckOutRules::bookingQuestion(booked, "driver1"), "") << "one's own booking asks nothing";
    booked.booking_user = "driver2";
    EXPECT_EQ(CheckOutRules::bookingQuestion(booked, "driver1"),
              "driver2 has already booked this unit.  A message will be sent to driver2 if you continue to check "
              "out.  Do you want to continue to check out?");
    // The other driver's name stays set; without a booking for today it must not raise the
    // question.
    booked.booking_today = false;
    EXPECT_EQ(CheckOutRules::bookingQuestion(booked, "driver1"), "");
}

TEST(TripCompletionRules, ReadingsFromTheServersReplies) {
    // Here "result" is a string that holds JSON itself, so it has to be parsed a second time. It
    // names no unit, which is why the id passed in, "101", is used.
    const auto fromText = TripCompletionRules::readingFromReply(
        R"({"success":true,"result":"{\"lastOdometer\":1234.567,\"lastHours\":88.004}"})", "101", "driver1");
    ASSERT_TRUE(fromText);
    EXPECT_EQ(fromText->vehicleid, 101);
    // Readings are rounded to two decimals: 1234.567 becomes 1234.57, and 88.004 becomes 88.
    EXPECT_DOUBLE_EQ(*fromText->odometer, 1234.57);
    EXPECT_DOUBLE_EQ(*fromText->hour, 88.0);
    EXPECT_EQ(fromText->edit_by, "driver1");
    EXPECT_EQ(fromText->local_status, 2);

    // The result may also be an object, with "odometer" in place of "lastOdometer". Its own
    // vehicleid then takes precedence over the id passed in.
    const auto fromObject = TripCompletionRules::readingFromReply(
        R"({"success":true,"result":{"vehicleid":102,"odometer":5.5}})", "101", "driver1");
    ASSERT_TRUE(fromObject);
    EXPECT_EQ(fromObject->vehicleid, 102) << "the object names its own unit";
    EXPECT_DOUBLE_EQ(*fromObject->hour, 0) << "a missing value becomes 0";

    // "success" must be the boolean true, so the string "true" and a missing flag are both
    // refused. A bare "2" or "3" is valid JSON but no object, and an empty, numeric or missing
    // result holds no reading.
    for (const char* reply : {"", "2", "3", "[]", "not json", R"({"success":false,"result":"{}"})",
                              R"({"success":"true","result":"{}"})", R"({"result":"{}"})",
                              R"({"success":true,"result":""})", R"({"success":true,"result":5})",
                              R"({"success":true})"})
        EXPECT_FALSE(TripCompletionRules::readingFromReply(reply, "101", "driver1")) << reply;
}

TEST(TripCompletionRules, JumpTestIsStrictAndNeedsALimit) {
    // The arguments are limit, previous and new value: 1500 - 1000 = 500 does not exceed 500,
    // while 500.01 in the next case does.
    EXPECT_FALSE(TripCompletionRules::exceedsLimit(500, 1000, 1500)) << "exactly the limit";
    EXPECT_TRUE(TripCompletionRules::exceedsLimit(500, 1000, 1500.01));
    // The drop from 1000 to 499 is 501, so the size of the change counts and not its sign.
    EXPECT_TRUE(TripCompletionRules::exceedsLimit(500, 1000, 499)) << "either direction";
    // Without a limit no jump is reported, however large it is.
    EXPECT_FALSE(TripCompletionRules::exceedsLimit(std::nullopt, 0, 1e9));

    EXPECT_EQ(TripCompletionRules::twoDecimals(3.14159), "3.14");
    EXPECT_EQ(TripCompletionRules::twoDecimals(std::nullopt), "0.00");

    tmpvehiclesum row;
    row.previous_odometer = 1000;
    row.previous_hour = 50;
    row.odometer = 900;
    row.hour = 60;
    // The limits are 50 for the odometer and none for the hours. 900 is below 1000, hence smaller,
    // and the change of 100 exceeds 50, hence also a jump: one reading can raise both questions.
    auto q = TripCompletionRules::questionsFor({row}, 50, std::nullopt);
    EXPECT_TRUE(q.smaller);
    EXPECT_TRUE(q.jump);
    row.odometer = 1050;
    // Both changes now equal their limits, 1050 - 1000 = 50 and 60 - 50 = 10, so neither question
    // is raised.
    q = TripCompletionRules::questionsFor({row}, 50, 10);
    EXPECT_FALSE(q.smaller);
    EXPECT_FALSE(q.jump);
}

TEST(TripCompletionRules, TrailerSweepTakesEachTrailerOnceAndNamesItsUnit) {
    // The key is the unit's id as text. Unit 103 deliberately gets no report, so the sweep also
    // meets a unit without one.
    std::map<std::string, inspection_report> reports;
    reports["101"].trailer1id = 301;
    reports["101"].trailer2id = 302;
    reports["102"].trailer1id = 0;
    reports["102"].trailer2id = 303;
    reports["104"].trailer1id = 301;  // the same trailer on another unit's report
    std::map<int, trailerEx> trailers;
    for (auto [id, driver] : std::vector<std::pair<int, std::string>>{{301, "driver1"}, {302, "driver2"}, {303, "driver1"}}) {
        trailers[id].id = id;
        trailers[id].name = "TR-" + std::to_string(id);
        trailers[id].driver = driver;
        trailers[id].odometer = id * 10.0;
    }
    const auto lastReport = [&reports](const std::string& id) {
        const auto it = reports.find(id);
        return it == reports.end() ? std::nullopt : std::optional(it->second);
    };
    const auto trailerById = [&trailers](int id) {
        const auto it = trailers.find(id);
        return it == trailers.end() ? std::nullopt : std::optional(it->second);
    };
    // The order of the units matters: trailer 301 is on the reports of both 101 and 104, and the
    // notice names the unit that comes first.
    std::vector<tmpvehiclesum> units(4);
    for (int i = 0; i < 4; ++i) {
        units[i].vehicleid = 101 + i;
        units[i].vehiclename = "T-" + std::to_string(101 + i);
    }

    auto sweep = TripCompletionRules::sweepTrailers(units, "driver1", {}, lastReport, trailerById);
    ASSERT_EQ(sweep.trailers.size(), 2u) << "another driver's trailer stays; 301 once";
    EXPECT_EQ(sweep.trailers[0].vehicleid, 301);
    // The trailer's stored odometer, 301 * 10 = 3010, becomes the previous reading of its new row.
    EXPECT_DOUBLE_EQ(*sweep.trailers[0].previous_odometer, 3010);
    // The sentences are joined by "\r\n" with none after the last, and each keeps its closing
    // blank. Trailer 302 is absent because its driver is driver2.
    EXPECT_EQ(sweep.notice,
              "Trailer TR-301 appears to be attached to unit T-101.  It will also be checked in. \r\n"
              "Trailer TR-303 appears to be attached to unit T-102.  It will also be checked in. ");

    // 301 and 303 are now passed as already ticked. With 302 still belonging to another driver,
    // nothing remains to add.
    sweep = TripCompletionRules::sweepTrailers(units, "driver1", {"301", "303"}, lastReport, trailerById);
    EXPECT_TRUE(sweep.trailers.empty()) << "ticked trailers are neither added nor named";
    EXPECT_EQ(sweep.notice, "");
}

TEST(TripCompletionRules, ResultTable) {
    struct Case {
        const char* code;
        bool refresh;
        bool error;
        std::string_view toast;
    };
    // Codes 1 to 4 refresh the screen although they are errors. 5 refreshes without a toast, and
    // an unknown or empty code does nothing at all.
    for (const Case& c : {Case{"0", true, false, TripTexts::SyncCompleted}, Case{"1", true, true, TripTexts::SyncNetwork},
                          Case{"2", true, true, TripTexts::SyncPermission}, Case{"3", true, true, TripTexts::SyncProgram},
                          Case{"4", true, true, TripTexts::SyncUnreachable}, Case{"5", true, false, ""},
                          Case{"9", false, false, ""}, Case{"", false, false, ""}}) {
        const auto effect = TripCompletionRules::resultEffect(c.code);
        EXPECT_EQ(effect.refresh, c.refresh) << c.code;
        EXPECT_EQ(effect.error, c.error) << c.code;
        EXPECT_EQ(effect.toast, c.toast) << c.code;
        // Only "0" stores the synchronisation time. The code is wrapped in a std::string because
        // == on two char pointers would compare addresses, not text.
        EXPECT_EQ(effect.storeSyncTime, std::string(c.code) == "0") << c.code;
    }
}
