#!/usr/bin/env bash
# Builds the fuzz targets (the "fuzz" preset, clang 19) and runs one of them, or every one in turn, for a while on
# a corpus seeded from fuzz/seeds/TARGET (and, for some targets, the shared fixtures). A finding (crash-*,
# timeout-*, oom-*) lands in build-fuzz/findings/TARGET/ and fails the run.
# Usage: fuzz/run.sh TARGET|all [SECONDS]   TARGET: the NAME of any fuzz/fuzz_NAME.cpp
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?usage: fuzz/run.sh TARGET|all [SECONDS] (TARGET: the NAME of a fuzz/fuzz_NAME.cpp)}"
seconds="${2:-60}"
shared="${HALVORN_SHARED_DIR:-$PWD/../shared}/fixtures"

command -v clang++-19 >/dev/null || bash scripts/install-deps.sh fuzz
[ -f build-fuzz/build.ninja ] || cmake --preset fuzz
if [ "$target" = all ]; then
    cmake --build --preset fuzz
    for source in fuzz/fuzz_*.cpp; do
        name="$(basename "$source" .cpp)"
        bash "$0" "${name#fuzz_}" "$seconds"
    done
    exit 0
fi
if [ ! -f "fuzz/fuzz_$target.cpp" ]; then
    echo "fuzz/run.sh: no target $target (fuzz/fuzz_$target.cpp)" >&2
    exit 2
fi

cmake --build --preset fuzz --target "fuzz_$target"

corpus="build-fuzz/corpus/$target"
findings="build-fuzz/findings/$target"
mkdir -p "$corpus" "$findings"
seed() { for f in "$@"; do [ -f "$f" ] && cp -n "$f" "$corpus/" || true; done; }
seed fuzz/seeds/"$target"/*

# What a target takes besides its own seeds, and how large an input may grow.
max_len=65536
options=()
case "$target" in
    jet)
        seed "$shared"/jet/*.mdb "$shared"/hostile/*.mdb; max_len=1048576
        # mdbtools reports every oddity on standard error; this keeps that from slowing the run.
        options+=(-close_fd_mask=2) ;;
    xlsx) seed "$shared"/hostile/*.xlsx ;;
    xls) seed "$shared"/hostile/*.xls ;;
    filekind) seed "$shared"/jet/*.mdb fuzz/seeds/xlsx/* fuzz/seeds/xls/*; max_len=128 ;;
    sheetmarks) seed fuzz/seeds/xlsx/* ;;
    prp) seed "$shared"/jet/V2000_test.mdb ;;
    manifest) max_len=4200 ;;
esac

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
"build-fuzz/bin/fuzz_$target" "$corpus" -artifact_prefix="$findings/" -max_total_time="$seconds" \
    -max_len="$max_len" -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 ${options[@]+"${options[@]}"}
