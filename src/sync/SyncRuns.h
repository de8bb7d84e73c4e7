#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/Routine.h"

namespace QorSqliteTool {
struct FullRunDecisions;
}

// The synchronisation's exchanges with the server, one at a time. Full runs, upload-only runs
// and the other exchanges that merge server rows (the check-out rows download, one-table
// refreshes) share current_syncdate, _odometerDic, the merge flags and the shared connection,
// so none works while another does. A start of a run joins the running (or waiting) run of its
// kind only while that run has not begun its upload step, so whatever rows the caller left
// waiting go up with the run it hears; otherwise one follow-up of that kind waits, and later
// starts of the kind join the follow-up. Every caller gets exactly one result, except after a
// cancel, which ends the running and the waiting runs without calling anyone.
//
// The short refreshes (`refresh`) need not wait for a whole run: a run stops at its pauses
// (before its upload step, and while it waits for its download reply) and a waiting refresh
// runs there, on the run's owner, while the run itself touches nothing; the run goes on once
// the refresh has ended. A component on the host's node, made on first use, so it ends with the
// host. Main thread only.
class SyncRuns : public platform::Component {
public:
    // The host's queue; null without a host.
    static SyncRuns* instance();

    // A full run for callBack; autoall asks for a run that downloads. The run's own start and
    // completion steps (the flags, "GlobalStartingSync", "IsAsyncAllDataSuccess", the test
    // account's pick date) run once per run, not per caller.
    void full(bool autoall, VeskCallBack::CallBackByOneObj callBack);
    // An upload-only run for callBack.
    void upload(VeskCallBack::CallBackByOneObj callBack);
    // Another exchange: begin() is started on the host once nothing else runs, and its routine's
    // end, however it ends, lets the next one go. A cancel does not stop it.
    void exchange(std::function<platform::Routine()> begin);
    // A short exchange that may also run at a pause of the running run (see above). Beside a
    // run it is stopped by a cancel like the run; then `unanswered` runs on the main thread
    // in its place, so its caller still hears once.
    void refresh(std::function<platform::Routine()> begin, std::function<void()> unanswered);

    // Whether anything runs or waits.
    bool busy() const { return current_ != nullptr || refresh_ != nullptr || !waiting_.empty(); }

    // For the runs themselves. uploadBegins: the running run starts its upload step, so later
    // starts get a run of their own. pause: a waiting refresh runs now; it ends when none runs.
    // pauseAround: `work` (a network wait that touches no data) with the refreshes let in
    // beside it; it ends once both have. Without a queue or a run these do nothing more.
    static void uploadBegins();
    static platform::Routine pause();
    static platform::Routine pauseAround(platform::Routine work);

    // The cancel's two halves (the progress bar's cancel function): before it stops the
    // synchronisation's routines, and on the main thread once its clean-up has let go of the
    // shared connection; nothing starts in between.
    static void cancelling();
    static void cancelEnded();

    struct Job;

private:
    struct JobEnd;
    static platform::Routine run(platform::Weak<SyncRuns> queue, std::shared_ptr<Job> job, bool defer);
    void add(std::shared_ptr<Job> job);
    void pump();
    void begin(std::shared_ptr<Job> job, bool defer);
    void deliver(const std::shared_ptr<Job>& job, const std::string& result);
    void abandoned(const std::shared_ptr<Job>& job);
    // The first waiting refresh, taken off the queue, or null.
    std::shared_ptr<Job> takeRefresh();

    std::shared_ptr<Job> current_;
    // A refresh running at a pause of current_.
    std::shared_ptr<Job> refresh_;
    // current_ stands at a pause.
    bool paused_ = false;
    std::deque<std::shared_ptr<Job>> waiting_;
    // While callers are being told a result, whatever they start begins a frame later, not
    // under the routine that is still finishing.
    bool delivering_ = false;
};
