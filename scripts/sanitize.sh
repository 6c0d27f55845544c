#!/usr/bin/env bash
# The test suite under the sanitizers, each in a build folder of its own (clang):
#   asan  every test binary built and run with AddressSanitizer and UndefinedBehaviorSanitizer
#         (build-asan); any report fails its test.
#   tsan  the base, network and engine layers with ThreadSanitizer (build-tsan): worker pool,
#         run loop, HTTP jobs, pipeline stages and the install driver; then the pipeline and
#         driver tests repeated TSAN_REPEAT times (default 20).
#
#   sanitize.sh [asan|tsan|all]        (default all)
#
# Reports from libraries that are not ours are suppressed in scripts/sanitizers/, each with its
# reason (one for LeakSanitizer, one for ThreadSanitizer). Exit status 0 only when every run
# was clean.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
asan_build=${ASAN_BUILD_DIR:-$top/build-asan}
tsan_build=${TSAN_BUILD_DIR:-$top/build-tsan}
repeat=${TSAN_REPEAT:-20}
cxx=$(command -v clang++-14 || command -v clang++)
cc=$(command -v clang-14 || command -v clang)
jobs=${SANITIZE_JOBS:-2}

configure() {  # folder, sanitizer flags
	[ -f "$1/build.ninja" ] && return 0
	cmake -S "$top" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
		-DCMAKE_C_FLAGS="$2" -DCMAKE_CXX_FLAGS="$2" \
		-DCMAKE_EXE_LINKER_FLAGS="$2" -DCMAKE_SHARED_LINKER_FLAGS="$2" >/dev/null
}

status=0

run_asan() {
	echo "== AddressSanitizer + UndefinedBehaviorSanitizer: the whole test suite ($asan_build)"
	# Test discovery runs the binaries during the build, so the options hold from here on.
	export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
	export LSAN_OPTIONS=suppressions=$top/scripts/sanitizers/lsan.supp:print_suppressions=0
	export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
	configure "$asan_build" "-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
	nice -n 10 cmake --build "$asan_build" -j"$jobs"
	# GUI tests draw through Mesa's software renderer on a virtual display that never resets
	# (scripts/test.sh says why).
	(cd "$asan_build" && LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
		nice -n 10 ctest --output-on-failure -j"$jobs" --timeout 1200) || status=1
}

run_tsan() {
	echo "== ThreadSanitizer: base, network and engine layers ($tsan_build)"
	export TSAN_OPTIONS="suppressions=$top/scripts/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1:exitcode=66"
	# The kill tests fork a child that runs an install and kill it half way, and the small-disk
	# tests fork one into a private mount: threads started after a multi-threaded fork are not
	# supported by ThreadSanitizer (its runtime may crash in the child), so those tests run only in
	# the other suites. As a ctest regular expression, then as gtest's negative filter.
	local no_fork_tests='driver_kill[.]|driver_spool[.]killed_|driver_spool[.]a_full_disk|driver_spool[.]a_stored_download'
	local no_fork_filter='driver_kill.*:driver_spool.killed_*:driver_spool.a_full_disk*:driver_spool.a_stored_download*'
	configure "$tsan_build" "-fsanitize=thread -fno-omit-frame-pointer"
	nice -n 10 cmake --build "$tsan_build" -j"$jobs" --target test_base test_net test_engine
	(cd "$tsan_build" && nice -n 10 ctest --output-on-failure -j"$jobs" --timeout 1200 -L '^(base|net|engine)$' \
		-E "^($no_fork_tests)") || status=1
	echo "== ThreadSanitizer: pipeline and driver tests, $repeat times"
	(cd "$tsan_build" && nice -n 10 ./test_engine --gtest_filter="*pipeline*:*driver*:*decomp_stages*:-$no_fork_filter" \
		--gtest_repeat="$repeat" --gtest_brief=1) || status=1
}

case $what in
asan) run_asan ;;
tsan) run_tsan ;;
all) run_asan; run_tsan ;;
*) echo "usage: sanitize.sh [asan|tsan|all]" >&2; exit 2 ;;
esac
[ $status -eq 0 ] && echo "sanitize: clean" || echo "sanitize: reports above" >&2
exit $status
