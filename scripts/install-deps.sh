#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Kelvo need.
# Idempotent: asks apt only for what is missing, and refreshes the package
# lists only when something is.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache git
  # libraries
  libsqlite3-dev sqlite3
  libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev
  libssl-dev libcurl4-openssl-dev zlib1g-dev
  libzip-dev zipcmp zipmerge ziptool
  libpng-dev libfmt-dev libicu-dev
  libx11-dev libxss-dev libxres-dev libdbus-1-dev
  # tests
  googletest libgtest-dev libgmock-dev tzdata
  xvfb openbox xdotool x11-apps x11-utils xterm
  # dashboard build and browser tests
  nodejs chromium
  # benchmarks
  wrk nginx
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
