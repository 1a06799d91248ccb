#!/usr/bin/env bash
# Sets up the machine and passes every test: the whole suite in five
# configurations (native Debug, ASan+UBSan, TSan, i386, and RelWithDebInfo
# with the benchmarks built at -O2), a maintainer's plain build without the
# test libraries, installed and moved and checked from its new place, and a
# bounded run of every fuzz target. Exits non-zero on any failure.
#
#   bash scripts/test.sh                  everything
#   bash scripts/test.sh debug package    only the parts named: format (every
#                                         C++ file as .clang-format lays it
#                                         out), any of the presets debug
#                                         asan tsan i386 optimized, package
#                                         (the maintainer build and the
#                                         installed package), fuzz
set -uo pipefail
cd "$(dirname "$0")/.."

all_parts=(format debug asan tsan i386 optimized package fuzz)
parts=("$@")
if ((${#parts[@]} == 0)); then parts=("${all_parts[@]}"); fi
for part in "${parts[@]}"; do
  if [[ " ${all_parts[*]} " != *" $part "* ]]; then
    echo "test.sh: unknown part '$part' (one of: ${all_parts[*]})" >&2
    exit 2
  fi
done
wanted() { [[ " ${parts[*]} " == *" $1 "* ]]; }  # wanted PART: true when PART is to run

bash scripts/setup.sh test || exit 1

jobs=${JOBS:-$(nproc)}  # JOBS=N limits the parallel jobs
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

section_start=$SECONDS
section() {  # section TITLE: prints the time the previous section took, then TITLE
  if [ -n "${section_title:-}" ]; then echo "    ($section_title: $((SECONDS - section_start)) s)"; fi
  section_title=$1
  section_start=$SECONDS
  [ -n "$1" ] && echo "=== $1"
}

# Every tracked C++ file as .clang-format lays it out (Debian's clang-format);
# the log names each file and line that differs.
formatted() {
  git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
}
if wanted format; then
  section "format"
  step format formatted && echo "every C++ file as .clang-format lays it out"
fi

for preset in debug asan tsan i386 optimized; do
  wanted "$preset" || continue
  section "$preset"
  step "$preset-configure" cmake --preset "$preset" || continue
  step "$preset-build" cmake --build --preset "$preset" -j "$jobs" || continue
  log="$log_dir/$preset-test.log"
  ctest --preset "$preset" -j "$jobs" --timeout 300 >"$log" 2>&1
  rc=$?
  # ctest's own summary, from its closing line on.
  sed -n '/tests passed\|No tests were found/,$p' "$log"
  if [ "$rc" -ne 0 ]; then failures+=("$preset-test"); fi
done

# A maintainer's build: no preset, no test or benchmark library, warnings
# not errors; then the package it installs, moved away from where it was
# installed, used as a host integrator and a module developer would.
if wanted package; then
section "maintainer build and the installed package"
maintainer=build/maintainer
stage=$PWD/build/stage
prefix=$stage/moved
rm -rf "$stage" build/example build/package build/module_test
installed_host() {  # the installed tool with no argument but --check, its reports and its version
  "$prefix/bin/heurap-host" --check --report "json:$stage/road.json" --report "jsonl:$stage/road.jsonl" \
    --report "junit:$stage/road.xml" || return 1
  # Its documents against the schema it installed; jq reads them as a CI script would.
  python3 tests/tools/support/validate_json.py "$prefix/share/heurap_fake/report.schema.json" "$stage/road.json" &&
    python3 tests/tools/support/validate_json.py "$prefix/share/heurap_fake/report.schema.json" --lines \
      "$stage/road.jsonl" &&
    jq -e '.timing[] | .median_us' "$stage/road.json" >/dev/null &&
    xmllint --noout --schema tests/tools/support/junit.xsd "$stage/road.xml" || return 1
  # Started by a relative path, the tool still finds its prefix.
  (cd "$prefix" && bin/heurap-host --check --quiet) || return 1
  local version
  version=$(sed -n 's/^#define HEURAP_FAKE_VERSION_STRING "\(.*\)"$/\1/p' "$prefix/include/heurap_fake/version.h")
  [ "$("$prefix/bin/heurap-host" --version)" = "heurap-host $version" ]
}
against_package() {  # against_package NAME SOURCE_DIR PROGRAM: built with find_package and run
  cmake -S "$2" -B "build/$1" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON &&
    cmake --build "build/$1" && "build/$1/$3"
}
pkg_config_host() {  # the example host compiled and linked from pkg-config's command line alone
  export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
  local module
  module=$(pkg-config --variable=heurap_module heurap-fake) &&
    g++ examples/minimal_host/main.cpp -DHEURAP_MODULE_FILE="\"$module\"" \
        $(pkg-config --cflags --libs heurap-fake) -o build/pkg_config_host &&
    build/pkg_config_host
}
cxx20_pkg_config() {  # a C++20 consumer built from pkg-config's command line stays C++20
  export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
  local module
  module=$(pkg-config --variable=heurap_module heurap-fake) &&
    g++ -std=c++20 tests/package/cxx20_consumer.cpp -DPACKAGE_MODULE="\"$module\"" \
        $(pkg-config --cflags --libs heurap-fake) -o build/cxx20_consumer &&
    build/cxx20_consumer
}
module_test() {  # the guide's GoogleTest example, built against the package and run by ctest
  cmake -S examples/module_test -B build/module_test -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON &&
    cmake --build build/module_test && ctest --test-dir build/module_test --output-on-failure
}
man_page() {  # renders without a warning
  local page=$prefix/share/man/man1/heurap-host.1
  MANWIDTH=80 MANPAGER=cat man --warnings -l "$page" >"$log_dir/man-page.txt" 2>"$log_dir/man-page.err" &&
    [ -s "$log_dir/man-page.txt" ] && [ ! -s "$log_dir/man-page.err" ]
}
if step maintainer-configure cmake -S . -B "$maintainer" -G Ninja --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON &&
   step maintainer-build cmake --build "$maintainer" -j "$jobs" &&
   step install cmake --install "$maintainer" --prefix "$stage/installed" &&
   mv "$stage/installed" "$prefix"; then
  step installed-host installed_host && echo "installed heurap-host --check: ok"
  step example-host against_package example examples/minimal_host minimal_host && echo "example host: ok"
  step cxx14-consumer against_package package tests/package cxx14_consumer && echo "C++14 consumer: ok"
  step pkg-config-host pkg_config_host && echo "pkg-config host: ok"
  step cxx20-pkg-config cxx20_pkg_config && echo "C++20 consumer through pkg-config: ok"
  step module-test module_test && echo "GoogleTest example against the package: ok"
  step man-page man_page && echo "man page: ok"
fi
fi

if wanted fuzz; then
section "fuzz targets (30 s each)"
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
fi

section ""
echo "=== total: $SECONDS s"
if ((${#failures[@]})); then
  echo "FAILED: ${failures[*]}"
  exit 1
fi
echo "all configurations passed"
