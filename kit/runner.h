// The rooms of the kit's runner that ask Windows: the report, the PC's facts,
// and starting and ending the test programs. The rules they follow are in
// runner_rules.h.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "runner_rules.h"
#include "text.h"

// report.cpp: where every line goes, the console or whatever stdout is, and
// result.txt.
struct Output {
    HANDLE out;
    bool outIsConsole;
    HANDLE file;          // INVALID_HANDLE_VALUE when result.txt could not be made
    std::string pending;  // the start of a UTF-8 sequence not yet shown on the console
};

Output StandardOutput();
DWORD OpenResult(Output& output, const std::wstring& path);
void CloseResult(Output& output);
void Emit(Output& output, const char* bytes, size_t size);
void Line(Output& output, const std::wstring& text);
void WaitForKey(Output& output);
std::wstring SystemMessage(DWORD error);
std::wstring Environment(const wchar_t* name);

// build.cpp: the kit's build and the calculator beside the runner in folder;
// returns, for the summary, why that calculator is not the kit's own, or
// nothing.
std::wstring ShowBuild(Output& output, const std::wstring& folder);

// facts.cpp: what the results depend on, as Windows itself tells it.
OSVERSIONINFOEXW RunningWindows();
Pc ThisPc(const OSVERSIONINFOEXW& version);
void ShowFacts(Output& output, const OSVERSIONINFOEXW& version, const Pc& pc);

// programs.cpp: each test program in a job of its own, with a deadline.
void ReadList(const std::wstring& path, std::vector<std::wstring>& names);
Run RunProgram(Output& output, const std::wstring& folder, const std::wstring& name, DWORD deadlineSeconds);
