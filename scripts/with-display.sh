#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) of its own, which ends with the command.
# The tests move the pointer and raise windows: on the desktop in use they would take the
# user's mouse, and a touch of the mouse would fail them. CORVANE_USE_CURRENT_DISPLAY=1 runs
# the command on $DISPLAY instead (to watch a test, say).
set -euo pipefail

if [ "${CORVANE_USE_CURRENT_DISPLAY:-0}" = 1 ]; then
    if [ -z "${DISPLAY:-}" ]; then
        echo "with-display.sh: CORVANE_USE_CURRENT_DISPLAY=1 but DISPLAY is not set" >&2
        exit 2
    fi
    exec "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-x.XXXXXX")
server=""

cleanup()
{
    if [ -n "${manager:-}" ]; then
        kill "$manager" 2>/dev/null || true
        wait "$manager" 2>/dev/null || true
    fi
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Several of these run at once (one per test): a display number taken by another server
# makes Xvfb fail at once on its lock file, and the next number is tried.
cookie=$(mcookie)
first=$(( 100 + RANDOM % 800 ))
started=0

for attempt in $(seq 0 99); do
    number=$(( (first + attempt) % 900 + 100 ))
    auth="$work/auth-$number"
    ready="$work/ready-$number"
    xauth -q -f "$auth" add ":$number" . "$cookie" 2>/dev/null
    : > "$ready"

    # -displayfd writes the number once the server takes connections; nothing here draws with
    # OpenGL, and GLX alone takes seconds to start on a busy machine. The server and the
    # command die with this script, should it be killed before it can stop them (a time-out).
    setpriv --pdeathsig KILL Xvfb ":$number" -displayfd 3 -auth "$auth" -screen 0 1920x1080x24 -nolisten tcp -extension GLX \
        3>"$ready" 2>"$work/xvfb-$number.log" &
    server=$!

    for _ in $(seq 1 600); do
        if [ -s "$ready" ]; then
            started=1
            break
        fi
        kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done

    [ "$started" = 1 ] && break

    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
done

if [ "$started" != 1 ]; then
    echo "with-display.sh: no private X server could be started" >&2
    cat "$work"/xvfb-*.log >&2 2>/dev/null || true
    exit 1
fi

# The users run the program under a window manager, which places, frames and focuses its
# windows on its own time: the tests whose suite ends in "UnderWindowManager" (or any command,
# given CORVANE_WINDOW_MANAGER=openbox) get openbox on their display. It runs before the command
# starts: a program asks the display at its start which of the manager's words exist.
manager=""
wants_manager=0
[ "${CORVANE_WINDOW_MANAGER:-}" = openbox ] && wants_manager=1
for arg in "$@"; do
    case "$arg" in
        --gtest_filter=*UnderWindowManager.*) wants_manager=1 ;;
    esac
done

if [ "$wants_manager" = 1 ]; then
    if ! command -v openbox >/dev/null; then
        echo "with-display.sh: openbox is needed (scripts/install-deps.sh installs it)" >&2
        exit 1
    fi

    # The system's own settings, not those of the person running the tests.
    config=()
    [ -f /etc/xdg/openbox/rc.xml ] && config=(--config-file /etc/xdg/openbox/rc.xml)
    managed=0

    # On a busy machine openbox now and then fails to open a display that already takes
    # connections ("Failed to open the display"), and ends at once: it is started again.
    for _ in 1 2 3 4 5; do
        DISPLAY=":$number" XAUTHORITY="$auth" XDG_CACHE_HOME="$work" XDG_CONFIG_HOME="$work" \
            setpriv --pdeathsig KILL openbox --sm-disable "${config[@]}" >>"$work/openbox.log" 2>&1 &
        manager=$!

        for _ in $(seq 1 600); do
            if DISPLAY=":$number" XAUTHORITY="$auth" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
                managed=1
                break
            fi
            kill -0 "$manager" 2>/dev/null || break
            sleep 0.05
        done

        [ "$managed" = 1 ] && break
        # Still running without taking the display: not the failure above.
        kill -0 "$manager" 2>/dev/null && break
        wait "$manager" 2>/dev/null || true
        manager=""
        sleep 0.2
    done

    if [ "$managed" != 1 ]; then
        echo "with-display.sh: openbox did not take the display" >&2
        cat "$work/openbox.log" >&2 || true
        exit 1
    fi
fi

status=0
DISPLAY=":$number" XAUTHORITY="$auth" setpriv --pdeathsig KILL "$@" || status=$?
exit "$status"
