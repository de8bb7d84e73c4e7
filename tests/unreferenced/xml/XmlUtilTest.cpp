/*
 * Pins, character for character, the text XmlUtil::GetObjXml writes for plain values, described
 * structs, lists, a hash table, an empty value and a ring of references. The structs below are
 * made known to the reflection layer by registerTypes, which the two tests that compare whole
 * documents call before they dump. The last test turns to the helpers beside the dump: the table
 * of simple types, the lookup in it and the visited check.
 */
#include <gtest/gtest.h>

#include <boost/describe/class.hpp>
#include <memory>
#include <string>
#include <vector>

#include "unreferenced/PageData.h"
#include "unreferenced/XmlUtil.h"

using platform::reflection::Value;

namespace xml_dump {

struct Note {
    std::string text;
};
BOOST_DESCRIBE_STRUCT(Note, (), (text))

struct Holder {
    ArrayList untyped;
    std::vector<int32_t> typed;
};
BOOST_DESCRIBE_STRUCT(Holder, (), (untyped, typed))

struct Shelf {
    std::vector<std::shared_ptr<Note>> notes;
};
BOOST_DESCRIBE_STRUCT(Shelf, (), (notes))

// A property opens its nested content without the blank a field has.
struct Wrapper {
    Note note;
};

struct Link {
    std::string name;
    // Shared ownership lets two links hold each other. Such a ring keeps its counts above zero, so
    // whoever builds one has to cut it.
    std::shared_ptr<Link> next;
};
BOOST_DESCRIBE_STRUCT(Link, (), (name, next))

void registerTypes() {
    // Both tests that compare documents call this, so each can run alone; in a full run the same
    // types are registered twice.
    platform::reflection::registerType<Note>("Note");
    platform::reflection::registerType<Holder>("Holder");
    platform::reflection::registerType<Shelf>("Shelf");
    platform::reflection::registerType<Link>("Link");
    // Wrapper has no BOOST_DESCRIBE_STRUCT; its note is reached through this getter, which hands
    // out a copy.
    platform::reflection::registerType<Wrapper>("Wrapper").property("note", [](const Wrapper& w) { return w.note; });
}

const std::string kHead = "<xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\">";

}  // namespace xml_dump

using namespace xml_dump;

TEST(XmlUtilTest, WritesEachKindOfValueExactly) {
    registerTypes();
    Holder holder;
    holder.untyped.items = {Value(int32_t(1)), Value(std::string("x"))};
    holder.typed = {7};
    Shelf shelf;
    // The note after the null is the probe: only "a" appears in the expected text, so the listing
    // stops at the null rather than skipping it.
    shelf.notes = {std::make_shared<Note>(Note{"a"}), nullptr, std::make_shared<Note>(Note{"c"})};
    auto table = std::make_shared<Hashtable>();
    table->set("k", int32_t(3));

    struct Case {
        std::string what;
        Value value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no object", Value(), "<Null>空对象</Null>"},
        {"a plain integer", Value(int32_t(5)), kHead + "<MainObject><object>5</object>\r\n</MainObject></xml>"},
        {"text with mark-up characters", Value(Note{"a<b&c'd\"e>"}),
         kHead + "<Note><text>a&lt;b&amp;c&apos;d&quot;e&gt;</text>\r\n</Note></xml>"},
        {"untyped list closes at once, typed list after a line break", Value(holder),
         kHead +
             "<Holder><untyped >\r\n<item>\r\n<Int32>1</Int32>\r\n</item>\r\n<item>\r\n<String>x</String>\r\n</item>\r\n"
             "</untyped>\r\n<typed >\r\n<item>\r\n<Int32>7</Int32>\r\n</item>\r\n\r\n</typed>\r\n</Holder></xml>"},
        {"a null element ends the listing", Value(shelf),
         kHead + "<Shelf><notes >\r\n<item>\r\n<text>a</text>\r\n\r\n</item>\r\n\r\n</notes>\r\n</Shelf></xml>"},
        {"a property opens without a blank", Value(Wrapper{Note{"n"}}),
         kHead + "<Wrapper><note>\r\n<text>n</text>\r\n</note>\r\n</Wrapper></xml>"},
        {"a hash table as the object", Value(table),
         kHead + "<MainObject><object>\r\n<item>\r\n<key type=\"String\">k</key>\r\n<values type=\"Int32\">3</values>\r\n"
                 "</item>\r\n\r\n</object>\r\n</MainObject></xml>"},
    };
    for (const Case& c : cases) EXPECT_EQ(XmlUtil::GetObjXml(c.value), c.expected) << c.what;
}

TEST(XmlUtilTest, ACycleEndsWithAnEmptyElement) {
    registerTypes();
    auto a = std::make_shared<Link>(Link{"a", nullptr});
    auto b = std::make_shared<Link>(Link{"b", a});
    a->next = b;
    // The name of a is written, its next opens b, and b's next leads back to a, which is still
    // being written, so that inner element stays empty.
    EXPECT_EQ(XmlUtil::GetObjXml(Value(a)),
              kHead + "<Link><name>a</name>\r\n<next >\r\n<name>b</name>\r\n<next >\r\n</next>\r\n</next>\r\n</Link></xml>");
    a->next.reset();  // breaks the cycle so both are freed
}

TEST(XmlUtilTest, TheSimpleTypesAreTheTemplateConversionsAndTheVisitedTestAnswersFalse) {
    XmlUtil::GetObjXml(Value(int32_t(1)));
    ASSERT_EQ(XmlUtil::_variable3.size(), 16u);
    EXPECT_EQ(XmlUtil::_variable3[0], XmlUtil::_variable3[9]);  // the 32-bit integer twice
    EXPECT_TRUE(XmlUtil::_IsVariable3(Value(std::string("x"))));
    EXPECT_FALSE(XmlUtil::_IsVariable3(Value(Note{})));
    EXPECT_THROW(XmlUtil::_IsVariable3(Value()), std::invalid_argument);
    const Value note = Note{};
    // The list holds the very address of the note asked about, and the expected answer is still
    // false.
    EXPECT_FALSE(XmlUtil::_ListObjContains(note, {note.address()}));
}
