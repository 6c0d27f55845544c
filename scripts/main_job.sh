#!/usr/bin/env bash
# Fresh Debian 12 machine to the installer's main job: dependencies, build, the sample release
# served by two local nginx mirrors (one of them also the lookup server), then the update flow on
# a new folder: in the installer's window when a display is present (the person at the desktop
# drives it), unattended when there is none or when --unattended is given. Everything stays on
# 127.0.0.1.
#
# usage: main_job.sh [--unattended] [extra installer options...]     e.g. --on_modified=replace
# WORK_DIR (default build/main_job) holds the release, the servers' files and the installation.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
work=${WORK_DIR:-$build/main_job}

"$top/scripts/install_deps.sh"
BUILD_DIR=$build "$top/scripts/build.sh"

rm -rf "$work"
mkdir -p "$work/mirror" "$work/config" "$work/desktop"
run_dir=$work/nginx
stop_servers() { "$top/scripts/nginx_mirrors.sh" stop "$run_dir" || true; }
trap stop_servers EXIT

# The servers come first: the release names its mirrors by port.
mapfile -t ports < <("$top/scripts/nginx_mirrors.sh" start "$run_dir" "$work/mirror" --count 2)
[ ${#ports[@]} -ge 2 ] || { echo "main_job: the mirrors did not start" >&2; exit 1; }
mirrors=()
for p in "${ports[@]}"; do mirrors+=(--mirror "127.0.0.1:$p/"); done
echo "Mirrors on 127.0.0.1 ports ${ports[*]}; lookup server on ${ports[0]}"
# The sample release is signed with a key pair made here, whose public half the installer is told
# to trust (the vendor's own key signs real releases).
mkdir -p "$work/keys"
openssl genpkey -algorithm ed25519 -out "$work/keys/sample_release.pem"
openssl pkey -in "$work/keys/sample_release.pem" -pubout -out "$work/keys/sample_release.pub.pem"
"$top/tools/make_sample_release.sh" "$work/products" "$work/mirror" "${mirrors[@]}" \
  --sign-key "$work/keys/sample_release.pem"

dest="$work/Skyvane 11/"
mode=(--unattended)
extra=()
for a in "$@"; do [ "$a" = --unattended ] || extra+=("$a"); done
if [ ${#extra[@]} -eq $# ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  mode=()
  echo "Display ${DISPLAY:-${WAYLAND_DISPLAY}} found: opening the installer window (give --unattended to run without it)"
elif [ ${#extra[@]} -ne $# ]; then
  echo "Running unattended (--unattended given)"
else
  echo "No display: running unattended"
fi
echo "Updating the new folder $dest"
status=0
# A private preferences folder keeps the user's installation registry and settings untouched.
XDG_CONFIG_HOME=$work/config XDG_DESKTOP_DIR=$work/desktop \
  "$build/skyvane-installer" -path "$dest" "${mode[@]}" --lookup_host="127.0.0.1:${ports[0]}" \
  --log_path="$work/Skyvane Installer Log.txt" --trusted_key="$work/keys/sample_release.pub.pem" \
  "${extra[@]}" || status=$?
echo "Installer exit status: $status"
echo "Files installed: $(find "$dest" -type f 2>/dev/null | wc -l)"
exit "$status"
