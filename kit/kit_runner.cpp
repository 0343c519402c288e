// The self-test kit's runner, started by run-tests.cmd: what it does is its
// usage, Usage() in runner_rules.cpp. Before the first test it names the
// build (build.cpp) and what the results depend on (facts.cpp).
//
// LPG_KIT_CMDLINE, set by run-tests.cmd, is the command line of the cmd that
// runs it, to tell a double-click from a prompt. The programs find the
// deadline in force under LPG_TEST_DEADLINE, and LPG_KIT_RUNNER, this
// program's path: they were started by the runner, with its error mode.
//
// It starts on Windows XP SP3 and later: what it wants of a later Windows is
// looked up at run time (lookup.h), and it does without. Its rooms are named
// in runner.h; here is the run itself.
#include "runner.h"

static const wchar_t LIST_NAME[] = L"test-programs.txt";
static const wchar_t RESULT_NAME[] = L"result.txt";

// The longest path Windows has, so that one call reads it whole.
static std::wstring ThisProgram() {
    static wchar_t path[32768];
    DWORD size = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
    return std::wstring(path, size < sizeof path / sizeof path[0] ? size : 0);
}

// A path in its long form, in which the temporary folder and this one
// compare: the temporary folder may be named by its short name. Its case is
// kept, since 7-Zip's names are told by theirs.
static std::wstring LongPath(const std::wstring& path) {
    wchar_t buffer[4096];
    DWORD size = GetLongPathNameW(path.c_str(), buffer, sizeof buffer / sizeof buffer[0]);
    return size == 0 || size >= sizeof buffer / sizeof buffer[0] ? path : std::wstring(buffer, size);
}

// Whether this is a temporary copy of the zip's files (InTemporaryCopy), in
// the temporary folder the archivers ask for: GetTempPath's, from TMP before
// TEMP, which ends with a backslash, as its long form does.
static bool InsideZip(const std::wstring& folder) {
    wchar_t temp[MAX_PATH + 1];
    DWORD size = GetTempPathW(MAX_PATH + 1, temp);
    if (size == 0 || size > MAX_PATH)
        return false;
    return InTemporaryCopy(LongPath(temp), LongPath(folder));
}

static DWORD Deadline(Output& output) {
    std::wstring text = Environment(L"LPG_TEST_DEADLINE");
    if (text.empty())
        return DEFAULT_DEADLINE_SECONDS;
    DWORD seconds = ParseSeconds(text);
    if (seconds != 0)
        return seconds;
    Line(output, L"LPG_TEST_DEADLINE=" + text + L" is not a number of seconds from 1 to " +
                     std::to_wstring(MAX_DEADLINE_SECONDS) + L"; the default is used.");
    return DEFAULT_DEADLINE_SECONDS;
}

int wmain(int argc, wchar_t** argv) {
    // Before any program starts: a crash ends the program without the
    // system's error box, a DLL or function the loader misses ends it
    // without one either, and a missing disk or file asks nobody. Every
    // program started from here inherits this mode, and so does what they
    // start.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);

    // The programs get their handles from here alone: none of them, nor what
    // they leave running, holds open the output that started the runner.
    const DWORD standard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (DWORD which : standard)
        SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);

    Output output = StandardOutput();
    for (int i = 1; i < argc; ++i) {
        if (AsksForHelp(argv[i])) {
            for (const std::wstring& line : Usage())
                Line(output, line);
            return 0;
        }
    }

    std::wstring self = ThisProgram();
    std::wstring folder = self.substr(0, self.find_last_of(L'\\') + 1);
    if (InsideZip(folder)) {
        Line(output, L"This is a folder inside the zip: " + folder);
        Line(output, L"It is a temporary copy, which Explorer, 7-Zip or WinRAR deletes with result.txt.");
        Line(output, L"Unpack the whole zip first (right-click it, \"Extract All...\"; in 7-Zip or WinRAR");
        Line(output, L"\"Extract to\"), then start run-tests.cmd in the unpacked folder.");
        WaitForKey(output);
        return 2;
    }

    std::wstring resultPath = folder + RESULT_NAME;
    DWORD resultError = OpenResult(output, resultPath);

    std::wstring notTheKitsCalculator = ShowBuild(output, folder);
    OSVERSIONINFOEXW version = RunningWindows();
    Pc pc = ThisPc(version);
    ShowFacts(output, version, pc);
    Line(output, L"");
    Line(output, L"lpg-density self-test in " + folder);
    if (resultError)
        Line(output,
             L"result.txt could not be written: " + SystemMessage(resultError) + L". Copy this window's text instead.");
    else
        Line(output, L"The whole output also goes to " + resultPath + L" (UTF-8).");

    DWORD deadlineSeconds = Deadline(output);
    Line(output, L"Deadline per program: " + std::to_wstring(deadlineSeconds) + L" s.");
    SetEnvironmentVariableW(L"LPG_TEST_DEADLINE", std::to_wstring(deadlineSeconds).c_str());
    SetEnvironmentVariableW(L"LPG_KIT_RUNNER", self.c_str());

    std::vector<std::wstring> names;
    std::vector<std::wstring> failures;
    if (!notTheKitsCalculator.empty())
        failures.push_back(notTheKitsCalculator);
    unsigned long passed = 0;
    for (int i = 1; i < argc; ++i) {
        std::wstring name = argv[i];
        if (name.find(L'.') == std::wstring::npos)
            name += L".exe";
        names.push_back(name);
    }
    if (argc < 2)
        ReadList(folder + LIST_NAME, names);
    if (names.empty())
        failures.push_back(std::wstring(LIST_NAME) + L": missing, or names no program; unpack the whole zip again");

    std::vector<std::wstring> skipped;
    for (const std::wstring& name : names) {
        Line(output, L"");
        Line(output, L"==== " + name);
        Run run = RunProgram(output, folder, name, deadlineSeconds);
        std::wstring reason = Reason(run, deadlineSeconds, SystemMessage(run.code), pc);
        std::wstring notes;
        if (!run.skipped.empty())
            notes += L", " + std::to_wstring(run.skipped.size()) + L" skipped";
        if (run.leftRunning)
            notes += L"; it left " + std::to_wstring(run.leftRunning) + L" process(es) running, which were ended";
        if (run.outcome == Outcome::TIMED_OUT)
            notes += run.inJob ? L"; it and every program it started were ended"
                               : L"; it was ended, but what it started could not be (no job of its own)";
        if (run.outcome == Outcome::PASSED) {
            ++passed;
            Line(output, L"==== " + name + L" passed" + notes);
        } else {
            failures.push_back(name + L": " + reason);
            Line(output, L"==== " + name + L" FAILED: " + reason + notes);
        }
        for (const std::string& test : run.skipped)
            skipped.push_back(name + L": " + Wide(test.data(), test.size()));
    }

    Line(output, L"");
    for (const std::wstring& failure : failures)
        Line(output, L"FAILED  " + failure);
    for (const std::wstring& test : skipped)
        Line(output, L"SKIPPED " + test);
    Line(output, std::to_wstring(passed) + L" passed, " + std::to_wstring(failures.size()) + L" failed");
    CloseResult(output);
    WaitForKey(output);
    return failures.empty() ? 0 : 1;
}
