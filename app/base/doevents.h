// KOR::DoEvents: the one way a long loop lets pending window events run
// (painting, its status window's Cancel button, timers).
#pragma once

namespace KOR {
void DoEvents();
// How many DoEvents are on the stack now: more than 0 means a command (or the
// start-up) is below whatever those events do.
int YieldDepth();
}
