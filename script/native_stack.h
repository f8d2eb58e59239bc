#pragma once
// The native stack scripts run on. A deep script recursion needs far more native
// stack than a thread may have (a GUI thread, a worker with the default size), so
// each outermost run switches to a stack of its own, reserved once per thread and
// committed only as deep as a run goes. A run nested in another (a dialog's event
// loop starting a second script) stays on it.

#include <cstdint>
#include <functional>

namespace velmora::script {

// Runs fn on the script stack (or in place when already there, or when no stack
// could be reserved); whatever fn throws reaches the caller.
void runOnScriptStack(const std::function<void()>& fn);

// The lowest address a script call may start at on the stack the calling code
// runs on, keeping room below for native work and unwinding.
uintptr_t nativeStackLimit();

} // namespace velmora::script
