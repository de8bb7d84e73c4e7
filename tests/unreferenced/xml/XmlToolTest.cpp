/*
 * Checks how objects are written to XML and built from it through registered type descriptions.
 * Driver and Place go through whole-object serializing, while Button stands for layout elements,
 * whose attributes are set through named properties. The element lookups select by path, create
 * one object for each match, give it an id if it has none and can enter it in a registry. Failure
 * takes a different form in each entry point: a null value, an exception, or a shortened list with
 * a log line.
 */
#include <gtest/gtest.h>

#include <boost/describe/class.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "data/TempDataFolder.h"
#include "platform/EngineLog.h"
#include "unreferenced/XmlTool.h"

using platform::reflection::Value;

namespace xml_read {

struct Place {
    std::string city;
    int32_t zip = 0;
};
// Only members listed here are described, so a new field has to be added to the list as well. The
// empty parentheses mean no base classes.
BOOST_DESCRIBE_STRUCT(Place, (), (city, zip))

struct Driver {
    std::string name;
    int32_t age = 0;
    double rate = 0;
    bool active = false;
    Place home;
};
BOOST_DESCRIBE_STRUCT(Driver, (), (name, age, rate, active, home))

// A layout element: text properties that may hold no value, and one that takes no text.
struct Button {
    std::optional<std::string> id;
    std::optional<std::string> label;
    int32_t count = 0;
    void setId(std::optional<std::string> v) { id = std::move(v); }
    void setLabel(std::optional<std::string> v) { label = std::move(v); }
    void setCount(int32_t v) { count = v; }
};

// Runs before each test. The property list of Button is built only the first time, inside the
// static's initializer.
const platform::reflection::TypeInfo& registerTypes() {
    platform::reflection::registerType<Place>("Place").factory();
    platform::reflection::registerType<Driver>("Driver").factory();
    static const bool done = [] {
        platform::reflection::registerType<Button>("Button")
            .property("_myid", [](const Button& b) { return b.id; }, &Button::setId)
            .property("label", [](const Button& b) { return b.label; }, &Button::setLabel)
            .property("count", [](const Button& b) { return b.count; }, &Button::setCount)
            .factory();
        return true;
    }();
    (void)done;
    return platform::reflection::typeOf<Button>();
}

struct LogLines {
    std::vector<std::string> lines;
    LogLines() {
        platform::setLogHandler([this](const std::string& m, const std::string&, platform::LogType) { lines.push_back(m); });
    }
    ~LogLines() { platform::setLogHandler(nullptr); }
};

}  // namespace xml_read

using namespace xml_read;

class XmlToolTest : public TempDataFolderTest {
protected:
    void SetUp() override {
        TempDataFolderTest::SetUp();
        registerTypes();
    }
    // The element points into the fixture's document, which owns the nodes. Another load replaces
    // that tree, so elements from an earlier load must not be used afterwards.
    XmlElement load(const std::string& text) {
        EXPECT_TRUE(document.load_string(text.c_str()));
        return XmlElement{document.document_element()};
    }
    pugi::xml_document document;
};

TEST_F(XmlToolTest, SerializerAndDeserializeRoundTrip) {
    const auto& type = platform::reflection::typeOf<Driver>();
    const Driver driver{"Ann <&> O'Neil", 41, 2.5, true, Place{"Leeds", 12}};
    const std::string xml = XmlTool::Serializer(type, Value(driver));
    // The characters <, & and > have to be escaped in text; the apostrophe may stay as it is.
    EXPECT_NE(xml.find("<name>Ann &lt;&amp;&gt; O'Neil</name>"), std::string::npos) << xml;
    const Value back = XmlTool::Deserialize(type, xml);
    // Stops here if the text could not be read, since the lines below need a Driver in the value.
    ASSERT_TRUE(back.get<Driver>()) << xml;
    const Driver& read = back.as<Driver>();
    EXPECT_EQ(read.name, driver.name);
    EXPECT_EQ(read.age, 41);
    // 2.5 has an exact binary form, so an exact comparison holds after the trip through text.
    EXPECT_EQ(read.rate, 2.5);
    EXPECT_TRUE(read.active);
    EXPECT_EQ(read.home.city, "Leeds");
    EXPECT_EQ(read.home.zip, 12);
    std::istringstream stream(xml);
    EXPECT_EQ(XmlTool::Deserialize(type, stream).as<Driver>().home.city, "Leeds");
}

TEST_F(XmlToolTest, DeserializeFailsByItsForm) {
    const auto& type = platform::reflection::typeOf<Driver>();
    // A text where a number belongs, a root of another type, an element that is never closed, and
    // no document at all.
    const std::vector<std::string> bad = {"<Driver><age>old</age></Driver>", "<Place/>", "<Driver>", ""};
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(XmlTool::Deserialize(type, text).isNull());
        std::istringstream stream(text);
        // The same input that gives a null value as a string throws when it comes from a stream.
        EXPECT_THROW(XmlTool::Deserialize(type, stream), std::exception);
    }
    // A declared entity is neither read nor expanded.
    const Value entity = XmlTool::Deserialize(
        type, std::string("<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Driver><name>&e;</name></Driver>"));
    ASSERT_TRUE(entity.get<Driver>());
    // The reference stays as its four characters, and the rest of the document is still read.
    EXPECT_EQ(entity.as<Driver>().name, "&e;");
    const XmlElement wrong = load("<Place><city>x</city></Place>");
    EXPECT_TRUE(XmlTool::Deserialize(type, wrong).isNull());
    // The wrapped element answers a wrong root with a null value, the bare node with an exception.
    EXPECT_THROW(XmlTool::Deserialize(type, wrong.node), std::invalid_argument);
}

TEST_F(XmlToolTest, ParseAttrKeepsValuesWithoutOverwrite) {
    auto button = std::make_shared<Button>();
    button->label = "old";
    // The value shares the object with button, so what ParseAttr sets can be read through button.
    const Value value(button);
    const XmlElement node = load("<Button label=\"new\" _myid=\"b1\" unknown=\"x\"/>");
    XmlTool::ParseAttr(value, node.node, false);
    // Without overwrite only a property that holds no value is filled: label keeps "old" while the
    // empty id takes "b1". The attribute that matches no property is passed over.
    EXPECT_EQ(button->label, "old");
    EXPECT_EQ(button->id, "b1");
    XmlTool::ParseAttr(value, node.node, true);
    EXPECT_EQ(button->label, "new");
    // A property that takes no text fails towards the caller.
    EXPECT_THROW(XmlTool::ParseAttr(value, load("<Button count=\"3\"/>").node, true), std::invalid_argument);
}

TEST_F(XmlToolTest, PlanElementsGetIdsOfTheLastPartAndAreRegistered) {
    const XmlElement root = load(
        "<layout><session><Button label=\"a\"/><Button _myid=\"kept\" label=\"b\"/><Place/></session></layout>");
    XmlTool::Registry objs;
    // The path is relative to the session element, so "Button" selects the two buttons and leaves
    // Place out.
    const auto buttons = XmlTool::GetElementInSession<Button>(root, "Button", &objs);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->label, "a");
    ASSERT_TRUE(buttons[0]->id);
    EXPECT_EQ(buttons[0]->id->rfind("Button_", 0), 0u);
    // "Button_" has 7 characters and the textual form of a UUID has 36, so a generated id is 43
    // long.
    EXPECT_EQ(buttons[0]->id->size(), 7u + 36u);
    EXPECT_EQ(buttons[1]->id, "kept");
    ASSERT_EQ(objs.size(), 2u);
    ASSERT_TRUE(objs.count(*buttons[0]->id));
    // The registry refers to the very object that is returned, not to a copy.
    EXPECT_EQ(objs.at(*buttons[0]->id).address(), buttons[0].get());
    // The kept id is not the registered one: that is generated.
    EXPECT_FALSE(objs.count("kept"));
    for (const auto& [id, object] : objs) EXPECT_EQ(id.rfind("Button_", 0), 0u);
    // Without a registry, and with a path that selects nothing.
    EXPECT_EQ(XmlTool::GetElementInPlan<Button>(root, "session/Button", nullptr).size(), 2u);
    EXPECT_TRUE(XmlTool::GetElementInPlan<Button>(root, "session/Nothing", &objs).empty());
}

TEST_F(XmlToolTest, ScreensByChildElementThenByAttributeAndOnlyByNumber) {
    const XmlElement byAttribute = load(
        "<layout><session><screen _screenSortOrder=\"2\"><Button label=\"x\"/></screen>"
        "<screen _screenSortOrder=\"3\"><Button label=\"y\"/></screen></session></layout>");
    // No screen has a child element with the number, so the attribute decides: "3" picks the
    // second screen.
    const auto found = XmlTool::GetElementInScreen<Button>(byAttribute, "3", "Button");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->label, "y");
    EXPECT_EQ(found[0]->id->rfind("Button_", 0), 0u);

    // A document of its own, because byAttribute points into the fixture's document and is used
    // again below.
    pugi::xml_document other;
    other.load_string(
        "<layout><session><screen _screenSortOrder=\"3\"><Button label=\"attr\"/></screen>"
        "<screen><_screenSortOrder>3</_screenSortOrder><Button label=\"child\"/></screen></session></layout>");
    const auto byChild = XmlTool::GetElementInScreen<Button>(XmlElement{other.document_element()}, "3", "Button");
    // The first screen matches by attribute and comes earlier, yet only the one with the child
    // element counts. The attribute is looked at only when no child matches.
    ASSERT_EQ(byChild.size(), 1u);
    EXPECT_EQ(byChild[0]->label, "child");

    LogLines log;
    // The number is to become part of a path query. Text that is not a plain number is refused
    // beforehand, so it cannot widen the query to all screens; each refusal logs one line.
    EXPECT_TRUE(XmlTool::GetElementInScreen<Button>(byAttribute, "1 or 1=1", "Button").empty());
    EXPECT_TRUE(XmlTool::GetElementInScreen<Button>(byAttribute, "", "Button").empty());
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("1 or 1=1"), std::string::npos);
}

TEST_F(XmlToolTest, AnErrorEndsTheWalkWithTheListSoFar) {
    const XmlElement root = load(
        "<layout><session><Button label=\"a\"/><Button count=\"x\"/><Button label=\"c\"/></session></layout>");
    LogLines log;
    const auto buttons = XmlTool::GetElementInSession<Button>(root, "Button", nullptr);
    // The second button fails because count takes no text. The first is kept, the third is never
    // reached, and the error is logged once instead of being thrown.
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->label, "a");
    EXPECT_EQ(log.lines.size(), 1u);
    // A path that is not valid XPath gives an empty list as well, not an exception.
    EXPECT_TRUE(XmlTool::GetElementInPlan<Button>(root, "session/[", nullptr).empty());
}
