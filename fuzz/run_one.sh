#!/bin/sh
# Runs one fuzz target on a copy of its seeds: run_one.sh TARGET SEEDS SECONDS [CORPUS]
# With CORPUS the inputs found are kept there for the next run.
set -e
target=$1 seeds=$2 seconds=$3 corpus=$4
if [ -z "$corpus" ]; then
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
fi
mkdir -p "$corpus"
cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
# one process, one core; a slow input (10 s) or 2 GB of memory is a finding,
# written to the folder run from (the targets work in a scratch folder)
exec "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -print_final_stats=1 -artifact_prefix="$(pwd)/" "$corpus"
