/*
 * Turns a plain template row into one with usable options: the constructor copies the row, then
 * FixedOptions parses its options text or falls back to defaults. After FixedOptions returns
 * normally, templateOptions holds a value.
 */
#include "data/inspection_templateEx.h"

#include <exception>
#include <string>

#include "data/FileTool.h"
#include "data/ModelCopy.h"

namespace {

// What a template without options means: items start unchecked and a location is required.
templateOption defaultTemplateOption() {
    templateOption option;
    option.checkoption = Forced_no_check;
    option.requiredlocation = "Y";
    return option;
}

}  // namespace

inspection_templateEx::inspection_templateEx(const inspection_template& temp) {
    ModelCopy::CopyProperty(temp, *this, true);
    // Has to follow the copy, because it reads the options text and templateid that the copy fills
    // in.
    FixedOptions();
}

void inspection_templateEx::FixedOptions() {
    if (!options || options->empty()) {
        templateOptions = defaultTemplateOption();
        return;
    }
    try {
        templateOptions = JsonModel::Parse<templateOption>(*options);
    } catch (const std::exception& e) {
        // The id may be missing, so the log then says "null" instead of reading an empty optional.
        FileTool::FileLog("options of template " + (templateid ? std::to_string(*templateid) : std::string("null")) +
                              " unreadable, defaults used: " + e.what(),
                          VarnuEnum::LogLevel::Error);
        templateOptions = defaultTemplateOption();
    }
}
