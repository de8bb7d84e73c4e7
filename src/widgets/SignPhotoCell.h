#pragma once
#include <string>

#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

// The thumbnail of a signature held as a PNG data URI; a tap opens the current scene's viewer
// on it. `loaded` (the app passes none) runs only when the text is no PNG data URI.
class SignPhotoCell : public platform::Component {
public:
    platform::ui::Text* IdText = nullptr;  // not used
    platform::ui::Image* PhotoImage = nullptr;
    std::string _data;

    void BindData(const std::string& idTitle, const std::string& data, VeskCallBack::CallBackFunction loaded = nullptr);

    static void RegisterComponents();

protected:
    void awake() override;
};
