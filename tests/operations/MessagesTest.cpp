// The trip screen's inbox and read mark, accident reports and the report editor's location
// choices.
#include "OperationsFixture.h"
#include "operations/QorSqliteTool+People.h"

namespace operations_test {
namespace {

// Checks the message, accident and location calls against rows in their tables. For messages and
// locations the helpers insert rows by SQL, so a test sets times, state and deletion itself and
// then calls the api; the accident changes go the other way, written by the api and read back by
// SQL. SetUp stores user id 11, which becomes part of new accident ids. In local_status the tests
// use 0 for nothing to upload, 1 for new and 2 for changed.
class MessagesTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        AppTool::SetString(std::string(ConstVar::KeyUserId), "11", true);
    }

    // deleted goes into the statement as it stands, so a date must bring its own quotes while NULL
    // needs none. The other texts are quoted here but not escaped, so they must not contain an
    // apostrophe.
    void message(const std::string& guid, const std::string& recipient, const std::string& at, int fstate = 0,
                 const std::string& content = "Drive safe", const std::string& deleted = "NULL") {
        exec("insert into t_message (qorguid, frecipient, ftimestamp, fstate, fcontent, delete_dt, local_status) "
             "values ('" + guid + "', '" + recipient + "', '" + at + "', " + std::to_string(fstate) + ", '" +
             content + "', " + deleted + ", 0)");
    }
    static std::vector<std::string> guids(const std::vector<t_message>& messages) {
        std::vector<std::string> out;
        for (const t_message& m : messages) out.push_back(m.qorguid.value_or("?"));
        return out;
    }

    // In SQLite, joining with a null gives null, so a single null column empties the whole line
    // and the comparison fails.
    std::string accident(const std::string& id) {
        return value("select type || '|' || notes || '|' || lat || '|' || lng || '|' || create_by || '|' || "
                     "create_dt || '|' || edit_by || '|' || edit_dt || '|' || vehicleid || '|' || local_status "
                     "from driver_accident where id='" + id + "'");
    }
    // Orders by rowid, not by time, because times are stored to the second and could tie.
    std::string newestAccidentId() { return value("select id from driver_accident order by rowid desc limit 1"); }

    // location is passed as SQL text, which lets a caller choose between 'a place', an empty
    // string and NULL.
    void report(const std::string& location, const std::string& by, const std::string& at,
                const std::string& deleted = "NULL") {
        exec("insert into inspection_report (qorguid, location, create_by, create_dt, delete_dt) values ('" +
             QorVar::NewGuid() + "', " + location + ", '" + by + "', '" + at + "', " + deleted + ")");
    }
    void place(int id, const std::string& address, const std::string& deleted = "NULL") {
        exec("insert into inspection_local (id, address, delete_dt) values (" + std::to_string(id) + ", '" + address +
             "', " + deleted + ")");
    }
};

TEST_F(MessagesTest, TheInboxListsTodaysUnreadMessagesOfTheAccountAndEveryoneNewestFirst) {
    const std::string today = DateTime::now().format("yyyy-MM-dd");
    const std::string yesterday = DateTime::now().addDays(-1).format("yyyy-MM-dd");
    message("public-early", "public", today + " 00:00:01");
    message("mine-late", "driver1", today + " 09:15:00");
    // Differs from the account only in one capital letter and is not expected below: recipients
    // are compared case-sensitively.
    message("mine-other-case", "Driver1", today + " 09:16:00");
    // Only two seconds before "public-early" but on the previous day: the limit is the calendar
    // day, not a span of 24 hours.
    message("public-yesterday", "public", yesterday + " 23:59:59");
    // Unread, from today and addressed to the account; the placeholder content alone keeps it out.
    message("mine-placeholder", "driver1", today + " 09:17:00", 0, std::string(Q::kNotesPlaceholder));
    message("mine-read", "driver1", today + " 09:18:00", 1);
    message("mine-deleted", "driver1", today + " 09:19:00", 0, "Drive safe", "'" + today + " 09:20:00'");
    message("someone-else", "driver2", today + " 09:21:00");

    EXPECT_EQ(guids(api().initMyMessage("driver1", "0")), (std::vector<std::string>{"mine-late", "public-early"}));
    // The second argument selects by fstate, so "1" returns the read message and none of the
    // unread ones.
    EXPECT_EQ(guids(api().initMyMessage("driver1", "1")), (std::vector<std::string>{"mine-read"}));
}

TEST_F(MessagesTest, TheReadMarkIsUploadedEvenWhenTheMessageWasReadAlready) {
    const std::string now = nowText();
    message("unread", "driver1", now, 0);
    message("read", "driver1", now, 1);
    message("untouched", "driver1", now, 0);

    EXPECT_TRUE(api().updateMessageStatus("1", "unread"));
    EXPECT_TRUE(api().updateMessageStatus("1", "read"));
    // An update that matches no row still counts as success, so true does not prove that the
    // message exists.
    EXPECT_TRUE(api().updateMessageStatus("1", "no such message"));
    EXPECT_EQ(column("select qorguid || '|' || fstate || '|' || local_status from t_message order by qorguid"),
              (std::vector<std::string>{"read|1|2", "unread|1|2", "untouched|0|0"}));
}

TEST_F(MessagesTest, AnAccidentIsStoredAsNewAndItsChangesAreUploadedToo) {
    // Compared with the stored times to the second, so the clock must not move between here and
    // NewAccident.
    const std::string created = nowText();
    ASSERT_TRUE(api().NewAccident(0, "Mirror scraped", 0, 0, "driver1", "driver1", 101));
    const std::string id = newestAccidentId();
    // The id starts with "2", followed by the user id padded to four digits: 11 becomes 0011.
    EXPECT_EQ(id.substr(0, 5), "20011");
    EXPECT_EQ(accident(id), "0|Mirror scraped|0.0|0.0|driver1|" + created + "|driver1|" + created + "|101|1");
    EXPECT_EQ(value("select length(qorguid) from driver_accident where id='" + id + "'"), "36");

    // Changed before any upload: still new.
    step().seconds(3);
    const std::string changed = nowText();
    // If both times were equal, the check of edit_dt below would pass even when the update had
    // left it alone.
    ASSERT_NE(changed, created);
    ASSERT_TRUE(api().UpdateAccident(id, 0, "Mirror broken", 43.5, -79.25, "driver2", 102));
    // The creator and creation time stay, the editor and edit time change, and local_status stays
    // 1 because the row has not been uploaded yet.
    EXPECT_EQ(accident(id), "0|Mirror broken|43.5|-79.25|driver1|" + created + "|driver2|" + changed + "|102|1");

    // Changed after the upload: changed.
    exec("update driver_accident set local_status=0");
    // With local_status back at 0, as after an upload, the same call must now set 2.
    ASSERT_TRUE(api().UpdateAccident(id, 0, "Mirror replaced", 43.5, -79.25, "driver2", 102));
    EXPECT_EQ(accident(id), "0|Mirror replaced|43.5|-79.25|driver1|" + created + "|driver2|" + changed + "|102|2");
}

TEST_F(MessagesTest, AnAccidentIdHasNoUserPartWhenTheStoredUserIdIsNoNumber) {
    for (const char* stored : {"", "eleven"}) {
        AppTool::SetString(std::string(ConstVar::KeyUserId), stored, true);
        // 1 + 12 = 13 characters; with a user part the id would have 17.
        ASSERT_TRUE(api().NewAccident(0, "Dent", 0, 0, "driver1", "driver1", 101)) << stored;
        // "2" and the milliseconds since 2020 (twelve digits in 2024), no four-digit user id.
        EXPECT_EQ(newestAccidentId().size(), 13u) << stored;
    }
}

TEST_F(MessagesTest, TheAccidentListHoldsTheUnitsLiveAccidentsNewestFirst) {
    // a3 would lead the list if deleted rows counted, and a4 belongs to another unit. a1 is
    // inserted before a2, so insertion order would give the wrong result.
    exec("insert into driver_accident (id, vehicleid, create_dt, delete_dt) values "
         "('a1', 101, '2024-03-18 08:00:00', null), ('a2', 101, '2024-03-19 08:00:00', null), "
         "('a3', 101, '2024-03-19 09:00:00', '2024-03-19 10:00:00'), ('a4', 102, '2024-03-19 11:00:00', null)");
    std::vector<std::string> ids;
    for (const driver_accident& a : api().initTripAccident(101)) ids.push_back(a.id.value_or("?"));
    EXPECT_EQ(ids, (std::vector<std::string>{"a2", "a1"}));
}

TEST_F(MessagesTest, OwnRecentLocationsComeFirstThenTheCatalogueRowsUsedThenTheRest) {
    place(1, "Main Yard");
    place(2, "North Terminal");
    place(3, "Westfield");
    place(4, "Closed Depot", "'2024-01-01 00:00:00'");
    place(5, "Airport");
    report("'Roadside 12'", "driver9", timeText(-2 * 86400));
    report("'North Terminal'", "driver9", timeText(-86400));
    report("'Roadside 12'", "driver9", timeText(-3 * 86400));  // once, at its newest place
    report("'roadside 12'", "driver9", timeText(-4 * 86400));  // another text
    report("'Westfield'", "driver9", timeText(-5 * 86400));
    // Together with the next line this fixes the limit: 30 days is included, 31 is not.
    report("'Truck Stop'", "driver9", timeText(-30 * 86400));  // exactly 30 days: still in
    report("'Old Place'", "driver9", timeText(-31 * 86400));
    // Neither the empty nor the null location may appear as a choice, although both reports are
    // recent.
    report("''", "driver9", timeText(-3600));
    report("NULL", "driver9", timeText(-3600));
    report("'Deleted Place'", "driver9", timeText(-3600), "'" + nowText() + "'");
    report("'Elsewhere'", "Driver9", timeText(-3600));  // another account

    std::vector<std::string> listed;
    for (const inspection_local& l : api().initLocation("driver9"))
        listed.push_back(l.address.value_or("?") + "|" + std::to_string(l.id.value_or(0)));
    // Free texts come first, newest first, with -9999 as their id. North Terminal was used more
    // recently than Roadside 12 but follows the free texts because it is a catalogue row. The
    // unused rows Airport and Main Yard close the list by address, not by id.
    EXPECT_EQ(listed, (std::vector<std::string>{"Roadside 12|-9999", "roadside 12|-9999", "Truck Stop|-9999",
                                                "North Terminal|2", "Westfield|3", "Airport|5", "Main Yard|1"}));

    // An account without reports gets the catalogue alone.
    EXPECT_EQ(api().initLocation("nobody").size(), 4u);
}

}  // namespace
}  // namespace operations_test
