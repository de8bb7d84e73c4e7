#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/AcceptAllCertificatesSignedWithASpecificKeyPublicKey.h"

// The fields of a form POST: plain text fields and file fields. With a file field the body is
// multipart/form-data, otherwise URL-encoded.
class WWWForm {
public:
    struct Field {
        std::string name;
        std::string value;
        bool isFile = false;
        std::string fileName;
        std::string mimeType;
    };

    void AddField(const std::string& fieldName, const std::string& value);
    void AddBinaryData(const std::string& fieldName, const std::string& contents, const std::string& fileName,
                       const std::string& mimeType = "application/octet-stream");

    const std::vector<Field>& fields() const { return fields_; }
    bool hasFile() const;
    // "a=1&b=2", each name and value percent-encoded.
    std::string urlEncoded() const;

private:
    std::vector<Field> fields_;
};

// What an image request keeps of a reply that decoded as a picture.
struct DownloadHandlerTexture {
    std::string data;  // the received bytes, unchanged
    int width = 0;
    int height = 0;
};

// One HTTP exchange on libcurl's multi interface. Nothing here blocks: send() hands the
// transfer to the multi handle, which the frame loop drives at the start of every frame (the
// input phase), and a routine waits for isDone(). Main thread only.
//
// Wait with `while (!request->isDone()) co_await platform::nextFrame();`, not with
// `co_await platform::until([request] { ... })`: GCC 12 destroys a lambda that is made inside
// a co_await expression twice, and with it the request's last reference.
//
// The request is owned by whoever holds it, normally the routine that sent it: when that
// routine is stopped (its owner component stopped its routines, was deactivated or
// destroyed), the request goes with the routine's locals and its transfer is taken off the
// multi handle at once, so no answer is delivered to anybody.
class WebRequest {
public:
    enum class Method { Get, Post };
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    static std::shared_ptr<WebRequest> Get(const std::string& url);
    // A POST of the body as it is, under the given content type.
    static std::shared_ptr<WebRequest> PostText(const std::string& url, std::string body, const std::string& contentType);
    static std::shared_ptr<WebRequest> PostForm(const std::string& url, const WWWForm& form);

    WebRequest(Method method, std::string url);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // ---- Before send()
    // A request header; a second value for the same name replaces the first.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Whole seconds from send() to completion; the transfer is aborted after that and ends as
    // a connection error. Scaled by timeoutScale().
    int timeout = 60;
    // Validates the server's certificate during the handshake; every request gets one.
    std::shared_ptr<AcceptAllCertificatesSignedWithASpecificKeyPublicKey> certificateHandler;
    // Keep the reply only when it decodes as a picture (PNG or JPEG); otherwise the request
    // ends with DataProcessingError.
    bool downloadTexture = false;

    // Starts the transfer. A request is sent once; a second call does nothing. Without an
    // engine to drive it, it ends at once as a connection error.
    void SendWebRequest();

    // ---- While running and after
    bool isDone() const { return result_ != Result::InProgress; }
    Result result() const { return result_; }
    // No usable answer: no connection, name resolution, TLS failure (a refused certificate
    // included), time-out, a reply cut short, a reply larger than AppConfig::maxReplyBytes()
    // (the transfer stops there, so such a reply never costs more memory than the bound).
    bool isNetworkError() const { return result_ == Result::ConnectionError; }
    // The server answered with a status outside 200-299 (a redirect too: none is followed),
    // and the reply arrived whole.
    bool isHttpError() const { return result_ == Result::ProtocolError; }
    // Why the request failed; "" after a success.
    const std::string& error() const { return error_; }
    long responseCode() const { return responseCode_; }
    const std::string& url() const { return url_; }
    Method method() const { return method_; }

    // The reply body as received (never decoded by the transport).
    const std::string& data() const { return received_; }
    const std::string& text() const { return received_; }
    // The decoded picture's facts for an image request that succeeded; null otherwise.
    std::shared_ptr<const DownloadHandlerTexture> texture() const { return texture_; }

    // Bytes of the reply body received so far, and that against the announced length (0
    // while the length is unknown, 1 once done).
    uint64_t downloadedBytes() const;
    float downloadProgress() const;

    // ---- Process-wide
    // Multiplies every time-out, so that tests can run the 15, 60 and 240 second paths in
    // milliseconds. 1 unless a test changes it.
    static void setTimeoutScale(double scale);
    static double timeoutScale();
    // Transfers handed to the multi handle and not yet finished.
    static int runningCount();

private:
    friend class WebTransfers;
    void finish(int curlCode);
    static size_t appendReply(char* data, size_t size, size_t count, void* target);
    void fail(Result result, std::string why);

    Method method_;
    std::string url_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string body_;
    std::unique_ptr<WWWForm> form_;
    bool sent_ = false;
    Result result_ = Result::InProgress;
    std::string error_;
    long responseCode_ = 0;
    std::string received_;
    std::uint64_t replyLimit_ = 0;
    bool tooLarge_ = false;
    std::shared_ptr<const DownloadHandlerTexture> texture_;
    struct Native;
    std::unique_ptr<Native> native_;
};
