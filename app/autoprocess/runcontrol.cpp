/*
 * Tracks the run state for the window and holds back closing. RequestClose during Run only raises
 * the stop flag and records the close. finishRun completes that close once the pipeline returns,
 * first ending any manual run the pipeline left waiting.
 */
#include "autoprocess/runcontrol.h"

#include <utility>

namespace MultiProc {

void RunControl::setState(State s) {
    state_ = s;
    if (onStateChanged) onStateChanged(s);
}

void RunControl::Run(const std::function<void()>& pipeline) {
    setState(State::Running);
    try {
        pipeline();
    } catch (...) {
        // Clean-up runs before the rethrow, so a failed pipeline still leaves the state settled
        // and carries out a pending close.
        finishRun();
        throw;
    }
    finishRun();
}

void RunControl::finishRun() {
    setState(endManualRun_ ? State::ManualWaiting : State::Idle);
    if (!closePending_) return;
    closePending_ = false;
    if (state_ == State::ManualWaiting) {
        // The callback is taken out before the call, so the member is left empty.
        std::function<void()> end = std::exchange(endManualRun_, {});
        end();
        setState(State::Idle);
    }
    if (onCloseNow) onCloseNow();
}

void RunControl::BeginManualWait(std::function<void()> endRun) {
    endManualRun_ = std::move(endRun);
    // An empty callback becomes a no-op, because RequestClose and finishRun call it without
    // checking.
    if (!endManualRun_) endManualRun_ = [] {};
    // When called during Run, the state stays Running; finishRun later picks ManualWaiting from
    // the stored callback.
    if (state_ == State::Idle) setState(State::ManualWaiting);
}

void RunControl::EndManualWait() {
    endManualRun_ = {};
    if (state_ == State::ManualWaiting) setState(State::Idle);
}

bool RunControl::RequestClose(bool& stopFlag) {
    switch (state_) {
    case State::Running:
        stopFlag = true;
        closePending_ = true;
        return false;
    case State::ManualWaiting: {
        std::function<void()> end = std::exchange(endManualRun_, {});
        end();
        setState(State::Idle);
        return true;
    }
    case State::Idle:
        break;
    }
    return true;
}

}  // namespace MultiProc
