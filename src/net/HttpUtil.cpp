/*
 * Turns the outcome of an HTTP exchange into a reply string, a short code from ConstVar or a call
 * to a success or failure callback. The text routines share one path: build the request, send it,
 * yield each frame until it is done, then hand over text or code; the gzip variant also waits for
 * a worker to inflate the reply. The downloads and uploadFile instead pass lambdas to WwwTool,
 * which runs them for the host, so setHost has to come first unless an upload names its own owner.
 * File names pass IsBareFileName before they become paths. Host, thumbnail writer and targetDir
 * outlive a call.
 */
#include "net/HttpUtil.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/AppConfig.h"
#include "data/ConstVar.h"
#include "data/FileTool.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/Object.h"
#include "platform/PackagedFiles.h"
#include "platform/WorkerPool.h"
#include "net/WwwTool.h"

namespace HttpUtil {
namespace {

using VarnuEnum::LogLevel;

constexpr int kDefaultTimeout = 60;
// Handed to the thumbnail writer as maxSize; the scaling itself is up to the writer.
constexpr int kThumbnailSize = 800;
const char* const kJsonType = "application/json;charset=utf-8";
const char* const kFormType = "application/x-www-form-urlencoded;charset=utf-8";

// Held weakly, so the component's lifetime stays with its owner. host() is asked afresh for each
// request that needs it.
platform::Weak<platform::Component> gHost;
// Empty until one is installed. The photo download tests it first, because calling an empty
// std::function throws.
ThumbnailWriter gThumbnailWriter;

// Gives the HTTP code for anything that is not a network error, even for a request that succeeded,
// so callers ask failed() first.
std::string code(const WebRequest& request) {
    // A status and a failed transfer together (a cut-off error page) count as no answer.
    return std::string(request.isNetworkError() ? ConstVar::NetWorkErrorStr : ConstVar::HttpErrorStr);
}

// Meaningful once isDone() is true. The text routines read text() or inflated data only when this
// is false, so the body of an error page is never passed on as a reply.
bool failed(const WebRequest& request) { return request.isNetworkError() || request.isHttpError(); }

// Builds the request without sending it; the routine that called sends it and waits.
std::shared_ptr<WebRequest> textPost(const std::string& url, std::string body, std::optional<int> timeout,
                                     bool isJson) {
    auto request = WebRequest::PostText(url, std::move(body), isJson ? kJsonType : kFormType);
    request->certificateHandler = std::make_shared<AcceptAllCertificatesSignedWithASpecificKeyPublicKey>();
    request->timeout = kDefaultTimeout;
    // The optional is tested for presence, not for its value, so an explicit 0 replaces the
    // default as well.
    if (timeout) request->timeout = *timeout;
    return request;
}

// Keeps the timeout rule of textPost for requests without a body; the value set here overrides
// whatever WwwTool::Get left in the request.
std::shared_ptr<WebRequest> textGet(const std::string& url, std::optional<int> timeout) {
    auto request = WwwTool::Get(url);
    request->SetRequestHeader("Content-Type", kJsonType);
    request->timeout = kDefaultTimeout;
    if (timeout) request->timeout = *timeout;
    return request;
}

// An empty folder yields the bare name, since an added slash would turn a relative path into one
// from the root. A folder that already ends in a slash of either kind gets no second one: "a" and
// "a/" both give "a/b" for the name "b".
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + "/" + name;
}

// The part after the last "/", as the server's file names are the last step of their URL.
std::string lastStep(const std::string& url) {
    const auto slash = url.rfind('/');
    // A URL without a slash is its own last step. One that ends in a slash gives an empty name,
    // which IsBareFileName then refuses.
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

// The pointer form of any_cast yields null on another type or an empty any, where the value form
// would throw.
std::shared_ptr<WebRequest> requestOf(const std::any& value) {
    if (const auto* request = std::any_cast<std::shared_ptr<WebRequest>>(&value)) return *request;
    return nullptr;
}

// Falls back to an empty text, so a failure can still be logged when the callback's value holds no
// request.
std::string errorOf(const std::any& value) {
    const auto request = requestOf(value);
    return request ? request->error() : std::string();
}

// A download is stored whole or not at all (a full disk, a file size limit): half a photo or
// report would be taken for the real one.
bool storeWhole(const std::string& path, const std::string& bytes) {
    // The result picks the callback: both downloads turn false into failCallback and stop there.
    if (platform::writeFileReplacing(path, bytes)) return true;
    FileTool::FileLog("File " + path + " could not be written whole (" + std::to_string(bytes.size()) +
                          " bytes); nothing stored",
                      LogLevel::Error);
    return false;
}

// Only logs. Whether a callback follows is the caller's choice: downloadTarget calls failCallback,
// the upload calls none.
void refuseName(const std::string& name, const std::string& what) {
    FileTool::FileLog("File name " + name + " refused for " + what + ": not a bare file name", LogLevel::Error);
}

// Why a gzip reply was refused.
enum class Inflated { Whole, Broken, TooLarge };

// Inflates into out, never past limit bytes: a few kilobytes of a hostile stream can unpack to
// gigabytes, so the text's room grows only as far as the limit allows.
Inflated inflateOne(const std::string& bytes, std::uint64_t limit, std::string& out) {
    out.clear();
    // No bytes at all is not a gzip stream. An empty text that was compressed still has its header
    // and trailer, and comes out as Whole with an empty out.
    if (bytes.empty()) return Inflated::Broken;
    // The braces zero the allocator fields, which makes zlib use its own allocator; inflateInit2
    // reads them, so they must be set before it.
    z_stream stream{};
    // Adding 16 to the window bits makes zlib accept a gzip wrapper only; a bare zlib or raw
    // deflate stream ends as Broken. Once this succeeds, each way out has to pass inflateEnd.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return Inflated::Broken;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    // The room, made ahead and inflated into directly. The stream's trailer tells its length
    // (modulo 4 GiB); that is only a claim, so the room made for it is bounded by 64 times the
    // stream (JSON shrinks some 25 to 40 times; past that the room doubles as the text comes)
    // and by the limit. One byte past the limit tells a reply too large.
    const std::uint64_t bound = limit < UINT64_MAX ? limit + 1 : limit;
    std::uint64_t guess = 0;
    // The smallest gzip frame has a header of 10 bytes and a trailer of 8. Its last four bytes
    // hold the length, low byte first, so the loop reads backwards from the end: 00 01 00 00 gives
    // 256.
    if (bytes.size() >= 18)
        for (int i = 1; i <= 4; ++i) guess = guess << 8 | static_cast<unsigned char>(bytes[bytes.size() - i]);
    // With a large limit, a stream of 10,000 bytes that claims 300,000 gets 300,001 bytes of room.
    // If it claims 4,000,000, the factor of 64 holds it to 640,000, and the loop doubles that to
    // 1,280,000, 2,560,000 and 5,120,000 as the text really arrives.
    guess = std::min<std::uint64_t>({guess + 1, static_cast<std::uint64_t>(bytes.size()) * 64, bound});
    // A floor of 64 KiB gives a short stream, or one whose claim is too low, a useful start; the
    // inner min keeps that floor within the bound. As bound is at least 1, the room is never zero,
    // which the doubling below depends on.
    out.resize(static_cast<std::size_t>(std::max<std::uint64_t>(guess, std::min<std::uint64_t>(bound, 64 * 1024))));
    std::size_t produced = 0;
    int status = Z_OK;
    bool tooLarge = false;
    while (status == Z_OK) {
        // Grows only when full. With a limit below UINT64_MAX the room cannot be stuck at bound: a
        // buffer filled to limit + 1 bytes has already left the loop as too large.
        if (produced == out.size())
            out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(bound, out.size() * 2)));
        // avail_out is a uInt, which can be narrower than size_t, so one call is offered 1 GiB at
        // most and the loop comes round for the rest.
        const std::size_t room = std::min<std::size_t>(out.size() - produced, 1u << 30);
        // Set again on each round, because the resize may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = static_cast<uInt>(room);
        // Z_OK means progress with more to come. When the input runs out early, the next call can
        // make no progress and returns Z_BUF_ERROR, so a cut-off stream ends the loop instead of
        // spinning in it.
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        produced += room - stream.avail_out;
        // Tested even when the stream has just ended: with a limit of 100, a complete stream of
        // 101 bytes is refused and one of 100 passes.
        if (produced > limit) {
            tooLarge = true;
            break;
        }
    }
    // Complete means the stream's own end (its check value read and right) and nothing after
    // it: a stream cut short stops with Z_BUF_ERROR, a damaged one with Z_DATA_ERROR.
    const bool complete = !tooLarge && status == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    if (complete) {
        // Cuts off the room that was made but not filled; without this the text would end in zero
        // bytes.
        out.resize(produced);
        return Inflated::Whole;
    }
    // Partial text must not leave through out: postDataSyncGzip moves the text into its result
    // before it looks at the verdict.
    out = std::string();
    return tooLarge ? Inflated::TooLarge : Inflated::Broken;
}

// Leaves bytes untouched when it returns false. An empty file is not a failure: it gives true and
// empty bytes.
bool readWholeFile(const std::string& path, std::string& bytes) {
    std::error_code ec;
    // The error_code overload reports a missing path as false instead of throwing. A directory is
    // turned away here too, since some platforms let a stream open one.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    bytes = buffer.str();
    return true;
}

}  // namespace

void setHost(platform::Component* host) {
    VI_ASSERT_MAIN_THREAD();
    // Counts for later requests; those already started were given their component at the start.
    gHost = platform::Weak<platform::Component>(host);
}
platform::Component* host() { return gHost.get(); }

void setThumbnailWriter(ThumbnailWriter writer) {
    VI_ASSERT_MAIN_THREAD();
    // The writer is looked up when a photo arrives, not when its download starts, so one installed
    // in between is already used.
    gThumbnailWriter = std::move(writer);
}

// ---- Text requests -------------------------------------------------------------------------

platform::Routine postDataSync(std::string url, std::string body, VeskCallBack::CallBackByOneObj callBackStr,
                               std::optional<int> timeout, bool isJson) {
    // The routine's parameters are values because it runs on across frames, when references to the
    // caller's arguments could be dangling.
    auto request = textPost(url, std::move(body), timeout, isJson);
    // Taken before sending, so the logged time also covers the wait for the frame that notices the
    // end.
    const DateTime start = DateTime::now();
    request->SendWebRequest();
    while (!request->isDone()) co_await platform::nextFrame();
    std::string result;
    if (failed(*request)) {
        FileTool::FileLog(request->error(), LogLevel::Error);
        result = code(*request);
    } else {
        result = request->text();
        FileTool::FileLog(TimingEntry(start, DateTime::now(), "postDataSync", CharacterCount(result), url),
                          LogLevel::Info, true);
    }
    // Runs for a reply and a code alike, so the callback has to tell them apart. The log entry is
    // written before it.
    if (callBackStr) callBackStr(std::any(result));
}

platform::Routine postDataSync2(std::string url, std::string body, VeskCallBack::CallBackByTwoObj callBackStr,
                                std::optional<int> timeout, bool isJson) {
    // Copied, not moved: the callback at the end still needs the body.
    auto request = textPost(url, body, timeout, isJson);
    request->SendWebRequest();
    while (!request->isDone()) co_await platform::nextFrame();
    std::string result;
    if (failed(*request)) {
        FileTool::FileLog(request->error(), LogLevel::Error);
        result = code(*request);
    } else {
        result = request->text();
    }
    if (callBackStr) callBackStr(std::any(result), std::any(body));
}

platform::Routine postDataSyncGzip(std::string url, std::string body, VeskCallBack::CallBackByOneObj callBackStr,
                                   std::optional<int> timeout, bool isJson,
                                   VeskCallBack::CallBackByTwoObj refreshProgress) {
    auto request = textPost(url, std::move(body), timeout, isJson);
    // The body goes up uncompressed all the same: the server reads this header as the sign
    // of a download request and answers with a gzip stream.
    if (isJson) request->SetRequestHeader("Content-Encoding", "gzip");
    const DateTime start = DateTime::now();
    request->SendWebRequest();
    // Reports before it yields, so the first call comes right after sending. None follows once the
    // request is done, so the last reported progress can be short of the end.
    while (!request->isDone()) {
        if (refreshProgress) refreshProgress(std::any(request->downloadedBytes()), std::any(request->downloadProgress()));
        co_await platform::endOfFrame();
    }
    // A large reply inflates on a worker, so the frame goes on meanwhile; the routine waits for
    // it, so replies still reach their callbacks in the order their routines run.
    struct Inflating {
        std::string bytes;
        std::string text;
        // Keeps this value if the transfer failed and no worker ran; the failed() branch below is
        // tested first, so it is then not taken for a bad stream.
        Inflated inflated = Inflated::Broken;
        // The worker sets this last and the routine reads the other fields only after seeing it.
        // The atomic store and load make the worker's writes visible to the routine.
        std::atomic<bool> done{false};
    };
    // Owned by the routine and the worker together: if the routine is stopped during the wait, the
    // worker's reference keeps the memory it writes to alive.
    auto inflating = std::make_shared<Inflating>();
    if (!failed(*request)) {
        inflating->bytes = request->data();
        // Read here and captured by value, so the worker does not reach into AppConfig.
        const std::uint64_t limit = AppConfig::maxReplyBytes();
        platform::workers().run([inflating, limit] {
            inflating->inflated = inflateOne(inflating->bytes, limit, inflating->text);
            // Lets go of the compressed bytes as soon as they are used up, instead of holding them
            // beside the inflated text until the routine ends.
            std::string().swap(inflating->bytes);
            inflating->done = true;
        });
        const auto inflated = [inflating] { return inflating->done.load(); };
        platform::Condition waitForInflate{inflated};
        co_await waitForInflate;
    }
    // The worker has finished or was never started, so nothing else touches these fields. The text
    // is empty unless the verdict is Whole.
    std::string result = std::move(inflating->text);
    const Inflated inflated = inflating->inflated;
    if (failed(*request)) {
        FileTool::FileLog(request->error(), LogLevel::Error);
        result = code(*request);
    } else if (inflated == Inflated::Whole) {
        FileTool::FileLog(TimingEntry(start, DateTime::now(), "postDataSync", CharacterCount(request->data()), url),
                          LogLevel::Info, true);
        FileTool::FileLog(std::to_string(request->data().size()) + "**" + url, LogLevel::Debug);
    } else if (inflated == Inflated::TooLarge) {
        FileTool::FileLog("The reply of " + url + " inflates to more than max_reply_bytes (" +
                              std::to_string(AppConfig::maxReplyBytes()) + " bytes)",
                          LogLevel::Error);
        // To the callback this looks the same as a lost connection; only the log entry names the
        // limit.
        result = std::string(ConstVar::NetWorkErrorStr);
    } else {
        // A reply that does not inflate completely is no usable answer: half a table list
        // must never be merged as if it were the whole.
        FileTool::FileLog("The reply of " + url + " is not a complete gzip stream (" +
                              std::to_string(request->data().size()) + " bytes)",
                          LogLevel::Error);
        result = std::string(ConstVar::NetWorkErrorStr);
    }
    // A download's reply is megabytes: it moves on, uncopied.
    if (callBackStr) callBackStr(std::any(std::move(result)));
}

platform::Routine getDataSync(std::string url, VeskCallBack::CallBackByOneObj callBackStr, std::optional<int> timeout) {
    auto request = textGet(url, timeout);
    request->SendWebRequest();
    while (!request->isDone()) co_await platform::nextFrame();
    std::string result;
    if (failed(*request)) {
        FileTool::FileLog(request->error(), LogLevel::Error);
        result = code(*request);
    } else {
        result = request->text();
    }
    if (callBackStr) callBackStr(std::any(result));
}

platform::Routine getDataSync1(std::string url, std::optional<int> timeout, std::shared_ptr<std::string> reply) {
    auto request = textGet(url, timeout);
    request->SendWebRequest();
    while (!request->isDone()) co_await platform::nextFrame();
    std::string result;
    if (failed(*request)) {
        FileTool::FileLog(request->error(), LogLevel::Error);
        result = code(*request);
    } else {
        result = request->text();
    }
    // Written once, at the very end; until then *reply keeps what the caller put there. A code
    // arrives in the same place as a reply, so the caller has to check for one.
    if (reply) *reply = std::move(result);
}

platform::Routine ShowDownloadProgress(std::shared_ptr<WebRequest> webRequest,
                                       VeskCallBack::CallBackByTwoObj refreshProgress) {
    // Only watches: the request has to be sent elsewhere, or the loop goes on without end. A null
    // request ends it at once, and the shared pointer keeps the request alive between frames.
    while (webRequest && !webRequest->isDone()) {
        if (refreshProgress)
            refreshProgress(std::any(webRequest->downloadedBytes()), std::any(webRequest->downloadProgress()));
        co_await platform::endOfFrame();
    }
}

// ---- Files ---------------------------------------------------------------------------------------

namespace {
// Where a download of url is stored: attachDir/<the URL's last step>, which must be a bare file
// name. A refused name is logged and calls failCallback; none then.
std::optional<std::string> downloadTarget(const std::string& url, const std::string& attachDir,
                                          const std::string& fileName,
                                          const VeskCallBack::CallBackByOneString& failCallback) {
    // Set before the name is checked, so a refused download changes it as well.
    targetDir = attachDir;
    if (!IsBareFileName(fileName)) {
        refuseName(fileName, "the download of " + url);
        // Runs inside the caller's own call, before the download function returns, so callers must
        // be ready for the callback that early.
        if (failCallback) failCallback(fileName);
        return std::nullopt;
    }
    return joinPath(attachDir, fileName);
}
}  // namespace

void downAttachmentDataAsync(const std::string& url, const std::string& attachDir,
                             VeskCallBack::CallBackByOneString successCallback,
                             VeskCallBack::CallBackByOneString failCallback) {
    VI_ASSERT_MAIN_THREAD();
    const std::string fileName = lastStep(url);
    const std::optional<std::string> target = downloadTarget(url, attachDir, fileName, failCallback);
    if (!target) return;
    // A reference here, yet the lambdas below capture by value and so hold their own copy of the
    // string after this function has returned.
    const std::string& path = *target;
    std::string thumbnail;
    // Splits at the last dot: "a.b.jpg" gives "a.b_small.jpg". A name without a dot leaves the
    // path empty, and the photo is then stored without a thumbnail.
    if (const auto dot = fileName.rfind('.'); dot != std::string::npos)
        thumbnail = joinPath(attachDir, fileName.substr(0, dot) + "_small" + fileName.substr(dot));
    WwwTool::RequestTexture(
        host(), url,
        [=](std::any handler) {
            // The value here is the texture handler, not the request as in the failure callback.
            // This cast throws on any other type, so it has to match what RequestTexture passes.
            const auto texture = std::any_cast<std::shared_ptr<const DownloadHandlerTexture>>(handler);
            if (!storeWhole(path, texture->data)) {
                if (failCallback) failCallback(fileName);
                return;
            }
            // The photo is what the user took and is stored; the thumbnail only spares the
            // lists the full picture. One that cannot be written is left out, never left half.
            if (!thumbnail.empty() && gThumbnailWriter &&
                !gThumbnailWriter(texture->data, thumbnail, texture->width, texture->height, kThumbnailSize)) {
                // With an error_code, removing a thumbnail that the writer never got to create
                // does not throw.
                std::error_code ec;
                std::filesystem::remove(thumbnail, ec);
                FileTool::FileLog("File " + thumbnail + " could not be written; the photo is kept without it",
                                  LogLevel::Error);
            }
            // Called after the thumbnail attempt, so a view that the callback refreshes already
            // finds the thumbnail if there is one.
            if (successCallback) successCallback(fileName);
            FileTool::FileLog("File " + fileName + " download success", LogLevel::Debug);
        },
        [=](std::any request) {
            if (failCallback) failCallback(fileName);
            FileTool::FileLog("File " + url + " download fail," + errorOf(request), LogLevel::Error);
        });
}

void downPDFAttachmentDataAsync(const std::string& url, const std::string& attachDir,
                                VeskCallBack::CallBackByOneString successCallback,
                                VeskCallBack::CallBackByOneString failCallback) {
    VI_ASSERT_MAIN_THREAD();
    const std::string fileName = lastStep(url);
    const std::optional<std::string> target = downloadTarget(url, attachDir, fileName, failCallback);
    if (!target) return;
    const std::string& path = *target;
    // Unlike RequestTexture, this hands the request itself to the success callback, so the bytes
    // come from its data().
    WwwTool::RequestUrl(
        host(), url,
        [=](std::any request) {
            if (!storeWhole(path, requestOf(request)->data())) {
                if (failCallback) failCallback(fileName);
                return;
            }
            if (successCallback) successCallback(fileName);
            FileTool::FileLog("File " + fileName + " download success", LogLevel::Debug);
        },
        [=](std::any request) {
            if (failCallback) failCallback(fileName);
            FileTool::FileLog("File " + url + " download fail," + errorOf(request), LogLevel::Error);
        });
}

void uploadAttachmentDataAsync1(const std::string& url, const std::string& attachDir, const std::string& filename,
                                VeskCallBack::CallBackByOneString successCallback,
                                VeskCallBack::CallBackByOneString failCallback, platform::Component* owner) {
    VI_ASSERT_MAIN_THREAD();
    // Checked before anything else, as the name goes into both the local path and the form. A
    // refusal ends the call without failCallback.
    if (!IsBareFileName(filename)) {
        refuseName(filename, "the upload to " + url);
        return;
    }
    // Sending a file that cannot be read would replace the server's copy with nothing.
    const std::string path = joinPath(attachDir, filename);
    std::string bytes;
    if (!readWholeFile(path, bytes)) {
        FileTool::FileLog("File " + path + " not exist", LogLevel::Error);
        return;
    }
    WWWForm form;
    form.AddBinaryData("file", bytes, filename, "application/octet-stream");
    uploadFile(url, form, filename, std::move(successCallback), std::move(failCallback), owner);
}

void uploadAttachmentDataAsync(const std::string& url, const std::string& attachDir, const std::string& filename) {
    // The null pointers become empty functions, which uploadFile tests before calling, so the
    // outcome shows only in the log. Leaving out the owner selects the host.
    uploadAttachmentDataAsync1(url, attachDir, filename, nullptr, nullptr);
}

void uploadFile(const std::string& url, const WWWForm& wwwForm, const std::string& filename,
                VeskCallBack::CallBackByOneString successCallback, VeskCallBack::CallBackByOneString failCallback,
                platform::Component* owner) {
    VI_ASSERT_MAIN_THREAD();
    // Failure passes the file name to the callback but logs the URL, which is where the request's
    // error belongs.
    WwwTool::PostUrl(
        owner ? owner : host(), url, wwwForm,
        [=](std::any) {
            if (successCallback) successCallback(filename);
            FileTool::FileLog("File " + filename + " upload success", LogLevel::Debug);
        },
        [=](std::any request) {
            if (failCallback) failCallback(filename);
            FileTool::FileLog("File " + url + " upload fail," + errorOf(request), LogLevel::Error);
        });
}

platform::Routine upload(std::string url, WWWForm wwwForm, std::string filename,
                         VeskCallBack::CallBackByOneString successCallback,
                         VeskCallBack::CallBackByOneString failCallback) {
    // This overload only builds the request. Sending, waiting and the callbacks are left to this
    // routine, so it needs no host, only a component that the caller starts it on.
    auto request = WwwTool::PostUrl(url, wwwForm);
    request->SendWebRequest();
    while (!request->isDone()) co_await platform::nextFrame();
    if (WwwTool::Failed(*request)) {
        if (failCallback) failCallback(filename);
        FileTool::FileLog("File " + url + " upload fail," + request->error(), LogLevel::Error);
    } else {
        if (successCallback) successCallback(filename);
        FileTool::FileLog("File " + filename + " upload success", LogLevel::Debug);
    }
}

// ---- Shared helpers ------------------------------------------------------------------------------

bool IsBareFileName(const std::string& name) {
    // Two dots are refused anywhere in the name, so "a..b.jpg" fails as well as "..".
    if (name.empty() || name.find("..") != std::string::npos) return false;
    // The unsigned type matters: as signed chars, the bytes of UTF-8 letters beyond ASCII would be
    // negative, fall below 0x20 and get such names refused.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

std::optional<std::string> Gunzip(const std::string& bytes) {
    std::string out;
    // Inflates on the calling thread, where postDataSyncGzip uses a worker. The empty result
    // covers both a broken stream and one that is too large.
    if (inflateOne(bytes, AppConfig::maxReplyBytes(), out) != Inflated::Whole) return std::nullopt;
    return out;
}

std::string TimingEntry(const DateTime& from, const DateTime& to, const std::string& method, std::size_t characters,
                        const std::string& url) {
    // The divisors below take this difference as milliseconds.
    const int64_t elapsedMs = to - from;
    // Both values are clock components, and whole hours drop out: 3,725,000 ms, which is 1 h 2 min
    // 5 s, gives 62 % 60 = 2 minutes and 3,725 % 60 = 5 seconds.
    const int64_t minutes = elapsedMs / 60000 % 60;
    const int64_t seconds = elapsedMs / 1000 % 60;
    return "==>method " + method + " from " + from.format("HH:mm:ss") + " to " + to.format("HH:mm:ss") + " used " +
           std::to_string(minutes) + "min and " + std::to_string(seconds) + "s at scene ,\r\ndownload " +
           std::to_string(characters) + " data from " + url;
}

std::size_t CharacterCount(const std::string& text) {
    // Counts lead bytes without validating the text. A one-byte letter, a two-byte accented letter
    // and a four-byte emoji make 7 bytes and count as 1 + 1 + 2 = 4.
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        count += (c >= 0xF0) ? 2 : 1;       // beyond the basic plane: a surrogate pair
    }
    return count;
}

}  // namespace HttpUtil
