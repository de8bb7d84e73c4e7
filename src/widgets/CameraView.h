#pragma once
#include <memory>
#include <string>
#include <vector>

#include "data/VeskCallBack.h"
#include "host/SubPanel.h"
#include "platform/Camera.h"
#include "platform/Routine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Texture.h"

// The shared full-screen camera: live picture of the back or front camera, take, retake and
// accept. Accepting stores the upright photo as a JPEG with its thumbnail in the attachments
// folder and hands the file name back, or in signature mode hands back the signature strip as a
// PNG data URI; the second value is always the JPEG bytes (std::vector<std::uint8_t>). Main
// thread only; the camera start, the alignment and the capture are routines of the panel.
class CameraView : public SubPanel {
public:
    // ---- Feeds and devices
    std::shared_ptr<platform::CameraFeed> mWebcamTexBack;
    std::shared_ptr<platform::CameraFeed> mWebcamTexFront;
    int back = -1;
    int front = -1;
    int current = -1;

    // ---- Template fields
    platform::ui::RawImage* rawImg_CamTexture = nullptr;
    platform::ui::Image* img_Preview = nullptr;
    platform::Node* PhotoFooter = nullptr;
    platform::Node* btn_Photo = nullptr;
    platform::Node* btn_Cancel = nullptr;
    platform::Node* btn_Change = nullptr;
    platform::Node* PreviewFooter = nullptr;
    platform::Node* btn_PhotoSave = nullptr;
    platform::Node* btn_CancelView = nullptr;
    platform::Node* HelpLine = nullptr;
    platform::Node* CameraParentRectTf = nullptr;

    VeskCallBack::CallBackByTwoObj _cameraApplyPhoto;
    bool _isBase64 = false;
    // The photo taken, upright; null when none is pending.
    std::shared_ptr<platform::ui::Texture> _tempImageTexture2D;
    std::vector<platform::CameraDevice> _devicesList;

    void Show(VeskCallBack::CallBackByTwoObj cameraApplyPhoto, bool isBase64);
    void Hide(bool userAnimation, VeskCallBack::CallBackFunction hideEnded);

    void OpenBackCam();
    void OpenFrontCam();
    void ChangeCamera();
    // The feed in use: the back feed when current is the back camera, else the front feed.
    std::shared_ptr<platform::CameraFeed> currentFeed() const;

    // The picture H wide and W high that a W x H feed picture turns into: feed pixel (i, j)
    // goes to (j, W-1-i) from a back camera anywhere, to (j, i) from an Android front camera
    // and to (H-1-j, W-1-i) from another front camera. Coordinates from the bottom-left.
    static std::shared_ptr<platform::ui::Texture> TurnPicture(const platform::ui::Texture& feed, bool android,
                                                              bool frontCamera);

    static void RegisterComponents();

protected:
    void awake() override;

private:
    const std::vector<platform::CameraDevice>& _devices();
    std::shared_ptr<platform::CameraFeed> openFeed(int index, int fps);
    platform::Routine InitAndOpenCamera();
    platform::Routine loadCamera();
    platform::Routine AdjustmentRawimage(std::shared_ptr<platform::CameraFeed> feed);
    platform::Routine GetTexture();
    void takePhoto();
    void retake();
    void storePhoto();
    void toast(std::string_view text);
    platform::RoutineHandle adjusting_;
};
