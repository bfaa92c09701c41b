// KOR.Busy: set while a long operation runs, so that timers and tool windows
// leave the program's state alone. Set it only through BusyGuard.
#pragma once

namespace KOR {

extern bool Busy;

// Sets Busy for a scope and restores the previous value on every way out.
class BusyGuard {
public:
    BusyGuard() : was_(Busy) { Busy = true; }
    ~BusyGuard() { Busy = was_; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool was_;
};

}  // namespace KOR
