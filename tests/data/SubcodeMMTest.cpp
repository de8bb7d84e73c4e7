// Sub-code entries and the stored defect and repair text layouts. The texts travel to the
// server and back byte for byte, so reading and writing are checked against exact texts,
// with a fixed clock standing in for "now".
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/ItemType.h"
#include "data/ItemUseType.h"
#include "data/ReqObjStatus.h"
#include "data/SubcodeMM.h"
#include "data/SubcodeMMEx.h"
#include "data/SubcodeMMGroup.h"
#include "platform/Clock.h"

namespace {

// Local 2024-03-20 10:20:30 two hours east of UTC: "now" must be the local wall clock.
constexpr const char* kNow = "20240320102030";

// Unlike a clock at UTC, this one is two hours ahead, so a date written in UTC by mistake would
// read 20240320082030 and fail the comparisons with kNow.
class SubcodeMMTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_.setUtcOffsetSeconds(7200);
        // The same offset is used to turn the local parts into Unix time. If the two offsets
        // differed, "now" would no longer read as kNow.
        clock_.setUnixMs(DateTime::fromParts(2024, 3, 20, 10, 20, 30).toUnixMs(7200));
        platform::setClock(&clock_);
    }
    // The clock lives in the fixture, so it must not stay registered after the test.
    void TearDown() override { platform::setClock(nullptr); }

    platform::TestClock clock_;
};

// Everything an entry holds, in one line, so a table row can say what it expects.
std::string describe(const SubcodeMM& e) {
    // The name is included here. Neither text layout stores code or name, so entries read from a
    // text show two empty fields after the id, as in "12|||1".
    return std::to_string(e.id) + "|" + e.code + "|" + e.name + "|" + std::to_string(e.mmType) + "|" +
           (e.isChk ? "chk" : "-") + "|" + (e.isDisabled ? "dis" : "-") + "|" + std::to_string(e.useType) + "|" +
           e.repairer + "|" + e.actionDate + "|" + std::to_string(e.status);
}

std::vector<std::string> describe(const SubcodeMMGroup& group) {
    std::vector<std::string> out;
    for (int i = 0; i < group.getSize(); ++i) out.push_back(describe(*group.getObject(i)));
    return out;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(SubcodeMMTest, EntryConstructionCopyAndCheckMark) {
    // A new entry has id -1, which sets it apart from the pseudo entry with id 0.
    EXPECT_EQ(describe(SubcodeMM()), "-1|||0|-|-|0|||0");

    // The status of a constructed entry follows its check mark.
    EXPECT_EQ(describe(SubcodeMM(12, "A", "Brakes", ItemType::MAJOR, true, true, ItemUseType::REPAIR, "mech01",
                                 "20200101000000")),
              "12|A|Brakes|1|chk|dis|1|mech01|20200101000000|1");
    EXPECT_EQ(describe(SubcodeMM(13, "B", "Lights", ItemType::MAINTENANCE, false, false, ItemUseType::DEFECT, "", "")),
              "13|B|Lights|2|-|-|0|||0");

    SubcodeMM source(7, "C", "Horn", 5, true, true, ItemUseType::REPAIR, "mech02", "20210101000000");
    // The constructor gave status 1. A different value proves that copyFrom takes the status over
    // as it is.
    source.status = ReqObjStatus::CLOSED_NOTED;
    SubcodeMMEx copy;
    // The item id belongs to the extended entry alone. The source has none, so copying must leave
    // 44 in place.
    copy.itemid = 44;
    copy.copyFrom(source);
    EXPECT_EQ(describe(copy), describe(source));
    EXPECT_EQ(copy.itemid, 44);

    struct Case {
        int useType;
        int statusBefore;
        bool checked;
        int statusAfter;
    };
    // On a repair the mark decides the status, 1 or 0, and replaces whatever was there, even when
    // the entry was already closed in another way. On a defect the status is left alone in both
    // directions.
    for (const Case& c : {Case{ItemUseType::REPAIR, ReqObjStatus::CLOSED_NOIISUE, false, 0},
                          Case{ItemUseType::REPAIR, ReqObjStatus::CLOSED_NOIISUE, true, 1},
                          Case{ItemUseType::REPAIR, 0, true, 1},
                          Case{ItemUseType::DEFECT, ReqObjStatus::CLOSED_NOTED, false, ReqObjStatus::CLOSED_NOTED},
                          Case{ItemUseType::DEFECT, 0, true, 0}}) {
        SCOPED_TRACE(std::to_string(c.useType) + " " + std::to_string(c.statusBefore) + " " +
                     std::to_string(c.checked));
        SubcodeMM entry;
        entry.useType = c.useType;
        entry.status = c.statusBefore;
        // Starting from the opposite mark makes sure the call really sets it.
        entry.isChk = !c.checked;
        entry.setChecked(c.checked);
        EXPECT_EQ(entry.isChk, c.checked);
        EXPECT_EQ(entry.status, c.statusAfter);
    }
}

TEST_F(SubcodeMMTest, JsonHasTheTenKeysInOrder) {
    // The quotes in the name check that text values are escaped and do not break the JSON.
    const SubcodeMM entry(12, "A", "Brakes \"front\"", ItemType::MAJOR, true, false, ItemUseType::DEFECT, "",
                          "20200101000000");
    EXPECT_EQ(entry.JsonStr(),
              "{\"id\":12,\"code\":\"A\",\"name\":\"Brakes \\\"front\\\"\",\"mmType\":1,\"isChk\":true,"
              "\"isDisabled\":false,\"useType\":0,\"repairer\":\"\",\"actionDate\":\"20200101000000\",\"status\":1}");

    const SubcodeMMEx ex;
    EXPECT_FALSE(ex.itemid.has_value());
    EXPECT_EQ(describe(ex), describe(SubcodeMM()));
}

TEST_F(SubcodeMMTest, CompactDates) {
    struct Convert {
        std::optional<std::string> text;
        const char* compact;
    };
    // Only digits are kept, and at most the first 14 of them, so separators and fractions of a
    // second vanish. A short date is not padded: "2020-01" gives "202001". A text without digits
    // gives an empty date.
    for (const Convert& c : {Convert{"2020-01-01 00:00:00", "20200101000000"},
                             Convert{"20200101000000", "20200101000000"},
                             Convert{"20200101000000123", "20200101000000"},
                             Convert{"2020/01/01T00:00:00.5", "20200101000000"}, Convert{"2020-01", "202001"},
                             Convert{"undefined", ""}, Convert{"", ""}, Convert{std::nullopt, ""}}) {
        SCOPED_TRACE(c.text.value_or("<null>"));
        EXPECT_EQ(SubcodeMM::convertQORDtToMMDt(c.text), c.compact);
    }

    struct Long {
        std::optional<std::string> text;
        int64_t value;
    };
    // The whole text has to be a number that fits 64 bits. "2020-01-01" has dashes and the last
    // value has twenty digits, so both give 0 instead of failing, just as an empty or null text
    // does.
    for (const Long& c : {Long{"20200101000000", 20200101000000}, Long{"-5", -5}, Long{"", 0}, Long{std::nullopt, 0},
                          Long{"undefined", 0}, Long{"2020-01-01", 0}, Long{"99999999999999999999", 0}}) {
        SCOPED_TRACE(c.text.value_or("<null>"));
        EXPECT_EQ(SubcodeMM::getMMDateInLong(c.text), c.value);
    }
    SubcodeMM entry;
    entry.actionDate = "20231231235959";
    EXPECT_EQ(entry.getActionDateInLong(), 20231231235959);

    struct Compare {
        std::optional<std::string> a, b;
        int result;
    };
    for (const Compare& c :
         {Compare{"", "20200101000000", -1}, Compare{"undefined", "", 0}, Compare{std::nullopt, "undefined", 0},
          Compare{"20200101000001", "20200101000000", 1}, Compare{"20200101000000", "20200101000000", 0}}) {
        SCOPED_TRACE(c.a.value_or("<null>") + " vs " + c.b.value_or("<null>"));
        EXPECT_EQ(SubcodeMM::compareMMDT(c.a, c.b), c.result);
    }
}

// Entries are described as id|code|name|type|checked|disabled|use|repairer|date|status.
TEST_F(SubcodeMMTest, ReadingDefectTexts) {
    struct Case {
        std::optional<std::string> text;
        Lines entries;
    };
    // Entries are split at semicolons and fields at bars, in the order id, mark, type, date. A
    // piece with fewer than two fields is skipped, so "5|1;;6|0|2;7" yields 5 and 6. A missing or
    // empty type becomes 0, as does an empty id, and further fields are ignored. Repeated ids stay
    // separate entries, and a checked defect keeps status 0.
    const Case cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {";", {}},
        {";;", {}},
        {"5", {}},
        {"5;6", {}},
        {"12|1|1|20200101000000;13|0|0|20240320102030",
         {"12|||1|chk|-|0||20200101000000|0", "13|||0|-|-|0||20240320102030|0"}},
        {"5|1", {"5|||0|chk|-|0|||0"}},
        {"|1|1|20200101000000", {"0|||1|chk|-|0||20200101000000|0"}},
        {"5|1||x", {"5|||0|chk|-|0||x|0"}},
        // Only the exact "1" is a mark.
        {"5|true|1|20200101000000", {"5|||1|-|-|0||20200101000000|0"}},
        {"5|01|1|d;6| 1|1|d;7|2|1|d", {"5|||1|-|-|0||d|0", "6|||1|-|-|0||d|0", "7|||1|-|-|0||d|0"}},
        {"5|1|2|20200101000000|mech01", {"5|||2|chk|-|0||20200101000000|0"}},
        // Other types and dates are kept as they are.
        {"5|1|7|undefined", {"5|||7|chk|-|0||undefined|0"}},
        {"5|1;;6|0|2;7", {"5|||0|chk|-|0|||0", "6|||2|-|-|0|||0"}},
        {"5|1|1|a;5|0|0|b", {"5|||1|chk|-|0||a|0", "5|||0|-|-|0||b|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("<null>"));
        EXPECT_EQ(describe(SubcodeMMGroup(c.text, ItemUseType::DEFECT)), c.entries);
    }
}

TEST_F(SubcodeMMTest, ReadingRepairTexts) {
    struct Case {
        std::optional<std::string> text;
        Lines entries;
    };
    // The second field is a status here, and the check mark is derived from it: above zero is
    // checked, so 4 is and -1 is not, though -1 itself is kept. The repairer stands before the
    // date, and missing fields at the end are left empty or 0.
    const Case cases[] = {
        {std::nullopt, {}},
        {";", {}},
        {"5", {}},
        {"12|1|1|mech01|20200101000000", {"12|||1|chk|-|1|mech01|20200101000000|1"}},
        {"5|4|0|mech01|20200101000000", {"5|||0|chk|-|1|mech01|20200101000000|4"}},
        {"5|-1|0", {"5|||0|-|-|1|||-1"}},
        // A status that is no number is an open repair, and the rest is still read.
        {"5|x|2", {"5|||2|-|-|1|||0"}},
        {"5||1|mech01|d", {"5|||1|-|-|1|mech01|d|0"}},
        {"5|2", {"5|||0|chk|-|1|||2"}},
        {"5|1|1|mech01|d|extra;6|0|0||e", {"5|||1|chk|-|1|mech01|d|1", "6|||0|-|-|1||e|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("<null>"));
        EXPECT_EQ(describe(SubcodeMMGroup(c.text, ItemUseType::REPAIR)), c.entries);
    }
}

TEST_F(SubcodeMMTest, MalformedIdOrTypeFieldsFailTheRead) {
    struct Case {
        const char* text;
        int useType;
    };
    // Id and type must be whole numbers that fit an int, so 1.5 and 99999999999 are refused. One
    // bad piece fails the whole text, even after a good one as in the third row. Empty fields are
    // not malformed; they read as 0.
    for (const Case& c : {Case{"x|1|0|20200101000000", ItemUseType::DEFECT}, Case{"5|1|x|d", ItemUseType::DEFECT},
                          Case{"5|1|0|d;1.5|1", ItemUseType::DEFECT}, Case{"99999999999|1", ItemUseType::DEFECT},
                          Case{"x|1", ItemUseType::REPAIR}, Case{"5|1|x|mech01|d", ItemUseType::REPAIR}}) {
        SCOPED_TRACE(c.text);
        EXPECT_THROW(SubcodeMMGroup(c.text, c.useType), std::runtime_error);
    }
}

TEST_F(SubcodeMMTest, DatedTextsRoundTripByteForByte) {
    struct Case {
        const char* text;
        int useType;
    };
    // Each entry here has some date text, since an empty one would be replaced by the current
    // time. "undefined" and "x" are not empty and come back as they are, like the unknown types 7
    // and -3 and the status -1.
    for (const Case& c : {Case{"12|1|1|20200101000000;13|0|0|20200101000000", ItemUseType::DEFECT},
                          Case{"0|1|1|20240101000000", ItemUseType::DEFECT},
                          Case{"5|1|7|undefined;5|0|-3|x", ItemUseType::DEFECT},
                          Case{"12|1|1|mech01|20200101000000", ItemUseType::REPAIR},
                          Case{"5|4|0|mech01|20200101000000;6|0|2||undefined;7|-1|1|a b|x", ItemUseType::REPAIR}}) {
        SCOPED_TRACE(c.text);
        const SubcodeMMGroup group(c.text, c.useType);
        EXPECT_EQ(c.useType == ItemUseType::DEFECT ? group.getDsubcodemm() : group.getRsubcodemm(), c.text);
    }
}

TEST_F(SubcodeMMTest, WritingDatesUndatedEntriesWithTheLocalTimeOfNow) {
    // A checked MAJOR defect dated 2020 and an undated unchecked MINOR one.
    SubcodeMMGroup defects;
    defects.addobject(SubcodeMM(12, "A", "", ItemType::MAJOR, true, false, ItemUseType::DEFECT, "", "20200101000000"));
    defects.addobject(SubcodeMM(13, "B", "", ItemType::MINOR, false, false, ItemUseType::DEFECT, "", ""));
    EXPECT_EQ(defects.getDsubcodemm(), std::string("12|1|1|20200101000000;13|0|0|") + kNow);
    // Writing does not date the entry itself.
    EXPECT_EQ(defects.getObject(1)->actionDate, "");
    // The group holds defects only, so there is nothing for a repair text to store.
    EXPECT_EQ(defects.getRsubcodemm(), "");

    // Writing puts out all the fields, so the short text "5|1" comes back longer, with type 0 and
    // the current time.
    EXPECT_EQ(SubcodeMMGroup("5|1", ItemUseType::DEFECT).getDsubcodemm(), std::string("5|1|0|") + kNow);
    EXPECT_EQ(SubcodeMMGroup("5|0|1|", ItemUseType::REPAIR).getRsubcodemm(), std::string("5|0|1||") + kNow);

    SubcodeMMGroup repairs;
    repairs.addobject(SubcodeMM(12, "A", "", ItemType::MAJOR, true, false, ItemUseType::REPAIR, "mech01",
                                "20200101000000"));
    EXPECT_EQ(repairs.getRsubcodemm(), "12|1|1|mech01|20200101000000");
}

TEST_F(SubcodeMMTest, EachTextHoldsOnlyItsOwnUse) {
    SubcodeMMGroup group;
    group.addobject(SubcodeMM(1, "", "", 0, true, false, ItemUseType::DEFECT, "", "d1"));
    group.addobject(SubcodeMM(2, "", "", 1, true, false, ItemUseType::REPAIR, "mech01", "d2"));
    group.addobject(SubcodeMM(3, "", "", 2, false, false, ItemUseType::DEFECT, "", "d3"));
    // Use 5 is neither a defect nor a repair, so this entry appears in neither text and would be
    // lost on saving.
    group.addobject(SubcodeMM(4, "", "", 0, true, false, 5, "", "d4"));
    EXPECT_EQ(group.getDsubcodemm(), "1|1|0|d1;3|0|2|d3");
    EXPECT_EQ(group.getRsubcodemm(), "2|1|1|mech01|d2");
}

TEST_F(SubcodeMMTest, TheRepairLayoutStoresTheStatusNotTheCheckMark) {
    SubcodeMMGroup group;
    // The mark and the status are made to disagree in both entries, so the text shows which of
    // them is stored.
    SubcodeMM checkedOpen(5, "", "", 0, true, false, ItemUseType::REPAIR, "", "d");
    checkedOpen.status = ReqObjStatus::OPEN;
    SubcodeMM uncheckedNoted(6, "", "", 0, false, false, ItemUseType::REPAIR, "", "d");
    uncheckedNoted.status = ReqObjStatus::CLOSED_NOTED;
    group.addobject(checkedOpen);
    group.addobject(uncheckedNoted);
    const std::string text = group.getRsubcodemm();
    EXPECT_EQ(text, "5|0|0||d;6|3|0||d");
    // Reading derives the mark from the status again, so the marks swap: 5 was checked with status
    // 0 and comes back unchecked, 6 was unchecked with status 3 and comes back checked.
    EXPECT_EQ(describe(SubcodeMMGroup(text, ItemUseType::REPAIR)), (Lines{"5|||0|-|-|1||d|0", "6|||0|chk|-|1||d|3"}));
}
