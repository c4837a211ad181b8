#!/bin/sh
# Builds the Debian package of the build with CPack into a scratch folder and checks that it lists
# the program, the command, the desktop entry and the icons, and depends on what Korimo needs.
set -eu
build=$1
work=$2

fail() { echo "FAIL: $*"; exit 1; }
[ -d "$work" ] && chmod -R u+w "$work" && rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/korimo_*.deb)

dpkg-deb --contents "$deb" > "$work/contents"
for entry in './usr/lib/korimo/korimo$' './usr/lib/korimo/korimo-restore$' \
    './usr/bin/korimo -> \.\./lib/korimo/korimo$' './usr/lib/korimo/Data/Data_Demo.mdb$' \
    './usr/lib/korimo/help/help.chm$' './usr/share/applications/korimo.desktop$' \
    './usr/share/metainfo/org.korimo.korimo.metainfo.xml$' \
    './usr/share/icons/hicolor/scalable/apps/korimo.svg$' \
    './usr/share/icons/hicolor/16x16/apps/korimo.png$' \
    './usr/share/icons/hicolor/256x256/apps/korimo.png$' './usr/lib/korimo/installed$' \
    './usr/share/man/man1/korimo.1.gz$' './usr/share/doc/korimo/copyright$' \
    './usr/share/doc/korimo/changelog.gz$'; do
  grep -q " $entry" "$work/contents" || { cat "$work/contents"; fail "no $entry in the package"; }
done
grep -q 'Data/Data.mdb$' "$work/contents" && fail "the package carries a working file"
grep -q '^drwxr-xr-x .* ./usr/lib/korimo/$' "$work/contents" || fail "the program folder is not 0755"

depends=$(dpkg-deb --field "$deb" Depends)
for package in libqt6widgets6 libqt6printsupport6 libsqlcipher0 libargon2-1 cups-client xdg-utils \
    fonts-arphic-uming fonts-wqy-zenhei fonts-dejavu-core qt6-translations-l10n; do
  case "$depends" in *"$package"*) ;; *) fail "Depends lacks $package: $depends" ;; esac
done
case "$(dpkg-deb --field "$deb" Recommends)" in *xchm*) ;; *) fail "no help viewer recommended" ;; esac

chmod -R u+w "$work" && rm -rf "$work"
echo "package $(basename "$deb") as expected"
