#!/usr/bin/env bash
# Runs every seed and every regression case through the harness, each in a child of
# its own, and fails on a crash, a sanitizer report, a changed input or a timeout.
#
#   fuzz/replay_regressions.sh HARNESS      with a tavir_fuzz already built
#   fuzz/replay_regressions.sh              builds one with ASan and UBSan (clang++,
#                                           or g++) in /tmp/tavir-fuzz-replay
#   TAVIR_FUZZ_REPLAY_BUILD=FOLDER           that build folder instead
# The build also makes tavir_dis_fuzz, which replays fuzz/corpus-dis and
# fuzz/regressions-dis (with a harness given, only when one lies beside it).
set -u

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
harness=${1:-}

if [ -z "$harness" ]; then
  build=${TAVIR_FUZZ_REPLAY_BUILD:-/tmp/tavir-fuzz-replay}
  compiler=$(command -v clang++ || command -v g++)
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S "$repo" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$compiler" -DTAVIR_FUZZ=ON -DTAVIR_TESTS=OFF \
    -DTAVIR_SANITIZE=ON >"$build.cmake.log" 2>&1 || { cat "$build.cmake.log"; exit 2; }
  cmake --build "$build" --target tavir_fuzz tavir_dis_fuzz >"$build.build.log" 2>&1 ||
    { tail -50 "$build.build.log"; exit 2; }
  harness="$build/fuzz/tavir_fuzz"
fi
[ -x "$harness" ] || { echo "replay_regressions.sh: no harness at $harness"; exit 2; }

scratch=$(mktemp -d /tmp/tavir-fuzz-replay-scratch.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS=abort_on_error=1:symbolize=1:detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

files=()
for f in "$here"/corpus/* "$here"/regressions/*; do
  [ -f "$f" ] && [ "$(basename "$f")" != README.md ] && files+=("$f")
done
[ "${#files[@]}" -gt 0 ] || { echo "replay_regressions.sh: nothing to replay"; exit 2; }
"$harness" --replay "$scratch/run" "${files[@]}" || exit 1

dis_harness="$(dirname "$harness")/tavir_dis_fuzz"
[ -x "$dis_harness" ] || exit 0
files=()
for f in "$here"/corpus-dis/* "$here"/regressions-dis/*; do
  [ -f "$f" ] && [ "$(basename "$f")" != README.md ] && files+=("$f")
done
"$dis_harness" --replay "$scratch/dis" "${files[@]}"
