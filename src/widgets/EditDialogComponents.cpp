#include "widgets/EditDialogComponents.h"

#include "platform/Templates.h"
#include "widgets/DateEdit.h"
#include "widgets/DateEdit1.h"
#include "widgets/DateItem.h"
#include "widgets/DatePicker.h"
#include "widgets/TextEdit.h"
#include "widgets/TitleEdit.h"

void RegisterEditDialogComponents() {
    platform::registerComponent<TextEdit>("TextEdit")
        .field("TextInputField", &TextEdit::TextInputField)
        .field("ContentSizeFitter", &TextEdit::contentSizeFitter)
        .field("Title", &TextEdit::Title)
        .field("Notice", &TextEdit::Notice)
        .field("Panel", &TextEdit::Panel)
        .field("SaveBtn", &TextEdit::SaveBtn)
        .field("SaveTitle", &TextEdit::SaveTitle)
        .field("CancelBtn", &TextEdit::CancelBtn)
        .field("CancelTitle", &TextEdit::CancelTitle);
    platform::registerComponent<TitleEdit>("TitleEdit")
        .field("Title", &TitleEdit::Title)
        .field("SubTitle", &TitleEdit::SubTitle)
        .field("Tips", &TitleEdit::Tips)
        .field("EditText", &TitleEdit::EditText)
        .field("Panel", &TitleEdit::Panel)
        .field("SaveBtn", &TitleEdit::SaveBtn)
        .field("CancelBtn", &TitleEdit::CancelBtn);
    platform::registerComponent<DateEdit1>("DateEdit1")
        .field("Title", &DateEdit1::Title)
        .field("SubTitle", &DateEdit1::SubTitle)
        .field("Tips", &DateEdit1::Tips)
        .field("EditText", &DateEdit1::EditText)
        .field("yyyyText", &DateEdit1::yyyyText)
        .field("MMText", &DateEdit1::MMText)
        .field("ddText", &DateEdit1::ddText)
        .field("HHText", &DateEdit1::HHText)
        .field("mmText", &DateEdit1::mmText)
        .field("ssText", &DateEdit1::ssText)
        .field("Panel", &DateEdit1::Panel)
        .field("SaveBtn", &DateEdit1::SaveBtn)
        .field("CancelBtn", &DateEdit1::CancelBtn)
        .field("Datelist", &DateEdit1::Datelist);
    platform::registerComponent<DateEdit>("DateEdit")
        .field("Title", &DateEdit::Title)
        .field("SubTitle", &DateEdit::SubTitle)
        .field("Tips", &DateEdit::Tips)
        .field("EditText", &DateEdit::EditText)
        .field("yyyyText", &DateEdit::yyyyText)
        .field("MMText", &DateEdit::MMText)
        .field("ddText", &DateEdit::ddText)
        .field("HHText", &DateEdit::HHText)
        .field("mmText", &DateEdit::mmText)
        .field("ssText", &DateEdit::ssText)
        .field("Panel", &DateEdit::Panel)
        .field("SaveBtn", &DateEdit::SaveBtn)
        .field("CancelBtn", &DateEdit::CancelBtn);
    platform::registerComponent<DateItem>("DateItem")
        .field("DateText", &DateItem::DateText)
        .field("TextMask", &DateItem::TextMask)
        .field("BackColor", &DateItem::BackColor);
    platform::registerComponent<YearSelect>("YearSelect")
        .field("YearInputField", &YearSelect::YearInputField)
        .field("BtnUp", &YearSelect::BtnUp)
        .field("BtnDown", &YearSelect::BtnDown);
    platform::registerComponent<MonthSelect>("MonthSelect").field("MonthDropdown", &MonthSelect::MonthDropdown);
    platform::registerComponent<DatePicker>("DatePicker")
        .field("BtnShow", &DatePicker::BtnShow)
        .property("ContainerTf",
                  [](DatePicker& p, const platform::TemplateValue& v) {
                      p.ContainerTf = v.node() ? &v.node()->rectTransform() : nullptr;
                  })
        .field("ContentTf", &DatePicker::ContentTf)
        .property("DatesContainer",
                  [](DatePicker& p, const platform::TemplateValue& v) {
                      p.DatesContainer = v.node() ? &v.node()->rectTransform() : nullptr;
                  })
        .field("DateScrollRect", &DatePicker::DateScrollRect)
        .field("HourSlider", &DatePicker::HourSlider)
        .field("MinuteSlider", &DatePicker::MinuteSlider)
        .field("TimeText", &DatePicker::TimeText)
        .field("BtnNow", &DatePicker::BtnNow)
        .field("BtnSelect", &DatePicker::BtnSelect)
        .field("YearSelectComponent", &DatePicker::YearSelectComponent)
        .field("MonthSelectComponent", &DatePicker::MonthSelectComponent);
}
