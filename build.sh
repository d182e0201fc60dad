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

# A private MariaDB server for the tests of the server store: its own data
# folder, socket and port on 127.0.0.1, a test database and user, and an ODBC
# set-up (odbcinst.ini, odbc.ini with the DSN "Morvantis MySQL") that only the
# tests see. The tests read VYR_MARIADB_* and skip with VYR_MARIADB_SKIP when
# the server could not start; under CI (CI=true) that fails the run instead.
MARIADB_DIR=""
MARIADB_PID=""

stop_mariadb() {
  if [ -n "$MARIADB_PID" ]; then
    kill "$MARIADB_PID" 2>/dev/null || true
    for _ in $(seq 1 100); do
      kill -0 "$MARIADB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$MARIADB_PID" 2>/dev/null || true
    MARIADB_PID=""
  fi
  if [ -n "$MARIADB_DIR" ]; then
    rm -rf "$MARIADB_DIR"
    MARIADB_DIR=""
  fi
}

# Sets MARIADB_REASON and returns 1 when the server cannot be used.
start_mariadb_server() {
  local tool
  for tool in mariadbd mariadb-install-db mariadb mariadb-admin; do
    if ! PATH="$PATH:/usr/sbin" command -v "$tool" >/dev/null; then
      MARIADB_REASON="$tool is not installed"
      return 1
    fi
  done
  local driver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so
  if [ ! -f "$driver" ]; then
    MARIADB_REASON="the MariaDB ODBC driver $driver is missing"
    return 1
  fi
  # In memory where possible: a store's schema is many small files.
  local base="${TMPDIR:-/tmp}"
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
  MARIADB_DIR="$(mktemp -d "$base/vyr-mariadb.XXXXXX")"
  local data="$MARIADB_DIR/data" sock="$MARIADB_DIR/mariadb.sock" log="$MARIADB_DIR/server.log"
  local user
  user="$(id -un)"
  if ! mariadb-install-db --no-defaults --datadir="$data" --user="$user" --auth-root-authentication-method=socket \
      --skip-test-db >"$MARIADB_DIR/install.log" 2>&1; then
    MARIADB_REASON="mariadb-install-db failed: $(tail -n 3 "$MARIADB_DIR/install.log" | tr '\n' ' ' | sed 's/ *$//')"
    return 1
  fi
  local port
  port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  PATH="$PATH:/usr/sbin" mariadbd --no-defaults --datadir="$data" --user="$user" --socket="$sock" --port="$port" \
    --bind-address=127.0.0.1 --pid-file="$MARIADB_DIR/mariadb.pid" --log-error="$log" --skip-name-resolve \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_bin --innodb-buffer-pool-size=128M \
    --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 --innodb-flush-method=nosync --sync-frm=0 \
    --innodb-log-file-size=32M --max-connections=500 >/dev/null 2>&1 &
  MARIADB_PID=$!
  local tries=0
  until mariadb-admin --no-defaults --socket="$sock" -u"$user" ping >/dev/null 2>&1; do
    if ! kill -0 "$MARIADB_PID" 2>/dev/null; then
      MARIADB_PID=""
      MARIADB_REASON="mariadbd stopped at start: $(tail -n 3 "$log" 2>/dev/null | tr '\n' ' ' | sed 's/ *$//')"
      return 1
    fi
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ]; then
      MARIADB_REASON="mariadbd did not answer within 20 s: $(tail -n 3 "$log" 2>/dev/null | tr '\n' ' ' | sed 's/ *$//')"
      return 1
    fi
    sleep 0.1
  done
  local password
  password="$(python3 -c 'import secrets; print(secrets.token_hex(12))')"
  if ! mariadb --no-defaults --socket="$sock" -u"$user" >"$MARIADB_DIR/setup.log" 2>&1 <<SQL
CREATE DATABASE vyrtest CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
CREATE USER 'u'@'%' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON \`vyrtest%\`.* TO 'u'@'%';
SQL
  then
    MARIADB_REASON="setting up the test database failed: $(tail -n 3 "$MARIADB_DIR/setup.log" | tr '\n' ' ' | sed 's/ *$//')"
    return 1
  fi
  # The machine's drivers (the tests also use SQLite's) and the one for the test DSN.
  local system_ini
  system_ini="$(odbcinst -j 2>/dev/null | sed -n 's/^DRIVERS[^:]*: *//p')"
  if [ -f "$system_ini" ]; then cp "$system_ini" "$MARIADB_DIR/odbcinst.ini"; fi
  cat >>"$MARIADB_DIR/odbcinst.ini" <<INI

[Vyr MariaDB]
Description = MariaDB Connector/ODBC for the tests
Driver = $driver
INI
  cat >"$MARIADB_DIR/odbc.ini" <<INI
[Morvantis MySQL]
Driver = Vyr MariaDB
SERVER = 127.0.0.1
PORT = $port
INI
  export ODBCSYSINI="$MARIADB_DIR" ODBCINI="$MARIADB_DIR/odbc.ini"
  export VYR_MARIADB_DSN="Morvantis MySQL" VYR_MARIADB_USER=u VYR_MARIADB_PASSWORD="$password"
  return 0
}

start_mariadb() {
  local start=$SECONDS
  unset VYR_MARIADB_SKIP
  MARIADB_REASON=""
  trap stop_mariadb EXIT
  if start_mariadb_server; then
    echo "MariaDB test server on 127.0.0.1 ready in $((SECONDS - start)) s"
    return 0
  fi
  stop_mariadb
  echo "MariaDB test server not started: $MARIADB_REASON" >&2
  if [ "${CI:-}" = "true" ]; then
    return 1
  fi
  export VYR_MARIADB_SKIP="MariaDB test server not started: $MARIADB_REASON"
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
