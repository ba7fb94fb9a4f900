#!/usr/bin/env bash
# Runs one libFuzzer target.
#   run_fuzzer.sh kept FUZZER CORPUS WORK MAX_LEN           every kept input once
#   run_fuzzer.sh run  FUZZER CORPUS WORK MAX_LEN SECONDS   fuzz for SECONDS from the corpus
# MAX_LEN is the longest input the fuzzer makes (and how much of a kept input it reads).
# New inputs and crash artifacts go to WORK; the kept corpus is only read. A crash or a hang
# (an input that takes over 10 s) fails the run: keep that input in CORPUS under a name that
# says what it is, and it becomes a fixture of the test that replays the corpus.
set -euo pipefail
mode=$1 fuzzer=$2 corpus=$3 work=$4 max_len=$5 seconds=${6:-60}
mkdir -p "$work/new" "$work/artifacts" "$work/tmp"
export TMPDIR="$work/tmp"  # where the target writes its files; a crash leaves them here
options=(-timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -artifact_prefix="$work/artifacts/")

case $mode in
  kept)
    shopt -s nullglob
    inputs=("$corpus"/*)
    [ ${#inputs[@]} -gt 0 ] || { echo "no kept inputs in $corpus" >&2; exit 1; }
    "$fuzzer" "${options[@]}" "${inputs[@]}" 2>&1 | tail -n 3
    echo "${#inputs[@]} kept inputs of $(basename "$corpus") passed"
    ;;
  run)
    "$fuzzer" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      "$work/new" "$corpus" >"$work/last-run.log" 2>&1 || {
      tail -n 40 "$work/last-run.log"
      echo "fuzzing $(basename "$corpus") failed; the input is in $work/artifacts/" >&2
      exit 1
    }
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/last-run.log" || true
    ;;
  *)
    echo "usage: run_fuzzer.sh kept|run FUZZER CORPUS WORK MAX_LEN [SECONDS]" >&2
    exit 2
    ;;
esac
