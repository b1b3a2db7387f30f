#!/usr/bin/env bash
# Runs a command on a private Xvfb display, unless one is already there.
set -euo pipefail

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$@"
fi

exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$@"
