/*
 * Sets the row's height from its tallest living part every frame, leaving the width alone.
 */
#include "widgets/HorizontalContainerPanel.h"

#include <algorithm>

#include "platform/ui/RectTransform.h"

void HorizontalContainerPanel::update() {
    if (!UseChildrenHeight) return;
    float tallest = 0;
    auto consider = [&](const platform::Node* n) {
        if (n && n->alive()) tallest = std::max(tallest, n->rectTransform().sizeDelta().y);
    };
    // A UsedList with no usable element does not fall back to the children.
    if (!UsedList.empty()) {
        for (const platform::Node* n : UsedList) consider(n);
    } else {
        for (const platform::Node* child : node().children())
            if (std::find(IgnoreList.begin(), IgnoreList.end(), child) == IgnoreList.end()) consider(child);
    }
    if (tallest <= 0) return;
    auto& own = node().rectTransform();
    // A tallest part of 50 with a line height of 1.2 gives 60.
    own.setSizeDelta({own.sizeDelta().x, tallest * LineHeight});
}
