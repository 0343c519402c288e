// Prints "yes" or "no": whether this process's token is elevated, read
// straight from the token. Which of the two Wine gives depends on its
// version, so the kit's test holds the runner's Elevated fact to what this
// program, started the same way in the same prefix, reads.
#include <windows.h>

#include <stdio.h>

int main() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return 2;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    BOOL read = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
    CloseHandle(token);
    if (!read)
        return 2;
    puts(elevation.TokenIsElevated ? "yes" : "no");
    return 0;
}
