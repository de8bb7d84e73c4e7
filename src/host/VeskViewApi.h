#pragma once
#include <optional>
#include <string>

#include "data/VeskCallBack.h"
#include "platform/Node.h"

// The one place from which the app opens its shared dialogs: message boxes, toasts and the text
// and date-time entry dialogs. There is one view per dialog name and parent: a dialog opened
// again under the same parent reuses the first object (a second question replaces the first
// one's text and callbacks) and is brought to the front. Scenes open dialogs on their root view,
// the host on its overlay canvas. Main thread only.
namespace VeskViewApi {

// The dialog named `name` under parentTf: the existing child of that name, or a new instance of
// the template at `path` given that name at scale 1. Either way it becomes parentTf's last
// child, drawn over its siblings. It is not activated. Null when parentTf is null or the
// template cannot be built.
platform::Node* _loadView(const std::string& name, const std::string& path, platform::Node* parentTf);

// "MessageBox" and the type number: the object name of a box of that type, and its template.
std::string MessageBoxViewName(int type);
std::string MessageBoxViewPath(int type);

// A message box of the type (0 confirm and cancel, 2 one button, 4 three buttons), activated
// and bound (IMessageBoxView::BindMessageBoxData, host/DialogViews.h).
void MessageBox(const std::string& message, VeskCallBack::CallBackFunction saveCallBack, platform::Node* parentTf,
                VeskCallBack::CallBackFunction cancelCallBack = nullptr, const std::string& saveTitle = "",
                const std::string& cancelTitle = "", const std::string& boxTitle = "", bool autoClose = true,
                int type = 0, VeskCallBack::CallBackFunction cancelCallBack1 = nullptr,
                const std::string& cancelTitle1 = "");
// Drops the box's callbacks and hides it.
void HideMessageBox(platform::Node* parentTf, int type);

// The toast; an empty message closes a showing one at once. A toast shown under another parent
// (the host overlay, a scene) closes the one shown before it, so only the newest is on screen.
void MessageView(const std::string& message, platform::Node* parentTf, bool autoTime = false, int showTime = 20);

// The text-entry dialog ("TextEdit").
void EditText(const std::string& title, const std::string& text, VeskCallBack::CallBackByOneString callBackFunction,
              platform::Node* parentTf, int maxLength = 20, VeskCallBack::CallBackFunction cCallback = nullptr,
              const std::string& saveTitle = "", const std::string& cancelTitle = "",
              VeskCallBack::CallBackByTwoObj preSaveCallBack = nullptr, bool ignoreLimit = false);
// The single-line dialogs ("TitleEdit" with an optional pattern, "TitleEdit1" without).
void EditTitleText(const std::string& title, const std::string& subTitle, const std::string& text,
                   VeskCallBack::CallBackByOneString callBackFunction, platform::Node* parentTf,
                   VeskCallBack::CallBackFunction cCallback = nullptr,
                   const std::optional<std::string>& format = std::nullopt, const std::string& formatDesc = "");
void EditTitleText1(const std::string& title, const std::string& subTitle, const std::string& text,
                    VeskCallBack::CallBackByOneString callBackFunction, platform::Node* parentTf,
                    VeskCallBack::CallBackFunction cCallback);
// The date-time dialogs ("DateEdit", "DateEdit1"); the result is the chosen date-time text.
void EditDateText(const std::string& title, const std::string& subTitle, const std::string& text,
                  VeskCallBack::CallBackByOneString callBackFunction, platform::Node* parentTf,
                  VeskCallBack::CallBackFunction cCallback = nullptr,
                  const std::optional<std::string>& format = std::nullopt, const std::string& formatDesc = "");
void EditDateText1(const std::string& title, const std::string& subTitle, const std::string& text,
                   VeskCallBack::CallBackByOneString callBackFunction, platform::Node* parentTf,
                   VeskCallBack::CallBackFunction cCallback = nullptr,
                   const std::optional<std::string>& format = std::nullopt, const std::string& formatDesc = "");

// Shows or hides parentTf's direct child of that name, when there is one.
void ShowView(const std::string& viewName, platform::Node* parentTf, bool show);

// The element's component of type T (an interface a component implements counts), or null.
template <class T>
T* GetInterface(const platform::Node* go) {
    return go ? go->getComponent<T>() : nullptr;
}

}  // namespace VeskViewApi
