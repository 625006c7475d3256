#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the benchmarks need,
# and only those that are missing. poppler-utils (pdfinfo, pdftoppm) serves
# the tests only: they read back the PDF pages vexa prints.
set -euo pipefail
PKGS="cmake g++ make pkg-config qt6-base-dev libfftw3-dev libnetcdf-dev libcups2-dev
      libgtest-dev libgmock-dev libbenchmark-dev liblapack-dev libcerf-dev python3
      poppler-utils"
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
