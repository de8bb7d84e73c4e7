#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/CellBase.h"
#include "platform/Object.h"

// One scene's pool of list rows: per identifier, the rows in the order they were added.
class SceneCellManager {
public:
    virtual ~SceneCellManager() = default;
    virtual std::string SceneName() const { return sceneName_; }
    virtual void SceneName(const std::string& name) { sceneName_ = name; }

    // Rows are held weakly: a row destroyed by its screen simply drops out of its pool.
    std::map<std::string, std::vector<platform::Weak<CellBase>>> CellsPool;

private:
    std::string sceneName_;
};

// The pools of list rows, one per scene name, for the life of the process. When the app leaves
// a scene its rows are parked under the host, so the next visit of that scene gets the same
// row objects back instead of building new ones. The current scene is the one the host names
// (QorVar::currentSceneName); without one, nothing is pooled. Main thread only.
namespace CellManager {

// Every pool made so far; pools are never removed.
std::vector<std::unique_ptr<SceneCellManager>>& SceneCellManagers();

// The first free row, in pool order, of the current scene's list for the identifier; null when
// there is no current scene, no pool for it, no list for the identifier or no free row.
CellBase* InitWithIdentifier(const std::string& identifier);
// Appends the row to the current scene's list for the identifier; nothing without a current
// scene or a pool for it.
void AddCellWithIdentifier(const std::string& identifier, CellBase* cell);
// Adds an empty pool for the current scene when it has none (the scene base at start-up).
void RefreshSceneManager();
// Parks the current scene's rows before the scene is left: each goes under the host's parking
// element, free and inactive. With delete_ the rows stay where they are (and go with their
// scene) and the pool is emptied.
void ReleaseSceneManager(bool delete_ = false);

}  // namespace CellManager
