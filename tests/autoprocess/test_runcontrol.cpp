// The run state of the auto-process window without a window: what Run,
// the manual wait and the close box do in each state.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "autoprocess/runcontrol.h"

namespace {

using MultiProc::RunControl;
using State = RunControl::State;

struct Recorder {
    RunControl rc;
    std::vector<State> states;
    int closes = 0;
    Recorder() {
        rc.onStateChanged = [this](State s) { states.push_back(s); };
        rc.onCloseNow = [this] { ++closes; };
    }
};

TEST(RunControl, IdleClosesAtOnceAndARunClosesWhenItReturns) {
    Recorder r;
    bool stop = false;
    EXPECT_TRUE(r.rc.RequestClose(stop));
    EXPECT_FALSE(stop);
    r.rc.Run([&] {
        EXPECT_EQ(r.rc.state(), State::Running);
        EXPECT_FALSE(r.rc.RequestClose(stop));
        EXPECT_TRUE(stop);
        EXPECT_EQ(r.closes, 0);
    });
    EXPECT_EQ(r.closes, 1);
    EXPECT_FALSE(r.rc.closePending());
    EXPECT_EQ(r.states, (std::vector<State>{State::Running, State::Idle}));
}

TEST(RunControl, AnErrorInThePipelineLeavesItIdleAndStillCloses) {
    Recorder r;
    bool stop = false;
    EXPECT_THROW(r.rc.Run([&] {
        r.rc.RequestClose(stop);
        throw std::runtime_error("pipeline");
    }),
                 std::runtime_error);
    EXPECT_EQ(r.rc.state(), State::Idle);
    EXPECT_EQ(r.closes, 1);
}

TEST(RunControl, AManualRunWaitsBetweenItsPassesAndEndsOnClose) {
    Recorder r;
    int ended = 0;
    bool stop = false;
    // First pass: shows a frame and returns waiting.
    r.rc.Run([&] { r.rc.BeginManualWait([&] { ++ended; }); });
    EXPECT_EQ(r.rc.state(), State::ManualWaiting);
    // A continuation that finishes the run.
    r.rc.Run([&] { r.rc.EndManualWait(); });
    EXPECT_EQ(r.rc.state(), State::Idle);
    EXPECT_EQ(ended, 0);
    // A new manual run, closed while a continuation runs: ended after it returns.
    r.rc.Run([&] { r.rc.BeginManualWait([&] { ++ended; }); });
    r.rc.Run([&] {
        EXPECT_FALSE(r.rc.RequestClose(stop));
        EXPECT_EQ(ended, 0);
    });
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(r.closes, 1);
    EXPECT_EQ(r.rc.state(), State::Idle);
    // Closed while waiting: ended at once.
    r.rc.BeginManualWait([&] { ++ended; });
    EXPECT_EQ(r.rc.state(), State::ManualWaiting);
    EXPECT_TRUE(r.rc.RequestClose(stop));
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(r.rc.state(), State::Idle);
}

}  // namespace
