// The notes history of a vehicle: the local notes, then at most two server pages replacing the
// list, "no more data" without a request, offline and failing pages keeping what is shown, the
// photo cells and the item-name toast.
#include "scenes/AppSceneFixture.h"

#include <string>
#include <vector>

#include "data/ConstVar.h"
#include "fleet-server/FaultScript.h"
#include "fleet-server/FleetTables.h"
#include "platform/scenario/TapCheck.h"
#include "platform/ui/RectTransform.h"
#include "scenes/report_list/HistoryNoteItem.h"
#include "scenes/report_list/HistoryNotesControl.h"
#include "scenes/report_list/SceneInspectionReport.h"
#include "widgets/BottomStripInset.h"

TEST(HistoryNotePhotos, OnlyBareFileNamesAreUsed) {
    struct Case {
        const char* photos;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"", {}},
        {"a.jpg", {"a.jpg"}},
        {"a.jpg,b.jpg", {"a.jpg", "b.jpg"}},
        {"../secret.db,a.jpg", {"a.jpg"}},
        {"vehicle/vehicleinspection.sqlite,b.jpg", {"b.jpg"}},
        {"C:\\x.jpg,..,.,,c.jpg", {"c.jpg"}},
        {"/etc/passwd", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(HistoryNoteItem::PhotoNames(c.photos), c.names) << c.photos;
}

TEST(HistoryNoteTitle, KindAndDefectType) {
    inspection_notesEx note;
    note.notetype = 1;
    EXPECT_EQ(HistoryNoteItem::NoteTypeTitle(note), "Inspection");
    note.desname = "Major";
    EXPECT_EQ(HistoryNoteItem::NoteTypeTitle(note), "Inspection Major");
    note.notetype = 0;
    EXPECT_EQ(HistoryNoteItem::NoteTypeTitle(note), "Repair Major");
    note.notetype = 5;
    EXPECT_EQ(HistoryNoteItem::NoteTypeTitle(note), "");
    note.notetype.reset();
    EXPECT_EQ(HistoryNoteItem::NoteTypeTitle(note), "");
}

namespace {

// The node lies whole inside the area on the screen.
bool liesWithin(const platform::Node& node, const platform::Node& area) {
    const platform::ui::Rect r = node.rectTransform().screenRect(), a = area.rectTransform().screenRect();
    return r.y >= a.y - 0.5f && r.yMax() <= a.yMax() + 0.5f && r.x >= a.x - 0.5f && r.xMax() <= a.xMax() + 0.5f;
}

}  // namespace

class NotesHistoryTest : public AppSceneFixture {
protected:
    void SetUp() override {
        AppSceneFixture::SetUp();
        ASSERT_TRUE(signIn());
        ASSERT_TRUE(openScene("SceneInspectionReport"));
        ASSERT_TRUE(waitForIdle());
    }
    HistoryNotesControl& panel() { return *currentSceneAs<SceneInspectionReport>()->HistoryNotesControl; }
    // The rows in use, in list order.
    std::vector<HistoryNoteItem*> rows() {
        std::vector<HistoryNoteItem*> out;
        for (platform::Node* child : panel().CurrentNotesContainer->children())
            if (auto* row = child->getComponent<HistoryNoteItem>(); row && child->activeSelf() && row->IsUsing())
                out.push_back(row);
        return out;
    }
    std::vector<std::string> noteTexts() {
        std::vector<std::string> out;
        for (HistoryNoteItem* row : rows()) out.push_back(row->NotesText->text());
        return out;
    }
    std::string title() { return panel().NavigationBar->TitleLabel->text(); }
    size_t pageRequests() { return server().log().forEndpoint("getsynchrodatanotes").size(); }
    void loadMore() {
        ui().scrollTo(panel().LoadMoreText->node());
        ui().tap(panel().LoadMoreText->node());
        ASSERT_TRUE(waitForIdle());
    }
    // Server notes of T-101 beyond the demo's one: `count` of them, the newest first.
    void addServerNotes(int count) {
        for (int i = 0; i < count; ++i) {
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "2024-03-1%d %02d:00:00", 9 - i / 24, 23 - i % 24);
            model().upsertRow("inspection_notes",
                              fleet::completeRow("inspection_notes", {{"id", "90000" + std::to_string(i)},
                                                                      {"notes", "server note " + std::to_string(i)},
                                                                      {"notetype", 1},
                                                                      {"itemid", 2},
                                                                      {"templateid", 1},
                                                                      {"vehicleid", 101},
                                                                      {"create_by", "mechanic1"},
                                                                      {"create_dt", stamp},
                                                                      {"qorguid", "hist-" + std::to_string(i)}}));
        }
    }
};

TEST_F(NotesHistoryTest, LocalNotesThenTwoServerPagesThenNoMoreDataWithoutARequest) {
    addServerNotes(24);
    ui().tap("NotesHistoryBtn");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(title(), "T-101");
    // The note synchronised with the demo fleet, with its photo.
    ASSERT_EQ(rows().size(), 1u);
    HistoryNoteItem& local = *rows()[0];
    EXPECT_EQ(local.NoteTypeText->text().rfind("Inspection", 0), 0u) << local.NoteTypeText->text();
    EXPECT_EQ(local.ItemName->text(), "Cab");
    EXPECT_EQ(local.UserText->text(), "driver1");
    EXPECT_EQ(local.DateText->text(), local.ItemDate->text());
    // The note's mark-up is left out, its text kept.
    EXPECT_FALSE(local.NotesText->richText());
    EXPECT_NE(local.NotesText->plainText().find(" Use the passenger side."), std::string::npos);
    EXPECT_EQ(local.NotesText->plainText().find('<'), std::string::npos) << local.NotesText->plainText();
    EXPECT_TRUE(local.PhotosContainer->activeSelf());
    ASSERT_NE(local.PhotosContainer->findChild("PhotoCell0"), nullptr);
    EXPECT_TRUE(local.PhotosContainer->findChild("PhotoCell0")->activeSelf());
    EXPECT_EQ(local.loadedPhotoCount, 1);
    EXPECT_EQ(panel().loadedNoteCount, 1);

    // A tap on the item name shows it.
    ui().tap(local.ItemName->node());
    step().frames(2);
    EXPECT_EQ(toast(), "Cab");

    loadMore();
    EXPECT_EQ(pageRequests(), 1u);
    const auto first = server().log().forEndpoint("getsynchrodatanotes").back();
    ASSERT_TRUE(first.json.has_value());
    EXPECT_EQ((*first.json)["tablename"], "v_notes_history3");
    EXPECT_EQ((*first.json)["pickdate"], "1");
    EXPECT_EQ((*first.json)["vehicleid"], 101);
    // Page 1 replaces the local list: 20 notes, the newest first.
    ASSERT_EQ(rows().size(), 20u);
    EXPECT_EQ(noteTexts().front(), "server note 0");
    EXPECT_EQ(panel().type, 1);

    loadMore();
    EXPECT_EQ(pageRequests(), 2u);
    EXPECT_EQ((*server().log().forEndpoint("getsynchrodatanotes").back().json)["pickdate"], "2");
    // The rest of the 25 server notes.
    EXPECT_EQ(rows().size(), 5u);

    loadMore();
    EXPECT_EQ(toast(), HistoryNotesControl::kNoMoreDataText);
    EXPECT_EQ(pageRequests(), 2u);
    EXPECT_EQ(rows().size(), 5u);

    // Reopened, it starts over from the local notes.
    panel().Hide();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(panel().type, 0);
    ui().tap("NotesHistoryBtn1");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(rows().size(), 1u);
}

// A full page runs past the list, which stops above the host's strip and clips its rows there:
// what shows of them can be tapped, and a drag brings the load-more line whole into view.
TEST_F(NotesHistoryTest, AFullPageScrollsWithinTheListAboveTheStrip) {
    addServerNotes(24);
    ui().tap("NotesHistoryBtn");
    ASSERT_TRUE(waitForIdle());
    loadMore();
    ASSERT_EQ(rows().size(), 20u);
    const platform::Node& list = *panel().node().find("List");
    EXPECT_GE(list.rectTransform().screenRect().y, BottomStripInset::kStripPixels - 0.5f);
    EXPECT_EQ(platform::scenario::blockedTapTargets(), std::vector<std::string>{});
    platform::Node& more = panel().LoadMoreText->node();
    ASSERT_FALSE(liesWithin(more, list)) << "the page fits the list: nothing to scroll";
    ui().scrollTo(more);
    EXPECT_TRUE(liesWithin(more, list));
    EXPECT_FALSE(liesWithin(rows().front()->node(), list)) << "the first note went up, out of the view";
    EXPECT_EQ(platform::scenario::blockedTapTargets(), std::vector<std::string>{});
    loadMore();
    EXPECT_EQ(rows().size(), 5u);
}

TEST_F(NotesHistoryTest, AnEmptyPageOrAFailedOneKeepsTheList) {
    ui().tap("NotesHistoryBtn");
    ASSERT_TRUE(waitForIdle());
    loadMore();
    ASSERT_EQ(rows().size(), 1u);  // the demo's one note, now from the server
    // Page 2 has no rows: the list stays.
    loadMore();
    EXPECT_EQ(toast(), HistoryNotesControl::kNoMoreDataText);
    EXPECT_EQ(rows().size(), 1u);

    // A network error on a page: "Network error", the list stays, the page is used up.
    panel().Hide();
    ASSERT_TRUE(waitForIdle());
    ui().tap("NotesHistoryBtn");
    ASSERT_TRUE(waitForIdle());
    server().faults().script("getsynchrodatanotes", fleet::Fault::drop());
    loadMore();
    EXPECT_EQ(toast(), HistoryNotesControl::kNetworkErrorText);
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(panel().type, 1);
    // An HTTP error says nothing.
    server().faults().script("getsynchrodatanotes", fleet::Fault::httpStatus(500));
    step().frames(200);
    loadMore();
    EXPECT_EQ(panel().type, 2);
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(NotesHistoryTest, OfflineLoadMoreAsksForTheInternetAndKeepsThePage) {
    ui().tap("NotesHistoryBtn");
    ASSERT_TRUE(waitForIdle());
    offline();
    loadMore();
    EXPECT_EQ(toast(), std::string(ConstVar::NeedNetWorkStr));
    EXPECT_EQ(panel().type, 0);
    EXPECT_EQ(pageRequests(), 0u);
    online();
    loadMore();
    ASSERT_EQ(pageRequests(), 1u);
    EXPECT_EQ((*server().log().forEndpoint("getsynchrodatanotes").back().json)["pickdate"], "1");
}

TEST_F(NotesHistoryTest, WithoutAUnitNameTheTitleIsNotesHistory) {
    panel().Show({{"vehicleid", 101}}, nullptr);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(title(), "Notes History");
    EXPECT_EQ(rows().size(), 1u);
    panel().Hide();
    ASSERT_TRUE(waitForIdle());
    // No vehicle at all: the local query finds nothing, and nothing fails.
    panel().Show({{"vehiclename", std::string("")}}, nullptr);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(title(), "Notes History");
    EXPECT_TRUE(rows().empty());
}
