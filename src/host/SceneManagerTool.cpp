/*
 * Moves the app between scenes by swapping navigation records. Both directions fetch the record of
 * the scene being left, build a new one for the target with the parameters copied in, and end in
 * one shared step that stores it and asks the engine for the load. The record is stored before the
 * load is requested, so that the entered scene finds its own parameters under its name. That step
 * raises the spinner, and each of its ways out lowers it again.
 */
#include "host/SceneManagerTool.h"

#include <string_view>
#include <utility>

#include "data/QorVar.h"
#include "host/CellManager.h"
#include "host/SceneBase.h"
#include "host/UnDestoryWrapper.h"
#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"

namespace SceneManagerTool {
namespace {

// The last steps shared by both directions: the record goes in, the spinner shows, the rows
// of the scene being left are parked, and the load begins.
void arrive(const std::shared_ptr<SceneData>& record, const std::string& target, const std::string& scenesDir) {
    SceneDatas()[target] = record;
    UnDestoryWrapper::ShowLoading();
    CellManager::ReleaseSceneManager(false);

    const std::string path = scenesDir + target;
    constexpr std::string_view engineDir = "Scenes/";
    // With the default folder "Scenes/SceneLogin" passes and "SceneLogin" is the name loaded. A
    // path shorter than the prefix simply compares unequal; nothing is thrown.
    if (path.compare(0, engineDir.size(), engineDir) != 0) {
        platform::engineLog(platform::LogType::Error,
                            "scene '" + path + "' is not under " + std::string(engineDir) + ", the only scene folder");
        UnDestoryWrapper::HideLoading(false);
        return;
    }
    const std::string name = path.substr(engineDir.size());
    // The name is captured by value because the callback can run after this function has returned.
    platform::loadScene(name, [name](bool loaded) {
        if (loaded) {
            UnDestoryWrapper::HideLoading(true);
            return;
        }
        // No template (the engine has logged why), or a later navigation in the same frame took
        // its place. Without this the spinner this navigation raised would stay for good.
        platform::engineLog(platform::LogType::Warning, "navigation to '" + name + "' loaded no scene");
        UnDestoryWrapper::HideLoading(false);
    });
}

std::string activeScene() { return platform::activeSceneName(); }

}  // namespace

std::map<std::string, std::shared_ptr<SceneData>>& SceneDatas() {
    static std::map<std::string, std::shared_ptr<SceneData>> records;
    return records;
}

std::shared_ptr<SceneData> GetNavigateDatas(const std::string& sceneName) {
    VI_ASSERT_MAIN_THREAD();
    auto& records = SceneDatas();
    // An entry that holds a null pointer counts as missing and is replaced, so the result is never
    // null.
    if (auto it = records.find(sceneName); it != records.end() && it->second) return it->second;
    auto record = std::make_shared<SceneData>();
    record->SceneName = sceneName;
    records[sceneName] = record;
    return record;
}

void NavigateToScence(const std::string& sceneName, const std::string& defaultScenesDir,
                      const std::string& defaultSceneName) {
    VI_ASSERT_MAIN_THREAD();
    const std::shared_ptr<SceneData> current = GetNavigateDatas(activeScene());
    auto record = std::make_shared<SceneData>();
    record->PreSceneName = current->SceneName;
    std::string target;
    // Without a target the default scene is entered and the next parameters are not passed on.
    if (sceneName.empty()) {
        target = defaultSceneName;
    } else {
        target = sceneName;
        for (const auto& [key, value] : current->NextParams)
            record->SetReceiceData(key, current->GetNextNavigationData(key));
    }
    record->SceneName = target;
    arrive(record, target, defaultScenesDir);
}

void BackPreScence() {
    VI_ASSERT_MAIN_THREAD();
    // ViewWillBack has to run before the overload below copies BackParams; anything set later
    // would not reach the predecessor.
    if (UnDestoryWrapper* host = QorVar::unDestoryWrapper)
        if (auto* scene = dynamic_cast<SceneBase*>(host->CurrentScene.get())) scene->ViewWillBack();
    BackPreScence(activeScene(), DefaultScenesDir, DefaultSceneName);
}

void BackPreScence(const std::string& sceneName, const std::string& defaultScenesDir,
                   const std::string& defaultSceneName) {
    VI_ASSERT_MAIN_THREAD();
    const std::string leaving = sceneName.empty() ? activeScene() : sceneName;
    const std::shared_ptr<SceneData> left = GetNavigateDatas(leaving);
    const std::string pre = left->PreSceneName;

    auto record = std::make_shared<SceneData>();
    record->NextSceneName = leaving;
    std::string target;
    if (pre.empty()) {
        target = defaultSceneName;
    } else {
        target = pre;
        // After A, B and C in turn, Back from C gives B a new record with predecessor A and
        // NextSceneName C. Without this line the following Back from B would go to the default
        // scene.
        record->PreSceneName = GetNavigateDatas(pre)->PreSceneName;
        for (const auto& [key, value] : left->BackParams) record->SetReceiceData(key, left->GetPreNavigationData(key));
    }
    record->SceneName = target;
    arrive(record, target, defaultScenesDir);
}

}  // namespace SceneManagerTool
