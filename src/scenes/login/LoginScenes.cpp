/*
 * Forwards to both screens' own RegisterComponents, sparing callers their headers.
 */
#include "scenes/login/LoginScenes.h"

#include "scenes/login/SceneIndex.h"
#include "scenes/login/SceneLogin.h"

void RegisterLoginScenes() {
    SceneLogin::RegisterComponents();
    SceneIndex::RegisterComponents();
}
