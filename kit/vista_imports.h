#ifndef LPG_VISTA_IMPORTS_H
#define LPG_VISTA_IMPORTS_H

#include <windows.h>

#include <winternl.h>

// GetThreadId as a program that links vista_imports.cpp has it, with the
// other functions of Windows Vista that GCC 14's C++ runtime imports: each is
// Windows' own where Windows has it, or else a way of Windows XP's.
DWORD WINAPI GetThreadIdOnAnyWindows(HANDLE thread);

// What those run: Vista's functions as kernel32 has them (null where it does
// not), and what ntdll gives every Windows, looked up once.
struct VistaFunctions {
    DWORD(WINAPI* getThreadId)(HANDLE);
    void(WINAPI* initializeConditionVariable)(CONDITION_VARIABLE*);
    BOOL(WINAPI* sleepConditionVariableCS)(CONDITION_VARIABLE*, CRITICAL_SECTION*, DWORD);
    void(WINAPI* wakeConditionVariable)(CONDITION_VARIABLE*);
    void(WINAPI* wakeAllConditionVariable)(CONDITION_VARIABLE*);
    NTSTATUS(NTAPI* queryInformationThread)(HANDLE, THREADINFOCLASS, PVOID, ULONG, PULONG);
    ULONG(NTAPI* errorOfStatus)(NTSTATUS);
};

const VistaFunctions& FoundVistaFunctions();
// Whether they were looked up by now: before every static of the program's
// own that is set at its start.
bool VistaFunctionsLookedUp();
// What Windows XP has of them, for the tests to take its ways on any Windows.
VistaFunctions AsOnWindowsXp(VistaFunctions found);

// Each shim's work on the functions given.
DWORD ThreadIdOn(const VistaFunctions& windows, HANDLE thread);
void InitializeConditionOn(const VistaFunctions& windows, CONDITION_VARIABLE* variable);
BOOL SleepOnConditionOn(const VistaFunctions& windows,
                        CONDITION_VARIABLE* variable,
                        CRITICAL_SECTION* lock,
                        DWORD milliseconds);
void WakeAllOn(const VistaFunctions& windows, CONDITION_VARIABLE* variable);

#endif
