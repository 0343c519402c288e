# shellcheck shell=bash
# Sourced by the scripts that use the real program through the X server, after
# they set PROGRAM (lpg-density.exe) and INSPECTOR (inspect.exe). It makes a
# work folder, WORK, removed with any calculator still running when the
# script ends.
#
# start_calculator   starts the program through the inspector, which knows
#                    the process and hands on its exit code; sets PID (the
#                    program's process, for the inspector) and LAUNCHER (the
#                    shell's job, whose exit code is the program's); fails
#                    when the program does not start
# inspect WORD...    asks the inspector about the running program's window
# end_calculator     ends a program still running, whatever state it is in

WORK=$(mktemp -d)
PID=
LAUNCHER=

start_calculator() {
    : >"$WORK/pid"
    wine "$INSPECTOR" run "$PROGRAM" >"$WORK/pid" 2>/dev/null &
    # shellcheck disable=SC2034 # read by the scripts that source this file
    LAUNCHER=$!
    PID=
    for _ in $(seq 100); do
        PID=$(tr -d '\r' <"$WORK/pid" | head -n1)
        [ -n "$PID" ] && return 0
        sleep 0.1
    done
    return 1
}

inspect() { wine "$INSPECTOR" "$PID" "$@" 2>/dev/null | tr -d '\r'; }

end_calculator() {
    [ -n "${PID:-}" ] && wine taskkill /f /pid "$PID" >/dev/null 2>&1
    PID=
}

trap 'end_calculator; rm -rf "$WORK"' EXIT
