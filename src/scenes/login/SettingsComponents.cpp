/*
 * Registers the drawing pad, the signature pad and both settings panels in one call, through each
 * class's own RegisterComponents.
 */
#include "scenes/login/SettingsComponents.h"

#include "scenes/login/DrawingPad.h"
#include "scenes/login/PasswordSettingControl.h"
#include "scenes/login/SignaturePad.h"
#include "scenes/login/UserSettingControl.h"

void RegisterSettingsComponents() {
    DrawingPad::RegisterComponents();
    SignaturePad::RegisterComponents();
    UserSettingControl::RegisterComponents();
    PasswordSettingControl::RegisterComponents();
}
