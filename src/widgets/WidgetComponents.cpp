#include "widgets/WidgetComponents.h"

#include "host/NavigationBar.h"
#include "host/ScrollViewLayers.h"
#include "platform/Templates.h"
#include "platform/ui/UiTemplates.h"
#include "widgets/MessageBox.h"
#include "widgets/MessageView.h"
#include "widgets/MyScrollRect.h"

void RegisterWidgetComponents() {
    {
        auto b = platform::registerComponent<MyScrollRect>("MyScrollRect");
        platform::ui::scrollViewProperties(b);
        b.field("IsSubScroll", &MyScrollRect::IsSubScroll).field("parentScrollRect", &MyScrollRect::parentScrollRect);
    }
    platform::registerComponent<MessageBox>("MessageBox")
        .field("AutoClose", &MessageBox::_autoClose)
        .field("MessageTitle", &MessageBox::MessageTitle)
        .field("MessageText", &MessageBox::MessageText)
        .field("SaveBtnTitle", &MessageBox::SaveBtnTitle)
        .field("CacelBtnTitle", &MessageBox::CacelBtnTitle)
        .field("CacelBtnTitle1", &MessageBox::CacelBtnTitle1)
        .field("Panel", &MessageBox::Panel)
        .field("SaveBtn", &MessageBox::SaveBtn)
        .field("CacelBtn", &MessageBox::CacelBtn)
        .field("CacelBtn1", &MessageBox::CacelBtn1);
    platform::registerComponent<MessageView>("MessageView")
        .field("RootRectTransform", &MessageView::RootRectTransform)
        .field("TextRectTransform", &MessageView::TextRectTransform)
        .field("MessageText", &MessageView::MessageText);
    platform::registerComponent<NavigationBar>("NavigationBar")
        .field("BackButton", &NavigationBar::BackButton)
        .field("TitleLabel", &NavigationBar::TitleLabel)
        .field("Title", &NavigationBar::Title);
    platform::registerComponent<ScrollViewLayers>("ScrollViewLayers")
        .field("parentScrollRect", &ScrollViewLayers::parentScrollRect)
        .field("innerScrollRect", &ScrollViewLayers::innerScrollRect)
        .field("shouldSendEvent", &ScrollViewLayers::shouldSendEvent);
}
