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

// What the three spare camera panels (CameraView1, CameraView2, CameraView3) have in common:
// the live picture of the back or front camera, take, retake, switch and accept, the photo
// stored as a JPEG with its thumbnail in the attachments folder (as the shared camera panel
// stores it) and handed to the caller with its bytes. Each showing reads the device list once
// and opens a new feed at 30 frames a second for each camera it shows; the indexes found stay
// from one showing to the next. The variants differ in how they size and turn the preview and
// the still (the hooks below). None of them has a signature mode. Main thread only.
class CameraViewVariant : public SubPanel {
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
    platform::Node* CameraParentRectTf = nullptr;

    VeskCallBack::CallBackByTwoObj _cameraApplyPhoto;
    // The still taken last; null after accept.
    std::shared_ptr<platform::ui::Texture> _tempImageTexture;

    void Show(VeskCallBack::CallBackByTwoObj cameraApplyPhoto);
    void Hide(bool userAnimation, VeskCallBack::CallBackFunction hideEnded);

    void OpenBackCam();
    void OpenFrontCam();
    void ChangeCamera();
    // The back feed when current is the back camera, else the front feed.
    std::shared_ptr<platform::CameraFeed> GetCurrent_CameraTexture() const;

    // The picture W x H copied as it is.
    static std::shared_ptr<platform::ui::Texture> StraightCopy(const platform::ui::Texture& feed);

protected:
    void awake() override;

    // ---- What a variant does its own way
    // Sizes the preview area at start-up (after the buttons are bound).
    virtual void sizePreview() = 0;
    // Looks its own fields up before the buttons are bound.
    virtual void takeFields() {}
    // The prepare step of the slide in; it starts the camera.
    virtual void showPrepare();
    // The size the feed is asked for.
    virtual platform::Vec2 requestedSize() const = 0;
    // Before the back camera opens.
    virtual void beforeOpenBack() {}
    // Turns the live picture to the feed's orientation.
    virtual void adjust() = 0;
    // After the still's console line.
    virtual void afterCaptureLine(platform::CameraFeed&) {}
    // The still made from the paused feed's picture (and the preview turned where needed).
    virtual std::shared_ptr<platform::ui::Texture> makeStill(platform::CameraFeed& feed) = 0;
    // The last part of the clean-up after a slide out, after the footers are swapped back.
    virtual void hideCleanupTail() = 0;

    // -1 when the feed delivers its picture upside down, times -1 when it is the front feed.
    float mirrorSign(const platform::CameraFeed& feed) const;
    // Waits, end of frame by end of frame, until a feed that has no picture yet delivers one.
    static platform::Routine waitForPicture(std::shared_ptr<platform::CameraFeed> feed);
    platform::Node* previewParent() const;
    void toast(std::string_view text);

    platform::Routine InitAndOpenCamera();
    platform::Routine ApplyCamera();
    platform::Routine GetTexture();

private:
    std::shared_ptr<platform::CameraFeed> openFeed(int index);
    void takePhoto();
    void retake();
    void storePhoto();
    // The devices the last scan read.
    std::vector<platform::CameraDevice> devices_;
};

// The template fields every variant registers.
template <class T>
void RegisterCameraVariantFields(T&& type) {
    type.template field<platform::Node*>("PanelRect", &SubPanel::PanelRect)
        .template field<MyScrollRect*>("MainScrollRect", &SubPanel::MainScrollRect)
        .template field<::NavigationBar*>("NavigationBar", &SubPanel::NavigationBar)
        .template field<platform::Node*>("OffSetBar", &SubPanel::OffSetBar)
        .template field<platform::ui::RawImage*>("rawImg_CamTexture", &CameraViewVariant::rawImg_CamTexture)
        .template field<platform::ui::Image*>("img_Preview", &CameraViewVariant::img_Preview)
        .template field<platform::Node*>("PhotoFooter", &CameraViewVariant::PhotoFooter)
        .template field<platform::Node*>("btn_Photo", &CameraViewVariant::btn_Photo)
        .template field<platform::Node*>("btn_Cancel", &CameraViewVariant::btn_Cancel)
        .template field<platform::Node*>("btn_Change", &CameraViewVariant::btn_Change)
        .template field<platform::Node*>("PreviewFooter", &CameraViewVariant::PreviewFooter)
        .template field<platform::Node*>("btn_PhotoSave", &CameraViewVariant::btn_PhotoSave)
        .template field<platform::Node*>("btn_CancelView", &CameraViewVariant::btn_CancelView)
        .template field<platform::Node*>("CameraParentRectTf", &CameraViewVariant::CameraParentRectTf);
}
