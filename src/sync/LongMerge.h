#pragma once
#include <functional>
#include <memory>
#include <string>

// The long-merge watch of the first inspection_object download on the login scene: the worker
// merge keeps the time in its write step and hands progress records to the main thread, which
// asks whether to reset the app's storage when the merge stalls. Main thread unless a member
// says otherwise.
namespace LongMerge {

// The login scene's hidden test panel: its toggles Toggle2 to Toggle5, read by number. Set by
// the login scene (until it exists, by a test double); none: every toggle off. Any thread.
class TestToggles {
public:
    virtual ~TestToggles() = default;
    virtual bool isOn(int toggle) const = 0;
};
void setTestToggles(std::shared_ptr<TestToggles> toggles);

// One merge's watch. The worker owns seconds and insertdateStart; the main thread owns the rest.
struct Watch {
    std::string table;
    // Noted on the main thread when the merge starts: the signed-in account (lower-cased), the
    // stored all-data-synchronised flag and whether the login scene was shown.
    std::string account;
    int isSyncAllSuccess = -1;
    bool loginScene = false;
    std::string alertStr;  // the test mode's diagnostic, built once
    double seconds = 0;  // time gathered since the last progress record
    double insertdateStart = 0;  // steady seconds of the latest step; 0 before the first
    bool isShowReseting = false;  // the question is open
    bool ignore = false;          // the user chose to wait during this merge
};

// Main thread, when the merge starts: a new watch for a merge of table.
std::shared_ptr<Watch> begin(const std::string& table);

// The test mode: the hidden test account on the test server, on the login scene, after a
// first complete synchronisation, for inspection_object, with no reset under way.
bool testMode(const Watch& watch);
// Worker, test mode, once the estimate is known: shapes the rows (a JSON array text) by the
// toggles, recounting rows and the estimate (estimateOf(rows)) as it goes.
void shapeRows(const Watch& watch, std::string& rowsText, int& rows, int& estimate,
               const std::function<int(int rows)>& estimateOf);
// Worker, test mode, before the time keeping at the last statement: the holds.
void hold(const Watch& watch);
// Worker, in the write step after statement j of n: the time keeping while the watch is on and
// no reset is under way; with record (the whole-second estimate changed, or the last
// statement) a progress record of tempTime seconds still ahead goes to the main thread.
void step(const std::shared_ptr<Watch>& watch, int j, int n, bool record, float tempTime);

// The main thread's handling of one progress record: asks the question when its rules hold.
// last: the record of the last statement (the test mode's diagnostic).
void progress(const std::shared_ptr<Watch>& watch, float tempTime, double tempSeconds, bool last = false);
// The question's answers.
void Reset(const std::shared_ptr<Watch>& watch);
void Wait(const std::shared_ptr<Watch>& watch);

}  // namespace LongMerge
