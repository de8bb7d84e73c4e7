// The direct server requests: a unit's bookings, adding and deleting one, the check-out notice
// and the problem report, against the stand-in server, its reply forms and its faults. Every
// case waits (in real time) for the one callback and then a little longer for a second one.
#include <algorithm>
#include <any>

#include "OperationsFixture.h"
#include "host/UnDestoryWrapper.h"
#include "net/WebRequest.h"
#include "operations/QorSqliteTool+People.h"

namespace operations_test {
namespace {

using fleet::Fault;
using Reply = Q::CheckoutNoticeReply;

// The text a caller gets when a request fails and the server has given no message of its own.
const std::string kFailed(ConstVar::OperationFailedStr);

// Holds what a two-argument callback delivered. The readers return an empty optional or a null
// pointer when the value is absent or of another type. An empty optional is not equal to false, so
// a check such as ok() == false fails when no answer came and cannot pass by accident.
struct Outcome {
    int calls = 0;
    std::any first;
    std::any second;

    // The pointer form of any_cast gives null on a type mismatch, where the reference form would
    // throw.
    std::optional<bool> ok() const {
        const bool* b = std::any_cast<bool>(&first);
        return b ? std::optional<bool>(*b) : std::nullopt;
    }
    std::optional<std::string> text() const {
        const std::string* t = std::any_cast<std::string>(&second);
        return t ? std::optional<std::string>(*t) : std::nullopt;
    }
    // The pointer leads into second, so it is good only until the outcome is written again or goes
    // out of scope.
    const std::vector<bookingEx>* bookings() const { return std::any_cast<std::vector<bookingEx>>(&second); }
    std::optional<Reply> notice() const {
        const Reply* r = std::any_cast<Reply>(&second);
        return r ? std::optional<Reply>(*r) : std::nullopt;
    }
};

class BookingsTest : public OperationsTest {
protected:
    void TearDown() override {
        // The time-out scale is static, and one test shortens it. Resetting it here covers a test
        // that ends early on a failed assertion.
        WebRequest::setTimeoutScale(1.0);
        OperationsTest::TearDown();
    }

    // The callback keeps a reference, so the Outcome has to outlive the request, and tests settle
    // before it leaves scope. A second answer would overwrite the first, but calls would then read
    // 2.
    static VeskCallBack::CallBackByTwoObj record(Outcome& outcome) {
        return [&outcome](std::any first, std::any second) {
            ++outcome.calls;
            outcome.first = std::move(first);
            outcome.second = std::move(second);
        };
    }
    // The answers of requests in flight: each must come, and come once.
    void settle(const std::vector<const Outcome*>& outcomes) {
        ASSERT_TRUE(runUntil([&] {
            return std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome* o) { return o->calls > 0; });
        }));
        // The wait above ends as soon as each outcome has its first answer. Idling and then
        // running 30 ms more gives a repeated answer time to arrive before the count is checked.
        waitForIdle();
        runFor(std::chrono::milliseconds(30));
        for (const Outcome* o : outcomes) EXPECT_EQ(o->calls, 1);
    }
    void settle(const Outcome& outcome) { settle(std::vector<const Outcome*>{&outcome}); }

    // Builds a booking that starts fromSeconds from now, negative for the past, and lasts the
    // given hours. For example, 2 * 86400 and 4 start it 172800 s from now and end it 14400 s
    // later.
    static bookingEx1 bookingOf(int vehicleid, int64_t fromSeconds, int64_t hours) {
        bookingEx1 b;
        b.vehicleid = vehicleid;
        const DateTime now = DateTime::now();
        // The milliseconds are cut off so that the start is a whole second and equals the text
        // stored on the server, which has no fraction.
        b.fromdatetime = now.addMilliseconds(-now.millisecond()).addSeconds(static_cast<double>(fromSeconds));
        b.enddatetime = b.fromdatetime->addSeconds(static_cast<double>(hours * 3600));
        b.create_by = "driver1";
        b.edit_by = "driver1";
        return b;
    }
    static t_problemEx problem() {
        t_problemEx p;
        // This id is larger than 32 bits can hold, so it also checks that the id keeps its full
        // width on the way to the server.
        p.id = 2001112345678;
        p.status = 0;
        p.local_status = 1;
        p.description = "The sync hangs at inspection_object";
        p.attachment = "M_0011_2024_03_20_10_20_30.zip";
        p.create_by = "driver1";
        p.edit_by = "driver1";
        p.create_dt = DateTime::now();
        p.edit_dt = p.create_dt;
        return p;
    }
    // Returns the bodies in the order the server recorded them. Requests sent together may arrive
    // in either order, so a test with several must sort them.
    std::vector<std::string> postBodies(const std::string& endpoint) {
        std::vector<std::string> bodies;
        for (const fleet::RecordedPost& p : model().posts(endpoint)) bodies.push_back(p.body);
        return bodies;
    }
};

TEST_F(BookingsTest, TheBookingListReadsBothFormsOfItsResult) {
    // The expected category and start are queried from the data instead of written out, so they
    // follow the demo data if it changes.
    const std::string category =
        value("select c.name from category c join vehicle_category vc on vc.categoryid=c.id where vc.vehicleid=101");
    // The first 19 characters are exactly "yyyy-MM-dd HH:mm:ss", the format the parsed start is
    // printed in below.
    const std::string from = value("select substr(fromdatetime, 1, 19) from booking where id=2");
    for (const auto form : {fleet::BookingListForm::Array, fleet::BookingListForm::Text}) {
        SCOPED_TRACE(form == fleet::BookingListForm::Array ? "array" : "text");
        model().setBookingListForm(form);
        // One unit with bookings and one without are asked for together. The free unit must get a
        // true answer with an empty list, which is different from no list.
        Outcome booked, free;
        api().GetBookingByVehicleId(101, record(booked));
        api().GetBookingByVehicleId(103, record(free));
        settle({&booked, &free});

        EXPECT_EQ(booked.ok(), true);
        ASSERT_TRUE(booked.bookings());
        const std::vector<bookingEx>& list = *booked.bookings();
        for (const bookingEx& each : list) EXPECT_EQ(each.vehicleid, 101) << "only the unit's bookings";
        // The booking is searched by its id, so the test relies neither on the order of the list
        // nor on its length.
        const auto found = std::find_if(list.begin(), list.end(), [](const bookingEx& each) { return each.id == 2; });
        ASSERT_NE(found, list.end());
        const bookingEx& b = *found;
        EXPECT_EQ(b.id, 2);
        EXPECT_EQ(b.vehicleid, 101);
        EXPECT_EQ(b.vehiclename, "T-101");
        EXPECT_EQ(b.fromdatetime->format("yyyy-MM-dd HH:mm:ss"), from);
        EXPECT_EQ(b.category, category);
        EXPECT_EQ(b.bookinguser, "Miller,Dana");

        EXPECT_EQ(free.ok(), true);
        ASSERT_TRUE(free.bookings());
        EXPECT_TRUE(free.bookings()->empty());
    }
}

TEST_F(BookingsTest, TheBookingListReplyRules) {
    // Null means the second value is empty, EmptyList a vector without entries, and List a vector
    // with one.
    enum class Answer { Null, List, EmptyList };
    // Two rules show in these rows. Unless the reply is an object whose ret is the boolean true,
    // the answer is false with no second value; the text "true" does not count. Once ret is true,
    // a result that cannot be read as bookings gives false with an empty list, while "[]" and an
    // empty text give true with an empty list.
    const struct {
        const char* reply;
        bool ok;
        Answer answer;
    } cases[] = {
        {R"({"ret": false, "result": null})", false, Answer::Null},
        {R"({"ret": "true", "result": []})", false, Answer::Null},
        {R"({"result": []})", false, Answer::Null},
        {R"([{"ret": true}])", false, Answer::Null},
        {R"({"ret": true, "result": "[]"})", true, Answer::EmptyList},
        {R"({"ret": true, "result": ""})", true, Answer::EmptyList},
        {R"({"ret": true, "result": [{"id": 7, "vehicleid": 101, "bookinguser": "Okafor,Sam"}]})", true,
         Answer::List},
        {R"({"ret": true, "result": "[{\"id\": 7, \"vehicleid\": 101, \"bookinguser\": \"Okafor,Sam\"}]"})", true,
         Answer::List},
        {R"({"ret": true})", false, Answer::EmptyList},
        {R"({"ret": true, "result": 5})", false, Answer::EmptyList},
        {R"({"ret": true, "result": "not a list"})", false, Answer::EmptyList},
        {R"({"ret": true, "result": [{"id": "seven"}]})", false, Answer::EmptyList},
        {R"({"ret": true, "result": [3]})", false, Answer::EmptyList},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        server().faults().script("getlistbooking", Fault::body(c.reply));
        Outcome outcome;
        api().GetBookingByVehicleId(101, record(outcome));
        settle(outcome);
        EXPECT_EQ(outcome.ok(), c.ok);
        if (c.answer == Answer::Null) {
            EXPECT_FALSE(outcome.second.has_value());
        } else {
            // A failed reading still has to deliver a vector here, so a caller can tell it from a
            // refusal by the server.
            ASSERT_TRUE(outcome.bookings());
            EXPECT_EQ(outcome.bookings()->size(), c.answer == Answer::List ? 1u : 0u);
            if (c.answer == Answer::List) {
                EXPECT_EQ(outcome.bookings()->front().bookinguser, "Okafor,Sam");
            }
        }
    }
}

TEST_F(BookingsTest, ABookingIsAddedOnTheServerUnlessItOverlapsOrStartsInThePast) {
    // The booking is kept because the stored start is compared with it; a second call of bookingOf
    // could give a later time.
    const bookingEx1 wanted = bookingOf(103, 2 * 86400, 4);
    Outcome added;
    api().addbooking(wanted, record(added));
    settle(added);
    EXPECT_EQ(added.ok(), true);
    EXPECT_EQ(added.text(), "");
    const auto rows = model().rowsWhere("booking", "vehicleid", 103);
    // Unit 103 starts without bookings, so one row means that the request was carried out exactly
    // once.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("create_by", ""), "driver1");
    EXPECT_EQ(rows[0].value("fromdatetime", ""), wanted.fromdatetime->format("yyyy-MM-dd HH:mm:ss"));

    // The overlapping booking starts 3600 s after the first and both last 4 hours, so they share 3
    // hours. The past one began an hour ago and ends 3 hours from now: its start alone is enough
    // for the refusal.
    const struct {
        const char* what;
        bookingEx1 booking;
        const char* msg;
    } refused[] = {
        {"overlap", bookingOf(103, 2 * 86400 + 3600, 4), "The unit is already booked at that time."},
        {"past", bookingOf(104, -3600, 4), "A booking cannot start in the past."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        Outcome outcome;
        api().addbooking(c.booking, record(outcome));
        settle(outcome);
        EXPECT_EQ(outcome.ok(), false);
        EXPECT_EQ(outcome.text(), c.msg);
    }
    // The refused bookings must leave no trace: still the one row for 103 and none for 104.
    EXPECT_EQ(model().rowsWhere("booking", "vehicleid", 103).size(), 1u);
    EXPECT_TRUE(model().rowsWhere("booking", "vehicleid", 104).empty());

    // A refusal without a reason still says something.
    server().faults().script("addbooking", Fault::body(R"({"ret": false})"));
    Outcome silent;
    api().addbooking(bookingOf(104, 86400, 1), record(silent));
    settle(silent);
    EXPECT_EQ(silent.ok(), false);
    EXPECT_EQ(silent.text(), kFailed);
}

TEST_F(BookingsTest, ADeleteAnswersTheServersRetAndMessage) {
    Outcome deleted, missing;
    api().GetBookingByVehicleId(std::nullopt, nullptr);  // nothing to answer, nothing to send
    // The two deletes run together, so each answer must find its own callback: 1 exists, 999 does
    // not.
    Q::delBooking(1, record(deleted));
    Q::delBooking(999, record(missing));
    settle({&deleted, &missing});
    EXPECT_EQ(deleted.ok(), true);
    EXPECT_EQ(deleted.text(), "");
    // A delete keeps the row and fills delete_dt. The default is a null Json, so a missing column
    // fails the check just as an empty one does.
    EXPECT_FALSE(model().rowsWhere("booking", "id", 1).front().value("delete_dt", fleet::Json()).is_null());
    EXPECT_EQ(missing.ok(), false);
    EXPECT_EQ(missing.text(), "Booking not found.");

    // The server's message is passed on for a success as well, not only for a refusal.
    server().faults().script("delbooking", Fault::body(R"({"ret": true, "msg": "Deleted."})"));
    Outcome withText;
    Q::delBooking(2, record(withText));
    settle(withText);
    EXPECT_EQ(withText.ok(), true);
    EXPECT_EQ(withText.text(), "Deleted.");
}

TEST_F(BookingsTest, TheCheckoutNoticeIsPostedAndItsReplyTold) {
    Outcome first, second;
    // The time is taken before the calls because both bodies are expected to carry it as edit_dt.
    const std::string now = nowText();
    // The empty old status given here is posted as "3", while the "1" in the next call goes out
    // unchanged. An empty old driver stays empty.
    api().setcheckoutvehicles("105", "driver1", "", "driver2", "ST-202", record(first));
    api().setcheckoutvehicles("101,201", "driver1", "1", "", "T-101", record(second));
    settle({&first, &second});
    EXPECT_EQ(first.ok(), true);
    EXPECT_EQ(first.notice(), Reply::Confirmed);
    EXPECT_EQ(second.notice(), Reply::Confirmed);

    std::vector<std::string> bodies = postBodies("postcheckoutvehicles");
    // The two posts are in flight together, so their order is not fixed. Sorted as text, "101,201"
    // comes before "105", as 1 is less than 5 in the third digit.
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies, (std::vector<std::string>{
                          R"({"vehicleids":"101,201","driver":"driver1","edit_dt":")" + now +
                              R"(","oldstatus":"1","olddriver":"","vehiclename":"T-101"})",
                          R"({"vehicleids":"105","driver":"driver1","edit_dt":")" + now +
                              R"(","oldstatus":"3","olddriver":"driver2","vehiclename":"ST-202"})",
                      }));
}

TEST_F(BookingsTest, AProblemReportIsPostedAsItsRecord) {
    // The same record is used for sending and for comparing, since problem() stamps the current
    // time on each call.
    const t_problemEx report = problem();
    Outcome filed;
    api().addProblemReport(report, record(filed));
    settle(filed);
    EXPECT_EQ(filed.ok(), true);
    EXPECT_EQ(filed.text(), "");
    // This runs before the second report is sent, so the list must hold exactly one body.
    EXPECT_EQ(postBodies("addproblem"), (std::vector<std::string>{report.JsonStr()}));

    server().faults().script("addproblem", Fault::body(R"({"ret": false, "msg": "Archive missing."})"));
    Outcome refused;
    api().addProblemReport(report, record(refused));
    settle(refused);
    EXPECT_EQ(refused.ok(), false);
    EXPECT_EQ(refused.text(), "Archive missing.");
}

// One fault for all five requests at once; each answers once, as its rules say.
TEST_F(BookingsTest, EveryFaultEndsInOneFailureAnswer) {
    WebRequest::setTimeoutScale(0.02);  // 15 s is 300 ms, 60 s is 1.2 s
    // The delay of 2500 ms is longer than both shortened limits, 300 ms and 1200 ms, so every
    // request times out whichever limit it has.
    const struct {
        const char* what;
        Fault fault;
        // Only the notice tells the faults apart. The body "2" counts as an HTTP error just like
        // status 500, and a dropped connection and a time-out are both network errors. An empty
        // array and malformed JSON leave the notice unconfirmed, and an empty body is no reply.
        Reply notice;
    } cases[] = {
        {"status 500", Fault::httpStatus(500), Reply::HttpError},
        {"dropped", Fault::drop(), Reply::NetworkError},
        {"time-out", Fault::delayed(std::chrono::milliseconds(2500)), Reply::NetworkError},
        {"empty array", Fault::body("[]"), Reply::Unconfirmed},
        {"body 2", Fault::body("2"), Reply::HttpError},
        {"malformed", Fault::malformedJson(), Reply::Unconfirmed},
        {"empty", Fault::emptyBody(), Reply::NoReply},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each endpoint gets its own script before the first request goes out, so the order of
        // arrival cannot hand one request's fault to another.
        for (const char* endpoint : {"getlistbooking", "addbooking", "delbooking", "postcheckoutvehicles", "addproblem"})
            server().faults().script(endpoint, c.fault);
        Outcome list, add, del, notice, report;
        api().GetBookingByVehicleId(101, record(list));
        api().addbooking(bookingOf(104, 86400, 1), record(add));
        Q::delBooking(1, record(del));
        api().setcheckoutvehicles("101", "driver1", "3", "", "T-101", record(notice));
        api().addProblemReport(problem(), record(report));
        settle({&list, &add, &del, &notice, &report});

        EXPECT_EQ(list.ok(), false);
        // The booking list reports a failure with an empty second value, where the other requests
        // give the failure text.
        EXPECT_FALSE(list.second.has_value());
        for (const Outcome* o : {&add, &del, &report}) {
            EXPECT_EQ(o->ok(), false);
            EXPECT_EQ(o->text(), kFailed);
        }
        // The local check-out stands: true, with what the server said.
        EXPECT_EQ(notice.ok(), true);
        EXPECT_EQ(notice.notice(), c.notice);
    }
}

TEST_F(BookingsTest, WithoutAHostEveryRequestFailsAtOnceAndSendsNothing) {
    // The QorApi reference and the host pointer are both taken while the host is still set, the
    // latter so that it can be put back.
    QorApi& server = api();
    UnDestoryWrapper* const host = QorVar::unDestoryWrapper;
    QorVar::unDestoryWrapper = nullptr;
    Outcome list, add, del, notice, report, noId;
    server.GetBookingByVehicleId(101, record(list));
    server.addbooking(bookingOf(104, 86400, 1), record(add));
    Q::delBooking(1, record(del));
    server.setcheckoutvehicles("101", "driver1", "3", "", "T-101", record(notice));
    server.addProblemReport(problem(), record(report));
    // The host is put back before the delete without an id, so that this call can fail only for
    // its missing id.
    QorVar::unDestoryWrapper = host;
    Q::delBooking(std::nullopt, record(noId));

    // No frame has run since the calls, so these answers must have come from within the calls
    // themselves.
    for (const Outcome* o : {&list, &add, &del, &notice, &report, &noId}) EXPECT_EQ(o->calls, 1);
    EXPECT_EQ(list.ok(), false);
    EXPECT_FALSE(list.second.has_value());
    for (const Outcome* o : {&add, &del, &report, &noId}) EXPECT_EQ(o->text(), kFailed);
    // Here the notice's first value is false, unlike after a server fault, where it is true.
    EXPECT_EQ(notice.ok(), false);
    EXPECT_EQ(notice.notice(), Reply::NotSent);

    waitForIdle();
    // The counts are checked again after idling, because a request that was sent after all would
    // bring a second answer now.
    for (const Outcome* o : {&list, &add, &del, &notice, &report, &noId}) EXPECT_EQ(o->calls, 1);
    // The server's side is checked as well: no posts, no booking for 104, and booking 1 still
    // without a delete time.
    EXPECT_TRUE(model().posts("postcheckoutvehicles").empty());
    EXPECT_TRUE(model().posts("addproblem").empty());
    EXPECT_TRUE(model().rowsWhere("booking", "vehicleid", 104).empty());
    EXPECT_TRUE(model().rowsWhere("booking", "id", 1).front().value("delete_dt", fleet::Json()).is_null());
}

}  // namespace
}  // namespace operations_test
