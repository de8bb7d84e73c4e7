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
// so none starts while another runs. A start of a run that the running (or waiting) run of its
// kind already covers joins it and gets its result; otherwise one follow-up of that kind waits,
// and later starts of the kind join the follow-up. Every caller gets exactly one result,
// except after a cancel, which ends the running and the waiting runs without calling anyone.
// A component on the host's node, made on first use, so it ends with the host. Main thread only.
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

    // Whether anything runs or waits.
    bool busy() const { return current_ != nullptr || !waiting_.empty(); }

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

    std::shared_ptr<Job> current_;
    std::deque<std::shared_ptr<Job>> waiting_;
    // While callers are being told a result, whatever they start begins a frame later, not
    // under the routine that is still finishing.
    bool delivering_ = false;
};
