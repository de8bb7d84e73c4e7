/*
 * Keeps a text log by rebuilding the whole string on each bind, then sizes the scroll content to
 * that text and scrolls it. Each bound message is closed with a line break, which the trimming of
 * the last line relies on.
 */
#include "widgets/LoadingBox.h"

#include <algorithm>

#include "data/ConstVar.h"
#include "platform/ui/RectTransform.h"

std::string LoadingBox::WithoutLastLine(const std::string& text) {
    const auto last = text.rfind('\n');
    // For a\nb\n the breaks are at 1 and 3, so a\n stays; a log of one line leaves nothing.
    if (last == std::string::npos || last == 0) return {};
    const auto secondToLast = text.rfind('\n', last - 1);
    if (secondToLast == std::string::npos) return {};
    return text.substr(0, secondToLast + 1);
}

void LoadingBox::start() {
    node().setName(std::string(ConstVar::ViewNameLoadingBox));
    auto& r = node().rectTransform();
    r.setAnchors({0, 0}, {1, 1});
    r.setOffsetMin({0, 0});
    r.setOffsetMax({0, 0});
}

void LoadingBox::BindLoadBoxData(const std::string& title, const std::string& message, bool isNew, bool loop) {
    if (BoxTitle && !title.empty()) BoxTitle->setText(title);
    if (!MessageText) return;
    std::string text = message + "\n";
    if (!isNew) {
        const std::string& before = MessageText->text();
        text = (loop ? WithoutLastLine(before) : before) + text;
    }
    MessageText->setText(std::move(text));
    if (!LoadingBoxScrollRect) return;
    if (platform::Node* content = LoadingBoxScrollRect->content()) {
        const float viewHeight = LoadingBoxScrollRect->node().rectTransform().height();
        // Never lower than the view, so a short log still fills it.
        const float height = std::max(viewHeight, MessageText->preferredHeight());
        content->rectTransform().setSizeWithCurrentAnchors(1, height);
    }
    LoadingBoxScrollRect->ScrollBottomOrCenter();
}
