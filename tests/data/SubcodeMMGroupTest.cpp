// Sub-code groups: the operations the item editors, the report save and the report folding
// run on defect and repair texts, and the two catalogue loads against a small catalogue.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "DatabaseTest.h"
#include "data/DateTime.h"
#include "data/ItemType.h"
#include "data/ItemUseType.h"
#include "data/ReqObjStatus.h"
#include "data/SubcodeMM.h"
#include "data/SubcodeMMGroup.h"
#include "data/SubcodeMMGroupEx.h"
#include "platform/Clock.h"

namespace {

// This is the text an undated entry gets when it is written. It has to name the same moment as the
// date parts set in SetUp, so changing one means changing the other.
constexpr const char* kNow = "20240320102030";
constexpr int D = ItemUseType::DEFECT;
constexpr int R = ItemUseType::REPAIR;

// The tests run against a fixed clock because writing a text puts the current time into entries
// that have no date. Without it the expected texts would differ from run to run.
class SubcodeMMGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture sets no UTC offset on the clock, so the parts are converted with offset 0
        // and come back unchanged as kNow.
        clock_.setUnixMs(DateTime::fromParts(2024, 3, 20, 10, 20, 30).toUnixMs(0));
        platform::setClock(&clock_);
    }
    // The registered clock is a member of this fixture, so the pointer is withdrawn before the
    // fixture is destroyed.
    void TearDown() override { platform::setClock(nullptr); }

    platform::TestClock clock_;
};

// id|code|type|checked|disabled|use|repairer|date|status: what the operations change.
std::string describe(const SubcodeMM& e) {
    // The name is left out. Empty fields leave neighbouring bars, so a checked defect 12 with code
    // A, type 1, no repairer and no status reads "12|A|1|chk|-|0||20200101000000|0".
    return std::to_string(e.id) + "|" + e.code + "|" + std::to_string(e.mmType) + "|" + (e.isChk ? "chk" : "-") +
           "|" + (e.isDisabled ? "dis" : "-") + "|" + std::to_string(e.useType) + "|" + e.repairer + "|" +
           e.actionDate + "|" + std::to_string(e.status);
}

using Lines = std::vector<std::string>;

// An absent list has size 0 and gives no lines, exactly as an empty one does. Tests that care
// about the difference look at subcodeArray itself.
Lines describe(const SubcodeMMGroup& group) {
    Lines out;
    for (int i = 0; i < group.getSize(); ++i) out.push_back(describe(*group.getObject(i)));
    return out;
}

// The date comes before the repairer here, while the SubcodeMM constructor takes them the other
// way round. The entry is never disabled, and its status follows the check mark, so a checked
// entry starts with status 1 whatever its use.
SubcodeMM entry(int id, const std::string& code, int type, bool checked, int useType, const std::string& date = "",
                const std::string& repairer = "") {
    return SubcodeMM(id, code, "name" + std::to_string(id), type, checked, false, useType, repairer, date);
}

// The catalogue list of an item as the editors load it: sub-codes 12 (A) and 13 (B), MINOR.
SubcodeMMGroup catalogue(int useType) {
    // The entries are unchecked, without date or repairer, so whatever a test later finds in those
    // fields came from the operation under test.
    SubcodeMMGroup group;
    group.addobject(entry(12, "A", ItemType::MINOR, false, useType));
    group.addobject(entry(13, "B", ItemType::MINOR, false, useType));
    return group;
}

// A group whose list does not exist, which is how a catalogue load leaves an item without
// sub-codes. A new group has an empty list instead, and the two differ in getJSON and in what the
// merges do.
SubcodeMMGroup absentList() {
    SubcodeMMGroup group;
    group.subcodeArray.reset();
    return group;
}

}  // namespace

TEST_F(SubcodeMMGroupTest, ConstructionReadsTheTextOfItsUse) {
    for (int useType : {D, R}) {
        SCOPED_TRACE(useType);
        // A null text and an empty text must both leave a list that exists and holds nothing,
        // hence "[]" and not the empty string as JSON.
        for (const std::optional<std::string>& text : {std::optional<std::string>(), std::optional<std::string>("")}) {
            const SubcodeMMGroup group(text, useType);
            ASSERT_TRUE(group.subcodeArray.has_value());
            EXPECT_EQ(group.getSize(), 0);
            EXPECT_EQ(group.getDsubcodemm(), "");
            EXPECT_EQ(group.getJSON(), "[]");
        }
    }
    // Use 7 is neither DEFECT nor REPAIR, so no layout applies and the text is not read at all.
    EXPECT_EQ(SubcodeMMGroup("5|1|0|d", 7).getSize(), 0);
    EXPECT_EQ(SubcodeMMGroup().getSize(), 0);

    // Reloading replaces the entries; a failed reload leaves none.
    SubcodeMMGroup group("5|1|0|d;6|0|0|d", D);
    // The load decides the layout, not the use the group was built with. This repair text has its
    // status second and a repairer before the date, and the new entry takes use 1 although the old
    // ones were defects.
    group.loadFromRsubcodemm("7|1|0|mech01|d");
    EXPECT_EQ(describe(group), (Lines{"7||0|chk|-|1|mech01|d|1"}));
    // The id "x" is not a number, so the read throws. The entry 7 loaded before is gone as well,
    // so a caller that catches this cannot go on with the old content.
    EXPECT_THROW(group.loadFromDsubcodemm("x|1"), std::runtime_error);
    EXPECT_EQ(group.getSize(), 0);
}

// repair_status is 1 only for a repair text with at least one entry where all entries are closed.
// Statuses 1 and 4 give 1, while 1 and 0 give 0. A status of -1 does not count as closed, and a
// checked defect does not count as a repair.
TEST_F(SubcodeMMGroupTest, RepairStatusOfTheExtendedGroup) {
    struct Case {
        std::optional<std::string> text;
        int useType;
        int repairStatus;
    };
    for (const Case& c : {Case{"5|0|1|mech01|20200101000000", R, 0},
                          Case{"5|1|1|mech01|20200101000000;6|4|0|mech01|20200101000000", R, 1},
                          Case{"5|1|1|mech01|d;6|0|0||d", R, 0}, Case{"5|-1|1|mech01|d", R, 0},
                          Case{"", R, 0}, Case{std::nullopt, R, 0}, Case{"5|1|1|d", D, 0}}) {
        SCOPED_TRACE(c.text.value_or("<null>"));
        const SubcodeMMGroupEx group(c.text, c.useType);
        EXPECT_EQ(group.repair_status, c.repairStatus);
        EXPECT_FALSE(group.isdisable);
        EXPECT_FALSE(group.isNewChange);
    }
    EXPECT_EQ(SubcodeMMGroupEx().repair_status, 0);
}

TEST_F(SubcodeMMGroupTest, QueriesAndSimpleChanges) {
    SubcodeMMGroup group = catalogue(D);
    EXPECT_TRUE(group.hasSubCodes());
    EXPECT_EQ(group.getSize(), 2);
    EXPECT_EQ(group.getCheckedSize(), 0);

    // getObject hands out the entry itself.
    group.getObject(1)->isChk = true;
    EXPECT_EQ(group.getCheckedSize(), 1);
    // The two ends are treated differently: an index past the last entry gives a null pointer, a
    // negative one throws.
    EXPECT_EQ(group.getObject(2), nullptr);
    EXPECT_THROW(group.getObject(-1), std::out_of_range);

    // addobject and copyObjectFrom copy values; the caller's entry stays its own.
    SubcodeMM added = entry(14, "C", ItemType::MAJOR, true, R, "d", "mech01");
    // The constructor gave status 1 for the check mark. Setting another value shows that addobject
    // copies the status as it stands and does not derive it again.
    added.status = ReqObjStatus::CLOSED_REPLACED;
    group.addobject(added);
    added.code = "changed";
    EXPECT_EQ(describe(*group.getObject(2)), "14|C|1|chk|-|1|mech01|d|2");
    // The whole entry is replaced, its id included, so 12 disappears and the group now holds id 14
    // twice. Nothing here keeps ids unique.
    group.copyObjectFrom(0, added);
    EXPECT_EQ(describe(*group.getObject(0)), "14|changed|1|chk|-|1|mech01|d|2");
    // Index 3 equals the size, so there is no entry to overwrite. The call does nothing and, in
    // particular, does not append.
    group.copyObjectFrom(3, added);
    EXPECT_EQ(group.getSize(), 3);

    // Entry 13 was still a defect and would be missing from the repair text. The call changes the
    // use only and leaves check marks and statuses alone.
    group.setObjectsUseType(R);
    // Checked through the entry itself, 13 keeps status 0, which is what the repair text holds.
    EXPECT_EQ(group.getRsubcodemm(), std::string("14|2|1|mech01|d;13|0|0||") + kNow + ";14|2|1|mech01|d");

    // All three entries are checked, so all are taken, in their order. They are copies, as the
    // differing pointers show, so changing the result leaves this group as it was.
    const SubcodeMMGroup checked = group.getCheckedGroup();
    EXPECT_EQ(describe(checked), (Lines{"14|changed|1|chk|-|1|mech01|d|2", "13|B|0|chk|-|1|||0",
                                        "14|C|1|chk|-|1|mech01|d|2"}));
    EXPECT_NE(checked.getObject(0), group.getObject(0));

    // An entry with id 0 stands for an item that has no sub-codes. It makes hasSubCodes false
    // although the group has one entry, yet it is written to the text like any other.
    SubcodeMMGroup pseudo;
    pseudo.addobject(SubcodeMM(0, "0", "Horn", ItemType::MAJOR, true, false, D, "", "20200101000000"));
    EXPECT_FALSE(pseudo.hasSubCodes());
    EXPECT_EQ(pseudo.getDsubcodemm(), "0|1|1|20200101000000");
    EXPECT_FALSE(SubcodeMMGroup().hasSubCodes());

    // The queries answer for an absent list as for an empty one, with one exception: its JSON is
    // the empty string, not "[]".
    const SubcodeMMGroup absent = absentList();
    EXPECT_FALSE(absent.hasSubCodes());
    EXPECT_EQ(absent.getSize(), 0);
    EXPECT_EQ(absent.getCheckedSize(), 0);
    EXPECT_EQ(absent.getObject(0), nullptr);
    EXPECT_EQ(absent.getJSON(), "");
    EXPECT_EQ(absent.getDsubcodemm(), "");
    EXPECT_EQ(absent.getRsubcodemm(), "");

    // Adding an entry creates the list when it is absent, so a caller need not prepare the group
    // first.
    SubcodeMMGroup appended = absentList();
    appended.addobject(entry(1, "A", 0, false, D));
    EXPECT_EQ(appended.getSize(), 1);
}

// The entries are joined by a comma inside square brackets, with the keys in a fixed order. The
// second entry is unchecked and gets status 0 even though it names a repairer.
TEST_F(SubcodeMMGroupTest, JsonIsTheArrayOfTheEntries) {
    SubcodeMMGroup group;
    group.addobject(SubcodeMM(12, "A", "Brakes", ItemType::MAJOR, true, false, D, "", "20200101000000"));
    group.addobject(SubcodeMM(13, "B", "Lights", ItemType::MINOR, false, true, R, "mech01", ""));
    EXPECT_EQ(group.getJSON(),
              "[{\"id\":12,\"code\":\"A\",\"name\":\"Brakes\",\"mmType\":1,\"isChk\":true,\"isDisabled\":false,"
              "\"useType\":0,\"repairer\":\"\",\"actionDate\":\"20200101000000\",\"status\":1},"
              "{\"id\":13,\"code\":\"B\",\"name\":\"Lights\",\"mmType\":0,\"isChk\":false,\"isDisabled\":true,"
              "\"useType\":1,\"repairer\":\"mech01\",\"actionDate\":\"\",\"status\":0}]");
}

TEST_F(SubcodeMMGroupTest, LastRepairerAndLastActionDate) {
    struct Case {
        Lines texts;  // repair texts, one group
        const char* repairer;
        const char* date;
    };
    // Both searches start from 20200101000000 and take an entry only if its date is strictly
    // later. In the first row the 2019 date loses to that start and 20200102000000 beats it,
    // giving mech02. In the second row both dates equal the start, so no repairer is found. A date
    // that cannot be read, or is empty, counts as 0 and never wins.
    const Case cases[] = {
        {{"5|1|0|mech01|20191231235959;6|1|0|mech02|20200102000000"}, "mech02", "20200102000000"},
        {{"5|1|0|mech01|20200101000000;6|1|0|mech02|20200101000000"}, "", "20200101000000"},
        // Ties keep the earlier entry; unchecked marks count for the date only.
        {{"5|1|0|mech01|20210101000000;6|1|0|mech02|20210101000000"}, "mech01", "20210101000000"},
        {{"5|1|0|mech01|20210101000000;6|0|0|mech02|20220101000000"}, "mech01", "20220101000000"},
        {{"5|1|0|mech01|undefined;6|1|0|mech02|"}, "", "20200101000000"},
        {{""}, "", "20200101000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts[0]);
        const SubcodeMMGroup group(c.texts[0], R);
        EXPECT_EQ(group.getLastRepairer(), c.repairer);
        EXPECT_EQ(group.getLastActionDate(), c.date);
    }
    // With nothing to search, the start values come back: no repairer and the start date.
    EXPECT_EQ(absentList().getLastRepairer(), "");
    EXPECT_EQ(absentList().getLastActionDate(), "20200101000000");
}

// The checked codes are joined by commas in the order of the group and put behind the text after a
// slash. Here 12 and 14 are checked, 13 is not, and the pseudo entry 0 is left out although it is
// checked, so "N4" becomes "N4/A,C".
TEST_F(SubcodeMMGroupTest, NscTextWithTheCheckedCodes) {
    SubcodeMMGroup group = catalogue(D);
    group.addobject(entry(14, "C", 0, true, D));
    group.addobject(entry(0, "0", 0, true, D));
    group.getObject(0)->isChk = true;
    EXPECT_EQ(group.getNSCFromD("N4"), "N4/A,C");
    // A null text counts as empty once there are codes to append, so the result begins with the
    // slash.
    EXPECT_EQ(group.getNSCFromD(std::nullopt), "/A,C");

    // When no real sub-code is checked no slash is added and the argument comes back as it was,
    // which for null means null and not an empty string.
    SubcodeMMGroup pseudo;
    pseudo.addobject(entry(0, "0", 1, true, D));
    EXPECT_EQ(pseudo.getNSCFromD("N4"), "N4");
    EXPECT_EQ(catalogue(D).getNSCFromD("N4"), "N4");
    EXPECT_EQ(SubcodeMMGroup().getNSCFromD(std::nullopt), std::nullopt);
    EXPECT_EQ(absentList().getNSCFromD("N4"), "N4");
}

// Entries are matched by id. 12 takes the mark, type and date of the text but keeps its code A,
// which the text does not carry. 99 is not in the catalogue and is dropped, and 13 is not in the
// text and stays as it was.
TEST_F(SubcodeMMGroupTest, MergingADefectTextIntoTheCatalogue) {
    SubcodeMMGroup group = catalogue(D);
    group.mergeDSubcodeMM("12|1|1|20200101000000;99|1|1|20200101000000");
    EXPECT_EQ(describe(group), (Lines{"12|A|1|chk|-|0||20200101000000|0", "13|B|0|-|-|0|||0"}));
    EXPECT_EQ(group.getDsubcodemm(), std::string("12|1|1|20200101000000;13|0|0|") + kNow);

    // The text's last occurrence of an id wins; a full copy takes every property.
    SubcodeMMGroup repeated = catalogue(R);
    // Both entries have id 13 and differ in code, type, date and repairer, so the result shows
    // which of them was used and which fields were copied.
    SubcodeMMGroup other;
    other.addobject(entry(13, "X", 2, true, R, "d1", "mech01"));
    other.addobject(entry(13, "Y", 1, false, R, "d2", "mech02"));
    // Without a full copy 13 takes type 1 and date d2 but keeps its code B and its empty repairer.
    // With one it becomes Y with mech02. In both cases its use turns to DEFECT, although both
    // groups held repairs.
    repeated.mergeDsubcode(other, false);
    EXPECT_EQ(describe(*repeated.getObject(1)), "13|B|1|-|-|0||d2|0");
    repeated.mergeDsubcode(other, true);
    EXPECT_EQ(describe(*repeated.getObject(1)), "13|Y|1|-|-|0|mech02|d2|0");

    // Merging only updates entries that are there, so an absent list stays absent. This differs
    // from addobject, which creates one.
    SubcodeMMGroup absent = absentList();
    absent.mergeDsubcode(other, true);
    EXPECT_FALSE(absent.subcodeArray.has_value());
}

TEST_F(SubcodeMMGroupTest, MergingARepairText) {
    SubcodeMMGroup group = catalogue(D);
    // The result says whether an entry was updated. 13 was a defect in the catalogue and becomes a
    // repair, checked because its status 3 is above zero, while 12 keeps its use. An unknown id or
    // an empty text updates nothing and gives false.
    EXPECT_TRUE(group.mergeRSubcodeMM("13|3|2|mech01|20200101000000"));
    EXPECT_EQ(describe(group), (Lines{"12|A|0|-|-|0|||0", "13|B|2|chk|-|1|mech01|20200101000000|3"}));
    EXPECT_FALSE(group.mergeRSubcodeMM("99|1|0|mech01|d"));
    EXPECT_FALSE(group.mergeRSubcodeMM(""));

    // With onlyUpdateWhenOriginalUnchecked a recorded repair is never replaced, nor undone.
    SubcodeMMGroup other;
    other.addobject(entry(12, "A", 1, true, R, "d2", "mech02"));
    other.addobject(entry(13, "B", 0, true, R, "d2", "mech02"));
    // 12 is unchecked and takes the repair of mech02. 13 already has one and keeps mech01 and
    // status 3. One updated entry is enough for the result to be true.
    EXPECT_TRUE(group.mergeRsubcode(other, false, true));
    EXPECT_EQ(describe(group), (Lines{"12|A|1|chk|-|1|mech02|d2|1", "13|B|2|chk|-|1|mech01|20200101000000|3"}));
    SubcodeMMGroup undo;
    undo.addobject(entry(12, "A", 0, false, R));
    // The only match, 12, is checked by now, so the guard holds it back and nothing changes.
    // Without the guard the same group clears its mark, status, repairer and date.
    EXPECT_FALSE(group.mergeRsubcode(undo, true, true));
    EXPECT_TRUE(group.getObject(0)->isChk);
    EXPECT_TRUE(group.mergeRsubcode(undo, true, false));
    EXPECT_EQ(describe(*group.getObject(0)), "12|A|0|-|-|1|||0");

    EXPECT_FALSE(absentList().mergeRsubcode(other, true, false));
}

// These calls put the other group's entry objects into this one instead of copies, unlike
// addobject. A change made through one group is then seen through the other, which the pointer
// comparisons pin down.
TEST_F(SubcodeMMGroupTest, AppendingSharesTheOtherGroupsEntries) {
    SubcodeMMGroup group = catalogue(R);
    SubcodeMMGroup other;
    other.addobject(entry(13, "B", 1, true, R, "d", "mech01"));
    other.addobject(entry(14, "C", 0, true, R, "d", "mech01"));
    // A second entry with id 14, unchecked and with another code, shows how each call treats a
    // repeated id.
    other.addobject(entry(14, "C2", 0, false, R, "d", "mech01"));

    SubcodeMMGroup all = absentList();
    // The plain append compares nothing, so both entries with id 14 arrive, and it creates the
    // list when it is absent.
    all.appendRsubcode(other);
    EXPECT_EQ(all.getSize(), 3);
    EXPECT_EQ(all.getObject(0), other.getObject(0));

    // Only ids the group lacks are appended. 13 is there and is skipped without being updated, the
    // first 14 is taken, and the second 14 then finds its id present. The size goes from 2 to 3,
    // and a repeated call finds nothing new and returns false.
    EXPECT_TRUE(group.compareAppendRsubcode(other));
    ASSERT_EQ(group.getSize(), 3);
    EXPECT_EQ(group.getObject(2), other.getObject(1));
    EXPECT_FALSE(group.compareAppendRsubcode(other));

    // The request merge appends what is new and fills in the unchecked entries it has.
    SubcodeMMGroup request = catalogue(R);
    // 13 is unchecked here and takes the repair, and 14 is appended. The following unchecked 14
    // meets an entry that is checked by then and leaves it alone, so C stays and not C2. For the
    // same reason the repeated call changes nothing and returns false.
    EXPECT_TRUE(request.mergeRsubcodeForRequest(other));
    EXPECT_EQ(describe(request),
              (Lines{"12|A|0|-|-|1|||0", "13|B|1|chk|-|1|mech01|d|1", "14|C|0|chk|-|1|mech01|d|1"}));
    EXPECT_FALSE(request.mergeRsubcodeForRequest(other));
    SubcodeMMGroup empty;
    EXPECT_FALSE(empty.mergeRsubcodeForRequest(SubcodeMMGroup()));
}

TEST_F(SubcodeMMGroupTest, LockingMarksSavedBeforeTheLastEdit) {
    // id|checked|date of each entry, then which are locked after the call.
    struct Case {
        std::optional<std::string> compareDate;
        std::vector<bool> locked;
    };
    // Entry 2 is unchecked, 3 is one second later than the first compare date, 4 has a date that
    // cannot be read, and 5 is older. A checked entry is locked when its date is not later than
    // the compare date, so an equal date locks: against 20200101000000 that gives 1, 4 and 5.
    const SubcodeMMGroup base(
        "1|1|0|20200101000000;2|0|0|20200101000000;3|1|0|20200101000001;4|1|0|undefined;5|1|0|20191231000000", D);
    // With "undefined" as compare date only entry 4 is locked, because 0 is not later than 0. An
    // empty or null compare date locks nothing, not even entry 4.
    for (const Case& c : {Case{"20200101000000", {true, false, false, true, true}},
                          Case{"20200101000001", {true, false, true, true, true}},
                          // An unreadable date counts as 0 on either side.
                          Case{"undefined", {false, false, false, true, false}},
                          Case{"", {false, false, false, false, false}},
                          Case{std::nullopt, {false, false, false, false, false}}}) {
        SCOPED_TRACE(c.compareDate.value_or("<null>"));
        // Each row starts from a fresh group, since locks set by one call would remain for the
        // next. The text carries no lock, and all five entries have a date text, so they are read
        // back unchanged.
        SubcodeMMGroup group(base.getDsubcodemm(), D);
        group.addobject(entry(6, "", 0, true, D));  // undated: never locked
        group.setDisableBeforeDate(c.compareDate);
        std::vector<bool> locked;
        for (int i = 0; i < 5; ++i) locked.push_back(group.getObject(i)->isDisabled);
        EXPECT_EQ(locked, c.locked);
        EXPECT_FALSE(group.getObject(5)->isDisabled);
    }
    // Entries are never unlocked here.
    SubcodeMMGroup group("1|0|0|20200101000000", D);
    // The entry is unchecked, so the call would not lock it by itself. The lock set by hand must
    // still survive.
    group.getObject(0)->isDisabled = true;
    group.setDisableBeforeDate("20200101000000");
    EXPECT_TRUE(group.getObject(0)->isDisabled);
    SubcodeMMGroup absent = absentList();
    // No result to compare: the call only has to return without throwing on an absent list.
    absent.setDisableBeforeDate("20200101000000");
}

TEST_F(SubcodeMMGroupTest, MarkingTheCodesAnNscTextNames) {
    struct Case {
        std::optional<std::string> nsc;
        std::vector<bool> checked;
    };
    // The codes are what follows the last slash, split at commas, so "X/Y/C" names only C and
    // "A/B,C" does not name A. Codes match exactly: "b" is not B, and " C" with its space is not
    // C. When nothing follows a slash, or there is none, the whole group is marked.
    for (const Case& c : {Case{"A/B,C", {false, true, true, false}}, Case{"A/B", {false, true, false, false}},
                          Case{"X/Y/C", {false, false, true, false}}, Case{"A/b, C", {false, false, false, false}},
                          Case{"A/", {true, true, true, true}}, Case{"A", {true, true, true, true}},
                          Case{"", {true, true, true, true}}, Case{std::nullopt, {true, true, true, true}}}) {
        SCOPED_TRACE(c.nsc.value_or("<null>"));
        SubcodeMMGroup group;
        // The ids are all 1 on purpose, because the entries are found by their code alone.
        for (const char* code : {"A", "B", "C", "D"}) group.addobject(entry(1, code, 0, false, D));
        group.setChecked(c.nsc, true);
        std::vector<bool> checked;
        for (int i = 0; i < 4; ++i) checked.push_back(group.getObject(i)->isChk);
        EXPECT_EQ(checked, c.checked);
        // No date was passed, so marking leaves the date of the entry empty.
        EXPECT_EQ(group.getObject(0)->actionDate, "");
    }

    // A repair entry's status follows; a date dates the marked entries.
    SubcodeMMGroup repairs("1|4|0|mech01|20200101000000;2|0|0||20200101000000", R);
    // The stored text holds no codes, so one is given by hand for the NSC text to find.
    repairs.getObject(1)->code = "B";
    // Only the second entry is named: it gets status 1 and the new date. The first keeps status 4,
    // so a call that sets marks does not clear the ones it does not name.
    repairs.setChecked("N/B", true, DateTime::fromParts(2024, 5, 6, 7, 8, 9));
    EXPECT_EQ(repairs.getRsubcodemm(), "1|4|0|mech01|20200101000000;2|1|0||20240506070809");
    // An empty text names no code and so reaches all entries. Clearing the mark puts both statuses
    // to 0, while the dates stay because none was passed.
    repairs.setChecked("", false);
    EXPECT_EQ(repairs.getRsubcodemm(), "1|0|0|mech01|20200101000000;2|0|0||20240506070809");
}

TEST_F(SubcodeMMGroupTest, RepairGroupShapedByADefectText) {
    SubcodeMMGroup repairs = catalogue(R);
    repairs.mergeRSubcodeMM("13|1|1|mech01|20200101000000");
    // The defect text decides which entries appear, and only its checked ones count, so 12 is left
    // out. 13 has a repair and comes with that repair's own repairer and date, not the defect's
    // "d". 14 is unknown to the repairs and is built from the defect: type 2, date d14, use
    // REPAIR, checked but with status 0.
    const SubcodeMMGroup shaped = repairs.getGroupBasedOnDlist("12|0|0|20200101000000;13|1|1|d;14|1|2|d14");
    EXPECT_EQ(describe(shaped), (Lines{"13|B|1|chk|-|1|mech01|20200101000000|1", "14||2|chk|-|1||d14|0"}));
    // The entry is a copy, so editing the shaped group does not reach the repairs it came from.
    EXPECT_NE(shaped.getObject(0), repairs.getObject(1));
    // Sub-code 14 has no repair: written as a repair text it is open.
    EXPECT_EQ(shaped.getRsubcodemm(), "13|1|1|mech01|20200101000000;14|0|2||d14");
}

TEST_F(SubcodeMMGroupTest, ItemTypeOfAGroup) {
    struct Case {
        const char* text;  // a repair text
        int all;
        int checkedOnly;
    };
    // MAJOR outranks MINOR, and MINOR outranks the rest. In the first row the MAJOR entry is
    // unchecked, so it counts for the whole group but not for the checked entries, which leaves
    // MINOR. When no entry is considered the result is -1.
    for (const Case& c : {Case{"1|0|1|a|d;2|1|0|a|d", ItemType::MAJOR, ItemType::MINOR},
                          Case{"1|0|2|a|d;2|0|0|a|d", ItemType::MINOR, -1},
                          Case{"1|1|2|a|d", ItemType::MAINTENANCE, ItemType::MAINTENANCE},
                          // Without MAJOR or MINOR the last type considered counts, whatever it is.
                          Case{"1|1|2|a|d;2|1|7|a|d", 7, 7}, Case{"1|1|7|a|d;2|1|2|a|d", 2, 2},
                          Case{"", -1, -1}}) {
        SCOPED_TRACE(c.text);
        const SubcodeMMGroup group(c.text, R);
        EXPECT_EQ(group.getItemType(false), c.all);
        EXPECT_EQ(group.getItemType(true), c.checkedOnly);
    }
    EXPECT_EQ(absentList().getItemType(false), -1);

    // Unrepaired defects only: a checked repair of the same id takes the defect out.
    struct Unrepaired {
        const char* dtext;
        const char* rtext;
        int type;
    };
    // In the first row repair 1 is closed, which removes the MAJOR defect and leaves the MINOR
    // one. In the second the repair is open with status 0, so MAJOR stays. In the third, status 2
    // also counts as repaired and the other defect is unchecked, so nothing is left.
    for (const Unrepaired& c : {Unrepaired{"1|1|1|d;2|1|0|d", "1|1|1|m|d", ItemType::MINOR},
                                Unrepaired{"1|1|1|d;2|1|0|d", "1|0|1|m|d", ItemType::MAJOR},
                                Unrepaired{"1|1|1|d;2|0|0|d", "1|2|1|m|d", -1},
                                Unrepaired{"1|1|2|d", "", ItemType::MAINTENANCE}}) {
        SCOPED_TRACE(std::string(c.dtext) + " / " + c.rtext);
        EXPECT_EQ(SubcodeMMGroup(c.dtext, D).getItemType(SubcodeMMGroup(c.rtext, R)), c.type);
    }
    // Without a repair list no defect is taken out.
    EXPECT_EQ(SubcodeMMGroup("1|1|1|d", D).getItemType(absentList()), ItemType::MAJOR);
}

TEST_F(SubcodeMMGroupTest, ConsolidatingTheTypeOfAReport) {
    struct Units {
        int start;
        std::optional<std::string> text0, text1, text2;
        bool checkedOnly;
        int type;
    };
    // The start type takes part in the ranking with the three texts: MAJOR first, then MINOR, then
    // MAINTENANCE, and -1 for none. A start of MAINTENANCE with a checked MINOR defect therefore
    // gives MINOR, while a start of MAJOR cannot be lowered.
    const Units units[] = {
        {-1, "", "5|1|2|20200101000000", "", true, ItemType::MAINTENANCE},
        {-1, "5|0|1|20200101000000", "", "", true, -1},
        {-1, "5|0|1|20200101000000", "", "", false, ItemType::MAJOR},
        {ItemType::MAJOR, "5|1|2|d", std::nullopt, std::nullopt, true, ItemType::MAJOR},
        {ItemType::MAINTENANCE, "5|1|0|d", "", "", true, ItemType::MINOR},
        {-1, "5|1|2|d", "6|1|1|d", "7|1|0|d", true, ItemType::MAJOR},
        // A type outside the three is no type.
        {7, "5|1|7|d", "", "", true, -1},
        {-1, "", "", "", false, -1},
    };
    for (const Units& c : units) {
        SCOPED_TRACE(std::to_string(c.start) + " " + c.text0.value_or("") + " " + c.text1.value_or(""));
        EXPECT_EQ(SubcodeMMGroup::consolidateItemType(c.start, c.text0, c.text1, c.text2, c.checkedOnly), c.type);
    }

    struct Unit {
        int start;
        std::optional<std::string> dtext, rtext;
        int type;
    };
    // This form takes one defect text and its repair text, and only defects without a closed
    // repair count. The first two rows differ in the repair status alone: 1 removes the defect and
    // gives -1, 0 leaves it and gives MINOR. A start of 5 is no type and gives -1.
    const Unit unit[] = {
        {-1, "12|1|0|20200101000000", "12|1|0|mech01|20200101000000", -1},
        {-1, "12|1|0|20200101000000", "12|0|0||20200101000000", ItemType::MINOR},
        {ItemType::MAJOR, "", "", ItemType::MAJOR},
        {ItemType::MAINTENANCE, std::nullopt, std::nullopt, ItemType::MAINTENANCE},
        {ItemType::MAINTENANCE, "12|1|0|d", "", ItemType::MINOR},
        {-1, "12|1|2|d", "", ItemType::MAINTENANCE},
        {5, "", "", -1},
    };
    for (const Unit& c : unit) {
        SCOPED_TRACE(std::to_string(c.start) + " " + c.dtext.value_or("") + " / " + c.rtext.value_or(""));
        EXPECT_EQ(SubcodeMMGroup::consolidateItemType(c.start, c.dtext, c.rtext), c.type);
    }
    // A text that cannot be read is not treated as having no type; the exception reaches the
    // caller.
    EXPECT_THROW(SubcodeMMGroup::consolidateItemType(-1, "x|1", ""), std::runtime_error);
}

TEST_F(SubcodeMMGroupTest, ConvertingBetweenDefectAndRepairTexts) {
    struct Case {
        std::optional<std::string> text;
        std::string result;
    };
    // Each defect becomes an open repair with status 0 and no repairer, whether it was checked or
    // not. Id, type and date are carried over, and a missing date is filled in when the text is
    // written.
    for (const Case& c : {Case{"12|1|1|20200101000000", "12|0|1||20200101000000"},
                          Case{"12|1|1|20200101000000;13|0|2|", std::string("12|0|1||20200101000000;13|0|2||") + kNow},
                          Case{"", ""}, Case{std::nullopt, ""}}) {
        SCOPED_TRACE(c.text.value_or("<null>"));
        EXPECT_EQ(SubcodeMMGroup::getRsubcodeFromD(c.text), c.result);
    }
    // Each repair becomes a checked defect, open or closed alike. Its own date and repairer are
    // dropped in favour of the date passed in, so both entries end up with 20240101000000. An
    // empty date is replaced by the current time.
    for (const Case& c : {Case{"12|0|1||20200101000000;13|4|2|mech01|x", "12|1|1|20240101000000;13|1|2|20240101000000"},
                          Case{"", ""}}) {
        SCOPED_TRACE(c.text.value_or("<null>"));
        EXPECT_EQ(SubcodeMMGroup::getDsubcodeFromR(c.text, "20240101000000"), c.result);
    }
    EXPECT_EQ(SubcodeMMGroup::getDsubcodeFromR("12|0|1||x", ""), std::string("12|1|1|") + kNow);

    struct Clear {
        std::optional<std::string> text;
        int useType;
        std::string result;
    };
    // Only the mark is taken back: type, date and repairer stay. For a repair that means status 4
    // becomes 0, since its layout stores the status. An unknown use gives an empty text.
    for (const Clear& c : {Clear{"12|1|1|20200101000000;13|0|0|", D, std::string("12|0|1|20200101000000;13|0|0|") + kNow},
                           Clear{"12|4|1|mech01|20200101000000", R, "12|0|1|mech01|20200101000000"},
                           Clear{"12|1|1|mech01|d", 7, ""}, Clear{std::nullopt, D, ""}}) {
        SCOPED_TRACE(c.text.value_or("<null>"));
        EXPECT_EQ(SubcodeMMGroup::clearCheckedFlag(c.text, c.useType), c.result);
    }
}

// ---- Catalogue loads ------------------------------------------------------------------------

namespace {

// The tables are created from the application's own schema script, so the loads run against the
// columns defined there.
std::string catalogueSchema() {
    std::ifstream in(std::string(VI_TEST_SOURCE_DIR) + "/resources/schema/30-catalogue.sql", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Item 1 has sub-codes 12 (A) and 13 (B), both MINOR, and a deleted one; items 2 to 4 have
// none; the third sub-code of item 5 has no default type. Template 100 holds items 1 and 2
// (and a deleted row of item 1); templates 200 to 202 give item 1 bad sub-code texts.
constexpr const char* kCatalogueRows = R"sql(
insert into checklist_item (itemid, name, itemtype_def, delete_dt) values
  (1, 'Brakes', 0, null), (2, 'Horn', null, null), (3, 'Wipers', 1, null), (4, 'Gone', 1, '2023-01-01 00:00:00');
insert into checklist_item_subcodes (subcodeid, subcode, name, defaultmm, itemid, delete_dt) values
  (12, 'A', 'Pads worn', 0, 1, null), (14, 'C', 'Old', 1, 1, '2023-01-01 00:00:00'),
  (13, 'B', 'Hose leaking', 0, 1, null), (32, 'M', 'Late', 1, 5, null), (31, null, null, 2, 5, null),
  (30, 'N', 'No type', null, 5, null);
insert into template_object (templateid, itemid, itemtype, subcodemm, delete_dt) values
  (100, 1, 0, '13|1;;12;7|2|9', null), (100, 1, 0, '12|1', '2023-01-01 00:00:00'), (100, 2, 2, null, null),
  (101, 2, 1, null, '2023-01-01 00:00:00'),
  (200, 1, 0, '13|1;13|0', null), (201, 1, 0, '13|x', null), (202, 1, 0, '13|1', null), (202, 1, 0, '13|2', null),
  (203, 5, 0, '30|2', null);
)sql";

class SubcodeCatalogueTest : public DatabaseTest {
protected:
    void SetUp() override {
        // The base class is set up first, because the database is then created through a helper
        // inherited from it. The schema must come before the rows in the script, as the inserts
        // need the tables.
        DatabaseTest::SetUp();
        createAppDatabase(catalogueSchema() + kCatalogueRows);
    }

    // The date in the name is the day these tests take as today. An empty result is how the tests
    // check that nothing was logged.
    std::string todaysLog() { return logText("2024_03_20"); }
};

}  // namespace

TEST_F(SubcodeCatalogueTest, SubCodesWithTheTemplatesTypes) {
    struct Case {
        std::optional<int32_t> templateid;
        Lines entries;
    };
    // Template 100 raises only 13 to MAJOR. The piece "12" has no type, so 12 keeps its default,
    // and 7 is no sub-code of this item. The deleted template row would have made 12 MAJOR, and
    // the deleted sub-code 14 does not appear. Template 300 has no row, so the defaults hold.
    for (const Case& c : {Case{std::nullopt, {"12|A|0|-|-|1|||0", "13|B|0|-|-|1|||0"}},
                          // Pieces without a type are skipped and fields after the type ignored.
                          Case{100, {"12|A|0|-|-|1|||0", "13|B|1|-|-|1|||0"}},
                          Case{300, {"12|A|0|-|-|1|||0", "13|B|0|-|-|1|||0"}}}) {
        SCOPED_TRACE(c.templateid.value_or(-1));
        // Starting from an absent list shows that the load creates it.
        SubcodeMMGroup group = absentList();
        EXPECT_TRUE(group.loadSubcodeFromItemID(1, R, c.templateid));
        EXPECT_EQ(describe(group), c.entries);
        EXPECT_EQ(group.getObject(1)->name, "Hose leaking");
    }
    // Finding no sub-codes is a success, not a failure. The list is then absent even though this
    // group started with an empty one, and a null item id ends the same way.
    SubcodeMMGroup withoutSubcodes;
    EXPECT_TRUE(withoutSubcodes.loadSubcodeFromItemID(2, D, 100));
    EXPECT_FALSE(withoutSubcodes.subcodeArray.has_value());
    EXPECT_TRUE(withoutSubcodes.loadSubcodeFromItemID(std::nullopt, D, 100));
    EXPECT_FALSE(withoutSubcodes.subcodeArray.has_value());
    EXPECT_EQ(todaysLog(), "");
}

TEST_F(SubcodeCatalogueTest, ABadTemplateTextFailsTheLoadAndFallsBackToThePseudoSubCode) {
    // Template 200 names 13 twice, 201 has a type that is not a number, and 202 has two live rows
    // for the item. Each makes the load return false and leaves no list behind.
    for (int templateid : {200, 201, 202}) {
        SCOPED_TRACE(templateid);
        SubcodeMMGroup group;
        EXPECT_FALSE(group.loadSubcodeFromItemID(1, D, templateid));
        EXPECT_FALSE(group.subcodeArray.has_value());
        if (templateid == 202) continue;  // two rows of the item in one template: two pseudo rows
        // The combined load goes on to the pseudo entry when the sub-codes fail to load, and
        // reports success. The entry has id 0, code "0", the name of the item and its type in the
        // template.
        EXPECT_TRUE(group.loadFromItemID(1, D, templateid));
        EXPECT_EQ(describe(group), (Lines{"0|0|0|-|-|0|||0"}));
        EXPECT_EQ(group.getObject(0)->name, "Brakes");
    }
    EXPECT_NE(todaysLog().find("loadSubCodeFromItemID"), std::string::npos);

    // A sub-code row without a type stops the load; the entries before it stay.
    SubcodeMMGroup partial;
    EXPECT_FALSE(partial.loadSubcodeFromItemID(5, D, std::nullopt));
    EXPECT_EQ(describe(partial), (Lines{"32|M|1|-|-|0|||0", "31||2|-|-|0|||0"}));
    // Template 203 gives sub-code 30 a type, but the load still fails: an override does not make
    // up for a missing default in the catalogue.
    SubcodeMMGroup overridden;
    EXPECT_FALSE(overridden.loadSubcodeFromItemID(5, D, 203));
}

TEST_F(SubcodeCatalogueTest, PseudoSubCodeOfAnItemWithoutSubCodes) {
    struct Case {
        int32_t itemid;
        std::optional<int32_t> templateid;
        int type;
    };
    // The template's type comes first, then the item's default, then MINOR. Item 2 has no default,
    // so it is MAINTENANCE under template 100 and MINOR without a template. The row in template
    // 101 is deleted and does not count. Item 3 is not in template 100 and keeps its default
    // MAJOR.
    for (const Case& c : {Case{2, 100, ItemType::MAINTENANCE}, Case{2, std::nullopt, ItemType::MINOR},
                          Case{2, 101, ItemType::MINOR}, Case{3, std::nullopt, ItemType::MAJOR},
                          Case{3, 100, ItemType::MAJOR}}) {
        SCOPED_TRACE(std::to_string(c.itemid) + " " + std::to_string(c.templateid.value_or(-1)));
        SubcodeMMGroup group;
        EXPECT_TRUE(group.loadFromItemID(c.itemid, R, c.templateid));
        ASSERT_EQ(group.getSize(), 1);
        EXPECT_EQ(describe(*group.getObject(0)), "0|0|" + std::to_string(c.type) + "|-|-|1|||0");
        EXPECT_FALSE(group.hasSubCodes());
    }
    SubcodeMMGroup horn;
    ASSERT_TRUE(horn.loadFromItemIDForNonSubcode(2, D, 100));
    EXPECT_EQ(horn.getObject(0)->name, "Horn");

    // A deleted item, an unknown one and a null id have no pseudo entry either. The load still
    // returns true, so a caller has to look at the list to learn that nothing was found.
    for (const std::optional<int32_t>& itemid : {std::optional<int32_t>(4), std::optional<int32_t>(99),
                                                  std::optional<int32_t>()}) {
        SCOPED_TRACE(itemid.value_or(-1));
        SubcodeMMGroup group;
        EXPECT_TRUE(group.loadFromItemID(itemid, D, 100));
        EXPECT_FALSE(group.subcodeArray.has_value());
    }
    EXPECT_EQ(todaysLog(), "");
}
