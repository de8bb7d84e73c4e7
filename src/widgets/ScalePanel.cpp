#include "widgets/ScalePanel.h"

#include "platform/ui/RectTransform.h"

void ScalePanel::awake() {
    if (!RectTransform) RectTransform = &node();
    auto& r = RectTransform->rectTransform();
    // A ratio of 0 would make the height infinite: the element keeps its size then.
    if (ScaleW_H == 0) return;
    r.setSizeDelta({r.sizeDelta().x, r.width() / ScaleW_H});
}
