#!/usr/bin/env bash
# Sets up the machine and passes every test: the whole suite in four
# configurations (native Debug, ASan+UBSan, TSan, i386), the installed package
# with the example host built against it, the release build of the benchmarks
# and a bounded run of every fuzz target. Exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh || exit 1

jobs=$(nproc)
failures=()
log_dir=build/logs
mkdir -p "$log_dir"

step() {  # step NAME COMMAND...: runs COMMAND, logging it; records a failure
  local name=$1
  shift
  if ! "$@" >"$log_dir/$name.log" 2>&1; then
    echo "FAILED: $name (log: $log_dir/$name.log)"
    tail -n 40 "$log_dir/$name.log"
    failures+=("$name")
    return 1
  fi
}

for preset in debug asan tsan i386; do
  echo "=== $preset"
  step "$preset-configure" cmake --preset "$preset" || continue
  step "$preset-build" cmake --build --preset "$preset" -j "$jobs" || continue
  log="$log_dir/$preset-test.log"
  ctest --preset "$preset" -j "$jobs" --timeout 300 >"$log" 2>&1
  rc=$?
  # ctest's own summary, from its closing line on.
  sed -n '/tests passed\|No tests were found/,$p' "$log"
  if [ "$rc" -ne 0 ]; then failures+=("$preset-test"); fi
done

echo "=== install and example host"
stage=$PWD/build/stage
rm -rf "$stage" build/example
if step install cmake --install build/debug --prefix "$stage" &&
   step example-configure cmake -S examples/minimal_host -B build/example -G Ninja \
        -DCMAKE_PREFIX_PATH="$stage" &&
   step example-build cmake --build build/example; then
  if step example-run build/example/minimal_host; then echo "example host: ok"; fi
fi

echo "=== release build (command-line host and benchmarks)"
if step release-configure cmake --preset release &&
   step release-build cmake --build --preset release -j "$jobs"; then
  echo "release build: ok"
fi

echo "=== fuzz targets (30 s each)"
# Any sanitizer report fails the step: the fuzz build does not recover from
# UBSan reports, and neither sanitizer goes on after its first report.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
if step fuzz-configure cmake --preset fuzz && step fuzz-build cmake --build --preset fuzz -j "$jobs"; then
  for target in build/fuzz/fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=fuzz/corpus/${name%_fuzz}
    work=build/fuzz/corpus-$name
    rm -rf "$work" && mkdir -p "$work"
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    if step "fuzz-$name" "$target" -max_total_time=30 -timeout=10 -print_final_stats=1 \
         -artifact_prefix="build/fuzz/$name-" "$work"; then
      echo "$name: $(grep -E '^stat::number_of_executed_units' "$log_dir/fuzz-$name.log" | awk '{print $2}') runs, no finding"
    else
      finding=$(grep -o 'Test unit written to .*' "$log_dir/fuzz-$name.log" | head -n 1 | sed 's/^Test unit written to //')
      [ -n "$finding" ] && echo "reproduce: $target $finding"
    fi
  done
fi

echo "==="
if ((${#failures[@]})); then
  echo "FAILED: ${failures[*]}"
  exit 1
fi
echo "all configurations passed"
