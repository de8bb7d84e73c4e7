/*
 * Runs the second spare panel, where the live picture is turned only after the feed has delivered
 * a picture. Each opened feed therefore starts a routine that waits and then turns, and the handle
 * to that routine is kept so that a newer feed or the closing of the panel can stop it. The
 * still's turn and the size notice are free functions, which the third panel shares.
 */
#include "alternatives/CameraView2.h"

#include "platform/EngineLog.h"
#include "platform/Paths.h"
#include "platform/Templates.h"
#include "platform/ui/RectTransform.h"
#include "widgets/CameraView.h"

namespace {

bool onAndroid() { return platform::runtimePlatform() == platform::RuntimePlatform::Android; }

}  // namespace

std::shared_ptr<platform::ui::Texture> TurnStillOfVariant(const platform::ui::Texture& picture, bool android,
                                                          bool frontCamera) {
    if (!android) return CameraViewVariant::StraightCopy(picture);
    return CameraView::TurnPicture(picture, true, frontCamera);
}

std::string FeedSizesNotice(const platform::CameraFeed& feed) {
    return std::to_string(feed.height()) + "," + std::to_string(feed.width()) + "," +
           std::to_string(feed.requestedHeight()) + "," + std::to_string(feed.requestedWidth());
}

// The still's sides decide here, not the holder's own, and the holder is left alone when there is
// no still. On Android a still of 1080 by 1500 gives a holder of 1500 by 1080.
void CameraView2::sizePreview() {
    if (!CameraParentRectTf || !img_Preview) return;
    const platform::RectTransform& still = img_Preview->rectTransform();
    const float w = still.width();
    const float h = still.height();
    platform::RectTransform& holder = CameraParentRectTf->rectTransform();
    holder.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    holder.setPivot({0.5f, 0.5f});
    holder.setSizeDelta(onAndroid() ? platform::Vec2{h, w} : platform::Vec2{w, h});
}

platform::Vec2 CameraView2::requestedSize() const {
    if (!rawImg_CamTexture) return {};
    const platform::RectTransform& rect = rawImg_CamTexture->rectTransform();
    return {rect.height(), rect.width()};
}

void CameraView2::adjust() {
    // Without this stop, an earlier feed's wait could end later and turn the picture for a camera
    // no longer shown.
    adjusting_.stop();
    adjusting_ = startRoutine(AdjustmentRawimage());
}

platform::Routine CameraView2::AdjustmentRawimage() {
    const std::shared_ptr<platform::CameraFeed> feed = GetCurrent_CameraTexture();
    if (!feed) co_return;
    auto wait = waitForPicture(feed);
    co_await std::move(wait);
    platform::consoleEcho(std::to_string(feed->width()) + "***" + std::to_string(feed->height()));
    // The opposite of what hideCleanupTail leaves: 0 here and 90 there on Android, 90 here and 0
    // there elsewhere.
    if (platform::Node* parent = previewParent()) parent->rectTransform().setRotation(onAndroid() ? 0.f : 90.f);
    if (rawImg_CamTexture) {
        rawImg_CamTexture->node().setLocalScale({1, mirrorSign(*feed), 1});
        rawImg_CamTexture->rectTransform().setRotation(static_cast<float>(-feed->videoRotationAngle()));
    }
}

void CameraView2::afterCaptureLine(platform::CameraFeed& feed) { toast(FeedSizesNotice(feed)); }

std::shared_ptr<platform::ui::Texture> CameraView2::makeStill(platform::CameraFeed& feed) {
    return TurnStillOfVariant(*feed.texture(), onAndroid(), current != back);
}

void CameraView2::hideCleanupTail() {
    adjusting_.stop();
    platform::Node* parent = previewParent();
    if (parent) {
        parent->setActive(false);
        parent->rectTransform().setRotation(onAndroid() ? 90.f : 0.f);
    }
    if (rawImg_CamTexture) rawImg_CamTexture->rectTransform().setRotation(onAndroid() ? 0.f : 90.f);
}

void CameraView2::RegisterComponents() {
    RegisterCameraVariantFields(platform::registerComponent<CameraView2>("CameraView2"));
}
