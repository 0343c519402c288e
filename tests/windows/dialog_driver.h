#ifndef LPG_DIALOG_DRIVER_H
#define LPG_DIALOG_DRIVER_H

// Drives the real dialog in this process with the messages that typing,
// pasting, clicking and the keyboard produce, and records the warning boxes.
// Message boxes are told by the dialog manager's class and their owner; one
// that is not the calculator's, or that does not close, fails the test.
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
    int buttons;               // push buttons on the box
    int openBoxes;             // boxes of this thread open as it came up, itself included
    std::wstring temperature;  // what the three boxes held while it was up
    std::wstring butane;
    std::wstring density;
};

extern HWND Dialog;
extern std::vector<Warning> Warnings;
// How long any box may stay open before it is ended and the test fails.
extern DWORD BoxDeadline;

void OpenDialog();
void CloseDialog();

HWND Control(int id);
std::wstring Text(int id);
int Pos(int sliderId);
void SetText(int id, const wchar_t* text);
void TypeChar(int id, wchar_t ch);
void Type(int id, const wchar_t* text);
void TypeAtCaret(int id, const wchar_t* text);
void Paste(int id, const wchar_t* text);
void Focus(int id);
void Calculate();
void PressKey(UINT key);
bool TakeQuitMessage(WPARAM* exitCode);
int LocalMonth();

#endif
