#pragma once
// A label's short fade-in, played each time the label shows something new: play() starts it
// again from transparent, whatever it was doing. It fades the graphic on its own node.
#include "platform/Component.h"

namespace platform::ui {

class LabelFade : public Component {
public:
    void play();
    int plays() const { return plays_; }
    bool playing() const { return elapsed_ < duration; }
    float duration = 0.3f;  // game seconds

    static void Register();

protected:
    void update() override;

private:
    float elapsed_ = 1e9f;
    int plays_ = 0;
};

}  // namespace platform::ui
