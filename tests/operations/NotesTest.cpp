// The item notes: the notes of one item row, the notes history of an item or a unit without the
// automatic placeholder, and the test whether an item of a report has notes.
#include "OperationsFixture.h"
#include "operations/QorSqliteTool+Queries.h"

namespace operations_test {
namespace {

class NotesTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        writeQueryTables();
        brake_ = value("select inspectionid from inspection_report where vehicleid=103");
        brakeRow_ = value("select inspobjectid from inspection_object where inspectionid='" + brake_ + "' and itemid=1");
    }

    // A note on the brake report's item row of item 1.
    inspection_notes note(const std::string& id, const std::string& text, int64_t secondsFromNow) {
        inspection_notes n;
        n.id = id;
        n.inspobjectid = brakeRow_;
        n.notes = text;
        n.itemid = 1;
        n.vehicleid = 103;
        n.create_by = "driver1";
        n.create_dt = DateTime::now().addSeconds(static_cast<double>(secondsFromNow));
        n.qorguid = "test-note-" + id;
        return n;
    }
    static std::vector<std::string> texts(const std::vector<inspection_notesEx>& notes) {
        std::vector<std::string> out;
        for (const auto& n : notes) out.push_back(n.notes.value_or("<null>"));
        return out;
    }

    std::string brake_;
    std::string brakeRow_;
};

const std::string kDemoNote = "Left rear drive axle pushrod past the limit. Unit parked, shop called.";

TEST_F(NotesTest, ThePlaceholderIsLeftOutOfTheHistoryOnly) {
    const std::string placeholder(Q::kNotesPlaceholder);
    put(std::vector<inspection_notes>{note("n1", placeholder, -120), note("n2", placeholder + " ", -60),
                                      note("n3", "", -30)});

    // Newest first; the placeholder is listed for the item row itself.
    EXPECT_EQ(texts(api().initInspectionNotes(brakeRow_, 1, 103, 1)),
              (std::vector<std::string>{"", placeholder + " ", placeholder, kDemoNote}));
    // The history, of the item and of the whole unit, leaves out exactly the placeholder; a
    // note with the same text and a trailing blank, and an empty note, stay.
    const std::vector<std::string> history{"", placeholder + " ", kDemoNote};
    EXPECT_EQ(texts(api().initInspectionNotesHistory(103, 1)), history);
    EXPECT_EQ(texts(api().initInspectionNotesHistory(103, std::nullopt)), history);
    EXPECT_TRUE(api().initInspectionNotesHistory(103, 2).empty());
    EXPECT_TRUE(api().initInspectionNotesHistory(std::nullopt, 1).empty());
    // The views add the item's and the report's names.
    const auto rows = api().initInspectionNotesHistory(103, 1);
    EXPECT_EQ(rows.back().name, "Air brake system");
    EXPECT_EQ(rows.back().desname, value("select inspectionname from inspection_report where inspectionid='" +
                                         brake_ + "'"));
}

TEST_F(NotesTest, TheNotesOfAnItemRowNeedAnItemAndARow) {
    struct Case {
        const char* what;
        bool row;
        std::optional<int> itemid;
        std::optional<int> vehicleid;
        size_t expected;
    };
    const Case cases[] = {
        {"the item row's note", true, 1, 103, 1},     {"no item id", true, std::nullopt, 103, 0},
        {"a negative item id", true, -1, 103, 0},     {"no item row id", false, 1, 103, 0},
        {"another unit", true, 1, 101, 0},            {"another item", true, 2, 103, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(api().initInspectionNotes(c.row ? brakeRow_ : "", std::nullopt, c.vehicleid, c.itemid).size(),
                  c.expected);
    }
}

TEST_F(NotesTest, HasNotesCountsLiveNotesOfTheUnitOnTheReportsItemRows) {
    const std::string lamp = value("select inspectionid from inspection_report where vehicleid=101");
    EXPECT_TRUE(api().hasInspectionNotes(brake_, 103, 1));
    EXPECT_TRUE(api().hasInspectionNotes("", 103, 1));       // any report
    EXPECT_FALSE(api().hasInspectionNotes(lamp, 103, 1));    // not an item row of that report
    EXPECT_FALSE(api().hasInspectionNotes(brake_, 103, 2));  // another item
    EXPECT_FALSE(api().hasInspectionNotes(brake_, std::nullopt, 1));

    // The same item on another unit, and a deleted note, do not count.
    exec("update inspection_notes set vehicleid=201 where inspobjectid='" + brakeRow_ + "'");
    EXPECT_FALSE(api().hasInspectionNotes(brake_, 103, 1));
    auto deleted = note("n-deleted", "gone", -10);
    deleted.delete_dt = DateTime::now();
    put(deleted);
    EXPECT_FALSE(api().hasInspectionNotes(brake_, 103, 1));
    put(note("n-live", "here", -5));
    EXPECT_TRUE(api().hasInspectionNotes(brake_, 103, 1));
}

}  // namespace
}  // namespace operations_test
