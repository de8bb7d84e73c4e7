/*
 * Ties the type and field names that templates use to the C++ members behind them. Control passes
 * through the registration calls of the lower layers and of two host classes, then reaches the
 * three types whose fields are spelled out here.
 */
#include "host/HostComponents.h"

#include "host/MyScrollRect.h"
#include "host/NavigationBar.h"
#include "host/SceneBase.h"
#include "host/ScrollViewLayers.h"
#include "host/UnDestoryWrapper.h"
#include "net/QorApi.h"
#include "platform/Templates.h"
#include "platform/ui/UiTemplates.h"

void RegisterHostComponents() {
    platform::ui::registerComponents();
    QorApi::RegisterComponents();
    UnDestoryWrapper::RegisterComponents();
    SceneBase::RegisterComponents();
    {
        auto b = platform::registerComponent<MyScrollRect>("MyScrollRect");
        // The builder is kept in a variable so that the shared scroll view properties and this
        // class's own two fields join the same registration.
        platform::ui::scrollViewProperties(b);
        b.field("IsSubScroll", &MyScrollRect::IsSubScroll).field("parentScrollRect", &MyScrollRect::parentScrollRect);
    }
    platform::registerComponent<NavigationBar>("NavigationBar")
        .field("BackButton", &NavigationBar::BackButton)
        .field("TitleLabel", &NavigationBar::TitleLabel)
        .field("Title", &NavigationBar::Title);
    platform::registerComponent<ScrollViewLayers>("ScrollViewLayers")
        .field("parentScrollRect", &ScrollViewLayers::parentScrollRect)
        .field("innerScrollRect", &ScrollViewLayers::innerScrollRect)
        .field("shouldSendEvent", &ScrollViewLayers::shouldSendEvent);
}
