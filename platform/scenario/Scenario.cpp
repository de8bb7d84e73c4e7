// Scenario scripts: every step parsed up front, then played on the frame stepper, reporting the
// first step that fails.
#include "platform/scenario/Scenario.h"
#include "platform/scenario/TapCheck.h"

#include <chrono>
#include <ctime>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/FrameStepper.h"
#include "platform/MainThread.h"
#include "platform/Reachability.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Input.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDriver.h"

namespace platform::scenario {

namespace {

// How long (real time) the steps that wait on the network wait.
constexpr std::chrono::seconds kNetworkWait{60};

// A failed step: what it expected and what was there.
struct StepFailure {
    // Both texts are copied unchanged into the Result by Runner::run. The struct does not derive
    // from std::exception, so run can tell an expectation that did not hold from an exception
    // thrown by the driver or a hook.
    std::string expected;
    std::string found;
};

// Puts the quotes on without escaping what is inside, so a line break or a quote in the text shows
// raw in the report.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The text with each "{now:FORMAT}" in it replaced by the clock's local time in that strftime
// format: what the app stamps on a label in the frame the step runs after.
std::string withClockTimes(const std::string& text) {
    // The text before each placeholder is copied as it stands and the search goes on after its
    // closing brace, so text produced by one placeholder is not searched again.
    static const std::string open = "{now:";
    std::string out;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(open, from);
        const std::size_t close = at == std::string::npos ? at : text.find('}', at);
        // Without a further opening, or with an opening that has no closing brace, the rest of the
        // text is taken literally. A missing opening ends up here too, because close then takes
        // the npos of at.
        if (close == std::string::npos) return out + text.substr(from);
        const std::string format = text.substr(at + open.size(), close - at - open.size());
        const int64_t localMs = clock().unixMs() + clock().utcOffsetSeconds(clock().unixMs()) * 1000;
        // Rounds down for times before 1970 as well, where plain division would round towards
        // zero: -1 ms gives (-1 - 999) / 1000 = -1, and -1001 ms gives -2000 / 1000 = -2.
        const std::time_t seconds = static_cast<std::time_t>(localMs >= 0 ? localMs / 1000 : (localMs - 999) / 1000);
        std::tm parts{};
        // The clock's UTC offset is already added, so the fields are split as UTC; a local-time
        // conversion would add the machine's own zone on top.
        gmtime_r(&seconds, &parts);
        char buffer[128];
        // strftime returns 0 when the result does not fit the buffer, and the buffer's content is
        // then undefined. Building the string from n rather than up to a terminator turns that
        // case into an empty replacement.
        const std::size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &parts);
        out += text.substr(from, at - from) + std::string(buffer, n);
        from = close + 1;
    }
}

// Splits a line into words; "..." is one word with \" \\ \n \t inside.
std::vector<std::string> words(const std::string& line, int lineNo) {
    // Goes through the line once, one word per turn of the outer loop. A quote opens a quoted text
    // at the start of a word; further inside an unquoted word it is an ordinary character, as is a
    // backslash there.
    std::vector<std::string> out;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            // Tells a closing quote from the end of the line, since the inner loop stops on both.
            bool closed = false;
            while (i < n) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // The length check keeps a backslash at the very end from reading past the line;
                // it is then added as a character and the text is reported as not closed.
                if (c == '\\' && i < n) {
                    const char e = line[i++];
                    // Besides n and t, the escaped character stands for itself, which covers the
                    // quote and the backslash and also lets an unknown escape through without its
                    // backslash.
                    w += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    w += c;
                }
            }
            if (!closed) throw ScriptError(lineNo, "a quoted text is not closed");
            // Without this check a line such as type Name "a"b would quietly become two arguments,
            // \"a\" and b.
            if (i < n && line[i] != ' ' && line[i] != '\t') throw ScriptError(lineNo, "a space must follow a quoted text");
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t') w += line[i++];
        }
        // An empty quoted text arrives here as an empty word and is kept, so a step can expect or
        // type an empty text and the argument count still holds.
        out.push_back(std::move(w));
    }
    return out;
}

// The limits count the words after the verb and include both ends; parse shows the usage text when
// the count falls outside them.
struct VerbRule {
    std::size_t minArgs;
    std::size_t maxArgs;
    const char* usage;
};

// The table is the list of verbs parse accepts. A new verb needs a row here, a check in checkArgs
// if its words have a form, and a branch in runStep: a verb with a row but no branch would pass
// without doing anything. The limits include fixed words, so expect-server-rows with 3 to 10 takes
// a table, one to eight conditions and the count.
const std::map<std::string, VerbRule>& verbs() {
    static const std::map<std::string, VerbRule> v = {
        {"scene", {1, 1, "scene NAME"}},
        {"type", {2, 3, "type NODE \"TEXT\" [submit]"}},
        {"tap", {1, 1, "tap NODE"}},
        {"hover", {1, 1, "hover NODE"}},
        {"tap-overlay", {1, 1, "tap-overlay \"TEXT\""}},
        {"overlay-tap", {1, 1, "overlay-tap \"TEXT\""}},
        {"key", {1, 1, "key Return|Escape|Backspace|Delete|Tab|Left|Right|Up|Down|Home|End"}},
        {"toggle", {2, 2, "toggle NODE on|off"}},
        {"pick", {2, 2, "pick NODE \"OPTION\""}},
        {"frames", {1, 1, "frames N"}},
        {"seconds", {1, 1, "seconds T"}},
        {"network", {1, 1, "network none|carrier|local"}},
        {"expect-text", {2, 2, "expect-text NODE \"TEXT\""}},
        {"expect-toast", {1, 1, "expect-toast \"TEXT\""}},
        {"expect-visible", {1, 1, "expect-visible NODE"}},
        {"expect-hidden", {1, 1, "expect-hidden NODE"}},
        {"expect-taps-clear", {0, 0, "expect-taps-clear"}},
        {"expect-sql", {2, 2, "expect-sql \"QUERY\" \"VALUE\""}},
        {"answer", {1, 1, "answer \"BUTTON TITLE\""}},
        {"screenshot", {1, 1, "screenshot FILE.png"}},
        {"wait-text", {2, 2, "wait-text NODE \"TEXT\""}},
        {"wait-visible", {1, 1, "wait-visible NODE"}},
        {"wait-hidden", {1, 1, "wait-hidden NODE"}},
        {"sync", {1, 1, "sync full|autoall|upload"}},
        {"expect-sync", {1, 1, "expect-sync \"CODE\""}},
        {"server-fault", {2, 4, "server-fault ENDPOINT KIND [COUNT] [VALUE]"}},
        {"server-setting", {2, 2, "server-setting NAME VALUE"}},
        {"expect-server-rows", {3, 10, "expect-server-rows TABLE \"COLUMN=VALUE\" [\"COLUMN~TEXT\" ...] N"}},
        {"expect-server-posts", {2, 2, "expect-server-posts ENDPOINT N"}},
        {"expect-spinner", {1, 1, "expect-spinner N"}},
        {"drag", {3, 3, "drag NODE DX DY"}},
        {"scroll-to", {1, 1, "scroll-to NODE"}},
        {"pass-time", {1, 1, "pass-time T"}},
        {"camera-image", {1, 1, "camera-image FILE"}},
        {"gallery-image", {1, 1, "gallery-image FILE"}},
        {"open-scene", {1, 64, "open-scene NAME [KEY=VALUE ...]"}},
    };
    return v;
}

// Called by checkArgs to reject a bad name at parse time and again by runStep to get the key.
// Names are matched with their case, so return is refused.
ui::Key keyNamed(const Step& s, const std::string& name) {
    static const std::map<std::string, ui::Key> keys = {
        {"Return", ui::Key::Return}, {"Escape", ui::Key::Escape}, {"Backspace", ui::Key::Backspace},
        {"Delete", ui::Key::Delete}, {"Tab", ui::Key::Tab},       {"Left", ui::Key::Left},
        {"Right", ui::Key::Right},   {"Up", ui::Key::Up},         {"Down", ui::Key::Down},
        {"Home", ui::Key::Home},     {"End", ui::Key::End},
    };
    const auto it = keys.find(name);
    if (it == keys.end()) throw ScriptError(s.line, "'" + name + "' is not a key name");
    return it->second;
}

int wholeNumber(const Step& s, const std::string& text) {
    std::size_t used = 0;
    // Starting at -1 makes an empty text fail: stoi throws, used stays 0 and equals the size, and
    // the negative value is what rejects it.
    int v = -1;
    try {
        v = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // Comparing used with the length refuses trailing characters: for 12x stoi reads 12 with used
    // at 2 while the size is 3. A number too large for int makes stoi throw and ends in the same
    // error.
    if (used != text.size() || v < 0) throw ScriptError(s.line, "'" + text + "' is not a whole number of 0 or more");
    return v;
}

double seconds(const Step& s, const std::string& text) {
    std::size_t used = 0;
    double v = -1;
    try {
        v = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stod also accepts nan and inf. Written as !(v >= 0), the test catches nan, for which every
    // comparison is false, and isfinite catches infinity.
    if (used != text.size() || !(v >= 0) || !std::isfinite(v))
        throw ScriptError(s.line, "'" + text + "' is not a number of seconds of 0 or more");
    return v;
}

// A distance on the screen, either way.
float distance(const Step& s, const std::string& text) {
    std::size_t used = 0;
    double v = 0;
    try {
        v = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // A negative value is allowed here, unlike for seconds and counts, because a drag can go in
    // either direction on each axis.
    if (used != text.size() || !std::isfinite(v)) throw ScriptError(s.line, "'" + text + "' is not a distance");
    return static_cast<float>(v);
}

// Runs after parse has checked the argument count, so the indexes used here exist. The converted
// values are thrown away; the calls matter for the ScriptError they raise, and runStep converts
// the same words again when it plays the step.
void checkArgs(const Step& s) {
    if (s.verb == "frames") wholeNumber(s, s.args[0]);
    if (s.verb == "seconds") seconds(s, s.args[0]);
    if (s.verb == "toggle" && s.args[1] != "on" && s.args[1] != "off")
        throw ScriptError(s.line, "toggle takes on or off, not '" + s.args[1] + "'");
    if (s.verb == "type" && s.args.size() == 3 && s.args[2] != "submit")
        throw ScriptError(s.line, "the third word of type can only be submit");
    if (s.verb == "network" && s.args[0] != "none" && s.args[0] != "carrier" && s.args[0] != "local")
        throw ScriptError(s.line, "network takes none, carrier or local, not '" + s.args[0] + "'");
    if (s.verb == "sync" && s.args[0] != "full" && s.args[0] != "autoall" && s.args[0] != "upload")
        throw ScriptError(s.line, "sync takes full, autoall or upload, not '" + s.args[0] + "'");
    if (s.verb == "server-fault" && s.args.size() >= 3) wholeNumber(s, s.args[2]);
    if (s.verb == "expect-server-rows") {
        // Visits the words between the first and the last. With four arguments i takes 1 and 2,
        // leaving the table at 0 and the count at 3 to their own checks.
        for (std::size_t i = 1; i + 1 < s.args.size(); ++i)
            if (s.args[i].find_first_of("=~") == std::string::npos)
                throw ScriptError(s.line, "the words between the table and the count of expect-server-rows are "
                                          "COLUMN=VALUE or COLUMN~TEXT, not '" + s.args[i] + "'");
        wholeNumber(s, s.args.back());
    }
    if (s.verb == "expect-server-posts") wholeNumber(s, s.args[1]);
    if (s.verb == "expect-spinner") wholeNumber(s, s.args[0]);
    if (s.verb == "drag") {
        distance(s, s.args[1]);
        distance(s, s.args[2]);
    }
    if (s.verb == "pass-time") seconds(s, s.args[0]);
    if (s.verb == "key") keyNamed(s, s.args[0]);
    // The name is skipped and each further word must have a key before its equals sign. KEY= with
    // nothing after it passes as an empty value.
    if (s.verb == "open-scene")
        for (std::size_t i = 1; i < s.args.size(); ++i)
            if (s.args[i].find('=') == std::string::npos || s.args[i][0] == '=')
                throw ScriptError(s.line, "a navigation parameter of open-scene is KEY=VALUE, not '" + s.args[i] + "'");
}

// Builds the found part of a failed expect-toast: the toasts in the order the hook gives them,
// separated by commas.
std::string joined(const std::vector<std::string>& texts) {
    if (texts.empty()) return "no toast";
    std::string out;
    for (const auto& t : texts) out += (out.empty() ? "" : ", ") + quoted(t);
    return out;
}

// Every node of the live tree, persistent roots first, in tree order.
void walk(Node& n, const std::function<void(Node&)>& fn) {
    // Calls fn on a parent before its children, so a caller that keeps its first match gets the
    // one nearest the start of the tree. The child count is read afresh on each turn, and a node
    // that is no longer alive is skipped with everything below it.
    if (!n.alive()) return;
    fn(n);
    for (std::size_t i = 0; i < n.childCount(); ++i) walk(*n.child(i), fn);
}

}  // namespace

Hooks& hooks() {
    // Created on first use, so registration works whatever the order of static initialisation. A
    // Runner takes a copy when it is built, so a hook registered here afterwards does not reach
    // that runner.
    static Hooks h;
    return h;
}

std::vector<Step> parse(const std::string& text) {
    std::vector<Step> out;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Files with Windows line endings keep a carriage return after getline, which would
        // otherwise stick to the last word and make, for example, on fail the toggle check.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        // Blank lines and comment lines are skipped but still counted, so the numbers in messages
        // match the file. A # further along a line is part of its words, not a comment. Past this
        // test the line has at least one word, which w.front() below relies on.
        if (first == std::string::npos || line[first] == '#') continue;
        std::vector<std::string> w = words(line, lineNo);
        Step s;
        s.line = lineNo;
        s.text = line.substr(first);
        s.verb = w.front();
        s.args.assign(w.begin() + 1, w.end());
        const auto it = verbs().find(s.verb);
        if (it == verbs().end()) throw ScriptError(lineNo, "unknown step '" + s.verb + "'");
        // Must come before checkArgs, which indexes the arguments without looking at their number.
        if (s.args.size() < it->second.minArgs || s.args.size() > it->second.maxArgs)
            throw ScriptError(lineNo, std::string("expected: ") + it->second.usage);
        checkArgs(s);
        out.push_back(std::move(s));
    }
    return out;
}

std::string Result::report() const {
    // The success text has no line break at its end while the failure text has one; runScriptFile
    // adds the break accordingly.
    if (ok) return "all " + std::to_string(stepsRun) + " steps passed";
    std::string out = "step " + std::to_string(stepsRun) + ", line " + std::to_string(failedStep.line) + ": " +
                      failedStep.text + "\n";
    out += "  expected: " + expected + "\n";
    out += "  found:    " + found + "\n";
    return out;
}

// Keeps a reference to the stepper, which must outlive the runner, and its own copy of the hooks.
Runner::Runner(FrameStepper& step, Hooks h) : step_(step), hooks_(std::move(h)) {
    VI_ASSERT_MAIN_THREAD();
    if (!render::Renderer::current()) ownRenderer_ = render::Renderer::offscreen();
}

// Defined here rather than in the header because the header only forward-declares Renderer, and
// destroying the unique_ptr needs the complete type.
Runner::~Runner() = default;

Result Runner::runText(const std::string& text) {
    try {
        return run(parse(text));
    } catch (const ScriptError& e) {
        // No step has been played, so stepsRun stays 0 and the report begins with step 0 followed
        // by the line of the script error.
        Result r;
        r.ok = false;
        r.failedStep.line = e.line();
        r.failedStep.text = "(script)";
        r.expected = "a step of the scenario language";
        r.found = e.what();
        return r;
    }
}

// Stops at the first failure, leaving later steps unplayed. The steps should come from parse,
// since runStep indexes their arguments without checking how many there are.
Result Runner::run(const std::vector<Step>& steps) {
    Result r;
    for (const Step& s : steps) {
        // Counted before the step is played, so on failure the number is the one-based position of
        // the failed step: when the third step fails the report says step 3.
        ++r.stepsRun;
        try {
            runStep(s);
        } catch (const StepFailure& f) {
            r.ok = false;
            r.failedStep = s;
            r.expected = f.expected;
            r.found = f.found;
            return r;
        } catch (const std::exception& e) {
            // A step the user could not do (a hidden or covered element, a missing option).
            r.ok = false;
            r.failedStep = s;
            r.expected = "the step to be possible";
            r.found = e.what();
            return r;
        }
    }
    return r;
}

// Frames follow the test clock and can go by almost without real time passing, so a wait made of
// frames alone would spin without giving worker threads much chance to finish. Since the sleep
// lasts at least 1 ms, a full 60 s wait plays at most 60000 frames.
void Runner::runFrameAndBreathe() {
    step_.frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// One branch per verb. A branch that returns normally means the step passed; a failure leaves by
// exception for run to turn into a Result.
void Runner::runStep(const Step& s) {
    ui::UiDriver ui(step_);
    const auto& a = s.args;
    // Looks the node up when the step is played, so it sees the tree as earlier steps left it. A
    // missing node is a failure for every branch that uses this helper, expect-hidden included.
    auto node = [&](const std::string& name) -> Node& {
        if (Node* n = ui.tryFind(name)) return *n;
        throw StepFailure{"a node " + quoted(name), "no such node in the scene"};
    };
    if (s.verb == "scene") {
        int result = -1;  // -1 pending, 0 failed, 1 loaded
        loadScene(a[0], [&result](bool loaded) { result = loaded ? 1 : 0; });
        // The limit counts frames rather than real time: at 60 frames a second 600 of them are 10
        // s of test time. If the callback has already run, the loop plays no frame at all.
        for (int i = 0; i < 600 && result < 0; ++i) step_.frames(1);
        if (result != 1) throw StepFailure{"scene " + a[0] + " loaded", result == 0 ? "it could not be built (see the log)" : "no load within 600 frames"};
        // Its components start in the next frame.
        step_.frames(1);
    } else if (s.verb == "type") {
        // The size alone tells whether to submit, because checkArgs lets no other third word
        // through.
        ui.type(node(a[0]), a[1], a.size() == 3);
    } else if (s.verb == "tap") {
        ui.tap(node(a[0]));
    } else if (s.verb == "key") {
        // Down in one frame, up in the next, as a key press is.
        const ui::Key key = keyNamed(s, a[0]);
        // The frame between press and release lets the interface see the key held; releasing in
        // the same frame could hide the press from code that reads the state once per frame.
        ui::input().pressKey(key);
        step_.frames(1);
        ui::input().releaseKey(key);
        step_.frames(1);
    } else if (s.verb == "tap-overlay" || s.verb == "overlay-tap") {
        // An immediate-mode button of the last pass, by its text as shown; the press lands in
        // the next pass, which the step runs.
        std::optional<ui::Rect> target;
        std::string drawn;
        for (const ui::OverlayCommand& c : ui::overlay().commands()) {
            if (c.kind != ui::OverlayCommand::Kind::Button) continue;
            // Lists disabled buttons too, so a button that is shown but cannot be pressed appears
            // in the failure message. The target is the first enabled button with exactly this
            // text.
            drawn += (drawn.empty() ? "" : ", ") + quoted(c.shownText());
            if (!target && c.enabled && c.shownText() == a[0]) target = c.rect;
        }
        if (!target) throw StepFailure{"an overlay button " + quoted(a[0]), drawn.empty() ? "none drawn" : drawn};
        // The press comes before the frame because the button reacts while it is being drawn
        // again; without the frame the next step would find nothing changed.
        ui::overlay().press(*target);
        step_.frames(1);
    } else if (s.verb == "toggle") {
        ui.setToggle(node(a[0]), a[1] == "on");
    } else if (s.verb == "pick") {
        ui.pick(node(a[0]), a[1]);
    } else if (s.verb == "frames") {
        step_.frames(wholeNumber(s, a[0]));
    } else if (s.verb == "seconds") {
        step_.seconds(seconds(s, a[0]));
    } else if (s.verb == "network") {
        setReachability(a[0] == "none"      ? NetworkReachability::NotReachable
                        : a[0] == "carrier" ? NetworkReachability::ReachableViaCarrierDataNetwork
                                            : NetworkReachability::ReachableViaLocalAreaNetwork);
    } else if (s.verb == "expect-text") {
        const std::string shown = ui.text(node(a[0]));
        // Expanded when the step is played, not at parse time, so the placeholder follows the test
        // clock. The comparison after it is for the whole text, unlike the prefix match of
        // wait-text, which takes its text literally.
        const std::string want = withClockTimes(a[1]);
        if (shown != want) throw StepFailure{quoted(want), quoted(shown)};
    } else if (s.verb == "wait-text") {
        // The text may wait on a reply from the network, which takes real time.
        // What follows the text (a count, a percentage, moving dots) does not matter.
        // The node itself may come only with what is awaited (a row of a list, a panel).
        const auto begins = [&a](const std::string& shown) { return shown.compare(0, a[1].size(), a[1]) == 0; };
        // Searches for the node again on every call instead of keeping a pointer, since the frames
        // in between may destroy or rebuild it.
        const auto shownNow = [&]() -> std::optional<std::string> {
            if (Node* n = ui.tryFind(a[0])) return ui.text(*n);
            return std::nullopt;
        };
        std::optional<std::string> shown = shownNow();
        // Measured on the steady clock because the awaited reply takes real time, whatever the
        // test clock says. The text is read before the loop, so one that is already there passes
        // without a frame.
        const auto deadline = std::chrono::steady_clock::now() + kNetworkWait;
        while (!(shown && begins(*shown)) && std::chrono::steady_clock::now() < deadline) {
            runFrameAndBreathe();
            shown = shownNow();
        }
        // Separates a node that did not come from a node that came with another text, which the
        // next check reports.
        if (!shown) throw StepFailure{"a node " + quoted(a[0]) + " within " + std::to_string(kNetworkWait.count()) + " s",
                                      "no such node in the scene"};
        if (!begins(*shown))
            throw StepFailure{"a text beginning " + quoted(a[1]) + " within " + std::to_string(kNetworkWait.count()) + " s",
                              quoted(std::as_const(*shown))};
    } else if (s.verb == "wait-visible" || s.verb == "wait-hidden") {
        // What hides or shows it may be waiting on a worker or the network.
        // A node that is not (or no longer) in the scene counts as hidden.
        const bool want = s.verb == "wait-visible";
        const auto visibleNow = [&] {
            Node* n = ui.tryFind(a[0]);
            return n && ui::isVisible(*n);
        };
        const auto deadline = std::chrono::steady_clock::now() + kNetworkWait;
        while (visibleNow() != want && std::chrono::steady_clock::now() < deadline) runFrameAndBreathe();
        // Looks once more rather than trusting why the loop ended, so a change made by the last
        // frame before the deadline still counts.
        if (visibleNow() != want)
            throw StepFailure{a[0] + (want ? " visible" : " hidden") + " within " + std::to_string(kNetworkWait.count()) + " s",
                              a[0] + (want ? " hidden" : " visible")};
    } else if (s.verb == "sync") {
        if (!hooks_.startSync) throw StepFailure{"a synchronisation started", "no sync hook is registered"};
        std::string error;
        // Passes once the synchronisation has started and does not wait for its end; expect-sync
        // does the waiting, which leaves room for steps that act while it runs.
        if (!hooks_.startSync(a[0], error)) throw StepFailure{"a synchronisation started", error};
    } else if (s.verb == "expect-sync") {
        if (!hooks_.syncResult) throw StepFailure{"result " + quoted(a[0]), "no sync hook is registered"};
        std::optional<std::string> result = hooks_.syncResult();
        // `expect-sync none`: the run has given no result (a cancelled run never does).
        if (a[0] == "none") {
            // Judges the present moment without running a frame or waiting, so it also passes
            // while a synchronisation is still under way.
            if (result) throw StepFailure{"no result", "result " + quoted(std::as_const(*result))};
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + kNetworkWait;
        while (!result && std::chrono::steady_clock::now() < deadline) {
            runFrameAndBreathe();
            result = hooks_.syncResult();
        }
        // The result is compared after the wait, so a wrong code fails as soon as it arrives
        // instead of using up the 60 s.
        if (!result) throw StepFailure{"result " + quoted(a[0]), "no result within " + std::to_string(kNetworkWait.count()) + " s"};
        if (*result != a[0]) throw StepFailure{"result " + quoted(a[0]), "result " + quoted(std::as_const(*result))};
    } else if (s.verb == "server-fault" || s.verb == "server-setting") {
        if (!hooks_.serverControl) throw StepFailure{"the server to take " + s.verb, "no server hook is registered"};
        std::string error;
        if (!hooks_.serverControl(s.verb, a, error)) throw StepFailure{"the server to take " + s.verb, error};
    } else if (s.verb == "expect-server-rows" || s.verb == "expect-server-posts") {
        // Put together before the hook check because each failure below uses it. The words Orders,
        // State=1, Name~x and 2 give: 2 rows of Orders with State=1 and Name~x.
        std::string expected = a.back() + " recorded posts to " + a[0];
        if (s.verb == "expect-server-rows") {
            expected = a.back() + " rows of " + a[0] + " with " + a[1];
            for (std::size_t i = 2; i + 1 < a.size(); ++i) expected += " and " + a[i];
        }
        if (!hooks_.serverControl) throw StepFailure{expected, "no server hook is registered"};
        std::string found;
        // A post is the app's request reaching the server, which takes real time: the count
        // may be reached while frames run. Rows come with a synchronisation the script waits for.
        const auto deadline = std::chrono::steady_clock::now() + kNetworkWait;
        while (!hooks_.serverControl(s.verb, a, found)) {
            // Rows are asked for once and fail on the first refusal; posts are asked for again
            // after each frame until the deadline. The hook writes what it holds into found, so
            // the message carries its latest answer.
            if (s.verb == "expect-server-rows" || std::chrono::steady_clock::now() >= deadline)
                throw StepFailure{expected, found};
            runFrameAndBreathe();
        }
    } else if (s.verb == "expect-spinner") {
        if (!hooks_.spinnerCount) throw StepFailure{"the spinner at " + a[0], "no spinner hook is registered"};
        // Compared at once, without a frame or a wait; a script that expects the count to change
        // has to run frames or wait first.
        const int count = hooks_.spinnerCount();
        if (count != wholeNumber(s, a[0])) throw StepFailure{"the spinner at " + a[0], "at " + std::to_string(count)};
    } else if (s.verb == "drag") {
        ui.drag(node(a[0]), {distance(s, a[1]), distance(s, a[2])});
    } else if (s.verb == "scroll-to") {
        ui.scrollTo(node(a[0]));
    } else if (s.verb == "hover") {
        ui.hover(node(a[0]));
    } else if (s.verb == "open-scene") {
        if (!hooks_.openScene) throw StepFailure{"scene " + a[0] + " open", "no scene hook is registered"};
        std::string error;
        // Passes the parameters without the scene name. The hook gets the stepper because it plays
        // the frames of the navigation itself, so no frame is added here afterwards.
        if (!hooks_.openScene(a[0], std::vector<std::string>(a.begin() + 1, a.end()), step_, error))
            throw StepFailure{"scene " + a[0] + " open and idle", error};
    } else if (s.verb == "pass-time") {
        step_.passRealTime(seconds(s, a[0]));
    } else if (s.verb == "camera-image") {
        if (!hooks_.cameraImage) throw StepFailure{"the camera to show " + a[0], "no camera hook is registered"};
        std::filesystem::path file(a[0]);
        // Lets a picture lie beside its script whatever the working directory is: car.png named by
        // a script in folder demo becomes demo/car.png. An absolute path is left as it is.
        if (file.is_relative() && !scriptDir_.empty()) file = std::filesystem::path(scriptDir_) / file;
        std::string error;
        if (!hooks_.cameraImage(file.string(), error)) throw StepFailure{"the camera to show " + file.string(), error};
    } else if (s.verb == "gallery-image") {
        if (!hooks_.galleryImage) throw StepFailure{"the gallery to offer " + a[0], "no gallery hook is registered"};
        std::filesystem::path file(a[0]);
        if (file.is_relative() && !scriptDir_.empty()) file = std::filesystem::path(scriptDir_) / file;
        std::string error;
        if (!hooks_.galleryImage(file.string(), error)) throw StepFailure{"the gallery to offer " + file.string(), error};
    } else if (s.verb == "expect-toast") {
        if (!hooks_.toasts) throw StepFailure{"toast " + quoted(a[0]), "no toast hook is registered"};
        const auto shown = hooks_.toasts();
        // The whole text must match one of the toasts, and their order does not matter.
        if (std::find(shown.begin(), shown.end(), a[0]) == shown.end())
            throw StepFailure{"toast " + quoted(a[0]), joined(shown)};
    } else if (s.verb == "expect-visible" || s.verb == "expect-hidden") {
        const bool want = s.verb == "expect-visible";
        // Goes through the helper above, so a node that is not in the scene fails expect-hidden,
        // whereas wait-hidden counts it as hidden.
        const bool is = ui::isVisible(node(a[0]));
        if (is != want) throw StepFailure{a[0] + (want ? " visible" : " hidden"), a[0] + (is ? " visible" : " hidden")};
    } else if (s.verb == "expect-taps-clear") {
        std::string faults;
        // Gathers every reported element into one message, so a single run shows all of them; an
        // empty list passes.
        for (const std::string& f : blockedTapTargets()) faults += (faults.empty() ? "" : "; ") + f;
        if (!faults.empty()) throw StepFailure{"every element that takes taps clear of what is in front of it", faults};
    } else if (s.verb == "expect-sql") {
        if (!hooks_.sqlQuery) throw StepFailure{quoted(a[1]), "no database hook is registered"};
        std::string error;
        const auto value = hooks_.sqlQuery(a[0], error);
        // Checked before the value, since a query that could not run would otherwise be reported
        // as having no row.
        if (!error.empty()) throw StepFailure{quoted(a[1]), "the query failed: " + error};
        if (!value) throw StepFailure{quoted(a[1]), "no row"};
        // Compared as text, so 1 and 1.0 differ, and a NULL is matched by writing NULL as the
        // value.
        if (*value != a[1]) throw StepFailure{quoted(a[1]), quoted(*value)};
    } else if (s.verb == "answer") {
        std::string found;
        Node* button = nullptr;
        // With the hook registered its answer is final: a null button fails the step and the tree
        // is not searched.
        if (hooks_.messageBoxButton) {
            button = hooks_.messageBoxButton(a[0], found);
            if (!button) throw StepFailure{"a message box with a button " + quoted(a[0]), found};
        } else {
            for (Node* root : Engine::current().roots())
                walk(*root, [&](Node& n) {
                    // The walk cannot be stopped early, so the first match is kept by ignoring
                    // every node after it. Of two visible buttons with the same label, the earlier
                    // in tree order is tapped.
                    if (button || !n.getComponent<ui::Button>() || !ui::isVisible(n)) return;
                    if (ui.text(n) == a[0]) button = &n;
                });
            if (!button) throw StepFailure{"a visible button " + quoted(a[0]), "none"};
        }
        // Taps through the driver like the tap step, so a button the user could not reach fails
        // the step instead of being answered behind the scenes.
        ui.tap(*button);
    } else if (s.verb == "screenshot") {
        std::filesystem::path file(a[0]);
        // Uses the base directory, not the script's folder as pictures do. runScriptFile does not
        // set it, so there a relative screenshot path falls in the working directory.
        if (file.is_relative() && !baseDir_.empty()) file = std::filesystem::path(baseDir_) / file;
        // Headless runs draw only when asked: one off-screen frame of the current tree.
        render::Renderer* r = render::Renderer::current();
        if (!r) {
            // Reached when no renderer is current at this moment; the new one is kept in
            // ownRenderer_ in place of what was there, so it stays alive after the step.
            ownRenderer_ = render::Renderer::offscreen();
            r = ownRenderer_.get();
        }
        if (!r) throw StepFailure{"a screenshot in " + file.string(), "no renderer could be made"};
        // Draws the tree as it stands without asking the stepper for a frame, so taking a
        // screenshot does not advance the test clock.
        r->drawFrame();
        std::string error;
        if (!r->savePng(file.string(), &error)) throw StepFailure{"a screenshot in " + file.string(), error};
    }
}

int runScriptFile(const std::string& path, std::ostream& out, std::ostream& err) {
    VI_ASSERT_MAIN_THREAD();
    // Binary mode gives the same bytes on every platform; parse takes off any carriage returns
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "cannot read the scenario " << path << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Step> steps;
    try {
        // Parsed before the stepper and the runner are made, so a script that cannot be parsed
        // returns 2 without a frame being run.
        steps = parse(text.str());
    } catch (const ScriptError& e) {
        err << path << ": " << e.what() << "\n";
        return 2;
    }
    const int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // Steps at 60 frames a second with the real time of day as its starting time. It is declared
    // before the runner, which refers to it and so is destroyed first.
    FrameStepper step(Engine::current(), 1.0 / 60.0, nowMs);
    Runner runner(step);
    // Made absolute first because a bare file name has an empty parent path, which would leave the
    // script's folder unset.
    runner.setScriptDirectory(std::filesystem::absolute(std::filesystem::path(path)).parent_path().string());
    const Result r = runner.run(steps);
    if (!r.ok) {
        // Failures go to err and success to out, so a caller can keep the two apart besides
        // reading the exit status.
        err << path << ": " << r.report();
        return 1;
    }
    out << path << ": " << r.report() << "\n";
    return 0;
}

}  // namespace platform::scenario
