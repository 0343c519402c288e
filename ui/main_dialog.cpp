#include "main_dialog.h"

#include <commctrl.h>

#include <climits>
#include <cstdlib>

#include "density_model.h"
#include "input_rules.h"
#include "resource_ids.h"

HINSTANCE Instance;
HWND TemperatureSlider;
HWND ButaneSlider;

// Reads a box as the platform does, except that a number too long for an int
// counts as the largest or smallest int instead of as "no number", so that the
// limit checks catch a pasted 99999999999.
static int ReadBoxNumber(HWND dialog, int id) {
    BOOL translated = FALSE;
    int value = static_cast<int>(GetDlgItemInt(dialog, id, &translated, TRUE));
    if (translated)
        return value;
    int size = GetWindowTextLengthA(GetDlgItem(dialog, id)) + 1;
    char* text = static_cast<char*>(std::malloc(size));
    if (!text)
        return 0;
    GetDlgItemTextA(dialog, id, text, size);
    int direction = OverflowDirection(text);
    std::free(text);
    return direction > 0 ? INT_MAX : direction < 0 ? INT_MIN : 0;
}

static void Warn(HWND dialog, const char* text) {
    MessageBoxA(dialog, text, "", MB_OK | MB_ICONEXCLAMATION);
}

static void SetSliderPos(HWND slider, int pos) {
    SendMessageA(slider, TBM_SETPOS, TRUE, pos);
}

static void OnInitDialog(HWND dialog) {
    HICON icon = LoadIconA(Instance, MAKEINTRESOURCEA(IDI_FLAME));
    SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

    TemperatureSlider = GetDlgItem(dialog, IDC_TEMPERATURE_SLIDER);
    ButaneSlider = GetDlgItem(dialog, IDC_BUTANE_SLIDER);
    int month = CurrentMonth();
    SendMessageA(TemperatureSlider, TBM_SETRANGE, TRUE, MAKELPARAM(TEMPERATURE_MIN, TEMPERATURE_MAX));
    SendMessageA(ButaneSlider, TBM_SETRANGE, TRUE, MAKELPARAM(BUTANE_MIN, BUTANE_MAX));

    int temperature = SeasonalTemperature(month);
    SetSliderPos(TemperatureSlider, temperature);
    SetSliderPos(ButaneSlider, DEFAULT_BUTANE);
    // Each write runs the box's handler nested, which sets the slider again.
    SetDlgItemInt(dialog, IDC_TEMPERATURE, temperature, TRUE);
    SetDlgItemInt(dialog, IDC_BUTANE, DEFAULT_BUTANE, TRUE);
}

// Writing the bound into the box sends a new EN_CHANGE; its nested run of this
// handler finds the bound inside the limits and moves the slider.
static void OnTemperatureBox(HWND dialog, WORD code) {
    if (code != EN_CHANGE)
        return;
    int temperature = ReadBoxNumber(dialog, IDC_TEMPERATURE);
    int bound;
    const char* warning = CheckTemperature(temperature, &bound);
    if (warning) {
        Warn(dialog, warning);
        SetDlgItemInt(dialog, IDC_TEMPERATURE, bound, TRUE);
        return;
    }
    SetSliderPos(TemperatureSlider, temperature);
}

// Unlike the temperature box, the slider follows this box on every
// notification, focus changes included.
static void OnButaneBox(HWND dialog, WORD code) {
    if (code == EN_CHANGE) {
        int bound;
        const char* warning = CheckButane(ReadBoxNumber(dialog, IDC_BUTANE), &bound);
        if (warning) {
            Warn(dialog, warning);
            SetDlgItemInt(dialog, IDC_BUTANE, bound, TRUE);
        }
    }
    SetSliderPos(ButaneSlider, static_cast<int>(GetDlgItemInt(dialog, IDC_BUTANE, nullptr, FALSE)));
}

// The box follows its slider on every scroll code, so that what the slider
// shows is always what a calculation uses.
static BOOL OnSlider(HWND dialog, HWND slider) {
    int box;
    if (slider == TemperatureSlider)
        box = IDC_TEMPERATURE;
    else if (slider == ButaneSlider)
        box = IDC_BUTANE;
    else
        return FALSE;
    int pos = static_cast<int>(SendMessageA(slider, TBM_GETPOS, 0, 0));
    SetDlgItemInt(dialog, box, pos, TRUE);
    return TRUE;
}

// The boxes, not the sliders, are what the calculation reads; they are not
// checked again here, and a box without a number counts as 0.
BOOL CalculateDensity(HWND dialog) {
    int temperature = static_cast<int>(GetDlgItemInt(dialog, IDC_TEMPERATURE, nullptr, TRUE));
    UINT butane = GetDlgItemInt(dialog, IDC_BUTANE, nullptr, FALSE);
    double density = MixtureDensity(temperature, butane / 100.0);
    SetDlgItemInt(dialog, IDC_DENSITY, static_cast<UINT>(density), FALSE);
    return TRUE;
}

INT_PTR CALLBACK MainDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(dialog);
            return TRUE;

        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    return CalculateDensity(dialog);
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    DestroyWindow(dialog);
                    return TRUE;
                case IDC_TEMPERATURE:
                    OnTemperatureBox(dialog, HIWORD(wParam));
                    return TRUE;
                case IDC_BUTANE:
                    OnButaneBox(dialog, HIWORD(wParam));
                    return TRUE;
            }
            return TRUE;

        case WM_HSCROLL:
            return OnSlider(dialog, reinterpret_cast<HWND>(lParam));

        case WM_CLOSE:
            DestroyWindow(dialog);
            return TRUE;

        case WM_DESTROY:
            PostQuitMessage(0);
            return TRUE;
    }
    return FALSE;
}
