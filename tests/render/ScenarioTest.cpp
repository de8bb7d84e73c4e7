// Scenario scripts played against a small scene with the test clock: the step language, the
// report of a failed expectation, and the exit status of a script file.
#include <fstream>
#include <sstream>

#include "RenderTestSupport.h"
#include "platform/Component.h"
#include "platform/Reachability.h"
#include "platform/Templates.h"
#include "platform/render/Renderer.h"
#include "platform/scenario/Scenario.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

using namespace render_testing;
namespace scenario = platform::scenario;

namespace {

// The scene under test: the button greets the name typed, the toggle shows the details.
class ProbeScene : public platform::Component {
protected:
    // Each node is looked up by name and its component used without a check, so the Probe scene
    // must contain all of them. The handlers keep plain pointers into this component's own tree
    // and read the input at the moment of the click, so a script has to type before it taps.
    void awake() override {
        auto* input = node().find("NameInput")->getComponent<platform::ui::InputField>();
        auto* greeting = node().find("Greeting")->getComponent<platform::ui::Text>();
        auto* details = node().find("Details");
        clicks_ = node().find("GreetBtn")->getComponent<platform::ui::Button>()->onClick().connect(
            [input, greeting] { greeting->setText("Hello, " + input->text()); });
        toggles_ = node().find("AgreeToggle")->getComponent<platform::ui::Toggle>()->onValueChanged().connect(
            [details](bool on) { details->setActive(on); });
    }

private:
    // Held as members so that the connections last as long as the component whose nodes the
    // handlers point at.
    platform::ScopedConnection clicks_, toggles_;
};

// Adds canned app hooks to the render fixture and plays scripts through them. A test may replace
// entries of `hooks` before a play, since each play builds its runner from what the member holds
// at that moment.
struct ScenarioTest : RenderFixture {
    scenario::Hooks hooks;
    // The SQL texts the hook was given, in order, so a test can check what was asked and how
    // often.
    std::vector<std::string> queries;

    ScenarioTest() {
        // Overrides the 400 x 300 of the base fixture; the pixel and layout positions in the tests
        // below count on 600 x 800.
        platform::screen().setSize(600, 800);
        platform::registerComponent<ProbeScene>("ProbeScene");
        // Covers the three outcomes a query can have: a value, no row (nullopt with `error` left
        // alone) and a failure (nullopt with `error` set). The runner words the last two
        // differently, so the hook must keep them apart.
        hooks.sqlQuery = [this](const std::string& sql, std::string& error) -> std::optional<std::string> {
            queries.push_back(sql);
            if (sql == "select count(*) from t_user") return "3";
            if (sql == "select nothing") return std::nullopt;
            error = "no such table";
            return std::nullopt;
        };
        hooks.toasts = [] { return std::vector<std::string>{"Saved"}; };
        // Reachability is process-wide and a script's `network` step changes it, so it is set here
        // and again in the destructor to keep one test from leaking into the next.
        platform::setReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    ~ScenarioTest() override { platform::setReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork); }

    // Runs a script with a new runner on the same engine, so a scene loaded by one play is still
    // there for the next; scripts without a `scene` line build on that. Relative output such as
    // shots/probe.png ends up under the scratch folder.
    scenario::Result play(const std::string& script) {
        scenario::Runner runner(step, hooks);
        runner.setBaseDirectory(scratch.string());
        return runner.runText(script);
    }
};

// The order matters: the name is typed before the tap that reads it, and Details is checked as
// hidden before the toggle shows it.
const char* kPassing = R"(# every kind of step, against the probe scene
scene Probe
type NameInput "Ada Lovelace"
tap GreetBtn
expect-text Greeting "Hello, Ada Lovelace"
expect-hidden Details
toggle AgreeToggle on
expect-visible Details
expect-text Details "Thank you"
pick KindDrop "Major"
expect-text KindDrop "Major"
network none
frames 3
seconds 0.5
expect-sql "select count(*) from t_user" "3"
expect-toast "Saved"
answer "Greet"
screenshot shots/probe.png
)";

TEST_F(ScenarioTest, EveryStepOfAPassingScriptRuns) {
    const scenario::Result r = play(kPassing);
    ASSERT_TRUE(r.ok) << r.report();
    // The script has 17 step lines; the leading # line is not counted.
    EXPECT_EQ(r.stepsRun, 17);
    EXPECT_EQ(platform::activeSceneName(), "Probe");
    // The `network none` step outlasts the run, which is why the fixture's destructor sets the
    // reachability back.
    EXPECT_EQ(platform::reachability(), platform::NetworkReachability::NotReachable);
    // Exact equality also shows that the one expect-sql step ran its query once, without repeating
    // it.
    EXPECT_EQ(queries, std::vector<std::string>{"select count(*) from t_user"});
    // The screenshot is the scene as drawn: the button's blue at its place (top-left 20, 100).
    const auto png = platform::render::loadTextureFile((scratch / "shots/probe.png").string());
    ASSERT_NE(png, nullptr);
    // Pixels count from the bottom, so a point 155 below the top is row 800 - 155 = 645. That is 5
    // pixels in from the button's left edge and 55 below its top.
    EXPECT_TRUE(pixelIs(*png, 25, 800 - 155, {0x33, 0x66, 0xcc, 255}));
    EXPECT_EQ(platform::render::Renderer::current(), nullptr) << "the screenshot's renderer is gone again";
}

TEST_F(ScenarioTest, FailedExpectationNamesTheStepWhatWasExpectedAndWhatWasThere) {
    struct Case {
        const char* lastStep;
        const char* expected;
        const char* found;
    } cases[] = {
        {"expect-text Greeting \"Goodbye\"", "\"Goodbye\"", "\"Hello, Ada\""},
        {"expect-visible Details", "Details visible", "Details hidden"},
        {"expect-hidden GreetBtn", "GreetBtn hidden", "GreetBtn visible"},
        {"expect-text Nowhere \"x\"", "a node \"Nowhere\"", "no such node in the scene"},
        {"expect-sql \"select count(*) from t_user\" \"4\"", "\"4\"", "\"3\""},
        {"expect-sql \"select nothing\" \"1\"", "\"1\"", "no row"},
        {"expect-sql \"select broken\" \"1\"", "\"1\"", "the query failed: no such table"},
        {"expect-toast \"Deleted\"", "toast \"Deleted\"", "\"Saved\""},
        {"answer \"Delete\"", "a visible button \"Delete\"", "none"},
        {"pick KindDrop \"Trivial\"", "the step to be possible", "has no option 'Trivial' (it has: "},
    };
    // Each case loads the scene again, so all of them start from the same state: "Ada" typed and
    // greeted, the details hidden.
    for (const Case& c : cases) {
        const std::string script = std::string("scene Probe\ntype NameInput \"Ada\"\ntap GreetBtn\n") + c.lastStep + "\nframes 1\n";
        const scenario::Result r = play(script);
        EXPECT_FALSE(r.ok) << c.lastStep;
        EXPECT_EQ(r.failedStep.line, 4) << c.lastStep;
        EXPECT_EQ(r.failedStep.text, c.lastStep);
        EXPECT_EQ(r.expected, c.expected) << c.lastStep;
        // The message for an impossible pick goes on to list the options, so just its beginning is
        // compared; the other cases must match in full.
        if (r.expected == "the step to be possible") EXPECT_NE(r.found.find(c.found), std::string::npos) << r.found;
        else EXPECT_EQ(r.found, c.found) << c.lastStep;
        EXPECT_NE(r.report().find(c.lastStep), std::string::npos) << r.report();
    }
}

TEST_F(ScenarioTest, TheAppsStepsGoThroughItsHooks) {
    std::vector<std::string> calls;
    int polls = 0;
    hooks.startSync = [&](const std::string& mode, std::string&) {
        calls.push_back("sync " + mode);
        // A new sync starts without a result, so each script that syncs has to wait for it again.
        polls = 0;
        return true;
    };
    // The run answers after a few frames, as one waiting on the network.
    hooks.syncResult = [&]() -> std::optional<std::string> {
        // The counter goes up before the test: calls 1 to 3 have no answer, and the fourth and
        // later ones give "0". Once an expect-sync "0" has passed, the next expect-sync therefore
        // sees "0" at once.
        if (++polls < 4) return std::nullopt;
        return std::string("0");
    };
    // Records each verb with its arguments joined by spaces, then refuses just the row check. The
    // text left in `error` is what the runner reports as found.
    hooks.serverControl = [&](const std::string& verb, const std::vector<std::string>& args, std::string& error) {
        std::string call = verb;
        for (const auto& a : args) call += " " + a;
        calls.push_back(call);
        if (verb != "expect-server-rows") return true;
        error = "2 such rows of 5";
        return false;
    };
    hooks.spinnerCount = [] { return 1; };
    hooks.cameraImage = [&](const std::string& file, std::string&) {
        calls.push_back("camera " + file);
        return true;
    };
    // Gets the stepper as an argument, as opening a scene may need frames to pass; here it runs
    // one. Any name but Probe is refused, with the reason in `error`.
    hooks.openScene = [&](const std::string& name, const std::vector<std::string>& params, platform::FrameStepper& step,
                          std::string& error) {
        std::string call = "open " + name;
        for (const auto& p : params) call += " " + p;
        calls.push_back(call);
        step.frames(1);
        if (name == "Probe") return true;
        error = "no such scene";
        return false;
    };
    const scenario::Result r = play(
        "scene Probe\ntype NameInput \"Ada\"\ntap GreetBtn\nwait-text Greeting \"Hello\"\nwait-visible GreetBtn\n"
        "sync autoall\nexpect-sync \"0\"\nserver-fault getsyncdate status 1 503\nserver-setting uploadTables \"[]\"\n"
        "expect-server-posts setOdometerAndHour 0\nexpect-spinner 1\npass-time 2\ndrag GreetBtn 0 -40\n"
        "camera-image pics/a.png\nopen-scene Probe vehicleid=101 \"note=two words\"\n");
    ASSERT_TRUE(r.ok) << r.report();
    // The steps must reach the hooks in script order with the quotes removed: "[]" arrives as []
    // and "note=two words" as a single parameter. The camera file is passed on as written, not
    // joined to the base directory. Steps such as wait-text, drag and pass-time leave no entry
    // here.
    EXPECT_EQ(calls, (std::vector<std::string>{"sync autoall", "server-fault getsyncdate status 1 503",
                                               "server-setting uploadTables []",
                                               "expect-server-posts setOdometerAndHour 0", "camera pics/a.png",
                                               "open Probe vehicleid=101 note=two words"}));

    struct Case {
        const char* step;
        const char* expected;
        const char* found;
    } failures[] = {
        {"expect-sync \"1\"", "result \"1\"", "result \"0\""},
        {"expect-sync none", "no result", "result \"0\""},
        {"expect-server-rows vehicle \"make=Northline\" 3", "3 rows of vehicle with make=Northline", "2 such rows of 5"},
        {"expect-server-rows vehicle \"make=Northline\" \"status=3\" 1", "1 rows of vehicle with make=Northline and status=3",
         "2 such rows of 5"},
        {"expect-spinner 0", "the spinner at 0", "at 1"},
        {"open-scene Elsewhere", "scene Elsewhere open and idle", "no such scene"},
    };
    // Each script first syncs and waits for "0", so the expect-sync cases compare against a known
    // result instead of a run still pending.
    for (const Case& c : failures) {
        const scenario::Result f = play(std::string("scene Probe\nsync full\nexpect-sync \"0\"\n") + c.step + "\n");
        EXPECT_FALSE(f.ok) << c.step;
        EXPECT_EQ(f.failedStep.text, c.step);
        // The expected text is put together by the runner from the step's arguments, joining
        // several conditions with "and"; for the row and scene cases the found text comes from the
        // hook.
        EXPECT_EQ(f.expected, c.expected) << c.step;
        EXPECT_EQ(f.found, c.found) << c.step;
    }
}

TEST_F(ScenarioTest, APostStillOnItsWayIsWaitedForAndAServerRowsCountIsNot) {
    // The server records the post a few frames after the step starts; its rows never match.
    int polls = 0;
    hooks.serverControl = [&](const std::string& verb, const std::vector<std::string>&, std::string& found) {
        found = verb == "expect-server-posts" ? "0 recorded posts" : "0 such rows of 3";
        // The && stops early for other verbs, so `polls` counts the post checks alone; the fourth
        // of them succeeds.
        return verb == "expect-server-posts" && ++polls >= 4;
    };
    EXPECT_TRUE(play("scene Probe\nexpect-server-posts getexportedpdf 1\n").ok);
    // Exactly four: the step asks again after each refusal and stops at the first success.
    EXPECT_EQ(polls, 4);
    polls = 0;
    // The hook refuses this verb at every call, so the step has to fail and pass on the hook's own
    // text.
    const scenario::Result rows = play("scene Probe\nexpect-server-rows vehicle \"status=3\" 1\n");
    EXPECT_FALSE(rows.ok);
    EXPECT_EQ(rows.found, "0 such rows of 3");
}

TEST_F(ScenarioTest, TypingNothingClearsAFieldAndAMissingNodeCountsAsHidden) {
    // Typing replaces what the field holds. If the empty text were ignored or appended, the
    // greeting would read "Hello, Ada" instead of "Hello, ".
    const scenario::Result r = play(
        "scene Probe\ntype NameInput \"Ada\"\ntype NameInput \"\"\ntap GreetBtn\nexpect-text Greeting \"Hello, \"\n"
        "wait-hidden NoSuchNode\n");
    EXPECT_TRUE(r.ok) << r.report();
}

TEST_F(ScenarioTest, AStepTheUserCouldNotDoFailsWithTheReason) {
    // The details are hidden, so they cannot be tapped; a missing hook is reported as such.
    scenario::Result r = play("scene Probe\ntap Details\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.expected, "the step to be possible");
    EXPECT_FALSE(r.found.empty());
    // There is no `scene` line, so this acts on the Probe scene left by the play before; the
    // button is there but sits in no scrolling list.
    r = play("scroll-to GreetBtn\n");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.found.find("it lies in no list"), std::string::npos) << r.found;

    // Empties every hook, so the toast step has nothing to ask and must say so rather than pass or
    // crash.
    hooks = {};
    r = play("scene Probe\nexpect-toast \"Saved\"\n");
    EXPECT_EQ(r.found, "no toast hook is registered");
    r = play("scene NoSuchScene\n");
    EXPECT_EQ(r.expected, "scene NoSuchScene loaded");
}

// Draws an immediate-mode label along the bottom of the screen, as the host's strip is.
class BottomStrip : public platform::Component {
protected:
    void immediatePass() override {
        // The overlay measures from the top and the nodes from the bottom. On the 800-high screen
        // the label runs from 745 to 795 down, which is 5 to 55 up from the bottom edge, the band
        // the next test places its nodes against.
        const float h = static_cast<float>(platform::screen().height());
        platform::ui::overlay().label({20, h - 55, 500, 50}, "version:1.0");
    }
};

TEST_F(ScenarioTest, TapsClearFailsOnAnElementUnderTheStripOrAnotherOfItsScreenNotUnderADialog) {
    platform::registerComponent<BottomStrip>("BottomStrip");
    // The untouched scene must pass first, so that the later failures come from what the test
    // adds.
    ASSERT_TRUE(play("scene Probe\nexpect-taps-clear\n").ok);
    // The scene stays loaded after the play. The scripts from here on have no `scene` line,
    // because loading it again would discard the nodes added below and leave these pointers stale.
    platform::Node* root = platform::ui::UiDriver(step).tryFind("Probe");
    ASSERT_NE(root, nullptr);
    // With anchors and pivot at the bottom left, x and y are the distance of the node's lower-left
    // corner from its parent's, and the size delta is the plain size.
    auto place = [](platform::Node* n, float x, float y, float w, float h) {
        auto& rt = n->rectTransform();
        rt.setAnchors({0, 0}, {0, 0});
        rt.setPivot({0, 0});
        rt.setAnchoredPosition({x, y});
        rt.setSizeDelta({w, h});
    };
    // Adds an image under the root, after the scene's own children, so that it lies in front of
    // them.
    auto covering = [&](const std::string& name, float x, float y, float w, float h) {
        platform::Node* n = &platform::createNode(name, root);
        place(n, x, y, w, h);
        n->addComponent<platform::ui::Image>();
        return n;
    };

    // The strip over the button's lower edge.
    platform::Node* strip = &platform::createNode("Strip", root);
    strip->addComponent<BottomStrip>();
    platform::Node* greet = root->find("GreetBtn");
    // The button spans 30 to 90 and the strip 5 to 55, so they overlap between 30 and 55.
    place(greet, 20, 30, 200, 60);
    // The frame comes first so that the strip has drawn its label before the check looks at the
    // overlay.
    scenario::Result r = play("frames 1\nexpect-taps-clear\n");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.found.find("GreetBtn' lies under the overlay's \"version:1.0\""), std::string::npos) << r.found;
    // Now 60 to 120, which leaves 5 units above the strip's upper edge.
    place(greet, 20, 60, 200, 60);
    EXPECT_TRUE(play("frames 1\nexpect-taps-clear\n").ok);

    // A bar of the same screen over part of the toggle.
    platform::Node* bar = covering("Bar", 0, 540, 600, 25);
    r = play("expect-taps-clear\n");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.found.find("AgreeToggle' lies under '"), std::string::npos) << r.found;
    EXPECT_NE(r.found.find("/Bar'"), std::string::npos) << r.found;
    // Hidden again, or it would go on failing the checks that follow.
    bar->setActive(false);

    // A list that stops above the strip, with a row running on below its edge: without a mask
    // the row shows under the strip; with one the part below the list is clipped, and what shows
    // is clear.
    platform::Node* list = &platform::createNode("ClipList", root);
    // The list spans 60 to 260, clear of the strip by 5 units; it is the row that reaches below 60
    // and into the strip's band.
    place(list, 300, 60, 250, 200);
    platform::Node* row = covering("Row", 0, -40, 200, 100);
    row->setParent(list);
    row->addComponent<platform::ui::Button>();
    r = play("frames 1\nexpect-taps-clear\n");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.found.find("ClipList/Row' lies under the overlay's \"version:1.0\""), std::string::npos) << r.found;
    list->addComponent<platform::ui::Mask>();
    r = play("frames 1\nexpect-taps-clear\n");
    EXPECT_TRUE(r.ok) << r.report();

    // A dialog over the whole screen covers all of them, strip included: nothing to tap there.
    covering("Dialog", 0, 0, 600, 800);
    // Back where the strip alone made the check fail, so passing now shows that elements behind a
    // dialog are left out.
    place(greet, 20, 30, 200, 60);
    r = play("frames 1\nexpect-taps-clear\n");
    EXPECT_TRUE(r.ok) << r.report();
}

TEST_F(ScenarioTest, ScriptErrorsAreFoundBeforeAnythingRuns) {
    const struct {
        const char* script;
        int line;
        const char* message;
    } cases[] = {
        {"scene Probe\njump GreetBtn\n", 2, "unknown step 'jump'"},
        {"\n# comment\ntap\n", 3, "expected: tap NODE"},
        {"frames -2\n", 1, "not a whole number"},
        {"seconds soon\n", 1, "not a number of seconds"},
        {"toggle AgreeToggle maybe\n", 1, "on or off"},
        {"network wifi\n", 1, "none, carrier or local"},
        {"expect-text Greeting \"open\n", 1, "not closed"},
        {"type NameInput \"Ada\" later\n", 1, "submit"},
        {"sync later\n", 1, "full, autoall or upload"},
        {"expect-server-rows vehicle \"make\" 1\n", 1, "COLUMN=VALUE"},
        {"expect-server-rows vehicle \"make=Northline\" status 1\n", 1, "COLUMN=VALUE or COLUMN~TEXT, not 'status'"},
        {"expect-server-posts setOdometerAndHour some\n", 1, "not a whole number"},
        {"drag GreetBtn left 3\n", 1, "not a distance"},
        {"pass-time soon\n", 1, "not a number of seconds"},
        {"open-scene\n", 1, "expected: open-scene NAME"},
        {"open-scene SceneTrip vehicleid\n", 1, "KEY=VALUE"},
        {"open-scene SceneTrip =3\n", 1, "KEY=VALUE"},
    };
    for (const auto& c : cases) {
        try {
            scenario::parse(c.script);
            // Reached when parse returns without throwing; it marks the test failed but lets the
            // remaining cases run.
            ADD_FAILURE() << "no error for " << c.script;
        } catch (const scenario::ScriptError& e) {
            EXPECT_EQ(e.line(), c.line) << c.script;
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Nothing of a script with an error runs, not even its valid first line.
    EXPECT_FALSE(play("scene Probe\njump\n").ok);
    // An empty name means that the valid first line did not load its scene: the whole text is
    // parsed before the first step runs.
    EXPECT_EQ(platform::activeSceneName(), "");
    // Quotes keep spaces and take escapes.
    const auto steps = scenario::parse("expect-text Greeting \"say \\\"hi\\\"\\nnow\"  \r\n");
    // In the script itself, \" and \n are two characters each; parsing turns them into a quote and
    // a real line break. The spaces and carriage return at the end add no argument.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].args, (std::vector<std::string>{"Greeting", "say \"hi\"\nnow"}));
}

TEST_F(ScenarioTest, ScriptFileExitStatus) {
    // runScriptFile takes no hooks and uses the process-wide ones, so the fixture's are installed
    // there for the length of this test.
    scenario::hooks() = hooks;
    auto write = [&](const std::string& name, const std::string& text) {
        const std::string path = (scratch / name).string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path) << text;
        return path;
    };
    const std::string passing = write("pass.txt", "scene Probe\ntype NameInput \"Ada\"\ntap GreetBtn\nexpect-text Greeting \"Hello, Ada\"\n");
    // Nothing is typed or tapped here, so the greeting is still empty and the report shows it as
    // "".
    const std::string failing = write("fail.txt", "scene Probe\nexpect-text Greeting \"Hello, Bob\"\nframes 1\n");
    const std::string broken = write("broken.txt", "scene Probe\nwait 3\n");
    std::ostringstream out, err;
    EXPECT_EQ(scenario::runScriptFile(passing, out, err), 0) << err.str();
    // The same streams serve all the runs, so err keeps growing and the checks search it rather
    // than compare it whole.
    EXPECT_EQ(scenario::runScriptFile(failing, out, err), 1);
    EXPECT_NE(err.str().find("line 2: expect-text Greeting \"Hello, Bob\""), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("expected: \"Hello, Bob\""), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("found:    \"\""), std::string::npos) << err.str();
    // Status 1 is a step that failed while running; 2 is a script that could not be run at all,
    // for a parse error (`wait` alone is no step) or a file that is not there.
    EXPECT_EQ(scenario::runScriptFile(broken, out, err), 2);
    EXPECT_EQ(scenario::runScriptFile((scratch / "missing.txt").string(), out, err), 2);
    // The installed hooks capture this fixture, so they must be cleared before it is destroyed.
    // The checks above are EXPECTs, which do not leave the test early and skip this line.
    scenario::hooks() = {};
}

}  // namespace
