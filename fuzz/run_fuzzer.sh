#!/usr/bin/env bash
# Runs one libFuzzer target.
#   run_fuzzer.sh kept FUZZER WORK MAX_LEN CORPUS...           every input of each CORPUS once
#   run_fuzzer.sh run  FUZZER WORK MAX_LEN SECONDS CORPUS...   fuzz for SECONDS from them
# MAX_LEN is the longest input the fuzzer makes (and how much of a kept input it reads). Each
# CORPUS is a folder of inputs: the kept corpus, and seeds the build made from a table.
# New inputs and crash artifacts go to WORK; the corpus folders are only read. A crash or a
# hang (an input that takes over 10 s) fails the run: keep that input in the kept corpus under
# a name that says what it is, and it becomes a fixture of the test that replays the corpus.
set -euo pipefail
mode=$1 fuzzer=$2 work=$3 max_len=$4
shift 4
seconds=60
if [ "$mode" = run ]; then
  seconds=$1
  shift
fi
corpora=("$@")
mkdir -p "$work/new" "$work/artifacts" "$work/tmp"
export TMPDIR="$work/tmp"  # where the target writes its files; a crash leaves them here
options=(-timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -artifact_prefix="$work/artifacts/")
[ ${#corpora[@]} -gt 0 ] || mode=usage

case $mode in
  kept)
    shopt -s nullglob
    inputs=()
    for corpus in "${corpora[@]}"; do
      found=("$corpus"/*)
      [ ${#found[@]} -gt 0 ] || { echo "no inputs in $corpus" >&2; exit 1; }
      inputs+=("${found[@]}")
    done
    "$fuzzer" "${options[@]}" "${inputs[@]}" 2>&1 | tail -n 3
    echo "${#inputs[@]} inputs of ${corpora[*]} passed"
    ;;
  run)
    "$fuzzer" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      "$work/new" "${corpora[@]}" >"$work/last-run.log" 2>&1 || {
      tail -n 40 "$work/last-run.log"
      echo "fuzzing $(basename "${corpora[0]}") failed; the input is in $work/artifacts/" >&2
      exit 1
    }
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/last-run.log" || true
    ;;
  *)
    echo "usage: run_fuzzer.sh kept FUZZER WORK MAX_LEN CORPUS..." >&2
    echo "       run_fuzzer.sh run FUZZER WORK MAX_LEN SECONDS CORPUS..." >&2
    exit 2
    ;;
esac
