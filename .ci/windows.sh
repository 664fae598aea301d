#!/usr/bin/env bash
# The other builds of the same source, after the native one in build/ (whose golden
# runner they borrow): tavir.exe cross-compiled for Windows with its tests under wine
# and its ZIP, and a clang/libc++ build (the C++ library of macOS) with the golden cases.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends \
  g++-mingw-w64-x86-64 wine wine64 googletest clang libc++-dev libc++abi-dev

# ---- Windows ---------------------------------------------------------------------
toolchain=$root/cmake/mingw-w64.cmake
# wine keeps its Windows folder in the build folder, starts no installer, says nothing.
export WINEPREFIX=$root/build-windows-wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"

# GoogleTest has no Windows build in Debian: build it from the sources of its package.
cmake -S /usr/src/googletest -B build-windows-googletest -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$root/build-windows-googletest/installed"
cmake --build build-windows-googletest
cmake --install build-windows-googletest > /dev/null

# One wine server for the whole suite, up before the first test: otherwise every test
# waits for wine's services to let go of its output.
wineserver -p
trap 'wineserver -k || true' EXIT
wine cmd /c exit

cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_PREFIX_PATH="$root/build-windows-googletest/installed" \
  -DTAVIR_GOLDEN_RUNNER="$root/build/tests/tavir_golden_tests"
cmake --build build-windows
# One test at a time: once, under two at a time, a tavir.exe started beside another
# wine process gave no output at all. The suite takes seconds either way.
ctest --test-dir build-windows --output-on-failure

# The ZIP, unpacked and used as the README says: an example assembled with the
# INSTR.SET beside tavir.exe.
(cd build-windows && cpack)
rm -rf build-windows/zip-check && mkdir build-windows/zip-check
(cd build-windows/zip-check && cmake -E tar xf ../tavir-*-windows-x86_64.zip &&
  cd examples && wine ../tavir.exe chaser > screen.txt &&
  cmp CHASER.OBJ "$root/examples/expected/CHASER.OBJ")
echo "ZIP: tavir.exe assembles examples/CHASER.ASM into its expected object file"
(cd build-windows/zip-check/examples && wine ../tavir-dis.exe -o BACK.ASM CHASER.OBJ &&
  wine ../tavir.exe back -b > back.txt && wine ../tavir.exe chaser -b > screen.txt &&
  cmp BACK.BIN CHASER.BIN)
echo "ZIP: tavir-dis.exe turns CHASER.OBJ into a source that tavir.exe rebuilds byte for byte"

# ---- clang and libc++ ------------------------------------------------------------
cmake -S . -B build-libcxx -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ -DTAVIR_TESTS=OFF
cmake --build build-libcxx
TAVIR_TEST_BINARY="$root/build-libcxx/tavir" build/tests/tavir_golden_tests
