#pragma once
#include <map>
#include <memory>
#include <string>

#include "host/SceneData.h"

// The navigator: scenes are loaded one at a time by name, each load replacing the previous
// scene. It keeps one navigation record per scene name, decides where Back goes, and hands
// parameters forward (NextParams of the scene left become ReceiveParams of the scene entered)
// and back (BackParams likewise). The root of navigation is "SceneLogin": navigation without a
// target, and Back from a scene without a predecessor, lead there. Main thread only.
namespace SceneManagerTool {

inline constexpr const char* DefaultScenesDir = "Scenes/";
inline constexpr const char* DefaultSceneName = "SceneLogin";

// Every record so far, by scene name; for the life of the process. Records are replaced by
// later arrivals, never removed.
std::map<std::string, std::shared_ptr<SceneData>>& SceneDatas();

// The record of that name; a new empty one (with SceneName set) is stored when there is none.
std::shared_ptr<SceneData> GetNavigateDatas(const std::string& sceneName);

// Forward navigation from the active scene: the target gets a fresh record whose predecessor
// is the active scene and whose received parameters are the active scene's next parameters.
// The loading counter goes up now and back to 0 once the scene has loaded.
void NavigateToScence(const std::string& sceneName, const std::string& defaultScenesDir = DefaultScenesDir,
                      const std::string& defaultSceneName = DefaultSceneName);

// Back from the current scene: its ViewWillBack runs first (the place to set back
// parameters), then Back from the active scene.
void BackPreScence();
// Back from the named scene (the active one when empty): its predecessor gets a fresh record
// with the left scene's back parameters, keeping the chain further back.
void BackPreScence(const std::string& sceneName, const std::string& defaultScenesDir = DefaultScenesDir,
                   const std::string& defaultSceneName = DefaultSceneName);

}  // namespace SceneManagerTool
