#ifndef LPG_PROGRAM_WINDOW_H
#define LPG_PROGRAM_WINDOW_H

// For programs that start the calculator in a process of its own.
#include <windows.h>

#include <string>

std::string WindowsPath(std::string path);
HWND FindProgramWindow(DWORD processId);

#endif
