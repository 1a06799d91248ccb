#!/usr/bin/env bash
# Installs the Debian packages a purpose needs, only those that are missing.
# Runs as root (or through sudo when it is available).
#
#   bash scripts/setup.sh [run]   build the module and the command-line host
#   bash scripts/setup.sh test    also everything scripts/test.sh uses
set -euo pipefail

purpose=${1:-run}
# The module needs a compiler, CMake and Boost's headers; the command-line
# host also nlohmann's JSON library, GMime (its mail reader, found with
# pkg-config) and libelf to read a module's file (--inspect).
packages=(cmake ninja-build g++ libboost-dev nlohmann-json3-dev libgmime-3.0-dev pkg-config libelf-dev)
case "$purpose" in
  run) ;;
  test)
    # The i386 build's tool links the 32-bit GMime: Debian's i386
    # architecture, added when missing.
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      sudo_cmd=()
      if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
      "${sudo_cmd[@]}" dpkg --add-architecture i386
    fi
    packages+=(libgmime-3.0-dev:i386)
    # GoogleTest: Debian's package config also imports gmock's library, so
    # libgmock-dev is needed although no test uses gmock; the sources
    # (googletest) for the i386 build, which compiles them with -m32.
    packages+=(libgtest-dev libgmock-dev googletest
               g++-multilib                # i386
               libelf-dev:i386             # i386: the tool's --inspect reads module files
               binutils                    # nm, for the exported-symbols test
               clang                       # the fuzz targets (libFuzzer)
               clang-format                # the layout of every C++ file
               libbenchmark-dev libutfcpp-dev libicu-dev  # the benchmarks
               pkg-config man-db           # checks of the installed package
               python3-jsonschema libxml2-utils jq  # the reports' readers: JSON Schema, JUnit XSD, jq
               ccache)
    ;;
  *)
    echo "usage: setup.sh [run|test]" >&2
    exit 2
    ;;
esac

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
  # A package of another architecture needs that architecture known to dpkg.
  if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
