/*
 * Hands the options text to itemOption::FromOptionsText with a log label, such as "template item
 * 12 of template 3".
 */
#include "data/inspectionobjectEx.h"

#include <string>

void inspectionobjectEx::FixedOptions() {
    itemOptions = itemOption::FromOptionsText(
        options, "template item " + (itemid ? std::to_string(*itemid) : std::string("null")) + " of template " +
                     (templateid ? std::to_string(*templateid) : std::string("null")));
}
