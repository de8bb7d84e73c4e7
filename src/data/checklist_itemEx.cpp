/*
 * Extends a plain checklist item with its parsed options.
 */
#include "data/checklist_itemEx.h"

#include <string>

#include "data/ModelCopy.h"

checklist_itemEx::checklist_itemEx(const checklist_item& temp) {
    ModelCopy::CopyProperty(temp, *this, true);
    // Needs the copied options and itemid, so it runs last.
    FixedOptions();
}

void checklist_itemEx::FixedOptions() {
    itemOptions =
        itemOption::FromOptionsText(options, "item " + (itemid ? std::to_string(*itemid) : std::string("null")));
}
