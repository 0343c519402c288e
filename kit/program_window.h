#ifndef LPG_PROGRAM_WINDOW_H
#define LPG_PROGRAM_WINDOW_H

// For the test programs that look at the calculator's window, from its own
// process or from another one.
#include <windows.h>

#include <string>

#include "text.h"  // Utf8, for what the window shows

std::wstring ChosenFontFamily(HDC dc);

std::wstring WindowsPath(const char* path);
std::wstring BesideThisProgram(const wchar_t* name);
bool StartProgram(const std::wstring& program, const std::wstring& arguments, PROCESS_INFORMATION* process);
HWND FindProgramWindow(DWORD processId);
HWND WaitForProgramWindow(DWORD processId, DWORD milliseconds);

#endif
