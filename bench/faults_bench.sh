#!/usr/bin/env bash
# The installer on the networks pilots have: the sample release from three nginx mirrors on
# loopback, each behind a flaky line (bench_mirror_faults proxy: resets, early closes, stalls, a
# slow line) or beside a mirror that answers oddly, installed unattended into a new folder. For
# each case it prints the exit status, the wall time, the faults made, the bytes the lines carried
# beside a clean run's and whether the installed tree then verifies (a second run through a sound
# mirror finds it up to date). Then kills at random moments (the bytes fetched again), and two
# runs started at once on one installation.
# Outages: every mirror (three lines, then the only one) goes down 6 s into the install (its line
# refuses connections and resets those under way) and comes back after each of the --outage
# lengths; the lines are capped (4 MB/s each, 8 MB/s for the only one) so the install is still
# under way. Besides the row, each prints the seconds from the return to the first byte the lines
# sent again, and to the first byte of a body (goal: 5 s at most), from the lines' own clocks.
# Two lengths, as a back-off that doubles its rests may happen to end just after one of them.
#
# usage: bench/faults_bench.sh [--build DIR] [--work DIR] [--kills N] [--size-mb N] [--cases REGEX]
#                              [--outage SECONDS,...]
#   --size-mb  bulk data of the sample release (default 480: about 488 MB on the mirrors)
#   --cases    only the cases whose name matches (the clean run always, as the baseline); no kills
#              and no two runs at once then
#   --outage   how long the mirrors stay down in the outage cases (default 60,45)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-bench work=${TMPDIR:-/tmp}/skyvane_faults_bench kills=10 size_mb=480 cases= outage=60,45
while [ $# -gt 0 ]; do
	case $1 in
	--build) build=$2; shift 2 ;;
	--work) work=$2; shift 2 ;;
	--kills) kills=$2; shift 2 ;;
	--size-mb) size_mb=$2; shift 2 ;;
	--cases) cases=$2; kills=0; shift 2 ;;
	--outage) outage=$2; shift 2 ;;
	*) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
	esac
done
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
mkdir -p "$work"
work=$(cd "$work" && pwd)

echo "== building skyvane-installer and bench_mirror_faults in $build"
[ -f "$build/build.ninja" ] || cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target skyvane-installer bench_mirror_faults -j1 >"$work/build.log" 2>&1 ||
	{ tail -30 "$work/build.log" >&2; exit 1; }
installer=$build/skyvane-installer faults_bin=$build/bench/bench_mirror_faults

run_dir=$work/nginx
pids=()
cleanup() {
	for p in "${pids[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
	"$repo/scripts/nginx_mirrors.sh" stop "$run_dir" >/dev/null 2>&1 || true
	[ -f "${server_list:-}.release" ] && cp "$server_list.release" "$server_list"
	true
}
trap cleanup EXIT
mkdir -p "$work/mirror"
mapfile -t ports < <("$repo/scripts/nginx_mirrors.sh" start "$run_dir" "$work/mirror" --count 3)
# The release names no mirror the runs use (they give --server), so it is kept between runs.
if [ "$(cat "$work/release.stamp" 2>/dev/null)" != "$size_mb" ]; then
	echo "== making the sample release with $size_mb MB of bulk data"
	rm -rf "$work/products" "$work/mirror" && mkdir -p "$work/mirror"
	"$repo/tools/make_sample_release.sh" "$work/products" "$work/mirror" --size-mb "$size_mb" \
		>"$work/release.log" 2>&1 || { tail -20 "$work/release.log" >&2; exit 1; }
	echo "$size_mb" >"$work/release.stamp"
fi
echo "== release: $(du -sh "$work/mirror" | cut -f1) on mirrors 127.0.0.1:${ports[*]}"

# A helper in the background; its port in helper_port.
start_helper() {
	local out=$1
	shift
	rm -f "$out"  # a port left by a run stopped short must not be read before the helper starts
	"$faults_bin" "$@" >"$out" 2>&1 &
	pids+=($!)
	local i
	for i in $(seq 100); do [ -s "$out" ] && break; sleep 0.05; done
	helper_port=$(head -1 "$out")
}
# Stops the helpers started since pids was cleared; the bytes their lines carried in bytes, the
# faults they made in faults. After an outage: the seconds from the lines' return to the first
# byte any of them sent again in back_first, to the first body byte in back_body ("-" none).
stop_helpers() {
	local p sum=0 nf=0
	for p in "${pids[@]:-}"; do [ -n "$p" ] && kill -TERM "$p" 2>/dev/null || true; done
	for p in "${pids[@]:-}"; do [ -n "$p" ] && wait "$p" 2>/dev/null || true; done
	pids=()
	back_first=- back_body=-
	for f in "$work"/helper-*.out; do
		[ -f "$f" ] || continue
		local b
		b=$(awk '/^bytes/ {print $2}' "$f" | tail -1)
		sum=$((sum + ${b:-0}))
		# A line's faults, or the requests an odd mirror answered oddly.
		b=$(awk '/^bytes/ {print $4} /^connections/ {print $2}' "$f" | tail -1)
		nf=$((nf + ${b:-0}))
		# "back T first T first_body T": the earliest of the lines counts.
		read -r back_first back_body < <(awk -v f="$back_first" -v b="$back_body" '
			function least(x, y) { return x == "-" || y < x ? y : x }
			/^back/ { if ($4 > 0) f = least(f, $4 - $2); if ($6 > 0) b = least(b, $6 - $2) }
			END { print f, b }' "$f")
		rm -f "$f"
	done
	bytes=$sum faults=$nf
}
# The mirrors of a run, one argument each, written into the server list the lookup server gives:
# "direct" (nginx itself), "odd MODE" (a mirror answering every request oddly, beside the
# others), or a flaky line's arguments "RESET% CUT% STALL% [SEED [STALL_MS [MAX_FAULTS [RATE_KB]]]]".
server_list=$work/mirror/_lookup_11_/server_list_11.txt
[ -f "$server_list.release" ] || cp "$server_list" "$server_list.release"
use_mirrors() {
	local i=0 spec addr
	sed '/^SERVER /,$d' "$server_list.release" >"$server_list"
	for spec in "$@"; do
		# shellcheck disable=SC2086
		set -- $spec
		case $1 in
		direct) addr=127.0.0.1:${ports[i]} ;;
		odd) start_helper "$work/helper-$i.out" odd "$2" && addr=127.0.0.1:$helper_port ;;
		*) start_helper "$work/helper-$i.out" proxy "${ports[i]}" "$@" && addr=127.0.0.1:$helper_port ;;
		esac
		printf 'SERVER %s\n/\nMirror %d\n' "$addr" $((i + 1)) >>"$server_list"
		i=$((i + 1))
	done
	echo ENDOFLIST >>"$server_list"
}
# The installer's arguments for a run on dest with its output in log, in args.
installer_args() {
	args=(-path "$1" --unattended --lookup_host="127.0.0.1:${ports[0]}" --log_path="$2.log")
}
# One run to its end; prints "status seconds".
install() {
	local t0 t1 status=0 args
	installer_args "$1" "$2"
	t0=$(date +%s.%N)
	XDG_CONFIG_HOME=$work/config XDG_DESKTOP_DIR=$work/desktop timeout 900 "$installer" "${args[@]}" >"$2" 2>&1 ||
		status=$?
	t1=$(date +%s.%N)
	echo "$status $(echo "$t1 - $t0" | bc)"
}
verified() {
	local dest=$1 status=0
	XDG_CONFIG_HOME=$work/config XDG_DESKTOP_DIR=$work/desktop "$installer" -path "$dest" --unattended \
		--lookup_host="127.0.0.1:${ports[0]}" --server="127.0.0.1:${ports[0]}/" --log_path="$work/verify.log" \
		>"$work/verify.out" 2>&1 || status=$?
	[ $status -eq 0 ] && grep -q "already up to date" "$work/verify.out" && echo yes || echo NO
}
mkdir -p "$work/config" "$work/desktop"

clean_bytes=0 clean_seconds=0
printf '%-44s %6s %9s %7s %9s %7s %s\n' case status seconds faults MB "x clean" verified
run_case() {  # name, then one mirror spec each (use_mirrors)
	local name=$1 dest="$work/inst/$1/" result status seconds ratio
	shift
	if [ -n "$cases" ] && [ "$name" != clean ] && ! [[ $name =~ $cases ]]; then return; fi
	rm -rf "$dest"
	use_mirrors "$@"
	result=$(install "$dest" "$work/$name.out")
	stop_helpers
	status=${result% *} seconds=${result#* }
	if [ "$name" = clean ]; then clean_bytes=$bytes clean_seconds=$seconds; fi
	ratio=$( [ "$clean_bytes" -gt 0 ] && [ "$bytes" -gt 0 ] && echo "scale=3; $bytes / $clean_bytes" | bc || echo "-")
	printf '%-44s %6s %9.1f %7s %9.1f %7s %s\n' "$name" "$status" "$seconds" "$faults" \
		"$(echo "$bytes / 1000000" | bc -l)" "$ratio" "$(verified "$dest")"
}

run_case clean "0 0 0" "0 0 0" "0 0 0"
run_case "20% of answers reset" "20 0 0 11" "20 0 0 12" "20 0 0 13"
run_case "20% of answers cut short" "0 20 0 14" "0 20 0 15" "0 20 0 16"
run_case "10% reset, 10% cut" "10 10 0 17" "10 10 0 18" "10 10 0 19"
run_case "one 40 s stall" "0 0 0" "0 0 100 20 40000 1" "0 0 0"
run_case "one mirror at 300 KB a second" "0 0 0" "0 0 0" "0 0 0 21 -1 -1 300"
run_case "faults, a 40 s stall, one at 300 KB a second" "10 10 0 22" "0 0 100 23 40000 1" "0 0 0 24 -1 -1 300"
for mode in file_redirect redirect_loop not_http huge_header gzip huge_length; do
	run_case "odd mirror: $mode, beside two flaky lines" "odd $mode" "10 10 0 25" "10 10 0 26"
done

seconds() { [ "$1" = - ] && echo - || printf '%.2f' "$1"; }
# An outage: the run starts, the lines go down after DOWN_AFTER seconds and come back LENGTH
# seconds later. name, DOWN_AFTER, LENGTH, then one mirror spec each (flaky lines only).
run_outage_case() {
	local name=$1 down_after=$2 length=$3 dest="$work/inst/$1/" t0 t1 status=0 args down_at up_at ratio
	shift 3
	if [ -n "$cases" ] && ! [[ $name =~ $cases ]]; then return; fi
	rm -rf "$dest"
	use_mirrors "$@"
	installer_args "$dest" "$work/$name.out"
	t0=$(date +%s.%N)
	XDG_CONFIG_HOME=$work/config XDG_DESKTOP_DIR=$work/desktop timeout 900 "$installer" "${args[@]}" \
		>"$work/$name.out" 2>&1 &
	local run=$!
	sleep "$down_after"
	kill -USR2 "${pids[@]}"
	down_at=$(date +%s.%N)
	sleep "$length"
	kill -USR2 "${pids[@]}"
	up_at=$(date +%s.%N)
	wait "$run" || status=$?
	t1=$(date +%s.%N)
	stop_helpers
	ratio=$( [ "$clean_bytes" -gt 0 ] && echo "scale=3; $bytes / $clean_bytes" | bc || echo "-")
	printf '%-44s %6s %9.1f %7s %9.1f %7s %s\n' "$name" "$status" "$(echo "$t1 - $t0" | bc)" "$faults" \
		"$(echo "$bytes / 1000000" | bc -l)" "$ratio" "$(verified "$dest")"
	printf '  down %.1f s into the run for %.1f s; the first byte again %s s after the return, the first body byte %s s\n' \
		"$(echo "$down_at - $t0" | bc)" "$(echo "$up_at - $down_at" | bc)" "$(seconds "$back_first")" "$(seconds "$back_body")"
}
for length in ${outage//,/ }; do
	run_outage_case "every mirror down for $length s" 6 "$length" \
		"0 0 0 27 -1 -1 4000" "0 0 0 28 -1 -1 4000" "0 0 0 29 -1 -1 4000"
	run_outage_case "the only mirror down for $length s" 6 "$length" "0 0 0 30 -1 -1 8000"
done

[ -n "$cases" ] && exit 0
echo "== $kills kills at random moments, each followed by a run to the end (bytes of both runs)"
total_ratio=0
for k in $(seq "$kills"); do
	dest="$work/inst/kill-$k/"
	rm -rf "$dest"
	use_mirrors "0 0 0" "0 0 0" "0 0 0"
	delay=$(echo "scale=3; $((RANDOM % 1000)) / 1000 * $clean_seconds * 0.9" | bc)
	installer_args "$dest" "$work/kill.out"
	XDG_CONFIG_HOME=$work/config XDG_DESKTOP_DIR=$work/desktop "$installer" "${args[@]}" >"$work/kill.out" 2>&1 &
	victim=$!
	sleep "$delay"
	kill -KILL "$victim" 2>/dev/null || true
	wait "$victim" 2>/dev/null || true
	result=$(install "$dest" "$work/kill-rerun.out")
	stop_helpers
	ratio=$(echo "scale=4; $bytes / $clean_bytes" | bc)
	total_ratio=$(echo "$total_ratio + $ratio" | bc)
	printf 'kill after %5.2f s: rerun status %s, bytes %.3f x clean, verified %s\n' "$delay" "${result% *}" "$ratio" \
		"$(verified "$dest")"
done
echo "mean: $(echo "scale=4; $total_ratio / $kills" | bc) x clean"

echo "== two runs started at once on one installation"
dest="$work/inst/twice/"
rm -rf "$dest"
use_mirrors "0 0 0" "0 0 0" "0 0 0"
install "$dest" "$work/twice-1.out" >"$work/twice-1.result" &
first=$!
install "$dest" "$work/twice-2.out" >"$work/twice-2.result" &
second=$!
wait $first $second || true
stop_helpers
for i in 1 2; do
	echo "run $i: status $(cut -d' ' -f1 "$work/twice-$i.result"), $(grep -c "Another installer is updating" "$work/twice-$i.out" || true) refusal line(s)"
done
echo "bytes: $(echo "scale=3; $bytes / $clean_bytes" | bc) x clean, verified $(verified "$dest")"
