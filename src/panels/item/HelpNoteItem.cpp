/*
 * Fills one help row from a triphelp record and a ready-made sub-code text, and registers the
 * row's fields under the names a template binds.
 */
#include "panels/item/HelpNoteItem.h"

#include "host/UserText.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"

void HelpNoteItem::BindData(const triphelp& note, const std::string& subcodes) {
    VI_ASSERT_MAIN_THREAD();
    _note = note;
    const std::string type = note.itemtype.value_or("");
    ::UserText::Show(NscText, note.nsc.value_or(""));
    ::UserText::Show(ItemNameText, note.name.value_or(""));
    ::UserText::Show(ItemTypeText, type);
    // HelpNotesDialog blanks the type once a summary exists, so the bar has to go with the word or
    // it would stay behind empty.
    if (ItemTypeBar) ItemTypeBar->setActive(!type.empty());
    ::UserText::Show(NotesText, note.notes.value_or(""));
    ::UserText::Show(CategoryText, note.categoryname.value_or(""));
    // Set even when empty, because rows are reused and would otherwise keep the previous item's
    // summary.
    if (SubcodesText) SubcodesText->setText(subcodes);
}

void HelpNoteItem::RegisterComponents() {
    platform::registerComponent<HelpNoteItem>("HelpNoteItem")
        .field("NscText", &HelpNoteItem::NscText)
        .field("ItemNameText", &HelpNoteItem::ItemNameText)
        .field("ItemTypeText", &HelpNoteItem::ItemTypeText)
        .field("ItemTypeBar", &HelpNoteItem::ItemTypeBar)
        .field("CategoryText", &HelpNoteItem::CategoryText)
        .field("NotesText", &HelpNoteItem::NotesText)
        .field("SubcodesText", &HelpNoteItem::SubcodesText);
}
