/*
 * Registers the three item panel component types by calling each one's own registration function
 * in turn.
 */
#include "panels/item/ItemPanelComponents.h"

#include "panels/item/ItemDetailControl.h"
#include "panels/item/NewNoteControl.h"
#include "panels/item/SubCodeDataItem.h"

void RegisterItemPanelComponents() {
    ItemDetailControl::RegisterComponents();
    SubCodeDataItem::RegisterComponents();
    NewNoteControl::RegisterComponents();
}
