#!/usr/bin/env bash
# Builds the .deb from a build tree, unpacks it into a temporary root with
# dpkg -x and checks that the installed programs are there and work: the
# installed Korvent creates a course without a display.
#   test_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || fail "$1 is missing: install $2"; }
need cpack cmake
need dpkg-deb dpkg
need dpkg-shlibdeps dpkg-dev
need readelf binutils
need desktop-file-validate desktop-file-utils

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
debs=("$work"/out/korvent_*.deb)
[ -f "${debs[0]}" ] || fail "no korvent_*.deb in $(ls "$work/out")"
deb=${debs[0]}
echo "package: $(basename "$deb"), $(du -h "$deb" | cut -f1)"

# Libraries come from dpkg-shlibdeps, run-time data from the list.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libqt6core6 libqt6webenginecore6 libwmf-0.2-7 libmdb3 qt6-translations-l10n fonts-urw-base35 \
         gstreamer1.0-plugins-good fluid-soundfont-gm espeak-ng libqt6sql6-sqlite; do
    grep -Eq "(^|[ ,|])$p( |,|$)" <<<"$depends" || fail "Depends lacks $p"
done

root="$work/root"
dpkg -x "$deb" "$root"
for f in usr/bin/Korvent usr/bin/circuitcalc usr/bin/parallelcalc usr/bin/korvent-demo-course; do
    [ -x "$root/$f" ] || fail "$f is not installed"
    # Nothing of the build tree may be needed at run time.
    if readelf -d "$root/$f" | grep -E 'R(UN)?PATH' | grep -q "$build"; then
        fail "$f still looks for libraries in the build tree"
    fi
done
desktop-file-validate "$root/usr/share/applications/korvent.desktop" || fail "the desktop entry is not valid"
grep -q '^Name\[ru\]=' "$root/usr/share/applications/korvent.desktop" || fail "the desktop entry has no Russian name"
grep -q '^Categories=.*Education' "$root/usr/share/applications/korvent.desktop" || fail "the desktop entry is not in Education"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/korvent.svg" ] || fail "no scalable icon"
for size in 16 32 48 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/korvent.png"
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    [ "$(od -An -tu4 --endian=big -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')" = "$size $size" ] \
        || fail "the ${size}x${size} icon has another size"
done

# The installed program, over SSH as it were: no display, a password on stdin.
course="$work/курс"
printf 'Учитель 1\nУчитель 1\n' | env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    "$root/usr/bin/Korvent" --new-course "$course" >"$work/new.log" 2>&1 \
    || { cat "$work/new.log" >&2; fail "the installed Korvent did not create a course"; }
[ -s "$course/db1.sqlite" ] || fail "no course database in $course"
[ -f "$course/log.log" ] || fail "no tree file in $course"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/Korvent" --version | grep -q '^Korvent ' \
    || fail "the installed Korvent does not tell its version"
echo "PASS: the package installs Korvent, its programs, menu entry and icons, and the installed Korvent creates a course"
