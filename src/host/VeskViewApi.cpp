/*
 * Opens dialogs in one sequence: _loadView finds or builds the view under the given parent, the
 * opener switches it on, and viewComponent fetches the interface that takes the texts and
 * callbacks. When no view comes back, the opener returns and the callbacks are dropped uncalled.
 * The title and date openers share openTitleText and choose only the view and its format. A weak
 * pointer to the newest toast is the state kept here between calls.
 */
#include "host/VeskViewApi.h"

#include "data/ConstVar.h"
#include "host/DialogViews.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/Object.h"
#include "platform/Templates.h"

namespace VeskViewApi {
namespace {

using platform::Node;

// A missing component is logged under the dialog's name and gives null, so callers skip the
// binding; a null view gives null without a log line.
template <class T>
T* viewComponent(Node* view, const std::string& name) {
    if (!view) return nullptr;
    T* c = view->getComponent<T>();
    if (!c) platform::engineLog(platform::LogType::Error, "The dialog " + name + " has no component to fill");
    return c;
}

// The toast shown last, whatever its parent: the host's overlay and a scene each keep one, and
// two at once are drawn one over the other.
platform::Weak<Node>& lastToast() {
    // Held weakly, so a toast destroyed along with its parent reads back as null instead of
    // dangling.
    static platform::Weak<Node> last;
    return last;
}

}  // namespace

// The number keeps boxes of different types apart under one parent: types 0 and 2 become
// "MessageBox0" and "MessageBox2", so opening one leaves the other's callbacks alone.
std::string MessageBoxViewName(int type) { return std::string(ConstVar::ViewNameMessageBox) + std::to_string(type); }

std::string MessageBoxViewPath(int type) {
    return std::string(ConstVar::ViewPathMessageBox) + MessageBoxViewName(type);
}

Node* _loadView(const std::string& name, const std::string& path, Node* parentTf) {
    VI_ASSERT_MAIN_THREAD();
    if (!parentTf) {
        platform::engineLog(platform::LogType::Error, "No parent to open the dialog " + name + " under");
        return nullptr;
    }
    Node* view = parentTf->findChild(name);
    if (!view) {
        view = platform::instantiate(path, parentTf);
        if (!view) return nullptr;
        // This name is the key findChild searches by on the next call; an instance left under
        // another name would not be found, and a second copy would be built.
        view->setName(name);
        view->setLocalScale({1, 1, 1});
    }
    // Reused views need this too, since siblings added after the last opening would otherwise be
    // drawn over the dialog.
    view->setAsLastSibling();
    return view;
}

void MessageBox(const std::string& message, VeskCallBack::CallBackFunction saveCallBack, Node* parentTf,
                VeskCallBack::CallBackFunction cancelCallBack, const std::string& saveTitle,
                const std::string& cancelTitle, const std::string& boxTitle, bool autoClose, int type,
                VeskCallBack::CallBackFunction cancelCallBack1, const std::string& cancelTitle1) {
    VI_ASSERT_MAIN_THREAD();
    const std::string name = MessageBoxViewName(type);
    Node* view = _loadView(name, MessageBoxViewPath(type), parentTf);
    if (!view) return;
    // Activation comes before binding, as in the other openers, so the component gets its data on
    // a view already switched on.
    view->setActive(true);
    if (auto* box = viewComponent<IMessageBoxView>(view, name))
        box->BindMessageBoxData(message, std::move(saveCallBack), std::move(cancelCallBack), saveTitle, cancelTitle,
                                boxTitle, autoClose, std::move(cancelCallBack1), cancelTitle1);
}

// Goes through _loadView like an opener, so a box not yet present is built, cleared and left
// inactive, and an existing one still becomes the last sibling.
void HideMessageBox(Node* parentTf, int type) {
    VI_ASSERT_MAIN_THREAD();
    const std::string name = MessageBoxViewName(type);
    Node* view = _loadView(name, MessageBoxViewPath(type), parentTf);
    if (!view) return;
    if (auto* box = viewComponent<IMessageBoxView>(view, name)) box->ClearEvents();
    view->setActive(false);
}

void MessageView(const std::string& message, Node* parentTf, bool autoTime, int showTime) {
    VI_ASSERT_MAIN_THREAD();
    const std::string name(ConstVar::ViewNameMessageView);
    Node* view = _loadView(name, std::string(ConstVar::ViewPathMessageView), parentTf);
    if (!view) return;
    auto* toast = viewComponent<IMessageView>(view, name);
    if (!toast) return;
    // Closes only the toast under this parent; lastToast keeps its value, and a toast under
    // another parent stays up.
    if (message.empty()) {
        toast->CloseMessage();
        return;
    }
    // One toast on the screen at a time: the newest one, so it can be read.
    if (Node* previous = lastToast().get(); previous && previous != view && previous->activeSelf())
        if (auto* shown = previous->getComponent<IMessageView>()) shown->CloseMessage();
    // Recorded after the check above, which needs the old value. Showing A and then B under
    // another parent closes A; showing A twice closes nothing and simply binds A again.
    lastToast() = platform::Weak<Node>(view);
    view->setActive(true);
    toast->BindMessage(message, autoTime, showTime, nullptr);
}

void EditText(const std::string& title, const std::string& text, VeskCallBack::CallBackByOneString callBackFunction,
              Node* parentTf, int maxLength, VeskCallBack::CallBackFunction cCallback, const std::string& saveTitle,
              const std::string& cancelTitle, VeskCallBack::CallBackByTwoObj preSaveCallBack, bool ignoreLimit) {
    VI_ASSERT_MAIN_THREAD();
    const std::string name(ConstVar::ViewNameTextEdit);
    Node* view = _loadView(name, std::string(ConstVar::ViewPathTextEdit), parentTf);
    if (!view) return;
    view->setName(name);
    view->setActive(true);
    // The callbacks are moved into the dialog, so nothing after this call may use them here.
    if (auto* dialog = viewComponent<ITextEditView>(view, name))
        dialog->BindTextData(title, text, std::move(callBackFunction), maxLength, std::move(cCallback), saveTitle,
                             cancelTitle, std::move(preSaveCallBack), ignoreLimit);
}

namespace {
// Each view opened through here needs a component implementing ITitleTextEditView; without one an
// error is logged and nothing is bound.
void openTitleText(std::string_view viewName, std::string_view viewPath, const std::string& title,
                   const std::string& subTitle, const std::string& text,
                   VeskCallBack::CallBackByOneString callBackFunction, Node* parentTf,
                   VeskCallBack::CallBackFunction cCallback, const std::optional<std::string>& format,
                   const std::string& formatDesc) {
    const std::string name(viewName);
    Node* view = _loadView(name, std::string(viewPath), parentTf);
    if (!view) return;
    view->setName(name);
    view->setActive(true);
    if (auto* dialog = viewComponent<ITitleTextEditView>(view, name))
        dialog->BindTitleTextData(title, subTitle, text, std::move(callBackFunction), std::move(cCallback), format,
                                  formatDesc);
}
}  // namespace

void EditTitleText(const std::string& title, const std::string& subTitle, const std::string& text,
                   VeskCallBack::CallBackByOneString callBackFunction, Node* parentTf,
                   VeskCallBack::CallBackFunction cCallback, const std::optional<std::string>& format,
                   const std::string& formatDesc) {
    VI_ASSERT_MAIN_THREAD();
    openTitleText(ConstVar::ViewNameTitleEdit, ConstVar::ViewPathTitleEdit, title, subTitle, text,
                  std::move(callBackFunction), parentTf, std::move(cCallback), format, formatDesc);
}

void EditTitleText1(const std::string& title, const std::string& subTitle, const std::string& text,
                    VeskCallBack::CallBackByOneString callBackFunction, Node* parentTf,
                    VeskCallBack::CallBackFunction cCallback) {
    VI_ASSERT_MAIN_THREAD();
    // The empty optional means no format at all, which is different from passing an empty format
    // string.
    openTitleText(ConstVar::ViewNameTitleEdit1, ConstVar::ViewPathTitleEdit1, title, subTitle, text,
                  std::move(callBackFunction), parentTf, std::move(cCallback), std::nullopt, "");
}

void EditDateText(const std::string& title, const std::string& subTitle, const std::string& text,
                  VeskCallBack::CallBackByOneString callBackFunction, Node* parentTf,
                  VeskCallBack::CallBackFunction cCallback, const std::optional<std::string>& format,
                  const std::string& formatDesc) {
    VI_ASSERT_MAIN_THREAD();
    openTitleText(ConstVar::ViewNameDateEdit, ConstVar::ViewPathDateEdit, title, subTitle, text,
                  std::move(callBackFunction), parentTf, std::move(cCallback), format, formatDesc);
}

// Has its own view name, so it can exist beside the EditDateText dialog under one parent, each
// with its own callbacks.
void EditDateText1(const std::string& title, const std::string& subTitle, const std::string& text,
                   VeskCallBack::CallBackByOneString callBackFunction, Node* parentTf,
                   VeskCallBack::CallBackFunction cCallback, const std::optional<std::string>& format,
                   const std::string& formatDesc) {
    VI_ASSERT_MAIN_THREAD();
    openTitleText(ConstVar::ViewNameDateEdit1, ConstVar::ViewPathDateEdit1, title, subTitle, text,
                  std::move(callBackFunction), parentTf, std::move(cCallback), format, formatDesc);
}

// Unlike _loadView this builds nothing and keeps the sibling order; a null parent or missing child
// is passed over without a log line. A dialog shown this way appears with whatever was bound to it
// last.
void ShowView(const std::string& viewName, Node* parentTf, bool show) {
    VI_ASSERT_MAIN_THREAD();
    if (!parentTf) return;
    if (Node* view = parentTf->findChild(viewName)) view->setActive(show);
}

}  // namespace VeskViewApi
