/*
 * Checks the height in update and corrects it in lateUpdate, with shouldRelayout carrying the
 * answer between them.
 */
#include "widgets/AutoHeight.h"

#include "platform/ui/RectTransform.h"

void AutoHeight::awake() {
    // With a parent from the template no layout group is looked up; a missing group counts as
    // padding 0.
    if (ParentRectTransform) {
        if (!RectTransform) RectTransform = &node();
        return;
    }
    RectTransform = &node();
    ParentRectTransform = node().parent();
    if (ParentRectTransform) ParentVerticalLayoutGroup = ParentRectTransform->getComponent<platform::ui::VerticalLayoutGroup>();
}

float AutoHeight::bottomPadding() const {
    return ParentVerticalLayoutGroup ? ParentVerticalLayoutGroup->padding().bottom : 0.0f;
}

// At y -100 in a parent 800 high with padding 20 the height is -100 + 800 - 20 = 680.
float AutoHeight::targetHeight() const {
    const float y = RectTransform->rectTransform().anchoredPosition().y;
    return y + ParentRectTransform->rectTransform().height() - bottomPadding();
}

void AutoHeight::update() {
    if (!RectTransform || !ParentRectTransform) return;
    const auto& own = RectTransform->rectTransform();
    const float parentHeight = ParentRectTransform->rectTransform().height();
    // The same sum turned round: 680 + 100 + 20 = 800 needs no new layout.
    shouldRelayout = parentHeight != own.height() - own.anchoredPosition().y + bottomPadding();
}

void AutoHeight::lateUpdate() {
    if (!shouldRelayout || !RectTransform || !ParentRectTransform) return;
    auto& own = RectTransform->rectTransform();
    own.setSizeDelta({own.sizeDelta().x, targetHeight()});
}
