#!/bin/bash
# The idle menu's frame time and CPU use at 30 frames a second beside a bare window loop that
# only clears (the floor), then a screen with a running progress bar (which must still draw 30
# frames a second), all in one run with Mesa's software renderer in a private Xvfb.
#
#   bench/window_bench.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-10}
driver=$build/bench_window
[ -x "$driver" ] || { echo "no $driver: build the bench_window target first" >&2; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/desktop"
echo "Renderer: Mesa software (LIBGL_ALWAYS_SOFTWARE=1), Xvfb 1280x1024x24, ${seconds} s each, $(nproc) cores"
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DESKTOP_DIR=$home/desktop LIBGL_ALWAYS_SOFTWARE=1 \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$driver" --seconds="$seconds" --log_path="$home/log.txt" \
  --lookup_host=127.0.0.1:9 --analytics_host=127.0.0.1:9
