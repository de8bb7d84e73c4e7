/*
 * Keeps a current value and a target, and shows the current one as a whole percentage and as the
 * fill of an image. SetProcess and ProcessAdd end in redraw(), while SetTargetProcess and
 * SetMinProcess only store, so their effect appears at the next redraw.
 */
#include "widgets/ProcessView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Node.h"

platform::ui::Image* ProcessView::processImage() {
    // A failed lookup leaves the pointer null, so the search runs again on the next call; once
    // found, the component is reused.
    if (!_processImage)
        if (platform::Node* n = node().find("circleProcessBar/process"))
            _processImage = n->getComponent<platform::ui::Image>();
    return _processImage;
}

platform::ui::Text* ProcessView::indicator() {
    if (!_indicator)
        if (platform::Node* n = node().find("circleProcessBar/indicator"))
            _indicator = n->getComponent<platform::ui::Text>();
    return _indicator;
}

void ProcessView::SetTargetProcess(int target) {
    if (target < 0 || target > MaxProcess) return;
    _targetProcess = static_cast<float>(target);
}

void ProcessView::SetMinProcess(int minimum) {
    if (minimum < 0) return;
    _currentProcess = std::max(_currentProcess, static_cast<float>(minimum));
}

void ProcessView::SetProcess(float process) {
    if (process < 0 || process > _targetProcess) return;
    _currentProcess = process;
    redraw();
}

void ProcessView::ProcessAdd(float add) {
    if (_currentProcess < 0 || _currentProcess > _targetProcess) return;
    // The sum is capped, not refused: 95 plus 10 with a target of 100 gives 100.
    _currentProcess = std::min(_currentProcess + add, _targetProcess);
    redraw();
}

void ProcessView::redraw() {
    // The text drops the fraction but the fill keeps it: 99.9 reads 99% with a fill of 0.999. The
    // fill is measured against MaxProcess, not the target, so reaching a target of 50 fills half.
    if (platform::ui::Text* t = indicator())
        t->setText(std::to_string(static_cast<long long>(std::trunc(_currentProcess))) + "%");
    if (platform::ui::Image* i = processImage()) i->setFillAmount(_currentProcess / MaxProcess);
}
