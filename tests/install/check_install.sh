#!/bin/sh
# Installs the build into a scratch DESTDIR under /usr and checks what lands there: exactly the
# expected files, a program folder with the mark of an installed Korimo and without a working file,
# folders with the usual permissions, a command that leads to the program, a manual page, and a
# desktop entry and AppStream data that their validators accept.
set -eu
build=$1
work=$2

[ -d "$work" ] && chmod -R u+w "$work" && rm -rf "$work"
mkdir -p "$work"
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$work/root/usr"

(cd "$usr" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) > "$work/actual"
sort > "$work/expected" <<LIST
bin/korimo
lib/korimo/Data/Data_Demo.mdb
lib/korimo/help/help.chm
lib/korimo/help/telvar.htm
lib/korimo/installed
lib/korimo/korimo
lib/korimo/korimo-restore
share/applications/korimo.desktop
share/doc/korimo/changelog.gz
share/doc/korimo/copyright
share/icons/hicolor/128x128/apps/korimo.png
share/icons/hicolor/16x16/apps/korimo.png
share/icons/hicolor/22x22/apps/korimo.png
share/icons/hicolor/24x24/apps/korimo.png
share/icons/hicolor/256x256/apps/korimo.png
share/icons/hicolor/32x32/apps/korimo.png
share/icons/hicolor/48x48/apps/korimo.png
share/icons/hicolor/64x64/apps/korimo.png
share/icons/hicolor/scalable/apps/korimo.svg
share/man/man1/korimo.1.gz
share/metainfo/org.korimo.korimo.metainfo.xml
LIST
if ! diff -u "$work/expected" "$work/actual"; then
  echo "FAIL: the installed files differ from the expected list"; exit 1
fi

fail() { echo "FAIL: $*"; exit 1; }
[ -L "$usr/bin/korimo" ] || fail "bin/korimo is no link"
[ "$(readlink -f "$usr/bin/korimo")" = "$(readlink -f "$usr/lib/korimo/korimo")" ] \
  || fail "bin/korimo does not lead to lib/korimo/korimo"
[ -x "$usr/lib/korimo/korimo" ] && [ -x "$usr/lib/korimo/korimo-restore" ] || fail "programs not executable"
for folder in lib/korimo lib/korimo/Data lib/korimo/help; do
  [ "$(stat -c %a "$usr/$folder")" = 755 ] || fail "$folder is not 0755: $(stat -c %a "$usr/$folder")"
done
[ -s "$usr/lib/korimo/installed" ] || fail "no mark of an installed Korimo"
zcat "$usr/share/man/man1/korimo.1.gz" | grep -q '^\.SH FILES' || fail "the manual page has no FILES"
for size in 16 22 24 32 48 64 128 256; do
  file "$usr/share/icons/hicolor/${size}x$size/apps/korimo.png" | grep -q "$size x $size" \
    || fail "the ${size}px icon has another size"
done

desktop-file-validate "$usr/share/applications/korimo.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$usr/share/metainfo/org.korimo.korimo.metainfo.xml" \
  || fail "appstreamcli validate"
grep -q '^Name\[zh_CN\]=' "$usr/share/applications/korimo.desktop" || fail "no Chinese name"
grep -q '^Icon=korimo$' "$usr/share/applications/korimo.desktop" || fail "Icon is not korimo"
grep -q '^Exec=korimo$' "$usr/share/applications/korimo.desktop" || fail "Exec is not korimo"

chmod -R u+w "$work" && rm -rf "$work"
echo "installed file list as expected"
