#pragma once
#include <optional>
#include <string>

#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/Signal.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

// The host's progress bar: a slider with a text line, a help line and a cancel button. The
// synchronisation and the login scene drive it; the host only holds its node and stacks it.
// Main thread only.
class ProcessBar : public platform::Component {
public:
    platform::ui::Slider* ProcessSlider = nullptr;
    platform::ui::Text* Processtext = nullptr;
    platform::ui::Text* HelpText = nullptr;
    platform::ui::Button* CancelBtn = nullptr;
    // The callers pick the text's form with these and clear them when they hide the bar; the
    // bar never resets them. Percent wins when both are on.
    bool usePercent = false;
    bool showTotal = false;
    bool _autoIncrement = false;
    bool _autoPoint = false;
    int pointNum = 0;
    int pointScale = 0;
    std::string _description;
    // Installed by the synchronisation's progress set-up; the troubleshooting entry runs it too.
    VeskCallBack::CallBackFunction _cancelFuction;
    // Emitted with each help text set, in order, even when several are set in one frame.
    platform::Signal<const std::string&> helpTextChanged;

    // A missing value only shows the description; an empty description or help text keeps the
    // one shown.
    void SetProcess(std::optional<float> process, const std::string& description = "",
                    const std::string& helpText = "");

    bool AutoIncrement() const { return _autoIncrement; }
    // A change restarts the bar at 0 of 100.
    void AutoIncrement(bool value);
    bool AutoPoint() const { return _autoPoint; }
    void AutoPoint(bool value);
    const std::string& Description() const { return _description; }
    // A change rebuilds the bar text at the current value.
    void Description(const std::string& value);

    // Shown exactly while it is non-empty.
    void SetHelpText(const std::string& helpText);
    // Hiding also stops the auto-increment, without resetting the bar; showing does not restart it.
    void show(bool show);
    void ShowCancelBtn(bool show);

    // A number as the bar shows it after its description: the shortest form that reads back
    // as the same float ("3", "2.5").
    static std::string NumberText(float value);

protected:
    void awake() override;
    void lateUpdate() override;

private:
    void cancelClicked();
    platform::ScopedConnection cancelClick_;
};
