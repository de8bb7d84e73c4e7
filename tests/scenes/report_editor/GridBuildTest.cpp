// The checklist grid's build: which rows each unit's table gets, reuse of the rows by name, a
// rebuild that starts while another still places its rows, and the row taps that open the
// item and notes panels.
#include <any>
#include <map>
#include <memory>
#include <set>

#include "scenes/report_editor/EditorFixture.h"
#include "scenes/report_editor/InspectionItem.h"

namespace {

using Params = SceneData::Params;

// The item panel as the editor sees it: it records what it was asked to show.
class StandInItemPanel : public ItemDetailPanel {
public:
    int shows = 0;
    EditorPanels::ShowParams shown;
    // Starts as true, so the test that expects false passes only if Show really wrote the value.
    bool shownFromCheckD = true;
    // Holds the callback that Show receives as saveEnd; the editor uses it to show or hide the
    // Prev and Next buttons.
    VeskCallBack::CallBackFunction position;
    VeskCallBack::CallBackByOneObj prev, next;
    // Keeps every reload, so a test can also prove that a step past either end of the table caused
    // none.
    std::vector<EditorPanels::ShowParams> reloads;
    // Both buttons stay null until a test sets them; the nodes belong to the scene's tree, not to
    // this panel.
    platform::Node* prevBtn = nullptr;
    platform::Node* nextBtn = nullptr;

    // Only stores what it gets. No callback runs from here, so a test decides when to call
    // position, prev and next.
    void Show(EditorPanels::ShowParams showParams, bool isFromCheckD, VeskCallBack::CallBackFunction saveEnd,
              VeskCallBack::CallBackByOneObj prevCallback, VeskCallBack::CallBackByOneObj nextCallback) override {
        ++shows;
        shown = std::move(showParams);
        shownFromCheckD = isFromCheckD;
        position = std::move(saveEnd);
        prev = std::move(prevCallback);
        next = std::move(nextCallback);
    }
    void ReloadData(EditorPanels::ShowParams showParams) override { reloads.push_back(std::move(showParams)); }
    // This and the next method do nothing, as no test here looks at their effect.
    void RefreshNoteBtnTitle(int) override {}
    void CheckHasDefectedBeforeNotes() override {}
    platform::Node* PrevButton() const override { return prevBtn; }
    platform::Node* NextButton() const override { return nextBtn; }
};

class StandInNotesPanel : public ItemNotesPanel {
public:
    int shows = 0;
    EditorPanels::ShowParams shown;
    // The callback is dropped, since the tests check only the parameters of the notes panel.
    void Show(EditorPanels::ShowParams showParams, VeskCallBack::CallBackFunction) override {
        ++shows;
        shown = std::move(showParams);
    }
};

// Gives no value in three cases: the key is absent, the stored optional is empty, or the stored
// type differs. any_cast matches types exactly, so a plain int 101 under the key counts as
// missing; the editor must pass a std::optional<int>.
std::optional<int> intParam(const EditorPanels::ShowParams& params, const std::string& key) {
    const auto found = params.find(key);
    if (found == params.end()) return std::nullopt;
    if (const auto* value = std::any_cast<std::optional<int>>(&found->second)) return *value;
    return std::nullopt;
}

// The two marker texts keep a missing key apart from a value of the wrong type in a failure
// message. A char pointer is a wrong type too, as only std::string matches.
std::string textParam(const EditorPanels::ShowParams& params, const std::string& key) {
    const auto found = params.find(key);
    if (found == params.end()) return "<absent>";
    if (const auto* value = std::any_cast<std::string>(&found->second)) return *value;
    return "<not a text>";
}

// Returns the very pointer that was passed, so comparing it with a row's _data tests for the same
// object and not for equal contents.
std::shared_ptr<InspectionItemData> stateParam(const EditorPanels::ShowParams& params) {
    const auto found = params.find("data");
    if (found == params.end()) return nullptr;
    const auto* value = std::any_cast<std::shared_ptr<InspectionItemData>>(&found->second);
    return value ? *value : nullptr;
}

}  // namespace

class GridBuild : public EditorFixture {
protected:
    // Set by open() and taken anew at each call, as a test may open the editor several times.
    SceneEditInspectionReport* e = nullptr;

    // Opens a new, editable report for the unit. It returns false instead of asserting, so the
    // caller has to check the result before using e.
    bool open(int vehicleid) {
        if (!openEditor({{"vehicleid", vehicleid}, {"isreadonly", 0}, {"inspectionid", std::string("-1")}})) return false;
        e = editor();
        return e != nullptr;
    }

    // A rebuild as the template and trailer choices start it: the spinner up, then the build;
    // true once its callback ran.
    bool rebuild(std::chrono::seconds limit = std::chrono::seconds(30)) {
        // Shared with the callback instead of being a plain local, because a build that outlasts
        // the limit could still call back after this function has returned.
        auto called = std::make_shared<int>(0);
        e->ShowLoading();
        e->refreshItemList([this, called] {
            ++*called;
            e->HideLoading();
        });
        // The wait ends at the first call; the second condition then rejects a build that has
        // called back twice by that time.
        return runUntil([called] { return *called > 0; }, limit) && *called == 1;
    }

    static std::vector<std::string> names(const std::vector<InspectionItem*>& rows) {
        std::vector<std::string> out;
        for (const InspectionItem* row : rows) out.push_back(row->node().name());
        return out;
    }

    // Every row widget under a table, active or not.
    static std::vector<InspectionItem*> rowsUnder(platform::Node* table) {
        std::vector<InspectionItem*> out;
        // Children without a row component are skipped; the others keep their order in the table,
        // which the order checks rely on.
        for (platform::Node* child : table->children())
            if (auto* row = child->getComponent<InspectionItem>()) out.push_back(row);
        return out;
    }

    static int activeRows(platform::Node* table) {
        int n = 0;
        for (InspectionItem* row : rowsUnder(table)) n += row->node().activeSelf() ? 1 : 0;
        return n;
    }

    // Only the id and the name are filled in, the name from the phone's database; the other fields
    // keep their defaults.
    inspection_templateEx templateOf(int templateid) {
        inspection_template row;
        row.templateid = templateid;
        row.name = sqlValue("select name from inspection_template where templateid = " + std::to_string(templateid));
        return inspection_templateEx(row);
    }
};

TEST_F(GridBuild, ANewReportPlacesOneRowPerItemAndUnitInTemplateOrder) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(open(101));
    // Template 1: twelve power-unit items, eight trailer items shown in the power unit's table.
    EXPECT_EQ(e->m_templateid, std::optional<int>(1));
    EXPECT_EQ(e->m_tractoritem_count, 12);
    EXPECT_EQ(e->m_traileritem_count, 8);
    // Fatal, since front() below must not run on an empty list.
    ASSERT_EQ(e->_tractorItems.size(), 12u);
    ASSERT_EQ(e->_tralierItems.size(), 8u);
    EXPECT_TRUE(e->_tralier1Items.empty());
    EXPECT_TRUE(e->_tralier2Items.empty());
    // A row's name ends in its item id: InspectionItem_1_1 is power-unit item 1 and
    // InspectionItem_2_3 is trailer item 3 in the same table. In a trailer's own table the
    // trailer's number comes in between, so InspectionItem_2_2_3 is item 3 of trailer 2. Rebuilds
    // find their rows by these names.
    EXPECT_EQ(e->_tractorItems.front()->node().name(), "InspectionItem_1_1");
    EXPECT_EQ(e->_tralierItems.front()->node().name(), "InspectionItem_2_3");
    // 12 power-unit items and 8 trailer items make 20, and each of the three toggle collections
    // has one entry per item.
    EXPECT_EQ(e->_curtemplateitemids.size(), 20u);
    EXPECT_EQ(e->_dDefectToggles.size(), 20u);
    EXPECT_EQ(e->_cDefectToggles.size(), 20u);
    EXPECT_EQ(e->_rDefectToggles.size(), 20u);
    EXPECT_TRUE(e->TractorTable->activeSelf());
    EXPECT_FALSE(e->Trailer1Table->activeSelf());
    EXPECT_FALSE(e->Trailer2Table->activeSelf());
    // The power unit's table lists its rows in the template's order, trailer items included.
    std::vector<std::optional<int>> order;
    for (InspectionItem* row : rowsUnder(e->TractorTable))
        if (row->node().activeSelf()) order.push_back(row->_data->itemid);
    EXPECT_EQ(order, e->_curtemplateitemids);
    EXPECT_EQ(e->activeItems().size(), 20u);
}

TEST_F(GridBuild, EachUnitsTableFollowsTheTrailersAndTheirTemplates) {
    ASSERT_TRUE(signedInDirectly());
    // The fields from tractor to trailer2Rows are the expected list sizes; hiddenInTractorTable
    // counts the trailer items that have a row in the power unit's table but are not shown there.
    struct Case {
        const char* what;
        int unit;
        int trailer1, trailer2;
        bool template1, template2;
        size_t tractor, trailerPart, trailer1Rows, trailer2Rows;
        int hiddenInTractorTable;
        bool table1, table2;
    };
    // T-101's template carries the trailer items itself; ST-201's has none, so trailer 1's
    // template brings them, hidden in the power unit's table.
    const std::vector<Case> cases = {
        {"T-101 with trailer 1", 101, 201, -1, true, false, 12, 8, 8, 0, 0, true, false},
        {"T-101 with trailer 2 only", 101, -1, 202, true, true, 12, 8, 0, 8, 0, false, true},
        {"T-101 with both", 101, 201, 202, true, true, 12, 8, 8, 8, 0, true, true},
        {"ST-201 with trailer 1's template", 104, 201, -1, true, false, 14, 8, 8, 0, 8, true, false},
        {"ST-201 with trailer 2 only: its template is not read", 104, -1, 202, false, true, 14, 0, 0, 0, 0, false,
         false},
        {"ST-201, trailer 1 without a template: no trailer rows", 104, 201, -1, false, false, 14, 0, 0, 0, 0, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open(c.unit));
        // -1 stands for no trailer at this position.
        e->m_vehicleid1 = c.trailer1;
        e->m_vehicleid2 = c.trailer2;
        // Each template is either set or cleared, so a case has exactly its own pair whatever
        // open() left behind.
        if (c.template1) e->_trailer1Template = templateOf(3);
        else e->_trailer1Template.reset();
        if (c.template2) e->_trailer2Template = templateOf(3);
        else e->_trailer2Template.reset();
        // The trailers and templates set above show in the tables only after a build.
        ASSERT_TRUE(rebuild());
        EXPECT_EQ(e->_tractorItems.size(), c.tractor);
        EXPECT_EQ(e->_tralierItems.size(), c.trailerPart);
        EXPECT_EQ(e->_tralier1Items.size(), c.trailer1Rows);
        EXPECT_EQ(e->_tralier2Items.size(), c.trailer2Rows);
        // For ST-201 with trailer 1 all 8 rows of the trailer part are hidden, so the active rows
        // come to 14 + 8 - 8 + 8 + 0 = 22. For T-101 with both trailers none is hidden: 12 + 8 - 0
        // + 8 + 8 = 36.
        int hidden = 0;
        for (InspectionItem* row : e->_tralierItems) hidden += row->node().activeSelf() ? 0 : 1;
        EXPECT_EQ(hidden, c.hiddenInTractorTable);
        EXPECT_EQ(e->Trailer1Table->activeSelf(), c.table1);
        EXPECT_EQ(e->Trailer2Table->activeSelf(), c.table2);
        for (InspectionItem* row : e->_tralier1Items) {
            // A row in the trailer's table carries the trailer's id, not the power unit's, so its
            // state belongs to the right unit.
            EXPECT_EQ(row->_data->vehicleid, std::optional<int>(c.trailer1));
            EXPECT_EQ(row->node().parent(), e->Trailer1Table);
            // rfind with position 0 matches only at the start, so this tests the prefix of the
            // name.
            EXPECT_EQ(row->node().name().rfind("InspectionItem_2_1_", 0), 0u);
        }
        for (InspectionItem* row : e->_tralier2Items) EXPECT_EQ(row->node().parent(), e->Trailer2Table);
        // Hidden rows count for nothing: the summary and Check all see the tables' active rows.
        EXPECT_EQ(e->activeItems().size(), c.tractor + c.trailerPart - static_cast<size_t>(c.hiddenInTractorTable) +
                                               c.trailer1Rows + c.trailer2Rows);
        // Leaves the editor, so the next case opens it afresh instead of on top of this one.
        ASSERT_TRUE(openScene("SceneIndex"));
    }
}

TEST_F(GridBuild, ARebuildReusesTheRowsByNameAndDeactivatesTheOnesNoItemNeeds) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(open(101));
    const std::vector<InspectionItem*> before = rowsUnder(e->TractorTable);
    const std::vector<std::string> tractorNames = names(e->_tractorItems);
    ASSERT_TRUE(rebuild());
    EXPECT_EQ(rowsUnder(e->TractorTable).size(), before.size()) << "no row is made for the same items";
    EXPECT_EQ(names(e->_tractorItems), tractorNames);
    // Equal names alone could hide rows that were destroyed and made again; the pointers show that
    // the widgets themselves are kept.
    std::set<InspectionItem*> same(before.begin(), before.end());
    for (InspectionItem* row : e->_tractorItems) EXPECT_TRUE(same.count(row));

    // A row whose item left the unit is a spare: the item without a row takes it, renamed.
    InspectionItem* spare = e->_tractorItems.front();
    // No item has the id 999, so the rebuild finds no item for this row and, at the same time, no
    // row for item 1.
    spare->node().setName("InspectionItem_1_999");
    ASSERT_TRUE(rebuild());
    EXPECT_EQ(rowsUnder(e->TractorTable).size(), before.size());
    EXPECT_EQ(spare->node().name(), "InspectionItem_1_1");
    EXPECT_EQ(spare->_data->itemid, std::optional<int>(1));

    // ST-201's template has the same power-unit items, two more of its own (24 and 25) and no
    // trailer items: the trailer part's rows are all deactivated and its list empties.
    const std::vector<InspectionItem*> trailerPart = e->_tralierItems;
    // Finds the position of ST-201 in the list of units, since the drop-down is set by index.
    int index = 0;
    for (const auto& option : e->VehicleNameDrop->options()) {
        if (option->text == "ST-201") break;
        ++index;
    }
    // Set without notifying, so the rebuild below is the one that applies the new unit and
    // template together.
    e->VehicleNameDrop->setValueWithoutNotify(index);
    e->TemplateDrop->setOptions({std::make_shared<MyOptionDataInt>("Straight Truck Trip Inspection", 2, templateOf(2))});
    e->TemplateDrop->setValueWithoutNotify(0);
    ASSERT_TRUE(rebuild());
    EXPECT_EQ(e->m_templateid, std::optional<int>(2));
    // The 12 shared items keep their rows and their order, and the two new ones follow at the end:
    // 14 names.
    std::vector<std::string> straightTruckNames = tractorNames;
    straightTruckNames.insert(straightTruckNames.end(), {"InspectionItem_1_24", "InspectionItem_1_25"});
    EXPECT_EQ(names(e->_tractorItems), straightTruckNames);
    EXPECT_TRUE(e->_tralierItems.empty());
    for (InspectionItem* row : trailerPart) EXPECT_FALSE(row->node().activeSelf());
    // The eight trailer rows are free but stay unused: items 24 and 25 get new rows, so the table
    // holds 20 + 2 = 22 rows, of which 14 are active.
    EXPECT_EQ(rowsUnder(e->TractorTable).size(), before.size() + 2) << "the trailer part's rows are no spares of the power unit's";
    EXPECT_EQ(activeRows(e->TractorTable), 14);
}

TEST_F(GridBuild, ARebuildDuringAnotherStopsItAndOnlyTheNewestCallsBack) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(open(101));
    // The extra table gives the first build more rows to place, so there is something left to
    // interrupt.
    e->m_vehicleid1 = 201;
    int first = 0, second = 0;
    e->ShowLoading();
    e->refreshItemList([&] {
        ++first;
        e->HideLoading();
    });
    // The first build has placed a few rows of trailer 1 when the second one starts.
    step().frames(25);
    // Makes sure the first build is still running; had it finished, the second call would
    // interrupt nothing.
    EXPECT_EQ(first, 0);
    // The spinner is now raised twice, but the first callback, which would lower it once, never
    // runs. The editor has to lower it for the stopped build, or the count would stay at 1.
    e->ShowLoading();
    e->refreshItemList([&] {
        ++second;
        e->HideLoading();
    });
    ASSERT_TRUE(runUntil([&] { return second > 0; }, std::chrono::seconds(30)));
    // Waits on after the second callback, so a late call from the first build would still be
    // caught.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(first, 0) << "the stopped build does not call back";
    EXPECT_EQ(second, 1);
    EXPECT_EQ(spinnerCount(), 0) << "the stopped build's spinner was lowered";
    EXPECT_EQ(e->_tralier1Items.size(), 8u);
    // No row is left active outside the lists.
    EXPECT_EQ(activeRows(e->Trailer1Table), 8);
    EXPECT_EQ(activeRows(e->TractorTable), 20);
    // The rows that the stopped build had already placed are taken over by the second one;
    // otherwise the table would hold more than 8.
    EXPECT_EQ(rowsUnder(e->Trailer1Table).size(), 8u);
}

TEST_F(GridBuild, AfterARebuildTheSummaryFollowsEveryPlacedRowTheLastUnitsToo) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(open(101));
    // Writes the three toggles as letters in a fixed order, so one comparison covers them all.
    // Adding "M" to the earlier text therefore means that the major toggle went on and the other
    // two did not move.
    const auto summary = [&] {
        return std::string(e->DefectToggle->isOn() ? "N" : "") + (e->MinorToggle->isOn() ? "m" : "") +
               (e->MajorToggle->isOn() ? "M" : "");
    };
    const std::string before = summary();
    // Trailer 2 has an open request with a major defect on trailer item 3: its row in trailer
    // 2's table, the last table placed, is the only major one.
    const std::string subcode =
        sqlValue("select subcodeid from checklist_item_subcodes where itemid = 3 order by subcodeid limit 1");
    // Without a subcode the request below would hold no usable defect, so the test stops here.
    ASSERT_FALSE(subcode.empty());
    // The request belongs to unit 202, the trailer set at position 2 below, so the build finds it
    // for that trailer's rows.
    exec("insert into maintenance_request (requestid, vehicleid, status) values ('REQ-202', 202, 1)");
    exec("insert into request_object (reqobjectid, requestid, itemid, status, rsubcodemm0) values "
         "('REQ-202-3', 'REQ-202', 3, 0, '" + subcode + "|0|1||20240101000000')");
    e->m_vehicleid2 = 202;
    e->_trailer2Template = templateOf(3);
    ASSERT_TRUE(rebuild());
    ASSERT_EQ(e->_tralier2Items.size(), 8u);
    std::vector<std::string> major;
    // Looks through the active rows of all tables for a checked defect of type 1, which must be
    // found in one row only.
    for (const InspectionItem* row : e->activeItems())
        if (row->_data->CheckD && row->DefectType() == 1) major.push_back(row->node().name());
    EXPECT_EQ(major, std::vector<std::string>{"InspectionItem_2_2_3"});
    // The callback in rebuild() only lowers the spinner, so the new summary has to come from the
    // build itself, after its last row was placed.
    EXPECT_EQ(summary(), before + "M") << "the caller's callback does not recompute it";
    // The same as the summary computed again from all rows; and once the request is gone,
    // the next rebuild clears it.
    e->checkDefectAll();
    EXPECT_EQ(summary(), before + "M");
    // Only the defect line goes and the request row stays; that is enough for the summary to fall
    // back to its first state.
    exec("delete from request_object where reqobjectid = 'REQ-202-3'");
    ASSERT_TRUE(rebuild());
    EXPECT_EQ(summary(), before);
}

TEST_F(GridBuild, WithoutAPowerUnitTheBuildOnlyCallsBack) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(open(101));
    const size_t rows = e->_tractorItems.size();
    // Without options there is no chosen unit to build for. The callback must still come, since
    // the caller's spinner waits for it, and the rows stay as they were.
    e->VehicleNameDrop->clearOptions();
    ASSERT_TRUE(rebuild());
    EXPECT_EQ(e->_tractorItems.size(), rows);
}

TEST_F(GridBuild, TheDToggleAndTheNameOpenTheItemPanelWithTheRowsParameters) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(open(101));
    auto& panel = platform::createNode("StandInItemPanel", &e->node()).addComponent<StandInItemPanel>();
    auto& notes = platform::createNode("StandInNotesPanel", &e->node()).addComponent<StandInNotesPanel>();
    panel.prevBtn = &platform::createNode("Prev", &panel.node());
    panel.nextBtn = &platform::createNode("Next", &panel.node());
    // Without panels a tap does nothing.
    InspectionItem* second = e->_tractorItems.at(1);
    // The panel pointers are still unset here, so this only has to pass without opening anything.
    second->DToggleSelect->setIsOn(true);
    e->ItemDetailControl = &panel;
    e->NotesControl = &notes;

    // The same call as before, now with the panels attached, and it must open the item panel
    // exactly once.
    second->DToggleSelect->setIsOn(true);
    ASSERT_EQ(panel.shows, 1);
    EXPECT_FALSE(panel.shownFromCheckD);
    EXPECT_EQ(textParam(panel.shown, "inspectionid"), e->m_inspectionid);
    EXPECT_EQ(intParam(panel.shown, "templateid"), std::optional<int>(1));
    EXPECT_EQ(intParam(panel.shown, "vehicleid"), std::optional<int>(101));
    EXPECT_EQ(intParam(panel.shown, "notevehicleid"), std::optional<int>(101));
    EXPECT_EQ(intParam(panel.shown, "itemid"), second->_data->itemid);
    EXPECT_EQ(intParam(panel.shown, "noitem"), e->m_noitem);
    EXPECT_EQ(intParam(panel.shown, "isreadonly"), e->m_isreadonly);
    EXPECT_EQ(textParam(panel.shown, "vehiclename"), "T-101");
    // The panel gets the row's own state object and not a copy, so what it changes there is what
    // the row holds.
    EXPECT_EQ(stateParam(panel.shown), second->_data);

    // Previous and next walk the active rows of the row's table.
    ASSERT_TRUE(panel.prev && panel.next && panel.position);
    std::vector<InspectionItem*> table;
    for (InspectionItem* row : rowsUnder(e->TractorTable))
        if (row->node().activeSelf()) table.push_back(row);
    ASSERT_EQ(table.at(1), second);
    // The callback finds its place from the state it is handed. That is why next below is given
    // the second row again, although prev has just moved to the first: prev leads to index 0 and
    // next to index 2.
    panel.prev(std::any(second->_data));
    ASSERT_EQ(panel.reloads.size(), 1u);
    EXPECT_EQ(stateParam(panel.reloads.back()), table.at(0)->_data);
    panel.next(std::any(second->_data));
    ASSERT_EQ(panel.reloads.size(), 2u);
    EXPECT_EQ(stateParam(panel.reloads.back()), table.at(2)->_data) << "the next row of the table, a trailer item";
    panel.prev(std::any(e->_tractorItems.front()->_data));
    // The last child is also the last active row here, because a new report of T-101 has no hidden
    // rows in this table.
    const InspectionItem* last = rowsUnder(e->TractorTable).back();
    panel.next(std::any(last->_data));
    EXPECT_EQ(panel.reloads.size(), 2u) << "nothing before the first row nor after the last";

    // The position callback shows Prev and Next by scale where there is a row to go to.
    panel.position();
    // The second row has a neighbour on both sides, so both buttons keep their full height.
    EXPECT_EQ(panel.prevBtn->localScale().y, 1.0f);
    EXPECT_EQ(panel.nextBtn->localScale().y, 1.0f);
    InspectionItem* first = e->_tractorItems.front();
    // A tap reaches only what is in view, so the row is scrolled there first.
    scrollTo("InspectionItem_1_1/Background/NameMask");
    ui().tap("InspectionItem_1_1/Background/NameMask");
    ASSERT_EQ(panel.shows, 2);
    EXPECT_EQ(stateParam(panel.shown), first->_data);
    panel.position();
    // The first row has nothing before it, so Prev shrinks to 0 while Next stays.
    EXPECT_EQ(panel.prevBtn->localScale().y, 0.0f);
    EXPECT_EQ(panel.nextBtn->localScale().y, 1.0f);

    // The notes button opens the notes panel with the row's keys.
    scrollTo("InspectionItem_1_1/Controls/BtnNotes");
    ui().tap("InspectionItem_1_1/Controls/BtnNotes");
    ASSERT_EQ(notes.shows, 1);
    // A row without an object id must reach the notes panel as an empty text, not as a missing
    // key, which textParam would report as "<absent>".
    EXPECT_EQ(textParam(notes.shown, "inspobjectid"), first->_data->inspobjectid.value_or(""));
    EXPECT_EQ(intParam(notes.shown, "notevehicleid"), std::optional<int>(101));
    EXPECT_EQ(intParam(notes.shown, "itemid"), std::optional<int>(1));
    EXPECT_EQ(intParam(notes.shown, "itemtype"), std::optional<int>(0));
    EXPECT_EQ(intParam(notes.shown, "templateid"), std::optional<int>(1));
    EXPECT_EQ(stateParam(notes.shown), first->_data);
    e->ItemDetailControl = nullptr;
    e->NotesControl = nullptr;
}
