#!/usr/bin/env bash
# The time of a cold CI run on two cores: a fresh clone of REV (default HEAD) with an empty ccache, its
# .ci/run pinned to the processors CORES (default 0,1), timed on the wall clock and in processor time.
# With a second revision BASE, that one is run the same way first, and the ratio of the wall times is
# printed; the two runs share the machine's state, one after the other.
#
# Usage: bench/ci_cold_time.sh [REV [BASE]]     (CORES=2,3 bench/ci_cold_time.sh to pick the cores)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cores=${CORES:-0,1}

# One cold run; prints "wall user sys" in seconds.
cold_run() {
    local rev=$1 work
    work=$(mktemp -d)
    git clone -q "$repo" "$work/clone"
    git -C "$work/clone" checkout -q "$rev"
    local start end
    start=$(date +%s.%N)
    (cd "$work/clone" && CCACHE_DIR="$work/ccache" TIMEFORMAT="%U %S" taskset -c "$cores" bash -c \
        'time .ci/run' >"$work/ci.log" 2>"$work/time.log") || {
        echo "ci_cold_time: .ci/run of $rev failed; its output is in $work/ci.log" >&2
        exit 1
    }
    end=$(date +%s.%N)
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $(tail -n 1 "$work/time.log")"
    rm -rf "$work"
}

report() {
    local rev=$1 wall user sys
    read -r wall user sys <<<"$2"
    awk -v r="$rev" -v w="$wall" -v u="$user" -v s="$sys" -v c="$cores" 'BEGIN {
        printf "%-12s wall %7.1f min   processor %7.1f min (user %.0f s, system %.0f s) on cores %s\n",
               r, w / 60, (u + s) / 60, u, s, c }'
}

rev=${1:-HEAD}
if (($# > 1)); then
    base=$2
    base_figures=$(cold_run "$base")
    report "$base" "$base_figures"
fi
figures=$(cold_run "$rev")
report "$rev" "$figures"
if (($# > 1)); then
    awk -v r="$rev" -v b="$base" -v x="${figures%% *}" -v y="${base_figures%% *}" \
        'BEGIN { printf "wall time %s / %s: %.2f\n", r, b, x / y }'
fi
