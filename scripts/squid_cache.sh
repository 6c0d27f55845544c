#!/usr/bin/env bash
# A private Squid caching proxy on loopback, as an administrator would put in front of a room of
# machines. Its config, cache, pid file and logs all live in RUN_DIR; no system config is read
# or touched.
#
#   squid_cache.sh start RUN_DIR [--store-id MIRROR_BASE...]   start; prints its port
#   squid_cache.sh stop RUN_DIR                                 stop it and wait until it is gone
#
# With --store-id, tools/squid_store_id maps the same release file on every mirror base given
# (HOST:PORT/PATH/, as in the server list) to one cache entry. RUN_DIR/access.log has Squid's
# native format: time elapsed client ACTION/status bytes method URL ... (ACTION TCP_HIT,
# TCP_MEM_HIT, TCP_MISS, TCP_REFRESH_UNMODIFIED ...). When run as root, Squid works as the
# "proxy" user: RUN_DIR must be reachable by it (its parents searchable), and the configuration
# names no file of the checkout, which that user may not be able to open.
set -euo pipefail

die() { echo "squid_cache: $*" >&2; exit 1; }
usage() { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

top=$(cd "$(dirname "$0")/.." && pwd)
squid_bin=${SQUID:-$(command -v squid || true)}
[ -z "$squid_bin" ] && [ -x /usr/sbin/squid ] && squid_bin=/usr/sbin/squid

abs_dir() { (cd "$1" 2>/dev/null && pwd) || die "no such folder: $1"; }

pid_of() {
	local run=$1 pid
	[ -s "$run/squid.pid" ] || return 1
	pid=$(tr -d ' \n' <"$run/squid.pid")
	[[ $pid =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null || return 1
	# A stale pid file may name some other program by now: only our own master counts.
	tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$run/squid.conf" || return 1
	echo "$pid"
}

free_port() {
	local busy port tries=0
	busy=$(ss -Htln 2>/dev/null | awk '{print $4}' | sed 's/.*://' | sort -u)
	while :; do
		tries=$((tries + 1))
		[ $tries -gt 1000 ] && die "no free port"
		port=$((20000 + RANDOM % 40000))
		grep -qx "$port" <<<"$busy" || { echo "$port"; return; }
	done
}

write_config() {
	local run=$1 port=$2
	shift 2
	local store_id=""
	if [ $# -gt 0 ]; then
		# Squid runs the helper as its own user, who may not enter the checkout (a private clone,
		# root's home): it runs a copy inside RUN_DIR, which that user owns.
		mkdir -p "$run/bin"
		install -m 755 "$top/tools/squid_store_id" "$run/bin/squid_store_id"
		store_id="store_id_program $run/bin/squid_store_id $*
store_id_children 5 startup=1 idle=1 concurrency=0"
	fi
	local user_line=""
	[ "$(id -u)" = 0 ] && user_line="cache_effective_user proxy"
	cat >"$run/squid.conf" <<EOF
$user_line
http_port 127.0.0.1:$port
visible_hostname skyvane-cache
pid_filename $run/squid.pid
cache_dir ufs $run/cache 512 16 64
coredump_dir $run
cache_log $run/cache.log
access_log stdio:$run/access.log squid
cache_store_log none
netdb_filename none
pinger_enable off
shutdown_lifetime 1 second
acl clients src 127.0.0.1/32
http_access allow clients
http_access deny all
maximum_object_size 1 GB
maximum_object_size_in_memory 4 MB
# The server list names the current releases: asked again every time, so a new release shows
# at once (an unchanged list costs a 304).
refresh_pattern /_lookup_11_/ 0 0% 0
# A release's files never change under their release name: fresh for a week.
refresh_pattern . 10080 100% 10080 override-lastmod
$store_id
EOF
	echo "$port" >"$run/port"
}

start() {
	[ $# -ge 1 ] || usage
	[ -n "$squid_bin" ] || die "squid is not installed"
	mkdir -p "$1"
	local run
	run=$(abs_dir "$1")
	shift
	local bases=()
	if [ $# -gt 0 ]; then
		[ "$1" = "--store-id" ] && [ $# -ge 2 ] || usage
		shift
		bases=("$@")
	fi
	pid_of "$run" >/dev/null && die "already running in $run"
	local attempt port
	for attempt in 1 2 3 4 5; do
		port=$(free_port)
		write_config "$run" "$port" "${bases[@]}"
		mkdir -p "$run/cache"
		rm -f "$run/squid.pid"
		[ "$(id -u)" = 0 ] && chown -R proxy: "$run"
		# Makes the cache's folders, then the daemon proper.
		"$squid_bin" -z -N -f "$run/squid.conf" >>"$run/start.log" 2>&1 || { cat "$run/start.log" >&2; die "squid -z failed"; }
		if "$squid_bin" -f "$run/squid.conf" >>"$run/start.log" 2>&1; then
			for _ in $(seq 1 200); do
				if pid_of "$run" >/dev/null && ss -Htln 2>/dev/null | awk '{print $4}' | grep -qx "127.0.0.1:$port"; then
					echo "$port"
					return 0
				fi
				sleep 0.05
			done
		fi
		# Another program may have taken the port meanwhile: choose again.
		stop "$run" >/dev/null 2>&1 || true
	done
	cat "$run/start.log" "$run/cache.log" >&2 2>/dev/null || true
	die "squid did not start"
}

stop() {
	[ $# -eq 1 ] || usage
	local run pid
	run=$(abs_dir "$1")
	pid=$(pid_of "$run") || return 0
	"$squid_bin" -k shutdown -f "$run/squid.conf" >/dev/null 2>&1 || kill -TERM "$pid"
	for _ in $(seq 1 200); do
		kill -0 "$pid" 2>/dev/null || { rm -f "$run/squid.pid"; return 0; }
		sleep 0.05
	done
	kill -KILL "$pid" 2>/dev/null || true
	die "squid ($pid) did not stop in 10 seconds"
}

[ $# -ge 1 ] || usage
cmd=$1
shift
case "$cmd" in
start) start "$@" ;;
stop) stop "$@" ;;
*) usage ;;
esac
