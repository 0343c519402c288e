// Starting and ending the test programs: each in a job of its own with the
// runner's handles and error mode, its output shown as it comes, ended at
// its deadline with all it started.
#include "runner.h"

#include <stdio.h>

// How long output is still collected from programs that a finished test left
// outside its job and that keep the pipe open.
static const DWORD DRAIN_MILLISECONDS = 2000;

// Nothing where there is no list.
void ReadList(const std::wstring& path, std::vector<std::wstring>& names) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return;
    std::string bytes;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, got);
    fclose(file);
    for (const std::string& name : ListedNames(bytes))
        names.push_back(Wide(name.data(), name.size()));
}

// Shows what came through the pipe and notes skipped cases line by line.
// False once every writer has closed the pipe and nothing is left in it.
static bool Pump(Output& output, HANDLE pipe, std::string& line, std::vector<std::string>& skipped, bool& gotData) {
    gotData = false;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
            return false;
        if (available == 0)
            return true;
        char buffer[8192];
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, available < sizeof buffer ? available : sizeof buffer, &got, nullptr))
            return false;
        gotData = true;
        Emit(output, buffer, got);
        for (DWORD i = 0; i < got; ++i) {
            if (buffer[i] == '\n') {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                NoteSkipped(line, skipped);
                line.clear();
            } else {
                line += buffer[i];
            }
        }
    }
}

// Every program runs in a job of its own, so that a timeout ends it and
// everything it started, and nothing it leaves behind outlives its turn.
// Before Windows 8 a process already in a job (the runner may be started in
// one) cannot join a second one unless that job lets it break away; then it
// runs without, and a timeout ends the program alone.
static HANDLE MakeJob() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

static bool Start(const std::wstring& path,
                  const std::wstring& folder,
                  HANDLE input,
                  HANDLE output,
                  HANDLE job,
                  PROCESS_INFORMATION& process,
                  bool& inJob) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    // The error mode is inherited, so no CREATE_DEFAULT_ERROR_MODE.
    const DWORD tries[] = {CREATE_SUSPENDED, CREATE_SUSPENDED | CREATE_BREAKAWAY_FROM_JOB, CREATE_SUSPENDED};
    for (int i = job ? 0 : 2; i < 3; ++i) {
        std::wstring commandLine = L"\"" + path + L"\"";
        if (!CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, TRUE, tries[i], nullptr, folder.c_str(),
                            &startup, &process)) {
            if (i == 1)
                continue;  // the runner's own job allows no breakaway
            return false;
        }
        inJob = i < 2 && job && AssignProcessToJobObject(job, process.hProcess);
        if (inJob || i == 2) {
            ResumeThread(process.hThread);
            return true;
        }
        // Not yet started: nothing of it has run.
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return false;
}

static DWORD ProcessesIn(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr))
        return 0;
    return accounting.ActiveProcesses;
}

Run RunProgram(Output& output, const std::wstring& folder, const std::wstring& name, DWORD deadlineSeconds) {
    Run run = {Outcome::PASSED, 0, {}, false, 0};
    std::wstring path = folder + name;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        run.outcome = Outcome::MISSING;
        return run;
    }
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 65536)) {
        run.outcome = Outcome::NOT_STARTED;
        run.code = GetLastError();
        return run;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // No test reads its input; from NUL none can wait for it.
    HANDLE input =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE job = MakeJob();
    PROCESS_INFORMATION process = {};
    bool started = Start(path, folder, input, writeEnd, job, process, run.inJob);
    DWORD error = GetLastError();
    CloseHandle(writeEnd);
    if (input != INVALID_HANDLE_VALUE)
        CloseHandle(input);
    if (!started) {
        CloseHandle(readEnd);
        if (job)
            CloseHandle(job);
        run.outcome = Outcome::NOT_STARTED;
        run.code = error;
        return run;
    }
    CloseHandle(process.hThread);

    std::string line;
    bool open = true, gotData = false;
    DWORD start = GetTickCount();
    DWORD deadline = deadlineSeconds * 1000;
    for (;;) {
        if (open)
            open = Pump(output, readEnd, line, run.skipped, gotData);
        if (WaitForSingleObject(process.hProcess, gotData ? 0 : 20) == WAIT_OBJECT_0)
            break;
        if (GetTickCount() - start >= deadline) {
            run.outcome = Outcome::TIMED_OUT;
            if (run.inJob)
                TerminateJobObject(job, 1);
            else
                TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, 10000);
            break;
        }
    }
    if (run.outcome != Outcome::TIMED_OUT) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.code = code;
        if (run.code != 0)
            run.outcome = Outcome::EXIT_CODE;
        if (run.inJob) {
            run.leftRunning = ProcessesIn(job);
            if (run.leftRunning)
                TerminateJobObject(job, 1);
        }
    }
    DWORD quiet = GetTickCount();
    while (open && GetTickCount() - quiet < DRAIN_MILLISECONDS) {
        open = Pump(output, readEnd, line, run.skipped, gotData);
        if (gotData)
            quiet = GetTickCount();
        else
            Sleep(20);
    }
    if (!line.empty()) {
        NoteSkipped(line, run.skipped);
        Line(output, L"");
    }
    CloseHandle(readEnd);
    CloseHandle(process.hProcess);
    if (job)
        CloseHandle(job);
    return run;
}
