#!/bin/sh
# Installs what building, running and testing need, from Debian 12's packages.
#   install-deps.sh         build and run
#   install-deps.sh --test  also what the tests use
set -eu

packages="build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
  qt6-qpa-plugins libgl-dev fonts-dejavu-core gmic libgmic-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libexiv2-dev liblcms2-dev zlib1g-dev
  libheif-dev libopencv-core-dev libopencv-imgproc-dev libopencv-objdetect-dev opencv-data"
if [ "${1:-}" = "--test" ]; then
  packages="$packages xvfb xauth dbus-daemon at-spi2-core python3 python3-pyatspi
    gir1.2-atspi-2.0 imagemagick clang-format clang-tidy clazy libtsan2 openssl dpkg-dev file
    desktop-file-utils appstream exiv2 man-db groff-base bash-completion kphotoalbum
    clang-14 libclang-rt-14-dev ccache"
fi

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing="$missing $p"
done
[ -n "$missing" ] || exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
# shellcheck disable=SC2086
$sudo apt-get install -y -q --no-install-recommends $missing
