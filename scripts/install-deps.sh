#!/usr/bin/env bash
# Installs the Debian packages the suite needs.
#
#   install-deps.sh build   what building and running the programs needs
#                           (the default; `make run` uses it)
#   install-deps.sh test    the above, plus the independent programs the
#                           tests use to check our output (`make test`)
#
# Idempotent and quiet: when everything is present it prints nothing and
# touches nothing. Every name below is a real (not virtual) package, so that
# dpkg-query can report it installed.
set -euo pipefail

what=${1:-build}

build_packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-qpa-plugins
  libqt6opengl6-dev
  libicu-dev libzip-dev zlib1g-dev
  # access control lists: a user folder an ACL opens to others is refused
  libacl1-dev
  # Qt's ffmpeg media backend (in libqt6multimedia6) plays WAV headless
  libqt6multimedia6 qt6-image-formats-plugins
  # Qt's own texts (dialog buttons, the file and print dialogs) in the
  # interface language
  qt6-translations-l10n
  # the test framework and the benchmark library are part of the build
  libgtest-dev libgmock-dev libbenchmark-dev
)

# Independent judges: programs and modules, not written by us, that read
# what we write or write what we read.
judge_packages=(
  python3 python3-xlrd python3-olefile python3-msoffcrypto-tool python3-xlwt
  libspreadsheet-writeexcel-perl libole-storage-lite-perl
  libxml2-utils poppler-utils unzip zip sox icu-devtools file libc-bin
  # the desktop's file associations: entry validator, MIME tools, databases
  desktop-file-utils xdg-utils libglib2.0-bin shared-mime-info
  # xdg-open outside a desktop session types files through it, as desktops do
  libfile-mimeinfo-perl
  libreoffice-calc-nogui python3-uno uniutils gnumeric
  # font coverage checks (fc-query) and the fonts the drawing tests use;
  # Droid Sans Fallback (which ghostscript and ImageMagick bring) claims
  # Thai and East Asian code pages: the tests must not depend on which
  # fonts are installed, and CI shows it by running with this one
  fontconfig fonts-dejavu-core fonts-droid-fallback
  # the fuzzer and sanitizer builds (clang's libFuzzer; lld links them
  # four times faster than GNU ld)
  clang libclang-rt-14-dev lld
  # headless browser that runs the script of a saved HTML page
  chromium
  # setfacl: a refused user folder names the command that closes it to
  # others, and the test runs it as the user would
  acl
  # a desktop of a test's own, for what the offscreen platform cannot show
  # (where a window manager places and frames windows, which lies on top):
  # a virtual X screen, a window manager, and the tools that read windows
  xvfb openbox x11-utils
)

case "$what" in
  build) packages=("${build_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${judge_packages[@]}") ;;
  *) echo "usage: $0 [build|test]" >&2; exit 2 ;;
esac

# A package counts as installed whatever its trigger state: right after
# another install, dpkg reports "install ok triggers-pending" (or
# "triggers-awaited") for packages such as libc-bin until its triggers run,
# and asking apt for them again would only wait on the other install. A
# Multi-Arch package installed for several architectures has a status line
# for each: installed when one of them says so.
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null |
      grep -xE 'installed|triggers-pending|triggers-awaited' >/dev/null; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

# A user who is not root installs through sudo; without it, or when sudo
# refuses, the commands root runs are named.
as_root="apt-get update && apt-get install --no-install-recommends ${missing[*]}"
cannot_install() {
  echo "Missing packages: ${missing[*]}" >&2
  echo "$1 As root, run:" >&2
  echo "  $as_root" >&2
  exit 1
}
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || cannot_install "Installing them takes root, and sudo is not installed."
  SUDO=sudo
  echo "Installing through sudo: ${missing[*]}"
  echo "  sudo apt-get install --no-install-recommends ${missing[*]}"
else
  SUDO=
  echo "Installing: ${missing[*]}"
fi
export DEBIAN_FRONTEND=noninteractive
# A fresh machine often runs its unattended upgrades for minutes after boot:
# wait for the package manager's lock (up to 15 minutes) instead of failing.
# `apt-get update` does not wait for the package lists' lock on its own:
# try again every 10 s while another apt holds it.
lock_wait=(-o DPkg::Lock::Timeout=900)
for try in $(seq 90); do
  if out=$($SUDO apt-get "${lock_wait[@]}" update -qq 2>&1); then break; fi
  if [ "$try" -eq 90 ] || ! grep -q 'Could not get lock' <<<"$out"; then
    echo "$out" >&2
    [ -n "$SUDO" ] && cannot_install "sudo apt-get update failed."
    exit 1
  fi
  sleep 10
done
$SUDO apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
  { [ -n "$SUDO" ] && cannot_install "sudo apt-get install failed."; exit 1; }
