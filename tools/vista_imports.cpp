// GCC 14's win32 threads (libgcc's gthr-win32) import functions that came
// with Windows Vista, and its C++ runtime links them into every program that
// can throw (the exception pool's lock) or has a static that is set on first
// use (its guard waits on a condition variable): such a program would not
// start on Windows XP, whose loader refuses an import it cannot find.
// Defining each import's address here keeps the linker from taking it from
// kernel32. Each leads to Windows' own function where there is one, looked up
// at run time, and on Windows XP to a way of its own. The programs of the
// self-test kit link this; what they import is checked against the dated list
// of the host tests.
#include "vista_imports.h"

#include <winternl.h>

namespace {

template <typename Function>
Function Lookup(const wchar_t* dll, const char* name) {
    HMODULE module = GetModuleHandleW(dll);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

template <typename Function>
Function Kernel32(const char* name) {
    return Lookup<Function>(L"kernel32.dll", name);
}

// The reply of NtQueryInformationThread for its ThreadBasicInformation.
struct BasicThreadInformation {
    NTSTATUS exitStatus;
    PVOID environmentBlock;
    CLIENT_ID clientId;
    ULONG_PTR affinityMask;
    LONG priority;
    LONG basePriority;
};

}  // namespace

DWORD WINAPI GetThreadIdOnAnyWindows(HANDLE thread) {
    auto own = Kernel32<DWORD(WINAPI*)(HANDLE)>("GetThreadId");
    return own ? own(thread) : ThreadIdFromTheKernel(thread);
}

// Without Windows' condition variables, a waiter lets go of the lock for a
// moment and is woken: a spurious wake-up, which Windows' documentation tells
// every waiter to expect, and so the waiter checks its condition again. A
// wake then has nothing to do.
void WINAPI InitializeConditionVariableOnAnyWindows(CONDITION_VARIABLE* variable) {
    auto own = Kernel32<void(WINAPI*)(CONDITION_VARIABLE*)>("InitializeConditionVariable");
    if (own)
        own(variable);
    else
        variable->Ptr = nullptr;
}

BOOL WINAPI SleepConditionVariableCSOnAnyWindows(CONDITION_VARIABLE* variable,
                                                 CRITICAL_SECTION* lock,
                                                 DWORD milliseconds) {
    auto own = Kernel32<BOOL(WINAPI*)(CONDITION_VARIABLE*, CRITICAL_SECTION*, DWORD)>("SleepConditionVariableCS");
    if (own)
        return own(variable, lock, milliseconds);
    WaitByPolling(lock, milliseconds);
    return TRUE;
}

void WINAPI WakeConditionVariableOnAnyWindows(CONDITION_VARIABLE* variable) {
    auto own = Kernel32<void(WINAPI*)(CONDITION_VARIABLE*)>("WakeConditionVariable");
    if (own)
        own(variable);
}

void WINAPI WakeAllConditionVariableOnAnyWindows(CONDITION_VARIABLE* variable) {
    auto own = Kernel32<void(WINAPI*)(CONDITION_VARIABLE*)>("WakeAllConditionVariable");
    if (own)
        own(variable);
}

// Windows XP has no GetThreadId, but its kernel tells the id of the thread
// behind a handle with THREAD_QUERY_INFORMATION, as GetThreadId requires too.
DWORD ThreadIdFromTheKernel(HANDLE thread) {
    auto query = Lookup<NTSTATUS(NTAPI*)(HANDLE, THREADINFOCLASS, PVOID, ULONG, PULONG)>(L"ntdll.dll",
                                                                                         "NtQueryInformationThread");
    BasicThreadInformation basic = {};
    if (!query || query(thread, ThreadBasicInformation, &basic, sizeof basic, nullptr) < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(basic.clientId.UniqueThread));
}

void WaitByPolling(CRITICAL_SECTION* lock, DWORD milliseconds) {
    LeaveCriticalSection(lock);
    Sleep(milliseconds == 0 ? 0 : 1);
    EnterCriticalSection(lock);
}

// The imports' addresses, under the names the import library gives them;
// only for the GCCs whose runtime imports them, so that with an older one a
// call of our own to a function Windows XP lacks stays an import of
// kernel32, for the host tests to refuse.
#if __GNUC__ >= 13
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
