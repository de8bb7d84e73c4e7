/*
 * Drives the HTTP file transfers against a scripted test server and checks what ends up on disk,
 * in the callbacks, in the app log and in the server's request log. A typical test puts bytes into
 * the server's model or onto disk, scripts a fault if it needs one, starts transfers, and then
 * calls runUntilIdle before looking at results, because the transfers finish only while that runs.
 * The fixture collects the names passed to the callbacks and the arguments of thumbnail calls, and
 * both lists grow until a test clears them. Small helpers build real PNG data and make disk writes
 * fail on demand.
 */
#include <png.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include "ServerApiTest.h"
#include "data/FileTool.h"
#include "fleet-server/Documents.h"
#include "fleet-server/FaultScript.h"
#include "net/ImageCheck.h"
#include "net/WwwTool.h"

using fleet::Fault;
using fleet::FileKind;

namespace {

// Encodes a uniform RGBA picture with libpng's simplified API in two passes: the first has no
// output buffer and only reports the size needed, the second writes into a string of that size. At
// 30 by 20 the pixel buffer is 30 * 20 * 4 = 2400 bytes.
std::string pngPicture(int width, int height) {
    png_image image;
    // libpng requires the control structure to be zeroed before the version and the other fields
    // are set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image), 0x7f);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    // The second call sets size to the bytes really written, so the string ends exactly where the
    // PNG does.
    out.resize(size);
    return out;
}

// Lowers the process's file size limit while it lives, as a full disk would stop a write:
// a write past it fails with EFBIG (SIGXFSZ ignored, so the process goes on).
class FileSizeLimit {
public:
    // Saves the old limit and signal handler first, then ignores SIGXFSZ before lowering the
    // limit. The default action of that signal ends the process, so the reverse order would leave
    // a moment in which a write could kill the test run.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = previous_;
        // Only the soft limit changes. The hard limit stays as it was, which lets an unprivileged
        // process raise the soft limit again in the destructor.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undoes the constructor in reverse: the limit goes back up before the signal regains its old
    // handler, so no write meets the low limit with the default action in force.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // A copy would restore the saved state a second time, possibly in the middle of another
    // object's lifetime.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// File names in the order their callbacks ran. A transfer that ends without a callback leaves both
// lists alone, which is how tests tell silence from failure.
struct Calls {
    std::vector<std::string> succeeded;
    std::vector<std::string> failed;
    int total() const { return static_cast<int>(succeeded.size() + failed.size()); }
};

// The arguments of one thumbnail writer call, kept so that a test can compare them without an
// image being scaled or written.
struct Thumbnail {
    std::string data;
    std::string path;
    int w = 0;
    int h = 0;
    int maxSize = 0;
};

}  // namespace

class FileTransferTest : public ServerApiTest {
protected:
    // Replaces the thumbnail writer with one that records its arguments and reports success, so no
    // thumbnail file appears unless a test installs its own writer. The lambda holds this, so it
    // is valid only as long as the fixture.
    void SetUp() override {
        ServerApiTest::SetUp();
        attachments_ = FileTool::getAttachmentsPath();
        HttpUtil::setThumbnailWriter([this](const std::string& data, const std::string& path, int w, int h, int max) {
            thumbnails_.push_back({data, path, w, h, max});
            return true;
        });
    }

    // The returned callback appends to the fixture's list through this, so one list serves several
    // transfers running at once.
    VeskCallBack::CallBackByOneString onSuccess() {
        return [this](std::string name) { calls_.succeeded.push_back(name); };
    }
    VeskCallBack::CallBackByOneString onFailure() {
        return [this](std::string name) { calls_.failed.push_back(name); };
    }

    bool exists(const std::string& path) const { return std::filesystem::exists(path); }

    // Tests join file names to this by plain concatenation, so any separator has to be part of the
    // string already.
    std::string attachments_;
    Calls calls_;
    std::vector<Thumbnail> thumbnails_;
};

TEST_F(FileTransferTest, APhotoIsStoredAsReceivedWithItsThumbnail) {
    const struct {
        const char* name;
        std::string bytes;
        int w, h;
        const char* thumbnail;
    } cases[] = {
        {"abcphoto.jpg", fleet::makeJpegPhoto(640, 480, 1), 640, 480, "abcphoto_small.jpg"},
        // The gallery stores PNG data under a photo.jpg name; the content decides.
        {"defphoto.jpg", pngPicture(30, 20), 30, 20, "defphoto_small.jpg"},
        {"scan.png", pngPicture(12, 40), 12, 40, "scan_small.png"},
    };
    // The thumbnail name puts _small before the extension, so scan.png gives scan_small.png. The
    // width and height handed to the writer must be those of the picture content, which the PNG
    // stored under a .jpg name puts to the test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model().putFile(FileKind::Attachment, c.name, c.bytes);
        HttpUtil::downAttachmentDataAsync(QorApi::downloadAttachDataUrl + c.name, attachments_, onSuccess(),
                                          onFailure());
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(readFile(attachments_ + c.name), c.bytes);
        // calling back() on an empty vector is undefined, so the test stops here if no thumbnail
        // was requested. The lists are not cleared between cases, which is why the last entry is
        // the one compared.
        ASSERT_FALSE(thumbnails_.empty());
        const Thumbnail& t = thumbnails_.back();
        EXPECT_EQ(t.data, c.bytes);
        EXPECT_EQ(t.path, attachments_ + c.thumbnail);
        EXPECT_EQ(t.w, c.w);
        EXPECT_EQ(t.h, c.h);
        EXPECT_EQ(t.maxSize, 800);
        ASSERT_FALSE(calls_.succeeded.empty());
        EXPECT_EQ(calls_.succeeded.back(), c.name);
    }
    EXPECT_TRUE(calls_.failed.empty());
    EXPECT_EQ(HttpUtil::targetDir, attachments_);
    for (const auto& r : server().log().forEndpoint("Attachments")) EXPECT_EQ(r.method, "GET");
}

// The first four cases are answered normally with content that does not decode as a whole picture;
// the last two store a good photo and spoil the reply instead. Both kinds must end in the failure
// callback, with no file and no thumbnail.
TEST_F(FileTransferTest, AReplyThatIsNoPictureIsAFailedDownload) {
    const std::string photo = fleet::makeJpegPhoto(64, 48, 2);
    const struct {
        const char* what;
        std::string stored;
        std::optional<Fault> fault;
    } cases[] = {
        {"an error page with status 200", "<html>Service unavailable</html>", std::nullopt},
        {"half a JPEG", photo.substr(0, photo.size() / 2), std::nullopt},
        {"a PNG cut short", pngPicture(30, 20).substr(0, 60), std::nullopt},
        {"no bytes", "", std::nullopt},
        {"404", photo, Fault::httpStatus(404)},
        {"reply cut short", photo, Fault::truncatedBody()},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name per case (bad0photo.jpg, bad1photo.jpg and so on) makes the last failure
        // and the missing file belong to this case and not to an earlier one.
        const std::string name = "bad" + std::to_string(n++) + "photo.jpg";
        model().putFile(FileKind::Attachment, name, c.stored);
        if (c.fault) server().faults().script("Attachments", *c.fault);
        HttpUtil::downAttachmentDataAsync(QorApi::downloadAttachDataUrl + name, attachments_, onSuccess(), onFailure());
        ASSERT_TRUE(runUntilIdle());
        ASSERT_FALSE(calls_.failed.empty());
        EXPECT_EQ(calls_.failed.back(), name);
        EXPECT_FALSE(exists(attachments_ + name)) << "nothing written";
        EXPECT_NE(appLog().find("File " + QorApi::downloadAttachDataUrl + name + " download fail,"), std::string::npos);
    }
    EXPECT_TRUE(calls_.succeeded.empty());
    EXPECT_TRUE(thumbnails_.empty());
}

// Names with two dots in a row, a backslash or a control character are refused, even a..b.jpg,
// which leads to no other folder. Downloads report the refusal through the failure callback, while
// uploads only log it.
TEST_F(FileTransferTest, FileNamesMustBeBare) {
    const char* names[] = {"..", "a..b.jpg", "dir\\photo.jpg", "..\\..\\preferences", "tab\tname.jpg"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(HttpUtil::IsBareFileName(name));
        calls_ = {};
        HttpUtil::downAttachmentDataAsync(QorApi::downloadAttachDataUrl + name, attachments_, onSuccess(), onFailure());
        HttpUtil::downPDFAttachmentDataAsync(QorApi::downloadPDFAttachDataUrl + name, attachments_, onSuccess(),
                                             onFailure());
        // Checked before runUntilIdle, so the callbacks must have run inside the two download
        // calls themselves. The name appears twice, once from the picture download and once from
        // the PDF download.
        EXPECT_EQ(calls_.failed, (std::vector<std::string>{name, name})) << "refused at once";
        HttpUtil::uploadAttachmentDataAsync1(QorApi::uploadAttachmentDataUrl, attachments_, name, onSuccess(),
                                             onFailure());
        HttpUtil::uploadAttachmentDataAsync(QorApi::uploadAttachmentDataUrl, attachments_, name);
        EXPECT_EQ(calls_.total(), 2) << "a refused upload, like a missing file, answers nothing";
    }
    EXPECT_TRUE(HttpUtil::IsBareFileName("0f3c2a9be1d04c6f8a7e5b4c3d2e1f00photo_small.jpg"));
    EXPECT_FALSE(HttpUtil::IsBareFileName(""));
    ASSERT_TRUE(runUntilIdle());
    // Looked at only after the run has gone idle, so a request that had merely been queued would
    // show up here too.
    EXPECT_EQ(server().log().size(), 0u);
    EXPECT_NE(appLog().find("File name .. refused for the download of "), std::string::npos);
    EXPECT_NE(appLog().find("File name ..\\..\\preferences refused for the upload to "), std::string::npos);
}

TEST_F(FileTransferTest, ThePdfIsStoredWithoutAThumbnail) {
    const std::string pdf = fleet::makePdf("Inspection report", {"T-101", "no defects"});
    model().putFile(FileKind::ExportedPdf, "report_7.pdf", pdf);
    const std::string folder = FileTool::GetDirPath("inspectionreport/");
    // The URL carries a folder part, yet the callback and the stored file use just report_7.pdf,
    // the part after the last slash.
    const std::string url = QorApi::downloadPDFAttachDataUrl + "ExportedPdf/report_7.pdf";
    HttpUtil::downPDFAttachmentDataAsync(url, folder, onSuccess(), onFailure());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls_.succeeded, std::vector<std::string>{"report_7.pdf"});
    EXPECT_EQ(readFile(folder + "report_7.pdf"), pdf);
    EXPECT_TRUE(thumbnails_.empty());
    EXPECT_EQ(HttpUtil::targetDir, folder);
    EXPECT_NE(appLog().find(":Info\r\n      message => " + url), std::string::npos) << "the URL is logged first";

    // No such document was put into the model, so this failure comes from the server's answer and
    // not from a check of the name.
    HttpUtil::downPDFAttachmentDataAsync(QorApi::downloadPDFAttachDataUrl + "ExportedPdf/missing.pdf", folder,
                                         onSuccess(), onFailure());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls_.failed, std::vector<std::string>{"missing.pdf"});
    EXPECT_FALSE(exists(folder + "missing.pdf"));
}

TEST_F(FileTransferTest, AnUploadIsOneFileFieldNamedFile) {
    const std::string photo = fleet::makeJpegPhoto(32, 32, 3);
    writeFile(attachments_ + "up1photo.jpg", photo);
    HttpUtil::uploadAttachmentDataAsync1(QorApi::uploadAttachmentDataUrl, attachments_, "up1photo.jpg", onSuccess(),
                                         onFailure());
    // Finishing the first upload before starting the others fixes its place at the front of both
    // the callback list and the request log, which the index checks below rely on.
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls_.succeeded, std::vector<std::string>{"up1photo.jpg"});

    // Without callbacks, to the problem archives, and as a routine of the caller's own.
    writeFile(attachments_ + "M_0007_2024_03_20_10_20_30.zip", "PK archive");
    HttpUtil::uploadAttachmentDataAsync(QorApi::uploadProblemAttachmentDataUrl, attachments_,
                                        "M_0007_2024_03_20_10_20_30.zip");
    WWWForm form;
    form.AddBinaryData("file", photo, "up2photo.jpg");
    // upload only builds the routine; nothing is sent until the host starts it. Here the content
    // comes straight from the form, so up2photo.jpg need not exist on disk.
    host_->startRoutine(HttpUtil::upload(QorApi::uploadAttachmentDataUrl, form, "up2photo.jpg", onSuccess(), onFailure()));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls_.succeeded, (std::vector<std::string>{"up1photo.jpg", "up2photo.jpg"}));

    // Two entries, not three: the archive goes to a different endpoint, and its arrival is checked
    // through the model further down.
    const auto uploads = server().log().forEndpoint("postattachdata");
    ASSERT_EQ(uploads.size(), 2u);
    for (const auto& r : uploads) {
        ASSERT_EQ(r.parts.size(), 1u);
        EXPECT_EQ(r.parts[0].name, "file");
        EXPECT_EQ(r.parts[0].contentType, "application/octet-stream");
        EXPECT_EQ(r.parts[0].content, photo);
        // rfind with start position 0 can match only at the beginning, so this is a prefix test
        // that leaves the generated boundary text open.
        EXPECT_EQ(r.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
    }
    EXPECT_EQ(uploads[0].parts[0].fileName, "up1photo.jpg");
    EXPECT_EQ(uploads[1].parts[0].fileName, "up2photo.jpg");
    EXPECT_EQ(model().file(FileKind::Attachment, "up1photo.jpg"), photo);
    EXPECT_EQ(model().file(FileKind::ProblemArchive, "M_0007_2024_03_20_10_20_30.zip"), "PK archive");
    EXPECT_NE(appLog().find(":Info\r\n      message => Post===>" + QorApi::uploadAttachmentDataUrl), std::string::npos);
}

TEST_F(FileTransferTest, UploadFailuresAndMissingFiles) {
    writeFile(attachments_ + "up3photo.jpg", "jpeg bytes");
    server().faults().script("postattachdata", Fault::httpStatus(500));
    HttpUtil::uploadAttachmentDataAsync1(QorApi::uploadAttachmentDataUrl, attachments_, "up3photo.jpg", onSuccess(),
                                         onFailure());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls_.failed, std::vector<std::string>{"up3photo.jpg"});
    EXPECT_NE(appLog().find(":Error\r\n      message => File " + QorApi::uploadAttachmentDataUrl +
                            " upload fail,HTTP/1.1 500"),
              std::string::npos);

    // A file that is not there: logged with its full path, nothing sent, no callback.
    calls_ = {};
    HttpUtil::uploadAttachmentDataAsync1(QorApi::uploadAttachmentDataUrl, attachments_, "gonephoto.jpg", onSuccess(),
                                         onFailure());
    HttpUtil::uploadAttachmentDataAsync(QorApi::uploadAttachmentDataUrl, attachments_, "gonephoto.jpg");
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls_.total(), 0);
    EXPECT_NE(appLog().find("File " + attachments_ + "gonephoto.jpg not exist"), std::string::npos);
    // The one request is the upload that got status 500; the two attempts with the absent file
    // added none.
    EXPECT_EQ(server().log().forEndpoint("postattachdata").size(), 1u);
}

TEST_F(FileTransferTest, FormAndImageRequestsTimeOutAfterSixtySeconds) {
    WebRequest::setTimeoutScale(0.01);  // 60 s is 600 ms
    model().putFile(FileKind::Attachment, "slowphoto.jpg", fleet::makeJpegPhoto(16, 16, 4));
    // The upload has its own file name so that the two failures can be told apart, and so that
    // slowphoto.jpg does not already exist when the test checks that the download left nothing.
    writeFile(attachments_ + "slowphoto.jpg.up", "bytes");
    // The delay has to lie well above the scaled timeout of 600 ms. Ending in under 1500 ms then
    // shows that the timeouts finished the run and not the late replies.
    server().faults().script("Attachments", Fault::delayed(std::chrono::milliseconds(1500)));
    server().faults().script("postattachdata", Fault::delayed(std::chrono::milliseconds(1500)));
    HttpUtil::downAttachmentDataAsync(QorApi::downloadAttachDataUrl + "slowphoto.jpg", attachments_, onSuccess(),
                                      onFailure());
    HttpUtil::uploadAttachmentDataAsync1(QorApi::uploadAttachmentDataUrl, attachments_, "slowphoto.jpg.up",
                                         onSuccess(), onFailure());
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1500));
    // Both requests time out at about the same moment, so the order of their callbacks is not
    // fixed.
    std::sort(calls_.failed.begin(), calls_.failed.end());
    EXPECT_EQ(calls_.failed, (std::vector<std::string>{"slowphoto.jpg", "slowphoto.jpg.up"}));
    EXPECT_FALSE(exists(attachments_ + "slowphoto.jpg"));
}

// With no host there is nothing to run the routines, and even the failure callback stays silent.
// The upload file does exist, so the silence is not that of a missing file.
TEST_F(FileTransferTest, WithoutAHostNothingStartsAndNothingAnswers) {
    HttpUtil::setHost(nullptr);
    writeFile(attachments_ + "up4photo.jpg", "bytes");
    HttpUtil::downAttachmentDataAsync(QorApi::downloadAttachDataUrl + "x.jpg", attachments_, onSuccess(), onFailure());
    HttpUtil::uploadAttachmentDataAsync1(QorApi::uploadAttachmentDataUrl, attachments_, "up4photo.jpg", onSuccess(),
                                         onFailure());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls_.total(), 0);
    EXPECT_EQ(server().log().size(), 0u);
}

TEST(ImageCheckTest, OnlyWholePngAndJpegPicturesDecode) {
    const std::string jpeg = fleet::makeJpegPhoto(40, 30, 5);
    const auto size = ImageCheck::decodedSize(jpeg);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 40);
    EXPECT_EQ(size->height, 30);
    ASSERT_TRUE(ImageCheck::decodedSize(pngPicture(7, 9)));
    EXPECT_EQ(ImageCheck::decodedSize(pngPicture(7, 9))->height, 9);
    // The start of the file, with its dimensions, is still intact here. Refusing it shows that the
    // check needs the picture data to its end and does not stop at the header.
    EXPECT_FALSE(ImageCheck::decodedSize(jpeg.substr(0, jpeg.size() - 40)));
    EXPECT_FALSE(ImageCheck::decodedSize("GIF89a......"));
    EXPECT_FALSE(ImageCheck::decodedSize(std::string("\xFF\xD8\xFF", 3)));
}

// Each case makes the write fail at a different point: at the first byte, partway through a photo,
// and partway through a PDF. The outcome must be the same each time: one failure callback and
// neither the target file nor its .part file left behind.
TEST_F(FileTransferTest, ADownloadThatCannotBeWrittenWholeIsAFailureAndLeavesNothing) {
    const std::string photo = fleet::makeJpegPhoto(1024, 768, 6);
    std::string pdf = fleet::makePdf("Inspection report", {"T-101", "no defects"});
    // A percent sign starts a comment in PDF syntax, so the padding adds 200 KB of size without
    // adding objects to the document.
    pdf += "%" + std::string(200 * 1024, 'x') + "\n";  // well past 64 KB
    const struct {
        const char* what;
        bool isPhoto;
        // A reference to the locals above, which outlive the table, so the large contents are not
        // copied into it.
        const std::string& bytes;
        rlim_t limit;
        bool logged;  // the log file itself is under the limit too
    } cases[] = {
        {"a photo on a full disk", true, photo, 0, false},
        {"a photo cut by the file size limit", true, photo, 24 * 1024, true},
        {"a report PDF cut at 64 KB", false, pdf, 64 * 1024, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Guards the test's own premise: the content must exceed the limit by more than 4096
        // bytes, so that storing it is bound to hit the limit. For the PDF that means over 65536 +
        // 4096 = 69632 bytes, which the padding alone provides.
        ASSERT_GT(c.bytes.size(), c.limit + 4096);
        calls_ = {};
        const std::string name = "full" + std::to_string(n++) + (c.isPhoto ? "photo.jpg" : "report.pdf");
        model().putFile(c.isPhoto ? FileKind::Attachment : FileKind::ExportedPdf, name, c.bytes);
        {
            // The limit must still hold during runUntilIdle, when the file is written, and it
            // applies to the whole process. The inner block lifts it again before the results are
            // examined.
            FileSizeLimit limit(c.limit);
            if (c.isPhoto)
                HttpUtil::downAttachmentDataAsync(QorApi::downloadAttachDataUrl + name, attachments_, onSuccess(),
                                                  onFailure());
            else
                HttpUtil::downPDFAttachmentDataAsync(QorApi::downloadPDFAttachDataUrl + "ExportedPdf/" + name,
                                                     attachments_, onSuccess(), onFailure());
            ASSERT_TRUE(runUntilIdle());
        }
        EXPECT_EQ(calls_.failed, std::vector<std::string>{name});
        EXPECT_TRUE(calls_.succeeded.empty());
        EXPECT_FALSE(exists(attachments_ + name)) << "no partial file in its place";
        EXPECT_FALSE(exists(attachments_ + name + ".part"));
        // With a limit of 0 the log cannot grow either, so the message is expected only in the
        // cases that leave room for it.
        if (c.logged) {
            const std::string entry = ":Error\r\n      message => File " + attachments_ + name;
            EXPECT_NE(appLog().find(entry + " could not be written whole"), std::string::npos)
                << appLog();
        }
    }
    EXPECT_TRUE(thumbnails_.empty()) << "no thumbnail of a photo that was not stored";
}

TEST_F(FileTransferTest, AThumbnailThatCannotBeWrittenLeavesThePhotoStoredAndNoHalfThumbnail) {
    // The image helpers' writer: the old thumbnail goes, the new one is written through
    // FileWriteImagePhone, and it is there or not. This one is larger than the limit.
    HttpUtil::setThumbnailWriter([](const std::string&, const std::string& path, int, int, int) {
        // Removing the old file first means that a file found afterwards can only be the new one,
        // so exists() is a true report of whether the write worked.
        std::filesystem::remove(path);
        FileTool::FileWriteImagePhone(path, std::string(64 * 1024, 't'));
        return std::filesystem::exists(path);
    });
    const std::string photo = fleet::makeJpegPhoto(64, 48, 7);
    // The photo has to fit under the 16 KB limit while the 64 KB thumbnail does not; otherwise the
    // photo itself would fail and the test would prove nothing about thumbnails.
    ASSERT_LT(photo.size(), 16u * 1024);
    model().putFile(FileKind::Attachment, "thumbphoto.jpg", photo);
    {
        FileSizeLimit limit(16 * 1024);
        HttpUtil::downAttachmentDataAsync(QorApi::downloadAttachDataUrl + "thumbphoto.jpg", attachments_, onSuccess(),
                                          onFailure());
        ASSERT_TRUE(runUntilIdle());
    }
    // The writer returned false, yet the download counts as a success: the thumbnail's result does
    // not decide which callback runs.
    EXPECT_EQ(calls_.succeeded, std::vector<std::string>{"thumbphoto.jpg"}) << "the photo is what counts";
    EXPECT_EQ(readFile(attachments_ + "thumbphoto.jpg"), photo);
    EXPECT_FALSE(exists(attachments_ + "thumbphoto_small.jpg")) << "no half thumbnail";
    EXPECT_FALSE(exists(attachments_ + "thumbphoto_small.jpg.part"));
    const std::string entry = ":Error\r\n      message => File " + attachments_ + "thumbphoto_small.jpg";
    EXPECT_NE(appLog().find(entry + " could not be written"), std::string::npos)
        << appLog();
}

TEST_F(FileTransferTest, RedirectsAndOtherStatusesOutside2xxAreFailures) {
    const std::string photo = fleet::makeJpegPhoto(32, 24, 8);
    model().putFile(FileKind::Attachment, "redirphoto.jpg", photo);
    model().putFile(FileKind::ExportedPdf, "redir.pdf", fleet::makePdf("Report", {"T-1"}));
    writeFile(attachments_ + "redirup.jpg", photo);
    const std::string pdfFolder = FileTool::GetDirPath("inspectionreport/");
    // 399 is the highest status below 400, so a check that treats only 400 and above as errors
    // would let all three of these through.
    for (int status : {302, 304, 399}) {
        SCOPED_TRACE(status);
        calls_ = {};
        server().faults().script("Attachments", Fault::httpStatus(status));
        server().faults().script("ExportedPdf", Fault::httpStatus(status));
        // Two uploads go to this endpoint in each round, one from disk and one from a ready-made
        // form, so the fault is scripted for two requests.
        server().faults().script("postattachdata", Fault::httpStatus(status), 2);
        server().faults().script("getsyncdate", Fault::httpStatus(status));
        HttpUtil::downAttachmentDataAsync(QorApi::downloadAttachDataUrl + "redirphoto.jpg", attachments_, onSuccess(),
                                          onFailure());
        HttpUtil::downPDFAttachmentDataAsync(QorApi::downloadPDFAttachDataUrl + "ExportedPdf/redir.pdf", pdfFolder,
                                             onSuccess(), onFailure());
        HttpUtil::uploadAttachmentDataAsync1(QorApi::uploadAttachmentDataUrl, attachments_, "redirup.jpg", onSuccess(),
                                             onFailure());
        WWWForm form;
        form.AddBinaryData("file", photo, "redirup2.jpg");
        host_->startRoutine(HttpUtil::upload(QorApi::uploadAttachmentDataUrl, form, "redirup2.jpg", onSuccess(),
                                             onFailure()));
        // WwwTool's plain GET, as the seed download and the reachability probe use it.
        host_->startRoutine(WwwTool::RequestUrl(
            QorApi::systimeUrl, [this](std::any) { calls_.succeeded.push_back("get"); },
            [this](std::any request) {
                // The failure callback receives the request itself wrapped in std::any, and the
                // any_cast throws if it holds another type. A redirect status must count as an
                // HTTP error here as well.
                EXPECT_TRUE(std::any_cast<std::shared_ptr<WebRequest>>(request)->isHttpError());
                calls_.failed.push_back("get");
            }));
        ASSERT_TRUE(runUntilIdle());
        EXPECT_TRUE(calls_.succeeded.empty()) << ::testing::PrintToString(calls_.succeeded);
        // Five transfers run together and may finish in any order. After sorting, redirup.jpg
        // comes before redirup2.jpg because a dot sorts before a digit.
        std::sort(calls_.failed.begin(), calls_.failed.end());
        EXPECT_EQ(calls_.failed,
                  (std::vector<std::string>{"get", "redir.pdf", "redirphoto.jpg", "redirup.jpg", "redirup2.jpg"}));
        EXPECT_FALSE(exists(attachments_ + "redirphoto.jpg"));
        EXPECT_FALSE(exists(pdfFolder + "redir.pdf"));
    }
    EXPECT_NE(appLog().find("upload fail,HTTP/1.1 302"), std::string::npos);
}
