#!/usr/bin/env bash
# Runs one fuzz target for $VITRINE_FUZZ_SECONDS (default 20) from its seed corpus.
# New inputs go to <work>/corpus, crashes and hangs to <work>/artifacts; the seeds are
# only read. Usage: run_target.sh <target> <seed dir> <work dir>
set -euo pipefail
target=$1 seeds=$2 work=$3
seconds=${VITRINE_FUZZ_SECONDS:-20}
mkdir -p "$work/corpus" "$work/artifacts"
# A smaller quarantine keeps the memory of six targets at once within reason.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64}
# The session target writes database files for every input: keep them in memory.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
exec "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
