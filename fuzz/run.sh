#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*_fuzz.cpp) with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer into build/fuzz, and runs each one over its
# committed seed corpus (fuzz/corpus/<target>/) with its format's dictionary.
# Memory limits far below libFuzzer's defaults (400 MB in one allocation,
# 1.5 GB resident under the sanitizers) and each target's own check of what
# reading holds against what the input decodes to turn amplification into a
# finding.
#   fuzz/run.sh smoke   about 20 s per target (make test)
#   fuzz/run.sh long    10 minutes per target (make fuzz); FUZZ_SECONDS overrides
#   FUZZ_TARGETS="xls_fuzz csv_fuzz" limits the run to those targets
# New inputs go to build/fuzz/corpus/<target>/, crashes to build/fuzz/artifacts/;
# a crash makes the script fail. Turn each into a fixture and a test.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-smoke}
case "$mode" in
  smoke) seconds=${FUZZ_SECONDS:-20} ;;
  long) seconds=${FUZZ_SECONDS:-600} ;;
  *) echo "usage: fuzz/run.sh smoke|long" >&2; exit 2 ;;
esac
build=build/fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLPR_FUZZ=ON -DLPR_SANITIZE=ON \
  -DLPR_HOST=OFF -DLPR_BIN_DIR="$PWD/$build/bin" -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

# One dictionary per format (fuzz/dict/); pasted text is CSV or tab-separated.
declare -A dictionaries=([csv_fuzz]=csv.dict [xlsx_fuzz]=xlsx.dict [xls_fuzz]=xls.dict [zip_fuzz]=zip.dict
                         [inflate_fuzz]=deflate.dict [clipboard_rows_fuzz]=csv.dict [ods_fuzz]=ods.dict
                         [recovery_copy_fuzz]=recovery.dict)
status=0
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  if [[ -n ${FUZZ_TARGETS:-} && " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  seeds=fuzz/corpus/$name
  found=$build/corpus/$name
  mkdir -p "$seeds" "$found" "$build/artifacts"
  echo "== $name (${seconds} s)"
  dict=fuzz/dict/${dictionaries[$name]}
  if ! "$build/bin/$name" -max_total_time="$seconds" -max_len=262144 -rss_limit_mb=1536 -malloc_limit_mb=400 \
      -timeout=20 -dict="$dict" -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
      "$found" "$seeds" 2>"$build/$name.log"; then
    echo "!! $name failed; see $build/$name.log and $build/artifacts/" >&2
    tail -n 30 "$build/$name.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/$name.log" || true
  fi
done
exit $status
