#include "widgets/WidgetComponents.h"

#include "host/HostComponents.h"
#include "platform/Templates.h"
#include "widgets/Loading.h"
#include "widgets/LoadingBox.h"
#include "widgets/MessageBox.h"
#include "widgets/MessageView.h"
#include "widgets/ProcessBar.h"
#include "widgets/ProcessView.h"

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
    platform::registerComponent<ProcessBar>("ProcessBar")
        .field("ProcessSlider", &ProcessBar::ProcessSlider)
        .field("Processtext", &ProcessBar::Processtext)
        .field("HelpText", &ProcessBar::HelpText)
        .field("CancelBtn", &ProcessBar::CancelBtn)
        .field("UsePercent", &ProcessBar::usePercent)
        .field("ShowTotal", &ProcessBar::showTotal);
    platform::registerComponent<Loading>("Loading")
        .field("LoadingImage", &Loading::LoadingImage)
        .field("LoadingText", &Loading::LoadingText)
        .field("RootRectTransform", &Loading::RootRectTransform)
        .field("VerticalLayoutGroup", &Loading::VerticalLayoutGroup)
        .field("Speed", &Loading::Speed)
        .field("MinWidth", &Loading::MinWidth);
    platform::registerComponent<ProcessView>("ProcessView");
    platform::registerComponent<LoadingBox>("LoadingBox")
        .field("LoadingBoxScrollRect", &LoadingBox::LoadingBoxScrollRect)
        .field("BoxTitle", &LoadingBox::BoxTitle)
        .field("MessageText", &LoadingBox::MessageText);
}
