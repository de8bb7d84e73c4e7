/*
 * Fills one row of help: BindData keeps a copy of the record and writes its values into those text
 * fields that are set, with null texts shown as empty, and NotesShown turns the stored breaks into
 * line breaks on the way.
 */
#include "scenes/trip/HelpItem.h"

#include "data/JsonModel.h"
#include "platform/Templates.h"

std::string HelpItem::NotesShown(const std::optional<std::string>& notes) {
    static const std::string kBreak = "<br/>";
    std::string shown = notes.value_or("");
    // The length test comes first, since the subtraction would wrap around on a shorter text.
    // Dropping one trailing break before the replacement turns "a<br/>b<br/>" into "a\r\nb".
    if (shown.size() >= kBreak.size() && shown.compare(shown.size() - kBreak.size(), kBreak.size(), kBreak) == 0)
        shown.resize(shown.size() - kBreak.size());
    // Two is the length of the inserted "\r\n", so the search goes on behind it.
    for (size_t at = shown.find(kBreak); at != std::string::npos; at = shown.find(kBreak, at + 2))
        shown.replace(at, kBreak.size(), "\r\n");
    return shown;
}

void HelpItem::BindData(const triphelp& help) {
    _triphelp = help;
    if (NscText) NscText->setText(help.nsc.value_or(""));
    if (ItemText) ItemText->setText(help.name.value_or(""));
    if (NotesText) NotesText->setText(NotesShown(help.notes));
    if (CategoryText) CategoryText->setText(help.categoryname.value_or(""));
    if (TypeText) TypeText->setText(help.notetypename.value_or(""));
    if (DateText) DateText->setText(JsonModel::TimeStr(help.create_dt));
}

void HelpItem::RegisterComponents() {
    platform::registerComponent<HelpItem>("HelpItem")
        .field("NscText", &HelpItem::NscText)
        .field("ItemText", &HelpItem::ItemText)
        .field("NotesText", &HelpItem::NotesText)
        .field("CategoryText", &HelpItem::CategoryText)
        .field("TypeText", &HelpItem::TypeText)
        .field("DateText", &HelpItem::DateText);
}
