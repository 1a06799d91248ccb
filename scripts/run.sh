#!/usr/bin/env bash
# Sets up the machine, builds the module and the command-line host (Release)
# and runs the module's whole road on the shipped samples. Arguments are passed
# to the command-line host (see: scripts/run.sh --help).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target heurap_fake heurap_host_cli >/dev/null
exec build/release/tools/heurap-host --module build/release/libheurap_fake.so "$@"
