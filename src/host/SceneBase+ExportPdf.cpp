// The report PDF export: the server makes the PDF, the app downloads it into the report-PDF
// folder and opens it.
#include <boost/json.hpp>

#include "data/AppTool.h"
#include "data/FileTool.h"
#include "data/QorSqliteTool.h"
#include "host/SceneBase.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "platform/MainThread.h"

namespace {

constexpr const char* kExportError = "exportPdfUrl error,Please retry a later";

void answer(const VeskCallBack::CallBackByOneObj& callback, int result) {
    if (callback) callback(std::any(result));
}

}  // namespace

void SceneBase::ExportPdf(const std::string& m_inspectionid, VeskCallBack::CallBackByOneObj callback) {
    VI_ASSERT_MAIN_THREAD();
    if (!AppTool::LocalNetConnectionStatus()) {
        alert("The current operation requires Internet.", true, 80);
        answer(callback, 0);
        return;
    }
    ShowLoading();
    // A routine of this scene: leaving the scene ends the request, and its reply is never seen.
    const platform::Weak<SceneBase> self(this);
    const auto handle = startRoutine(HttpUtil::postDataSync(QorApi::exportPdfUrl, m_inspectionid,
                                                            [self, callback](std::any value) {
                                                                SceneBase* scene = self.get();
                                                                if (!scene) return;
                                                                const auto* text = std::any_cast<std::string>(&value);
                                                                scene->exportPdfReply(text ? *text : "", callback);
                                                            }));
    // A scene that cannot run routines (inactive) would otherwise keep the spinner it took.
    if (handle.refused()) exportFailed(kExportError, callback);
}

void SceneBase::exportFailed(const std::string& toast, const VeskCallBack::CallBackByOneObj& callback) {
    alert(toast, true, 80);
    answer(callback, 0);
    HideLoading();
}

void SceneBase::exportPdfReply(const std::string& reply, const VeskCallBack::CallBackByOneObj& callback) {
    if (reply.empty()) return exportFailed("PDF generate failed.", callback);
    if (AppTool::IsWWWError(reply)) return exportFailed(kExportError, callback);

    boost::system::error_code ec;
    const boost::json::value parsed = boost::json::parse(reply, ec);
    const boost::json::object* object = ec ? nullptr : parsed.if_object();
    const boost::json::value* ret = object ? object->if_contains("ret") : nullptr;
    // Anything but an object with a boolean "ret" is a reply of no known shape.
    if (!ret || !ret->is_bool()) {
        FileTool::FileLog("exportPdf: unexpected reply of " + std::to_string(reply.size()) + " characters",
                          VarnuEnum::LogLevel::Error);
        return exportFailed(kExportError, callback);
    }
    if (!ret->as_bool()) {
        const boost::json::value* msg = object->if_contains("msg");
        const bool hasMessage = msg && msg->is_string() && !msg->as_string().empty();
        return exportFailed(hasMessage ? std::string(msg->as_string()) : kExportError, callback);
    }
    const boost::json::value* pdf = object->if_contains("pdf");
    const std::string pdfPath = pdf && pdf->is_string() ? std::string(pdf->as_string()) : std::string();
    if (pdfPath.empty()) return exportFailed(kExportError, callback);

    // The file is named after the last step of the server's path, and only a bare name is
    // taken: a reply must never place a file outside the report-PDF folder.
    const std::string fileName = pdfPath.substr(pdfPath.rfind('/') == std::string::npos ? 0 : pdfPath.rfind('/') + 1);
    if (!HttpUtil::IsBareFileName(fileName)) {
        FileTool::FileLog("exportPdf: refused the file name of the reply", VarnuEnum::LogLevel::Error);
        return exportFailed(kExportError, callback);
    }

    // The download runs on the host and may end after this scene has gone; then the spinner
    // count was already reset by the scene load and nobody is left to tell.
    const platform::Weak<SceneBase> self(this);
    const std::string folder = QorSqliteTool::getPdfAttachmentsPath();
    HttpUtil::downPDFAttachmentDataAsync(
        QorApi::downloadPDFAttachDataUrl + pdfPath, folder,
        [self, folder, callback](std::string name) {
            SceneBase* scene = self.get();
            if (!scene) return;
            const std::string path = folder + name;
            FileTool::FileLog(path, VarnuEnum::LogLevel::Info);
            scene->alert("PDF download success.", true, 80);
            answer(callback, 1);
            scene->HideLoading();
            QorApi::viewPDF(path);
        },
        [self, callback](std::string) {
            if (SceneBase* scene = self.get()) scene->exportFailed("PDF download failed.", callback);
        });
}
