// The real program in a process of its own: it ends with exit code 0 however
// the window is closed, and ignores its command line.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "program_window.h"
#include "resource_ids.h"

namespace {

std::string ProgramPath() {
    return WindowsPath(__argc > 1 ? __argv[1] : "lpg-density.exe");
}

struct Program {
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;
};

bool Start(const std::string& arguments, Program* program) {
    std::string commandLine = "\"" + ProgramPath() + "\"" + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &program->process))
        return false;
    for (int i = 0; i < 300 && !program->window; i++) {
        Sleep(50);
        program->window = FindProgramWindow(program->process.dwProcessId);
    }
    return program->window != nullptr;
}

DWORD WaitForExit(Program* program) {
    DWORD code = 12345;
    if (WaitForSingleObject(program->process.hProcess, 20000) == WAIT_OBJECT_0)
        GetExitCodeProcess(program->process.hProcess, &code);
    else
        TerminateProcess(program->process.hProcess, 99);
    CloseHandle(program->process.hProcess);
    CloseHandle(program->process.hThread);
    return code;
}

std::wstring Text(HWND window, int id) {
    wchar_t text[64] = L"";
    SendMessageW(GetDlgItem(window, id), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    return text;
}

TEST(Program, EndsWithExitCodeZero) {
    const char* ways[] = {"Exit", "Esc", "WM_CLOSE"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        Program program;
        ASSERT_TRUE(Start("", &program));
        std::string w = way;
        if (w == "Exit")
            PostMessageA(GetDlgItem(program.window, IDCANCEL), BM_CLICK, 0, 0);
        else if (w == "Esc")
            PostMessageA(GetDlgItem(program.window, IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
        else
            PostMessageA(program.window, WM_CLOSE, 0, 0);
        EXPECT_EQ(WaitForExit(&program), 0u);
    }
}

TEST(Program, IgnoresItsCommandLine) {
    Program plain, withArguments;
    ASSERT_TRUE(Start("", &plain));
    ASSERT_TRUE(Start(" /? --help 45 -c", &withArguments));
    for (int id : {IDC_TEMPERATURE, IDC_BUTANE, IDC_DENSITY})
        EXPECT_EQ(Text(withArguments.window, id), Text(plain.window, id)) << "control " << id;
    EXPECT_EQ(Text(withArguments.window, IDC_BUTANE), L"60");
    PostMessageA(plain.window, WM_CLOSE, 0, 0);
    PostMessageA(withArguments.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(&plain), 0u);
    EXPECT_EQ(WaitForExit(&withArguments), 0u);
}

}  // namespace
