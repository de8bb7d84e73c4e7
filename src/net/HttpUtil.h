#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "net/WebRequest.h"

// The app's HTTP transport to the fleet server: text POST and GET, the POST whose reply comes
// gzip-compressed, photo and PDF downloads, and file uploads as multipart forms.
//
// Nothing here blocks: each request is a routine that the frame loop resumes, and it belongs
// to the component it runs on. The text operations return that routine and the caller starts
// it on its owner (the host, or a scene whose requests must end with it):
//
//     host->startRoutine(HttpUtil::postDataSync(QorApi::loginUrl, body, [](std::any reply) {
//         const auto text = std::any_cast<std::string>(reply);
//         if (AppTool::IsWWWError(text)) ...
//     }, 60));
//
// Stopping the owner's routines (or destroying or deactivating it) ends its requests at once:
// the transfer is dropped and no callback runs. The downloads and uploads start themselves on
// the host (setHost).
//
// A text request's callback runs exactly once, with the reply text or, in place of a body,
// "2" (the server answered with a status outside 200-299: redirects are not followed) or "3"
// (no usable answer: no connection, name resolution, a refused certificate, a time-out, a
// reply cut short, a reply of more bytes than AppConfig::maxReplyBytes(), or a gzip reply that
// is not one complete gzip stream or would inflate past that bound). Nothing is retried and no authentication header is sent.
// Main thread only.
namespace HttpUtil {

// The folder of the most recently started download; nothing reads it.
inline std::string targetDir;

// The component that carries the downloads and uploads: the persistent host, which installs
// itself when it is made. Without one those requests are refused on the engine log.
void setHost(platform::Component* host);
platform::Component* host();

// Writes the thumbnail of a downloaded photo (the image helpers' ScaleImage: fileData, the
// thumbnail's path, the picture's width and height, the limit of its longer side). Until one
// is installed a photo is stored without a thumbnail.
using ThumbnailWriter =
    std::function<bool(const std::string& fileData, const std::string& newPath, int w, int h, int maxSize)>;
void setThumbnailWriter(ThumbnailWriter writer);

// ---- Text requests (routines; start them on their owner)
// timeout: seconds from sending to completion, 60 when absent. isJson: the content type
// "application/json;charset=utf-8", else the URL-encoded form type; every caller sends JSON.

// POST of body as it is; callback(reply or code). A success is logged with its timing.
platform::Routine postDataSync(std::string url, std::string body, VeskCallBack::CallBackByOneObj callBackStr,
                               std::optional<int> timeout = std::nullopt, bool isJson = true);
// The same without the timing entry; callback(reply or code, the body as it was sent), so a
// caller that has several running knows which one answered.
platform::Routine postDataSync2(std::string url, std::string body, VeskCallBack::CallBackByTwoObj callBackStr,
                                std::optional<int> timeout = std::nullopt, bool isJson = true);
// POST of a plain body marked "Content-Encoding: gzip" (with isJson), whose reply is always
// inflated as one gzip stream, whatever its headers say; callback(the inflated text or a
// code). While it runs, refreshProgress (when set) gets (bytes received as uint64_t, progress
// 0..1 as float) once a frame.
platform::Routine postDataSyncGzip(std::string url, std::string body, VeskCallBack::CallBackByOneObj callBackStr,
                                   std::optional<int> timeout, bool isJson,
                                   VeskCallBack::CallBackByTwoObj refreshProgress);
// GET; callback(reply or code).
platform::Routine getDataSync(std::string url, VeskCallBack::CallBackByOneObj callBackStr,
                              std::optional<int> timeout = std::nullopt);
// The same GET as a routine to await: the reply (or code) is in *reply once it has ended.
platform::Routine getDataSync1(std::string url, std::optional<int> timeout, std::shared_ptr<std::string> reply);
// Calls refreshProgress(bytes received, progress) once a frame until the request is done.
platform::Routine ShowDownloadProgress(std::shared_ptr<WebRequest> webRequest,
                                       VeskCallBack::CallBackByTwoObj refreshProgress);

// ---- Files (start themselves on the host; 60-second time-out)
// A file name taken from a URL or from a row must be a bare name; any other is refused and
// logged, so nothing is read or written outside its folder.

// GET of a photo: the bytes to attachDir/<name> and the thumbnail <stem>_small<ext> beside
// it, then successCallback(name). A failure, a reply that is no picture, or a photo that
// cannot be written whole (through a temporary beside it, renamed when complete) leaves no
// new file and calls failCallback(name). A thumbnail that cannot be written is left out and
// logged; the photo is still a success.
void downAttachmentDataAsync(const std::string& url, const std::string& attachDir,
                             VeskCallBack::CallBackByOneString successCallback,
                             VeskCallBack::CallBackByOneString failCallback);
// GET of a file (the report PDF) to attachDir/<name>, no thumbnail; stored whole or not at all
// like the photo.
void downPDFAttachmentDataAsync(const std::string& url, const std::string& attachDir,
                                VeskCallBack::CallBackByOneString successCallback,
                                VeskCallBack::CallBackByOneString failCallback);
// Multipart POST of attachDir/filename as the field "file" (content type
// "application/octet-stream"). A missing file is logged and calls neither callback. The request
// is a routine of owner (the host when null).
void uploadAttachmentDataAsync1(const std::string& url, const std::string& attachDir, const std::string& filename,
                                VeskCallBack::CallBackByOneString successCallback,
                                VeskCallBack::CallBackByOneString failCallback, platform::Component* owner = nullptr);
// The same without callbacks.
void uploadAttachmentDataAsync(const std::string& url, const std::string& attachDir, const std::string& filename);
// POST of a prepared form on the host; callback(filename).
void uploadFile(const std::string& url, const WWWForm& wwwForm, const std::string& filename,
                VeskCallBack::CallBackByOneString successCallback, VeskCallBack::CallBackByOneString failCallback,
                platform::Component* owner = nullptr);
// The same POST as a routine of the caller's.
platform::Routine upload(std::string url, WWWForm wwwForm, std::string filename,
                         VeskCallBack::CallBackByOneString successCallback,
                         VeskCallBack::CallBackByOneString failCallback);

// ---- Helpers the operations above share
// Not empty, no "/" or "\", no "..", no control characters.
bool IsBareFileName(const std::string& name);
// The one gzip stream that bytes must be, inflated; none when they are not exactly that or
// would inflate past AppConfig::maxReplyBytes() (inflating stops there).
std::optional<std::string> Gunzip(const std::string& bytes);
// The success entry: "==>method {5} from {0:HH:mm:ss} to {1:HH:mm:ss} used {2}min and {3}s at
// scene {4},\r\ndownload {6} data from {7}", with the minutes and seconds components of the
// elapsed time and {6} the reply's length in characters.
std::string TimingEntry(const DateTime& from, const DateTime& to, const std::string& method, std::size_t characters,
                        const std::string& url);
// Length of UTF-8 text in UTF-16 code units, as the server's and the app's texts count.
std::size_t CharacterCount(const std::string& text);

}  // namespace HttpUtil
