/*
 * Tests the status window singleton: its Cancel flag, its caption and button text, how it scales
 * progress into the bar, its height in twips, and the status session that holds the busy flag
 * while a long operation runs. Each test gets the frame application in SetUp. TearDown unloads the
 * window, flushes deferred deletes and clears the busy flag, so no test sees another's state.
 */
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>

#include "frameapp.h"
#include "base/busy.h"
#include "base/mdistat.h"

namespace {

class StatusWindow : public ::testing::Test {
protected:
    void SetUp() override { frameApp(); }
    void TearDown() override {
        mdiStat::unload();
        flushDeletes();
        KOR::Busy = false;
    }
};

}  // namespace

TEST_F(StatusWindow, CancelStaysSetUntilTheWindowLoadsAgain) {
    mdiStat& s = mdiStat::get();
    EXPECT_FALSE(s.Cancel);
    // Two clicks leave the flag set rather than toggling it back.
    s.cmdCancel->click();
    s.cmdCancel->click();
    EXPECT_TRUE(s.Cancel);
    // Showing it again while loaded keeps the earlier flag.
    EXPECT_TRUE(mdiStat::showForm().Cancel);
    // Only unloading clears the flag; the next get loads a fresh window with Cancel false.
    mdiStat::unload();
    EXPECT_FALSE(mdiStat::get().Cancel);
}

TEST_F(StatusWindow, DesignAndProgressAsSinglePrecisionRange) {
    mdiStat& s = mdiStat::get();
    EXPECT_EQ(s.windowTitle(), "Status");
    EXPECT_EQ(s.cmdCancel->text(), "Cancel");
    s.setProgressRange(0, 8);
    s.setProgress(2);
    // With range 0 to 8, a progress of 2 is a quarter of the bar's maximum, whatever scale the bar
    // uses internally.
    EXPECT_EQ(s.prgStat->value(), s.prgStat->maximum() / 4);
    s.setProgress(9);  // past the end shows full
    EXPECT_EQ(s.prgStat->value(), s.prgStat->maximum());
    s.setHeightTwips(mdiStat::WithButtonTwips);
    EXPECT_EQ(s.height(), 104);  // 1560 twips at 15 twips a pixel
}

TEST_F(StatusWindow, SessionPollsCancelHoldsBusyAndUnloadsOnEveryWayOut) {
    int stoppedAt = -1;
    {
        KOR::StatusSession status("Beginning iterations...", 10, KOR::StatusSession::Button::Stop);
        EXPECT_TRUE(KOR::Busy);
        mdiStat& s = mdiStat::get();
        EXPECT_EQ(s.windowTitle(), "Beginning iterations...");
        EXPECT_EQ(s.cmdCancel->text(), "Stop");
        EXPECT_EQ(s.height(), 104);
        for (int i = 1; i <= 10; ++i) {
            // The zero-delay click is queued just before step(4), so the expected stop at 4 relies
            // on step handling pending events before it reports Cancel.
            if (i == 4) QTimer::singleShot(0, s.cmdCancel, &QPushButton::click);  // the user presses Stop
            if (status.step(float(i))) {
                stoppedAt = i;
                break;
            }
        }
    }
    EXPECT_EQ(stoppedAt, 4);
    EXPECT_FALSE(KOR::Busy);
    EXPECT_FALSE(mdiStat::loaded());

    // Leaving the scope by an exception must still clear Busy and unload the window, just as the
    // break above does.
    try {
        KOR::StatusSession status("Done and cleaning up.", 5, KOR::StatusSession::Button::Hidden);
        EXPECT_TRUE(mdiStat::get().cmdCancel->isHidden());
        EXPECT_EQ(mdiStat::get().height(), 72);  // 1080 twips
        throw std::runtime_error("failed step");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(KOR::Busy);
    EXPECT_FALSE(mdiStat::loaded());
}

TEST_F(StatusWindow, CloseBoxAsksTheOperationToStop) {
    mdiStat& s = mdiStat::showForm();
    // The close box keeps the window loaded and only raises Cancel.
    s.close();
    EXPECT_TRUE(mdiStat::loaded());
    EXPECT_TRUE(s.Cancel);
}
