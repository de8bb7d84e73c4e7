// Drawn-line paths of the earlier drawing editor: path texts to points, the thinning of blend
// paths, the curve through them and its cap, lengths, and the named line end caps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <clocale>
#include <locale>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "DrawTestSupport.h"

using platform::Vec3;

namespace {

using Points = std::vector<Vec3>;

MATCHER_P(Near, expected, "") {
    return std::abs(arg.x - expected.x) < 1e-3f && std::abs(arg.y - expected.y) < 1e-3f &&
           std::abs(arg.z - expected.z) < 1e-3f;
}

struct PathGeometry : draw_testing::DrawFixture {};

TEST_F(PathGeometry, StraightLineDataIsTheLastPointThenTheOneBeforeIt) {
    const struct {
        const char* text;
        Points expected;
    } cases[] = {
        {"1|2|3|4|5|6|7|8|9", {{7, 8, 9}, {4, 5, 6}}},
        {"1|2|3", {{1, 2, 3}, {1, 2, 3}}},
        {"1|2|3|4|5", {{3, 4, 5}, {3, 4, 5}}},
        {"1|2", {}},
        // Only the numbers used are read: the bad first one is not.
        {"x|1|2|3|4|5|6", {{4, 5, 6}, {1, 2, 3}}},
        {"-0.5|+2|1e2", {{-0.5f, 2, 100}, {-0.5f, 2, 100}}},
    };
    for (const auto& c : cases) EXPECT_EQ(AppTool::GetLineStraightData(c.text), c.expected) << c.text;
    EXPECT_THROW(AppTool::GetLineStraightData("1|2|x"), std::invalid_argument);
    EXPECT_THROW(AppTool::GetLineStraightData("1|2|3|4|5|6|7|8|"), std::invalid_argument);
}

TEST_F(PathGeometry, BlendPathDropsPointsWithin50OfTheLastKeptUnlessFinalOrLineType9) {
    const std::string path = "M|0|0|0|L|10|0|0|L|100|0|0|L|101|0|0";
    EXPECT_EQ(AppTool::GetBlendPathData(path, "1"), (Points{{0, 0, 0}, {100, 0, 0}, {101, 0, 0}}));
    EXPECT_EQ(AppTool::GetBlendPathData(path, "9"), (Points{{0, 0, 0}, {10, 0, 0}, {100, 0, 0}, {101, 0, 0}}));
    // Exactly 50 away is dropped; the final point stays only when it differs from the last kept.
    EXPECT_EQ(AppTool::GetBlendPathData("0|0|0|50|0|0|0|0|0", "1"), (Points{{0, 0, 0}}));
    EXPECT_EQ(AppTool::GetBlendPathData("0|0|0|0|30|40|0|60|80", "1"), (Points{{0, 0, 0}, {0, 60, 80}}));
    // Curve commands are taken out, "|C|" and a leading "C|" alike.
    EXPECT_EQ(AppTool::GetBlendPathData("M|0|0|0|C|100|0|0|200|0|0|C|300|0|0", "1"),
              (Points{{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}}));
}

TEST_F(PathGeometry, BlendPathInputThatCannotBeReadThrowsAndNeverReadsPastTheEnd) {
    // The first point is logged and left out; the next then has nothing to follow.
    EXPECT_EQ(AppTool::GetBlendPathData("M|a|0|0", "1"), Points{});
    EXPECT_THROW(AppTool::GetBlendPathData("M|a|0|0|L|100|0|0", "1"), std::invalid_argument);
    for (const char* text : {"0|0|0|100|x|0", "0|0|0|100|0", "0|0|0|100", "1|2", ""})
        EXPECT_THROW(AppTool::GetBlendPathData(text, "1"), std::invalid_argument) << text;
}

// A locale that writes decimal commas, as a German one does.
struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(PathGeometry, NumbersAreReadAndWrittenWithAPointInEveryLocale) {
    const std::locale savedGlobal = std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // where the machine has it
    EXPECT_EQ(AppTool::GetLineStraightData("0.5|1.25|-3"), (Points{{0.5f, 1.25f, -3}, {0.5f, 1.25f, -3}}));
    EXPECT_EQ(AppTool::GetVector3Str({0.1f, -2.5f, 1e-7f}), "0.1|-2.5|1e-07");
    EXPECT_THROW(AppTool::GetLineStraightData("0,5|1|2"), std::invalid_argument);
    std::setlocale(LC_ALL, saved.c_str());
    std::locale::global(savedGlobal);
}

TEST_F(PathGeometry, PointTextReadsBackToTheSamePoint) {
    for (const Vec3 p : {Vec3{1, 2, 3}, Vec3{0.1f, 1.0f / 3, -1234.5678f}, Vec3{3.4e38f, -1e-30f, 0}}) {
        const std::string text = AppTool::GetVector3Str(p);
        EXPECT_EQ(AppTool::GetLineStraightData(text).at(0), p) << text;
    }
    EXPECT_EQ(AppTool::GetVector3Str({1, 2, 3}), "1|2|3");
    EXPECT_EQ(AppTool::Flip({1, -2, 3}), (Vec3{-1, 2, -3}));
    EXPECT_EQ(AppTool::FlipX({1, -2, 3}), (Vec3{-1, -2, 3}));
    EXPECT_EQ(AppTool::FlipY({1, -2, 3}), (Vec3{1, 2, 3}));
    EXPECT_EQ(AppTool::FlipZ({1, -2, 3}), (Vec3{1, -2, -3}));
}

TEST_F(PathGeometry, ControlPointsContinueTheEndsOrCloseTheLoop) {
    const Points open{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    EXPECT_EQ(AppTool::PathControlPointGenerator(open),
              (Points{{-10, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 20, 0}}));
    const Points closed{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}};
    EXPECT_EQ(AppTool::PathControlPointGenerator(closed),
              (Points{{10, 10, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}, {10, 0, 0}}));
    EXPECT_THROW(AppTool::PathControlPointGenerator(Points{{1, 1, 1}}), std::invalid_argument);
}

TEST_F(PathGeometry, InterpRunsFromTheSecondControlPointToTheOneBeforeTheLast) {
    const Points control{{-5, 0, 0}, {0, 0, 0}, {4, 3, 0}, {9, 9, 1}, {20, 9, 2}, {30, 0, 0}};
    EXPECT_THAT(AppTool::Interp(control, 0), Near(control[1]));
    EXPECT_THAT(AppTool::Interp(control, 1), Near(control[4]));
    // The sections meet at the inner control points.
    EXPECT_THAT(AppTool::Interp(control, 1.0f / 3), Near(control[2]));
    EXPECT_THAT(AppTool::Interp(control, 2.0f / 3), Near(control[3]));
    EXPECT_THROW(AppTool::Interp(Points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0.5f), std::invalid_argument);
}

TEST_F(PathGeometry, CurveIsSegmentPairsOrForType10AContinuousRun) {
    const Points path{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}};
    const Points pairs = AppTool::ParseBlendPathData(path, "1");
    ASSERT_EQ(pairs.size(), 120u);
    EXPECT_THAT(pairs[1], Near(path[0]));                // (p1, p0): the curve's start second
    EXPECT_THAT(pairs[118], Near(path[2]));              // the last pair ends at the path's end
    for (std::size_t k = 1; k < 60; ++k) EXPECT_EQ(pairs[2 * k + 1], pairs[2 * k - 2]) << k;

    const Points run = AppTool::ParseBlendPathData(path, "10");
    ASSERT_EQ(run.size(), 61u);
    for (std::size_t k = 0; k < 60; ++k) EXPECT_EQ(run[k], pairs[2 * k]) << k;  // p1 ... p60
    EXPECT_EQ(run[60], run[58]);                                                 // then p59
    EXPECT_THAT(run[59], Near(path[2]));

    EXPECT_THROW(AppTool::ParseBlendPathData(Points{{1, 2, 3}}, "1"), std::invalid_argument);
    EXPECT_THROW(AppTool::ParseBlendPathData(Points{}, "10"), std::invalid_argument);
}

TEST_F(PathGeometry, ACurveStopsAt30000Points) {
    Points long_path;
    for (int i = 0; i < 1000; ++i) long_path.push_back({static_cast<float>(i * 60), 0, 0});
    EXPECT_EQ(AppTool::ParseBlendPathData(long_path, "1").size(), 30000u);
    EXPECT_EQ(AppTool::ParseBlendPathData(long_path, "10").size(), 20001u);
    for (int i = 1000; i < 2000; ++i) long_path.push_back({static_cast<float>(i * 60), 0, 0});
    EXPECT_EQ(AppTool::ParseBlendPathData(long_path, "10").size(), 30000u);
    // Below the cap nothing is cut: 700 points make 14,000 pairs.
    long_path.resize(700);
    EXPECT_EQ(AppTool::ParseBlendPathData(long_path, "1").size(), 28000u);
}

TEST_F(PathGeometry, DistanceSumsConsecutivePointsAndSkipsPairsWithSomethingElse) {
    const Points points{{0, 0, 0}, {3, 4, 0}, {3, 4, 12}};
    EXPECT_FLOAT_EQ(AppTool::CalDistance(points), 17);
    EXPECT_FLOAT_EQ(AppTool::CalDistance(Points{{5, 5, 5}}), 0);
    EXPECT_FLOAT_EQ(AppTool::CalDistance(Points{}), 0);
    const std::vector<std::any> mixed{Vec3{0, 0, 0}, Vec3{3, 4, 0}, std::string("not a point"), Vec3{3, 4, 12},
                                      Vec3{3, 4, 14}};
    EXPECT_FLOAT_EQ(AppTool::CalDistance(mixed), 7);
}

TEST_F(PathGeometry, EndCapsAre64NamedCapsRegisteredOnce) {
    platform::Node& someCamera = platform::createNode("Camera3D");
    platform::lines::setCamera3D(&someCamera);
    AppTool::InitEndCap();
    EXPECT_EQ(platform::lines::camera3D(), nullptr) << "the scene has no main 3-D camera";
    ASSERT_TRUE(AppTool::_isLoadEndCap);
    ASSERT_EQ(AppTool::EndCapNames.size(), 64u);
    EXPECT_EQ(platform::lines::endCapNames(), AppTool::EndCapNames);
    EXPECT_EQ(std::vector<std::string>(AppTool::EndCapNames.begin(), AppTool::EndCapNames.begin() + 5),
              (std::vector<std::string>{"solidLine0", "solidLine_arrow_right0", "solidLine_arrow_left0",
                                        "solidLine_arrow0", "dottedline0"}));
    EXPECT_EQ(AppTool::EndCapNames[16], "solidLine1");
    EXPECT_EQ(AppTool::EndCapNames[63], "bend_dottedline_arrow3");

    // Width 4 has the suffix 1.
    const struct {
        const char* name;
        float offsetFront, offsetBack, scaleFront, scaleBack;
        bool dotted;
    } caps[] = {
        {"solidLine1", 0, 0, 0, 0, false},
        {"solidLine_arrow_right1", -3, 0, 4, 0, false},
        {"solidLine_arrow_left1", 0, -3, 0, 4, false},
        {"dottedline_arrow_right1", -2, 0, 4, 0, true},
        {"dottedline_arrow1", -2, -2, 4, 4, true},
        {"bend_solidLine_arrow_right1", 1.0f / 3, 0, -4, 0, false},
        {"bend_dottedline_arrow1", 1.0f / 3, 1.0f / 3, -4, -4, true},
        {"solidLine_arrow_right3", -5, 0, 8, 0, false},
    };
    for (const auto& c : caps) {
        const platform::lines::EndCap* cap = platform::lines::endCap(c.name);
        ASSERT_NE(cap, nullptr) << c.name;
        EXPECT_EQ(cap->type, platform::lines::EndCapType::Mirror) << c.name;
        EXPECT_FLOAT_EQ(cap->offsetFront, c.offsetFront) << c.name;
        EXPECT_FLOAT_EQ(cap->offsetBack, c.offsetBack) << c.name;
        EXPECT_FLOAT_EQ(cap->scaleFront, c.scaleFront) << c.name;
        EXPECT_FLOAT_EQ(cap->scaleBack, c.scaleBack) << c.name;
        ASSERT_TRUE(cap->lineTexture && cap->capTexture) << c.name;
        EXPECT_EQ(cap->lineTexture->name,
                  c.dotted ? "Game3D/Line/Images/OkImg_LineXX2D" : "Game3D/Line/Images/OkImg_Line2D");
        EXPECT_EQ(cap->capTexture->name, "Game3D/Line/Images/OkImg_Arrow2D");
        ASSERT_TRUE(cap->capTexture->texture) << "the arrow picture is in the resources";
    }

    AppTool::InitEndCap1();
    EXPECT_EQ(platform::lines::endCapCount(), 64u);
    EXPECT_EQ(AppTool::EndCapNames.size(), 64u);
}

TEST_F(PathGeometry, EndCapsCanBeRemovedAndRegisteredAgain) {
    AppTool::InitEndCap1();
    AppTool::DeleteEndCap("no such cap");
    AppTool::DeleteEndCap("");
    EXPECT_EQ(platform::lines::endCapCount(), 64u);

    AppTool::DeleteEndCap("dottedline2");
    EXPECT_EQ(platform::lines::endCap("dottedline2"), nullptr);
    EXPECT_EQ(AppTool::EndCapNames.size(), 63u);
    EXPECT_TRUE(AppTool::_isLoadEndCap);

    AppTool::DeleteEndCaps();
    EXPECT_FALSE(AppTool::_isLoadEndCap);
    EXPECT_TRUE(AppTool::EndCapNames.empty());
    EXPECT_EQ(platform::lines::endCapCount(), 0u);

    AppTool::InitEndCap1();
    EXPECT_EQ(platform::lines::endCapCount(), 64u);
    EXPECT_NE(platform::lines::endCap("dottedline2"), nullptr);

    // Removing the names one by one clears the flag with the last.
    const std::vector<std::string> names = AppTool::EndCapNames;
    for (const std::string& name : names) AppTool::DeleteEndCap(name);
    EXPECT_FALSE(AppTool::_isLoadEndCap);
    EXPECT_EQ(platform::lines::endCapCount(), 0u);
}

TEST_F(PathGeometry, ACapRegisteredAgainUnderItsNameIsStoredAsGiven) {
    platform::lines::setEndCap({"solidLine0", platform::lines::EndCapType::Front, 7, 7, 7, 7, nullptr, nullptr});
    AppTool::InitEndCap1();
    EXPECT_EQ(platform::lines::endCapCount(), 64u);
    EXPECT_FLOAT_EQ(platform::lines::endCap("solidLine0")->offsetFront, 0);
    EXPECT_EQ(platform::lines::endCap("solidLine0")->type, platform::lines::EndCapType::Mirror);
}

}  // namespace
