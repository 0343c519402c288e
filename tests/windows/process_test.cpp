// The real program in a process of its own: it ends with exit code 0 however
// the window is closed, and ignores its command line.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "resource_ids.h"

namespace {

const wchar_t CAPTION[] = L"Расчёт плотности смеси ПРОПАН-БУТАН";

// The program's path from the command line; a Unix path maps to drive Z:.
std::string ProgramPath() {
    std::string path = __argc > 1 ? __argv[1] : "lpg-density.exe";
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
        for (char& ch : path)
            if (ch == '/')
                ch = '\\';
    }
    return path;
}

struct Program {
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;
};

struct FindData {
    DWORD processId;
    HWND window;
};

// The dialog manager shows the window once its controls exist and the
// procedure has initialised them.
BOOL CALLBACK FindProgramWindow(HWND window, LPARAM lParam) {
    FindData* data = reinterpret_cast<FindData*>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    wchar_t caption[128];
    if (processId == data->processId && IsWindowVisible(window) && GetWindowTextW(window, caption, 128) &&
        wcscmp(caption, CAPTION) == 0) {
        data->window = window;
        return FALSE;
    }
    return TRUE;
}

bool Start(const std::string& arguments, Program* program) {
    std::string commandLine = "\"" + ProgramPath() + "\"" + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &program->process))
        return false;
    FindData data = {program->process.dwProcessId, nullptr};
    for (int i = 0; i < 300 && !data.window; i++) {
        Sleep(50);
        EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&data));
    }
    program->window = data.window;
    return data.window != nullptr;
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
