/*
 * Pins text constants that other code relies on letter by letter: a date-time pattern, user
 * messages, and the names and paths of view templates. The pattern is compiled and run over a
 * table of accepted and refused texts. The messages are compared in full or by a telling fragment,
 * and the paths are checked against the names they belong to. The tests share no state and can run
 * in any order. Their checks are non-fatal, so one run reports each mismatch in a table instead of
 * stopping at the first.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>

#include "data/ConstVar.h"

TEST(ConstVarTest, DateTimePatternAcceptsOnlyWholeDateTimesOfItsRange) {
    // The constant is copied into a std::string because std::regex has no constructor for a
    // string_view.
    const std::regex pattern{std::string(ConstVar::DatetimeFormatStr0)};
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"2024-02-30 10:00:00", true},  // February is checked only against 30
        {"2024-01-31 23:59:59", true},  {"2000-12-31 00:00:00", true},  {"2039-11-30 20:00:00", true},
        {"2024-04-31 10:00:00", false}, {"2024-02-31 10:00:00", false}, {"1999-01-01 00:00:00", false},
        {"2040-01-01 00:00:00", false}, {"2024-01-01 24:00:00", false}, {"2024-01-01 10:60:00", false},
        {"2024-13-01 10:00:00", false}, {"2024-01-00 10:00:00", false}, {"2024-01-01T10:00:00", false},
        {"2024-01-01 10:00:00 ", false}, {" 2024-01-01 10:00:00", false}, {"2024-01-01", false},
    };
    // regex_match has to consume the whole text, which is why the cases with a leading or trailing
    // blank are refused; regex_search would find the valid part inside them. The text is streamed
    // so that a failure names its case.
    for (const Case& c : cases) EXPECT_EQ(std::regex_match(c.text, pattern), c.accepted) << c.text;
}

// These texts are compared and shown byte for byte; an editor that straightens a quote or
// folds a double blank breaks them silently.
TEST(ConstVarTest, MessagesKeepTheirExactCharacters) {
    // The two blanks before "Sync data" are part of the expected text.
    EXPECT_EQ(ConstVar::OffLine5Tips,
              "Your device has been offline for over five minutes, please use the  \"Sync data\" button to sync "
              "with the server.");
    // The bytes E2 80 99 are the UTF-8 form of the curly apostrophe U+2019. The escape may stand
    // directly before the s because s is no hex digit and so ends it.
    EXPECT_NE(ConstVar::UpdateAppTips.find("There\xE2\x80\x99s a new version available, please go to the app "
                                           "store to update it.  Do you want"),
              std::string_view::npos);
    // Nine is a count of bytes, not of characters: four letters, three bytes for the apostrophe,
    // then the s and a blank.
    EXPECT_EQ(ConstVar::CompulsoryUpdateAppTips.substr(0, 9), "here\xE2\x80\x99s ");
    EXPECT_NE(ConstVar::CompulsoryUpdateAppTips.find("continue.  Please go"), std::string_view::npos);
    EXPECT_EQ(ConstVar::OutServiceRepairTips,
              "This unit is out of service.  Are you sure you have repaired all the problems?");
    EXPECT_NE(ConstVar::UnRepairedDisableMsg.find("<color='red'>{0}</color> cannot be reversed.  Please"),
              std::string_view::npos);
}

// Walks a table of name and path constants. A new template is covered once its pair is added here.
TEST(ConstVarTest, EveryTemplatePathEndsInItsName) {
    struct Pair {
        // Both members have the same type, so a pair written in the wrong order compiles and shows
        // up as a failed suffix check.
        std::string_view name, path;
    };
    const Pair pairs[] = {
        {ConstVar::ViewNameUnDestoryWrapper, ConstVar::ViewPathUnDestoryWrapper},
        {ConstVar::ViewNameLoading, ConstVar::ViewPathLoading},
        {ConstVar::ViewNameMessageView, ConstVar::ViewPathMessageView},
        {ConstVar::ViewNameLoadingBox, ConstVar::ViewPathLoadingBox},
        {ConstVar::ViewNameTextEdit, ConstVar::ViewPathTextEdit},
        {ConstVar::ViewNameTitleEdit, ConstVar::ViewPathTitleEdit},
        {ConstVar::ViewNameTitleEdit1, ConstVar::ViewPathTitleEdit1},
        {ConstVar::ViewNameDateEdit, ConstVar::ViewPathDateEdit},
        {ConstVar::ViewNameDateEdit1, ConstVar::ViewPathDateEdit1},
        {ConstVar::ViewNameDateItem, ConstVar::ViewPathDateItem},
        {ConstVar::ViewNameAccidentItem, ConstVar::ViewPathAccidentItem},
        {ConstVar::ViewNameHelpItem, ConstVar::ViewPathHelpItem},
        {ConstVar::ViewNameReportItem, ConstVar::ViewPathReportItem},
        {ConstVar::ViewNameHistoryNoteItem, ConstVar::ViewPathHistoryNoteItem},
        {ConstVar::ViewNameNoteItem, ConstVar::ViewPathNoteItem},
        {ConstVar::ViewNamePhotoCell, ConstVar::ViewPathPhotoCell},
        {ConstVar::ViewNameIndexPhotoCell, ConstVar::ViewPathIndexPhotoCell},
        {ConstVar::ViewNameVehicleItem, ConstVar::ViewPathVehicleItem},
        {ConstVar::ViewNameBookingCell, ConstVar::ViewPathBookingCell},
        {ConstVar::ViewNameMessageItem, ConstVar::ViewPathMessageItem},
        {ConstVar::ViewNameCheckInVehicleItem, ConstVar::ViewPathCheckInVehicleItem},
        {ConstVar::ViewNameDriverItem, ConstVar::ViewPathDriverItem},
        {ConstVar::ViewNameTractorItem, ConstVar::ViewPathTractorItem},
        {ConstVar::ViewNameTrailerItem, ConstVar::ViewPathTrailerItem},
        {ConstVar::ViewNameRepaireItem, ConstVar::ViewPathRepaireItem},
        {ConstVar::ViewNameMaintenanceItem, ConstVar::ViewPathMaintenanceItem},
        {ConstVar::ViewNameHelpNoteItem, ConstVar::ViewPathHelpNoteItem},
        {ConstVar::ViewNameInspectionItem, ConstVar::ViewPathInspectionItem},
        {ConstVar::ViewNameSubCodeDataItem, ConstVar::ViewPathSubCodeDataItem},
        {ConstVar::ViewNameSubCodeItem, ConstVar::ViewPathSubCodeItem},
        {ConstVar::ViewNameEditTractorItem, ConstVar::ViewPathEditTractorItem},
        {ConstVar::ViewNameEditTrailerItem, ConstVar::ViewPathEditTrailerItem},
    };
    for (const Pair& p : pairs) {
        // The leading slash makes the name match a whole last segment. Without it, a path ending
        // in "MyDateEdit" would pass for the name "DateEdit".
        const std::string suffix = "/" + std::string(p.name);
        // The size is tested first because the subtraction is unsigned: for a path shorter than
        // the suffix it would wrap round and substr would throw. Asking for strictly greater also
        // demands some folder in front of the slash.
        EXPECT_TRUE(p.path.size() > suffix.size() && p.path.substr(p.path.size() - suffix.size()) == suffix)
            << p.path;
        // The wrapper's path is held to the suffix rule alone; the other paths must also start at
        // the Game2D folder.
        if (p.name != ConstVar::ViewNameUnDestoryWrapper) {
            EXPECT_EQ(p.path.substr(0, 7), "Game2D/") << p.path;
        }
    }
    // Box templates are the folder followed by "MessageBox" and the type number.
    EXPECT_EQ(std::string(ConstVar::ViewPathMessageBox) + std::string(ConstVar::ViewNameMessageBox) + "0",
              "Game2D/Common/MessageBox/MessageBox0");
    // The loop accepts any folder below Game2D, so this line fixes the complete path of one
    // template.
    EXPECT_EQ(ConstVar::ViewPathInspectionItem, "Game2D/Controls/EditReport/InspectionItem");
}
