#!/usr/bin/env bash
# Installs what is missing, builds Picrova in Release and starts it with the
# arguments given (a file or folder to open, switches).
set -euo pipefail
cd "$(dirname "$0")"
. tools/common.sh

install_missing deps/debian-packages.txt
use_ccache

build=build/run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPICROVA_TESTS=OFF >/dev/null
cmake --build "$build" --target picrova -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: start ./run.sh inside a desktop session (or under xvfb-run -a)." >&2
  exit 1
fi
exec "$build/app/picrova" "$@"
