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
echo "package $(basename "$deb") unpacked into $root and valid"
