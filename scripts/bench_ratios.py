#!/usr/bin/env python3
"""The benchmark ratios: each measured operation against its baseline in the
same program run.

    python3 scripts/bench_ratios.py [--rounds 7] [--core 3] [--build build/bench]

Every round runs each benchmark program once, pinned to one core, with its
benchmarks' repetitions interleaved at random, and takes the ratio of the
medians of each pair. The report gives, per pair, the median of the rounds'
ratios and their range. Build the `bench` preset first.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys

# (program, measured, baseline, what)
PAIRS = [
    ("session_bench", "BM_AppendHtml_Road", "BM_AppendHtml_HopFloor",
     "accepted line vs floor with tagging hop (bound 1.2)"),
    ("session_bench", "BM_AddUrl_Road", "BM_AppendHtml_Road",
     "mail AddUrl line vs HTTP AppendHtml line (bound 1.15)"),
    ("session_bench", "BM_AppendHtml_Road", "BM_AppendHtml_BareFloor",
     "accepted line vs bare copy (information)"),
    ("session_bench", "BM_AppendHtml_Road", "BM_AppendHtml_CopyChain",
     "accepted line vs copy chain"),
    ("session_bench", "BM_AppendHtml_Road", "BM_AppendHtml_TwoPassChain",
     "accepted line vs two-pass chain"),
    ("session_bench", "BM_AppendHtmlDeclined_Road", "BM_AppendHtmlDeclined_Chain",
     "declined line vs chain"),
    ("session_bench", "BM_AddRefRelease_Session", "BM_AddRefRelease_BareAtomicPair",
     "AddRef+Release vs atomic pair"),
    ("utf16_to_utf8_bench", "BM_Stream_SizeFirst/33/0", "BM_Icu/33/0",
     "size first 33 ASCII vs ICU"),
    ("utf16_to_utf8_bench", "BM_Stream_SizeFirst/4096/0", "BM_Icu/4096/0",
     "size first 4096 ASCII vs ICU"),
    ("utf16_to_utf8_bench", "BM_Stream_SizeFirst/33/1", "BM_Icu/33/1",
     "size first 33 mixed vs ICU"),
    ("utf16_to_utf8_bench", "BM_Stream_MeasureWrite/33/0", "BM_Icu/33/0",
     "measure+write 33 ASCII vs ICU"),
    ("utf16_to_utf8_bench", "BM_Stream_MeasureWrite/33/1", "BM_Icu/33/1",
     "measure+write 33 mixed vs ICU"),
    ("utf16_to_utf8_bench", "BM_Stream_OnePass/33/1", "BM_Icu/33/1",
     "one pass 33 mixed vs ICU"),
    ("utf16_to_utf8_bench", "BM_Stream_SizeFirst/16/0", "BM_Memcpy/16/0",
     "size first 16 ASCII vs memcpy"),
    ("utf16_to_utf8_bench", "BM_Stream_SizeFirst/33/0", "BM_Memcpy/33/0",
     "size first 33 ASCII vs memcpy"),
    ("utf16_to_utf8_bench", "BM_Stream_OnePass/33/0", "BM_Memcpy/33/0",
     "one pass 33 ASCII vs memcpy"),
    ("utf8_bench", "BM_WcharToUtf8/16/1", "BM_Utfcpp32to8/16/1",
     "wchar_to_utf8 16 mixed vs utfcpp"),
    ("utf8_bench", "BM_WcharToUtf8/128/1", "BM_Utfcpp32to8/128/1",
     "wchar_to_utf8 128 mixed vs utfcpp"),
]


def run_program(path, names, core, repetitions, min_time):
    pattern = "^(" + "|".join(sorted(names)) + ")$"
    command = ["taskset", "-c", str(core), path, "--benchmark_filter=" + pattern,
               "--benchmark_repetitions=%d" % repetitions,
               "--benchmark_enable_random_interleaving=true",
               "--benchmark_report_aggregates_only=true",
               "--benchmark_format=json", "--benchmark_min_time=%g" % min_time]
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    report = json.loads(out[out.index("{"):])
    return {b["run_name"]: b["real_time"] for b in report["benchmarks"]
            if b.get("aggregate_name") == "median"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/bench", help="the bench preset's build tree")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--core", type=int, default=3, help="the one core to run on")
    parser.add_argument("--repetitions", type=int, default=11)
    parser.add_argument("--min-time", type=float, default=0.03)
    parser.add_argument("--only", default="", help="run only pairs whose text contains this")
    args = parser.parse_args()

    pairs = [p for p in PAIRS if args.only in p[3]]
    ratios = {p[3]: [] for p in pairs}
    programs = sorted({p[0] for p in pairs})
    for _ in range(args.rounds):
        for program in programs:
            mine = [p for p in pairs if p[0] == program]
            names = {p[1] for p in mine} | {p[2] for p in mine}
            medians = run_program(os.path.join(args.build, "bench", program), names, args.core,
                                  args.repetitions, args.min_time)
            for _, measured, baseline, what in mine:
                ratios[what].append(medians[measured] / medians[baseline])
    width = max(len(p[3]) for p in pairs)
    for _, _, _, what in pairs:
        values = ratios[what]
        print("%-*s  %.2f  (%.2f-%.2f, %d rounds)" % (width, what, statistics.median(values), min(values),
                                                     max(values), len(values)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
