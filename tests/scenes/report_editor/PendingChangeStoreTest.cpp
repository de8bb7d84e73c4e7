// The editor's pending-change store: the per-widget records, the snapshot of one row and of the
// whole grid, the restore after a rebuild (locks included), dropping a trailer's records, and
// the look-ups of the item panels.
#include "data/ItemUseType.h"
#include "scenes/report_editor/PendingFixture.h"

namespace {

// The date field of each entry of a defect text ("id|checked|type|date").
std::vector<std::string> entryDates(const std::string& text) {
    std::vector<std::string> dates;
    for (const std::string& entry : StringUtil::Split(text, ';')) {
        const std::vector<std::string> fields = StringUtil::Split(entry, '|');
        dates.push_back(fields.size() >= 4 ? fields[3] : "");
    }
    return dates;
}

}  // namespace

using PendingStore = PendingFixture;

TEST_F(PendingStore, OneValueGoesIntoTheRecordOfItsKeyOrANewOneAtTheEnd) {
    e->saveChangeForReport("InspectionItem_1_5", "checkC", true);
    e->saveChangeForReport("InspectionItem_2_1_5", "ncnew", std::string("21/a"));
    e->saveChangeForReport("InspectionItem_1_5", "itemtype", std::optional<int>(1));
    e->saveChangeForReport("InspectionItem_1_5", "checkC", false);
    ASSERT_EQ(recordKeys(), (std::vector<std::string>{"InspectionItem_1_5", "InspectionItem_2_1_5"}));
    EXPECT_FALSE(record("InspectionItem_1_5")->checkC);
    EXPECT_EQ(record("InspectionItem_1_5")->itemtype, 1);
    EXPECT_EQ(record("InspectionItem_2_1_5")->ncnew.value_or(""), "21/a");
    e->saveChangeForReport("InspectionItem_1_5", "itemtype", std::optional<int>());
    EXPECT_FALSE(record("InspectionItem_1_5")->itemtype.has_value());

    // A name the record lacks (names are exact), or a value of another kind, changes nothing.
    struct Refused {
        const char* key;
        const char* name;
        std::any value;
    };
    for (const Refused& r : {Refused{"InspectionItem_1_5", "CheckC", true}, Refused{"InspectionItem_1_6", "nope", true},
                             Refused{"InspectionItem_1_6", "checkC", std::string("yes")},
                             Refused{"InspectionItem_1_5", "checkD", 2.5}}) {
        SCOPED_TRACE(std::string(r.key) + " " + r.name);
        e->saveChangeForReport(r.key, r.name, r.value);
        EXPECT_EQ(e->_tempObjs.size(), 2u);
        EXPECT_FALSE(record("InspectionItem_1_5")->checkC);
        EXPECT_FALSE(record("InspectionItem_1_5")->checkD);
    }
}

TEST_F(PendingStore, ARowsSnapshotComesBackAfterARebuild) {
    auto data = rowState(57, 0);
    data->CheckD = true;
    data->CheckR = true;
    data->nsc = "12/a";
    data->defectmm = SubcodeMMGroupEx(std::string("5|1|1|"), ItemUseType::DEFECT);  // marked, not yet dated
    data->repairmm = SubcodeMMGroupEx(std::string("5|1|1|driver1|20240320101500"), ItemUseType::REPAIR);
    data->obj->itemtype = 1;
    InspectionItem* row = placeRow(57, 0, data);
    ASSERT_NE(row, nullptr);

    e->saveChangeForReportItem(row);
    e->saveChangeForReportItem(nullptr);
    ASSERT_EQ(recordKeys(), std::vector<std::string>{"InspectionItem_1_57"});
    const tempObj& r = e->_tempObjs.front();
    EXPECT_FALSE(r.checkC);
    EXPECT_TRUE(r.checkD);
    EXPECT_TRUE(r.checkR);
    EXPECT_EQ(r.ncnew.value_or(""), "12/a");
    EXPECT_EQ(r.itemtype, 1);
    EXPECT_EQ(r.rsubcodemm.value_or(""), data->repairmm.getRsubcodemm());
    // The undated mark takes the snapshot's time, and keeps it from then on.
    const std::vector<std::string> dates = entryDates(r.dsubcodemm.value_or(""));
    ASSERT_EQ(dates.size(), 1u);
    EXPECT_EQ(dates[0].size(), 14u) << r.dsubcodemm.value_or("");

    // The rebuild starts the row from the database again; the restore puts the changes back.
    auto fresh = rowState(57, 0);
    row->BindData(fresh, nullptr, nullptr, nullptr);
    EXPECT_FALSE(row->DToggleSelect->isOn());
    e->restoreChangeForReport();
    EXPECT_TRUE(fresh->CheckD);
    EXPECT_TRUE(fresh->CheckR);
    EXPECT_FALSE(fresh->isChecked);
    EXPECT_EQ(fresh->nsc.value_or(""), "12/a");
    EXPECT_EQ(fresh->obj->itemtype, 1);
    ASSERT_EQ(fresh->defectmm.getSize(), 1);
    EXPECT_EQ(fresh->defectmm.getObject(0)->actionDate, dates[0]);
    EXPECT_EQ(fresh->repairmm.getRsubcodemm(), r.rsubcodemm.value_or(""));
    // Repainted: D shows, and the summary counts the major defect.
    EXPECT_TRUE(row->DToggleSelect->isOn());
    EXPECT_TRUE(e->MajorToggle->isOn());
    EXPECT_FALSE(e->DefectToggle->isOn());
}

TEST_F(PendingStore, TheRestoreKeepsMarksStoredBeforeTheRowsLastEditLocked) {
    // An item without sub-codes (the pseudo sub-code 0) of a stored row last edited at 10:00:
    // its defect and repair of 08:00 are locked, a defect of 10:30 is not.
    struct Case {
        const char* defect;
        const char* repair;
        bool locked;
    };
    for (const Case& c : {Case{"0|1|0|20240320080000", "0|1|0|mechanic2|20240320080000", true},
                          Case{"0|1|0|20240320103000", "0|1|0|mechanic2|20240320103000", false}}) {
        SCOPED_TRACE(c.defect);
        e->_tempObjs.clear();
        const auto stored = [&c] {
            auto data = rowState(58, 0);
            data->obj->edit_dt = DateTime::parseExact("2024-03-20 10:00:00", "yyyy-MM-dd HH:mm:ss");
            data->obj->inspobjectid = "stored-58";
            data->defectmm = SubcodeMMGroupEx(std::string(c.defect), ItemUseType::DEFECT);
            data->repairmm = SubcodeMMGroupEx(std::string(c.repair), ItemUseType::REPAIR);
            data->CheckD = true;
            return data;
        };
        widgetsOf(0).clear();
        InspectionItem* row = placeRow(58, 0, stored());
        ASSERT_NE(row, nullptr);
        e->_tractorTruckList = {*row->_data->obj};
        e->saveChangeForReport();
        auto rebuilt = stored();
        row->BindData(rebuilt, nullptr, nullptr, nullptr);
        e->restoreChangeForReport();
        ASSERT_EQ(rebuilt->defectmm.getSize(), 1);
        ASSERT_EQ(rebuilt->repairmm.getSize(), 1);
        EXPECT_EQ(rebuilt->defectmm.getObject(0)->isDisabled, c.locked);
        EXPECT_EQ(rebuilt->repairmm.getObject(0)->isDisabled, c.locked);
        row->node().setActive(false);
    }
}

TEST_F(PendingStore, TheSnapshotOfAllRowsVisitsEveryUnitOfEachRow) {
    // The power unit's rows: item 1 of the power unit, item 3 a trailer item with widgets in the
    // trailer part and on trailer 1 but none on trailer 2; an added item 9; trailer 1's item 4.
    e->_tractorTruckList = {itemRow(1), itemRow(3, 1)};
    e->_tempInsepectionItems = {itemRow(9)};
    e->_trailer1InspectionItemList = {itemRow(4, 1)};
    for (auto [itemid, unit] : std::initializer_list<std::pair<int, int>>{{1, 0}, {3, 3}, {3, 1}, {9, 0}, {4, 3}, {4, 1}, {4, 2}})
        ASSERT_NE(placeRow(itemid, unit), nullptr);
    placeRow(77, 0);  // a widget of no row of the report
    e->saveChangeForReport();
    EXPECT_EQ(recordKeys(), (std::vector<std::string>{"InspectionItem_1_1", "InspectionItem_2_3", "InspectionItem_2_1_3",
                                                      "InspectionItem_1_9", "InspectionItem_2_4", "InspectionItem_2_1_4",
                                                      "InspectionItem_2_2_4"}));
    // A second snapshot overwrites, it adds nothing.
    e->getInspectionItem(0, 1)->_data->isChecked = true;
    e->saveChangeForReport();
    EXPECT_EQ(e->_tempObjs.size(), 7u);
    EXPECT_TRUE(record("InspectionItem_1_1")->checkC);
}

TEST_F(PendingStore, TheRestoreSkipsRowsThatAreHiddenOrGoneAndKeepsTheirRecords) {
    InspectionItem* shown = placeRow(5, 0);
    InspectionItem* hidden = placeRow(6, 0);
    ASSERT_TRUE(shown && hidden);
    for (const char* key : {"InspectionItem_1_5", "InspectionItem_1_6", "InspectionItem_1_7"})
        e->saveChangeForReport(key, "checkC", true);
    hidden->node().setActive(false);
    e->restoreChangeForReport();
    EXPECT_TRUE(shown->_data->isChecked);
    EXPECT_FALSE(hidden->_data->isChecked);
    EXPECT_EQ(e->_tempObjs.size(), 3u);
}

TEST_F(PendingStore, ATrailersRecordsAreDroppedAlone) {
    const std::vector<std::string> all = {"InspectionItem_1_5", "InspectionItem_2_5", "InspectionItem_2_1_5",
                                          "InspectionItem_2_2_5", "InspectionItem_2_1_15"};
    struct Case {
        int trailer;
        std::vector<std::string> left;
    };
    for (const Case& c : {Case{1, {all[0], all[1], all[3]}}, Case{2, {all[0], all[1], all[2], all[4]}},
                          Case{0, all}, Case{3, all}, Case{-1, all}}) {
        SCOPED_TRACE(c.trailer);
        e->_tempObjs.clear();
        for (const std::string& key : all) e->saveChangeForReport(key, "checkC", true);
        e->deleteTempChanges(c.trailer);
        EXPECT_EQ(recordKeys(), c.left);
    }
    e->ClearTempData();
    EXPECT_TRUE(e->_tempObjs.empty());
}

TEST_F(PendingStore, RowWidgetsAreFoundByUnitAndItem) {
    InspectionItem* power = placeRow(5, 0);
    InspectionItem* part = placeRow(5, 3);
    InspectionItem* first = placeRow(5, 1);
    InspectionItem* second = placeRow(5, 2);
    EXPECT_EQ(e->getInspectionItem(0, 5), power);
    EXPECT_EQ(e->getInspectionItem(3, 5), part);
    EXPECT_EQ(e->getInspectionItem(1, 5), first);
    EXPECT_EQ(e->getInspectionItem(2, 5), second);
    // Any other unit looks in the power unit's list under its name.
    EXPECT_EQ(e->getInspectionItem(5, 5), power);
    EXPECT_EQ(e->getInspectionItem(std::nullopt, 5), power);
    EXPECT_EQ(e->getInspectionItem(0, 6), nullptr);
    // A widget counts only in its own unit's list.
    e->_tralier1Items.push_back(power);
    e->_tralier1Items.erase(e->_tralier1Items.begin());
    EXPECT_EQ(e->getInspectionItem(1, 5), nullptr);
}

TEST(PendingLookups, RealSubcodesOfADefectText) {
    struct Case {
        std::optional<std::string> text;
        int count;
    };
    for (const Case& c : {Case{std::nullopt, 0}, Case{"", 0}, Case{"0|1|0|20240320080000", 0},
                          Case{"12|1|0|20240320080000;0|1|0|20240320080000", 1},
                          Case{"12|1|0|20240320080000;;13|0|1|20240320080000;", 2}, Case{"ab|1|0;14|1|0", 1},
                          Case{"-3|1|0", 0}, Case{"12", 1}}) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        EXPECT_EQ(SceneEditInspectionReport::hasitemsubcodes(c.text), c.count);
    }
}

TEST(PendingLookups, TheOpenRequestOfAnItem) {
    const auto request = [](std::optional<int> itemid, const char* requestid) {
        request_objectEx r;
        r.itemid = itemid;
        r.requestid = requestid;
        return r;
    };
    const std::vector<request_objectEx> open = {request(5, "R-1"), request(6, "R-2"), request(6, "R-3"),
                                                request(std::nullopt, "R-4")};
    EXPECT_EQ(SceneEditInspectionReport::getinspobjectinfo(open, 6)->requestid, "R-2");
    EXPECT_EQ(SceneEditInspectionReport::getinspobjectinfo(open, std::nullopt)->requestid, "R-4");
    EXPECT_FALSE(SceneEditInspectionReport::getinspobjectinfo(open, 7));
    EXPECT_FALSE(SceneEditInspectionReport::getinspobjectinfo({}, 5));
}
