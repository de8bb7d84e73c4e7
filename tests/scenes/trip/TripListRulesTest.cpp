// The trip side's rules apart from the screens: the booking checks and their order, the strict
// booking dates, the calendar's room, the message row text, the unit dropdown's order, the
// help text, the accident location and the safety page's address.
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/DateTime.h"
#include "data/driver_accident.h"
#include "data/t_message.h"
#include "data/v_vehicleinfo.h"
#include "scenes/trip/BookingControl.h"
#include "scenes/trip/HelpItem.h"
#include "scenes/trip/MessageItem.h"
#include "scenes/trip/SceneEditTripAccident.h"
#include "scenes/trip/SceneTrip.h"
#include "scenes/trip/TripTexts.h"

namespace {

std::string s(std::string_view v) { return std::string(v); }

}  // namespace

TEST(BookingRules, ChecksComeInTheirOrder) {
    // A fixed clock makes the limits exact: with 10:00:00 as now, the earliest start accepted is
    // 10:15:00.
    const DateTime now = DateTime::fromParts(2024, 3, 20, 10, 0, 0);
    struct Case {
        const char* what;
        std::string from, end, said;
    };
    // Several cases break two rules at once, and the expected text shows which check runs first:
    // start missing, then end missing, and the 15 minutes' notice before the comparison of start
    // and end. Both limits are inclusive: a start at exactly 10:15:00 passes, and so does an end
    // equal to its start, while an end one second earlier, 10:59:59 against 11:00:00, is refused.
    const std::vector<Case> cases = {
        {"no start, no end: the start is asked for first", "", "", s(TripTexts::MustInputFrom)},
        {"no start", "", "2024-03-20 11:00:00", s(TripTexts::MustInputFrom)},
        {"no end", "2024-03-20 11:00:00", "", s(TripTexts::MustInputEnd)},
        {"14 minutes ahead, end fine", "2024-03-20 10:14:00", "2024-03-20 12:00:00", s(TripTexts::BookingInAdvance)},
        {"too early and end before start: the advance notice first", "2024-03-20 10:05:00", "2024-03-20 09:00:00",
         s(TripTexts::BookingInAdvance)},
        {"exactly 15 minutes ahead", "2024-03-20 10:15:00", "2024-03-20 10:15:00", ""},
        {"end before start", "2024-03-20 11:00:00", "2024-03-20 10:59:59", s(TripTexts::FromAfterEnd)},
        {"end equal to start", "2024-03-20 10:16:00", "2024-03-20 10:16:00", ""},
        {"without seconds", "2024-03-20 11:00", "2024-03-20 12:30", ""},
        {"a start that is no date", "tomorrow", "2024-03-20 12:00:00", s(TripTexts::BadBookingDate)},
        {"an end that is no date", "2024-03-20 11:00:00", "2024-03-20", s(TripTexts::BadBookingDate)},
    };
    // An empty string is the answer for a booking that passes every check.
    for (const Case& c : cases) EXPECT_EQ(BookingControl::checkBooking(c.from, c.end, now), c.said) << c.what;
}

TEST(BookingRules, DatesAreReadStrictlyWhateverTheLocale) {
    // The reading must not follow the C library's locale (a comma locale, where there is one).
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The text is copied because setlocale returns a pointer to storage that a later call may
    // overwrite.
    const std::string restore = previous ? previous : "C";
    // Where this locale is not installed, setlocale returns null and leaves the current one in
    // force, so the cases still run.
    std::setlocale(LC_ALL, "C.utf8");
    // A nullopt means refused. Only the seconds may be left out, and they are then read as 00. 30
    // February has the right shape but is no real day, so matching the pattern alone is not
    // enough.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"2024-03-20 10:16:00", "2024-03-20 10:16:00"},
        {"2024-03-20 10:16", "2024-03-20 10:16:00"},
        {"2024/03/20 10:16:00", std::nullopt},
        {"2024-3-20 10:16:00", std::nullopt},
        {" 2024-03-20 10:16:00", std::nullopt},
        {"2024-03-20T10:16:00", std::nullopt},
        {"2024-02-30 10:16:00", std::nullopt},
        {"2024-03-20", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [input, expected] : cases) {
        const auto parsed = BookingControl::parseBookingTime(input);
        // A parsed time is formatted back to text, so that a wrong field shows up in the
        // comparison and a refusal compares as nullopt.
        EXPECT_EQ(parsed ? std::optional<std::string>(parsed->format("yyyy-MM-dd HH:mm:ss")) : std::nullopt, expected)
            << input;
    }
    // The locale belongs to the whole process, so it has to be put back for the tests that run
    // after this one.
    std::setlocale(LC_ALL, restore.c_str());
}

TEST(BookingRules, AnOpenCalendarGetsRoomBelowTheContentOnlyWhenItDoesNotFit) {
    // Content 2000 high; the bar at y -300, 232 high; the calendar 10 below its picker, 1150 high.
    EXPECT_EQ(BookingControl::calendarSpacer(2000, -300, 232, -10, 1150), 0) << "room enough below the bar";
    // The bar further down: 1500 + 100 - 1300 - 232 = 68 < 1160, so 1092 more is needed.
    EXPECT_FLOAT_EQ(BookingControl::calendarSpacer(1500, -1300, 232, -10, 1150), 1092);
    // Exactly fitting needs nothing.
    EXPECT_EQ(BookingControl::calendarSpacer(1500, -208, 232, -10, 1150), 0);
}

TEST(MessageRow, ShowsTheTimeAndAtMostAHundredCharacters) {
    t_message m;
    m.ftimestamp = DateTime::fromParts(2024, 3, 20, 8, 5, 9);
    m.fcontent = "Line one<br/>Line two";
    EXPECT_EQ(MessageItem::RowText(m), "Received at 2024-03-20 08:05:09\r\nLine one\r\nLine two");

    m.fcontent = std::string(150, 'a');
    EXPECT_EQ(MessageItem::RowText(m), "Received at 2024-03-20 08:05:09\r\n" + std::string(100, 'a') + "...");

    // A "<br/>" that the cut splits stays as the partial text; one before it still breaks the line.
    m.fcontent = std::string(40, 'b') + "<br/>" + std::string(52, 'c') + "<br/>tail";
    // The text has 40 + 5 + 52 + 5 + 4 = 106 characters; at 100 or fewer the cut would not happen
    // and the next check would prove nothing.
    ASSERT_GT(m.fcontent->size(), 100u);
    // The first 97 characters end with the last "c", so the cut at 100 keeps "<br" of the second
    // break. This fixes the order, cut first and replace breaks afterwards: the other way round
    // the text would shrink to 40 + 2 + 52 + 2 + 4 = 100 and not be cut at all.
    EXPECT_EQ(MessageItem::RowText(m),
              "Received at 2024-03-20 08:05:09\r\n" + std::string(40, 'b') + "\r\n" + std::string(52, 'c') + "<br...");

    // Exactly 100 characters are not cut.
    m.fcontent = std::string(100, 'd');
    EXPECT_EQ(MessageItem::RowText(m), "Received at 2024-03-20 08:05:09\r\n" + std::string(100, 'd'));

    // The cut counts characters, not bytes: 101 accented letters keep 100 whole ones.
    std::string accented;
    // These two bytes are one accented letter in UTF-8, so 101 of them make 202 bytes.
    for (int i = 0; i < 101; ++i) accented += "\xC3\xA9";
    m.fcontent = accented;
    // 100 letters of two bytes each are the first 200 bytes. A cut at 100 bytes would keep only 50
    // letters.
    EXPECT_EQ(MessageItem::RowText(m), "Received at 2024-03-20 08:05:09\r\n" + accented.substr(0, 200) + "...");
}

TEST(MessageRow, AMessageWithoutTimeOrTextStillShowsItsLines) {
    t_message m;
    m.fcontent = "Drive safe.";
    EXPECT_EQ(MessageItem::RowText(m), "Received at \r\nDrive safe.");
    // With both fields null the fixed words, the blank after them and the line break all remain.
    EXPECT_EQ(MessageItem::RowText(t_message{}), "Received at \r\n");
}

TEST(TripUnits, PowerUnitsComeBeforeTrailersAndAttachmentsInAnyLetterCase) {
    const auto unit = [](int id, std::optional<std::string> category) {
        v_vehicleinfo u;
        u.vehicleid = id;
        u.name = "U" + std::to_string(id);
        u.category = std::move(category);
        return u;
    };
    // "Flatbed TRAILER" shows that the word may stand anywhere in the category and in any case. A
    // unit with a null category counts as a power unit.
    const std::vector<v_vehicleinfo> units = {unit(1, "Flatbed TRAILER"), unit(2, "Tractor"),
                                              unit(3, "Attachments"),     unit(4, std::nullopt),
                                              unit(5, "trailer"),         unit(6, "Straight truck")};
    std::vector<int> order;
    for (const v_vehicleinfo& u : SceneTrip::DropdownOrder(units)) order.push_back(*u.vehicleid);
    // Units 2, 4 and 6 move ahead of 1, 3 and 5 without a change of order inside either group, so
    // the split has to be stable.
    EXPECT_EQ(order, (std::vector<int>{2, 4, 6, 1, 3, 5})) << "each group keeps the query's order";
    EXPECT_TRUE(SceneTrip::DropdownOrder({}).empty());
}

TEST(TripUnits, OnlyWebAddressesGoToThePageViewer) {
    // Accepted are http and https in any letter case, with blanks around them ignored. A scheme
    // with nothing behind it is refused, as is an address without a scheme.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://fleet.example/safety", true}, {"HTTP://fleet.example/", true}, {"  https://x.example ", true},
        {"", false},           {"https://", false},    {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},                {"fleet.example/safety", false},
    };
    for (const auto& [address, allowed] : cases) EXPECT_EQ(SceneTrip::IsWebPage(address), allowed) << address;
}

TEST(HelpNotes, TheLastBreakIsDroppedAndTheOthersBreakLines) {
    // Only one break is taken off the end: "Only<br/><br/>" keeps its first one as "\r\n". Null
    // notes show the same as empty ones.
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {std::nullopt, ""},
        {"", ""},
        {"Check the lamps.", "Check the lamps."},
        {"First<br/>Second<br/>", "First\r\nSecond"},
        {"Only<br/><br/>", "Only\r\n"},
        {"<br/>", ""},
        {"Mid<br/>dle", "Mid\r\ndle"},
    };
    for (const auto& [notes, shown] : cases) EXPECT_EQ(HelpItem::NotesShown(notes), shown) << notes.value_or("(null)");
}

TEST(AccidentLocation, ReadsLatitudeAndLongitudeOrRefusesAPartThatIsNoNumber) {
    using Pos = std::optional<std::pair<double, double>>;
    // Empty text, a single number and ",12.5" all read as 0, 0, which is a result and not a
    // refusal. The comma only ever separates, so "1,5,2,5" gives 1 and 5, and whatever follows the
    // second part is ignored, even "x". Refused are an empty second part, trailing letters, "nan"
    // and the exponent form "1e3".
    const std::vector<std::pair<std::string, Pos>> cases = {
        {"", Pos({0, 0})},
        {"43.65", Pos({0, 0})},
        {",12.5", Pos({0, 0})},
        {"1.5, 2.5", Pos({1.5, 2.5})},
        {" -43.6532 , -79.3832 ", Pos({-43.6532, -79.3832})},
        {"1.5,2.5,3.5", Pos({1.5, 2.5})},
        {"1.5,2.5,x", Pos({1.5, 2.5})},
        {"1,5,2,5", Pos({1, 5})},
        {"north,2.5", std::nullopt},
        {"1.5,", std::nullopt},
        {"1.5,2.5km", std::nullopt},
        {"nan,1", std::nullopt},
        {"1e3,1", std::nullopt},
        {",,", std::nullopt},
    };
    // The pairs are compared exactly, without a tolerance, so the reading must give the same
    // doubles as the literals.
    for (const auto& [text, expected] : cases) EXPECT_EQ(SceneEditTripAccident::ParseLocation(text), expected) << text;
}

TEST(AccidentLocation, TheEditorShowsARecordedPositionWithEmptyPartsForNulls) {
    driver_accident a;
    a.lat = 43.6532;
    a.lng = -79.3832;
    // The text has no blank after the comma and no padding zeros, and ParseLocation accepts this
    // form.
    EXPECT_EQ(SceneEditTripAccident::LocationText(a), "43.6532,-79.3832");
    a.lat.reset();
    EXPECT_EQ(SceneEditTripAccident::LocationText(a), ",-79.3832");
    // The comma stays even when both parts are null.
    EXPECT_EQ(SceneEditTripAccident::LocationText(driver_accident{}), ",");
}
