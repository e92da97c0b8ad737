#!/usr/bin/env bash
# A short fuzz run of the room service: builds net_decoder_fuzz and server_core_fuzz with clang and
# -DBRIMOR_NET_FUZZ=ON, then runs each for N seconds from the committed seeds. Exits non-zero when a
# target crashes or traps (the reproducer is left in the build folder as crash-*); without clang++ it
# says so and exits 0.
#   bash scripts/fuzz-short.sh [build-dir] [seconds]     (defaults: build/fuzz-clang, 60)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/fuzz-clang}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"  # the runs below work from their own folders
seconds="${2:-60}"

if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
    echo "fuzz-short: clang++ not found; no fuzz run (apt-get install clang libclang-rt-14-dev)"
    exit 0
fi

export CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIMOR_SANITIZE=ON -DBRIMOR_BENCH=OFF -DBRIMOR_NET_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target net_decoder_fuzz server_core_fuzz

# Each target works in its own folder: a copy of the seeds that the run may grow, and its crash files.
status=0
for target in net_decoder_fuzz server_core_fuzz; do
    work="$build/fuzz-$target"
    rm -rf "$work/corpus"
    mkdir -p "$work/corpus"
    cp "$root"/tests/server/fuzz/corpus/* "$work/corpus/"
    echo "fuzz-short: $target for ${seconds}s"
    if ! (cd "$work" && "$build/tests/$target" -max_len=4096 -max_total_time="$seconds" -print_final_stats=1 \
            corpus 2>"$work/log.txt"); then
        echo "fuzz-short: $target FAILED; see $work/log.txt and $work/crash-*"
        tail -n 40 "$work/log.txt"
        status=1
    else
        grep -E "^(#[0-9]+.*DONE|stat::)" "$work/log.txt" || true
    fi
done
exit $status
