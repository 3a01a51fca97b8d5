#!/usr/bin/env bash
# Sets up Parlance on a Debian machine.
#   scripts/setup.sh run  [app arguments]  installs what is missing, builds, starts the app
#   scripts/setup.sh test                  installs what is missing, builds, runs every test
#   scripts/setup.sh deps                  only installs what is missing
#   scripts/setup.sh packages              prints the package list, one a line
# A leading "--" before the app arguments is dropped: `setup.sh run -- --help` prints the help.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PARLANCE_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    libqt6uitools6 libqt6opengl6-dev qt6-multimedia-dev
    libespeak-ng-dev espeak-ng tesseract-ocr xdg-utils
    libsqlite3-dev libtesseract-dev libleptonica-dev tesseract-ocr-eng
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-noto-cjk fonts-dejavu-core fonts-urw-base35 fonts-liberation2 libfontconfig-dev
    xvfb xauth x11-utils xdotool imagemagick openbox dbus-daemon at-spi2-core python3-pyatspi
)

install_missing() {
    local missing=()
    for package in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$package")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

configure() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
}

# Builds the given targets (the app and its resources for "run"), or everything.
build() {
    configure
    if [ $# -gt 0 ]; then
        cmake --build "$BUILD" --parallel "$(nproc)" --target "$@"
    else
        cmake --build "$BUILD" --parallel "$(nproc)"
    fi
}

case "${1:-}" in
    deps)
        install_missing
        ;;
    packages)
        printf '%s\n' "${PACKAGES[@]}"
        ;;
    configure)
        install_missing
        configure
        ;;
    run)
        shift
        [ "${1:-}" = "--" ] && shift
        install_missing
        build parlance
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
            echo "No display found: starting the app under Xvfb."
            exec xvfb-run -a "$BUILD/app/parlance" "$@"
        fi
        exec "$BUILD/app/parlance" "$@"
        ;;
    test)
        install_missing
        build
        cd "$BUILD"
        QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300
        ;;
    *)
        echo "usage: $0 run [-- app arguments] | test | deps | configure | packages" >&2
        exit 2
        ;;
esac
