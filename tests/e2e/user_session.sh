#!/usr/bin/env bash
# A user at the keyboard and the mouse: xdotool types and clicks through the X
# server into the real program, and the inspector reads back what the window
# shows. Needs DISPLAY and the Wine environment that ./lpg test sets up.
#
# usage: user_session.sh lpg-density.exe inspect.exe
set -u

PROGRAM=$1
INSPECTOR=$2
STATE=$(mktemp)
PASSED=0
FAILED=0
trap 'rm -f "$STATE"' EXIT

IDOK=1 IDCANCEL=2 IDC_TEMPERATURE=1000 IDC_BUTANE=1001 IDC_TEMPERATURE_SLIDER=1028

inspect() { wine "$INSPECTOR" "$@" 2>/dev/null | tr -d '\r'; }
read_state() { inspect state >"$STATE"; }
value() { grep -m1 "^$1=" "$STATE" | cut -d= -f2-; }

pass() { PASSED=$((PASSED + 1)); }
fail() {
    FAILED=$((FAILED + 1))
    echo "FAIL: $*"
    sed 's/^/    /' "$STATE"
}

# The window answers input a moment after the X server delivers it: poll.
expect() {
    local what=$1 key=$2 want=$3 i
    for i in $(seq 40); do
        read_state
        [ "$(value "$key")" = "$want" ] && { pass; return; }
        sleep 0.15
    done
    fail "$what: $key is '$(value "$key")', expected '$want'"
}

# For what must not change, poll briefly and compare once.
expect_still() {
    local what=$1 key=$2 want=$3
    sleep 0.5
    read_state
    if [ "$(value "$key")" = "$want" ]; then pass; else fail "$what: $key is '$(value "$key")', expected '$want'"; fi
}

click_at() { xdotool mousemove "$1" "$2" click 1; }
click() { click_at $(inspect where "$1"); }
type_text() {
    local ch
    for ((i = 0; i < ${#1}; i++)); do
        ch=${1:i:1}
        xdotool type -- "$ch"
    done
}
clear_box() {
    click "$1"
    xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
}

start_program() {
    wine "$PROGRAM" &
    PROGRAM_PID=$!
    inspect state >/dev/null || fail "the window did not appear"
    expect "started" focus $IDOK
    sleep 0.5  # until the desktop has made the new window the active one
}

# Waits for the program to end and checks its exit code.
expect_exit() {
    local what=$1 i code
    for i in $(seq 100); do
        kill -0 "$PROGRAM_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$PROGRAM_PID" 2>/dev/null; then
        : >"$STATE"
        fail "$what: the program is still running"
        kill "$PROGRAM_PID"
        return
    fi
    wait "$PROGRAM_PID"
    code=$?
    if [ "$code" -eq 0 ]; then pass; else : >"$STATE"; fail "$what: exit code $code"; fi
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
expect "start" focus $IDOK

echo "-- typing -5 into the temperature box"
clear_box $IDC_TEMPERATURE
expect "emptied box" temperature ""
type_text "-"
expect "after -" temperature_slider 0
type_text "5"
expect "after -5" temperature_slider -5
expect "after -5" temperature -5

echo "-- typing 45: too hot"
clear_box $IDC_TEMPERATURE
type_text "4"
expect "after 4" temperature_slider 4
type_text "5"
expect "after 45" warning "Слишком жарко!"
expect "after 45" warning_title ""
expect "after 45" warnings 1
xdotool key Return
expect "warning dismissed" warnings 0
expect "after 45" temperature 40
expect "after 45" temperature_slider 40

echo "-- typing -45: too cold"
clear_box $IDC_TEMPERATURE
type_text "-4"
expect "after -4" temperature_slider -4
type_text "5"
expect "after -45" warning "Слишком холодно!"
xdotool key Return
expect "after -45" temperature -40
expect "after -45" temperature_slider -40

echo "-- typing 150 into the butane box"
clear_box $IDC_BUTANE
expect "emptied butane box" butane_slider 0
type_text "15"
expect "after 15" butane_slider 15
type_text "0"
expect "after 150" warning "Неправильное содержание пропана!"
xdotool key Return
expect "after 150" butane 100
expect "after 150" butane_slider 100
type_text "x-"
expect_still "letters in the butane box" butane 100

echo "-- letters in the temperature box count as 0"
clear_box $IDC_TEMPERATURE
type_text "abc"
expect "letters" temperature abc
expect "letters" temperature_slider 0
click $IDOK
expect "0 C, 100 %" density 600

echo "-- dragging the temperature slider"
read -r tx ty < <(inspect where thumb $IDC_TEMPERATURE_SLIDER)
xdotool mousemove "$tx" "$ty" mousedown 1
sleep 0.3
xdotool mousemove $((tx + 40)) "$ty"
sleep 0.5
read_state
mid=$(value temperature_slider)
if [ "$mid" -gt 0 ] && [ "$(value temperature)" = "$mid" ]; then pass; else fail "mid-drag: the box does not follow the slider"; fi
xdotool mousemove $((tx + 80)) "$ty"
sleep 0.3
xdotool mouseup 1
read_state
final=$(value temperature_slider)
if [ "$final" -gt "$mid" ]; then pass; else fail "drag: the slider did not move on ($mid, then $final)"; fi
expect "after the drag" temperature "$final"

echo "-- calculating: the button and Enter"
clear_box $IDC_TEMPERATURE
type_text "15"
clear_box $IDC_BUTANE
type_text "60"
click $IDOK
expect "15 C, 60 %" density 553
clear_box $IDC_TEMPERATURE
type_text "25"
click $IDC_BUTANE
xdotool key Return
expect "Enter in the butane box, 25 C, 60 %" density 540
expect "Enter in the butane box" focus $IDC_BUTANE

echo "-- Esc closes"
xdotool key Escape
expect_exit "Esc"

echo "-- Alt+F4 closes"
start_program
xdotool key alt+F4
expect_exit "Alt+F4"

echo "-- the close box closes"
start_program
click_at $(inspect where close)
expect_exit "close box"

echo "-- Exit closes"
start_program
click $IDCANCEL
expect_exit "Exit button"

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
