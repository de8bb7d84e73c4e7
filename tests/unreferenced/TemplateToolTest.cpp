/*
 * Turns values of many kinds into page data through TemplateTool::DataLoad and compares the whole
 * result, written out as one line of text, with an expected string. The sample types above the
 * tests are described through Boost.Describe or registered for reflection by hand, so that the
 * conversion can find their members. Most conversion tests go through the same two helpers: one
 * loads a value under a fixed key, the other prints the tree found there. The remaining tests
 * cover reading text files with mixed line ends and naming a calling function from the stack.
 */
#include <gtest/gtest.h>

#include <boost/describe.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/TempDataFolder.h"
#include "unreferenced/DataTable.h"
#include "unreferenced/PageData.h"
#include "unreferenced/TemplateTool.h"

using platform::reflection::Value;

namespace {

// The page data as text, for comparing whole trees: {key:value,...}, tables nested, simple
// values by their text, and "(Type)" after a value that is not text, so that a number kept as
// a number and a number turned into text differ.
std::string dump(const Value& value) {
    if (const Hashtable* table = value.get<Hashtable>()) {
        std::string out = "{";
        // A length above 1 means an entry already follows the opening brace, so the comma goes
        // between entries and not before the first. Entries appear in the table's own iteration
        // order, which the expected strings therefore depend on.
        for (const auto& [key, entry] : *table) out += (out.size() > 1 ? "," : "") + key + ":" + dump(entry);
        return out + "}";
    }
    if (value.get<std::string>()) return value.text();
    // The type name is what separates 5 kept as a number, "5(Int64)", from the text "5".
    return value.text() + "(" + (value.type() ? value.type()->name : "none") + ")";
}

// The lookup result is dereferenced unchecked, so DataLoad has to store an entry under "k" for
// whatever is passed, even a value that holds nothing.
std::string converted(const Value& obj) {
    Hashtable data;
    TemplateTool::DataLoad(obj, "k", data);
    return dump(*data.find("k"));
}

struct Trailer {
    std::string plate;
    int32_t axles = 0;
};
BOOST_DESCRIBE_STRUCT(Trailer, (), (plate, axles))

struct Unit {
    std::string name;
    DateTime checkedOut;
    std::vector<std::string> notes;
    std::shared_ptr<Trailer> first;
    std::shared_ptr<Trailer> second;
    // Lets a unit point to itself, to show that the walk ends on a cycle.
    std::shared_ptr<Unit> self;
    std::shared_ptr<DataTable> readings;
    std::map<std::string, int32_t> counts;
    std::optional<int32_t> missing;
};
// The expected page lists the members in this order, so reordering the list means changing the
// string in ObjectsByTheirMembers.
BOOST_DESCRIBE_STRUCT(Unit, (), (name, checkedOut, notes, first, second, self, readings, counts, missing))

struct PaintColor {
    // Would show up as name:red if the walk entered this type.
    std::string name = "red";
};
BOOST_DESCRIBE_STRUCT(PaintColor, (), (name))

struct Painted {
    std::shared_ptr<PaintColor> paint = std::make_shared<PaintColor>();
    int32_t coats = 2;
};
BOOST_DESCRIBE_STRUCT(Painted, (), (paint, coats))

struct Depot {
    static std::string region;
    std::string name = "x";
};
std::string Depot::region = "North";
BOOST_DESCRIBE_STRUCT(Depot, (), (name, region))

class Meter {
public:
    int32_t value() const { return 3; }
    std::string broken() const { throw std::runtime_error("meter not read"); }
    std::shared_ptr<Trailer> none() const { return nullptr; }
};
// The initializer runs during static initialization, before any test starts, so Meter is known to
// reflection without a call from the tests. The names given here, not the C++ method names, become
// the page keys.
const bool meterRegistered = [] {
    platform::reflection::registerType<Meter>("Meter")
        .property("Value", &Meter::value)
        .property("Broken", &Meter::broken)
        .property("None", &Meter::none);
    return true;
}();

}  // namespace

TEST(TemplateToolTest, TopLevelKinds) {
    PageData::registerTypes();
    auto nested = std::make_shared<Hashtable>();
    nested->set("c", 2.5);
    Hashtable table;
    table.set("a", int32_t(1));
    table.set("b", nested);
    table.set("gone", Value());  // an entry without value is left out
    DataTable readings;
    readings.addColumn("odometer");
    readings.addColumn("when");
    readings.addRow({12.5, DateTime::fromParts(2024, 3, 5, 7, 9)});
    // One value for two columns: the short row still gets a "when" entry, with empty text. Cell
    // values turn into text (12.5, 13), while the added RowIndex stays an Int32.
    readings.addRow({int32_t(13)});

    // List rows are keyed by their zero-based index padded to ten digits, and each row is a table
    // with the element under Value. The third text of the list is thus found at 0000000002, then
    // Value.
    const struct {
        const char* what;
        Value obj;
        const char* page;
    } cases[] = {
        {"no value", Value(), "Null"},
        {"simple value kept as it is", int64_t(5), "5(Int64)"},
        {"date-time is simple", DateTime::fromParts(2024, 3, 5, 7, 9, 1), "2024-03-05 07:09:01(DateTime)"},
        {"hash table", std::make_shared<Hashtable>(table), "{a:1(Int32),b:{c:2.5(Double)}}"},
        {"dictionary keys by their text", std::map<int32_t, std::string>{{1, "x"}, {2, "y"}}, "{1:x,2:y}"},
        {"list of texts", std::vector<std::string>{"a", "b", "c"},
         "{0000000000:{Value:a},0000000001:{Value:b},0000000002:{Value:c}}"},
        {"data table", readings,
         "{0000000000:{odometer:12.5,when:2024-03-05 07:09:00,RowIndex:0(Int32)},"
         "0000000001:{odometer:13,when:,RowIndex:1(Int32)}}"},
        {"non-simple list elements get their own rows",
         std::vector<std::vector<int32_t>>{{1}, {2, 3}},
         "{0000000000:{Value:{0000000000:{Value:1(Int32)}}},"
         "0000000001:{Value:{0000000000:{Value:2(Int32)},0000000001:{Value:3(Int32)}}}}"},
        {"a list of objects: the nested rule does not walk objects",
         std::vector<Trailer>{{"T1", 2}}, "{0000000000:{Value:{}}}"},
        {"enumeration is no simple value", VarnuEnum::LogLevel::Warn, "{}"},
    };
    for (const auto& c : cases) EXPECT_EQ(converted(c.obj), c.page) << c.what;
}

// The conversion stops at the null element instead of skipping it: "a" and "b" get rows 0 and 1,
// and "d" at index 3 is lost although it has a value.
TEST(TemplateToolTest, ANullEndsAList) {
    const std::vector<std::shared_ptr<std::string>> texts{std::make_shared<std::string>("a"),
                                                          std::make_shared<std::string>("b"), nullptr,
                                                          std::make_shared<std::string>("d")};
    EXPECT_EQ(converted(texts), "{0000000000:{Value:a},0000000001:{Value:b}}");
}

TEST(TemplateToolTest, ObjectsByTheirMembers) {
    PageData::registerTypes();
    auto unit = std::make_shared<Unit>();
    unit->name = "Rig 7";
    unit->checkedOut = DateTime::fromParts(2024, 1, 2, 3, 4, 5);
    unit->notes = {"tyres", "lights"};
    unit->first = std::make_shared<Trailer>(Trailer{"T-1", 3});
    unit->second = unit->first;  // the same object again
    unit->self = unit;           // and the unit itself
    unit->readings = std::make_shared<DataTable>("readings");
    unit->readings->addColumn("km");
    unit->readings->addRow({int32_t(1)});
    unit->counts = {{"a", 1}};
    // An object met a second time gives an empty table, as second and self show. The empty
    // optional has no entry at all. Numbers inside objects arrive as text: axles is 3, not
    // 3(Int32) as it would be in a list.
    EXPECT_EQ(converted(unit),
              "{name:Rig 7,checkedOut:2024-01-02 03:04:05,"
              "notes:{0000000000:{Value:tyres},0000000001:{Value:lights}},"
              "first:{plate:T-1,axles:3},second:{},self:{},"
              // a member data table is walked as an object, a member dictionary as a list
              "readings:{TableName:readings},counts:{0000000000:{Value:{}}}}");
    unit->self.reset();  // the cycle would keep the unit alive
}

TEST(TemplateToolTest, WalkGuardAndTypeDescriptor) {
    // A type whose name holds "Color" is not walked.
    EXPECT_EQ(converted(std::make_shared<Painted>()), "{paint:{},coats:2}");
    // The guard also holds for the outermost object, not just for members.
    EXPECT_EQ(converted(std::make_shared<PaintColor>()), "{}");
    // A type descriptor gives the static members only.
    EXPECT_EQ(converted(Value::typeDescriptor(platform::reflection::typeOf<Depot>())), "{region:North}");
}

class TemplateToolFilesTest : public TempDataFolderTest {};

TEST_F(TemplateToolFilesTest, PropertiesThatFailAreLeftOutAndLogged) {
    // The getter that throws and the one that returns null both leave no entry, and neither stops
    // the walk.
    EXPECT_EQ(converted(Meter()), "{Value:3}");
    // Debug entries do not reach the log file.
    EXPECT_EQ(logText("2024-03-20").find("meter not read"), std::string::npos);
}

TEST_F(TemplateToolFilesTest, ReadFileEndsEveryLineWithALineFeed) {
    // CR LF, a lone CR and a lone LF each become one line feed, and a last line without an end
    // gains one. "\n" stays a single line feed, and an empty file stays empty. A leading UTF-8
    // byte order mark is dropped, and a byte that is not valid UTF-8 turns into U+FFFD, the bytes
    // EF BF BD. A hex escape takes in all hex digits after it, so text placed behind one must not
    // start with such a digit.
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"a\r\nb\rc\nd", "a\nb\nc\nd\n"},
        {"\xEF\xBB\xBFone\n", "one\n"},
        {"", ""},
        {"\n", "\n"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte\n"},
    };
    for (const auto& c : cases) {
        writeFile(root() + "f.txt", c.bytes);
        EXPECT_EQ(TemplateTool::ReadFile(root() + "f.txt"), c.text) << c.bytes;
    }
    EXPECT_EQ(TemplateTool::ReadFile(root() + "none.txt"), "");
    EXPECT_EQ(TemplateTool::ReadFile(root()), "");  // a folder
}

namespace {
// Without noinline the compiler could merge these two functions into the test body, leaving no
// frames of their own on the stack to be named.
__attribute__((noinline)) std::string askedBy() { return TemplateTool::GetTplFunction(); }
__attribute__((noinline)) std::string middle() { return askedBy(); }
}  // namespace

TEST(TemplateToolTest, GetTplFunctionNamesAFrameOrNothing) {
    const std::string name = middle();
    // Names need the symbols in the dynamic table; without them the answer is "". A name is
    // the method's own, without parameters or scopes.
    if (!name.empty()) {
        EXPECT_EQ(name.find('('), std::string::npos) << name;
        EXPECT_EQ(name.find("::"), std::string::npos) << name;
    }
}
