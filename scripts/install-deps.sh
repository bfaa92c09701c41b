#!/usr/bin/env bash
# Installs the Debian packages Korvane needs to build, test and run, only when
# one is missing, and the German locale the decimal-comma tests run under.
# Runs apt-get and localedef through sudo when not root.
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
  # the shell tests queue the window system's own events (qpa/qwindowsysteminterface.h)
  qt6-base-private-dev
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
  # localedef and the locale sources for de_DE.UTF-8 (below)
  locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# The tests of files written under a decimal comma set the C library's
# numeric locale to de_DE.UTF-8; a fresh machine has only C and POSIX.
locale -a | grep -qi '^de_DE\.utf8$' || $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
