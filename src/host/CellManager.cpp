/*
 * Reuses list rows per scene. A request goes through CellBase::InitWithIdentifier, which first
 * looks for a free row in the current scene's pool and otherwise builds one from the template and
 * registers it. RefreshSceneManager has to run for a scene before its rows can be pooled, and
 * ReleaseSceneManager frees them while that scene is still the current one, since every lookup
 * goes by the current scene name.
 */
#include "host/CellManager.h"

#include "data/QorVar.h"
#include "host/HostHooks.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"

namespace CellManager {
namespace {

// The hook may be unset; the empty name then stands for "no current scene" and turns pooling off.
std::string currentSceneName() { return QorVar::currentSceneName ? QorVar::currentSceneName() : std::string(); }

SceneCellManager* currentPool() {
    const std::string scene = currentSceneName();
    if (scene.empty()) return nullptr;
    for (const auto& pool : SceneCellManagers())
        if (pool->SceneName() == scene) return pool.get();
    return nullptr;
}

}  // namespace

std::vector<std::unique_ptr<SceneCellManager>>& SceneCellManagers() {
    static std::vector<std::unique_ptr<SceneCellManager>> pools;
    return pools;
}

CellBase* InitWithIdentifier(const std::string& identifier) {
    VI_ASSERT_MAIN_THREAD();
    SceneCellManager* pool = currentPool();
    if (!pool) return nullptr;
    // Uses find because indexing the map would add an empty list for every identifier asked about.
    auto it = pool->CellsPool.find(identifier);
    if (it == pool->CellsPool.end()) return nullptr;
    // Weak entries of destroyed rows give null and are skipped. The row found is not marked, so
    // two calls with no IsUsing(true) between them return the same row.
    for (const auto& row : it->second)
        if (CellBase* cell = row.get(); cell && !cell->IsUsing()) return cell;
    return nullptr;
}

void AddCellWithIdentifier(const std::string& identifier, CellBase* cell) {
    VI_ASSERT_MAIN_THREAD();
    SceneCellManager* pool = currentPool();
    if (!pool || !cell) return;
    auto& rows = pool->CellsPool[identifier];
    // Rows destroyed since (a screen may destroy its list) leave their places free.
    std::erase_if(rows, [](const platform::Weak<CellBase>& row) { return !row; });
    rows.emplace_back(cell);
}

void RefreshSceneManager() {
    VI_ASSERT_MAIN_THREAD();
    const std::string scene = currentSceneName();
    // One pool per name is the rule, because currentPool stops at the first match and would never
    // reach a second.
    if (scene.empty() || currentPool()) return;
    auto pool = std::make_unique<SceneCellManager>();
    pool->SceneName(scene);
    SceneCellManagers().push_back(std::move(pool));
}

void ReleaseSceneManager(bool delete_) {
    VI_ASSERT_MAIN_THREAD();
    SceneCellManager* pool = currentPool();
    if (!pool) return;
    // Null when deleting, and possibly null from the host; the rows then keep their parent but are
    // still freed and hidden.
    platform::Node* parking = delete_ ? nullptr : HostHooks::CacheObjRoot();
    for (auto& [identifier, rows] : pool->CellsPool)
        for (const auto& row : rows) {
            CellBase* cell = row.get();
            if (!cell) continue;
            if (parking) cell->node().setParent(parking);
            cell->IsUsing(false);
            cell->node().setActive(false);
        }
    // Empties the map after the loop that walks it. This drops the weak references and destroys no
    // row.
    if (delete_) pool->CellsPool.clear();
}

}  // namespace CellManager

CellBase* CellBase::InitWithIdentifier(const std::string& identifier, const std::string& defaultPath) {
    // A reused row keeps the parent and active state it was left with, so one that was parked
    // comes back inactive under the parking element.
    if (CellBase* free = CellManager::InitWithIdentifier(identifier)) return free;
    platform::Node* row = platform::instantiate(defaultPath);
    if (!row) return nullptr;
    CellBase* cell = row->getComponent<CellBase>();
    if (!cell) {
        platform::engineLog(platform::LogType::Error, "The row template " + defaultPath + " has no CellBase on its root");
        // Removes the unusable instance at once, so a failed request leaves no stray root in the
        // scene.
        row->destroyNow();
        return nullptr;
    }
    cell->CellIdentifier(identifier);
    cell->IsUsing(false);
    // Comes after the identifier and the free state are set, so the pool receives a finished row.
    CellManager::AddCellWithIdentifier(identifier, cell);
    return cell;
}
