#include "widgets/BackPanel.h"

#include <cmath>

#include "platform/ui/RectTransform.h"

void BackPanel::update() {
    if (!BackImageRectTransform || !BacTitleRectTransform) return;
    const float w = Icon ? Icon->preferredSize(0) : 0;
    const float h = Icon ? Icon->preferredSize(1) : 0;
    const float height = BacTitleRectTransform->rectTransform().sizeDelta().y * IconFactor;
    auto& back = BackImageRectTransform->rectTransform();
    if (h == 0 && w == 0) {
        if (!FitIconHeight) return;
        back.setOffsetMin({0, back.offsetMin().y});
        back.setOffsetMax({0, back.offsetMax().y});
        back.setSizeDelta({back.sizeDelta().x, height});
        return;
    }
    // A width without a height has no aspect ratio: the back image stays as it is.
    const float aspect = w / h;
    if (!std::isfinite(aspect)) return;
    back.setSizeDelta({aspect * height, height});
}
