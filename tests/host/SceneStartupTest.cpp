// The scene base's start-up step: host, platform scaling, safe-area offset, navigation record,
// seed copy, and only then InitEnd.
#include <fstream>

#include "SceneTestSupport.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiDriver.h"

namespace {

// Distance from the parent's top edge down to the top edge of the rect. The first term is how far
// the upper anchor lies below the parent's top, and offsetMax.y, counted upwards from that anchor,
// is taken off it. With a parent 1000 high, an anchor at 0.9 and an offset of -10 this gives 100 +
// 10 = 110. The node must have a parent.
float topInset(const platform::RectTransform& rect) {
    const float parentHeight = rect.node().parent()->rectTransform().height();
    return parentHeight * (1.f - rect.anchorMax().y) - rect.offsetMax().y;
}

}  // namespace

// The host's node persists across scenes, so the second load finds the same object and only moves
// its CurrentScene on to the new scene.
TEST_F(SceneTest, FirstSceneMakesAndInitialisesTheHostOnceAndLaterScenesReuseIt) {
    EXPECT_EQ(host(), nullptr);
    load("ProbeA");
    UnDestoryWrapper* first = host();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(UnDestoryWrapper::_inited);
    EXPECT_TRUE(first->node().persistent());
    EXPECT_EQ(first->CurrentScene.get(), scene());

    load("ProbeB");
    EXPECT_EQ(host(), first);
    EXPECT_EQ(first->CurrentScene.get(), scene());
    EXPECT_EQ(scene()->SceneName, "ProbeB");

    // The timed step of the initialisation ran once, on the first scene.
    const std::string log = appLogText();
    EXPECT_NE(log.find("==>method unDestoryWrapper.Init from"), std::string::npos);
    // First and last position being equal means the text occurs once. Two failed searches would be
    // equal too, which is why the line before has to find it first.
    EXPECT_EQ(log.find("unDestoryWrapper.Init"), log.rfind("unDestoryWrapper.Init"));
    EXPECT_NE(log.find("==>method InitEnd from"), std::string::npos);
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[0].scene, "ProbeA");
    EXPECT_TRUE(seen_[0].hostSet);
    EXPECT_TRUE(seen_[0].isCurrent);
    EXPECT_EQ(seen_[1].scene, "ProbeB");
}

// Android and iPhone impose 100 and 50 on both scalers. On the other platform each keeps its own
// layout, 64 for the probe scene and 100 for the host, so an expected 0 selects those two numbers
// instead.
TEST_F(SceneTest, ReferencePixelsPerUnitFollowThePlatform) {
    struct Case {
        platform::RuntimePlatform kind;
        float expected;  // 0: as laid out
    };
    for (const Case c : {Case{platform::RuntimePlatform::Android, 100}, Case{platform::RuntimePlatform::IPhone, 50},
                         Case{platform::RuntimePlatform::Other, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        platform::setRuntimePlatform(c.kind);
        // A fresh host each time, so its scaler starts as its template lays it out.
        if (host()) host()->node().destroyNow();
        // One frame passes between the old host's destruction and the next load, which then has to
        // make a new host.
        frames().frames(1);
        load("ProbeA");
        ASSERT_NE(host(), nullptr);
        const float hostLaidOut = 100;  // the host template does not set it
        EXPECT_EQ(scene()->RootScaler->referencePixelsPerUnit(), c.expected ? c.expected : 64);
        EXPECT_EQ(host()->RootScaler->referencePixelsPerUnit(), c.expected ? c.expected : hostLaidOut);
    }
    // The platform kind is set globally and SceneTest's own TearDown does not put it back, so a
    // later test would otherwise run as the last kind set.
    platform::setRuntimePlatform(platform::RuntimePlatform::Other);
}

// The offset follows the safe area's top up to a limit of 60, so 90 still gives 60. The title bar
// moves down by it and stays 150 high, and the list begins below both: with a safe top of 90 that
// is 60 + 150 = 210.
TEST_F(SceneTest, SafeAreaOffsetMovesTheOffsetBarTitleBarAndList) {
    struct Case {
        int safeTop;
        float offset;
    };
    for (const Case c : {Case{0, 0}, Case{40, 40}, Case{60, 60}, Case{90, 60}}) {
        SCOPED_TRACE(c.safeTop);
        platform::screen().setSafeArea(c.safeTop, 0);
        load("ProbeA");
        ProbeScene* s = scene();
        EXPECT_FLOAT_EQ(s->OffSetBar->rectTransform().height(), c.offset);
        const platform::RectTransform& bar = s->NavigationBar->node().rectTransform();
        EXPECT_FLOAT_EQ(topInset(bar), c.offset);
        EXPECT_FLOAT_EQ(bar.height(), 150);
        EXPECT_FLOAT_EQ(topInset(s->MainScrollRect->node().rectTransform()), c.offset + 150);
        // The list keeps its other edges.
        EXPECT_FLOAT_EQ(s->MainScrollRect->node().rectTransform().offsetMin().y, 0);
    }
}

// The safe area of 90 would give an offset of 60 in a scene with a title bar. Without one the
// offset bar collapses to 0 and the list stays 150 below the top.
TEST_F(SceneTest, SceneWithoutTitleBarGetsNoOffsetAndNoBackBinding) {
    platform::screen().setSafeArea(90, 0);
    load("ProbeBare");
    ProbeScene* s = scene();
    EXPECT_EQ(s->NavigationBar, nullptr);
    EXPECT_FLOAT_EQ(s->OffSetBar->rectTransform().height(), 0);
    EXPECT_FLOAT_EQ(topInset(s->MainScrollRect->node().rectTransform()), 150);
}

// ProbeB is reached by navigation rather than by load, so that the back button has a scene to
// return to.
TEST_F(SceneTest, TitleBarShowsTheSceneTitleAndBackRespectsTheVeto) {
    load("ProbeA");
    SceneManagerTool::NavigateToScence("ProbeB");
    frames().frames(2);
    ASSERT_EQ(platform::activeSceneName(), "ProbeB");
    EXPECT_EQ(scene()->NavigationBar->TitleLabel->text(), "ProbeB title");

    platform::ui::UiDriver ui(frames());
    // The veto makes beforExit return false. The tap must then neither change the scene nor reach
    // ViewWillBack, which is why the list of names is still empty.
    ProbeScene::veto = true;
    ui.tap("BackButton");
    frames().frames(2);
    EXPECT_EQ(platform::activeSceneName(), "ProbeB");
    EXPECT_TRUE(ProbeScene::viewWillBack.empty());

    ProbeScene::veto = false;
    ui.tap("BackButton");
    frames().frames(2);
    EXPECT_EQ(platform::activeSceneName(), "ProbeA");
    EXPECT_EQ(ProbeScene::viewWillBack, std::vector<std::string>{"ProbeB"});
}

// What the sender stores as next navigation data is what the new scene finds as received data, in
// the record filed under its name.
TEST_F(SceneTest, SceneDataIsTheRecordKeptUnderItsName) {
    load("ProbeA");
    scene()->SceneData->SetNextNavigationData("vehicleid", std::optional<int>(101));
    SceneManagerTool::NavigateToScence("ProbeB");
    frames().frames(2);
    EXPECT_EQ(scene()->SceneData.get(), SceneManagerTool::SceneDatas().at("ProbeB").get());
    // InitEnd already sees the parameters the scene received.
    ASSERT_EQ(seen_.size(), 2u);
    // The cast has to name std::optional<int>, exactly the type that was stored; std::any would
    // throw for a plain int.
    EXPECT_EQ(std::any_cast<std::optional<int>>(seen_[1].record->GetReceiceData("vehicleid")), 101);
}

TEST_F(SceneTest, InitEndWaitsForTheLastSeedFileFetchedByAddress) {
    // A package reachable only by address: every missing seed file is fetched, here in 3 and
    // 6 frames.
    platform::setPackagedFilesPath("https://package.invalid/");
    setSeedList("pdf/a.pdf,pdf/b.pdf");
    UnDestoryWrapper::fileDownload = [](std::string url, std::string path, std::shared_ptr<bool> ok) {
        // The inner lambda holds its own copies because the routine goes on in later frames, after
        // the call that made it has returned.
        return platform::routineOf([url, path, ok]() -> platform::Routine {
            for (int i = 0; i < (url.find("b.pdf") != std::string::npos ? 6 : 3); ++i) co_await platform::nextFrame();
            std::ofstream(path) << "pdf";
            *ok = true;
        });
    };
    platform::loadScene("ProbeA");
    frames().frames(1);
    const int64_t loadedAt = platform::time().frame();
    EXPECT_TRUE(seen_.empty());
    // Five frames after the load call a.pdf, which takes 3, has had time to arrive while b.pdf,
    // which takes 6, has not. InitEnd must still be waiting here, or it would be following the
    // first file instead of the last.
    frames().frames(4);
    EXPECT_TRUE(seen_.empty());
    frames().frames(4);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_GE(seen_[0].frame, loadedAt + 6);
    EXPECT_TRUE(std::filesystem::exists(root() + "pdf/b.pdf"));
    EXPECT_EQ(AppTool::GetInt("IsAsync"), -1);
}

TEST_F(SceneTest, InitEndRunsInTheLoadFrameAfterEveryOtherStartUpStep) {
    platform::setRuntimePlatform(platform::RuntimePlatform::Android);
    platform::screen().setSafeArea(90, 0);
    // The record is filled before the scene exists, under the name the scene will look it up by.
    SceneManagerTool::GetNavigateDatas("ProbeA")->SetReceiceData("inspectionid", std::string("-1"));
    platform::loadScene("ProbeA");
    frames().frames(1);
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // would skip it.
    platform::setRuntimePlatform(platform::RuntimePlatform::Other);
    ASSERT_EQ(seen_.size(), 1u);
    const ProbeScene::Seen& at = seen_[0];
    // Only one frame has run, so equal numbers mean that InitEnd was called within the load frame
    // and not put off to a later one.
    EXPECT_EQ(at.frame, platform::time().frame());
    EXPECT_TRUE(at.hostSet);
    EXPECT_TRUE(at.isCurrent);
    EXPECT_EQ(at.pixelsPerUnit, 100);
    EXPECT_TRUE(at.poolReady);
    EXPECT_FLOAT_EQ(at.offsetBarHeight, 60);
    ASSERT_TRUE(at.record);
    EXPECT_EQ(std::any_cast<std::string>(at.record->GetReceiceData("inspectionid")), "-1");
}

TEST_F(SceneTest, SceneLeftBeforeItsSeedCopyEndedNeverStarts) {
    load("ProbeA");
    // Drops ProbeA's entry, so that the single entry expected at the end can only come from a
    // later scene.
    seen_.clear();
    platform::setPackagedFilesPath("https://package.invalid/");
    setSeedList("pdf/slow.pdf");
    UnDestoryWrapper::fileDownload = [](std::string, std::string path, std::shared_ptr<bool> ok) {
        return platform::routineOf([path, ok]() -> platform::Routine {
            co_await platform::seconds(1);
            std::ofstream(path) << "pdf";
            *ok = true;
        });
    };
    platform::loadScene("ProbeB");
    frames().frames(2);
    // The download already under way has its own routine and is not stopped by this. The reset and
    // the empty list below leave ProbeC nothing to fetch.
    UnDestoryWrapper::fileDownload = nullptr;
    setSeedList("");
    platform::loadScene("ProbeC");
    // Two seconds outlast the one-second download, so a start of ProbeB caused by its late end
    // would show up in seen_.
    frames().seconds(2);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].scene, "ProbeC");
}
