// What the kit's runner decides without asking Windows: the words of its
// report, the reading of its inputs, the rules for where it may run. Portable,
// so that the host tests try each rule through tables of cases.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

const unsigned long DEFAULT_DEADLINE_SECONDS = 600;
// Longest deadline whose milliseconds still fit GetTickCount's differences.
const unsigned long MAX_DEADLINE_SECONDS = 2000000;

// What the runner says to --help, one line a string.
std::vector<std::wstring> Usage();
bool AsksForHelp(const std::wstring& argument);

std::wstring Hex(uint32_t value);

unsigned long ParseSeconds(const std::wstring& text);
size_t WholeUtf8(const std::string& bytes);
std::vector<std::string> ListedNames(const std::string& bytes);
void NoteSkipped(const std::string& line, std::vector<std::string>& skipped);
// consoleInput: the runner's input is a console; processes: how many share
// it (0 where Windows cannot tell); commandLine: that of the cmd that runs
// run-tests.cmd.
bool WaitsForKey(bool consoleInput, unsigned long processes, const std::wstring& commandLine);

enum class Outcome { PASSED, MISSING, NOT_STARTED, EXIT_CODE, TIMED_OUT };

struct Run {
    Outcome outcome;
    uint32_t code;                     // the exit code, or the error of CreateProcess
    std::vector<std::string> skipped;  // GoogleTest cases that skipped themselves
    bool inJob;                        // false: on a timeout only the program itself was ended
    unsigned long leftRunning;         // processes still in its job when it ended
};

// What the reasons depend on of the PC the kit runs on.
struct Pc {
    bool olderThanKit;  // a Windows before XP SP3
    bool sse2;          // the processor has SSE2
};

// What the line of a program that could not start for a missing DLL or
// function says on Windows XP SP3 and later, before its exit code.
extern const wchar_t KIT_FAULT[];

bool OlderThanTheKit(unsigned long major, unsigned long minor, unsigned servicePack);
std::wstring Reason(const Run& run, unsigned long deadlineSeconds, const std::wstring& systemMessage, const Pc& pc);

const wchar_t* YesOrNo(bool yes);
// tokenSays: the token answered whether it is elevated (Windows Vista and
// later), with tokenIsElevated; else administrator is whether the token has
// the Administrators group.
bool Elevated(bool tokenSays, unsigned long tokenIsElevated, bool administrator);

unsigned long ScalePercent(unsigned long dpi);
bool InTemporaryCopy(const std::wstring& temp, const std::wstring& folder);
