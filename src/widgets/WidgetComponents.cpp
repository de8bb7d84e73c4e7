#include "widgets/WidgetComponents.h"

#include "host/HostComponents.h"
#include "platform/Templates.h"
#include "widgets/MessageBox.h"
#include "widgets/MessageView.h"

void RegisterWidgetComponents() {
    RegisterHostComponents();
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
}
