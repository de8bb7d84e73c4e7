// The report list of a unit on the demo fleet: the unit dropdown, the rows by status and repair
// state, every navigation's parameters, the additional-driver offer, the draft delete and the
// repair confirmation with its upload, and two quick loads.
#include "scenes/AppSceneFixture.h"

#include <optional>
#include <string>
#include <vector>

#include "data/inspectionreportEx2.h"
#include "data/t_user.h"
#include "data/v_vehicleinfo.h"
#include "data/v_vehicleinfoEx.h"
#include "fleet-server/FaultScript.h"
#include "host/SceneOpening.h"
#include "platform/scenario/TapCheck.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "scenes/report_list/ReportItem.h"
#include "scenes/report_list/SceneInspectionReport.h"
#include "widgets/BottomStripInset.h"
#include "widgets/MyOptionDataInt.h"
#include "widgets/VeskDropDown.h"
#include "widgets/VeskInputField.h"

namespace {

// Builds one candidate row for the tests of the rule. The number is optional so that a missing
// unit number (nullopt) and a blank one ("") can both be tried. Units in use pass status 1 and a
// driver; the others keep status 3 and an empty driver.
v_vehicleinfoEx unit(int id, const std::string& name, const std::optional<std::string>& number, int group,
                     int status = 3, const std::string& driver = "") {
    v_vehicleinfoEx u;
    u.vehicleid = id;
    u.name = name;
    u.unitnumber = number;
    u.groupid = group;
    u.status = status;
    u.driver = driver;
    return u;
}

// The node lies whole inside the area on the screen.
bool liesWithin(const platform::Node& node, const platform::Node& area) {
    // Half a pixel of slack on each side absorbs rounding in the layout: with the area starting at
    // y 100, a node at 99.6 still lies within and one at 99.4 does not.
    const platform::ui::Rect r = node.rectTransform().screenRect(), a = area.rectTransform().screenRect();
    return r.y >= a.y - 0.5f && r.yMax() <= a.yMax() + 0.5f && r.x >= a.x - 0.5f && r.xMax() <= a.xMax() + 0.5f;
}

// A unit without a name gives an empty string rather than being skipped, so the result has one
// entry per unit and its positions match the list.
std::vector<std::string> names(const std::vector<v_vehicleinfoEx>& units) {
    std::vector<std::string> out;
    for (const auto& u : units) out.push_back(u.name.value_or(""));
    return out;
}

}  // namespace

// ---- The dropdown's order and filters, on the rule alone

TEST(ReportListUnitOptions, InUseFirstThenByUnitNumberWithEmptyAndNonNumericLast) {
    // The user's group is text while a candidate's groupid is a number, so the rule has to convert
    // "2" before it compares. Units 6 and 7 are both in group 3: unit 6 comes in because it is in
    // use, unit 7 stays out.
    t_user user;
    user.fgroup = "2";
    const std::vector<v_vehicleinfoEx> candidates = {
        unit(1, "no number", std::nullopt, 2), unit(2, "T-110", "110", 2),   unit(3, "letters", "A7", 2),
        unit(4, "T-101", "101", 2),            unit(5, "T-99", "99", 2),     unit(6, "mine", "500", 3, 1, "driver1"),
        unit(7, "other group", "1", 3),        unit(8, "blank", "", 2),      unit(9, "second mine", "7", 2, 1, "driver1")};
    // The units in use are passed as 9, 6 while the candidates hold them as 6, 9, and their
    // numbers are 500 and 7. Only the candidates' order gives "mine" before "second mine", so the
    // result shows which order counts.
    v_vehicleinfo mine6, mine9;
    mine6.vehicleid = 6;
    mine9.vehicleid = 9;
    // In-use units keep the candidates' order, whatever their numbers.
    const auto options = SceneInspectionReport::UnitOptions({mine9, mine6}, candidates, "", false, user, "driver1");
    const std::vector<std::string> order = names(options);
    // Stops the test here if the list is too short, because the iterators below start two places
    // in.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "mine");
    EXPECT_EQ(order[1], "second mine");
    const std::vector<std::string> rest(order.begin() + 2, order.end());
    // Nine candidates, less the two in use and the one of the other group, leave six: three with a
    // number and three without.
    EXPECT_EQ(rest.size(), 6u);
    // The numbers compare as numbers: 99, 101, 110. Compared as text, "99" would come last.
    EXPECT_EQ(std::vector<std::string>(rest.begin(), rest.begin() + 3),
              (std::vector<std::string>{"T-99", "T-101", "T-110"}));
    // Neither the other group nor a unit in use by someone else comes in.
    for (const std::string& name : order) EXPECT_NE(name, "other group");
    // The units without a usable number are only looked up behind the first three. Their order
    // among themselves is left open, so a change there does not break this test.
    for (const char* name : {"letters", "no number", "blank"})
        EXPECT_NE(std::find(rest.begin() + 3, rest.end(), name), rest.end()) << name << " is not after the numbers";
}

TEST(ReportListUnitOptions, TheGroupFilterAndWhatWidensIt) {
    // Unit 3 is in use but in group 3, outside the user's group "2", so it shows in the first case
    // through its use alone. ST-201 is in the same group and not in use, so it appears only when
    // something widens the filter.
    const std::vector<v_vehicleinfoEx> candidates = {unit(1, "T-101", "101", 2), unit(2, "ST-201", "201", 3),
                                                     unit(3, "st-202", "202", 3, 1, "driver1")};
    struct Case {
        const char* what;
        std::optional<std::string> group;  // none: no user row
        std::string filter;
        bool showAll;
        std::vector<std::string> expected;
    };
    // The unit in use first, the rest by unit number.
    const std::vector<Case> cases = {
        {"the user's group and the unit in use", "2", "", false, {"st-202", "T-101"}},
        {"an empty group matches no group", "", "", false, {"st-202"}},
        {"a group that is no number matches no group", "two", "", false, {"st-202"}},
        {"a group with a fraction matches no group", "2.5", "", false, {"st-202"}},
        {"no user row: every unit", std::nullopt, "", false, {"st-202", "T-101", "ST-201"}},
        {"show all: every unit", "2", "", true, {"st-202", "T-101", "ST-201"}},
        {"a search ignores the group and the letter case", "2", "St-", false, {"st-202", "ST-201"}},
    };
    v_vehicleinfo inUse;
    inUse.vehicleid = 3;
    for (const Case& c : cases) {
        // Built afresh for each case. A user row with an empty group and no user row at all are
        // different inputs: the first matches no group and leaves just the unit in use, the second
        // lets every unit through.
        std::optional<t_user> user;
        if (c.group) {
            user.emplace();
            user->fgroup = *c.group;
        }
        EXPECT_EQ(names(SceneInspectionReport::UnitOptions({inUse}, candidates, c.filter, c.showAll, user, "driver1")),
                  c.expected)
            << c.what;
    }
}

// ---- The scene on the demo fleet

class ReportListTest : public AppSceneFixture {
protected:
    // The order matters: the account decides the group and the unit in use, so the sign-in comes
    // before the scene opens. The wait at the end lets the first fill and its rows finish. The
    // result is a bool so that a test can stop on it with ASSERT_TRUE.
    bool openList(const std::string& account = "driver1") {
        if (!signIn(account)) return false;
        if (!openScene("SceneInspectionReport")) return false;
        return waitForIdle();
    }
    SceneInspectionReport& list() {
        // The scene is looked up on each call, because tests navigate away and open it again. A
        // reference kept from before a navigation would point to the earlier scene.
        auto* scene = currentSceneAs<SceneInspectionReport>();
        EXPECT_NE(scene, nullptr);
        return *scene;
    }
    std::vector<std::string> unitOptions() {
        std::vector<std::string> texts;
        for (const auto& option : list().DeviceDropdown->options()) texts.push_back(option->text);
        return texts;
    }
    std::optional<int> optionKey(int index) {
        // An option that is no MyOptionDataInt and one whose Key is not set both give nullopt, so
        // a test that compares with a key fails on either.
        const auto* option = dynamic_cast<const MyOptionDataInt*>(list().DeviceDropdown->option(index));
        return option ? option->Key : std::nullopt;
    }
    // The rows in use, in list order.
    std::vector<ReportItem*> rows() {
        // The rows are pooled, so the content can hold nodes from an earlier load. A child counts
        // only if it has a ReportItem, is active and says it is in use.
        std::vector<ReportItem*> out;
        platform::Node* content = list().MainScrollRect->content();
        for (platform::Node* child : content->children())
            if (auto* row = child->getComponent<ReportItem>(); row && child->activeSelf() && row->IsUsing())
                out.push_back(row);
        return out;
    }
    ReportItem* rowOf(const std::string& vehicle, int status, RepaireStatus repair) {
        // Returns the first match in list order, or nullptr. The row belongs to the pool and a
        // reload can bind it to another report, so tests copy the inspectionid out before they do
        // anything that reloads the list.
        for (ReportItem* row : rows())
            if (row->_report.vehiclename == vehicle && row->_report.status == status &&
                row->_report.repaireStatus == repair)
                return row;
        return nullptr;
    }
    void pickUnit(const std::string& name) {
        // Picking a unit loads its rows, so the helper waits until that is done and the caller can
        // read rows() right away.
        ui().pick(list().DeviceDropdown->node(), name);
        ASSERT_TRUE(waitForIdle());
    }
    // Navigated away: the scene it opened and what that scene received.
    SceneData::Params openedWith(const std::string& scene) {
        // Waits for both the name and the scene object, for at most 30 seconds. The parameters are
        // returned by value, so they stay usable after the next scene opens. A scene without data
        // gives an empty map, which the helpers below report as "(none)".
        EXPECT_TRUE(runUntil([&] { return activeScene() == scene && currentScene(); }, std::chrono::seconds(30)))
            << "still on " << activeScene();
        waitForIdle();
        return currentScene() && currentScene()->SceneData ? currentScene()->SceneData->ReceiveParams
                                                            : SceneData::Params{};
    }
    static std::string reportId(const SceneData::Params& params) {
        // Tells three failures apart: no such parameter, a parameter of another type, and a report
        // without an id (an empty string). The pointer form of any_cast returns null on a wrong
        // type instead of throwing. The stored type is inspectionreportEx2, although the key lacks
        // the 2.
        const auto found = params.find("inspectionreportEx");
        if (found == params.end()) return "(none)";
        const auto* row = std::any_cast<inspectionreportEx2>(&found->second);
        return row ? row->inspectionid.value_or("") : "(not a report row)";
    }
    static std::string value(const SceneData::Params& params, const std::string& key) {
        // Brings numbers and texts to one form for comparing: a vehicle id of 101 becomes "101". A
        // missing key gives "(none)", so it cannot be mistaken for an empty value.
        const auto found = params.find(key);
        if (found == params.end()) return "(none)";
        if (const auto id = SceneOpening::NavigationInt(found->second)) return std::to_string(*id);
        return SceneBase::GetValue(found->second);
    }
};

TEST_F(ReportListTest, DriverOneSeesTheGroupByUnitNumberAndTheRowsOfTheLastTwoWeeks) {
    ASSERT_TRUE(openList());
    // The order is that of the unit numbers and not of the names, by which D-701 would come first.
    EXPECT_EQ(unitOptions(), (std::vector<std::string>{"T-101", "T-102", "T-103", "TR-501", "TR-502", "TR-503", "D-701"}));
    EXPECT_EQ(list().m_vehicleid, std::optional<int>(101));
    EXPECT_EQ(list().DeviceDropdown->value(), 0);

    // Newest first: the draft of today, the trailer lamp (pending), the door (closed, to be
    // confirmed) and the strap (confirmed).
    const std::vector<ReportItem*> shown = rows();
    // The loop below indexes the table of four by the rows found, so a different count has to stop
    // the test here.
    ASSERT_EQ(shown.size(), 4u);
    struct Expect {
        const char* status;
        const char* repair;
        bool form, pdf, edit, confirmBar, confirmBtn;
    };
    // The rules behind the table: only the draft can be edited or deleted, and it has no form or
    // PDF to open. The confirm bar shows for every row with a repair state, its button only while
    // the repair waits to be confirmed.
    const Expect expected[] = {{"Draft", "", false, false, true, false, false},
                               {"Completed", "Pending repair", true, true, false, true, false},
                               {"Completed", "Confirm repair", true, true, false, true, true},
                               {"Completed", "Repaired", true, true, false, true, false}};
    for (size_t i = 0; i < shown.size(); ++i) {
        const ReportItem& row = *shown[i];
        const Expect& e = expected[i];
        SCOPED_TRACE("row " + std::to_string(i));
        // The node name carries the place in the list, counted from 0, and so has to be right
        // again after each rebind.
        EXPECT_EQ(row.node().name(), "ReportItem" + std::to_string(i));
        EXPECT_EQ(row.StatusText->text(), e.status);
        EXPECT_EQ(row.VehicleNameText->text(), "T-101");
        EXPECT_EQ(row.IdText->text(), row._report.inspectionname.value_or(""));
        EXPECT_EQ(row.DateText->text(), row._report.create_dt->format("yyyy-MM-dd HH:mm:ss"));
        EXPECT_EQ(row.FormBar->activeSelf(), e.form);
        EXPECT_EQ(row.FormButton->activeSelf(), e.form);
        EXPECT_EQ(row.DocumentButton1->activeSelf(), e.pdf);
        EXPECT_EQ(row.EditReportBtn->activeSelf(), e.edit);
        EXPECT_EQ(row.DelReportBtn->activeSelf(), e.edit);
        EXPECT_EQ(row.ConfirmBar->activeSelf(), e.confirmBar);
        EXPECT_EQ(row.ConfirmRepairBtn->activeSelf(), e.confirmBtn);
        // The draft has no repair state and its bar is hidden, so its text is not compared.
        if (e.confirmBar) {
            EXPECT_EQ(row.RepaireStatusText->text(), e.repair);
        }
    }

    // The scanned paper report of T-102: completed, but no PDF to fetch. The pooled rows are
    // rebound, and nothing of the rows before shows through.
    pickUnit("T-102");
    ASSERT_EQ(rows().size(), 1u);
    const ReportItem& paper = *rows()[0];
    EXPECT_EQ(paper._report.reporttype, 1);
    EXPECT_EQ(paper.StatusText->text(), "Completed");
    EXPECT_FALSE(paper.DocumentButton1->activeSelf());
    EXPECT_TRUE(paper.FormBar->activeSelf());
    EXPECT_FALSE(paper.ConfirmBar->activeSelf());
    // Checked although the bar is hidden: text left over from a T-101 row would show up as soon as
    // the bar did.
    EXPECT_EQ(paper.RepaireStatusText->text(), "");
}

TEST_F(ReportListTest, UserTextShowsAsTyped) {
    ASSERT_TRUE(openList());
    // With rich text off, a report name with mark-up characters appears as it was typed instead of
    // being read as formatting.
    for (ReportItem* row : rows()) EXPECT_FALSE(row->IdText->richText());
}

TEST_F(ReportListTest, ASearchWithoutMatchLeavesThePlaceholderAndAnEmptyList) {
    ASSERT_TRUE(openList());
    ui().type("VehicleNameInput", "  zzz ");
    ui().tap("VehicleSearchBtn");
    ASSERT_TRUE(waitForIdle());
    // The dropdown is never left without an option: a single one with empty text and the key
    // kNoUnitKey stands in. The scene takes that key as its vehicle id, so the report query runs
    // as usual and finds nothing.
    EXPECT_EQ(unitOptions(), std::vector<std::string>{""});
    EXPECT_EQ(optionKey(0), std::optional<int>(SceneInspectionReport::kNoUnitKey));
    EXPECT_EQ(list().m_vehicleid, std::optional<int>(SceneInspectionReport::kNoUnitKey));
    EXPECT_TRUE(rows().empty());
    ui().tap("NotesHistoryBtn");
    step().frames(2);
    EXPECT_EQ(toast(), SceneInspectionReport::kNoUnitSelectText);

    // Show all with the search emptied: every unit of the fleet, by unit number.
    list().VehicleNameInput->setText("");
    // The search field is emptied before the toggle, because the toggle fills the dropdown again
    // and "zzz" would otherwise still be there to filter by.
    ui().setToggle("ToggleShowAll", true);
    ASSERT_TRUE(waitForIdle());
    // Twelve units are the whole demo fleet, against the seven of driver1's group. T-101 is first
    // again, and with it come its four rows.
    EXPECT_EQ(unitOptions().size(), 12u);
    EXPECT_EQ(unitOptions().front(), "T-101");
    EXPECT_EQ(rows().size(), 4u);
}

TEST_F(ReportListTest, TheUnitInUseIsPreselectedOnTheFirstFillOnlyAndOffersToJoin) {
    ASSERT_TRUE(openList("driver2"));
    // ST-202 is checked out to driver2; its newest completed report is driver1's.
    ASSERT_FALSE(unitOptions().empty());
    EXPECT_EQ(unitOptions().front(), "ST-202");
    EXPECT_EQ(list().m_vehicleid, std::optional<int>(105));
    EXPECT_TRUE(list().AddBar->activeSelf());
    // The expected report is read from the database by the rule of the offer: status 2, the newest
    // by create_dt.
    const std::string join = sqlValue("select inspectionid from inspection_report where vehicleid = 105 and status = 2 "
                                      "order by create_dt desc limit 1");
    EXPECT_EQ(list().m_inspectionid, join);
    EXPECT_EQ(list().m_templateid, std::optional<int>(2));

    // A search fills the dropdown again: its first option, no preselection.
    ui().type("VehicleNameInput", "T-1");
    ui().tap("VehicleSearchBtn");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(unitOptions().front(), "T-101");
    EXPECT_EQ(list().m_vehicleid, std::optional<int>(101));
    EXPECT_FALSE(list().AddBar->activeSelf());
    EXPECT_EQ(list().m_inspectionid, "");
    EXPECT_EQ(list().m_templateid, std::optional<int>(-1));
}

TEST_F(ReportListTest, TheOfferFollowsTheUnitAndKeepsTheEarlierTemplateWithoutAnItemRow) {
    ASSERT_TRUE(openList("driver2"));
    ASSERT_TRUE(list().AddBar->activeSelf());
    // A unit of the group without any report in the period: no offer.
    pickUnit("TR-504");
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(list().AddBar->activeSelf());
    EXPECT_EQ(list().m_inspectionid, "");
    EXPECT_EQ(list().m_templateid, std::optional<int>(-1));
    pickUnit("ST-202");
    EXPECT_TRUE(list().AddBar->activeSelf());
    EXPECT_EQ(list().m_templateid, std::optional<int>(2));

    // The offered report loses its item rows: the offer stands and the template keeps the
    // value it had (here the one offered before), as it keeps -1 after no offer.
    const std::string join = list().m_inspectionid;
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB("delete from inspection_object where inspectionid = @id",
                                                    "test", {{"@id", join}}));
    // Loads the selected unit again directly, since the dropdown already stands on it and the rows
    // were changed in the database behind the scene's back.
    list()._requestData(list().m_vehicleid, "0");
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(list().AddBar->activeSelf());
    EXPECT_EQ(list().m_inspectionid, join);
    EXPECT_EQ(list().m_templateid, std::optional<int>(2));
    // The detour through a unit without an offer sets the template to -1. Back on ST-202 there is
    // still no item row to read a template from, so -1 stays, where the reload above kept 2.
    pickUnit("TR-504");
    EXPECT_EQ(list().m_templateid, std::optional<int>(-1));
    pickUnit("ST-202");
    EXPECT_TRUE(list().AddBar->activeSelf());
    EXPECT_EQ(list().m_templateid, std::optional<int>(-1));

    // Its driver sees no offer for it.
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB("update inspection_report set driver = 'driver2' "
                                                    "where inspectionid = @id",
                                                    "test", {{"@id", join}}));
    // The offer is worked out during a load, so the changed driver takes effect only after this
    // one.
    list()._requestData(list().m_vehicleid, "0");
    ASSERT_TRUE(waitForIdle());
    EXPECT_FALSE(list().AddBar->activeSelf());
    EXPECT_EQ(list().m_inspectionid, "");
}

TEST_F(ReportListTest, EveryNavigationHandsOverItsParameters) {
    ASSERT_TRUE(openList());
    // The ids come from the database rather than from the rows, so the hand-over is checked
    // against an independent source. The draft is row 0 of the list and the newest completed
    // report row 1.
    const std::string draft = sqlValue("select inspectionid from inspection_report where vehicleid = 101 and status = 1");
    const std::string completed =
        sqlValue("select inspectionid from inspection_report where vehicleid = 101 and status = 2 "
                 "order by create_dt desc limit 1");

    ui().tap("NewReportBtn");
    auto params = openedWith("SceneEditReport");
    // A new report has no row to pass on: it goes by the vehicle id, with -1 as its inspectionid.
    // The clear flag belongs to this way in, and the edit of a draft below must not carry it.
    EXPECT_EQ(value(params, "isreadonly"), "0");
    EXPECT_EQ(value(params, "inspectionid"), "-1");
    EXPECT_EQ(value(params, "vehicleid"), "101");
    EXPECT_EQ(value(params, "clear"), "1");

    ASSERT_TRUE(openScene("SceneInspectionReport"));
    // The scene was opened anew, so its rows have to be read again, and the count is checked
    // before one is taken by index.
    ASSERT_EQ(rows().size(), 4u);
    ui().tap(*rows()[0]->EditReportBtn);
    params = openedWith("SceneEditReport");
    EXPECT_EQ(value(params, "isreadonly"), "0");
    EXPECT_EQ(reportId(params), draft);
    EXPECT_EQ(params.count("clear"), 0u);

    ASSERT_TRUE(openScene("SceneInspectionReport"));
    ui().tap(*rows()[1]->FormButton);
    params = openedWith("SceneEditReport");
    EXPECT_EQ(value(params, "vehicleid"), "101");
    // The edit scene tells its uses apart by isreadonly: 0 for a new report or a draft, 1 for
    // looking at a completed one, and 2 for joining as an additional driver.
    EXPECT_EQ(value(params, "isreadonly"), "1");
    EXPECT_EQ(value(params, "noitem"), "1");
    EXPECT_EQ(reportId(params), completed);

    ASSERT_TRUE(openScene("SceneInspectionReport"));
    ui().tap(*rows()[1]->DocumentButton);
    params = openedWith("SceneMyReport");
    EXPECT_EQ(value(params, "templateid"), "1");
    EXPECT_EQ(reportId(params), completed);

    // The placeholder counts as a unit: New goes on with its key and the clear flag.
    ASSERT_TRUE(openScene("SceneInspectionReport"));
    ui().type("VehicleNameInput", "zzz");
    ui().tap("VehicleSearchBtn");
    ASSERT_TRUE(waitForIdle());
    ui().tap("NewReportBtn");
    params = openedWith("SceneEditReport");
    EXPECT_EQ(value(params, "vehicleid"), std::to_string(SceneInspectionReport::kNoUnitKey));
    EXPECT_EQ(value(params, "clear"), "1");
}

TEST_F(ReportListTest, JoiningOpensTheOfferedReportAsAnAdditionalDriver) {
    ASSERT_TRUE(openList("driver2"));
    ASSERT_TRUE(list().AddBar->activeSelf());
    // Copied before the tap, because the tap leaves the scene that holds it.
    const std::string join = list().m_inspectionid;
    ui().tap("AdditionalDriverBtn");
    const auto params = openedWith("SceneEditReport");
    EXPECT_EQ(value(params, "vehicleid"), "105");
    EXPECT_EQ(value(params, "isreadonly"), "2");
    // Joining passes the report by its id and template, not as a report row as the list's own
    // buttons do. Both come from the offer kept in the scene.
    EXPECT_EQ(value(params, "inspectionid"), join);
    EXPECT_EQ(value(params, "templateid"), "2");
}

TEST_F(ReportListTest, NewOnAnOutOfServiceUnitSaysSoAndStays) {
    ASSERT_TRUE(openList());
    pickUnit("T-103");
    ui().tap("NewReportBtn");
    // No navigation is expected, so a few frames are enough for the toast. The scene's name then
    // shows that the tap led nowhere.
    step().frames(3);
    EXPECT_EQ(toast(), SceneInspectionReport::kOutOfServiceText);
    EXPECT_EQ(activeScene(), "SceneInspectionReport");
}

TEST_F(ReportListTest, ADraftIsDeletedAtOnceAndTheListReloads) {
    ASSERT_TRUE(openList());
    ReportItem* draft = rowOf("T-101", 1, RepaireStatus::None);
    ASSERT_NE(draft, nullptr);
    // Read before the tap, since the reload after the delete can bind this pooled row to another
    // report.
    const std::string id = draft->_report.inspectionid.value_or("");
    ui().tap(*draft->DelReportBtn);
    step().frames(2);
    EXPECT_EQ(toast(), SceneInspectionReport::kDeleteSuccessText);
    // No question was asked first, unlike with the repair confirmation.
    EXPECT_EQ(boxMessage(), "");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(rowOf("T-101", 1, RepaireStatus::None), nullptr);
    // The row is not removed from the table: it gets a delete date and the user's name, and the
    // list leaves it out. Its local_status becomes 2, the value a link still waiting for its
    // upload has as well.
    EXPECT_EQ(sql("select edit_by, delete_dt is not null, local_status from inspection_report where inspectionid = '" +
                  id + "'"),
              (std::vector<std::vector<std::string>>{{"driver1", "1", "2"}}));
}

// The list stops above the host's strip and clips its rows there: what shows of them can be
// tapped, and a drag brings the last row whole into the list's view.
TEST_F(ReportListTest, TheRowsScrollWithinTheListAboveTheStripToTheLastOne) {
    ASSERT_TRUE(openList());
    const auto shown = rows();
    ASSERT_EQ(shown.size(), 4u);
    const platform::Node& view = list().MainScrollRect->node();
    // Screen y grows upwards, so y is the list's lower edge and must not lie below the top of the
    // strip.
    EXPECT_GE(view.rectTransform().screenRect().y, BottomStripInset::kStripPixels - 0.5f);
    EXPECT_EQ(platform::scenario::blockedTapTargets(), std::vector<std::string>{});
    platform::Node& last = shown.back()->node();
    ASSERT_FALSE(liesWithin(last, view)) << "the list holds all its rows: nothing to scroll";
    ui().scrollTo(last);
    EXPECT_TRUE(liesWithin(last, view));
    EXPECT_FALSE(liesWithin(shown.front()->node(), view)) << "the first row went up, out of the view";
    EXPECT_EQ(platform::scenario::blockedTapTargets(), std::vector<std::string>{});
    // The last row is opened to prove that it can be reached after the drag. Its id is read first,
    // as the navigation closes the list.
    const std::string id = shown.back()->_report.inspectionid.value_or("");
    ui().tap(*shown.back()->FormButton);
    EXPECT_EQ(reportId(openedWith("SceneEditReport")), id);
}

TEST_F(ReportListTest, ConfirmingRepairsMarksTheLinksAndUploadsThem) {
    ASSERT_TRUE(openList());
    ReportItem* door = rowOf("T-101", 2, RepaireStatus::ConfirmRepaire);
    ASSERT_NE(door, nullptr);
    const std::string id = door->_report.inspectionid.value_or("");
    // Reads the links from the database anew at each call. The fourth column is 1 only if
    // confirmed_dt is set and equals edit_dt. Without a date it is 0 and not NULL, because in SQL
    // false and NULL give false.
    const auto links = [this, &id] {
        return sql("select confirm_repair, confirmed_by, edit_by, confirmed_dt is not null and confirmed_dt = edit_dt, "
                   "local_status "
                   "from insp_req_obj_link where inspobjectid in (select inspobjectid from inspection_object "
                   "where inspectionid = '" + id + "')");
    };

    // "No" changes nothing.
    ui().scrollTo(door->node());
    ui().tap(*door->ConfirmRepairBtn);
    step().frames(2);
    EXPECT_EQ(boxMessage(), SceneInspectionReport::kConfirmQuestion);
    ASSERT_TRUE(answerBox("No"));
    ASSERT_TRUE(waitForIdle());
    // This is the link as the demo fleet has it, so the "No" has written neither a name nor a
    // date.
    EXPECT_EQ(links(), (std::vector<std::vector<std::string>>{{"NULL", "NULL", "admin", "0", "0"}}));

    // Counted before the upload, to tell an updated row on the server from an added one.
    const size_t serverLinks = model().rows("insp_req_obj_link").size();
    ui().scrollTo(door->node());
    ui().tap(*door->ConfirmRepairBtn);
    step().frames(2);
    ASSERT_TRUE(answerBox("Yes"));
    EXPECT_EQ(waitForToast(), SceneInspectionReport::kConfirmSuccessText);
    ASSERT_TRUE(waitForIdle());
    const auto after = links();
    ASSERT_EQ(after.size(), 1u);
    // Only the first four columns are compared. The fifth, local_status, changes with the upload
    // and is left out here.
    EXPECT_EQ(std::vector<std::string>(after[0].begin(), after[0].begin() + 4),
              (std::vector<std::string>{"Y", "driver1", "driver1", "1"}));
    // The changed link replaces the server's row: no new one.
    EXPECT_EQ(model().rows("insp_req_obj_link").size(), serverLinks);
    int confirmed = 0;
    // The null default lets a row without this field count as not confirmed.
    for (const auto& row : model().rows("insp_req_obj_link"))
        if (row.value("confirm_repair", nlohmann::ordered_json()) == "Y") ++confirmed;
    // One is the strap, confirmed in the demo fleet from the start, the other the door confirmed
    // here.
    EXPECT_EQ(confirmed, 2);
    // The reload shows the repair as done.
    EXPECT_NE(rowOf("T-101", 2, RepaireStatus::Repaired), nullptr);
    EXPECT_EQ(rowOf("T-101", 2, RepaireStatus::ConfirmRepaire), nullptr);
}

TEST_F(ReportListTest, AFailedConfirmationUploadKeepsTheLinksForTheNextSynchronisation) {
    ASSERT_TRUE(openList());
    ReportItem* door = rowOf("T-101", 2, RepaireStatus::ConfirmRepaire);
    ASSERT_NE(door, nullptr);
    const std::string id = door->_report.inspectionid.value_or("");
    server().faults().script("postsynchrodata", fleet::Fault::httpStatus(500), 5);
    ui().scrollTo(door->node());
    ui().tap(*door->ConfirmRepairBtn);
    step().frames(2);
    ASSERT_TRUE(answerBox("Yes"));
    EXPECT_EQ(waitForToast(), SceneInspectionReport::kConfirmSyncFailedText);
    ASSERT_TRUE(waitForIdle());
    // Joins both columns into one value: "2" for a change not yet uploaded and "Y" for the
    // confirmation. The failed upload does not undo the user's answer.
    EXPECT_EQ(sqlValue("select local_status || confirm_repair from insp_req_obj_link where inspobjectid in "
                       "(select inspobjectid from inspection_object where inspectionid = '" + id + "')"),
              "2Y");
    int confirmed = 0;
    for (const auto& row : model().rows("insp_req_obj_link"))
        if (row.value("confirm_repair", nlohmann::ordered_json()) == "Y") ++confirmed;
    // The server still knows only the strap's confirmation; the door's has not arrived.
    EXPECT_EQ(confirmed, 1);
}

TEST_F(ReportListTest, AReportWithoutDefectsOrLinksConfirmsNothing) {
    ASSERT_TRUE(openList());
    const size_t posts = server().log().forEndpoint("postsynchrodata").size();
    ReportItem* draft = rowOf("T-101", 1, RepaireStatus::None);
    ASSERT_NE(draft, nullptr);
    // Called directly, because neither the draft nor the pending lamp shows a confirm button that
    // could be tapped.
    list()._confimReportRepair(draft->_report);
    // A defective row whose link is gone: nothing either.
    ReportItem* lamp = rowOf("T-101", 2, RepaireStatus::Pending);
    ASSERT_NE(lamp, nullptr);
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB("delete from insp_req_obj_link where reqobjectid = 6002", "test"));
    list()._confimReportRepair(lamp->_report);
    ASSERT_TRUE(waitForIdle());
    // With no link to mark, the method ends without a word: no success, no failure and no request.
    EXPECT_EQ(toast(), "");
    EXPECT_EQ(server().log().forEndpoint("postsynchrodata").size(), posts);
    EXPECT_EQ(sqlValue("select count(*) from insp_req_obj_link where local_status = 2"), "0");
}

TEST_F(ReportListTest, TwoQuickLoadsShowOnlyTheSecondsRows) {
    ASSERT_TRUE(openList());
    const int before = list().loadGeneration();
    list()._requestData(102, "1");
    list()._requestData(101, "1");
    // Each call raises the generation by one at once, before any frame has passed. The first load
    // is therefore out of date before it can show a row.
    EXPECT_EQ(list().loadGeneration(), before + 2);
    ASSERT_TRUE(waitForIdle());
    const auto shown = rows();
    EXPECT_EQ(shown.size(), 4u);
    for (ReportItem* row : shown) EXPECT_EQ(row->_report.vehiclename, "T-101");
    // The rows of the first load never came: nothing of T-102 under the list either.
    for (platform::Node* child : list().MainScrollRect->content()->children())
        if (auto* row = child->getComponent<ReportItem>(); row && child->activeSelf()) {
            // This looks at every active row, also at those not in use, which rows() would leave
            // out.
            EXPECT_EQ(row->_report.vehiclename, "T-101") << child->name();
        }

    // The same while a row build is under way.
    list()._requestData(102, "1");
    // Four frames let the load of T-102 get under way, so that the second one interrupts it
    // instead of just replacing it in advance.
    step().frames(4);
    list()._requestData(101, "1");
    ASSERT_TRUE(waitForIdle());
    for (platform::Node* child : list().MainScrollRect->content()->children())
        if (auto* row = child->getComponent<ReportItem>(); row && child->activeSelf()) {
            EXPECT_EQ(row->_report.vehiclename, "T-101") << child->name();
        }
    EXPECT_EQ(rows().size(), 4u);
}

TEST_F(ReportListTest, AConfirmationTheDatabaseRefusesSaysSoAndSendsNothing) {
    ASSERT_TRUE(openList());
    ReportItem* door = rowOf("T-101", 2, RepaireStatus::ConfirmRepaire);
    ASSERT_NE(door, nullptr);
    // The trigger makes every update of a link fail while reading still works, so the scene gets
    // as far as the write and then sees it refused.
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(
        "create trigger refuse_confirm before update on insp_req_obj_link begin select raise(abort, 'refused'); end",
        "test"));
    const size_t posts = server().log().forEndpoint("postsynchrodata").size();
    ui().scrollTo(door->node());
    ui().tap(*door->ConfirmRepairBtn);
    step().frames(2);
    ASSERT_TRUE(answerBox("Yes"));
    step().frames(2);
    EXPECT_EQ(toast(), SceneInspectionReport::kConfirmFailedText);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(server().log().forEndpoint("postsynchrodata").size(), posts);
    // The one link found is the strap's from the demo fleet. The door's was neither confirmed nor
    // marked for upload.
    EXPECT_EQ(sqlValue("select count(*) from insp_req_obj_link where confirm_repair = 'Y' or local_status = 2"), "1");
    // The list is as it was.
    EXPECT_EQ(door->RepaireStatusText->text(), "Confirm repair");
    EXPECT_EQ(rows().size(), 4u);
}
