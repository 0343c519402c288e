#ifndef LPG_VISTA_IMPORTS_H
#define LPG_VISTA_IMPORTS_H

#include <windows.h>

// The functions of Windows Vista that GCC 14's C++ runtime imports, as a
// program that links vista_imports.cpp has them: each is Windows' own where
// Windows has it, or else the way on of the last two.
DWORD WINAPI GetThreadIdOnAnyWindows(HANDLE thread);
void WINAPI InitializeConditionVariableOnAnyWindows(CONDITION_VARIABLE* variable);
BOOL WINAPI SleepConditionVariableCSOnAnyWindows(CONDITION_VARIABLE* variable,
                                                 CRITICAL_SECTION* lock,
                                                 DWORD milliseconds);
void WINAPI WakeConditionVariableOnAnyWindows(CONDITION_VARIABLE* variable);
void WINAPI WakeAllConditionVariableOnAnyWindows(CONDITION_VARIABLE* variable);

DWORD ThreadIdFromTheKernel(HANDLE thread);
void WaitByPolling(CRITICAL_SECTION* lock, DWORD milliseconds);

#endif
