/*
 * Runs the third spare panel, which leaves sizing to a fitter on the live picture rather than to
 * its parent. The fitter is looked up before the base class binds the buttons, and gets its ratio
 * each time a feed has delivered a picture. The turning routine can be stopped, as in the second
 * panel, by a newer feed or by closing.
 */
#include "alternatives/CameraView3.h"

#include <cstdio>

#include "alternatives/CameraView2.h"
#include "platform/Application.h"
#include "platform/EngineLog.h"
#include "platform/Paths.h"
#include "platform/Templates.h"
#include "platform/ui/RectTransform.h"

namespace {

bool onAndroid() { return platform::runtimePlatform() == platform::RuntimePlatform::Android; }

std::string twoDecimals(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}

}  // namespace

// The area is measured from the bottom, so y is the bottom inset. A 1080 by 2400 screen with
// insets of 100 at the top and 50 at the bottom gives "(x:0.00, y:50.00, width:1080.00,
// height:2250.00),1080,2400".
std::string CameraView3::ScreenNotice() {
    const platform::Screen& screen = platform::screen();
    const float x = 0;
    const float y = static_cast<float>(screen.safeAreaBottom());
    const float width = static_cast<float>(screen.width());
    const float height = static_cast<float>(screen.height() - screen.safeAreaTop() - screen.safeAreaBottom());
    return "(x:" + twoDecimals(x) + ", y:" + twoDecimals(y) + ", width:" + twoDecimals(width) +
           ", height:" + twoDecimals(height) + ")," + std::to_string(screen.width()) + "," +
           std::to_string(screen.height());
}

void CameraView3::takeFields() {
    if (rawImg_CamTexture) fit = rawImg_CamTexture->node().getComponent<platform::ui::AspectRatioFitter>();
    if (fit) fit->setAspectMode(platform::ui::AspectRatioFitter::AspectMode::EnvelopeParent);
}

// The base step also shows the preview's parent; that isn't needed here, since this panel never
// hides it.
void CameraView3::showPrepare() { startRoutine(InitAndOpenCamera()); }

platform::Vec2 CameraView3::requestedSize() const {
    if (!rawImg_CamTexture) return {};
    const platform::RectTransform& rect = rawImg_CamTexture->rectTransform();
    return {rect.height(), rect.width()};
}

void CameraView3::adjust() {
    adjusting_.stop();
    adjusting_ = startRoutine(AdjustmentRawimage());
}

platform::Routine CameraView3::AdjustmentRawimage() {
    const std::shared_ptr<platform::CameraFeed> feed = GetCurrent_CameraTexture();
    if (!feed) co_return;
    auto wait = waitForPicture(feed);
    co_await std::move(wait);
    // The height is tested first because it divides: 1280 by 720 gives about 1.78, and a height of
    // 0 leaves the old ratio.
    if (fit && feed->height() > 0)
        fit->setAspectRatio(static_cast<float>(feed->width()) / static_cast<float>(feed->height()));
    platform::consoleEcho(std::to_string(current) + "," + std::to_string(feed->width()) + "***" +
                          std::to_string(feed->height()));
    if (rawImg_CamTexture) {
        rawImg_CamTexture->node().setLocalScale({1, mirrorSign(*feed), 1});
        rawImg_CamTexture->rectTransform().setRotation(static_cast<float>(-feed->videoRotationAngle()));
    }
}

void CameraView3::afterCaptureLine(platform::CameraFeed& feed) { toast(FeedSizesNotice(feed)); }

std::shared_ptr<platform::ui::Texture> CameraView3::makeStill(platform::CameraFeed& feed) {
    return TurnStillOfVariant(*feed.texture(), onAndroid(), current != back);
}

void CameraView3::hideCleanupTail() {
    adjusting_.stop();
    if (rawImg_CamTexture) rawImg_CamTexture->rectTransform().setRotation(onAndroid() ? 0.f : 90.f);
}

void CameraView3::RegisterComponents() {
    RegisterCameraVariantFields(platform::registerComponent<CameraView3>("CameraView3"));
}
