// The magnitude extraction window's run, as its close sees it: a close during
// a run asks the run to stop and closes the window when it has.
#pragma once

namespace MXT {

// Whether a run of the window is in progress.
bool RunInProgress();
// Asks the run to stop; the window closes when the run has ended.
void StopRunAndClose();

}  // namespace MXT
