#!/usr/bin/env bash
# Sets up the machine, builds the module and the command-line host (Release)
# and runs the module's whole road on the shipped samples. Arguments are passed
# to the command-line host (see: scripts/run.sh --help); relative paths in them
# are the caller's. Exits with the host's status, or 4 when the build fails
# (after showing the build's errors).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

build() {
  bash "$root/scripts/setup.sh" &&
    cmake --preset release &&
    cmake --build "$root/build/release" -j "$(nproc)" --target heurap_fake heurap_host_cli
}
if ! (cd "$root" && build) >"$log" 2>&1; then
  # The compiler's errors with their context, or the log's end when none matches.
  grep -E -A3 'error|FAILED' "$log" >&2 || tail -n 40 "$log" >&2
  echo "run.sh: the build failed" >&2
  exit 4
fi
exec "$root/build/release/tools/heurap-host" --module "$root/build/release/libheurap_fake.so" "$@"
