#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Runs as root (or through sudo when it is available).
set -euo pipefail

packages=(cmake ninja-build g++ g++-multilib clang lld ccache libboost-dev
          libgtest-dev libgmock-dev googletest libbenchmark-dev libutfcpp-dev libicu-dev
          binutils locales nlohmann-json3-dev)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
