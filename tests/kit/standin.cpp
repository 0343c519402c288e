// The kit's own test's helper, never packed in the kit: a stand-in for test
// programs that go wrong, and what the test needs of Windows. What it does
// is chosen by the name it is copied under:
//   standin_crash.exe  writes through a null pointer
//   standin_illegal_instruction.exe  runs an instruction that every x86
//                      processor refuses (ud2)
//   standin_hang.exe   never ends, and starts a copy of itself that never
//                      ends either; if that copy outlives the runner's
//                      deadline (LPG_TEST_DEADLINE, which the runner passes
//                      on) by two seconds, it leaves still-running.txt
//                      beside itself
//   standin_inside_deadline.exe  ends with 0 three seconds before the
//                      deadline
//   standin_past_deadline.exe  would end with 0 three seconds after it
//   token_elevation.exe  prints "yes" or "no": whether its token is
//                      elevated, which the runner's fact must say too
//   console_host.exe PROGRAM [ARGUMENT...]  starts the command with its
//                      output on a console of its own, as a double-click on
//                      run-tests.cmd gives it, and its input from NUL, so
//                      that nothing waits for a key; then writes what the
//                      console shows to its own output, one line a row, and
//                      ends with the command's exit code
//   any other name     returns -1, an ordinary exit code
// Each standin_ name first prints what the runner gave it: the path that tells
// a test it runs under the runner, and the error mode.
#include <windows.h>

#include <shlwapi.h>

#include <process.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "text.h"

// The deadline in force, which the runner passes on.
static DWORD DeadlineSeconds() {
    char deadline[32] = "";
    GetEnvironmentVariableA("LPG_TEST_DEADLINE", deadline, sizeof deadline);
    return strtoul(deadline, nullptr, 10);
}

[[noreturn]] static void OutliveTheDeadline(wchar_t* self, wchar_t* name) {
    Sleep((DeadlineSeconds() + 2) * 1000);
    lstrcpyW(name, L"still-running.txt");
    HANDLE file = CreateFileW(self, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    for (;;)
        Sleep(INFINITE);
}

// Exit codes of its own, from 100: no command (100), no console (101), no
// handle of it or of NUL (102), the command not started (103).
static int ConsoleHost(int argc) {
    if (argc < 2)
        return 100;
    HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
    FreeConsole();
    if (!AllocConsole())
        return 101;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
    HANDLE input =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE)
        return 102;
    // A screen buffer tall enough for a whole run, so that no line scrolls away.
    COORD size = {120, 3000};
    SetConsoleScreenBufferSize(console, size);

    std::wstring commandLine = PathGetArgsW(GetCommandLineW());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = console;
    startup.hStdError = console;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return 103;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 104;
    GetExitCodeProcess(process.hProcess, &code);

    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(console, &info)) {
        std::wstring row(info.dwSize.X, L' ');
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
            DWORD got = 0;
            COORD at = {0, y};
            ReadConsoleOutputCharacterW(console, &row[0], info.dwSize.X, at, &got);
            std::wstring line = row.substr(0, got);
            line.erase(line.find_last_not_of(L' ') + 1);
            line += L"\n";
            std::string text = Utf8(line);
            DWORD written = 0;
            WriteFile(report, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        }
    }
    return static_cast<int>(code);
}

int wmain(int argc, wchar_t**) {
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t* name = wcsrchr(self, L'\\') + 1;
    if (wcscmp(name, L"console_host.exe") == 0)
        return ConsoleHost(argc);
    if (wcsncmp(name, L"standin_", 8) == 0) {
        // Before Windows Vista setting the mode is the way to read it.
        UINT mode = SetErrorMode(0);
        SetErrorMode(mode);
        char runner[MAX_PATH * 3] = "";
        if (!GetEnvironmentVariableA("LPG_KIT_RUNNER", runner, sizeof runner))
            lstrcpyA(runner, "nobody");
        printf("stand-in started by %s, error mode 0x%04X\n", runner, mode);
        fflush(stdout);
    }
    if (wcscmp(name, L"standin_crash.exe") == 0) {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    }
    if (wcscmp(name, L"standin_illegal_instruction.exe") == 0)
        __builtin_trap();
    if (wcscmp(name, L"standin_hang.exe") == 0) {
        if (argc > 1)
            OutliveTheDeadline(self, name);
        if (_wspawnl(_P_NOWAIT, self, L"copy", L"copy", nullptr) == -1)
            return 3;
        for (;;)
            Sleep(INFINITE);
    }
    if (wcscmp(name, L"standin_inside_deadline.exe") == 0 && DeadlineSeconds() > 3) {
        Sleep((DeadlineSeconds() - 3) * 1000);
        return 0;
    }
    if (wcscmp(name, L"standin_past_deadline.exe") == 0) {
        Sleep((DeadlineSeconds() + 3) * 1000);
        return 0;
    }
    if (wcscmp(name, L"token_elevation.exe") == 0) {
        HANDLE token = nullptr;
        TOKEN_ELEVATION elevation = {};
        DWORD size = 0;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) ||
            !GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size))
            return 2;
        puts(elevation.TokenIsElevated ? "yes" : "no");
        return 0;
    }
    return -1;
}
