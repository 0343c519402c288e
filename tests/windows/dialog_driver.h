#ifndef LPG_DIALOG_DRIVER_H
#define LPG_DIALOG_DRIVER_H

// Drives the real dialog in this process with the messages that typing,
// pasting, clicking and the keyboard produce, and records the warning boxes.
#include <windows.h>

#include <string>
#include <vector>

extern const wchar_t TOO_HOT[];
extern const wchar_t TOO_COLD[];
extern const wchar_t BAD_BUTANE[];

struct Warning {
    std::wstring text;
    std::wstring title;
    bool exclamation;
    int openBoxes;  // message boxes of this thread on screen as it came up
};

extern HWND Dialog;
extern std::vector<Warning> Warnings;

void OpenDialog();
void CloseDialog();

HWND Control(int id);
std::wstring Text(int id);
int Pos(int sliderId);
void SetText(int id, const char* text);
void TypeChar(int id, char ch);
void Type(int id, const char* text);
void Paste(int id, const char* text);
void Focus(int id);
void Calculate();
void PressKey(UINT key);
bool TakeQuitMessage(WPARAM* exitCode);

#endif
