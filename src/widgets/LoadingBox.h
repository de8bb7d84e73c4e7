#pragma once
#include <string>

#include "host/MyScrollRect.h"
#include "platform/ui/Text.h"
#include "widgets/AlertView.h"

// A box with a title and a growing message log in a scroll view that follows its last line.
// Nothing opens it yet.
class LoadingBox : public AlertView {
public:
    MyScrollRect* LoadingBoxScrollRect = nullptr;
    platform::ui::Text* BoxTitle = nullptr;
    platform::ui::Text* MessageText = nullptr;

    // Appends message as a line (isNew: as the only line); with loop the last line is replaced
    // instead, so a step can report its progress in place. An empty title keeps the shown one.
    void BindLoadBoxData(const std::string& title, const std::string& message, bool isNew, bool loop);

    // The log without its last line: up to and including its second-to-last line break.
    static std::string WithoutLastLine(const std::string& text);

protected:
    void start() override;
};
