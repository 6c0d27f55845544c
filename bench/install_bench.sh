#!/usr/bin/env bash
# A whole install of a generated release of about 1.1 GB (stored files, per-file zips and
# per-folder zips) from three nginx mirrors on loopback, done twice:
#   - by the installer's engine (bench_install: scan, plan, install_files once per frame);
#   - by stock tools: aria2c fetching every download from the three mirrors, unzip unpacking
#     the archives into place, md5sum -c checking every installed file.
# Prints wall time, CPU time (user + system) and peak memory of both side by side. Then the
# rescan of the engine's installation: the whole unattended run of the program (server list,
# manifest, scan, plan, nothing to fetch) beside md5sum over the same files (find | xargs
# md5sum), each after reading the files once (warm cache), best of RESCAN_RUNS (default 3).
# Two shapes are about the mirrors rather than the release (the sample one), and skip the rescan:
#   slow-mirror  one of the three mirrors sends at most 300 KiB/s (nginx limit_rate), healthy
#                otherwise: the engine over all three, the engine over the two fast ones alone and
#                the tool chain over all three; the ratio three / two fast (goal: 1.5 at most).
#   flaky        every mirror behind a flaky line (bench_mirror_faults): 20-50 ms more on each
#                request, 5 % of the answers reset at a random byte of their body, and one answer
#                on the second line stalled for good. The engine, then the tool chain over fresh
#                lines alike (aria2c with --timeout=15, the engine's own wait for a silent line,
#                and endless tries): wall time, whether the tree verifies, the body bytes the
#                lines carried beside the release's and the share fetched twice (goal: 10 % at
#                most).
#
# usage: bench/install_bench.sh [--size-mb N] [--shape S] [--work DIR] [--build DIR] [--fps N]
#   --size-mb  bulk data of the release (default 1100; 500 for slow-mirror and flaky); the
#              release is kept in WORK between runs
#   --shape    sample (default: the sample product with bulk data), small (30,000 files of
#              1-4 KB in 100 folder archives), 3mb (1 GB of 3 MB files, per-file zips), huge
#              (two 700 MB files, one stored, one in a per-file zip), zip64 (one 4.5 GB file of
#              zeros in a zip64 per-file archive), slow-mirror, flaky (both of the sample shape)
#   --work     scratch folder (default $TMPDIR or /tmp, + /skyvane_install_bench)
#   --build    build folder for bench_install (default REPO/build-bench)
#   --fps      frames per second of the driver loop (default 30, as the application)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
size_mb= shape=sample work=${TMPDIR:-/tmp}/skyvane_install_bench build=$repo/build-bench fps=30
while [ $# -gt 0 ]; do
	case $1 in
	--size-mb) size_mb=$2; shift 2 ;;
	--shape) shape=$2; shift 2 ;;
	--work) work=$2; shift 2 ;;
	--build) build=$2; shift 2 ;;
	--fps) fps=$2; shift 2 ;;
	*) sed -n '2,31p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
	esac
done
# The mirror shapes install the sample release; the others are releases of their own shape.
case $shape in
slow-mirror | flaky) product_shape=sample; : "${size_mb:=500}" ;;
sample | small | 3mb | huge | zip64) product_shape=$shape; : "${size_mb:=1100}" ;;
*) echo "install_bench: unknown shape $shape" >&2; exit 2 ;;
esac
for tool in python3 nginx aria2c unzip md5sum cmake; do
	command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || { echo "install_bench: $tool is missing" >&2; exit 1; }
done
# Loopback only, whatever the environment says about proxies.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
mkdir -p "$work"
work=$(cd "$work" && pwd)
name=skyvane11_bench

echo "== building bench_install, bench_mirror_faults and skyvane-installer in $build"
[ -f "$build/build.ninja" ] || cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_install bench_mirror_faults skyvane-installer -j1 >"$work/build.log" 2>&1 ||
	{ tail -30 "$work/build.log" >&2; exit 1; }

release_id=$product_shape-$size_mb
# A product of one shape: FOLDER/FILE names, sizes and contents made here, zipped by make_release.
make_shaped_product() {
	rm -rf "$work/product"
	python3 - "$work/product" "$product_shape" <<'PY'
import os, random, sys
out, shape = sys.argv[1], sys.argv[2]
rnd = random.Random(7)
def put(rel, size, zeros=False):
    path = os.path.join(out, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        left = size
        while left:
            n = min(left, 1 << 22)
            f.write(bytes(n) if zeros else rnd.randbytes(n))
            left -= n
if shape == "small":
    for i in range(30000):
        put("Resources/small/f%03d/s%05d.txt" % (i // 300, i), rnd.randint(1000, 4000))
elif shape == "3mb":
    for i in range(333):
        put("Resources/3mb/d%02d/t%03d.dat" % (i // 50, i), 3 << 20)
elif shape == "huge":
    put("Resources/huge/stored/a.dat", 700 << 20)
    put("Resources/huge/zipped/b.dat", 700 << 20)
elif shape == "zip64":
    put("Resources/zip64/zeros.dat", 4608 << 20, zeros=True)
else:
    sys.exit("unknown shape " + shape)
PY
}
if [ "$(cat "$work/release.size" 2>/dev/null || true)" != "$release_id" ]; then
	echo "== making a release ($shape, $size_mb MB of bulk data) in $work"
	rm -f "$work/release.size"
	case $product_shape in
	sample) python3 "$repo/tools/make_sample_product.py" "$work/product" --overwrite --size-mb "$size_mb" ;;
	*) make_shaped_product ;;
	esac
	python3 "$repo/tools/make_release.py" "$work/product" "$work/root" --install-name "$name" --overwrite \
		--stored 'Instructions/*' --stored 'Resources/bulk data/incompressible/*' \
		--per-folder 'Resources/bitmaps/Earth Orbit Textures/*' --per-folder 'Resources/sounds/*' \
		--per-folder 'Global Scenery/*/Earth nav data/*' \
		--os 'LIN=Resources/plugins/lin_x64/*' --os 'IBM=Resources/plugins/win_x64/*' \
		--os 'APL=Resources/plugins/mac_x64/*' \
		--regional 'Global Scenery/Regional Detail/*' --global 'Resources/global extras/*' \
		--per-folder 'Resources/small/*' --stored 'Resources/huge/stored/*' \
		$([ "$product_shape" = zip64 ] && echo --zip-tool zip64) --mirror 127.0.0.1:8080/
	echo "$release_id" >"$work/release.size"
fi
du -sh "$work/root/$name" | sed 's/^/release: /'

proxy_pids=()
stop_mirrors() {
	local p
	for p in "${proxy_pids[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
	"$repo/scripts/nginx_mirrors.sh" stop "$work/nginx" || true
	[ ! -d "$work/nginx_slow" ] || "$repo/scripts/nginx_mirrors.sh" stop "$work/nginx_slow" || true
}
trap stop_mirrors EXIT
mirrors=()
# The slow mirror comes first in the list, where a user's list may well have it.
if [ "$shape" = slow-mirror ]; then
	slow_port=$(MIRROR_LIMIT_RATE=300k "$repo/scripts/nginx_mirrors.sh" start "$work/nginx_slow" "$work/root" --count 1)
	mirrors+=("127.0.0.1:$slow_port/")
fi
mapfile -t ports < <("$repo/scripts/nginx_mirrors.sh" start "$work/nginx" "$work/root" \
	--count $([ "$shape" = slow-mirror ] && echo 2 || echo 3))
for port in "${ports[@]}"; do mirrors+=("127.0.0.1:$port/"); done
echo "mirrors: ${mirrors[*]}$([ "$shape" = slow-mirror ] && echo " (the first at 300 KiB/s)")"

# A flaky line in front of each nginx port, the same faults each time it is called; their
# addresses in lines.
start_lines() {
	lines=()
	local i port
	for i in "${!ports[@]}"; do
		# The shell truncates the file only once the line starts: a port left by a run that was
		# stopped short must not be read meanwhile.
		rm -f "$work/line-$i.out"
		# The second line also stalls one answer for good, among its first few.
		"$build/bench/bench_mirror_faults" proxy "${ports[i]}" 5 0 $([ "$i" = 1 ] && echo 10 || echo 0) $((31 + i)) \
			-1 -1 0 latency=20-50 stalls=1 >"$work/line-$i.out" 2>&1 &
		proxy_pids+=($!)
		for _ in $(seq 100); do [ -s "$work/line-$i.out" ] && break; sleep 0.05; done
		port=$(head -1 "$work/line-$i.out")
		[[ $port =~ ^[0-9]+$ ]] || { echo "a flaky line did not start"; cat "$work/line-$i.out"; exit 1; }
		lines+=("127.0.0.1:$port/")
	done
}
# Stops the lines; what they carried in line_bytes (heads too) and line_body, their faults in
# line_faults.
stop_lines() {
	local p f
	for p in "${proxy_pids[@]:-}"; do [ -n "$p" ] && kill -TERM "$p" 2>/dev/null || true; done
	for p in "${proxy_pids[@]:-}"; do [ -n "$p" ] && wait "$p" 2>/dev/null || true; done
	proxy_pids=()
	line_bytes=0 line_body=0 line_faults=0
	for f in "$work"/line-*.out; do
		read -r _ b _ n _ body < <(grep '^bytes' "$f" | tail -1)
		line_bytes=$((line_bytes + ${b:-0})) line_faults=$((line_faults + ${n:-0})) line_body=$((line_body + ${body:-0}))
		rm -f "$f"
	done
}

# measure LOG CMD...: runs CMD with its output into LOG; prints "wall cpu peak_mb status" of it
# and of everything it started.
measure() {
	python3 - "$@" <<'PY'
import resource, subprocess, sys, time
t = time.monotonic()
with open(sys.argv[1], "w") as log:
    r = subprocess.run(sys.argv[2:], stdout=log, stderr=subprocess.STDOUT)
wall = time.monotonic() - t
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.2f %.2f %.1f %d" % (wall, u.ru_utime + u.ru_stime, u.ru_maxrss / 1024.0, r.returncode))
PY
}

# The tool chain's input, the unpack script and the md5sum list, fetching from MIRROR...; the
# bytes of every download the install needs in release_bytes.
plan_for_tools() {
	local urls=() m
	for m in "$@"; do urls+=("http://$m"); done
	PRODUCT_DIR="$work/product" python3 "$repo/bench/install_plan_for_tools.py" "$work/root/$name/directory.txt" \
		"$name" "$work/tools_dest" "$work/tools_dl" "$work" "${urls[@]}"
	release_bytes=$(cat "$work/download_bytes.txt")
}

# run_engine DEST_NAME MIRROR...: the engine into WORK/DEST_NAME, its figures in e_wall e_cpu
# e_mem; every installed file is then checked (not timed).
run_engine() {
	local dest=$work/$1 m args=()
	shift
	for m in "$@"; do args+=(--mirror "$m"); done
	rm -rf "$dest"
	# Each side starts with nothing of the other's waiting to be written back: the engine's syncs
	# would otherwise write what the previous run's tools left dirty, and the tools would compete
	# with the write-back of the engine's files.
	sync
	read -r e_wall e_cpu e_mem e_rc < <(measure "$dest.out" "$build/bench/bench_install" \
		--manifest "$work/root/$name/directory.txt" --install-name "$name" --dest "$dest/" --fps "$fps" \
		--log "$dest.log" "${args[@]}")
	grep '^bench_install:' "$dest.out" || { cat "$dest.out"; exit 1; }
	[ "$e_rc" = 0 ] || { echo "bench_install failed ($e_rc)"; tail -20 "$dest.out"; exit 1; }
	(cd "$dest" && md5sum -c --quiet "$work/md5_list.txt") || { echo "the engine's installation does not match"; exit 1; }
	echo "the engine's installation verifies"
}

# aria2c, unzip and md5sum -c over what plan_for_tools wrote; their figures in a_*, u_*, m_*.
run_chain() {
	rm -rf "$work/tools_dest" "$work/tools_dl"
	mkdir -p "$work/tools_dest" "$work/tools_dl"
	sync
	read -r a_wall a_cpu a_mem a_rc < <(measure "$work/aria2_out.txt" aria2c --input-file="$work/aria2_input.txt" \
		--max-concurrent-downloads=6 --split=3 --max-connection-per-server=2 --min-split-size=8M \
		--file-allocation=none --allow-overwrite=true --auto-file-renaming=false --console-log-level=error \
		--summary-interval=0 --download-result=hide --no-conf=true --all-proxy="" "$@")
	read -r u_wall u_cpu u_mem u_rc < <(measure "$work/unzip_out.txt" bash "$work/unpack.sh")
	read -r m_wall m_cpu m_mem m_rc < <(cd "$work/tools_dest" && measure "$work/md5sum_out.txt" md5sum -c --quiet "$work/md5_list.txt")
	[ "$a_rc$u_rc$m_rc" = 000 ] || {
		echo "the tool chain failed: aria2c $a_rc, unzip $u_rc, md5sum $m_rc (logs in $work)"
		exit 1
	}
}

# table LABEL WALL CPU MEM ...: rows of figures, then the tool chain's steps and their sum.
table() {
	python3 - "$@" "$a_wall" "$a_cpu" "$a_mem" "$u_wall" "$u_cpu" "$u_mem" "$m_wall" "$m_cpu" "$m_mem" <<'PY'
import sys
a = sys.argv[1:]
tools = [float(x) for x in a[-9:]]
aria, unz, md5 = tools[0:3], tools[3:6], tools[6:9]
chain = [aria[0] + unz[0] + md5[0], aria[1] + unz[1] + md5[1], max(aria[2], unz[2], md5[2])]
rows = [(a[i], [float(x) for x in a[i + 1:i + 4]]) for i in range(0, len(a) - 9, 4)]
rows += [("aria2c", aria), ("unzip", unz), ("md5sum -c", md5), ("aria2c + unzip + md5sum", chain)]
print("%-30s %10s %10s %14s" % ("", "wall s", "cpu s", "peak RSS MB"))
for label, (w, c, m) in rows:
    print("%-30s %10.2f %10.2f %14.1f" % (label, w, c, m))
print("engine / tool chain wall time: %.2f" % (rows[0][1][0] / chain[0]))
PY
}

mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1e6 }'; }

case $shape in
slow-mirror)
	plan_for_tools "${mirrors[@]}"
	slow_log=$work/nginx_slow/access.log
	echo "== installer engine, three mirrors"
	: >"$slow_log"
	run_engine ours "${mirrors[@]}"
	three=("$e_wall" "$e_cpu" "$e_mem")
	slow_sent=$(awk '{s += $6} END {print s + 0}' "$slow_log")
	echo "== installer engine, the two fast mirrors alone"
	run_engine two_fast "${mirrors[@]:1}"
	two=("$e_wall" "$e_cpu" "$e_mem")
	echo "== aria2c + unzip + md5sum over the three"
	: >"$slow_log"
	run_chain
	slow_sent_tools=$(awk '{s += $6} END {print s + 0}' "$slow_log")
	table "engine, three mirrors" "${three[@]}" "engine, the two fast alone" "${two[@]}"
	echo "release: $(mb "$release_bytes") MB to fetch; the slow mirror sent $(mb "$slow_sent") MB to the engine," \
		"$(mb "$slow_sent_tools") MB to aria2c"
	awk -v t="${three[0]}" -v f="${two[0]}" \
		'BEGIN { printf "engine, three mirrors / the two fast alone: %.2f (goal: 1.5 at most)\n", t / f }'
	;;
flaky)
	start_lines
	echo "lines: ${lines[*]}"
	plan_for_tools "${lines[@]}"
	echo "== installer engine over three flaky lines"
	run_engine ours "${lines[@]}"
	stop_lines
	e_fig=("$e_wall" "$e_cpu" "$e_mem") e_body=$line_body e_bytes=$line_bytes e_faults=$line_faults
	echo "== aria2c + unzip + md5sum over three fresh lines alike"
	start_lines
	plan_for_tools "${lines[@]}"
	run_chain --max-tries=0 --retry-wait=1 --timeout=15
	stop_lines
	table "engine" "${e_fig[@]}"
	printf '%-30s %10s %10s %10s %12s\n' "" "faults" "body MB" "all MB" "fetched twice"
	printf '%-30s %10s %10s %10s %11.2f%%\n' "engine" "$e_faults" "$(mb "$e_body")" "$(mb "$e_bytes")" \
		"$(echo "100 * ($e_body - $release_bytes) / $release_bytes" | bc -l)"
	printf '%-30s %10s %10s %10s %11.2f%%\n' "aria2c" "$line_faults" "$(mb "$line_body")" "$(mb "$line_bytes")" \
		"$(echo "100 * ($line_body - $release_bytes) / $release_bytes" | bc -l)"
	echo "release: $(mb "$release_bytes") MB to fetch; both trees verify (goal: 10 % at most fetched twice)"
	;;
*)
	plan_for_tools "${mirrors[@]}"
	echo "== installer engine"
	run_engine ours "${mirrors[@]}"
	o_fig=("$e_wall" "$e_cpu" "$e_mem")
	echo "== aria2c + unzip + md5sum"
	run_chain
	table "installer engine" "${o_fig[@]}"
	;;
esac

if [ "$shape" = slow-mirror ] || [ "$shape" = flaky ]; then
	echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
	exit 0
fi
echo "== rescan of the engine's installation: the program unattended, and md5sum"
warm() { find "$work/ours" -type f -print0 | xargs -0 cat >/dev/null; }
best_p="" best_m=""
for _ in $(seq 1 "${RESCAN_RUNS:-3}"); do
	warm
	read -r p_wall p_cpu p_mem p_rc < <(measure "$work/rescan_out.txt" env XDG_CONFIG_HOME="$work/rescan_config" \
		XDG_DESKTOP_DIR="$work/rescan_desktop" "$build/skyvane-installer" -path "$work/ours/" --unattended \
		--lookup_host="${mirrors[0]%/}" --server="${mirrors[0]}" --log_path="$work/rescan_log.txt")
	[ "$p_rc" = 0 ] && grep -q "already up to date" "$work/rescan_out.txt" ||
		{ echo "the rescan did not find the installation up to date ($p_rc)"; tail -20 "$work/rescan_out.txt"; exit 1; }
	warm
	read -r m_wall m_cpu m_mem m_rc < <(measure "$work/rescan_md5.txt" bash -c 'find "$1" -type f -print0 | xargs -0 md5sum' _ "$work/ours")
	[ "$m_rc" = 0 ] || { echo "md5sum over our installation failed"; exit 1; }
	best_p=$(printf '%s\n' "$best_p" "$p_wall $p_cpu $p_mem" | sed '/^$/d' | sort -g | head -1)
	best_m=$(printf '%s\n' "$best_m" "$m_wall $m_cpu $m_mem" | sed '/^$/d' | sort -g | head -1)
done
read -r p_wall p_cpu p_mem <<<"$best_p"
read -r m_wall m_cpu m_mem <<<"$best_m"
printf '%-30s %10.2f %10.2f %14.1f\n' "rescan, the program" "$p_wall" "$p_cpu" "$p_mem" \
	"md5sum over the files" "$m_wall" "$m_cpu" "$m_mem"
awk -v p="$p_wall" -v m="$m_wall" 'BEGIN { printf "rescan / md5sum wall time: %.2f\n", p / m }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
