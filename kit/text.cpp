#include "text.h"

#include <windows.h>

// Measured first, so that a text of any length, NULs included, comes out
// whole.
std::string Utf8(const std::wstring& text) {
    if (text.empty())
        return std::string();
    int length = static_cast<int>(text.size());
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &bytes[0], size, nullptr, nullptr);
    return bytes;
}

std::wstring Wide(const char* bytes, size_t size) {
    if (size == 0)
        return std::wstring();
    int length = static_cast<int>(size);
    int count = MultiByteToWideChar(CP_UTF8, 0, bytes, length, nullptr, 0);
    std::wstring text(count > 0 ? count : 0, L'\0');
    if (count > 0)
        MultiByteToWideChar(CP_UTF8, 0, bytes, length, &text[0], count);
    return text;
}
