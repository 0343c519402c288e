#ifndef LPG_PROGRAM_WINDOW_H
#define LPG_PROGRAM_WINDOW_H

// For programs that start the calculator in a process of its own.
#include <windows.h>

#include <string>

std::wstring WindowsPath(const char* path);
std::wstring BesideThisProgram(const wchar_t* name);
HWND FindProgramWindow(DWORD processId);
HWND WaitForProgramWindow(DWORD processId, DWORD milliseconds);

#endif
