# Sourced by the scripts that use the real program through the X server.
# start_calculator PROGRAM INSPECTOR WORKDIR starts it through the inspector,
# which knows the process and hands on its exit code; it sets PID (the
# program's process, for the inspector) and LAUNCHER (the shell's job, whose
# exit code is the program's), and fails when the program does not start.
# end_calculator ends a program still running, whatever state it is in.

start_calculator() {
    local program=$1 inspector=$2 work=$3 i
    : >"$work/pid"
    wine "$inspector" run "$program" >"$work/pid" 2>/dev/null &
    LAUNCHER=$!
    PID=
    for i in $(seq 100); do
        PID=$(tr -d '\r' <"$work/pid" | head -n1)
        [ -n "$PID" ] && return 0
        sleep 0.1
    done
    return 1
}

end_calculator() {
    local inspector=$1
    [ -n "${PID:-}" ] && wine "$inspector" "$PID" kill >/dev/null 2>&1
    PID=
}
