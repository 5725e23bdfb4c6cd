#!/bin/sh
# Set everything up and run the whole test suite, plain and under the
# address and undefined-behaviour sanitizers, then every fuzz target briefly.
set -e
root=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
"$root/tools/bootstrap.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$root/tools/bootstrap.sh" build-asan -DCMAKE_BUILD_TYPE=Debug -DQUORIN_SANITIZE=ON
CC=clang CXX=clang++ "$root/tools/bootstrap.sh" build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORIN_FUZZ=ON
status=0
echo "== plain build =="
ctest --test-dir "$root/build" -j "$jobs" --output-on-failure || status=1
echo "== sanitizer build =="
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" -j "$jobs" --output-on-failure || status=1
echo "== fuzz targets, a short run each on their seeds =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-fuzz" -L fuzz -j "$jobs" --output-on-failure || status=1
exit $status
