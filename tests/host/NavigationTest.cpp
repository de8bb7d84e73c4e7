// Forward and back navigation with parameters, the loading counter around scene loads, and
// the delayed Back.
#include "SceneTestSupport.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiDriver.h"

namespace {

// The cast needs the exact stored type: a std::any holding a string literal or an int would throw
// here. That is why the tests wrap text in std::string before storing it.
std::string textOf(const std::any& value) { return value.has_value() ? std::any_cast<std::string>(value) : "<null>"; }

}  // namespace

TEST(SceneDataTest, GettersGiveNullOrTheDefaultForMissingKeys) {
    SceneData record;
    EXPECT_FALSE(record.GetNextNavigationData("vehicleid").has_value());
    EXPECT_FALSE(record.GetPreNavigationData("vehicleid").has_value());
    EXPECT_EQ(textOf(record.GetReceiceData("inspectionid", std::string("-1"))), "-1");
    record.SetReceiceData("inspectionid", std::string("42"));
    // Setting a key again replaces its value, so 43 is read below and the default "-1" is no
    // longer used.
    record.SetReceiceData("inspectionid", std::string("43"));
    EXPECT_EQ(textOf(record.GetReceiceData("inspectionid", std::string("-1"))), "43");
    EXPECT_EQ(record.Action, NavigationAction::None);
}

TEST(SceneDataTest, GetNavigateDatasMakesOneRecordPerName) {
    // The records live in static storage shared by the whole run, so they are cleared before and
    // after to keep other tests' scenes out.
    SceneManagerTool::SceneDatas().clear();
    const auto first = SceneManagerTool::GetNavigateDatas("SceneTrip");
    EXPECT_EQ(first->SceneName, "SceneTrip");
    EXPECT_TRUE(first->PreSceneName.empty());
    // This compares pointers: the second call must return the same record, not an equal copy, or
    // data set through one holder would be lost to another.
    EXPECT_EQ(SceneManagerTool::GetNavigateDatas("SceneTrip"), first);
    SceneManagerTool::SceneDatas().clear();
}

TEST_F(SceneTest, ForwardHandsNextParametersAndBackHandsOnlyBackParameters) {
    // Starting at the login scene gives a chain of three, SceneLogin, ProbeA, ProbeB, so that
    // going back twice can be checked below.
    load("SceneLogin");
    scene()->NavigationTo("ProbeA");
    // NavigationTo only requests the change; the new scene is active after the next frame.
    frames().frames(1);
    ASSERT_EQ(platform::activeSceneName(), "ProbeA");

    scene()->SceneData->SetNextNavigationData("inspectionid", std::string("7"));
    scene()->SceneData->SetNextNavigationData("isreadonly", 1);
    scene()->NavigationTo("ProbeB");
    frames().frames(1);
    ASSERT_EQ(platform::activeSceneName(), "ProbeB");
    auto b = SceneManagerTool::GetNavigateDatas("ProbeB");
    EXPECT_EQ(b->PreSceneName, "ProbeA");
    EXPECT_EQ(textOf(b->GetReceiceData("inspectionid")), "7");
    EXPECT_EQ(std::any_cast<int>(b->GetReceiceData("isreadonly")), 1);
    // The sender keeps what it sent.
    EXPECT_EQ(SceneManagerTool::GetNavigateDatas("ProbeA")->NextParams.size(), 2u);

    // The probe scene hands these over when it is left by going back. The value is stored as an
    // optional<int>, so the cast further down must name that same type, not int.
    ProbeScene::backParams["ProbeB"]["vehicleid"] = std::optional<int>(103);
    SceneManagerTool::BackPreScence();
    frames().frames(1);
    ASSERT_EQ(platform::activeSceneName(), "ProbeA");
    auto a = SceneManagerTool::GetNavigateDatas("ProbeA");
    EXPECT_EQ(a, scene()->SceneData);
    // Going back must not record ProbeB as the predecessor, or the next Back would bounce between
    // A and B and never reach the root.
    EXPECT_EQ(a->PreSceneName, "SceneLogin");
    EXPECT_EQ(a->NextSceneName, "ProbeB");
    // What A received when it was first entered does not come back; only B's back parameters.
    ASSERT_EQ(a->ReceiveParams.size(), 1u);
    EXPECT_EQ(std::any_cast<std::optional<int>>(a->GetReceiceData("vehicleid")), 103);

    // Back again follows the surviving chain to the root.
    SceneManagerTool::BackPreScence();
    frames().frames(1);
    EXPECT_EQ(platform::activeSceneName(), "SceneLogin");
}

TEST_F(SceneTest, ArrivalGivesAFreshRecordEachVisit) {
    load("ProbeA");
    scene()->SceneData->SetNextNavigationData("clear", 1);
    scene()->NavigationTo("ProbeB");
    frames().frames(1);
    // B is left with entries in both maps, so its second visit would show them if its old record
    // were reused.
    scene()->SceneData->SetNextNavigationData("stale", 1);
    scene()->SceneData->SetPreNavigationData("stale", 1);
    SceneManagerTool::BackPreScence();
    frames().frames(1);
    scene()->NavigationTo("ProbeB");
    frames().frames(1);
    auto b = SceneManagerTool::GetNavigateDatas("ProbeB");
    EXPECT_TRUE(b->NextParams.empty());
    EXPECT_TRUE(b->BackParams.empty());
    EXPECT_TRUE(b->ReceiveParams.empty());  // A's next parameters were replaced by its fresh record
}

TEST_F(SceneTest, EmptyTargetAndBackWithoutPredecessorLeadToTheLoginScene) {
    load("ProbeA");
    scene()->SceneData->SetNextNavigationData("vehicleid", 5);
    scene()->NavigationTo("");
    frames().frames(1);
    ASSERT_EQ(platform::activeSceneName(), "SceneLogin");
    auto login = SceneManagerTool::GetNavigateDatas("SceneLogin");
    EXPECT_EQ(login->PreSceneName, "ProbeA");
    // The vehicleid set above is not delivered when the target name is empty, although the login
    // scene does record where it was reached from.
    EXPECT_TRUE(login->ReceiveParams.empty());

    // The first scene of a run has no predecessor: Back reloads the login scene.
    SceneManagerTool::SceneDatas().clear();
    load("ProbeB");
    SceneManagerTool::BackPreScence();
    frames().frames(1);
    EXPECT_EQ(platform::activeSceneName(), "SceneLogin");
    // The scene that was left is noted as the next one, just as in a Back with a predecessor.
    EXPECT_EQ(SceneManagerTool::GetNavigateDatas("SceneLogin")->NextSceneName, "ProbeB");
    EXPECT_TRUE(SceneManagerTool::GetNavigateDatas("SceneLogin")->PreSceneName.empty());
}

TEST_F(SceneTest, LoadingCounterIsZeroOnceTheSceneHasLoaded) {
    load("ProbeA");
    for (int i = 0; i < 3; ++i) scene()->ShowLoading();
    scene()->NavigationTo("ProbeB");
    // Three calls by the scene plus one made by NavigationTo itself. Loading then resets the count
    // to 0; merely undoing its own call would leave 3.
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 4);
    frames().frames(1);
    EXPECT_EQ(platform::activeSceneName(), "ProbeB");
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
}

TEST_F(SceneTest, NavigationToAMissingSceneKeepsTheSceneAndReleasesItsSpinner) {
    load("ProbeA");
    scene()->ShowLoading();
    scene()->NavigationTo("NoSuchScene");
    frames().frames(1);
    EXPECT_EQ(platform::activeSceneName(), "ProbeA");
    // The count goes from 1 to 2 for the attempt and back to 1. The scene stays, so the spinner it
    // asked for must stay too, and a reset to zero would be wrong here.
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 1);
}

TEST_F(SceneTest, DelayedBackIgnoresTapsForTwoSecondsThenGoesBack) {
    load("ProbeA");
    scene()->NavigationTo("ProbeB");
    frames().frames(1);
    ProbeScene* b = scene();
    auto* image = b->NavigationBar->BackButton->getComponent<platform::ui::Graphic>();
    // The scene's own BackPreScence waits before leaving, unlike SceneManagerTool::BackPreScence,
    // which takes effect on the next frame.
    b->BackPreScence();
    EXPECT_FALSE(image->raycastTarget());
    // A tap on the deaf button reaches nothing.
    scene()->NavigationBar->Backed = [] { FAIL() << "Back ran during the delay"; };
    const auto centre = b->NavigationBar->BackButton->rectTransform().screenRect().center();
    platform::ui::UiDriver(frames()).tapAt(centre);
    // 1.9 and then 0.2 seconds bracket the two-second delay, leaving room for the frames the tap
    // itself takes.
    frames().seconds(1.9);
    EXPECT_EQ(platform::activeSceneName(), "ProbeB");
    frames().seconds(0.2);
    EXPECT_EQ(platform::activeSceneName(), "ProbeA");
    // Exactly one entry means that the leaving scene was told once, and that no other scene was
    // told.
    EXPECT_EQ(ProbeScene::viewWillBack, std::vector<std::string>{"ProbeB"});
}
