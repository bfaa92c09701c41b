// Hooks: entries a higher layer installs at start-up for a lower one to call.
// A call through a hook that nobody installed is a fault in how the program
// was put together, not in the user's data: it raises std::logic_error naming
// the hook and never stands in with a default of its own.
#pragma once
#include <stdexcept>
#include <string>

namespace KOR {

[[noreturn]] inline void HookMissing(const char* name) {
    throw std::logic_error(std::string("hook not installed: ") + name);
}

// The installed hook, or std::logic_error naming it.
template <typename F>
const F& RequireHook(const F& hook, const char* name) {
    if (!hook) HookMissing(name);
    return hook;
}

}  // namespace KOR
