#!/usr/bin/env bash
# Prints the program's start-up time (process start to window shown), its idle
# CPU use and its resident memory. Runs on a private Xvfb display unless one is set.
#   tools/bench/startup-bench.sh [path/to/corvane-remote] [idle-seconds]
set -euo pipefail

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "$@"
fi

program=${1:-build/release/bin/corvane-remote}
idle_seconds=${2:-10}
title="Corvane Duzude KR404"

data_dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$data_dir"' EXIT

# The window's id, once it exists (its title is set in UTF-8 only, which -name does not match).
window_id() { xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk '{ print $1; exit }'; }
window_viewable() { local id; id=$(window_id); [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; }

# A warm disk: one run to fill the caches, not measured.
CORVANE_DATA_DIR=$data_dir HOME=$data_dir "$program" 2>/dev/null &
pid=$!
for _ in $(seq 1 400); do window_viewable && break; sleep 0.01; done
kill -TERM "$pid"; wait "$pid" || true

start_ns=$(date +%s%N)
CORVANE_DATA_DIR=$data_dir HOME=$data_dir "$program" 2>/dev/null &
pid=$!
for _ in $(seq 1 5000); do
    window_viewable && break
    sleep 0.002
done
shown_ns=$(date +%s%N)
window_viewable || { echo "window never shown"; exit 1; }
echo "start to window shown: $(( (shown_ns - start_ns) / 1000000 )) ms"

sleep 2
ticks=$(getconf CLK_TCK)
read_cpu() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# Context switches of each thread (name, then count): every wake-up of a thread is one.
read_switches() {
    for task in /proc/"$pid"/task/*; do
        name=$(tr ' ' '_' < "$task/comm")
        awk -v n="$name" '/ctxt_switches/ { s += $2 } END { print n, s }' "$task/status"
    done
}
switches_before=$(read_switches)
cpu_before=$(read_cpu)
sleep "$idle_seconds"
cpu_after=$(read_cpu)
switches_after=$(read_switches)
awk -v d=$((cpu_after - cpu_before)) -v t="$ticks" -v s="$idle_seconds" \
    'BEGIN { printf "idle CPU: %.2f %% of one core over %d s\n", 100 * d / t / s, s }'
echo "wake-ups per second by thread:"
awk -v s="$idle_seconds" 'NR == FNR { before[$1] += $2; next } { after[$1] += $2 }
     END { for (n in after) printf "  %-20s %7.1f\n", n, (after[n] - before[n]) / s }' \
    <(echo "$switches_before") <(echo "$switches_after") | sort -k2 -n -r
echo "resident memory: $(awk '/VmRSS/ { printf "%.1f MB", $2 / 1024 }' "/proc/$pid/status")"

kill -TERM "$pid"
wait "$pid" && echo "quit on SIGTERM: exit 0"
