// Starts a command with its output on a console of its own, as a double-click
// on run-tests.cmd gives it, and its input from NUL, so that nothing waits for
// a key; then writes what the console shows to its own output, one line a
// row, and ends with the command's exit code. For the kit's own test, never
// packed in the kit.
//
// usage: console_host.exe PROGRAM [ARGUMENT...]
// Exit codes of its own, from 100: no command (100), no console (101), no
// handle of it or of NUL (102), the command not started (103).
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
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

    std::wstring commandLine;
    for (int i = 1; i < argc; ++i) {
        std::wstring word = argv[i];
        if (word.find(L' ') != std::wstring::npos)
            word = L"\"" + word + L"\"";
        commandLine += (i > 1 ? L" " : L"") + word;
    }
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
            while (!line.empty() && line.back() == L' ')
                line.pop_back();
            line += L"\n";
            int bytes = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr,
                                            nullptr);
            std::string text(bytes, '\0');
            WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), &text[0], bytes, nullptr,
                                nullptr);
            DWORD written = 0;
            WriteFile(report, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        }
    }
    return static_cast<int>(code);
}
