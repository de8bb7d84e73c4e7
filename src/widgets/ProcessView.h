#pragma once
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "widgets/AlertView.h"

// A circular progress view: a radially filled image and a percentage in its middle. Values run
// from 0 up to a target of at most 100. Nothing opens it yet.
class ProcessView : public AlertView {
public:
    static constexpr float MaxProcess = 100;

    // A target from 0 to 100; others are ignored.
    void SetTargetProcess(int target);
    // Raises the current value to a non-negative floor, without redrawing.
    void SetMinProcess(int minimum);
    // A value from 0 to the target; others are ignored.
    void SetProcess(float process);
    // Adds up to the target while the current value lies between 0 and the target.
    void ProcessAdd(int add) { ProcessAdd(static_cast<float>(add)); }
    void ProcessAdd(float add);
    bool EndableAdd() const { return _currentProcess < _targetProcess; }

    float currentProcess() const { return _currentProcess; }
    float targetProcess() const { return _targetProcess; }

private:
    void redraw();
    // Found when first needed, so the view works with any template that has them.
    platform::ui::Image* processImage();
    platform::ui::Text* indicator();

    platform::ui::Image* _processImage = nullptr;
    platform::ui::Text* _indicator = nullptr;
    float _currentProcess = 0;
    float _targetProcess = 100;
};
