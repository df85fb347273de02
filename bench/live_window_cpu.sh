#!/bin/sh
# CPU time of `strandle --window` over a run, as a share of one core, under a
# virtual X display: the quiet desk (one app, one window, no timeline) next to
# the built-in desk. The goal for the quiet desk is under 2 % of a core.
#
#   bench/live_window_cpu.sh [STRANDLE] [SECONDS]
#
# STRANDLE defaults to build/dev/src/main/strandle, SECONDS to 30. Needs
# xvfb-run (scripts/bootstrap installs it) and /usr/bin/time. Only the
# strandle process is measured, not the X server.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
strandle=${1:-$here/../build/dev/src/main/strandle}
seconds=${2:-30}
[ -x "$strandle" ] || { echo "no strandle at $strandle (build it first)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing" >&2; exit 2; }

# A sanitizer build reports the display libraries' own leaks at exit.
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export ASAN_OPTIONS

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# measure NAME [strandle arguments...]: prints the desk's line.
measure() {
  name=$1
  shift
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    /usr/bin/time -f "%U %S %e" -o "$work/time" \
    "$strandle" --window --run "$seconds" --dump "$work/state.json" "$@" >"$work/out" 2>&1 || {
    echo "$name: strandle failed:" >&2
    cat "$work/out" >&2
    exit 1
  }
  read -r user system elapsed <"$work/time"
  awk -v n="$name" -v u="$user" -v s="$system" -v e="$elapsed" 'BEGIN {
    printf "%-12s %7.2f s CPU (user %.2f, system %.2f) over %.1f s: %5.2f %% of a core\n",
      n, u + s, u, s, e, 100 * (u + s) / e }'
}

echo "strandle --window for $seconds s under Xvfb"
measure "quiet desk" --scenario "$here/desks/quiet.json"
measure "built-in desk"
