// What the manual tracking runs of every kind share: the settings a run keeps
// from its first pass to its finish, the background means of the frames it
// wrote, the slave on show (ManualFrame()) between calls, one continuation's
// course (the slave on show used or left out, then the next shown or the run
// finished), the temporary files, the normalisation table and the result's
// history line, and the clean ending of a run that cannot go on.
#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "safearray/vbarray.h"
#include "stacking/greystack.h"

class mdiMultiProc;

namespace MultiProc {

class StackRun;

// A temporary file that could not be made or written, or a kernel that
// failed: the run ends with "An error occurred, quitting.".
struct ManualRunFailed {};

struct ManualState {
    int32_t mode = 0;
    bool normalize = false;
    float k = 0;
    int align = 0;  // 0 none, 1 one star, 2 two stars
    int U = 0;      // the number of files, the master included
    // The background means of the frames written, in order (greyscale runs
    // use the first of the three).
    std::vector<std::array<float, 3>> means;
    // The master's times and the mid-exposures of the frames used.
    StackTimes times;

    bool normalising() const;
    // Average, median and sigma clip follow where each aligned slave covers.
    bool tracksCoverage() const;
};

// A new run on the window's settings (the run before it released); null
// between runs.
ManualState& BeginManualRun(mdiMultiProc& w, int files);
ManualState* CurrentManualRun();

// The run's temporary files, planes, tables and frame on show go.
void ReleaseManualRun();
// A run that cannot go on: nothing of it stays, the window back to its normal
// layout, the status "Aborted".
void EndManualRunFailed(mdiMultiProc& w);
// Runs one call of a manual run: ManualRunFailed shows "An error occurred,
// quitting.", any other error is reported; both end the run.
void GuardManualCall(mdiMultiProc& w, const std::function<void()>& call);

// A run object starts the counts and tracking positions afresh; a
// continuation's carries on from where the run got to.
class ManualCounts {
public:
    ManualCounts();
    void Restore() const;

private:
    int16_t index_, rejected_;
    float t1x_, t1y_, t2x_, t2y_;
};

// The slave on show, loaded: the run waits for the user's picks (closing the
// window meanwhile ends the run).
void WaitForPicks(StackRun& run);
// "Processing slave file i/U: " CR LF path.
void AnnounceManualSlave(const StackRun& run, const ManualState& s, int i);

// One continuation on the slave on show (taken back from ManualFrame()):
// Skip or a frame of another size leaves it out; otherwise use takes it. Then
// the next slave is shown (showNext false: it failed and has said why, the run
// ends) or, after the last, finish runs.
void ContinueManualRun(StackRun& run, ManualState& s, bool Skip, const std::function<void()>& use,
                       const std::function<bool()>& showNext, const std::function<void()>& finish);

// The next frame's temporary files, one a plane (colours 0, 1, 2 in order),
// all made before any is written.
void WriteManualFrame(std::initializer_list<VBArray<float>*> planes);

// The kernels' factors for the frames written (Colours 1 or 3): from the
// means, with the normalisation table in the data log, when the run
// normalises ("Normalizing images"); otherwise all 1.
void ManualFactors(const StackRun& run, const ManualState& s, int Colours);

// "Average of n images ", ..., "Sigma-Clip Average of n images, K = k".
QString ManualResultLine(const ManualState& s, int n);
// n: the master and every slave used.
int ManualImageCount();

}  // namespace MultiProc
