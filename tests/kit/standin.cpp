// A stand-in for test programs that go wrong, for the kit's own test; never
// packed in the kit. What it does is chosen by the name it is copied under:
//   standin_crash.exe  writes through a null pointer
//   standin_illegal_instruction.exe  runs an instruction that every x86
//                      processor refuses (ud2)
//   standin_hang.exe   never ends, and starts a copy of itself that never
//                      ends either; if that copy outlives the runner's
//                      deadline (LPG_TEST_DEADLINE, which the runner passes
//                      on) by two seconds, it leaves still-running.txt
//                      beside itself
//   token_elevation.exe  prints "yes" or "no": whether its token is
//                      elevated, read straight from the token, which the
//                      runner's fact must say too (Wine 8 gives an elevated
//                      one, Wine 10 not)
//   any other name     returns -1, an ordinary exit code
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

[[noreturn]] static void OutliveTheDeadline(wchar_t* self, wchar_t* name) {
    char deadline[32] = "";
    GetEnvironmentVariableA("LPG_TEST_DEADLINE", deadline, sizeof deadline);
    Sleep((strtoul(deadline, nullptr, 10) + 2) * 1000);
    lstrcpyW(name, L"still-running.txt");
    HANDLE file = CreateFileW(self, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    for (;;)
        Sleep(INFINITE);
}

int main(int argc, char**) {
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t* name = wcsrchr(self, L'\\') + 1;
    if (wcscmp(name, L"standin_crash.exe") == 0) {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    }
    if (wcscmp(name, L"standin_illegal_instruction.exe") == 0)
        __builtin_trap();
    if (wcscmp(name, L"standin_hang.exe") == 0) {
        if (argc > 1)
            OutliveTheDeadline(self, name);
        wchar_t commandLine[MAX_PATH + 16];
        wsprintfW(commandLine, L"\"%s\" copy", self);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process;
        if (!CreateProcessW(self, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
            return 3;
        for (;;)
            Sleep(INFINITE);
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
