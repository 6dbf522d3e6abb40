#!/usr/bin/env bash
# Requests per second of the tracker's static file server against nginx
# serving the same files on another loopback port, both with keep-alive,
# measured by wrk: a small binary asset, and a text asset sent gzipped.
#
#   bench/http_bench.sh <build dir>
#
# Prints both rates, our rate over nginx's and the 99th-percentile latency.
# Targets: at least 0.5 x nginx, p99 under 5 ms at 50 connections.
set -euo pipefail

build=${1:-build}
server_bin="$build/bench/http_bench_server"
connections=50
threads=2
duration=${BENCH_DURATION:-10s}

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The files: a small image and a script of about 250 KiB.
mkdir -p "$work/www/assets"
head -c 512 /dev/urandom >"$work/www/assets/small.png"
seq 1 5000 | awk '{ printf "export function f%d(x) { return x * %d + \"value-%d\"; }\n", $1, $1 % 97, $1 }' \
  >"$work/www/assets/app.js"
gzip -9 -k "$work/www/assets/app.js"  # nginx serves the precompressed copy

# Ours, on a free port.
"$server_bin" "$work/www" 127.0.0.1:0 >"$work/ours.log" &
pids+=($!)
for _ in $(seq 1 100); do grep -q '^listening' "$work/ours.log" 2>/dev/null && break; sleep 0.1; done
ours_port=$(sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/ours.log")
[[ -n "$ours_port" ]] || { echo "bench server did not start" >&2; exit 1; }

# nginx on the first free port from 18080.
nginx_port=18080
while (exec 3<>"/dev/tcp/127.0.0.1/$nginx_port") 2>/dev/null; do nginx_port=$((nginx_port + 1)); done
mkdir -p "$work/nginx/tmp"
cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
user root;
worker_processes $threads;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/nginx/tmp;
  types { text/javascript js; image/png png; }
  keepalive_requests 1000000;
  keepalive_timeout 120s;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
    gzip_static on;
    gzip_vary on;
    location /assets/ { add_header Cache-Control "public, max-age=31536000, immutable"; }
  }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" &
pids+=($!)
for _ in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/$nginx_port") 2>/dev/null && break; sleep 0.1; done

# "rate p99_ms" for one URL.
measure() {
  local url=$1; shift
  wrk -t1 -c"$connections" -d1s "$@" "$url" >/dev/null  # warm-up: fills caches
  wrk -t"$threads" -c"$connections" -d"$duration" --latency "$@" "$url" | awk '
    function ms(v) {
      if (v ~ /us$/) return substr(v, 1, length(v) - 2) / 1000
      if (v ~ /ms$/) return substr(v, 1, length(v) - 2) + 0
      if (v ~ /s$/) return substr(v, 1, length(v) - 1) * 1000
      return v
    }
    /^ *99%/ { p99 = ms($2) }
    /^Requests\/sec:/ { rate = $2 }
    END { printf "%.0f %.2f\n", rate, p99 }'
}

printf "%-26s %12s %12s %8s %10s %10s\n" "case" "kelvo req/s" "nginx req/s" "ratio" "kelvo p99" "nginx p99"
for case in small gzip; do
  if [[ $case == small ]]; then path=/assets/small.png; args=(); else path=/assets/app.js; args=(-H "Accept-Encoding: gzip"); fi
  read -r ours_rate ours_p99 < <(measure "http://127.0.0.1:$ours_port$path" "${args[@]}")
  read -r nginx_rate nginx_p99 < <(measure "http://127.0.0.1:$nginx_port$path" "${args[@]}")
  ratio=$(awk -v a="$ours_rate" -v b="$nginx_rate" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf "%-26s %12s %12s %8s %8sms %8sms\n" "$case ($path)" "$ours_rate" "$nginx_rate" "$ratio" "$ours_p99" "$nginx_p99"
done
echo "targets: ratio >= 0.50, kelvo p99 < 5 ms at $connections connections"
