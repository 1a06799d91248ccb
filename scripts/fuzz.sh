#!/usr/bin/env bash
# Runs one libFuzzer target for longer than CI does, starting from its seeds.
#
#   scripts/fuzz.sh TARGET SECONDS [JOBS] [-- LIBFUZZER_OPTIONS...]
#
# TARGET is the name without _fuzz (trace_stream, formatting, road,
# mail_reader, utf8_to_wchar, wchar_to_utf8, utf16_to_utf8, mb_decoders).
# Builds the fuzz preset, copies fuzz/corpus/TARGET into
# build/fuzz/corpus-TARGET (kept across runs, so a longer run goes on from
# what the last one found) and fuzzes for SECONDS with JOBS processes
# (default 1). Any sanitizer report stops the run; a finding is saved under
# build/fuzz/findings/TARGET/ and the command that reproduces it is printed.
# Exits 1 on a finding.
set -uo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
target=$1
seconds=$2
jobs=${3:-1}
shift $(($# < 3 ? $# : 3))
[ "${1:-}" = "--" ] && shift

binary=build/fuzz/fuzz/${target}_fuzz
cmake --preset fuzz >/dev/null && cmake --build --preset fuzz --target "${target}_fuzz" >/dev/null || exit 1

export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:abort_on_error=1:print_stacktrace=1}

root=$PWD
work=$root/build/fuzz/corpus-$target
findings=$root/build/fuzz/findings/$target
logs=$root/build/fuzz/logs-$target  # libFuzzer's per-job logs (fuzz-N.log) go here
rm -rf "$logs"
mkdir -p "$work" "$findings" "$logs"
[ -d "fuzz/corpus/$target" ] && cp -rn "fuzz/corpus/$target"/. "$work"/

log=$logs/run.log
options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/")
if [ "$jobs" -gt 1 ]; then options+=(-jobs="$jobs" -workers="$jobs"); fi
echo "fuzzing $target for $seconds s ($jobs process(es)); logs: $logs"
(cd "$logs" && "$root/$binary" "${options[@]}" "$@" "$work") >"$log" 2>&1
grep -hE '^stat::number_of_executed_units|^Done [0-9]+ runs' "$logs"/*.log

finding=$(grep -ho 'Test unit written to .*' "$logs"/*.log | head -n 1 | sed 's/^Test unit written to //')
if [ -n "$finding" ]; then
  grep -hE 'ERROR|SUMMARY|runtime error|_fuzz: ' "$logs"/*.log | head -n 5
  echo "FINDING: $finding"
  echo "reproduce: ASAN_OPTIONS=$ASAN_OPTIONS UBSAN_OPTIONS=$UBSAN_OPTIONS $binary $finding"
  exit 1
fi
echo "$target: no finding"
