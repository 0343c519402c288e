// What the report names first: the build the kit comes from, and whether the
// calculator beside the runner is the one it was built with, by its SHA-256
// computed here, on the tester's PC. A report on another calculator would be
// taken for one on this build's.
#include "runner.h"

#include <cstring>

#include "kit_build.h"
#include "sha256.h"

static const wchar_t CALCULATOR[] = L"lpg-density.exe";

// Empty, with the error, where the file cannot be read whole.
static std::string FileSha256(const std::wstring& path, DWORD& error) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return std::string();
    }
    Sha256 hash;
    Sha256Start(hash);
    static char buffer[65536];
    DWORD got = 0;
    bool read;
    while ((read = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0)
        Sha256Add(hash, buffer, got);
    error = read ? 0 : GetLastError();
    CloseHandle(file);
    return read ? Sha256Hex(hash) : std::string();
}

std::wstring ShowBuild(Output& output, const std::wstring& folder) {
    Line(output, L"Kit version: " + std::wstring(KIT_VERSION));
    Line(output, L"Built from commit: " + std::wstring(KIT_COMMIT));
    DWORD error = 0;
    std::string digest = FileSha256(folder + CALCULATOR, error);
    bool missing = error == ERROR_FILE_NOT_FOUND;
    if (!digest.empty())
        Line(output, L"Calculator SHA-256: " + Wide(digest.data(), digest.size()));
    else if (missing)
        Line(output, L"Calculator SHA-256: none, " + std::wstring(CALCULATOR) + L" is missing from this folder");
    else
        Line(output,
             L"Calculator SHA-256: none, " + std::wstring(CALCULATOR) + L" could not be read: " + SystemMessage(error));
    if (digest == CALCULATOR_SHA256) {
        Line(output, L"Calculator: the one this kit was built with");
        return std::wstring();
    }
    Line(output, L"Calculator: NOT the one this kit was built with, whose SHA-256 is " +
                     Wide(CALCULATOR_SHA256, std::strlen(CALCULATOR_SHA256)));
    return std::wstring(CALCULATOR) + L": " +
           (digest.empty() ? missing ? L"missing from this folder" : L"could not be read"
                           : L"not the calculator this kit was built with") +
           L"; unpack the whole zip again";
}
