// Text between Windows' UTF-16 and the UTF-8 of result.txt and of the test
// programs' output, converted where the text leaves for a sink of the other
// form, and nowhere else. Measured first, so that a text of any length, NULs
// included, comes out whole.
#pragma once

#include <windows.h>

#include <string>

inline std::string Utf8(const std::wstring& text) {
    int length = static_cast<int>(text.size());
    int size = text.empty() ? 0 : WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &bytes[0], size, nullptr, nullptr);
    return bytes;
}

inline std::wstring Wide(const char* bytes, size_t size) {
    int length = static_cast<int>(size);
    int count = size == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, bytes, length, nullptr, 0);
    std::wstring text(count > 0 ? count : 0, L'\0');
    if (count > 0)
        MultiByteToWideChar(CP_UTF8, 0, bytes, length, &text[0], count);
    return text;
}
