#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs them.
#   fuzz/run.sh <target|all> [seconds]   default: all, 60 seconds each
# Targets run side by side, up to one per core (VYR_FUZZ_JOBS). Each starts from
# its seed corpus in fuzz/corpus/<target>/ (never changed); what the fuzzer adds
# and every finding go to $VYR_FUZZ_OUT (default $TMPDIR/vyr-fuzz-findings).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VYR_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
OUT="${VYR_FUZZ_OUT:-${TMPDIR:-/tmp}/vyr-fuzz-findings}"
JOBS="${VYR_FUZZ_JOBS:-$(nproc)}"
WHICH="${1:-all}"
SECONDS_EACH="${2:-60}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vyr-ccache}"

mkdir -p "$CCACHE_DIR"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DVYR_BUILD_TESTS=OFF -DVYR_BUILD_FUZZ=ON -DVYR_SANITIZE=address,undefined >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

targets=()
if [ "$WHICH" = all ]; then
  mapfile -t targets <"$BUILD_DIR/fuzz/targets.txt"
else
  [ -x "$BUILD_DIR/fuzz/$WHICH" ] || { echo "no fuzz target $WHICH" >&2; exit 2; }
  targets=("$WHICH")
fi

mkdir -p "$OUT"
export ROOT BUILD_DIR OUT SECONDS_EACH
# One target: its own corpus and finding folders, its log, its closing figures.
run_one() {
  local t="$1" seeds="$ROOT/fuzz/corpus/$1" work="$OUT/$1"
  # Findings of an earlier run are kept aside, so that only this run's count.
  if [ -n "$(ls -A "$work/findings" 2>/dev/null)" ]; then
    mkdir -p "$work/earlier-findings" && mv "$work/findings"/* "$work/earlier-findings/"
  fi
  mkdir -p "$work/corpus" "$work/findings"
  local dirs=("$work/corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  local rc=0
  (cd "$work" && TMPDIR="$work" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
    "$BUILD_DIR/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/findings/" "${dirs[@]}") >"$work/log" 2>&1 || rc=$?
  local execs cov
  execs=$(sed -n 's/^stat::average_exec_per_sec:[[:space:]]*//p' "$work/log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
  local state=ok
  if [ "$rc" -ne 0 ] || [ -n "$(ls -A "$work/findings")" ]; then state="FINDING (see $work/log)"; fi
  printf '%-18s %10s exec/s %8s edges  %s\n' "$t" "${execs:-?}" "${cov:-?}" "$state"
  [ "$state" = ok ]
}
export -f run_one

echo "Fuzzing ${#targets[@]} target(s) for ${SECONDS_EACH}s each, $JOBS at a time; output in $OUT"
status=0
printf '%s\n' "${targets[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one "$@"' _ {} || status=$?
if [ "$status" -ne 0 ]; then
  echo "Findings:" >&2
  find "$OUT" -path '*/findings/*' -type f >&2
  exit 1
fi
