#pragma once
#include <string>

#include "data/VeskCallBack.h"
#include "host/DialogViews.h"
#include "platform/ui/Text.h"
#include "widgets/AlertView.h"

// The message box: a modal question with a message, a title and one, two or three buttons, each
// with its own callback. A box is one view per type and parent (VeskViewApi.MessageBox finds it
// again by its name), so opening a box that shows binds it again.
//
// A button first hides the box (with autoClose) and then runs its callback, so a callback that
// opens another box of the same type under the same parent opens it on this very box and it
// stays showing.
class MessageBox : public AlertView, public IMessageBoxView {
public:
    bool _autoClose = true;
    platform::ui::Text* MessageTitle = nullptr;
    platform::ui::Text* MessageText = nullptr;
    platform::ui::Text* SaveBtnTitle = nullptr;
    platform::ui::Text* CacelBtnTitle = nullptr;
    platform::ui::Text* CacelBtnTitle1 = nullptr;  // not on every template
    platform::Node* Panel = nullptr;
    platform::Node* SaveBtn = nullptr;
    platform::Node* CacelBtn = nullptr;
    platform::Node* CacelBtn1 = nullptr;  // not on every template
    VeskCallBack::CallBackFunction _saveCallBack;
    VeskCallBack::CallBackFunction _cancelCallBack;
    VeskCallBack::CallBackFunction _cancelCallBack1;

    // Fills the box: empty titles become "OK", "Cancel", "Exit" and the box title "Notice"; the
    // panel is laid out again after the frame. A box whose object name ends in "3" also hides on
    // a tap on its background, without a callback.
    void BindMessageBoxData(const std::string& message, VeskCallBack::CallBackFunction saveCallBack,
                            VeskCallBack::CallBackFunction cancelCallBack, const std::string& saveTitle,
                            const std::string& cancelTitle, const std::string& boxTitle, bool autoClose,
                            VeskCallBack::CallBackFunction cancelCallBack1, const std::string& cancelTitle1) override;
    // Forgets the three callbacks.
    void ClearEvents() override;

    // "MessageBox" and the type number: the object name of a box of that type.
    static std::string GetViewName(int type);
    // The template of a box of that type.
    static std::string GetViewPath(int type);

    void _saveBtnCkick(platform::Node* go);
    void _cancelBtnClick(platform::Node* go);
    void _cancelBtn1Click(platform::Node* go);

protected:
    void awake() override;

private:
    void press(const VeskCallBack::CallBackFunction& callback);
};
