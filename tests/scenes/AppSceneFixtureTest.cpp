// The kit itself: a sign-in reaches the menu with the demo fleet's data on the phone, a scene
// opens with the parameters given, and the dialogs read as they show.
#include "scenes/AppSceneFixture.h"

#include <any>
#include <optional>
#include <string>

#include "host/VeskViewApi.h"

TEST_F(AppSceneFixture, SignInReachesTheMenuWithTheFleetOnThePhone) {
    ASSERT_TRUE(signIn());
    EXPECT_EQ(activeScene(), "SceneIndex");
    ASSERT_NE(currentScene(), nullptr);
    EXPECT_TRUE(currentScene()->InitEndRan());
    EXPECT_EQ(SceneBase::StoredAccount().value_or(""), "driver1");
    // The opening synchronisation brought the fleet down: the user's row and the units.
    EXPECT_EQ(sqlValue("select count(*) from t_user where faccount = 'driver1'"), "1");
    EXPECT_NE(sqlValue("select count(*) from vehicle"), "0");
    EXPECT_FALSE(server().log().forEndpoint("getsynchrodata5").empty());
}

TEST_F(AppSceneFixture, OpenSceneHandsOverTheParametersAsTheScenesReadThem) {
    std::string error_;
    const auto params = SceneOpening::ParseParams({"vehicleid=101", "flag=-2", "inspectionid=B11-0042", "note="}, error_);
    ASSERT_TRUE(params) << error_;
    ASSERT_TRUE(openScene("SceneTrip", *params));
    EXPECT_EQ(activeScene(), "SceneTrip");
    const auto& record = currentScene()->SceneData;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(SceneOpening::NavigationInt(record->GetReceiceData("vehicleid")), std::optional<int>(101));
    EXPECT_EQ(std::any_cast<int>(record->GetReceiceData("flag")), -2);
    EXPECT_EQ(SceneBase::GetValue(record->GetReceiceData("inspectionid")), "B11-0042");
    EXPECT_EQ(SceneBase::GetValue(record->GetReceiceData("note")), "");
    EXPECT_FALSE(record->GetReceiceData("absent").has_value());
    // The scene it came from keeps its own next parameters: none.
    EXPECT_TRUE(SceneManagerTool::GetNavigateDatas(record->PreSceneName)->NextParams.empty());

    EXPECT_FALSE(SceneOpening::ParseParams({"novalue"}, error_));
    EXPECT_FALSE(SceneOpening::ParseParams({"=3"}, error_));
}

TEST_F(AppSceneFixture, ToastsAndBoxesReadAsTheyShow) {
    ASSERT_TRUE(openScene("SceneTrip"));
    EXPECT_EQ(toast(), "");
    currentScene()->alert("Saved.");
    step().frames(2);
    EXPECT_EQ(toast(), "Saved.");

    bool yes = false;
    VeskViewApi::MessageBox("Leave the trip?", [&yes] { yes = true; }, &currentScene()->Root->node(), nullptr, "Yes", "No");
    step().frames(2);
    EXPECT_EQ(boxMessage(), "Leave the trip?");
    ASSERT_TRUE(answerBox("Yes"));
    step().frames(2);
    EXPECT_TRUE(yes);
}

TEST_F(AppSceneFixture, OpeningAnUnknownSceneFailsWithTheReason) {
    ASSERT_TRUE(openScene("SceneLogin"));
    std::string error;
    EXPECT_FALSE(SceneOpening::OpenScene(step(), "SceneNowhere", {}, error, std::chrono::seconds(2)));
    EXPECT_NE(error.find("SceneLogin"), std::string::npos) << error;
    EXPECT_EQ(activeScene(), "SceneLogin");
}
