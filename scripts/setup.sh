#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the benchmarks need,
# and only those that are missing. poppler-utils (pdfinfo, pdftoppm) serves
# the tests only: they read back the PDF pages vexa prints; so do xvfb and
# openbox (a real X server and a window manager for the GUI's stacking test,
# scripts/test-x11.sh) and libxcb1-dev (that test reads the X server's own
# stacking).
set -euo pipefail
# clang, its sanitizer and libFuzzer runtimes (libclang-rt-14-dev) and llvm
# (llvm-symbolizer, for readable reports) serve the sanitizer and fuzz builds.
# libssl-dev gives libcrypto (SHA-256 of the console programs' commit
# journals and of the contents they name). lld links the
# test programs in a third to a half of the default linker's time (the build
# falls back to gold without it).
PKGS="cmake ninja-build g++ make pkg-config qt6-base-dev libfftw3-dev libnetcdf-dev libcups2-dev libssl-dev
      libgtest-dev libgmock-dev libbenchmark-dev liblapack-dev libcerf-dev python3
      libopenblas0-pthread clang libclang-rt-14-dev llvm poppler-utils xvfb openbox libxcb1-dev lld"
missing=""
for p in $PKGS; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y $missing
fi
# OpenBLAS is the second reference of the qor benchmark only, which loads it
# from its own folder. Its package makes itself the system's BLAS and LAPACK;
# the reference libraries stay the default, so that the tests and the other
# benchmarks run on what they were written against.
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
libdir=/usr/lib/x86_64-linux-gnu
for lib in blas lapack; do
  ref="$libdir/$lib/lib$lib.so.3"
  group="lib$lib.so.3-x86_64-linux-gnu"
  if [ -e "$ref" ] && update-alternatives --query "$group" >/dev/null 2>&1; then
    current="$(update-alternatives --query "$group" | sed -n 's/^Value: //p')"
    [ "$current" = "$ref" ] || $SUDO update-alternatives --set "$group" "$ref"
  fi
done
