#!/usr/bin/env bash
# Prints the program's start-up time (process start to window shown), its idle
# CPU use and its resident memory, and the idle CPU of an empty window of the same
# toolkit (corvane-idle-floor, beside the program) as the floor under that figure.
# Runs on a private Xvfb display unless one is set.
#   tools/bench/startup-bench.sh [path/to/corvane-remote] [idle-seconds]
set -euo pipefail

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "$@"
fi

program=${1:-build/release/bin/corvane-remote}
idle_seconds=${2:-10}
floor_program=$(dirname "$program")/corvane-idle-floor

data_dir=$(mktemp -d)
pid=
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi; rm -rf "$data_dir"' EXIT

# A window's id, once it exists (its title is set in UTF-8 only, which -name does not match).
window_id() { xwininfo -root -tree 2>/dev/null | grep -F "\"$1\"" | awk '{ print $1; exit }'; }
window_viewable() { local id; id=$(window_id "$1"); [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; }

ticks=$(getconf CLK_TCK)
read_cpu() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# Context switches of each thread (name, then count): every wake-up of a thread is one.
read_switches() {
    for task in /proc/"$pid"/task/*; do
        name=$(tr ' ' '_' < "$task/comm")
        awk -v n="$name" '/ctxt_switches/ { s += $2 } END { print n, s }' "$task/status"
    done
}

# Idle CPU of the process $pid over idle_seconds, in percent of one core; the
# wake-ups per thread go to the file named by $1.
measure_idle() {
    sleep 2
    local switches_before cpu_before cpu_after switches_after
    switches_before=$(read_switches)
    cpu_before=$(read_cpu)
    sleep "$idle_seconds"
    cpu_after=$(read_cpu)
    switches_after=$(read_switches)
    awk -v s="$idle_seconds" 'NR == FNR { before[$1] += $2; next } { after[$1] += $2 }
         END { for (n in after) printf "  %-20s %7.1f\n", n, (after[n] - before[n]) / s }' \
        <(echo "$switches_before") <(echo "$switches_after") | sort -k2 -n -r > "$1"
    awk -v d=$((cpu_after - cpu_before)) -v t="$ticks" -v s="$idle_seconds" 'BEGIN { printf "%.2f", 100 * d / t / s }'
}

title="Corvane Duzude KR404"

# A warm disk: one run to fill the caches, not measured.
CORVANE_DATA_DIR=$data_dir HOME=$data_dir "$program" 2>/dev/null &
pid=$!
for _ in $(seq 1 400); do window_viewable "$title" && break; sleep 0.01; done
kill -TERM "$pid"; wait "$pid" || true

start_ns=$(date +%s%N)
CORVANE_DATA_DIR=$data_dir HOME=$data_dir "$program" 2>/dev/null &
pid=$!
for _ in $(seq 1 5000); do
    window_viewable "$title" && break
    sleep 0.002
done
shown_ns=$(date +%s%N)
window_viewable "$title" || { echo "window never shown"; exit 1; }
echo "start to window shown: $(( (shown_ns - start_ns) / 1000000 )) ms"

program_idle=$(measure_idle "$data_dir/program-wakeups")
echo "idle CPU: $program_idle % of one core over $idle_seconds s"
echo "wake-ups per second by thread:"
cat "$data_dir/program-wakeups"
echo "resident memory: $(awk '/VmRSS/ { printf "%.1f MB", $2 / 1024 }' "/proc/$pid/status")"

kill -TERM "$pid"
wait "$pid" && echo "quit on SIGTERM: exit 0"
pid=

if [ -x "$floor_program" ]; then
    "$floor_program" 2>/dev/null &
    pid=$!
    for _ in $(seq 1 2000); do window_viewable "corvane idle floor" && break; sleep 0.005; done
    floor_idle=$(measure_idle "$data_dir/floor-wakeups")
    echo "floor, an empty window of the toolkit: $floor_idle % of one core over $idle_seconds s"
    echo "floor wake-ups per second by thread:"
    cat "$data_dir/floor-wakeups"
    awk -v p="$program_idle" -v f="$floor_idle" \
        'BEGIN { printf "program idle over the floor: %+.2f points (%.1f x)\n", p - f, (f > 0 ? p / f : 0) }'
    kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
    pid=
fi
