#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each for SECONDS (default 60), two at a time, then prints executions, coverage and findings
# per target. Exit status 1 when any target found something.
#
#   fuzz.sh [SECONDS] [TARGET...]        every target when none is named
#
# FUZZ_BUILD_DIR (default build-fuzz) holds the build, the growing corpora (corpus/<target>,
# started from the committed seeds in tests/fuzz/corpus/), findings/<target>/ with each crashing
# input of the last run and logs/<target>.log. A crashing input, once fixed, belongs in
# tests/fuzz/regressions/<target>/, where the normal test suite replays it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${1:-60}
shift || true
all_targets=(manifest server_list dvd_description zip_memory decompress png bmp prefs_cmdline translation release_signature)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
[[ $seconds =~ ^[0-9]+$ ]] || { echo "fuzz.sh: SECONDS must be a number" >&2; exit 2; }

cxx=${FUZZ_CXX:-$(command -v clang++-14 || command -v clang++)}
cc=${FUZZ_CC:-$(command -v clang-14 || command -v clang)}
san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link -fno-omit-frame-pointer"
if [ ! -f "$build/build.ninja" ]; then
	cmake -S "$top" -B "$build" -G Ninja -DSKY_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
		-DCMAKE_C_FLAGS="-O1 -g $san" -DCMAKE_CXX_FLAGS="-O1 -g $san" >/dev/null
fi
build_list=()
for t in "${targets[@]}"; do build_list+=("fuzz_$t"); done
nice -n 10 cmake --build "$build" --target "${build_list[@]}" -- -j2 >"$build/build.log" 2>&1 || {
	tail -40 "$build/build.log" >&2
	exit 1
}

# A sanitizer report ends the run with a crash file; leaks count as findings too.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
	local t=$1
	local corpus=$build/corpus/$t findings=$build/findings/$t
	rm -rf "$findings"
	mkdir -p "$corpus" "$findings" "$build/logs"
	# A hang of 10 seconds on one input, or 2 GB of memory, is a finding like a crash.
	nice -n 10 "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
		-print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$top/tests/fuzz/corpus/$t" \
		>"$build/logs/$t.log" 2>&1 || true
}
export -f run_one
export build seconds top

start=$(date +%s)
printf '%s\n' "${targets[@]}" | xargs -P 2 -I{} bash -c 'run_one {}'
elapsed=$(($(date +%s) - start))

found_any=0
printf '%-16s %12s %10s %10s %8s  %s\n' target executions coverage features seconds findings
for t in "${targets[@]}"; do
	log=$build/logs/$t.log
	execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
	secs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o '[0-9]* second' | grep -o '[0-9]*' | tail -1 || true)
	cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
	ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
	n=$(find "$build/findings/$t" -type f | wc -l)
	what=none
	if [ "$n" -gt 0 ]; then
		found_any=1
		what="$n: $(find "$build/findings/$t" -type f -printf '%f ' | head -c 200)(see $log)"
	fi
	printf '%-16s %12s %10s %10s %8s  %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${secs:-?}" "$what"
done
echo "wall time: ${elapsed}s for ${#targets[@]} targets of ${seconds}s, two at a time"
exit "$found_any"
