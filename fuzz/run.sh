#!/bin/sh
# Deeper fuzzing: fuzz/run.sh [SECONDS] [TARGET...] runs each target (all by
# default) for SECONDS (600 by default), keeping what it finds in
# build-fuzz/fuzz/corpus/<target>.  Builds the fuzz configuration first.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
[ $# -gt 0 ] && shift
CC=clang CXX=clang++ "$root/tools/bootstrap.sh" build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORIN_FUZZ=ON
targets=$*
[ -n "$targets" ] || targets=$(cd "$root/build-fuzz/fuzz" && ls fuzz_* | grep -v '\.' )
status=0
for t in $targets; do
  name=${t#fuzz_}
  echo "== $t for $seconds s"
  ASAN_OPTIONS=detect_leaks=1 sh "$root/fuzz/run_one.sh" "$root/build-fuzz/fuzz/$t" \
    "$root/build-fuzz/fuzz/seeds/$name" "$seconds" "$root/build-fuzz/fuzz/corpus/$t" || status=1
done
exit $status
