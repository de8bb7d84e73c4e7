// Check-out of power units and trailers: the rows written in one transaction, the status
// message of the state written, and the trailer read.
#include "OperationsFixture.h"
#include "operations/QorSqliteTool+Vehicles.h"

namespace operations_test {
namespace {

// Checks units out and reads the result back as bar-joined text from four tables: the vehicle row,
// the checkout row, the check-in and check-out history, and the status message. A successful call
// leaves the unit at status 1 with the new driver and its old status in prev_status, and a unit
// coming from status 2 also gets an "In Service" message. Failure tests compare the unit before
// and after and expect no new rows. Trailers go through CheckoutTrailer, which either runs at once
// or appends its statements to a caller's batch.
class VehicleCheckoutTest : public OperationsTest {
protected:
    // The order is status, driver, prev_status, edit_by, edit_dt and local_status. Nulls after the
    // status are written as NULL, because one bare null would turn the whole text null.
    std::string unitState(int vehicleid) {
        return value("select status || '|' || coalesce(driver, 'NULL') || '|' || coalesce(prev_status, 'NULL') || "
                     "'|' || coalesce(edit_by, 'NULL') || '|' || coalesce(edit_dt, 'NULL') || '|' || "
                     "coalesce(local_status, 'NULL') from vehicle where vehicleid=" +
                     std::to_string(vehicleid));
    }
    // The unit's rows written by this test (the demo's own rows are not local).
    std::vector<std::string> checkouts(int vehicleid) {
        // The id stands first because its value is not known beforehand, so a test can cut it off
        // at the first bar.
        return column("select id || '|' || vehiclename || '|' || create_by || '|' || edit_by || '|' || create_dt || "
                      "'|' || edit_dt || '|' || length(qorguid) from checkout where local_status=1 and vehicleid=" +
                      std::to_string(vehicleid) + " order by rowid");
    }
    std::vector<std::string> history(int vehicleid) {
        // A row without checkout_time counts as "in", and the coalesce then shows whichever of the
        // two times is filled. Missing readings appear as NULL, distinct from a stored 0.
        return column("select case when checkout_time is null then 'in' else 'out' end || '|' || vehiclename || '|' "
                      "|| create_by || '|' || coalesce(checkin_time, checkout_time) || '|' || "
                      "coalesce(odometer, 'NULL') || '|' || coalesce(hour, 'NULL') || '|' || local_status from "
                      "checkout_history where local_status=1 and vehicleid=" +
                      std::to_string(vehicleid) + " order by rowid");
    }
    std::vector<std::string> messages() {
        return column("select ftitle || '|' || fsender || '|' || ftimestamp || '|' || vehicleid || '|' || "
                      "other_param from trigger_message order by rowid");
    }
};

TEST_F(VehicleCheckoutTest, AnAvailableUnitIsTakenWithItsStoredReadingsAndNoMessage) {
    const std::string now = nowText();
    // The 3 is the old status, which ends up in prev_status. The empty last argument names no
    // earlier driver, so no check-in row is expected.
    ASSERT_TRUE(api().CheckoutVehicle(101, "T-101", "driver1", 3, ""));

    EXPECT_EQ(unitState(101), "1|driver1|3|driver1|" + now + "|2");
    const auto taken = checkouts(101);
    ASSERT_EQ(taken.size(), 1u);
    // Compares from the first bar on, which skips the id. Creation and edit time are the same
    // moment, and 36 is the length of qorguid.
    EXPECT_EQ(taken[0].substr(taken[0].find('|')), "|T-101|driver1|driver1|" + now + "|" + now + "|36");
    // No readings were passed in the call, so these come from the unit's stored row.
    EXPECT_EQ(history(101), (std::vector<std::string>{"out|T-101|driver1|" + now + "|412345.6|15234.5|1"}));
    EXPECT_TRUE(messages().empty());
}

TEST_F(VehicleCheckoutTest, AUnitHeldByAnotherDriverIsClosedByTheNewAccount) {
    // ST-202 is out with driver2 in the demo fleet.
    const int earlier = countRows("checkout", "vehicleid=105");
    const std::string now = nowText();
    // Naming driver2 as the holder gives two history rows, an "in" that ends the old hold and an
    // "out" that starts the new one. Both carry driver1, the same time and the same readings.
    ASSERT_TRUE(api().CheckoutVehicle(105, "ST-202", "driver1", 1, "driver2"));

    EXPECT_EQ(unitState(105), "1|driver1|1|driver1|" + now + "|2");
    EXPECT_EQ(history(105), (std::vector<std::string>{"in|ST-202|driver1|" + now + "|54310.4|2105.1|1",
                                                      "out|ST-202|driver1|" + now + "|54310.4|2105.1|1"}));
    // The earlier driver's checkout row stays.
    EXPECT_EQ(countRows("checkout", "vehicleid=105"), earlier + 1);
    EXPECT_TRUE(messages().empty());

    // Three ids in one call, all distinct.
    EXPECT_EQ(value("select count(distinct id) from (select id from checkout where local_status=1 union all "
                    "select id from checkout_history where local_status=1)"),
              "3");
}

TEST_F(VehicleCheckoutTest, AUnitTakenOutOfServiceAnnouncesInServiceInTheSameTransaction) {
    const std::string now = nowText();
    ASSERT_TRUE(api().CheckoutVehicle(103, "T-103", "mechanic1", 2, ""));
    EXPECT_EQ(unitState(103), "1|mechanic1|2|mechanic1|" + now + "|2");
    // Sender and time are those of this checkout, the same values the unit's edit_by and edit_dt
    // now hold. The text after the last bar is an empty other_param.
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"Unit T-103 status changed to In Service |mechanic1|" + now + "|103|"}));
}

TEST_F(VehicleCheckoutTest, WithoutAnOldStatusPrevStatusStaysEmptyAndMissingReadingsStayMissing) {
    // Clears both readings first, so the history row has to carry the nulls on and not turn them
    // into zeros.
    exec("update vehicle set odometer=null, hour=null where vehicleid=102");
    ASSERT_TRUE(api().CheckoutVehicle(102, "T-102", "driver3", std::nullopt, ""));
    EXPECT_EQ(value("select coalesce(prev_status, 'NULL') from vehicle where vehicleid=102"), "NULL");
    EXPECT_EQ(history(102), (std::vector<std::string>{"out|T-102|driver3|" + nowText() + "|NULL|NULL|1"}));
}

TEST_F(VehicleCheckoutTest, AFailedCheckoutLeavesTheUnitAndNoMessage) {
    // Just the history insert is made to fail. The checks on the unit, the checkout row and the
    // message then show that one failing statement undoes the rest. Old status 2 is passed because
    // a success would have written a message.
    failInserts("checkout_history", "NEW.vehicleid = 103");
    const std::string before = unitState(103);
    EXPECT_FALSE(api().CheckoutVehicle(103, "T-103", "driver1", 2, ""));
    EXPECT_EQ(unitState(103), before);
    EXPECT_TRUE(checkouts(103).empty());
    EXPECT_TRUE(messages().empty());
}

TEST_F(VehicleCheckoutTest, AnUnknownAccountOrUnitWritesNothing) {
    const std::string before = unitState(103);
    EXPECT_FALSE(api().CheckoutVehicle(103, "T-103", "nobody", 2, ""));
    EXPECT_FALSE(api().CheckoutVehicle(999, "X", "driver1", 3, ""));
    EXPECT_FALSE(Q::CheckoutTrailer(201, "nobody"));
    EXPECT_FALSE(Q::CheckoutTrailer(101, "driver1"));  // a power unit is no trailer
    EXPECT_EQ(unitState(103), before);
    // These counts span all units, so they also cover the refused calls for 999, 201 and 101,
    // which the comparison of unit 103 cannot see.
    EXPECT_EQ(countRows("checkout", "local_status=1"), 0);
    EXPECT_EQ(countRows("checkout_history", "local_status=1"), 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(VehicleCheckoutTest, GetTrailerReadsLiveTrailersAndAttachmentsOnly) {
    const std::optional<trailerEx> trailer = Q::GetTrailer(201);
    ASSERT_TRUE(trailer);
    EXPECT_EQ(trailer->id, 201);
    EXPECT_EQ(trailer->name, "TR-501");
    EXPECT_EQ(trailer->trailerlic, "TRL-7501");
    EXPECT_EQ(trailer->unitnumber, "201");
    EXPECT_EQ(trailer->status, 3);
    EXPECT_TRUE(Q::GetTrailer(301));  // the dolly, an attachment

    EXPECT_FALSE(Q::GetTrailer(101));  // a power unit
    EXPECT_FALSE(Q::GetTrailer(std::nullopt));
    // Two separate reasons to find nothing: 202 keeps its rows but is marked deleted, while 203
    // loses its devices row.
    exec("update vehicle set delete_dt='2024-03-01 00:00:00' where vehicleid=202; delete from devices where id=203");
    EXPECT_FALSE(Q::GetTrailer(202));
    EXPECT_FALSE(Q::GetTrailer(203));
}

TEST_F(VehicleCheckoutTest, ATrailerKeepsItsStoredStatusAsPrevStatus) {
    // CheckoutTrailer takes no old status, so the 2 stored here is what must reach prev_status and
    // cause the message. One reading is filled and one null to show that each is copied on its
    // own.
    exec("update vehicle set status=2, odometer=10.5, hour=null where vehicleid=201");
    const std::string now = nowText();
    ASSERT_TRUE(Q::CheckoutTrailer(201, "driver1"));
    EXPECT_EQ(unitState(201), "1|driver1|2|driver1|" + now + "|2");
    EXPECT_EQ(checkouts(201).size(), 1u);
    EXPECT_EQ(history(201), (std::vector<std::string>{"out|TR-501|driver1|" + now + "|10.5|NULL|1"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"Unit TR-501 status changed to In Service |driver1|" + now +
                                                    "|201|"}));
}

TEST_F(VehicleCheckoutTest, TheBatchFormOfTheTrailerCheckoutRunsInTheCallersTransaction) {
    // Status 2 makes 202 the trailer that adds a message statement to the batch.
    exec("update vehicle set status=2 where vehicleid=202");
    std::vector<std::string> statements{"update vehicle set edit_by='report' where vehicleid=101"};
    // One empty parameter set for the statement already in the list. The two vectors are matched
    // by position, so they must start at equal length.
    std::vector<SqliteParameters> parameters(1);
    ASSERT_TRUE(Q::CheckoutTrailer(202, "driver1", statements, parameters));
    ASSERT_TRUE(Q::CheckoutTrailer(203, "driver1", statements, parameters));
    // A power unit is refused and must append nothing, or the total of 8 below would not hold.
    EXPECT_FALSE(Q::CheckoutTrailer(104, "driver1", statements, parameters));
    // Two trailers: checkout row, unit, check-out row each, and one message for 202.
    EXPECT_EQ(statements.size(), 1u + 4u + 3u);
    EXPECT_EQ(statements.size(), parameters.size());
    // Up to here the statements have only been collected, so the database still shows no local
    // checkout and no message.
    EXPECT_EQ(countRows("checkout", "local_status=1"), 0);
    EXPECT_EQ(countRows("trigger_message"), 0);

    // Runs the caller's own update and both trailers' statements together, and the rows appear
    // from this point on.
    ASSERT_TRUE(Q::updateDataToSqliteDB(statements, "report save", parameters));
    EXPECT_EQ(countRows("vehicle", "vehicleid in (202, 203) and status=1 and driver='driver1'"), 2);
    EXPECT_EQ(countRows("checkout_history", "local_status=1 and checkout_time is not null"), 2);
    EXPECT_EQ(column("select vehicleid from trigger_message"), (std::vector<std::string>{"202"}));
}

}  // namespace
}  // namespace operations_test
