// MultiProc::RunControl: what the auto-process window is doing with a run and
// what its close box may do then. A pipeline runs inside Run (the window's OK
// handler calls it); a manual run waits for picks between BeginManualWait and
// EndManualWait. Closing while a pipeline runs only asks it to stop; the
// window goes when the pipeline has returned, so nothing is erased under it.
// Closing while a manual run waits ends that run first (its own clean-up
// deletes its temporary files).
#pragma once
#include <functional>

namespace MultiProc {

class RunControl {
public:
    enum class State { Idle, Running, ManualWaiting };

    State state() const { return state_; }
    bool closePending() const { return closePending_; }

    // Called whenever the state changes (the window turns its controls on or off).
    std::function<void(State)> onStateChanged;
    // Called when a close asked for during a run may happen (the window unloads).
    std::function<void()> onCloseNow;

    // Runs pipeline as the state Running; afterwards the state is ManualWaiting
    // when the pipeline left a manual run waiting, else Idle, and a close asked
    // for meanwhile happens. Errors pass through after the same clean-up.
    void Run(const std::function<void()>& pipeline);
    // A manual run waits for picks; endRun ends it (deletes its temporary
    // files) when the window closes before it finishes.
    void BeginManualWait(std::function<void()> endRun);
    // The manual run has finished.
    void EndManualWait();
    // The close box. True: the window may unload now (idle, or a waiting
    // manual run was ended). False: stopFlag was set and the unload follows
    // when the running pipeline returns.
    bool RequestClose(bool& stopFlag);

private:
    void setState(State s);
    void finishRun();

    State state_ = State::Idle;
    bool closePending_ = false;
    std::function<void()> endManualRun_;
};

}  // namespace MultiProc
