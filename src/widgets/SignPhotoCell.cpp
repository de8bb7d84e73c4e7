/*
 * Shows a signature thumbnail and hands its data to the current scene's image viewer on a tap.
 * BindData() stores the text in _data and loads the picture; the handler bound in awake() reads
 * _data at the time of the tap, so it passes on whatever was bound last.
 */
#include "widgets/SignPhotoCell.h"

#include "data/ConstVar.h"
#include "data/QorVar.h"
#include "host/SceneBase.h"
#include "host/TextureTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "widgets/ImageControl.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

void SignPhotoCell::awake() {
    // The handler holds a weak reference and tests it first, as a tap may arrive after the cell is
    // gone.
    const platform::Weak<SignPhotoCell> self(this);
    if (PhotoImage)
        VeskTrigger::BindEvent(&PhotoImage->node(), ActionEventType::OnClick, [self](Node*, EventData&) {
            if (!self) return;
            // The scene is looked up on each tap, not at binding; with no host, another scene type
            // or no viewer, the tap does nothing.
            UnDestoryWrapper* host = QorVar::unDestoryWrapper;
            auto* scene = host ? dynamic_cast<SceneBase*>(host->CurrentScene.get()) : nullptr;
            if (scene && scene->ImageControl) scene->ImageControl->ShowBase64(self->_data);
        });
}

void SignPhotoCell::BindData(const std::string& idTitle, const std::string& data, VeskCallBack::CallBackFunction loaded) {
    VI_ASSERT_MAIN_THREAD();
    (void)idTitle;
    _data = data;
    // Text shorter than the prefix compares unequal, so it takes the path to the loaded callback.
    if (data.compare(0, ConstVar::PngDataUriPrefix.size(), ConstVar::PngDataUriPrefix) == 0) {
        TextureTool::LoadBase64Image(PhotoImage, data);
        return;
    }
    if (loaded) loaded();
}

void SignPhotoCell::RegisterComponents() {
    platform::registerComponent<SignPhotoCell>("SignPhotoCell")
        .field("IdText", &SignPhotoCell::IdText)
        .field("PhotoImage", &SignPhotoCell::PhotoImage);
}
