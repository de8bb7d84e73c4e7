/*
 * Exercises instantiate(), which turns a JSON template from the resource folder into a tree of
 * nodes with components, and textResource(), which fetches text from the same folder. Two
 * components declared here have their members bound to property names, and the fixture registers
 * them ahead of a test's body so that templates can name them. The tests compare those members
 * with nodes looked up by path in the new tree, and match the logged error when a template is
 * refused. Value conversion is also fed directly with parsed JSON, without a file. One test writes
 * its own templates and points the resource path at them for its duration.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <boost/json.hpp>

#include "EngineTestSupport.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/FrameStepper.h"
#include "platform/Resources.h"
#include "platform/Templates.h"

using namespace platform;

namespace {

// awake() copies title as it stands at that moment, so a test can tell a reference set before the
// call from one that was filled in later.
struct TestPanel : Component {
    Node* title = nullptr;
    Node* self = nullptr;
    bool awoke = false;
    Node* titleSeenInAwake = nullptr;
    void awake() override {
        awoke = true;
        titleSeenInAwake = title;
    }
};

// Covers the kinds of value a property can take: text, whole and fractional numbers, a flag, a
// vector, a node, a component on another node and a list of nodes.
struct TestRefs : Component {
    std::string label;
    int count = 0;
    double ratio = 0;
    bool visible = false;
    Vec2 offset;
    Node* list = nullptr;
    TestPanel* panel = nullptr;
    Node* panelTitle = nullptr;
    std::vector<Node*> rows;
    // Starts as a non-null pointer that is never dereferenced. The later check for nullptr then
    // passes only if the template's value was written over it; with nullptr as the default, a
    // skipped property would look the same.
    Node* nothing = reinterpret_cast<Node*>(1);
    Node* root = nullptr;
};

// The strings are the names that templates use, and the type of the member pointer decides what
// kind of value is accepted. Tests sharing a process run this repeatedly, so registering a name
// again has to be harmless.
void registerTestTypes() {
    registerComponent<TestPanel>("TestPanel").field("Title", &TestPanel::title).field("Self", &TestPanel::self);
    registerComponent<TestRefs>("TestRefs")
        .field("Label", &TestRefs::label)
        .field("Count", &TestRefs::count)
        .field("Ratio", &TestRefs::ratio)
        .field("Visible", &TestRefs::visible)
        .field("Offset", &TestRefs::offset)
        .field("List", &TestRefs::list)
        .field("Panel", &TestRefs::panel)
        .field("PanelTitle", &TestRefs::panelTitle)
        .field("Rows", &TestRefs::rows)
        .field("Nothing", &TestRefs::nothing)
        .field("Root", &TestRefs::root);
}

// The stepper is built from the engine, so it has to be declared after it; members are constructed
// in this order and destroyed in reverse.
struct TemplateFixture : ::testing::Test {
    testing_support::FixtureResources resources;
    Engine engine;
    FrameStepper step{engine};
    void SetUp() override { registerTestTypes(); }
};

}  // namespace

TEST_F(TemplateFixture, InstantiatesTheTreeWithPropertiesAndReferencesResolved) {
    Node& parent = createNode("Parent");
    // Gives the parent a child beforehand, so that index 1 below proves appending. With an empty
    // parent the new node would get index 0 wherever it was inserted.
    createNode("Existing", &parent);
    Node* screen = instantiate("Refs", &parent);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->parent(), &parent);
    EXPECT_EQ(screen->siblingIndex(), 1);  // made the last child

    auto* refs = screen->getComponent<TestRefs>();
    ASSERT_NE(refs, nullptr);
    EXPECT_EQ(refs->label, "Inspections");
    EXPECT_EQ(refs->count, 3);
    EXPECT_DOUBLE_EQ(refs->ratio, 0.5);
    EXPECT_TRUE(refs->visible);
    EXPECT_EQ(refs->offset, (Vec2{12.5f, -4}));
    EXPECT_EQ(refs->list, screen->find("Body/List"));
    // Vector equality also compares the order, so the rows must arrive as the template lists them
    // and not merely be present.
    EXPECT_EQ(refs->rows, (std::vector<Node*>{screen->find("Body/List/Row1"), screen->find("Body/List/Row2")}));
    EXPECT_EQ(refs->nothing, nullptr);
    EXPECT_EQ(refs->root, screen);

    // The nested template: renamed, made inactive, its own references resolved in its own scope,
    // and reachable from the outer template's references.
    Node* side = screen->findChild("SidePanel");
    ASSERT_NE(side, nullptr);
    EXPECT_FALSE(side->activeSelf());
    EXPECT_EQ(side->anchoredPosition(), (Vec2{-720, 0}));
    // Stops the test here if the reference was not resolved, because the lines below dereference
    // panel.
    ASSERT_NE(refs->panel, nullptr);
    EXPECT_EQ(&refs->panel->node(), side);
    EXPECT_EQ(refs->panel->title, side->find("Bar/Title"));
    EXPECT_EQ(refs->panel->self, side);
    EXPECT_EQ(refs->panelTitle, side->find("Bar/Title"));

    // Node basics from the file.
    EXPECT_EQ(screen->find("Body")->localScale(), (Vec3{1, 0, 1}));
    EXPECT_FALSE(screen->find("Body/List/Row2")->activeSelf());
    EXPECT_TRUE(screen->find("Body")->activeInHierarchy());  // scale 0 hides, it does not deactivate

    // Awake ran where active, with the fields already set; an inactive panel wakes when shown.
    auto* footer = screen->find("Footer")->getComponent<TestPanel>();
    EXPECT_FALSE(footer->enabled());
    EXPECT_TRUE(footer->awoke);  // a disabled component on an active node still wakes
    EXPECT_FALSE(refs->panel->awoke);
    // No frame is stepped between this call and the next check, so awake() has to run inside
    // setActive() itself.
    side->setActive(true);
    EXPECT_TRUE(refs->panel->awoke);
    EXPECT_EQ(refs->panel->titleSeenInAwake, side->find("Bar/Title"));
}

// Builds the same template twice and looks up the title in each tree. If resolved references were
// shared between instances, b's title would point into a's tree and the second comparison would
// fail.
TEST_F(TemplateFixture, EachInstanceIsIndependent) {
    Node* a = instantiate("Widgets/Panel");
    Node* b = instantiate("Widgets/Panel");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getComponent<TestPanel>()->title, a->find("Bar/Title"));
    EXPECT_EQ(b->getComponent<TestPanel>()->title, b->find("Bar/Title"));
    EXPECT_EQ(a->parent(), nullptr);  // a root of the active scene
}

// A refused template has three visible results: a null return, an unchanged number of root nodes,
// and exactly one logged error that contains the reason. The root count catches a half-built tree
// left behind in the scene.
TEST_F(TemplateFixture, AFaultyTemplateMakesNothingAndSaysWhy) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Faulty/Missing", "no view template 'Faulty/Missing'"},
        {"Faulty/NotJson", "not valid JSON"},
        {"Faulty/NoName", "needs a non-empty \"name\""},
        {"Faulty/UnknownKey", "unknown key \"colour\""},
        {"Faulty/UnknownType", "unknown component type 'NoSuchComponent'"},
        {"Faulty/UnknownProperty", "TestRefs has no property 'Lable'"},
        {"Faulty/MissingRef", "'Body/Missing' names no node"},
        {"Faulty/WrongType", "TestRefs.Count: expected a whole number"},
        {"Faulty/NoSuchComponentOnTarget", "has no component of the field's type"},
        {"Faulty/IncludesItself", "includes itself"},
        {"../Refs", "not a valid resource path"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        // A fresh capture per case, so that the count of one message below covers this case alone.
        testing_support::LogCapture log;
        const std::size_t rootsBefore = engine.roots().size();
        EXPECT_EQ(instantiate(path), nullptr);
        EXPECT_EQ(engine.roots().size(), rootsBefore);
        // Must be an ASSERT, since the next lines index messages[0]; it ends the whole test, so
        // later cases do not run after a failure here.
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0].first, LogType::Error);
        EXPECT_NE(log.messages[0].second.find(reason), std::string::npos) << log.messages[0].second;
    }
}

// Each reader converts to one C++ type and renders the result as text, which lets a single table
// of strings cover successes and errors alike.
TEST_F(TemplateFixture, EachFieldTypeTakesItsOwnKindOfValueOnly) {
    using detail::convert;
    Node& scope = createNode("Scope");
    createNode("Child", &scope);
    // Joins the parts with blanks and then drops the last one: text(1, 2.5) builds "1 2.5 " and
    // returns "1 2.5". It needs at least one part, because pop_back() on an empty string is
    // undefined.
    auto text = [](auto... parts) {
        std::ostringstream out;
        ((out << parts << ' '), ...);
        std::string s = out.str();
        s.pop_back();
        return s;
    };
    using Read = std::function<std::string(const TemplateValue&)>;
    const Read whole = [&](const TemplateValue& v) { return text(convert<int>(v)); };
    const Read unsigned64 = [&](const TemplateValue& v) { return text(convert<std::uint64_t>(v)); };
    const Read real = [&](const TemplateValue& v) { return text(convert<float>(v)); };
    const Read flag = [&](const TemplateValue& v) { return text(convert<bool>(v) ? "true" : "false"); };
    const Read words = [&](const TemplateValue& v) { return convert<std::string>(v); };
    const Read vec2 = [&](const TemplateValue& v) { const Vec2 p = convert<Vec2>(v); return text(p.x, p.y); };
    const Read vec3 = [&](const TemplateValue& v) { const Vec3 p = convert<Vec3>(v); return text(p.x, p.y, p.z); };
    const Read node = [&](const TemplateValue& v) { Node* n = convert<Node*>(v); return n ? n->name() : "null"; };
    // Puts a semicolon after each element, so [1, 2] reads "1;2;" and the boundaries between
    // elements stay visible.
    const Read wholes = [&](const TemplateValue& v) {
        std::string all;
        for (int i : convert<std::vector<int>>(v)) all += text(i) + ";";
        return all;
    };
    const std::string notRef = "error: expected a reference {\"ref\": \"path/below/the/template/root\"} or null";
    // The table holds references to the readers above, not copies, so those have to be named
    // variables that outlive it. Note the asymmetry in the numbers: 3 is accepted for a float, but
    // 3.0 is refused for an int, since the JSON parser reads it as a double. 18446744073709551615
    // is 2^64 - 1, which fits no signed 64-bit type.
    const struct {
        const char* json;
        const Read& read;
        std::string expected;
    } cases[] = {
        {"3", whole, "3"},
        {"-7", whole, "-7"},
        {"3.0", whole, "error: expected a whole number"},
        {"\"3\"", whole, "error: expected a whole number"},
        {"18446744073709551615", unsigned64, "18446744073709551615"},
        {"3", real, "3"},
        {"0.25", real, "0.25"},
        {"true", real, "error: expected a number"},
        {"false", flag, "false"},
        {"0", flag, "error: expected true or false"},
        {"\"Trip \\u00e9\"", words, "Trip \u00e9"},
        {"null", words, "error: expected a text"},
        {"[1, 2.5]", vec2, "1 2.5"},
        {"[1, 2, 3]", vec2, "error: expected [x, y]"},
        {"[1, \"2\"]", vec2, "error: expected [x, y]"},
        {"[0, 1, -1.5]", vec3, "0 1 -1.5"},
        {"[0, 1]", vec3, "error: expected [x, y, z]"},
        {"null", node, "null"},
        {"{\"ref\": \".\"}", node, "Scope"},
        {"{\"ref\": \"Child\"}", node, "Child"},
        {"{\"ref\": \"Child\", \"note\": 1}", node, notRef},
        {"\"Child\"", node, notRef},
        {"[1, 2]", wholes, "1;2;"},
        {"[1, 2.5]", wholes, "error: expected a whole number"},
        {"{}", wholes, "error: expected a list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Parsed outside the try block, so a slip in the table's JSON fails the test instead of
        // passing for a conversion error.
        const boost::json::value json = boost::json::parse(c.json);
        std::string got;
        try {
            got = c.read(TemplateValue(json, scope));
        } catch (const TemplateError& e) {
            // The prefix keeps a thrown message apart from a converted text, so one comparison
            // serves both outcomes.
            got = std::string("error: ") + e.what();
        }
        EXPECT_EQ(got, c.expected);
    }
}

// Files written for the test into a resource folder of its own: what a template file may look
// like beyond the fixtures (an editor's byte order mark, a deep tree) and what it may not.
TEST_F(TemplateFixture, ReadsFilesAsEditorsSaveThemAndAppliesPropertiesInFileOrder) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder;
    // remove_all() then clears what an earlier process with the same id may have left.
    const fs::path dir = fs::path(::testing::TempDir()) / ("vi-templates-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string previous = resourcePath();
    setResourcePath(dir.string());
    // The stream is a temporary, destroyed at the end of the statement. That flushes and closes
    // the file before instantiate() reads it.
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir / (name + ".json")) << text; };

    struct Recorded : Component {
        std::vector<std::string> order;
    };
    // The setter ignores the value and notes just its own name, so what the test observes is the
    // order in which the setters are called.
    auto record = [](const char* name) {
        return [name](Recorded& r, const TemplateValue&) { r.order.push_back(name); };
    };
    // Registered in the reverse of the file's order, so the expected Alpha, Zeta cannot come from
    // walking the registration.
    registerComponent<Recorded>("Recorded").property("Zeta", record("Zeta")).property("Alpha", record("Alpha"));

    // The last hex escape ends at the brace because that is no hex digit; a letter from a to f
    // directly after it would be taken into the escape.
    write("Marked", "\xEF\xBB\xBF{\"name\": \"Marked\", \"components\": [{\"type\": \"Recorded\", "
                    "\"properties\": {\"Alpha\": 1, \"Zeta\": 2}}]}");
    // 20 levels of nodes are 40 levels of JSON, past the parser's own default limit of 32.
    std::string deep = "{\"name\": \"Level\"}";
    // Each pass wraps an object and an array round the text so far, which adds one level of nodes
    // and two of JSON. Nineteen passes round the innermost node make the 20 levels.
    for (int i = 0; i < 19; ++i) deep = "{\"name\": \"Level\", \"children\": [" + deep + "]}";
    write("Deep", deep);
    // The largest double is about 1.8e308, so 1e400 has no finite value.
    write("Huge", "{\"name\": \"Huge\", \"rotation\": 1e400}");

    Node* marked = instantiate("Marked");
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->getComponent<Recorded>()->order, (std::vector<std::string>{"Alpha", "Zeta"}));
    std::string path = "Level";
    for (int i = 0; i < 17; ++i) path += "/Level";
    Node* deepRoot = instantiate("Deep");
    ASSERT_NE(deepRoot, nullptr);
    EXPECT_NE(deepRoot->find(path), nullptr) << "the innermost node is there";
    {
        testing_support::LogCapture log;
        EXPECT_EQ(instantiate("Huge"), nullptr) << "a number beyond a double is no JSON number";
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].second.find("not valid JSON"), std::string::npos) << log.messages[0].second;
    }

    setResourcePath(previous);
    fs::remove_all(dir);
}

// Names are given without an extension, and an absent file and a refused name both come back as
// nullopt rather than as an exception.
TEST(TextResourceTest, FoundByNameWithTxtOrSqlAndNothingOtherwise) {
    testing_support::FixtureResources resources;
    EXPECT_EQ(textResource("cfg"), "vehicle/vehicleinspection.sqlite,pdf/Standard_13_Schedule1_March_2009.pdf");
    EXPECT_EQ(textResource("sql/6.23/v_notes_history1"), "CREATE VIEW v_notes_history1 AS SELECT 1;\n");
    EXPECT_EQ(textResource("sql/6.23/absent"), std::nullopt);
    EXPECT_EQ(textResource("Refs"), std::nullopt);  // a template is not a text resource
    // The names sql/../cfg and ./cfg would lead to the existing cfg if the path were normalised
    // first, so nullopt for them shows that the form of the name is refused, not that a file is
    // absent.
    for (const char* bad : {"", "/etc/passwd", "../cfg", "sql/../cfg", "sql//cfg", "./cfg", "sql\\cfg"})
        EXPECT_EQ(textResource(bad), std::nullopt) << bad;
}
