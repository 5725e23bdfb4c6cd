#!/bin/sh
# Shared set-up for run.sh and test.sh: install what is missing, configure,
# build the program, the tools and the content.  Usage: bootstrap.sh BUILD_DIR [cmake args...]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1; shift

need=""
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v g++ >/dev/null 2>&1 || need="$need g++"
command -v make >/dev/null 2>&1 || need="$need make"
command -v pkg-config >/dev/null 2>&1 || need="$need pkg-config"
pkg-config --exists sdl 2>/dev/null || need="$need libsdl1.2-dev"
[ -f /usr/lib/x86_64-linux-gnu/libgtest.a ] || [ -f /usr/lib/libgtest.a ] || \
  ls /usr/lib/*/libgtest.a >/dev/null 2>&1 || need="$need libgtest-dev"
# the fuzz configuration needs clang and its fuzzing runtime
case " $* " in *" -DQUORIN_FUZZ=ON "*)
  command -v clang++ >/dev/null 2>&1 || need="$need clang"
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || \
    need="$need libclang-rt-dev" ;;
esac
if [ -n "$need" ]; then
  echo "Installing:$need"
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $need
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$root/$build" "$@" >/dev/null
cmake --build "$root/$build" -j "$jobs"
