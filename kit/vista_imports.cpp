// GCC 14's win32 threads (libgcc's gthr-win32) import functions that came
// with Windows Vista, and its C++ runtime links them into every program that
// can throw (the exception pool's lock) or has a static that is set on first
// use (its guard waits on a condition variable): such a program would not
// start on Windows XP, whose loader refuses an import it cannot find.
// Defining each import's address here keeps the linker from taking it from
// kernel32. Each leads to Windows' own function where there is one, and on
// Windows XP to a way of its own. The programs of the self-test kit link
// this; what they import is checked against the dated list of the host
// tests.
#include "vista_imports.h"

#include "lookup.h"

namespace {

// The reply of NtQueryInformationThread for its ThreadBasicInformation.
struct BasicThreadInformation {
    NTSTATUS exitStatus;
    PVOID environmentBlock;
    CLIENT_ID clientId;
    ULONG_PTR affinityMask;
    LONG priority;
    LONG basePriority;
};

template <typename Function>
void Find(const wchar_t* dll, const char* name, Function& function) {
    function = Lookup<Function>(dll, name);
}

// Zero before any code runs, being constant.
VistaFunctions found;
bool lookedUp;

// Looked up once, at the program's start, and only read after. On Windows
// XP to 7 asking Windows may take the loader's lock, which a thread starting
// or ending holds while it runs the DLLs' entry points: a thread that
// finishes a static's initialisation and wakes its waiters must not wait for
// it. (And on Windows XP each failed GetProcAddress would overwrite the
// caller's last error.) Keeping the first answer with an interlocked
// exchange would still ask on whichever thread calls first. So the lookup
// runs as a constructor of this image, before main and any thread of the
// program's, and with priority 101 before every constructor of default
// priority, the statics of GoogleTest's and ours among them; only the C++
// runtime's own, of priority 100 and below, come earlier, and those start no
// thread. A shim called before it looks up for itself, then alone in the
// program.
__attribute__((constructor(101))) void LookUpAtStart() {
    FoundVistaFunctions();
}

}  // namespace

const VistaFunctions& FoundVistaFunctions() {
    if (!lookedUp) {
        Find(L"kernel32.dll", "GetThreadId", found.getThreadId);
        Find(L"kernel32.dll", "InitializeConditionVariable", found.initializeConditionVariable);
        Find(L"kernel32.dll", "SleepConditionVariableCS", found.sleepConditionVariableCS);
        Find(L"kernel32.dll", "WakeConditionVariable", found.wakeConditionVariable);
        Find(L"kernel32.dll", "WakeAllConditionVariable", found.wakeAllConditionVariable);
        Find(L"ntdll.dll", "NtQueryInformationThread", found.queryInformationThread);
        Find(L"ntdll.dll", "RtlNtStatusToDosError", found.errorOfStatus);
        lookedUp = true;
    }
    return found;
}

bool VistaFunctionsLookedUp() {
    return lookedUp;
}

VistaFunctions AsOnWindowsXp(VistaFunctions found) {
    found.getThreadId = nullptr;
    found.initializeConditionVariable = nullptr;
    found.sleepConditionVariableCS = nullptr;
    found.wakeConditionVariable = nullptr;
    found.wakeAllConditionVariable = nullptr;
    return found;
}

// Windows XP has no GetThreadId, but its kernel tells the id of the thread
// behind a handle with THREAD_QUERY_INFORMATION, as GetThreadId requires too,
// and fails as GetThreadId does, with the kernel's status as the last error.
DWORD ThreadIdOn(const VistaFunctions& windows, HANDLE thread) {
    if (windows.getThreadId)
        return windows.getThreadId(thread);
    BasicThreadInformation basic = {};
    NTSTATUS status = windows.queryInformationThread(thread, ThreadBasicInformation, &basic, sizeof basic, nullptr);
    if (status < 0) {
        SetLastError(windows.errorOfStatus(status));
        return 0;
    }
    return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(basic.clientId.UniqueThread));
}

// Without Windows' condition variables, a waiter lets go of the lock for a
// moment and is woken: a spurious wake-up, which Windows' documentation tells
// every waiter to expect, and so the waiter checks its condition again. A
// wake then has nothing to do.
void InitializeConditionOn(const VistaFunctions& windows, CONDITION_VARIABLE* variable) {
    if (windows.initializeConditionVariable)
        windows.initializeConditionVariable(variable);
    else
        variable->Ptr = nullptr;
}

BOOL SleepOnConditionOn(const VistaFunctions& windows,
                        CONDITION_VARIABLE* variable,
                        CRITICAL_SECTION* lock,
                        DWORD milliseconds) {
    if (windows.sleepConditionVariableCS)
        return windows.sleepConditionVariableCS(variable, lock, milliseconds);
    LeaveCriticalSection(lock);
    Sleep(milliseconds == 0 ? 0 : 1);
    EnterCriticalSection(lock);
    return TRUE;
}

void WakeAllOn(const VistaFunctions& windows, CONDITION_VARIABLE* variable) {
    if (windows.wakeAllConditionVariable)
        windows.wakeAllConditionVariable(variable);
}

DWORD WINAPI GetThreadIdOnAnyWindows(HANDLE thread) {
    return ThreadIdOn(FoundVistaFunctions(), thread);
}

// The shims and their addresses, under the names the import library gives;
// only for the GCCs whose runtime imports them, so that with an older one a
// call of our own to a function Windows XP lacks stays an import of
// kernel32, for the host tests to refuse.
#if __GNUC__ >= 13
static void WINAPI InitializeConditionVariableOnAnyWindows(CONDITION_VARIABLE* variable) {
    InitializeConditionOn(FoundVistaFunctions(), variable);
}

static BOOL WINAPI SleepConditionVariableCSOnAnyWindows(CONDITION_VARIABLE* variable,
                                                        CRITICAL_SECTION* lock,
                                                        DWORD milliseconds) {
    return SleepOnConditionOn(FoundVistaFunctions(), variable, lock, milliseconds);
}

static void WINAPI WakeConditionVariableOnAnyWindows(CONDITION_VARIABLE* variable) {
    if (FoundVistaFunctions().wakeConditionVariable)
        FoundVistaFunctions().wakeConditionVariable(variable);
}

static void WINAPI WakeAllConditionVariableOnAnyWindows(CONDITION_VARIABLE* variable) {
    WakeAllOn(FoundVistaFunctions(), variable);
}

extern "C" decltype(&GetThreadIdOnAnyWindows)
    const lpgGetThreadId __asm__("__imp__GetThreadId@4") = GetThreadIdOnAnyWindows;
extern "C" decltype(&InitializeConditionVariableOnAnyWindows) const lpgInitializeConditionVariable __asm__(
    "__imp__InitializeConditionVariable@4") = InitializeConditionVariableOnAnyWindows;
extern "C" decltype(&SleepConditionVariableCSOnAnyWindows) const lpgSleepConditionVariableCS __asm__(
    "__imp__SleepConditionVariableCS@12") = SleepConditionVariableCSOnAnyWindows;
extern "C" decltype(&WakeConditionVariableOnAnyWindows)
    const lpgWakeConditionVariable __asm__("__imp__WakeConditionVariable@4") = WakeConditionVariableOnAnyWindows;
extern "C" decltype(&WakeAllConditionVariableOnAnyWindows) const lpgWakeAllConditionVariable __asm__(
    "__imp__WakeAllConditionVariable@4") = WakeAllConditionVariableOnAnyWindows;
#endif
