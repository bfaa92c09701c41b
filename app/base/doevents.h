// KOR::DoEvents: the one way a long loop lets pending window events run
// (painting, its status window's Cancel button, timers).
#pragma once

namespace KOR {
void DoEvents();
}
