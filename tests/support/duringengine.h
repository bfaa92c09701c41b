// An act of the user's while a batch frame is in the deconvolution engine:
// the installed engine is wrapped so that on its frame-th call the act runs
// at the engine's first yield (its first status step lets events run), as a
// click or a close that arrives mid-run does. The engine installed before is
// put back on destruction.
#pragma once
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <memory>
#include <utility>

#include "base/mdistat.h"
#include "document/docengines.h"
#include "settings/shellstate.h"
#include "userclick.h"

namespace duringengine {

class DuringEngine {
public:
    DuringEngine(int frame, std::function<void()> act) : saved_(DocEngines::engines().Deconvolve) {
        DocEngines::engines().Deconvolve = [state = state_, frame, act = std::move(act), real = saved_](auto&&... a) {
            if (++state->calls == frame)
                QTimer::singleShot(0, [state, act] {
                    if (!state->inEngine) return;
                    act();
                    state->acted = true;
                });
            state->inEngine = true;
            real(std::forward<decltype(a)>(a)...);
            state->inEngine = false;
        };
    }
    ~DuringEngine() { DocEngines::engines().Deconvolve = saved_; }
    DuringEngine(const DuringEngine&) = delete;
    DuringEngine& operator=(const DuringEngine&) = delete;

    // True once the act ran inside the engine.
    bool acted() const { return state_->acted; }

private:
    struct State {
        int calls = 0;
        bool inEngine = false;
        bool acted = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    decltype(DocEngines::Engines::Deconvolve) saved_;
};

// The program's close while a run is busy, as frmKOR::closeEvent delivers it.
inline void CloseProgram() {
    if (mdiStat* s = mdiStat::ifLoaded()) s->Cancel = true;
    KOR::CloseRequested = true;
}

// Stop clicked in the status window.
inline void ClickStop() {
    mdiStat* status = mdiStat::ifLoaded();
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(userclick::On(status->cmdCancel));
}

}  // namespace duringengine
