/*
 * Both functions end in one null-checked setter that switches markup off before the text goes in.
 */
#include "host/UserText.h"

#include "platform/ui/TextMetrics.h"

namespace UserText {

void Show(platform::ui::Text* label, const std::string& text) {
    if (!label) return;
    label->setRichText(false);
    label->setText(text);
}

void ShowWithoutMarkup(platform::ui::Text* label, const std::string& text) {
    Show(label, platform::ui::stripRichText(text));
}

}  // namespace UserText
