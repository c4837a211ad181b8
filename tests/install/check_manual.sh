#!/bin/sh
# Reads the manual page as `man korimo` shows it, in the C locale and in a UTF-8 one. The C locale's
# terminal cannot draw Chinese: there the page must still read whole, in plain ASCII, with no
# word fallen out of a sentence; in UTF-8 it names the controls in Chinese. Either way groff has
# nothing to warn about.
set -eu
page=$1
work=$2

skip() { echo "SKIP: $*"; exit 77; }
command -v man >/dev/null 2>&1 || skip "no man"

rm -rf "$work"
mkdir -p "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }

for locale in C C.UTF-8; do
  out="$work/$locale.txt"
  err="$work/$locale.err"
  # Wide lines, blanks squeezed: no justification or hyphen parts a name to look for.
  LC_ALL=$locale MANWIDTH=1000 man -l "$page" 2>"$err" | tr -s ' ' >"$out" || fail "man -l fails in $locale: $(cat "$err")"
  [ -s "$err" ] && fail "groff warns in $locale: $(head -n 3 "$err")"
  grep -q 'Without options Korimo opens its window' "$out" || fail "no description in $locale"
  grep -q 'korimo --print-key' "$out" || fail "no --print-key in $locale"
done

c="$work/C.txt"
LC_ALL=C grep -n '[^ -~]' "$c" >"$work/non-ascii" && fail "not plain ASCII in C: $(head -n 3 "$work/non-ascii")"
# A word that could not be drawn leaves its brackets, quotes or comma behind.
grep -nE '\(\)|""|“”| [,;.:]' "$c" >"$work/holes" && fail "a word fell out in C: $(head -n 3 "$work/holes")"
for english in '"Cycle analysis"' '"Set passphrase"' '"Today"' '"Export CSV"' '"Import CSV"' '"Export PDF"'; do
  grep -q "$english" "$c" || fail "$english is not named in C"
done

utf8="$work/C.UTF-8.txt"
for chinese in 周期分析 在曲线上显示分析 设置密码 今天 导出CSV 导入CSV 导出PDF 帮助说明 旧密码; do
  grep -q "$chinese" "$utf8" || fail "$chinese is not named in UTF-8"
done

[ "$status" -eq 0 ] && rm -rf "$work"
exit "$status"
