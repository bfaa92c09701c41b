#!/usr/bin/env bash
# Installs the Debian packages Korvane needs to build, test and run, only when
# one is missing. Runs apt-get through sudo when not root.
set -euo pipefail

PACKAGES=(
  build-essential
  cmake
  ninja-build
  ccache
  pkg-config
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  qt6-base-dev
  libcfitsio-dev
  libraw-dev
  # independent references for the oracle tests
  fitsverify
  python3-astropy
  python3-numpy
  python3-scipy
  python3-erfa
  python3-photutils
  libraw-bin
  libtiff-tools
  python3-tifffile
  python3-ccdproc
  binutils
  ffmpeg
  # the stacking benchmark's comparison
  siril
  # the star finder benchmark's comparison
  source-extractor
  # make fuzz: clang with libFuzzer and the sanitizer runtimes
  clang
  libclang-rt-dev
  # the TIFF, TGA and WebP readers and writers of the imaging kit
  qt6-image-formats-plugins
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
