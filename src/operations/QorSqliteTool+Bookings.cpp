// The requests that go to the server directly: a unit's bookings, adding and deleting a
// booking, the check-out notice and the problem report. Each runs on the persistent host, so
// it outlives the scene that asked, and answers through exactly one callback.
#include <boost/json.hpp>

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "data/ConstVar.h"
#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/StringUtil.h"
#include "data/VarnuEnum.h"
#include "host/UnDestoryWrapper.h"
#include "net/CheckoutVehicle.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+People.h"
#include "platform/EngineLog.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

// Posts an id or a JSON body to the server and turns the reply text into two callback values. An
// operation wraps its callback in an Answer, send starts the post on the persistent host, and the
// reply handler reads the text and answers. If the request cannot start, an exception leads to the
// operation's catch block, which logs it and answers with a failure, so a callback can run before
// the operation returns. The Answer is the only state the two paths share.
constexpr int kLookupTimeout = 15;
// Used by the three operations that send a JSON body; the booking list and the delete, which send
// a bare id, use the shorter limit.
constexpr int kRequestTimeout = 60;

// The caller's callback, run at most once, and not at all when it is null.
class Answer {
public:
    // The state sits behind a shared_ptr because the Answer is copied into the reply handler; with
    // a flag in each copy, the handler and the catch block could both answer.
    explicit Answer(VeskCallBack::CallBackByTwoObj callBack)
        : state_(std::make_shared<State>(State{std::move(callBack), false})) {}

    void operator()(std::any first, std::any second) const {
        if (state_->answered) return;
        // Set before the callback runs, so a callback that throws or leads back here cannot cause
        // a second answer.
        state_->answered = true;
        if (state_->callBack) state_->callBack(std::move(first), std::move(second));
    }

private:
    struct State {
        VeskCallBack::CallBackByTwoObj callBack;
        bool answered;
    };
    std::shared_ptr<State> state_;
};

std::string replyText(const std::any& reply) {
    // The pointer form of any_cast gives null instead of throwing when the value is empty or of
    // another type; the reply then reads as empty text and counts as no reply.
    const auto* text = std::any_cast<std::string>(&reply);
    return text ? *text : std::string();
}

// No answer to read: nothing, the transport's "2" or "3", or an empty array.
bool isNoReply(std::string_view text) {
    const std::string_view trimmed = StringUtil::Trimmed(text);
    return trimmed.empty() || trimmed == ConstVar::HttpErrorStr || trimmed == ConstVar::NetWorkErrorStr ||
           trimmed == "[]";
}

// The reply as a JSON object with a boolean "ret"; none for anything else.
std::optional<boost::json::object> replyObject(const std::string& text) {
    if (isNoReply(text)) return std::nullopt;
    boost::system::error_code ec;
    // With an error_code, malformed text is reported through ec instead of an exception, so a
    // reply such as an HTML page simply gives no object.
    boost::json::value value = boost::json::parse(text, ec);
    if (ec || !value.is_object()) return std::nullopt;
    const boost::json::value* ret = value.as_object().if_contains("ret");
    if (!ret || !ret->is_bool()) return std::nullopt;
    return std::move(value.as_object());
}

// Only for objects from replyObject, which has checked that "ret" exists and is a boolean; at and
// as_bool would throw otherwise.
bool retOf(const boost::json::object& reply) { return reply.at("ret").as_bool(); }

// A missing msg and one that is not a string both give an empty text, which refusalText replaces
// with the general one.
std::string msgOf(const boost::json::object& reply) {
    const boost::json::value* msg = reply.if_contains("msg");
    return msg && msg->is_string() ? std::string(msg->as_string()) : std::string();
}

// A refusal shows the server's reason, or the general failure text when it gave none.
std::string refusalText(const boost::json::object& reply) {
    std::string msg = msgOf(reply);
    return msg.empty() ? std::string(ConstVar::OperationFailedStr) : msg;
}

// Posts body to url from the host; onReply gets the reply text or the transport's code. Throws
// std::runtime_error when the request cannot start.
void send(const std::string& url, std::string body, int timeout, std::function<void(const std::string&)> onReply) {
    platform::Component* host = QorVar::unDestoryWrapper;
    if (!host) throw std::runtime_error("no host to send the request from");
    VeskCallBack::CallBackByOneObj handler = [onReply = std::move(onReply)](std::any reply) {
        onReply(replyText(reply));
    };
    const platform::RoutineHandle handle =
        host->startRoutine(HttpUtil::postDataSync(url, std::move(body), std::move(handler), timeout, true));
    // A refused routine never calls its handler, so the exception is what gets the caller an
    // answer.
    if (handle.refused()) throw std::runtime_error("the host did not start the request");
}

void logFailure(const char* operation, const std::exception& e) {
    FileTool::FileLog(std::string(operation) + " " + e.what(), LogLevel::Error);
}

// ---- Replies ------------------------------------------------------------------------------

void answerBookings(const std::string& text, const Answer& answer) {
    // Three kinds of failure data exist: no usable reply or ret false gives an empty std::any,
    // while ret true with an unreadable or absent result gives an empty vector. Casting the second
    // value without checking can therefore fail.
    const std::optional<boost::json::object> reply = replyObject(text);
    if (!reply || !retOf(*reply)) {
        answer(false, std::any());
        return;
    }
    // Stays without a value when "result" is missing, is neither string nor array, or throws while
    // being read. That keeps a valid empty list, answered with true, apart from a failed read.
    std::optional<std::vector<bookingEx>> bookings;
    try {
        const boost::json::value* result = reply->if_contains("result");
        // The list may come as a string that itself holds JSON, which needs a second parse, or
        // directly as an array.
        if (result && result->is_string()) {
            bookings = JsonModel::getListByString<bookingEx>(std::string_view(result->as_string()));
        } else if (result && result->is_array()) {
            std::vector<bookingEx> list;
            for (const boost::json::value& element : result->as_array()) {
                // One bad element rejects the whole reply, so a caller does not get a partial list
                // that looks complete.
                if (!element.is_object()) throw std::runtime_error("a booking that is no object");
                list.push_back(JsonModel::Parse<bookingEx>(element.as_object()));
            }
            bookings = std::move(list);
        }
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("GetBookingByVehicleId the bookings do not read: ") + e.what(), LogLevel::Error);
    }
    if (bookings) answer(true, std::move(*bookings));
    else answer(false, std::vector<bookingEx>{});
}

// addbooking and addproblem: ret true is a success without a text, ret false the server's
// reason.
void answerAdd(const std::string& text, const char* operation, const Answer& answer) {
    // Worked cases: {"ret":true} answers true and ""; {"ret":false,"msg":"Taken"} answers false
    // and "Taken"; {"ret":false} or no reply answers false and the general failure text.
    const std::optional<boost::json::object> reply = replyObject(text);
    if (!reply) {
        // Converted to std::string because std::any keeps the exact type stored; a callback
        // casting to std::string would fail on another text type.
        answer(false, std::string(ConstVar::OperationFailedStr));
    } else if (retOf(*reply)) {
        platform::consoleEcho(std::string(operation) + "====success");
        answer(true, std::string());
    } else {
        answer(false, refusalText(*reply));
    }
}

// Unlike answerAdd, a success passes on the server's msg, which may be empty.
void answerDelete(const std::string& text, const Answer& answer) {
    const std::optional<boost::json::object> reply = replyObject(text);
    if (!reply) answer(false, std::string(ConstVar::OperationFailedStr));
    else if (retOf(*reply)) answer(true, msgOf(*reply));
    else answer(false, refusalText(*reply));
}

// This reply is compared as bare text, not read as a JSON object. The match is exact after
// trimming: " true " is Confirmed, while "True" or {"ret":true} is Unconfirmed.
CheckoutNoticeReply noticeReplyOf(const std::string& text) {
    const std::string_view trimmed = StringUtil::Trimmed(text);
    if (trimmed.empty()) return CheckoutNoticeReply::NoReply;
    if (trimmed == ConstVar::HttpErrorStr) return CheckoutNoticeReply::HttpError;
    if (trimmed == ConstVar::NetWorkErrorStr) return CheckoutNoticeReply::NetworkError;
    if (trimmed == "true") return CheckoutNoticeReply::Confirmed;
    return CheckoutNoticeReply::Unconfirmed;
}

}  // namespace

void GetBookingByVehicleId(std::optional<int> vehicleid, VeskCallBack::CallBackByTwoObj callBack) {
    // Built before the try block so that the catch block can still answer; callBack itself has
    // been moved from by then.
    const Answer answer(std::move(callBack));
    try {
        if (!vehicleid) throw std::runtime_error("no unit id");
        // The body is the bare number, so unit 42 posts "42".
        send(QorApi::getBookingListUrl, std::to_string(*vehicleid), kLookupTimeout,
             [answer](const std::string& text) { answerBookings(text, answer); });
    } catch (const std::exception& e) {
        logFailure("GetBookingByVehicleId", e);
        answer(false, std::any());
    }
}

void addbooking(const bookingEx1& bookingex, VeskCallBack::CallBackByTwoObj callBack) {
    const Answer answer(std::move(callBack));
    try {
        send(QorApi::addBookingUrl, bookingex.JsonStr(), kRequestTimeout,
             [answer](const std::string& text) { answerAdd(text, "addBooking", answer); });
    } catch (const std::exception& e) {
        logFailure("addBooking", e);
        answer(false, std::string(ConstVar::OperationFailedStr));
    }
}

void delBooking(std::optional<int> bookid, VeskCallBack::CallBackByTwoObj callBack) {
    const Answer answer(std::move(callBack));
    try {
        // A missing id takes the same path as a request that will not start: logged, then answered
        // with the general failure text, with nothing sent.
        if (!bookid) throw std::runtime_error("no booking id");
        send(QorApi::delBookingUrl, std::to_string(*bookid), kLookupTimeout,
             [answer](const std::string& text) { answerDelete(text, answer); });
    } catch (const std::exception& e) {
        logFailure("delBooking", e);
        answer(false, std::string(ConstVar::OperationFailedStr));
    }
}

void setcheckoutvehicles(const std::string& vehicleids, const std::string& driver, const std::string& oldstatus,
                         const std::string& olddriver, const std::string& vehiclename,
                         VeskCallBack::CallBackByTwoObj callBack) {
    const Answer answer(std::move(callBack));
    try {
        const DateTime now = DateTime::now();
        // The leading :: picks the global class, since QorSqliteTool also has a function named
        // CheckoutVehicle that would hide it where declared. The time in the notice is when it was
        // built, not when the server received it.
        const ::CheckoutVehicle notice(vehicleids, driver, now.format("yyyy-MM-dd HH:mm:ss"), oldstatus, olddriver,
                                       vehiclename);
        send(QorApi::setcheckoutDataUrl, notice.JsonStr(), kRequestTimeout, [answer](const std::string& text) {
            const CheckoutNoticeReply outcome = noticeReplyOf(text);
            if (outcome == CheckoutNoticeReply::Confirmed) platform::consoleEcho("SetCheckOutData====success");
            // True here means that the request ran, not that it succeeded: an HTTP error arrives
            // as true with HttpError. Only a notice that never started gives false, with NotSent.
            answer(true, outcome);
        });
    } catch (const std::exception& e) {
        logFailure("SetCheckOutData", e);
        answer(false, CheckoutNoticeReply::NotSent);
    }
}

// Shares answerAdd with addbooking, so both give their callbacks the same kinds of values; the
// operation name only affects the console and log lines.
void addProblemReport(const t_problemEx& problem, VeskCallBack::CallBackByTwoObj callBack) {
    const Answer answer(std::move(callBack));
    try {
        send(QorApi::addProblemUrl, problem.JsonStr(), kRequestTimeout,
             [answer](const std::string& text) { answerAdd(text, "addProblem", answer); });
    } catch (const std::exception& e) {
        logFailure("addProblem", e);
        answer(false, std::string(ConstVar::OperationFailedStr));
    }
}

}  // namespace QorSqliteTool
