#pragma once
#include <memory>
#include <string>

#include "data/VeskCallBack.h"
#include "host/Picture.h"
#include "host/SubPanel.h"
#include "platform/Routine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Texture.h"

// The full-screen panel through which a picture is picked from the phone's gallery instead of
// taken: the camera panel's contract (same Show, same callback, same two modes), the PNG bytes
// of the whole picked picture (std::vector<std::uint8_t>) as the second value. A pending
// picture lives from a pick until accept or close: opening or closing the panel discards it,
// so an accept never stores a picture the user no longer sees. Main thread only.
class LocalImageView : public SubPanel {
public:
    // ---- Template fields
    platform::ui::Image* img_Preview = nullptr;
    platform::Node* PreviewFooter = nullptr;
    platform::Node* btn_PhotoSave = nullptr;
    platform::Node* btn_CancelView = nullptr;
    platform::Node* btn_Change = nullptr;
    platform::Node* HelpLine = nullptr;

    VeskCallBack::CallBackByTwoObj _cameraApplyPhoto;
    bool _isBase64 = false;
    // The picked picture; null when none is pending.
    std::shared_ptr<platform::ui::Texture> _tempImageTexture2D;
    // A scratch picture (24-bit colour) of InitReadTexture; null when none.
    std::unique_ptr<Picture> _readTexture;

    void Show(VeskCallBack::CallBackByTwoObj cameraApplyPhoto, bool isBase64);
    void Hide(bool userAnimation, VeskCallBack::CallBackFunction hideEnded);
    // Opens the gallery picker; its answer arrives later on the main thread.
    void TakePhoto();
    // Opens a file browser for one file ("Select Images", button "Select"), waits for it and,
    // when a file was chosen, only logs the chosen paths: it loads no picture. Nothing starts it.
    platform::Routine ShowLoadDialogCoroutine();
    // Makes the scratch picture the rectangle's size (new, or resized when it exists); a size
    // below 1 or beyond the picture budget is logged and changes nothing. Nothing calls it.
    void InitReadTexture(const platform::ui::Rect& rect);
    // Drops the scratch picture. Nothing calls it.
    void ReleaseTemporary();

    static void RegisterComponents();

protected:
    void awake() override;

private:
    platform::Routine InitAndOpenCamera();
    void picked(const std::string& paths);
    void storePicture();
};
