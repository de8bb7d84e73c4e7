#pragma once
#include "alternatives/CameraViewVariant.h"

// The first spare camera panel. Its preview area takes its own sides swapped on Android; the
// live picture is turned to the feed there only, and the still is turned by a quarter on
// Android and copied as it is elsewhere.
class CameraView1 : public CameraViewVariant {
public:
    void AdjustmentRawimage();
    static void RegisterComponents();

protected:
    void sizePreview() override;
    platform::Vec2 requestedSize() const override;
    void adjust() override { AdjustmentRawimage(); }
    std::shared_ptr<platform::ui::Texture> makeStill(platform::CameraFeed& feed) override;
    void hideCleanupTail() override;
};
