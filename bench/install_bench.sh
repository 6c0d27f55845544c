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
#
# usage: bench/install_bench.sh [--size-mb N] [--shape S] [--work DIR] [--build DIR] [--fps N]
#   --size-mb  bulk data of the release (default 1100); the release is kept in WORK between runs
#   --shape    sample (default: the sample product with bulk data), small (30,000 files of
#              1-4 KB in 100 folder archives), 3mb (1 GB of 3 MB files, per-file zips), huge
#              (two 700 MB files, one stored, one in a per-file zip), zip64 (one 4.5 GB file of
#              zeros in a zip64 per-file archive)
#   --work     scratch folder (default $TMPDIR or /tmp, + /skyvane_install_bench)
#   --build    build folder for bench_install (default REPO/build-bench)
#   --fps      frames per second of the driver loop (default 30, as the application)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
size_mb=1100 shape=sample work=${TMPDIR:-/tmp}/skyvane_install_bench build=$repo/build-bench fps=30
while [ $# -gt 0 ]; do
	case $1 in
	--size-mb) size_mb=$2; shift 2 ;;
	--shape) shape=$2; shift 2 ;;
	--work) work=$2; shift 2 ;;
	--build) build=$2; shift 2 ;;
	--fps) fps=$2; shift 2 ;;
	*) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
	esac
done
for tool in python3 nginx aria2c unzip md5sum cmake; do
	command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || { echo "install_bench: $tool is missing" >&2; exit 1; }
done
# Loopback only, whatever the environment says about proxies.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
mkdir -p "$work"
work=$(cd "$work" && pwd)
name=skyvane11_bench

echo "== building bench_install and skyvane-installer in $build"
[ -f "$build/build.ninja" ] || cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_install skyvane-installer -j1 >"$work/build.log" 2>&1 ||
	{ tail -30 "$work/build.log" >&2; exit 1; }

release_id=$shape-$size_mb
# A product of one shape: FOLDER/FILE names, sizes and contents made here, zipped by make_release.
make_shaped_product() {
	rm -rf "$work/product"
	python3 - "$work/product" "$shape" <<'PY'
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
	case $shape in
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
		$([ "$shape" = zip64 ] && echo --zip-tool zip64) --mirror 127.0.0.1:8080/
	echo "$release_id" >"$work/release.size"
fi
du -sh "$work/root/$name" | sed 's/^/release: /'

mirrors=()
stop_mirrors() { "$repo/scripts/nginx_mirrors.sh" stop "$work/nginx" || true; }
trap stop_mirrors EXIT
for port in $("$repo/scripts/nginx_mirrors.sh" start "$work/nginx" "$work/root" --count 3); do
	mirrors+=("127.0.0.1:$port/")
done
echo "mirrors: ${mirrors[*]}"

# measure LOG CMD...: runs CMD with its output into LOG; prints "wall cpu peak_mb status" of it
# and of everything it started.
measure() {
	python3 - "$@" <<'EOF'
import resource, subprocess, sys, time
t = time.monotonic()
with open(sys.argv[1], "w") as log:
    r = subprocess.run(sys.argv[2:], stdout=log, stderr=subprocess.STDOUT)
wall = time.monotonic() - t
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.2f %.2f %.1f %d" % (wall, u.ru_utime + u.ru_stime, u.ru_maxrss / 1024.0, r.returncode))
EOF
}

echo "== installer engine"
rm -rf "$work/ours"
# Each side starts with nothing of the other's waiting to be written back: the engine's syncs
# would otherwise write what the previous run's tools left dirty, and the tools would compete
# with the write-back of the engine's files.
sync
mirror_args=()
for m in "${mirrors[@]}"; do mirror_args+=(--mirror "$m"); done
read -r o_wall o_cpu o_mem o_rc < <(measure "$work/ours_out.txt" "$build/bench/bench_install" \
	--manifest "$work/root/$name/directory.txt" --install-name "$name" --dest "$work/ours/" --fps "$fps" \
	--log "$work/ours_log.txt" "${mirror_args[@]}")
grep '^bench_install:' "$work/ours_out.txt" || { cat "$work/ours_out.txt"; exit 1; }
[ "$o_rc" = 0 ] || { echo "bench_install failed ($o_rc)"; tail -20 "$work/ours_out.txt"; exit 1; }

echo "== aria2c + unzip + md5sum"
rm -rf "$work/tools_dest" "$work/tools_dl"
mkdir -p "$work/tools_dest" "$work/tools_dl"
urls=()
for m in "${mirrors[@]}"; do urls+=("http://$m"); done
PRODUCT_DIR="$work/product" python3 "$repo/bench/install_plan_for_tools.py" "$work/root/$name/directory.txt" "$name" \
	"$work/tools_dest" "$work/tools_dl" "$work" "${urls[@]}"
# Every installed file is checked, ours too (not timed): both results must be whole.
(cd "$work/ours" && md5sum -c --quiet "$work/md5_list.txt") || { echo "our installation does not match"; exit 1; }
sync
read -r a_wall a_cpu a_mem a_rc < <(measure "$work/aria2_out.txt" aria2c --input-file="$work/aria2_input.txt" --max-concurrent-downloads=6 \
	--split=3 --max-connection-per-server=2 --min-split-size=8M --file-allocation=none --allow-overwrite=true \
	--auto-file-renaming=false --console-log-level=error --summary-interval=0 --download-result=hide \
	--no-conf=true --all-proxy="")
read -r u_wall u_cpu u_mem u_rc < <(measure "$work/unzip_out.txt" bash "$work/unpack.sh")
read -r m_wall m_cpu m_mem m_rc < <(cd "$work/tools_dest" && measure "$work/md5sum_out.txt" md5sum -c --quiet "$work/md5_list.txt")
[ "$a_rc$u_rc$m_rc" = 000 ] || {
	echo "the tool chain failed: aria2c $a_rc, unzip $u_rc, md5sum $m_rc (logs in $work)"
	exit 1
}

python3 - "$o_wall" "$o_cpu" "$o_mem" "$a_wall" "$a_cpu" "$a_mem" "$u_wall" "$u_cpu" "$u_mem" \
	"$m_wall" "$m_cpu" "$m_mem" <<'EOF'
import sys
v = [float(x) for x in sys.argv[1:]]
ours, aria, unz, md5 = v[0:3], v[3:6], v[6:9], v[9:12]
chain = [aria[0] + unz[0] + md5[0], aria[1] + unz[1] + md5[1], max(aria[2], unz[2], md5[2])]
rows = [("installer engine", ours), ("aria2c", aria), ("unzip", unz), ("md5sum -c", md5),
        ("aria2c + unzip + md5sum", chain)]
print("%-26s %10s %10s %14s" % ("", "wall s", "cpu s", "peak RSS MB"))
for label, (w, c, m) in rows:
    print("%-26s %10.2f %10.2f %14.1f" % (label, w, c, m))
print("engine / tool chain wall time: %.2f" % (ours[0] / chain[0]))
EOF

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
printf '%-26s %10.2f %10.2f %14.1f\n' "rescan, the program" "$p_wall" "$p_cpu" "$p_mem" \
	"md5sum over the files" "$m_wall" "$m_cpu" "$m_mem"
awk -v p="$p_wall" -v m="$m_wall" 'BEGIN { printf "rescan / md5sum wall time: %.2f\n", p / m }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
