/*
 * Makes the settings panels known to the template reader and fills the main menu's two static
 * hooks that open them. Each hook looks up the panel component on the node the menu holds, does
 * nothing when the node, the component or the user row is missing, and otherwise shows the panel
 * with the row's address.
 */
#include "scenes/settings/SettingsComponents.h"

#include <any>
#include <functional>
#include <utility>

#include "scenes/settings/DrawingPad.h"
#include "scenes/settings/PasswordSettingControl.h"
#include "scenes/login/SceneIndex.h"
#include "scenes/settings/SignaturePad.h"
#include "scenes/settings/UserSettingControl.h"

void RegisterSettingsComponents() {
    DrawingPad::RegisterComponents();
    SignaturePad::RegisterComponents();
    UserSettingControl::RegisterComponents();
    PasswordSettingControl::RegisterComponents();

    // The menu opens the panels it lays out; the row handed in is the menu's own, so a save
    // changes what the menu holds.
    SceneIndex::OpenUserSettings = [](SceneIndex& scene) {
        auto* panel = scene.UserSettingControl ? scene.UserSettingControl->getComponent<UserSettingControl>() : nullptr;
        if (!panel || !scene._user) return;
        // The panel keeps this address without owning it, so the menu's row must stay where it is
        // while the panel uses it.
        panel->Show({{"user", std::any(&*scene._user)}}, scene._user->fdigitalsignature.value_or(""), nullptr);
    };
    SceneIndex::OpenPasswordPanel = [](SceneIndex& scene, std::function<void()> changed) {
        auto* panel =
            scene.PasswordSettingControl ? scene.PasswordSettingControl->getComponent<PasswordSettingControl>() : nullptr;
        if (!panel || !scene._user) return;
        panel->Show({{"user", std::any(&*scene._user)}}, std::move(changed));
    };
}
