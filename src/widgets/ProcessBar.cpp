/*
 * Turns a progress value into a slider position and a line of text, with SetProcess as the common
 * path for values. lateUpdate runs two independent animations: the auto-increment feeds
 * SetProcess, and the moving dots edit the finished text. The increment has to come first, because
 * it rebuilds the text without dots.
 */
#include "widgets/ProcessBar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/MainThread.h"

std::string ProcessBar::NumberText(float value) {
    // Handled first because to_chars would spell these values "nan" and "inf".
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminating NUL, so the end comes from res.ptr.
    return std::string(buf, res.ptr);
}

void ProcessBar::awake() {
    if (CancelBtn) cancelClick_ = CancelBtn->onClick().connect([this] { cancelClicked(); });
}

void ProcessBar::cancelClicked() {
    VI_ASSERT_MAIN_THREAD();
    // A copy: the cancel may install another function while it runs.
    if (auto cancel = _cancelFuction) cancel();
}

void ProcessBar::SetProcess(std::optional<float> process, const std::string& description,
                            const std::string& helpText) {
    VI_ASSERT_MAIN_THREAD();
    if (!description.empty()) _description = description;
    // Without a value the slider and the help line stay as they are, and a help text passed along
    // is not used.
    if (!process) {
        if (Processtext) Processtext->setText(_description);
        return;
    }
    float v = *process;
    std::string text = _description;
    if (ProcessSlider) {
        // Truncated before both uses, so slider and text agree: 2.7 counts as 2.
        if (ProcessSlider->wholeNumbers()) v = std::trunc(v);
        const float max = ProcessSlider->maxValue();
        ProcessSlider->setValue(std::min(v, max));
        if (usePercent) {
            // From the value before the clamp, so a count past the maximum shows above 100 %. A
            // bar without a span shows 0 rather than an infinite percentage.
            const double percent = max != 0 ? static_cast<double>(v) / max * 100.0 : 0.0;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.2f%%", percent);
            text = _description + buf;
        } else if (showTotal) {
            text = _description + " <color='green'>" + NumberText(v) + "</color>/<color='green'>" +
                   NumberText(max) + "</color>";
        } else if (!_autoIncrement && v > 0) {
            // Zero, negative and auto-increment values leave the description standing alone.
            text = _description + NumberText(v);
        }
    }
    if (Processtext) Processtext->setText(text);
    if (HelpText) {
        if (!helpText.empty()) HelpText->setText(helpText);
        // Visibility follows the text now in the label, since an empty argument may have kept an
        // earlier one.
        HelpText->node().setActive(!HelpText->text().empty());
    }
}

void ProcessBar::AutoIncrement(bool value) {
    // Repeating the current setting must not throw a running bar back to 0.
    if (value == _autoIncrement) return;
    _autoIncrement = value;
    if (ProcessSlider) ProcessSlider->setMaxValue(100);
    SetProcess(0.0f);
}

void ProcessBar::AutoPoint(bool value) {
    if (value == _autoPoint) return;
    _autoPoint = value;
    pointNum = 0;
    pointScale = 0;
}

void ProcessBar::Description(const std::string& value) {
    if (value == _description) return;
    // Stored here because SetProcess takes an empty description as "keep", so this is the way to
    // clear it.
    _description = value;
    SetProcess(ProcessSlider ? ProcessSlider->value() : 0.0f);
}

void ProcessBar::SetHelpText(const std::string& helpText) {
    if (!HelpText) return;
    HelpText->setText(helpText);
    HelpText->node().setActive(!helpText.empty());
    // Sent only when there is a help label; SetProcess changes that label without this signal.
    helpTextChanged.emit(helpText);
}

void ProcessBar::show(bool show) {
    VI_ASSERT_MAIN_THREAD();
    node().setActive(show);
    if (!show) _autoIncrement = false;
}

void ProcessBar::ShowCancelBtn(bool show) {
    if (CancelBtn) CancelBtn->node().setActive(show);
}

void ProcessBar::lateUpdate() {
    if (_autoIncrement && ProcessSlider) {
        float next = ProcessSlider->value() + ProcessSlider->maxValue() / 100;
        // With a range of 0 to 100 the bar steps by 1 and goes from 99 back to 0, so the maximum
        // itself is not shown.
        if (next >= ProcessSlider->maxValue()) next = ProcessSlider->minValue();
        SetProcess(next);
    }
    if (!_autoPoint) return;
    if (Processtext) {
        std::string text = Processtext->text();
        while (!text.empty() && text.back() == '.') text.pop_back();
        // The old dots were stripped first, or they would pile up each frame; this also takes dots
        // that end the description. The clamp covers a pointNum set from outside, as the field is
        // public.
        text.append(static_cast<std::size_t>(std::clamp(pointNum, 0, 3)), '.');
        Processtext->setText(std::move(text));
    }
    if (pointNum > 3) {
        pointNum = 0;
        pointScale = 0;
    } else if (pointScale > 19) {
        // pointScale climbs from 0 to 20 before this branch runs, so each dot count lasts 21
        // frames, in the cycle 0, 1, 2, 3.
        pointNum = pointNum >= 3 ? 0 : pointNum + 1;
        pointScale = 0;
    } else {
        ++pointScale;
    }
}
