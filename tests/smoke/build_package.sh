#!/bin/sh
# Builds the Debian package from the build tree, unpacks it into a fresh
# root, and checks the layout, the dependencies and the desktop files there.
#   build_package.sh BUILD_DIR ROOT
set -eu
build=$1
root=$2
work=$(dirname "$root")/package-work
rm -rf "$root" "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/*.deb)
dpkg-deb -x "$deb" "$root"

fail() { echo "FAIL: $*"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for needed in gmic libqt6widgets6 libqt6svg6 libc6; do
  echo "$depends" | grep -Eq "(^|, )$needed( |,|$)" || fail "Depends lacks $needed: $depends"
done
[ "$(readlink "$root/usr/bin/tessaloom")" = ../lib/tessaloom/tessaloom ] ||
  fail "usr/bin/tessaloom is no relative link to the program"
[ -x "$root/usr/lib/tessaloom/tessaloom" ] || fail "no program in usr/lib/tessaloom"
[ -f "$root/usr/lib/tessaloom/license.txt" ] || fail "no license.txt beside the program"
[ -x "$(readlink "$root/usr/lib/tessaloom/gmic/gmic")" ] || fail "gmic/gmic leads to no G'MIC"
[ -x "$root/usr/lib/tessaloom/gmic/gmic-worker" ] || fail "no preview worker beside the tool"
echo "$depends" | grep -Eq "(^|, )libgmic1( |,|$)" || fail "Depends lacks libgmic1: $depends"
# The G'MIC library belongs to the worker alone.
readelf -d "$root/usr/lib/tessaloom/tessaloom" | grep -q 'libgmic' && fail "the program links G'MIC"
grep -q "gmic-worker" "$root/usr/share/doc/tessaloom/copyright" || fail "copyright says nothing of the worker"

desktop=$(ls "$root"/usr/share/applications/*.desktop)
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
id=$(basename "$desktop" .desktop)
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no icon named $id"
[ "$(basename "$metainfo" .metainfo.xml)" = "$id" ] || fail "metainfo is not named $id"
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo"
# The manual page renders without a word from the formatter.
page="$root/usr/share/man/man1/tessaloom.1"
[ -f "$page" ] || fail "no manual page in usr/share/man/man1"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page warns: $warnings"

# bash-completion finds the completion by the command's name, as it finds
# the installed ones, and the function completes options and formats.
[ -f "$root/usr/share/bash-completion/completions/tessaloom" ] || fail "no bash completion"
mkdir -p "$work/home"
complete_words() {
  HOME="$work/home" XDG_DATA_DIRS="$root/usr/share" PATH="$root/usr/bin:$PATH" \
    bash -i -c '
      . /usr/share/bash-completion/bash_completion
      __load_completion tessaloom || exit 1
      registered=$(complete -p tessaloom) || exit 1
      echo "$registered"
      function=$(echo "$registered" | sed -n "s/.*-F \([^ ]*\).*/\1/p")
      COMP_WORDS=(tessaloom "$@")
      COMP_CWORD=$#
      COMP_LINE="tessaloom $*"
      COMP_POINT=${#COMP_LINE}
      "$function" tessaloom "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
      printf "%s\n" "${COMPREPLY[@]}"' complete_words "$@" 2>/dev/null
}
offered=$(complete_words --ef) || fail "bash loads no completion for tessaloom"
echo "$offered" | head -1 | grep -q -- "-F _tessaloom tessaloom" ||
  fail "complete -p names no completion function: $offered"
echo "$offered" | grep -qx -- "--effect" || fail "--ef does not complete to --effect: $offered"
offered=$(complete_words --format w) || fail "bash loads no completion for tessaloom"
echo "$offered" | grep -qx "webp" || fail "--format w does not complete to webp: $offered"

echo "package $(basename "$deb") unpacked into $root and valid"
