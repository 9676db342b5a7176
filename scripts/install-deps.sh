#!/usr/bin/env bash
# Installs the Debian 12 packages that Quillmoor needs to build, test and run.
# Only what is missing is installed; the package lists are refreshed only then.
set -euo pipefail

packages=(
    # build
    g++ cmake ninja-build ccache mold pkg-config clang-format
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # libraries
    zlib1g-dev libbrotli-dev libdeflate-dev libpcre2-dev nlohmann-json3-dev libpugixml-dev
    libssl-dev libcurl4-openssl-dev libfontconfig-dev fontconfig
    # raster pictures for tracing
    libstb-dev libtiff-dev
    # external programs
    ttfautohint
    # outside oracles and real fonts for the tests
    python3-fonttools python3-brotli libharfbuzz-bin opentype-sanitizer woff2 unicode-data
    fonts-dejavu-core fonts-dejavu-extra fonts-cantarell fonts-noto-core fonts-noto-cjk fonts-sil-gentiumplus fonts-inter-variable
    # the web-font test page, opened headless
    chromium
    # FreeType, the CFF reader's second judge
    libfreetype-dev
    # the contour combiner's judges and peers (FontForge is compared with, not used)
    python3-booleanoperations python3-numpy fontforge-nox python3-fontforge
    # the UFO and designspace judges
    python3-ufolib2 python3-defcon python3-ufo2ft fontmake
    # the .glyphs judges
    python3-glyphslib python3-openstep-plist
    # the graphics import judges: SVG, PDF and EPS renderers and converters, and a bitmap tracer
    librsvg2-bin ghostscript poppler-utils potrace
    # the editor's user interface: Qt 6 Widgets, its SVG icons and the standard action icons
    qt6-base-dev qt6-svg-dev breeze-icon-theme
    # the windows on a virtual X display: run.sh without a display, screenshots, the Ctrl-at-start test
    xvfb xauth xdotool
    # a session bus of the tests' own for the idle inhibitor (Qt's D-Bus module comes with qt6-base-dev)
    dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
