#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Korimo need, and only those
# that are missing. Quiet when everything is already there; safe to run any number of times.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-translations-l10n libsqlcipher-dev libssl-dev libargon2-dev
  librsvg2-bin fp-utils
  cups-client
  fonts-arphic-uming fonts-wqy-zenhei fonts-dejavu-core
  xchm xdg-utils
  xvfb xauth
  googletest libgtest-dev libbenchmark-dev
)
# ccache keeps what the compiler made, so that the build of scripts/run.sh, scripts/test.sh and the
# dev preset (CMakePresets.json), which share build/, compiles a file only once it has changed.
# libargon2-dev: the key of a passphrase is derived with Argon2id; libssl-dev: the key of a file
# keyed before, with the cryptography the database engine uses.
# librsvg2-bin (rsvg-convert) renders the icons and fp-utils (chmcmd) compiles the help file at
# build time; xchm shows the help file, which the desktop opener (xdg-utils) hands to it. The three
# font packages hold the faces Korimo draws in, whatever else the machine has: AR PL UMing for
# "宋体", "Roman" and the dialogs, WenQuanYi Zen Hei for the Han characters UMing lacks, DejaVu Sans
# for "Arial". qt6-translations-l10n holds Qt's own words in Chinese: the file dialogs, the buttons
# of Qt's standard dialogs, the editing menu of a text field.
# Test-only extras: a CUPS queue that prints to PDF and a PDF reader (the print test), clang's
# libFuzzer, clang-tidy, which checks src/, clang-format, which checks the layout of the sources,
# what the package tests use: the desktop entry and AppStream validators, dpkg-dev with file, which CPack needs to compute the Debian package's
# dependencies, and lintian, which checks the package; the desktop's accessibility bus with its
# Python bindings, over which a test reads Korimo as a screen reader does; and the engine's
# command-line tool, in which a test opens a file with the key korimo --print-key prints.
if [ "${1:-}" = "--test" ]; then
  packages+=(cups printer-driver-cups-pdf poppler-utils clang libclang-rt-14-dev clang-tidy clang-format
             desktop-file-utils appstream dpkg-dev file lintian
             dbus at-spi2-core python3-pyatspi sqlcipher)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
