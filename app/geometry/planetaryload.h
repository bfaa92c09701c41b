// The frame loads of the planetary run: a file into the run's one working
// window, shown as it loads (the colour load with the status window). Kept
// apart from the run so that the run's file includes no window header.
#pragma once
#include <QString>

class DocHandle;

namespace Planetary {

// A grey frame into the working window; false when the reader refused it.
bool LoadGreyFrame(const DocHandle& h, const QString& path);
// A colour frame through the imaging kit, with the status window; the
// working window is reached again after each point where events run.
bool LoadColourFrame(const DocHandle& h, const QString& path);

}  // namespace Planetary
