#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "data/QorVar.h"
#include "host/CellBase.h"
#include "host/CellManager.h"
#include "host/HostHooks.h"

using namespace platform;
using namespace host_testing;

namespace {

struct TestCell : CellBase {};

// Two scenes, a persistent host with its parking element, and the host's idea of the current
// scene: the loaded one.
struct CellManagerTest : ::testing::Test {
    HostFixtureResources resources;
    Engine engine;
    FrameStepper step{engine};
    Node* parking = nullptr;
    std::string current;

    void SetUp() override {
        registerComponent<TestCell>("TestCell");
        Node& host = createNode("Host");
        host.persistAcrossScenes();
        parking = &createNode("CacheObj", &host);
        HostHooks::cacheObjRoot = [this] { return parking; };
        QorVar::currentSceneName = [this] { return current; };
    }
    void TearDown() override {
        HostHooks::cacheObjRoot = nullptr;
        QorVar::currentSceneName = nullptr;
    }
    // Enters a scene as the scene base does: loaded, made current, its pool made.
    void enter(const std::string& scene, const std::string& asName) {
        CellManager::ReleaseSceneManager();
        loadScene(scene);
        step.frames(1);
        current = asName;
        CellManager::RefreshSceneManager();
    }
    // The list protocol: take a row, put it in the list, mark it used.
    CellBase* take(const std::string& identifier, Node* list) {
        CellBase* cell = CellBase::InitWithIdentifier(identifier, "Rows/TestRow");
        if (!cell) return nullptr;
        cell->node().setParent(list);
        cell->node().setActive(true);
        cell->IsUsing(true);
        return cell;
    }
    Node* list() const { return engine.roots().back()->findChild("Canvas"); }
    // A unique name per test, as the pools live for the whole process.
    static std::string scene(const std::string& base) {
        return base + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
};

TEST_F(CellManagerTest, ARowIsMadeOnceAndHandedOutWhileItIsFree) {
    enter("Plain", scene("Reports"));
    CellBase* first = CellBase::InitWithIdentifier("cellReportItem", "Rows/TestRow");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->CellIdentifier(), "cellReportItem");
    EXPECT_FALSE(first->IsUsing());
    // Asked again before it is marked used: the same row.
    EXPECT_EQ(CellBase::InitWithIdentifier("cellReportItem", "Rows/TestRow"), first);
    first->IsUsing(true);
    CellBase* second = CellBase::InitWithIdentifier("cellReportItem", "Rows/TestRow");
    EXPECT_NE(second, first);
    // Another kind of row has a list of its own.
    second->IsUsing(true);
    CellBase* note = CellBase::InitWithIdentifier("cellHistoryNotesItem", "Rows/TestRow");
    EXPECT_NE(note, first);
    EXPECT_NE(note, second);
    EXPECT_EQ(CellManager::InitWithIdentifier("cellHistoryNotesItem"), note);
    EXPECT_EQ(CellManager::InitWithIdentifier("cellReportItem"), nullptr);  // both in use

    // A template without a row component gives no row.
    testing_support::LogCapture log;
    EXPECT_EQ(CellBase::InitWithIdentifier("broken", "Rows/NoCell"), nullptr);
    EXPECT_EQ(CellBase::InitWithIdentifier("broken", "Rows/Missing"), nullptr);
}

TEST_F(CellManagerTest, WithoutACurrentSceneRowsAreNotPooled) {
    CellBase* a = CellBase::InitWithIdentifier("cellReportItem", "Rows/TestRow");
    CellBase* b = CellBase::InitWithIdentifier("cellReportItem", "Rows/TestRow");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(CellManager::InitWithIdentifier("cellReportItem"), nullptr);
    CellManager::ReleaseSceneManager();  // nothing to park
    EXPECT_EQ(parking->childCount(), 0u);
}

TEST_F(CellManagerTest, RowsAreParkedOnLeavingAndReusedOnTheNextVisit) {
    const std::string reports = scene("Reports"), trip = scene("Trip");
    enter("Plain", reports);
    std::vector<CellBase*> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(take("cellReportItem", list()));
    ASSERT_EQ(list()->childCount(), 3u);

    // Away: the rows wait under the host, free and inactive, while another scene pools its own.
    enter("Other", trip);
    ASSERT_EQ(parking->childCount(), 3u);
    for (CellBase* r : rows) {
        EXPECT_EQ(r->node().parent(), parking);
        EXPECT_FALSE(r->IsUsing());
        EXPECT_FALSE(r->node().activeSelf());
    }
    CellBase* tripRow = take("cellReportItem", list());
    EXPECT_EQ(std::count(rows.begin(), rows.end(), tripRow), 0);

    // Back: the same row objects, in pool order, before any new one is made.
    enter("Plain", reports);
    std::vector<CellBase*> again;
    for (int i = 0; i < 4; ++i) again.push_back(take("cellReportItem", list()));
    EXPECT_EQ(std::vector<CellBase*>(again.begin(), again.begin() + 3), rows);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), again[3]), 0);
    EXPECT_EQ(list()->childCount(), 4u);
    EXPECT_EQ(parking->childCount(), 1u);  // the trip scene's row waits there now
}

TEST_F(CellManagerTest, ReleasingWithDeleteLetsTheRowsGoWithTheirScene) {
    const std::string reports = scene("Reports");
    enter("Plain", reports);
    Weak<CellBase> row(take("cellReportItem", list()));
    CellManager::ReleaseSceneManager(true);
    EXPECT_EQ(parking->childCount(), 0u);
    EXPECT_FALSE(row->IsUsing());
    EXPECT_EQ(CellManager::InitWithIdentifier("cellReportItem"), nullptr);  // no longer pooled
    loadScene("Other");
    step.frames(2);
    EXPECT_FALSE(row);

    // A pooled row that its screen destroyed drops out of the pool.
    enter("Plain", reports);
    CellBase* doomed = take("cellReportItem", list());
    doomed->IsUsing(false);
    doomed->node().destroy();
    step.frames(1);
    CellBase* fresh = take("cellReportItem", list());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->alive());
}

}  // namespace
