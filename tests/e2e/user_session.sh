#!/usr/bin/env bash
# A user at the keyboard and the mouse: xdotool types and clicks through the X
# server into the real program, and the inspector reads back what the window
# shows. Needs DISPLAY and the Wine environment that ./lpg test sets up; runs
# under whatever locale it is given.
#
# usage: user_session.sh lpg-density.exe inspect.exe resource_ids.h
set -u

PROGRAM=$1
INSPECTOR=$2
IDS=$3
PASSED=0
FAILED=0
. "$(dirname "$0")/../../tools/calculator.sh"
STATE=$WORK/state

# The controls' ids as the program's own header defines them (set -u ends the
# session at the first one it lacks); the two buttons' are the platform's IDOK
# and IDCANCEL, which no header of ours holds.
IDOK=1 IDCANCEL=2
while read -r name value; do
    printf -v "$name" '%s' "$value"
done < <(sed -n 's/^#define \(IDC_[A-Z_]*\) \([0-9][0-9]*\)$/\1 \2/p' "$IDS")

read_state() { inspect state >"$STATE"; }
value() { grep -m1 "^$1=" "$STATE" | cut -d= -f2-; }

pass() { PASSED=$((PASSED + 1)); }
fail() {
    FAILED=$((FAILED + 1))
    echo "FAIL: $*"
    sed 's/^/    /' "$STATE"
}

# The window answers input a moment after the X server delivers it: poll,
# with a deadline, until a shell condition on the state holds.
wait_for() {
    for _ in $(seq 60); do
        read_state
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}

expect() {
    local what=$1 key=$2 want=$3
    # shellcheck disable=SC2016 # wait_for evaluates it, with these locals
    wait_for '[ "$(value "$key")" = "$want" ]' && { pass; return; }
    fail "$what: $key is '$(value "$key")', expected '$want'"
}

# A click on a control by its id, or on the caption's close box.
click() {
    local x y
    read -r x y < <(inspect where "$1")
    xdotool mousemove "$x" "$y" click 1
}
type_text() { xdotool type --delay 100 -- "$1"; }
clear_box() {
    click "$1"
    xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
}

start_program() {
    start_calculator || { : >"$STATE"; fail "the program did not start"; return; }
    expect "started" focus $IDOK
    expect "started" active 1  # the desktop has made it the active window
}

# Waits for the program to end and checks its exit code.
expect_exit() {
    local what=$1 code
    for _ in $(seq 100); do
        kill -0 "$LAUNCHER" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$LAUNCHER" 2>/dev/null; then
        : >"$STATE"
        fail "$what: the program is still running"
        end_calculator
        wait "$LAUNCHER"
        return
    fi
    wait "$LAUNCHER"
    code=$?
    PID=
    if [ "$code" -eq 0 ]; then pass; else : >"$STATE"; fail "$what: exit code $code"; fi
}

# Drags a slider's thumb by steps of DX pixels: during the drag the box must
# show what the slider shows, and after the release the final position.
drag() {
    local what=$1 slider=$2 box_key=$3 slider_key=$4 dx=$5 tx ty start mid final
    read -r tx ty < <(inspect where thumb "$slider")
    read_state
    start=$(value "$slider_key")
    xdotool mousemove "$tx" "$ty" mousedown 1
    # shellcheck disable=SC2016 # wait_for evaluates each condition itself
    wait_for '[ "$(value capture)" = '"$slider"' ]' || fail "$what: the press on the thumb did not reach the slider"
    xdotool mousemove $((tx + dx)) "$ty"
    # shellcheck disable=SC2016
    if wait_for '[ "$(value '"$slider_key"')" -gt '"$start"' ] && [ "$(value '"$box_key"')" = "$(value '"$slider_key"')" ]'; then
        pass
    else
        fail "$what, mid-drag: the box does not follow the slider from $start"
    fi
    mid=$(value "$slider_key")
    xdotool mousemove $((tx + 2 * dx)) "$ty"
    # shellcheck disable=SC2016
    if wait_for '[ "$(value '"$slider_key"')" -gt '"$mid"' ]'; then
        pass
    else
        fail "$what: the slider did not move on from $mid"
    fi
    xdotool mouseup 1
    final=$(value "$slider_key")
    expect "$what, after the release" "$box_key" "$final"
}

SEASONAL=(0 -20 -20 -15 -5 15 25 25 20 15 5 0 -15)

echo "-- start values"
start_program
month=$(date +%-m)
expect "start" temperature "${SEASONAL[$month]}"
expect "start" temperature_slider "${SEASONAL[$month]}"
expect "start" butane 60
expect "start" butane_slider 60
expect "start" density ""
expect "start" caption "Расчёт плотности смеси ПРОПАН-БУТАН"
expect "start" labels "Температура:;Cодержание БУТАНА  в смеси:;Расчитанная плотность:;град.;кг/ м.куб."
expect "start" buttons "Расчитать;Выход"

echo "-- typing -5 into the temperature box"
clear_box "$IDC_TEMPERATURE"
type_text "7"
expect "after 7" temperature_slider 7
xdotool key shift+Home
type_text "-"  # replaces the selected 7
expect "after -" temperature "-"
expect "after -" temperature_slider 0
type_text "5"
expect "after -5" temperature_slider -5
expect "after -5" temperature -5

echo "-- typing 45: too hot"
clear_box "$IDC_TEMPERATURE"
type_text "4"
expect "after 4" temperature_slider 4
type_text "5"
expect "after 45" warning "Слишком жарко!"
expect "after 45" warning_title ""
expect "after 45" warning_buttons 1
expect "after 45" warnings 1
expect "while the warning is up" temperature 45
xdotool key Return
expect "warning dismissed" warnings 0
expect "after 45" temperature 40
expect "after 45" temperature_slider 40

echo "-- typing -45: too cold"
clear_box "$IDC_TEMPERATURE"
type_text "-4"
expect "after -4" temperature_slider -4
type_text "5"
expect "after -45" warning "Слишком холодно!"
xdotool key Return
expect "after -45" temperature -40
expect "after -45" temperature_slider -40

echo "-- typing 150 into the butane box, then 51 over the bound"
clear_box "$IDC_BUTANE"
expect "emptied butane box" butane_slider 0
type_text "15"
expect "after 15" butane_slider 15
type_text "0"
expect "after 150" warning "Неправильное содержание пропана!"
xdotool key Return
expect "after 150" butane 100
expect "after 150" butane_slider 100
type_text "51"
expect "51 typed over the bound" butane 51
expect "51 typed over the bound" butane_slider 51
type_text "x-"
xdotool key BackSpace  # once this has come through, so have the letters before it
expect "letters in the butane box are refused" butane 5

echo "-- letters in the temperature box count as 0"
clear_box "$IDC_TEMPERATURE"
type_text "abc"
expect "letters" temperature abc
expect "letters" temperature_slider 0
clear_box "$IDC_BUTANE"
type_text "100"
click $IDOK
expect "0 C, 100 %" density 600

echo "-- dragging the sliders"
clear_box "$IDC_TEMPERATURE"
type_text "0"
expect "before the drag" temperature_slider 0
drag "temperature slider" "$IDC_TEMPERATURE_SLIDER" temperature temperature_slider 40
clear_box "$IDC_BUTANE"
type_text "10"
expect "before the drag" butane_slider 10
drag "butane slider" "$IDC_BUTANE_SLIDER" butane butane_slider 40

echo "-- calculating: the button and Enter"
clear_box "$IDC_TEMPERATURE"
type_text "15"
clear_box "$IDC_BUTANE"
type_text "60"
click $IDOK
expect "15 C, 60 %" density 553
clear_box "$IDC_TEMPERATURE"
type_text "25"
click "$IDC_BUTANE"
xdotool key Return
expect "Enter in the butane box, 25 C, 60 %" density 540
expect "Enter in the butane box" focus "$IDC_BUTANE"

echo "-- Esc closes"
xdotool key Escape
expect_exit "Esc"

echo "-- Alt+F4 closes"
start_program
xdotool key alt+F4
expect_exit "Alt+F4"

echo "-- the close box closes"
start_program
click close
expect_exit "close box"

echo "-- Exit closes"
start_program
click $IDCANCEL
expect_exit "Exit button"

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
