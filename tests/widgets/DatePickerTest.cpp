/*
 * Opens the calendar picker on a date text, works its day cells, month list, year stepper and hour
 * slider, and checks the grid and the text given to DatePickerEnd. The text has to be set before
 * the click that opens the picker. The grid is refilled over the following frames, so tests step
 * some before they read cells, which they find by names built from the date. The result comes from
 * the shown year and month with the current day, and the selected cell is tracked apart from
 * these. The first test covers the weekday and date helpers without a picker.
 */
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "platform/Templates.h"
#include "widgets/DateItem.h"
#include "widgets/DateItemInfo.h"
#include "widgets/DatePicker.h"
#include "widgets/DateTimeTool.h"

using namespace platform;

namespace {

struct DatePickerTest : widget_testing::WidgetFixture {
    widget_testing::ResourcesAt resources{"resources"};
    Node* root = nullptr;
    // Every picker made by the fixture adds its result here, so a test with several selections
    // looks at the last entry.
    std::vector<std::string> results;

    void SetUp() override { root = &element("Root", nullptr, {0, 0}, {1000, 2000}); }
    DatePicker& make(const std::string& name, float y) {
        Node* n = instantiate("Game2D/Common/Date/DatePicker", root);
        n->setName(name);
        n->rectTransform().setAnchoredPosition({0, y});
        auto& p = *n->getComponent<DatePicker>();
        p.DatePickerEnd = [this](const std::string& t) { results.push_back(t); };
        step.frames(1);
        return p;
    }
    // The click toggles the picker, so it must be closed when this is called. Selecting a date
    // closes it, which lets a test call this again.
    void openOn(DatePicker& p, const std::string& text) {
        p._dateTimeStr = text;
        p.TriggerClick();
        step.frames(4);
    }
    // The grid as "day@row,column" of the cells, masked ones marked with a '~'.
    static std::vector<std::string> grid(const DatePicker& p) {
        std::vector<std::string> cells;
        for (Node* cell : p.DatesContainer->node().children()) {
            if (!cell->activeSelf() || cell->name().empty()) continue;
            const Vec2 at = cell->rectTransform().anchoredPosition();
            // Turns a position back into a cell: columns are 45 apart starting at x 5, rows 44
            // apart starting at y -4 and going down. A cell at (185, -4) gives column 180 / 45 = 4
            // and row 0.
            const int column = static_cast<int>((at.x - 5) / 45), row = static_cast<int>((-at.y - 4) / 44);
            auto* item = cell->getComponent<DateItem>();
            cells.push_back((item->TextMask->activeSelf() ? "~" : "") + item->DateText->text() + "@" +
                            std::to_string(row) + "," + std::to_string(column));
        }
        return cells;
    }
    static bool has(const std::vector<std::string>& cells, const std::string& cell) {
        return std::find(cells.begin(), cells.end(), cell) != cells.end();
    }
};

TEST(DateItemInfoTest, TheWeekdayRuleAndTheDateText) {
    struct Case {
        int y, m, d, weekday;
    };
    // Weekdays count from Monday as 0 to Sunday as 6. The rule also holds across year 0: 1 January
    // of year 0 is a Saturday (5), and the day before it, in year -1, is a Friday (4).
    for (const Case& c : std::vector<Case>{{2024, 1, 1, 0}, {2024, 2, 29, 3}, {2024, 3, 1, 4}, {2021, 2, 1, 0},
                                           {2023, 12, 31, 6}, {0, 1, 1, 5}, {-1, 12, 31, 4}, {2099, 12, 31, 3}})
        EXPECT_EQ(DateItemInfo::CalculateWeekDay(c.y, c.m, c.d), c.weekday) << c.y << "-" << c.m << "-" << c.d;
    DateItemInfo info(2024, 3, 5);
    EXPECT_EQ(info.getDateString(), "2024_03_05");
    EXPECT_EQ(info.WeekDay, WeekDays::Tuesday);
    // Changing the day must also renew the weekday: the 5th is a Tuesday, the 9th a Saturday.
    info.SetDay(9);
    EXPECT_EQ(info.WeekDay, WeekDays::Saturday);
    // Only whole days count: from 1 March 13:00 to 5 March 12:00 is three days and 23 hours, which
    // gives 3.
    EXPECT_EQ(DateTimeTool::GetDays(DateTime::fromParts(2024, 3, 5, 12), DateTime::fromParts(2024, 3, 1, 13)), 3);
}

TEST_F(DatePickerTest, TheGridsOfMarchAndFebruaryAndAMonthStartingOnMonday) {
    DatePicker& p = make("FromDatePicker", 0);
    EXPECT_TRUE(p.IsShow());  // closed
    openOn(p, "2024-03-05 07:09:00");
    // IsShow() is true while the calendar is closed and false while it is open, so read it the
    // other way round from its name.
    EXPECT_FALSE(p.IsShow());
    auto cells = grid(p);
    EXPECT_EQ(cells.size(), 42u);
    // 1 March 2024 is a Friday, so four days of February come first. The 31st is then cell 4 + 30
    // = 34, counted from 0, which is row 4, column 6, and April fills the last row.
    for (const char* c : {"~26@0,0", "~29@0,3", "1@0,4", "3@0,6", "4@1,0", "31@4,6", "~1@5,0", "~7@5,6"})
        EXPECT_TRUE(has(cells, c)) << c;
    EXPECT_NE(p.DatesContainer->node().findChild("date_2024_03_05"), nullptr);
    EXPECT_EQ(p.DatesContainer->node().findChild("date_2024_03_05")->rectTransform().sizeDelta(), (Vec2{40, 40}));

    // February 2021 begins on a Monday and fills four rows; March follows in rows 4 and 5.
    p.YearSelectComponent->SetYear(2021);
    p.MonthSelectComponent->SetMonth(2);
    step.frames(3);
    cells = grid(p);
    EXPECT_EQ(cells.size(), 42u);
    for (const char* c : {"1@0,0", "28@3,6", "~1@4,0", "~14@5,6"}) EXPECT_TRUE(has(cells, c)) << c;
    // The 28 days of February leave 42 - 28 = 14 masked cells, all of them after the month, as
    // none are needed before a Monday.
    EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](const std::string& c) { return c[0] == '~'; }), 14);
}

TEST_F(DatePickerTest, SelectingADayAndTheTimeGivesTheResultText) {
    DatePicker& p = make("FromDatePicker", 0);
    openOn(p, "2024-03-20 07:09:00");
    ui.tap(*p.DatesContainer->node().findChild("date_2024_03_05"));
    EXPECT_TRUE(p.DatesContainer->node().find("date_2024_03_05/BackColor")->activeSelf());
    EXPECT_FALSE(p.DatesContainer->node().find("date_2024_03_20/BackColor")->activeSelf());
    // A greyed day of the neighbouring month does nothing.
    ui.tap(*p.DatesContainer->node().findChild("date_2024_04_01"));
    EXPECT_EQ(p.Day, 5);
    EXPECT_EQ(p.Month, 3);
    EXPECT_EQ(p.TimeText->text(), "07:09");
    // The slider gives a fraction, and the hour takes the whole number: 7.3 becomes 7.
    p.HourSlider->setValue(7.3f);
    EXPECT_EQ(p._hour, 7);
    ui.tap(*p.BtnSelect);
    EXPECT_EQ(results, std::vector<std::string>{"2024-03-05 07:09:00"});
    // The result also replaces the picker's own text, so opening it again without a new text
    // starts from the chosen date.
    EXPECT_EQ(p._dateTimeStr, "2024-03-05 07:09:00");
    EXPECT_TRUE(p.IsShow());
}

TEST_F(DatePickerTest, TheThirtyFirstMovesToTheLastDayOfAShorterMonth) {
    DatePicker& p = make("FromDatePicker", 0);
    openOn(p, "2024-03-31 10:00:00");
    ui.pick(p.MonthSelectComponent->MonthDropdown->node(), "April");
    step.frames(3);
    EXPECT_EQ(p.Month, 4);
    EXPECT_EQ(p.Day, 30);
    EXPECT_TRUE(p.DatesContainer->node().find("date_2024_04_30/BackColor")->activeSelf());
    ui.tap(*p.BtnSelect);
    EXPECT_EQ(results.back(), "2024-04-30 10:00:00");
}

TEST_F(DatePickerTest, AMonthOrYearChangeMovesTheDayOnlyWhenTheNewMonthIsShorter) {
    DatePicker& p = make("FromDatePicker", 0);
    // 31 January -> February of a leap year: the 29th.
    openOn(p, "2024-01-31 10:00:00");
    ui.pick(p.MonthSelectComponent->MonthDropdown->node(), "February");
    step.frames(3);
    EXPECT_EQ(p.Day, 29);
    EXPECT_TRUE(p.DatesContainer->node().find("date_2024_02_29/BackColor")->activeSelf());
    // 29 February -> 2023 by the year stepper: the 28th.
    ui.tap(*p.YearSelectComponent->BtnDown);
    step.frames(3);
    EXPECT_EQ(p.Year, 2023);
    EXPECT_EQ(p.Day, 28);
    ui.tap(*p.BtnSelect);
    EXPECT_EQ(results.back(), "2023-02-28 10:00:00");

    // The 15th fits every month: the day stays and the selected cell is not moved to the new
    // month, which shows no highlight; select gives the 15th of the shown month.
    openOn(p, "2024-03-15 10:00:00");
    ui.pick(p.MonthSelectComponent->MonthDropdown->node(), "April");
    step.frames(3);
    EXPECT_EQ(p.Month, 4);
    EXPECT_EQ(p.Day, 15);
    EXPECT_EQ(p._selectDateItemInfo, DateItemInfo(2024, 3, 15));
    EXPECT_FALSE(p.DatesContainer->node().find("date_2024_04_15/BackColor")->activeSelf());
    ui.tap(*p.YearSelectComponent->BtnUp);
    step.frames(3);
    EXPECT_EQ(p.Day, 15);
    EXPECT_EQ(p._selectDateItemInfo, DateItemInfo(2024, 3, 15));
    ui.tap(*p.BtnSelect);
    // The year, month and day shown make up the result. The selected cell still stands for 15
    // March 2024 and has no part in it.
    EXPECT_EQ(results.back(), "2025-04-15 10:00:00");
}

TEST_F(DatePickerTest, AnUnreadableTextOpensOnNow) {
    DatePicker& p = make("FromDatePicker", 0);
    openOn(p, "not a date");
    const DateTime now = DateTime::now();
    EXPECT_EQ(p.Year, now.year());
    EXPECT_EQ(p.Month, now.month());
    EXPECT_EQ(p.Day, now.day());
    EXPECT_EQ(p._hour, now.hour());
    // The name comes from the picker's own CellName(), so this check follows it if the format of
    // the names changes.
    EXPECT_NE(p.DatesContainer->node().findChild(DatePicker::CellName(DateItemInfo(now.year(), now.month(), now.day()))),
              nullptr);
}

TEST_F(DatePickerTest, TheYearStepperStopsAt2099AndAt0) {
    DatePicker& p = make("FromDatePicker", 0);
    openOn(p, "2099-12-31 00:00:00");
    ui.tap(*p.YearSelectComponent->BtnUp);
    EXPECT_EQ(p.Year, 2099);
    EXPECT_EQ(p.YearSelectComponent->YearInputField->text(), "2099");
    p.YearSelectComponent->SetYear(1);
    p.MonthSelectComponent->SetMonth(1);
    // The first tap goes from 1 to 0 and the second must change nothing.
    ui.tap(*p.YearSelectComponent->BtnDown);
    ui.tap(*p.YearSelectComponent->BtnDown);
    step.frames(3);
    EXPECT_EQ(p.Year, 0);
    EXPECT_EQ(p.YearSelectComponent->YearInputField->text(), "0");
    // January of year 0, with December of year -1 before it, is a whole grid.
    EXPECT_EQ(grid(p).size(), 42u);
    // Cell names pad the year to four digits, although the year field shows a plain "0".
    EXPECT_NE(p.DatesContainer->node().findChild("date_0000_01_01"), nullptr);
}

TEST_F(DatePickerTest, OpeningOnePickerClosesTheOther) {
    DatePicker& from = make("FromDatePicker", 0);
    DatePicker& to = make("ToDatePicker", 0);
    openOn(from, "2024-03-05 07:09:00");
    int toggled = 0;
    // Set only after the first picker is open, so its own opening is not counted. Being closed by
    // the other picker must not call it.
    from._showOrHideCallback = [&] { ++toggled; };
    openOn(to, "2024-03-06 07:09:00");
    EXPECT_TRUE(from.IsShow());
    EXPECT_FALSE(to.IsShow());
    EXPECT_EQ(toggled, 0);
    to.TriggerClick();
    step.frames(3);
    EXPECT_TRUE(to.IsShow());
}

}  // namespace
