#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the system and runs the main job or the tests.
#   ./build.sh run    install what is missing, build, run the main job
#   ./build.sh test   install what is missing, build, run the whole test suite
#   ./build.sh test-asan   the same suite built with AddressSanitizer and
#                          UndefinedBehaviorSanitizer in build-asan/
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${VYR_BUILD_DIR:-$ROOT/build}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vyr-ccache}"
JOBS="$(nproc)"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libexpat1-dev libsqlite3-dev zlib1g-dev libjpeg-dev libcrypto++-dev libboost-regex-dev
  unixodbc unixodbc-dev libsqliteodbc libgdal-dev libshp-dev gdal-bin
  mariadb-server mariadb-client odbc-mariadb
  gsoap libgsoap-dev libssl-dev
  clang libclang-rt-14-dev
  python3
  xplanet-images
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Extra cmake arguments (the sanitizer build) come as arguments.
configure_and_build() {
  mkdir -p "$CCACHE_DIR"
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
  cmake --build "$BUILD_DIR" -j "$JOBS"
}

run_main_job() {
  # The most real job so far: a real satellite image of the earth (Debian's
  # xplanet-images) opened as the image layers of a scene, their statistics,
  # and the Lee despeckle filter on the first layer, added as a new layer.
  local job="$BUILD_DIR/job"
  mkdir -p "$job"
  cp /usr/share/xplanet/images/earth.jpg "$job/earth.jpg"
  "$BUILD_DIR/bin/VyrDespeckle" "$job/earth.jpg" 0 7 1.0
}

run_tests() {
  start_mariadb
  ctest --test-dir "$BUILD_DIR" -j "$JOBS" --output-on-failure --timeout 300
}

case "${1:-}" in
  run)
    install_packages
    configure_and_build
    run_main_job
    ;;
  test)
    install_packages
    configure_and_build
    run_tests
    ;;
  test-asan)
    BUILD_DIR="${VYR_ASAN_BUILD_DIR:-$ROOT/build-asan}"
    install_packages
    configure_and_build -DVYR_SANITIZE=address,undefined
    # Any report of either sanitizer ends the test that caused it with a failure.
    # Every module carries its own version record under one exported name (read
    # per module with dlsym), which the one-definition check would take for a clash.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:detect_odr_violation=0}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    run_tests
    ;;
  *)
    echo "usage: $0 run|test|test-asan" >&2
    exit 2
    ;;
esac
