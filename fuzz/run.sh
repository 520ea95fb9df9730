#!/usr/bin/env bash
# Builds the fuzz targets (the "fuzz" preset, clang 19) and runs one of them for a while on a corpus seeded from
# the shared fixtures and the seeds beside this script. Findings (crash-*, timeout-*, oom-*) land in
# build-fuzz/findings/TARGET/.
# Usage: fuzz/run.sh TARGET [SECONDS]   TARGET: jet, xlsx, xls, filekind or manifest
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?usage: fuzz/run.sh jet|xlsx|xls|filekind|manifest [SECONDS]}"
seconds="${2:-60}"
shared="${HALVORN_SHARED_DIR:-$PWD/../shared}/fixtures"

if ! command -v clang++-19 >/dev/null; then
    echo "fuzz/run.sh: clang 19 is needed: apt-get install clang-19 libclang-rt-19-dev" >&2
    exit 2
fi
[ -d build-fuzz ] || cmake --preset fuzz
cmake --build --preset fuzz

corpus="build-fuzz/corpus/$target"
findings="build-fuzz/findings/$target"
mkdir -p "$corpus" "$findings"
seed() { for f in "$@"; do [ -f "$f" ] && cp -n "$f" "$corpus/" || true; done; }
case "$target" in
    jet) seed "$shared"/jet/*.mdb "$shared"/hostile/*.mdb; max_len=1048576 ;;
    xlsx) seed fuzz/seeds/xlsx/* "$shared"/hostile/*.xlsx; max_len=65536 ;;
    xls) seed fuzz/seeds/xls/* "$shared"/hostile/*.xls; max_len=65536 ;;
    filekind) seed "$shared"/jet/*.mdb fuzz/seeds/xlsx/* fuzz/seeds/xls/*; max_len=128 ;;
    manifest) seed fuzz/seeds/manifest/*; max_len=4200 ;;
    *) echo "fuzz/run.sh: unknown target $target" >&2; exit 2 ;;
esac

# mdbtools reports every oddity on standard error; -close_fd_mask=2 keeps that from slowing the run.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
exec "build-fuzz/bin/fuzz_$target" "$corpus" -artifact_prefix="$findings/" -max_total_time="$seconds" \
    -max_len="$max_len" -rss_limit_mb=2048 -timeout=10 -close_fd_mask=2
