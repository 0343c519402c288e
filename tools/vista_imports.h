#ifndef LPG_VISTA_IMPORTS_H
#define LPG_VISTA_IMPORTS_H

#include <windows.h>

// The functions of Windows Vista that GCC 14's C++ runtime imports, for a
// program that links vista_imports.cpp: each is Windows' own where Windows
// has it, and the way on without it that the functions below take.
DWORD ThreadIdFromTheKernel(HANDLE thread);
void WaitByPolling(CRITICAL_SECTION* lock, DWORD milliseconds);

#endif
