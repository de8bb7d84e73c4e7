#pragma once
#include <string>

#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

// A photo's thumbnail in a list row: read from beside the photo in the attachments folder or,
// when the photo is missing and the device is online, after downloading it. `loaded` runs
// exactly once per binding, when the thumbnail is in place or when nothing can be shown (the
// rows count these calls). A tap opens the current scene's viewer on the full photo.
class PhotoCell : public platform::Component {
public:
    platform::ui::Text* IdText = nullptr;
    platform::ui::Image* PhotoImage = nullptr;
    // The full photo path; empty until bound.
    std::string _path;

    void BindData(const std::string& idTitle, const std::string& path, VeskCallBack::CallBackFunction loaded);

    static void RegisterComponents();

protected:
    void awake() override;

private:
    void loadThumbnail(const std::string& thumbnail, VeskCallBack::CallBackFunction loaded);
};
