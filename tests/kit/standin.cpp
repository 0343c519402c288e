// Stand-ins for test programs that go wrong, for the kit's own test; never
// packed in the kit. Which one is built is chosen by a definition:
//   LPG_STANDIN_CRASH      writes through a null pointer
//   LPG_STANDIN_EXIT_MINUS_ONE  returns -1, an ordinary exit code
//   LPG_STANDIN_ILLEGAL_INSTRUCTION  runs an instruction that every x86
//                          processor refuses (ud2)
//   LPG_STANDIN_HANG       never ends, and starts a copy of itself that
//                          never ends either; if that copy outlives the
//                          runner's deadline (LPG_TEST_DEADLINE, which the
//                          runner passes on) by two seconds, it leaves
//                          still-running.txt beside itself
//   LPG_STANDIN_MISSING_DLL  imports a function from a DLL of its own that
//                          the kit lacks, so that it ends before it starts,
//                          as a program does on a Windows that lacks a DLL
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#if defined(LPG_STANDIN_HANG)
namespace {

[[noreturn]] void OutliveTheDeadline() {
    char deadline[32] = "";
    GetEnvironmentVariableA("LPG_TEST_DEADLINE", deadline, sizeof deadline);
    Sleep((strtoul(deadline, nullptr, 10) + 2) * 1000);
    wchar_t path[MAX_PATH];
    DWORD size = GetModuleFileNameW(nullptr, path, MAX_PATH);
    while (size > 0 && path[size - 1] != L'\\')
        --size;
    lstrcpyW(path + size, L"still-running.txt");
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    for (;;)
        Sleep(INFINITE);
}

}  // namespace
#elif defined(LPG_STANDIN_MISSING_DLL)
extern "C" __declspec(dllimport) int StandInLibraryFunction();
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
    // What the runner gave it: the path that tells a test it runs under the
    // runner, and the error mode (before Windows Vista setting it is the way
    // to read it).
    UINT mode = SetErrorMode(0);
    SetErrorMode(mode);
    char runner[MAX_PATH * 3] = "";
    if (!GetEnvironmentVariableA("LPG_KIT_RUNNER", runner, sizeof runner))
        lstrcpyA(runner, "nobody");
    printf("stand-in started by %s, error mode 0x%04X\n", runner, mode);
    fflush(stdout);
#if defined(LPG_STANDIN_CRASH)
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    return 0;
#elif defined(LPG_STANDIN_EXIT_MINUS_ONE)
    return -1;
#elif defined(LPG_STANDIN_ILLEGAL_INSTRUCTION)
    __builtin_trap();
#elif defined(LPG_STANDIN_HANG)
    if (argc > 1)
        OutliveTheDeadline();
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t commandLine[MAX_PATH + 16];
    wsprintfW(commandLine, L"\"%s\" copy", self);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(self, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        printf("could not start its copy: error %lu\n", GetLastError());
        return 3;
    }
    for (;;)
        Sleep(INFINITE);
#elif defined(LPG_STANDIN_MISSING_DLL)
    return StandInLibraryFunction();
#else
#error which stand-in: LPG_STANDIN_CRASH, LPG_STANDIN_EXIT_MINUS_ONE, LPG_STANDIN_ILLEGAL_INSTRUCTION, \
    LPG_STANDIN_HANG or LPG_STANDIN_MISSING_DLL
#endif
}
