#include "host/UserText.h"

namespace UserText {

void Show(platform::ui::Text* label, const std::string& text) {
    if (!label) return;
    label->setRichText(false);
    label->setText(text);
}

}  // namespace UserText
