// The real program in a process of its own: it ends with exit code 0 however
// the window is closed, and ignores its command line. The program is the one
// named on the command line, or else the one beside this test.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "program_window.h"
#include "resource_ids.h"

namespace {

std::wstring ProgramPath() {
    if (__argc > 1)
        return WindowsPath(__argv[1]);
    return BesideThisProgram(L"lpg-density.exe");
}

// A started calculator; whatever the test's outcome, it does not outlive it.
class Program {
   public:
    ~Program() {
        if (process_.hProcess) {
            TerminateProcess(process_.hProcess, 99);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
    }

    bool Start(const std::wstring& arguments) {
        std::wstring commandLine = L"\"" + ProgramPath() + L"\"" + arguments;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process_))
            return false;
        window_ = WaitForProgramWindow(process_.dwProcessId, 15000);
        return window_ != nullptr;
    }

    HWND window() const {
        return window_;
    }

    // The exit code once the process has ended by itself; 12345 when it did not
    // within the deadline.
    DWORD WaitForExit() {
        DWORD code = 12345;
        if (WaitForSingleObject(process_.hProcess, 20000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

   private:
    PROCESS_INFORMATION process_ = {};
    HWND window_ = nullptr;
};

std::wstring Text(HWND window, int id) {
    wchar_t text[64] = L"";
    SendMessageW(GetDlgItem(window, id), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    return text;
}

// Everything of the window that its command line could change.
std::wstring Describe(HWND window) {
    wchar_t caption[64] = L"";
    GetWindowTextW(window, caption, 64);
    RECT rect;
    GetWindowRect(window, &rect);
    std::wstring d = caption;
    d += L" at " + std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top);
    d += L" size " + std::to_wstring(rect.right - rect.left) + L"x" + std::to_wstring(rect.bottom - rect.top);
    d += L" style " + std::to_wstring(GetWindowLongW(window, GWL_STYLE));
    for (int id : {IDC_TEMPERATURE, IDC_BUTANE, IDC_DENSITY})
        d += L" box " + std::to_wstring(id) + L"='" + Text(window, id) + L"'";
    for (int id : {IDC_TEMPERATURE_SLIDER, IDC_BUTANE_SLIDER})
        d += L" slider " + std::to_wstring(SendMessageW(GetDlgItem(window, id), TBM_GETPOS, 0, 0));
    d += IsWindowVisible(window) ? L" visible" : L" hidden";
    d += IsIconic(window) ? L" minimised" : L"";
    return d;
}

TEST(Program, EndsWithExitCodeZero) {
    const char* ways[] = {"Exit", "Esc", "WM_CLOSE"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        Program program;
        ASSERT_TRUE(program.Start(L""));
        std::string w = way;
        if (w == "Exit")
            PostMessageW(GetDlgItem(program.window(), IDCANCEL), BM_CLICK, 0, 0);
        else if (w == "Esc")
            PostMessageW(GetDlgItem(program.window(), IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
        else
            PostMessageW(program.window(), WM_CLOSE, 0, 0);
        EXPECT_EQ(program.WaitForExit(), 0u);
    }
}

// Options, a number, words that look like switches: the window is the
// same as without them, and so is a calculation.
TEST(Program, IgnoresItsCommandLine) {
    Program plain, withArguments;
    ASSERT_TRUE(plain.Start(L""));
    ASSERT_TRUE(withArguments.Start(L" /? --help 45 -c /min"));
    EXPECT_EQ(Describe(withArguments.window()), Describe(plain.window()));
    EXPECT_EQ(Text(withArguments.window(), IDC_BUTANE), L"60");
    for (Program* program : {&plain, &withArguments})
        SendMessageW(GetDlgItem(program->window(), IDOK), BM_CLICK, 0, 0);
    EXPECT_NE(Text(plain.window(), IDC_DENSITY), L"");
    EXPECT_EQ(Text(withArguments.window(), IDC_DENSITY), Text(plain.window(), IDC_DENSITY));
    PostMessageW(plain.window(), WM_CLOSE, 0, 0);
    PostMessageW(withArguments.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(plain.WaitForExit(), 0u);
    EXPECT_EQ(withArguments.WaitForExit(), 0u);
}

}  // namespace
