// Start-up and peak memory of the real program under the platform, 15 starts
// alternately with the bare template's, and 300 calculation round trips.
// Prints one row a measurement: its name, unit and every value, separated by
// tabs, for bench_report.py.
//
// usage: window_bench lpg-density.exe bare_dialog.exe
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "program_window.h"
#include "resource_ids.h"

namespace {

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Running {
    PROCESS_INFORMATION process;
    HWND window;
};

// Starts a program and returns once its window is on screen, with the start
// values in place where the program sets any.
bool Start(const std::wstring& program, bool withStartValues, Running* running, double* seconds) {
    double start = Now();
    if (!StartProgram(program, L"", &running->process))
        return false;
    HWND window = nullptr;
    while (Now() - start < 30) {
        window = FindProgramWindow(running->process.dwProcessId);
        if (window) {
            wchar_t text[8] = L"";
            SendMessageW(GetDlgItem(window, IDC_BUTANE), WM_GETTEXT, 8, reinterpret_cast<LPARAM>(text));
            if (!withStartValues || text[0])
                break;
        }
        Sleep(1);
    }
    *seconds = Now() - start;
    running->window = window;
    return window != nullptr;
}

double PeakMemory(const Running& running) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(running.process.hProcess, &counters, sizeof counters);
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

void Stop(Running* running) {
    TerminateProcess(running->process.hProcess, 0);
    WaitForSingleObject(running->process.hProcess, 10000);
    CloseHandle(running->process.hProcess);
    CloseHandle(running->process.hThread);
}

void Row(const char* name, const std::vector<double>& values, const char* unit) {
    std::printf("%s\t%s", name, unit);
    for (double value : values)
        std::printf("\t%.6g", value);
    std::printf("\n");
}

// "Calculate" clicked, until the result is in its box. The click goes as the
// button reports it to its dialog: BM_CLICK is documented to fail on a
// dialog that is not the active window.
std::vector<double> RoundTrips(const Running& running, int count) {
    HWND button = GetDlgItem(running.window, IDOK);
    HWND result = GetDlgItem(running.window, IDC_DENSITY);
    std::vector<double> times;
    for (int i = 0; i < count; i++) {
        SendMessageW(result, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        double start = Now();
        SendMessageW(running.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        wchar_t text[16] = L"";
        while (!text[0] && Now() - start < 5)
            SendMessageW(result, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text));
        times.push_back((Now() - start) * 1e6);
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    std::wstring program = WindowsPath(argv[1]), bare = WindowsPath(argv[2]);

    std::vector<double> programStart, bareStart, ratio, programMemory, bareMemory;
    for (int i = 0; i < 15; i++) {
        Running a, b;
        double ta, tb;
        if (!Start(program, true, &a, &ta) || !Start(bare, false, &b, &tb)) {
            std::fprintf(stderr, "window_bench: a window did not appear\n");
            return 1;
        }
        Sleep(200);  // settled, so that the peak includes the first paint
        programStart.push_back(ta * 1e3);
        bareStart.push_back(tb * 1e3);
        ratio.push_back(ta / tb);
        programMemory.push_back(PeakMemory(a));
        bareMemory.push_back(PeakMemory(b));
        Stop(&a);
        Stop(&b);
    }
    Row("start-up, lpg-density.exe", programStart, "ms");
    Row("start-up, bare template", bareStart, "ms");
    Row("start-up ratio, program / bare", ratio, "x");

    Running running;
    double ignored;
    if (!Start(program, true, &running, &ignored))
        return 1;
    Row("calculation round trip", RoundTrips(running, 300), "us");
    Stop(&running);

    Row("peak memory, lpg-density.exe", programMemory, "MiB");
    Row("peak memory, bare template", bareMemory, "MiB");
    return 0;
}
