#include "script/native_stack.h"

#include <algorithm>
#include <exception>

#ifdef __linux__
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#define VELMORA_SCRIPT_STACK 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ASAN 1
#endif
#endif
#ifdef VELMORA_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace velmora::script {

namespace {

// Room kept under the deepest call for what runs below a script frame (a native
// function, a dialog's event loop, text layout) and for unwinding.
uintptr_t limitFor(uintptr_t bottom, size_t size)
{
    return bottom + std::min(std::clamp<size_t>(size / 8, 256 * 1024, 1024 * 1024), size / 2);
}

uintptr_t here() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }

// The calling thread's own stack.
uintptr_t threadStackLimit()
{
    thread_local const uintptr_t limit = [] {
        const uintptr_t sp = here();
#ifdef __linux__
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* low = nullptr;
            size_t size = 0;
            const bool known = pthread_attr_getstack(&attr, &low, &size) == 0 && low && size > 0;
            pthread_attr_destroy(&attr);
            const uintptr_t l = known ? limitFor(reinterpret_cast<uintptr_t>(low), size) : 0;
            if (known && sp > l)
                return l;
        }
#endif
        // Bounds unknown: a modest depth below where the first run starts.
        constexpr uintptr_t kAssumed = 768 * 1024;
        return sp > kAssumed ? sp - kAssumed : 0;
    }();
    return limit;
}

#ifdef VELMORA_SCRIPT_STACK

// Reserved address space: only the pages a run touches take memory.
constexpr size_t kScriptStackSize = size_t(256) << 20;
constexpr size_t kGuard = 64 * 1024;
// What a finished run leaves committed at the top of the stack.
constexpr size_t kKeptAfterRun = 1024 * 1024;

struct ScriptStack {
    char* base = nullptr; // lowest address; a guard region first
    bool failed = false;
    ~ScriptStack()
    {
        if (base)
            munmap(base, kScriptStackSize);
    }
    bool reserve()
    {
        if (base || failed)
            return base != nullptr;
        void* p = mmap(nullptr, kScriptStackSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (p == MAP_FAILED) {
            failed = true;
            return false;
        }
        base = static_cast<char*>(p);
        mprotect(base, kGuard, PROT_NONE);
        return true;
    }
    uintptr_t bottom() const { return reinterpret_cast<uintptr_t>(base) + kGuard; }
    size_t usable() const { return kScriptStackSize - kGuard; }
};

struct Switch {
    const std::function<void()>* fn = nullptr;
    std::exception_ptr error;
    ucontext_t caller{};
    ucontext_t callee{};
#ifdef VELMORA_ASAN
    void* fakeStack = nullptr;
    const void* callerBottom = nullptr;
    size_t callerSize = 0;
#endif
};

thread_local ScriptStack t_stack;
thread_local bool t_onScriptStack = false;
thread_local Switch* t_switch = nullptr;

void entry()
{
    Switch* s = t_switch;
#ifdef VELMORA_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &s->callerBottom, &s->callerSize);
#endif
    try {
        (*s->fn)();
    } catch (...) {
        s->error = std::current_exception();
    }
#ifdef VELMORA_ASAN
    __sanitizer_start_switch_fiber(nullptr, s->callerBottom, s->callerSize);
#endif
    // Returning resumes the caller through uc_link.
}

#endif // VELMORA_SCRIPT_STACK

} // namespace

uintptr_t nativeStackLimit()
{
#ifdef VELMORA_SCRIPT_STACK
    if (t_onScriptStack)
        return limitFor(t_stack.bottom(), t_stack.usable());
#endif
    return threadStackLimit();
}

void runOnScriptStack(const std::function<void()>& fn)
{
#ifdef VELMORA_SCRIPT_STACK
    if (t_onScriptStack || !t_stack.reserve()) {
        fn();
        return;
    }
    Switch s;
    s.fn = &fn;
    if (getcontext(&s.callee) != 0) {
        fn();
        return;
    }
    s.callee.uc_stack.ss_sp = reinterpret_cast<void*>(t_stack.bottom());
    s.callee.uc_stack.ss_size = t_stack.usable();
    s.callee.uc_link = &s.caller;
    makecontext(&s.callee, entry, 0);
    Switch* outer = t_switch;
    t_switch = &s;
    t_onScriptStack = true;
#ifdef VELMORA_ASAN
    __sanitizer_start_switch_fiber(&s.fakeStack, reinterpret_cast<const void*>(t_stack.bottom()), t_stack.usable());
#endif
    const int switched = swapcontext(&s.caller, &s.callee);
#ifdef VELMORA_ASAN
    __sanitizer_finish_switch_fiber(s.fakeStack, nullptr, nullptr);
#endif
    t_onScriptStack = false;
    t_switch = outer;
    // A deep run leaves no memory behind but the top of the stack.
    madvise(t_stack.base + kGuard, kScriptStackSize - kGuard - kKeptAfterRun, MADV_DONTNEED);
    if (switched != 0) {
        fn();
        return;
    }
    if (s.error)
        std::rethrow_exception(s.error);
#else
    fn();
#endif
}

} // namespace velmora::script
