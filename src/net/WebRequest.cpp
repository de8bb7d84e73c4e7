#include "net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

#include "data/AppConfig.h"
#include "platform/Engine.h"
#include "platform/MainThread.h"
#include "platform/Reachability.h"
#include "platform/Signal.h"
#include "net/ImageCheck.h"

// ---- WWWForm ---------------------------------------------------------------------------

void WWWForm::AddField(const std::string& fieldName, const std::string& value) {
    fields_.push_back({fieldName, value, false, {}, {}});
}

void WWWForm::AddBinaryData(const std::string& fieldName, const std::string& contents, const std::string& fileName,
                            const std::string& mimeType) {
    fields_.push_back({fieldName, contents, true, fileName, mimeType.empty() ? "application/octet-stream" : mimeType});
}

bool WWWForm::hasFile() const {
    return std::any_of(fields_.begin(), fields_.end(), [](const Field& f) { return f.isFile; });
}

std::string WWWForm::urlEncoded() const {
    auto encode = [](const std::string& text) {
        static const char* hex = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    };
    std::string out;
    for (const auto& f : fields_) {
        if (!out.empty()) out += '&';
        out += encode(f.name) + "=" + encode(f.value);
    }
    return out;
}

// ---- The multi handle ------------------------------------------------------------------

struct WebRequest::Native {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool inMulti = false;

    ~Native() {
        if (mime) curl_mime_free(mime);
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }
};

// The one multi handle of the process and the transfers on it. The frame loop drives it from
// the input phase, so a routine that waits for a request sees its answer in the same frame's
// routines phase. Each engine (the app has one, tests make one per test) gets the hook when
// the first request is sent under it.
class WebTransfers {
public:
    static WebTransfers& instance() {
        // Never destroyed: a request that outlives main's return (a static holding one) must
        // still find the multi handle when it takes its transfer off.
        static WebTransfers* transfers = new WebTransfers();
        return *transfers;
    }

    bool add(WebRequest& request) {
        if (!platform::Engine::exists()) return false;
        hookInto(platform::Engine::current());
        CURL* easy = request.native_->easy;
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) return false;
        request.native_->inMulti = true;
        active_[easy] = &request;
        return true;
    }

    void remove(WebRequest& request) {
        if (!request.native_ || !request.native_->inMulti) return;
        // The multi handle is the frame loop's: a request whose last owner lets go of it on
        // another thread must not take its transfer off from there.
        VI_ASSERT_MAIN_THREAD();
        CURL* easy = request.native_->easy;
        curl_multi_remove_handle(multi_, easy);
        request.native_->inMulti = false;
        active_.erase(easy);
    }

    void poll() {
        if (active_.empty()) return;
        int stillRunning = 0;
        curl_multi_perform(multi_, &stillRunning);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            const auto it = active_.find(msg->easy_handle);
            const CURLcode code = msg->data.result;
            if (it == active_.end()) continue;
            WebRequest* request = it->second;
            remove(*request);
            request->finish(static_cast<int>(code));
        }
    }

    int running() const { return static_cast<int>(active_.size()); }

private:
    WebTransfers() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
    }

    void hookInto(platform::Engine& engine) {
        if (hookedEngine_ == &engine && hook_.connected()) return;
        hook_.disconnect();
        hook_ = engine.phaseHook(platform::FramePhase::Input).connect([this] { poll(); });
        hookedEngine_ = &engine;
    }

    CURLM* multi_ = nullptr;
    std::map<CURL*, WebRequest*> active_;
    platform::Connection hook_;
    const platform::Engine* hookedEngine_ = nullptr;
};

namespace {

double gTimeoutScale = 1.0;

}  // namespace

// Keeps the reply in memory up to its bound; a byte more ends the transfer (libcurl then fails
// it with a write error), so an endless or enormous reply costs no more than the bound.
size_t WebRequest::appendReply(char* data, size_t size, size_t count, void* target) {
    auto* request = static_cast<WebRequest*>(target);
    const size_t bytes = size * count;
    if (request->received_.size() + bytes > request->replyLimit_) {
        request->tooLarge_ = true;
        return 0;
    }
    request->received_.append(data, bytes);
    return bytes;
}

// ---- WebRequest -------------------------------------------------------------------------

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
    return std::make_shared<WebRequest>(Method::Get, url);
}

std::shared_ptr<WebRequest> WebRequest::PostText(const std::string& url, std::string body,
                                                 const std::string& contentType) {
    auto request = std::make_shared<WebRequest>(Method::Post, url);
    request->body_ = std::move(body);
    request->SetRequestHeader("Content-Type", contentType);
    return request;
}

std::shared_ptr<WebRequest> WebRequest::PostForm(const std::string& url, const WWWForm& form) {
    auto request = std::make_shared<WebRequest>(Method::Post, url);
    request->form_ = std::make_unique<WWWForm>(form);
    if (!form.hasFile()) {
        request->body_ = form.urlEncoded();
        request->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    }
    return request;
}

WebRequest::WebRequest(Method method, std::string url) : method_(method), url_(std::move(url)) {}

WebRequest::~WebRequest() {
    if (native_) WebTransfers::instance().remove(*this);
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    for (auto& [n, v] : headers_) {
        if (curl_strequal(n.c_str(), name.c_str())) {
            v = value;
            return;
        }
    }
    headers_.emplace_back(name, value);
}

void WebRequest::SendWebRequest() {
    VI_ASSERT_MAIN_THREAD();
    if (sent_) return;
    sent_ = true;
    // Without a network (the desktop has one unless a test or a scenario takes it away)
    // nothing leaves the device, as on a phone out of coverage; local files still read.
    if (platform::reachability() == platform::NetworkReachability::NotReachable && url_.rfind("file:", 0) != 0) {
        fail(Result::ConnectionError, "the network is not reachable");
        return;
    }
    native_ = std::make_unique<Native>();
    WebTransfers::instance();  // curl_global_init before the first easy handle
    CURL* curl = native_->easy = curl_easy_init();
    if (!curl) {
        fail(Result::ConnectionError, "cannot create a transfer");
        return;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http,file");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, native_->errorBuffer);
    // Every reply, plain or compressed, is bounded as the inflated ones are. A length announced
    // past the bound fails before the body; an unannounced one is cut where it passes it.
    replyLimit_ = AppConfig::maxReplyBytes();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WebRequest::appendReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(replyLimit_));
    // The bytes arrive as the server sent them: the gzip replies are inflated once, by the
    // caller that expects them, never also here (an Accept-Encoding of ours would invite the
    // server to compress, and content decoding would inflate a reply a second time).
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // A redirect would leave the configured server; the app's server never sends one.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // One connection per request. libcurl sends a request again, unasked, when a kept-alive
    // connection closes before any byte of the answer, and the server may have acted on the
    // first one already (a booking added twice); requests are never repeated here.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // A transfer taken off while its name lookup runs (its owner went, the app quits, or its
    // time-out came first) would otherwise wait for the resolver thread to return, which
    // takes as long as the system's resolver likes: the frame, or the quit, stalls for
    // seconds. With this the thread is left to finish and clean up after itself.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
#endif
    if (timeout > 0) {
        const double ms = std::max(1.0, std::round(timeout * 1000.0 * gTimeoutScale));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(ms));
    }
    if (!certificateHandler) certificateHandler = std::make_shared<AcceptAllCertificatesSignedWithASpecificKeyPublicKey>();
    certificateHandler->apply(curl);

    if (method_ == Method::Get) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (form_ && form_->hasFile()) {
        native_->mime = curl_mime_init(curl);
        for (const auto& field : form_->fields()) {
            curl_mimepart* part = curl_mime_addpart(native_->mime);
            curl_mime_name(part, field.name.c_str());
            curl_mime_data(part, field.value.data(), field.value.size());
            if (field.isFile) {
                curl_mime_filename(part, field.fileName.c_str());
                curl_mime_type(part, field.mimeType.c_str());
            }
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, native_->mime);
    } else {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body_.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
    }
    for (const auto& [name, value] : headers_)
        native_->headers = curl_slist_append(native_->headers, (name + ": " + value).c_str());
    // No "Expect: 100-continue" round trip before larger bodies.
    native_->headers = curl_slist_append(native_->headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, native_->headers);

    if (!WebTransfers::instance().add(*this)) fail(Result::ConnectionError, "no frame loop to carry the request");
}

void WebRequest::finish(int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    curl_easy_getinfo(native_->easy, CURLINFO_RESPONSE_CODE, &responseCode_);
    if (tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
        std::string().swap(received_);
        fail(Result::ConnectionError, "The reply of " + url_ + " is larger than max_reply_bytes (" +
                                          std::to_string(replyLimit_) + " bytes)");
        return;
    }
    if (code != CURLE_OK) {
        std::string why = curl_easy_strerror(code);
        if (native_->errorBuffer[0]) why += ": " + std::string(native_->errorBuffer);
        fail(Result::ConnectionError, why);
        return;
    }
    // Redirects are not followed, so a 3xx reply's body is not the answer; any status
    // outside 2xx is the server's refusal. A file:// address has no status at all.
    const char* scheme = nullptr;
    curl_easy_getinfo(native_->easy, CURLINFO_SCHEME, &scheme);
    const bool http = scheme && (curl_strequal(scheme, "https") || curl_strequal(scheme, "http"));
    if (http && (responseCode_ < 200 || responseCode_ > 299)) {
        fail(Result::ProtocolError, "HTTP/1.1 " + std::to_string(responseCode_));
        return;
    }
    if (downloadTexture) {
        const auto size = ImageCheck::decodedSize(received_);
        if (!size) {
            fail(Result::DataProcessingError, "the reply does not decode as an image");
            return;
        }
        texture_ = std::make_shared<const DownloadHandlerTexture>(
            DownloadHandlerTexture{received_, size->width, size->height});
    }
    result_ = Result::Success;
}

void WebRequest::fail(Result result, std::string why) {
    result_ = result;
    error_ = std::move(why);
}

uint64_t WebRequest::downloadedBytes() const {
    if (!native_ || !native_->easy) return 0;
    curl_off_t bytes = 0;
    curl_easy_getinfo(native_->easy, CURLINFO_SIZE_DOWNLOAD_T, &bytes);
    return bytes > 0 ? static_cast<uint64_t>(bytes) : 0;
}

float WebRequest::downloadProgress() const {
    if (isDone()) return 1.0f;
    if (!native_ || !native_->easy) return 0.0f;
    curl_off_t length = -1;
    curl_easy_getinfo(native_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length <= 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(downloadedBytes()) / static_cast<double>(length)));
}

void WebRequest::setTimeoutScale(double scale) { gTimeoutScale = scale > 0 ? scale : 1.0; }
double WebRequest::timeoutScale() { return gTimeoutScale; }
int WebRequest::runningCount() { return WebTransfers::instance().running(); }
