// The app side of a web page's script bridge: the web view the page lives in and the file name
// a page may ask for.
#include "net/QorApi.h"

void QorApi::init(platform::WebView* view, bool fromTakePhoto, const std::string& fileFullName) {
    webView = platform::Weak<platform::WebView>(view);
    m_fromTakePhoto = fromTakePhoto;
    m_fileFullName = fileFullName;
}

void QorApi::progress(const std::string& /*title*/, int /*value*/) {
    if (platform::WebView* view = webView.get()) view->load("javascript:test()");
}

void QorApi::locUrl(const std::string& url) {
    if (platform::WebView* view = webView.get()) view->load("file://" + url);
}
