#pragma once
#include "alternatives/CameraViewVariant.h"
#include "platform/ui/AspectRatioFitter.h"

// The third spare camera panel: the live picture covers its parent through an aspect-ratio
// fitter that follows the feed's ratio; the preview's parent is never sized, hidden or turned.
// Opening the back camera shows the screen's safe area and size in a notice, and a take the
// feed's sizes; the still is made as the second panel makes it.
class CameraView3 : public CameraViewVariant {
public:
    // The fitter on rawImg_CamTexture, taken at start-up.
    platform::ui::AspectRatioFitter* fit = nullptr;

    platform::Routine AdjustmentRawimage();
    static void RegisterComponents();

    // "(x:{0}, y:{1}, width:{2}, height:{3})" of the safe area with two decimals, the screen
    // width and the screen height, joined by ",".
    static std::string ScreenNotice();

protected:
    void takeFields() override;
    void sizePreview() override {}
    void showPrepare() override;
    platform::Vec2 requestedSize() const override;
    void beforeOpenBack() override { toast(ScreenNotice()); }
    void adjust() override;
    void afterCaptureLine(platform::CameraFeed& feed) override;
    std::shared_ptr<platform::ui::Texture> makeStill(platform::CameraFeed& feed) override;
    void hideCleanupTail() override;

private:
    platform::RoutineHandle adjusting_;
};
