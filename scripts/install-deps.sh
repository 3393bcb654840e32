#!/usr/bin/env bash
# Installs every Debian package Korvent needs to build, run and test.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ninja-build ccache libsqlite3-dev
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6opengl6-dev
    qt6-webengine-dev qt6-webengine-dev-tools
    qt6-multimedia-dev libqt6multimediawidgets6 qt6-svg-dev qt6-tools-dev
    qt6-qpa-plugins qt6-image-formats-plugins qt6-l10n-tools
    libsodium-dev mdbtools-dev
    postgresql libpq-dev libqt6sql6-psql
    libwmf-dev libemf2svg-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
    gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-alsa gstreamer1.0-pulseaudio
    fluid-soundfont-gm
    espeak-ng gstreamer1.0-plugins-base-apps
    fonts-liberation fonts-liberation2 fonts-dejavu-core
    xvfb xauth
    libxlsxwriter-dev qt6-charts-dev
    # Run-time data the libraries load by name, which no Depends pulls in:
    fonts-urw-base35          # libwmf draws metafile text with the URW base fonts
    qt6-translations-l10n     # Qt's own buttons and dialogs in Russian
    libqt6svg6                # SVG pictures and icons (image format plugin)
    espeak-ng-data            # the narration voices of the demo course
    # Tests:
    python3-openpyxl          # reads the exported workbooks back
    ghostscript               # reads the saved journal PDF back
    locales                   # ru_RU.UTF-8 for the tests under a Russian locale
    dpkg-dev                  # dpkg-shlibdeps for the .deb's Depends
    desktop-file-utils        # checks the menu entry the package installs
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
