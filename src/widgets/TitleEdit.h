#pragma once
#include <optional>
#include <string>

#include "data/VeskCallBack.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "widgets/TitleEditBase.h"

// A single-line text dialog with a subtitle and an optional format check: with a pattern, a
// save is refused (and the tip turns red) until the text contains a match of it. One per
// parent, named "TitleEdit"; a tap on the background cancels.
class TitleEdit : public TitleEditBase {
public:
    void BindTitleTextData(const std::string& title, const std::string& subTitle, const std::string& text,
                           VeskCallBack::CallBackByOneString sCallBack, VeskCallBack::CallBackFunction cCallBack,
                           const std::optional<std::string>& format, const std::string& formatDesc) override;

    void _saveTitle() override;

protected:
    void awake() override;
};
