#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/ui/Text.h"

// The signature pad's overlay over the user settings: drawing mode (the hint and the Clear
// button) or generated mode (the user's name written large over the white surface, which can
// still be drawn on). The surface itself is the DrawingPad below it. Main thread only.
class SignaturePad : public platform::Component {
public:
    // ---- Template fields
    platform::ui::Text* SigText = nullptr;
    platform::ui::Text* InstructionText = nullptr;
    platform::Node* SigPadClearBtn = nullptr;

    void Show(bool isDraw, const std::string& name);
    void Hide();

    static void RegisterComponents();
};
