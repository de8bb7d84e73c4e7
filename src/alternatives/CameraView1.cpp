/*
 * Fits the first spare camera panel to the device: it sizes the preview, picks the feed size,
 * turns the live picture and makes the still. The base class calls these steps, sizing once at
 * start-up and turning after each opened feed. On Android the sizing step swaps the sides and the
 * feed request swaps them back, so the two must change together.
 */
#include "alternatives/CameraView1.h"

#include "platform/EngineLog.h"
#include "platform/Paths.h"
#include "platform/Templates.h"
#include "platform/ui/RectTransform.h"
#include "widgets/CameraView.h"

namespace {

bool onAndroid() { return platform::runtimePlatform() == platform::RuntimePlatform::Android; }

}  // namespace

// Both sides are read before the anchors change, because the new anchors alter what the size delta
// means. On Android an area of 1080 by 1500 becomes 1500 by 1080, and requestedSize then asks for
// 1080 by 1500.
void CameraView1::sizePreview() {
    if (!CameraParentRectTf) return;
    platform::RectTransform& holder = CameraParentRectTf->rectTransform();
    const float w = holder.width();
    const float h = holder.height();
    const platform::Vec2 size = onAndroid() ? platform::Vec2{h, w} : platform::Vec2{w, h};
    holder.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    holder.setPivot({0.5f, 0.5f});
    holder.setSizeDelta(size);
    if (rawImg_CamTexture) rawImg_CamTexture->rectTransform().setSize(size);
}

platform::Vec2 CameraView1::requestedSize() const {
    if (!rawImg_CamTexture) return {};
    const platform::RectTransform& rect = rawImg_CamTexture->rectTransform();
    return onAndroid() ? platform::Vec2{rect.height(), rect.width()} : platform::Vec2{rect.width(), rect.height()};
}

void CameraView1::AdjustmentRawimage() {
    if (!onAndroid()) return;
    // Undoes the 90 degrees that hideCleanupTail leaves on the parent, even when there is no feed
    // yet.
    if (platform::Node* parent = previewParent()) parent->rectTransform().setRotation(0);
    const std::shared_ptr<platform::CameraFeed> feed = GetCurrent_CameraTexture();
    if (!feed) return;
    const float s = mirrorSign(*feed);
    if (rawImg_CamTexture) {
        rawImg_CamTexture->node().setLocalScale({1, s, 1});
        rawImg_CamTexture->rectTransform().setRotation(static_cast<float>(-feed->videoRotationAngle()));
    }
    if (img_Preview) img_Preview->node().setLocalScale({1, s, 1});
}

std::shared_ptr<platform::ui::Texture> CameraView1::makeStill(platform::CameraFeed& feed) {
    const std::shared_ptr<platform::ui::Texture> picture = feed.texture();
    if (!onAndroid()) return StraightCopy(*picture);
    if (img_Preview) img_Preview->rectTransform().setRotation(static_cast<float>(-feed.videoRotationAngle()));
    // Android: the quarter turn of a back camera, (x, y) to (y, W - 1 - x), for both cameras.
    return CameraView::TurnPicture(*picture, true, false);
}

void CameraView1::hideCleanupTail() {
    platform::Node* parent = previewParent();
    if (parent) parent->setActive(false);
    if (!onAndroid()) return;
    platform::consoleEcho("camera panel hidden");
    if (parent) parent->rectTransform().setRotation(90);
    if (rawImg_CamTexture) rawImg_CamTexture->rectTransform().setRotation(0);
    if (img_Preview) img_Preview->rectTransform().setRotation(0);
}

void CameraView1::RegisterComponents() {
    RegisterCameraVariantFields(platform::registerComponent<CameraView1>("CameraView1"));
}
