/*
 * Forwards to the static RegisterComponents of each panel, dialog and row type, so a caller needs
 * this one function and none of the headers above.
 */
#include "panels/item/NotesPanelComponents.h"

#include "panels/item/HelpNoteItem.h"
#include "panels/item/HelpNotesDialog.h"
#include "panels/item/MaintenanceItem.h"
#include "panels/item/MaintenanceItemsControl.h"
#include "panels/item/NoteItem.h"
#include "panels/item/NotesControl.h"

void RegisterNotesPanelComponents() {
    NoteItem::RegisterComponents();
    NotesControl::RegisterComponents();
    HelpNoteItem::RegisterComponents();
    HelpNotesDialog::RegisterComponents();
    MaintenanceItem::RegisterComponents();
    MaintenanceItemsControl::RegisterComponents();
}
