/*
 * Tells the template reader which property names fill which members of the entry dialogs and the
 * calendar picker. Each registration pairs a class name with property strings, and templates refer
 * to those strings, so a changed string must be matched in the templates while a renamed member
 * need not be. Members left out, such as the picker's two callbacks, are set from code instead.
 */
#include "widgets/EditDialogComponents.h"

#include "platform/Templates.h"
#include "widgets/DateEdit.h"
#include "widgets/DateEdit1.h"
#include "widgets/DateItem.h"
#include "widgets/DatePicker.h"
#include "widgets/TextEdit.h"
#include "widgets/TitleEdit.h"

void RegisterEditDialogComponents() {
    // The ContentSizeFitter property fills a member spelled with a small c, so the two names are
    // not interchangeable.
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
    {
        // The builder is kept in a local so that TitleEditBase can add the shared fields to the
        // same registration.
        auto b = platform::registerComponent<TitleEdit>("TitleEdit");
        TitleEditBase::RegisterFields(b);
    }
    {
        auto b = platform::registerComponent<DateEdit1>("DateEdit1");
        TitleEditBase::RegisterFields(b);
        // MMText and mmText are two properties that differ only in letter case, so their spelling
        // must be kept exactly.
        b.field("yyyyText", &DateEdit1::yyyyText)
            .field("MMText", &DateEdit1::MMText)
            .field("ddText", &DateEdit1::ddText)
            .field("HHText", &DateEdit1::HHText)
            .field("mmText", &DateEdit1::mmText)
            .field("ssText", &DateEdit1::ssText)
            .field("Datelist", &DateEdit1::Datelist);
    }
    {
        // Takes the same six text fields as DateEdit1 but has no Datelist property.
        auto b = platform::registerComponent<DateEdit>("DateEdit");
        TitleEditBase::RegisterFields(b);
        b.field("yyyyText", &DateEdit::yyyyText)
            .field("MMText", &DateEdit::MMText)
            .field("ddText", &DateEdit::ddText)
            .field("HHText", &DateEdit::HHText)
            .field("mmText", &DateEdit::mmText)
            .field("ssText", &DateEdit::ssText);
    }
    platform::registerComponent<DateItem>("DateItem")
        .field("DateText", &DateItem::DateText)
        .field("TextMask", &DateItem::TextMask)
        .field("BackColor", &DateItem::BackColor);
    // YearSelect and MonthSelect are known here through DatePicker.h, which includes both headers.
    platform::registerComponent<YearSelect>("YearSelect")
        .field("YearInputField", &YearSelect::YearInputField)
        .field("BtnUp", &YearSelect::BtnUp)
        .field("BtnDown", &YearSelect::BtnDown);
    platform::registerComponent<MonthSelect>("MonthSelect").field("MonthDropdown", &MonthSelect::MonthDropdown);
    platform::registerComponent<DatePicker>("DatePicker")
        .field("BtnShow", &DatePicker::BtnShow)
        .property("ContainerTf",
                  [](DatePicker& p, const platform::TemplateValue& v) {
                      // The member is a RectTransform while the template gives a node, so a setter
                      // converts it; an empty reference yields null instead of being dereferenced.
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
