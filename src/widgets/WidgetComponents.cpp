/*
 * Ties the names that templates use to the component types and members of the dialogs, widgets and
 * photo panels. One function makes the registrations in order: the host layer, the edit dialog
 * parts, the shared dialogs and widgets, then the photo types, which register themselves. Simple
 * types chain field calls on the builder that registerComponent returns. Types that need an engine
 * control's properties pass their builder through helpers, which add the engine's properties and
 * then the app's. Nothing here creates a component.
 */
#include "widgets/WidgetComponents.h"

#include "host/HostComponents.h"
#include "platform/Templates.h"
#include "platform/ui/UiTemplates.h"
#include "widgets/AutoHeight.h"
#include "widgets/BackPanel.h"
#include "widgets/BottomStripInset.h"
#include "widgets/ContentSizeText.h"
#include "widgets/DropDownHelper.h"
#include "widgets/HorizontalContainerPanel.h"
#include "widgets/CameraView.h"
#include "widgets/ImageControl.h"
#include "widgets/LocalImageView.h"
#include "widgets/PhotoCell.h"
#include "widgets/PhotoPanelFields.h"
#include "widgets/SignPhotoCell.h"
#include "widgets/EditDialogComponents.h"
#include "widgets/Loading.h"
#include "widgets/LoadingBox.h"
#include "widgets/MessageBox.h"
#include "widgets/MessageView.h"
#include "widgets/MyToggleGroup.h"
#include "widgets/MyToggleGroup1.h"
#include "widgets/PointText.h"
#include "widgets/ProcessBar.h"
#include "widgets/ProcessView.h"
#include "widgets/ScalePanel.h"
#include "widgets/ScaleTouch.h"
#include "widgets/ScalerText.h"
#include "widgets/VeskButton.h"
#include "widgets/VeskDropDown.h"
#include "widgets/VeskInputField.h"

namespace {

// The tab strips' template properties: the engine group's, the colours and the start rule.
template <class T>
void toggleGroupTabProperties(platform::ComponentTypeBuilder<T>& b) {
    using platform::ui::readColor;
    platform::ui::toggleGroupProperties(b);
    // T is deduced from the builder, so these setters serve both MyToggleGroup and MyToggleGroup1.
    // Each of the two must have members of exactly these names, or its call in
    // RegisterWidgetComponents does not compile.
    b.property("NormalColor", [](T& c, const platform::TemplateValue& v) { c.NormalColor = readColor(v); });
    b.property("HighlightedColor", [](T& c, const platform::TemplateValue& v) { c.HighlightedColor = readColor(v); });
    b.property("NormalTextColor", [](T& c, const platform::TemplateValue& v) { c.NormalTextColor = readColor(v); });
    b.property("HighlightedTextColor", [](T& c, const platform::TemplateValue& v) { c.HighlightedTextColor = readColor(v); });
    b.property("AutoBindEvents", [](T& c, const platform::TemplateValue& v) { c.AutoBindEvents = v.boolean(); });
}

// The normal and selected colours of the app's dropdown and input field.
template <class T>
void selectColorProperties(platform::ComponentTypeBuilder<T>& b) {
    using platform::ui::readColor;
    // For VeskInputField these setters only fill two members. Its awake copies them into the state
    // colours, so a value stored after waking leaves the state colours as they were.
    b.property("SelectColor", [](T& c, const platform::TemplateValue& v) { c.SelectColor = readColor(v); });
    b.property("NormalColor", [](T& c, const platform::TemplateValue& v) { c.NormalColor = readColor(v); });
}

}  // namespace

void RegisterWidgetComponents() {
    RegisterHostComponents();
    RegisterEditDialogComponents();
    // Each string is what a template writes, and each member pointer is where the value lands. The
    // compiler checks only the pointer: renaming a member breaks the build here, while changing a
    // string still builds and leaves templates with the old name unmatched. The two need not
    // agree, as AutoClose shows by filling _autoClose.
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
    // The property type is spelled out here and for MessageView1, where the other registrations
    // leave it to be deduced from the member pointer.
    platform::registerComponent<MessageView>("MessageView")
        .field<platform::Node*>("RootRectTransform", &MessageView::RootRectTransform)
        .field<platform::Node*>("TextRectTransform", &MessageView::TextRectTransform)
        .field<platform::ui::Text*>("MessageText", &MessageView::MessageText);
    // Takes the same three property names as MessageView but fills its own members, so a change to
    // one list does not reach the other.
    platform::registerComponent<MessageView1>("MessageView1")
        .field<platform::Node*>("RootRectTransform", &MessageView1::RootRectTransform)
        .field<platform::Node*>("TextRectTransform", &MessageView1::TextRectTransform)
        .field<platform::ui::Text*>("MessageText", &MessageView1::MessageText);
    // UsePercent and ShowTotal are capitalised in templates but fill usePercent and showTotal; the
    // other names equal their members.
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
    // There are no properties to fill, but the name still has to be registered for the template
    // reader to know the type. DropDownHelper below is the same case.
    platform::registerComponent<ProcessView>("ProcessView");
    platform::registerComponent<BottomStripInset>("BottomStripInset").field("ScreenPixels", &BottomStripInset::ScreenPixels);
    platform::registerComponent<LoadingBox>("LoadingBox")
        .field("LoadingBoxScrollRect", &LoadingBox::LoadingBoxScrollRect)
        .field("BoxTitle", &LoadingBox::BoxTitle)
        .field("MessageText", &LoadingBox::MessageText);
    platform::registerComponent<ScalePanel>("ScalePanel")
        .field("RectTransform", &ScalePanel::RectTransform)
        .field("ScaleW_H", &ScalePanel::ScaleW_H);
    platform::registerComponent<ScaleTouch>("ScaleTouch")
        .field("oldPosition1", &ScaleTouch::oldPosition1)
        .field("oldPosition2", &ScaleTouch::oldPosition2)
        .field("_zoom", &ScaleTouch::_zoom)
        .field("_lastzoom", &ScaleTouch::_lastzoom);
    {
        // The builder gets a name because the helper takes it by non-const reference, which a
        // temporary cannot bind to. The braces end its scope, so the next block can use b again.
        auto b = platform::registerComponent<MyToggleGroup>("MyToggleGroup");
        toggleGroupTabProperties(b);
    }
    {
        auto b = platform::registerComponent<MyToggleGroup1>("MyToggleGroup1");
        toggleGroupTabProperties(b);
        // Offered for this type alone, so it is added to the builder after the shared helper has
        // run.
        b.field("HideBacground", &MyToggleGroup1::HideBacground);
    }
    {
        auto b = platform::registerComponent<VeskDropDown>("VeskDropDown");
        platform::ui::dropdownProperties(b);
        selectColorProperties(b);
    }
    {
        auto b = platform::registerComponent<VeskInputField>("VeskInputField");
        // Whatever state colours the field holds before it wakes, VeskInputField::awake replaces
        // normal, highlighted, pressed and selected with the two colours added next. The disabled
        // colour is kept, and lateUpdate uses it for a locked field.
        platform::ui::inputFieldProperties(b);
        selectColorProperties(b);
    }
    {
        auto b = platform::registerComponent<VeskButton>("VeskButton");
        platform::ui::selectableProperties(b);
        b.field("Mask", &VeskButton::Mask);
    }
    platform::registerComponent<DropDownHelper>("DropDownHelper");
    platform::registerComponent<ScalerText>("ScalerText")
        .field("text", &ScalerText::text)
        .field("InitFontSize", &ScalerText::InitFontSize);
    {
        auto b = platform::registerComponent<ContentSizeText>("ContentSizeText");
        platform::ui::textProperties(b);
    }
    platform::registerComponent<PointText>("PointText")
        .field("TextRectTransform", &PointText::TextRectTransform)
        .field("text", &PointText::text);
    platform::registerComponent<AutoHeight>("AutoHeight")
        .field("RectTransform", &AutoHeight::RectTransform)
        .field("ParentRectTransform", &AutoHeight::ParentRectTransform)
        .field("ParentVerticalLayoutGroup", &AutoHeight::ParentVerticalLayoutGroup);
    platform::registerComponent<HorizontalContainerPanel>("HorizontalContainerPanel")
        .field("UseChildrenHeight", &HorizontalContainerPanel::UseChildrenHeight)
        .field("LineHeight", &HorizontalContainerPanel::LineHeight)
        .field("IgnoreList", &HorizontalContainerPanel::IgnoreList)
        .field("UsedList", &HorizontalContainerPanel::UsedList);
    platform::registerComponent<BackPanel>("BackPanel")
        .field("Icon", &BackPanel::Icon)
        .field("BackImageRectTransform", &BackPanel::BackImageRectTransform)
        .field("BacTitleRectTransform", &BackPanel::BacTitleRectTransform)
        .field("IconFactor", &BackPanel::IconFactor)
        .field("FitIconHeight", &BackPanel::FitIconHeight);
    // The photo panels and cells, and the scene base again with its photo panel fields.
    CameraView::RegisterComponents();
    // Each of these types registers itself through a static function, so a property added to one
    // of them belongs there and not in this list.
    LocalImageView::RegisterComponents();
    ImageControl::RegisterComponents();
    PhotoCell::RegisterComponents();
    SignPhotoCell::RegisterComponents();
    // Reads from the inside out: the type is registered first, registerFields takes that builder,
    // and its result goes on to RegisterPhotoPanelFields, so the photo panel fields join the
    // base's own.
    RegisterPhotoPanelFields(SceneBase::registerFields(platform::registerComponent<SceneBase>("SceneBase")));
}
