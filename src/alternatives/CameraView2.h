#pragma once
#include "alternatives/CameraViewVariant.h"

// The second spare camera panel: its preview area takes the still's sides, the live picture is
// turned to the feed on every platform once the feed has a picture, and a take shows the
// feed's sizes in a notice; on Android the still is turned by a quarter, the front camera's
// mirrored.
class CameraView2 : public CameraViewVariant {
public:
    platform::Routine AdjustmentRawimage();
    static void RegisterComponents();

protected:
    void sizePreview() override;
    platform::Vec2 requestedSize() const override;
    void adjust() override;
    void afterCaptureLine(platform::CameraFeed& feed) override;
    std::shared_ptr<platform::ui::Texture> makeStill(platform::CameraFeed& feed) override;
    void hideCleanupTail() override;

private:
    platform::RoutineHandle adjusting_;
};

// The still the second and third panels make: on Android the front camera's pixel (x, y) goes
// to (y, x) and the back camera's to (y, W - 1 - x); elsewhere every pixel stays.
std::shared_ptr<platform::ui::Texture> TurnStillOfVariant(const platform::ui::Texture& picture, bool android,
                                                          bool frontCamera);
// "height,width,requested height,requested width" of a feed.
std::string FeedSizesNotice(const platform::CameraFeed& feed);
