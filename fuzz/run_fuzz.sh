#!/usr/bin/env bash
# Fuzzes the whole program for a given time with afl-fuzz and the sanitizers.
#
#   fuzz/run_fuzz.sh SECONDS [BUILD_FOLDER]
#
# Builds tavir_fuzz with afl-clang-fast++, ASan and UBSan in BUILD_FOLDER (default
# /tmp/tavir-fuzz-build), fuzzes from fuzz/corpus with fuzz/tavir.dict, prints the
# executions and the coverage, and fails when a crash or a hang was saved.
# Installs nothing: afl-fuzz and afl-clang-fast++ must be there (Debian's afl++).
#   TAVIR_FUZZ_TARGET=T    the harness: tavir_fuzz (the assembler, the default) or
#                          tavir_dis_fuzz (the disassembler's round trip, seeded from
#                          fuzz/corpus-dis)
#   TAVIR_FUZZ_JOBS=N      N instances side by side (default 1)
#   TAVIR_FUZZ_TIMEOUT=MS  the time one input may take (default 2000)
set -u

seconds=${1:?usage: run_fuzz.sh SECONDS [BUILD_FOLDER]}
build=${2:-/tmp/tavir-fuzz-build}
jobs=${TAVIR_FUZZ_JOBS:-1}
timeout_ms=${TAVIR_FUZZ_TIMEOUT:-2000}
target=${TAVIR_FUZZ_TARGET:-tavir_fuzz}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
case $target in
  tavir_fuzz) corpus="$here/corpus" dictionary=(-x "$here/tavir.dict") ;;
  tavir_dis_fuzz) corpus="$here/corpus-dis" dictionary=() ;;
  *) echo "run_fuzz.sh: no harness $target"; exit 2 ;;
esac

for tool in afl-fuzz afl-clang-fast++ cmake; do
  command -v "$tool" >/dev/null ||
    { echo "run_fuzz.sh: $tool is missing (apt-get install afl++)"; exit 2; }
done
case $seconds in ''|*[!0-9]*) echo "run_fuzz.sh: SECONDS must be a number"; exit 2;; esac

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
echo "== building the harness in $build"
cmake -S "$repo" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=afl-clang-fast++ -DTAVIR_FUZZ=ON -DTAVIR_TESTS=OFF \
  -DTAVIR_SANITIZE=ON >"$build.cmake.log" 2>&1 || { cat "$build.cmake.log"; exit 2; }
cmake --build "$build" --target "$target" >"$build.build.log" 2>&1 ||
  { tail -50 "$build.build.log"; exit 2; }
harness="$build/fuzz/$target"

out="$build/afl-out-$target"
rm -rf "$out"
mkdir -p "$out"
# The scratch folders and afl-fuzz's current input live in memory when they can:
# every execution writes and wipes a handful of files.
tmp_root=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp_root=/dev/shm
scratch=$(mktemp -d "$tmp_root/tavir-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1
export AFL_NO_AFFINITY=1
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

# One instance: "main" when alone or first, "sN" for the others.
start_instance() {
  local name=$1 role=$2
  mkdir -p "$scratch/$name.tmp"
  AFL_TMPDIR="$scratch/$name.tmp" afl-fuzz "$role" "$name" -i "$corpus" -o "$out" \
    "${dictionary[@]}" -m none -t "$timeout_ms" -V "$seconds" \
    -- "$harness" @@ "$scratch/$name" >"$out/$name.log" 2>&1
}

echo "== fuzzing for $seconds s with $jobs instance(s)"
pids=()
start_instance main -M &
pids+=($!)
for ((i = 1; i < jobs; i++)); do
  start_instance "s$i" -S &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=$?
done

stat() { awk -F: -v k="$1" '{gsub(/ /, "", $1)} $1 == k {gsub(/^ +/, "", $2); print $2}' "$2"; }
total_execs=0 crashes=0 hangs=0 ran=0
for stats in "$out"/*/fuzzer_stats; do
  [ -f "$stats" ] || continue
  ran=1
  name=$(basename "$(dirname "$stats")")
  echo "-- $name: execs_done $(stat execs_done "$stats"), bitmap_cvg $(stat bitmap_cvg "$stats")," \
    "edges_found $(stat edges_found "$stats") of $(stat total_edges "$stats")," \
    "saved_crashes $(stat saved_crashes "$stats"), saved_hangs $(stat saved_hangs "$stats")"
  total_execs=$((total_execs + $(stat execs_done "$stats")))
  crashes=$((crashes + $(stat saved_crashes "$stats")))
  hangs=$((hangs + $(stat saved_hangs "$stats")))
done
if [ "$ran" = 0 ] || [ "$status" != 0 ]; then
  echo "run_fuzz.sh: afl-fuzz did not run to the end (status $status):"
  tail -40 "$out"/*.log
  exit 1
fi

echo "== executions: $total_execs"
main_stats="$out/main/fuzzer_stats"
echo "== coverage (main instance): bitmap_cvg $(stat bitmap_cvg "$main_stats")," \
  "edges_found $(stat edges_found "$main_stats") of $(stat total_edges "$main_stats")"
echo "== saved_crashes: $crashes, saved_hangs: $hangs"

if [ "$crashes" != 0 ] || [ "$hangs" != 0 ]; then
  echo "== faults (copy each into fuzz/regressions/ and replay it with replay_regressions.sh):"
  find "$out"/*/crashes "$out"/*/hangs -type f ! -name README.txt -print
  # Each one again, outside afl-fuzz, with the sanitizer's stack.
  find "$out"/*/crashes "$out"/*/hangs -type f ! -name README.txt -print0 |
    xargs -0 -r env ASAN_OPTIONS=abort_on_error=1:symbolize=1:detect_leaks=0 \
      "$harness" --replay "$scratch/replay"
  exit 1
fi
exit 0
