#!/usr/bin/env bash
# Installs everything the client needs to build and run on Debian 12.
# Debian 12 lacks SDL3, a current Dear ImGui, miniaudio and argparse, so those come from
# Debian's newer releases through a private apt configuration (the machine's own apt
# sources are never touched) and land in a project-local prefix under .deps/.
# A stamp makes a second run cost nothing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/.deps"
prefix="$deps/prefix"
stamp="$deps/stamp-v2"

apt_packages=(
    cmake ninja-build pkg-config g++ libgtest-dev libgmock-dev libbenchmark-dev
    libfreetype-dev libharfbuzz-dev libpng-dev libjpeg-dev zlib1g-dev libxxhash-dev
    libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxfixes-dev libxss-dev
    libxtst-dev libxkbcommon-dev libwayland-dev wayland-protocols libdrm-dev libgbm-dev
    libegl-dev libgl-dev libasound2-dev libpulse-dev xvfb xauth xz-utils clang-14 libclang-rt-14-dev
)

install_system_packages() {
    local missing=()
    for p in "${apt_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "setup: installing ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# apt with its own lists and cache, reading only the given sources file.
private_apt() {
    local name=$1; shift
    local dir="$deps/apt-$name"
    apt-get -o Dir::Etc::sourcelist="$dir/sources.list" -o Dir::Etc::sourceparts=- \
            -o Dir::State::Lists="$dir/lists" -o Dir::Cache="$dir/cache" \
            -o Debug::NoLocking=1 -o APT::Sandbox::User=root "$@"
}

prepare_private_apt() {
    local name=$1
    local dir="$deps/apt-$name"
    mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
    printf 'deb http://deb.debian.org/debian %s main\ndeb-src http://deb.debian.org/debian %s main\n' \
        "$name" "$name" > "$dir/sources.list"
    private_apt "$name" update -qq
}

build_cmake_source() {
    local src=$1; shift
    cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_INSTALL_LIBDIR=lib "$@" > "$src/build.log" 2>&1 || { cat "$src/build.log"; return 1; }
    cmake --build "$src/build" --parallel >> "$src/build.log" 2>&1 || { tail -50 "$src/build.log"; return 1; }
    cmake --install "$src/build" >> "$src/build.log" 2>&1
}

# Downloads a source package and unpacks its upstream tarball; prints the unpacked folder.
fetch_source() {
    local suite=$1 pkg=$2
    local work="$deps/src/$pkg"
    rm -rf "$work"; mkdir -p "$work"
    (cd "$work" && private_apt "$suite" source --download-only -qq "$pkg" >/dev/null)
    local orig
    orig=$(ls "$work"/*.orig.tar.* | head -n 1)
    tar -xf "$orig" -C "$work"
    find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

unpack_binary() {
    local suite=$1 pkg=$2
    local work="$deps/deb"
    mkdir -p "$work"
    (cd "$work" && private_apt "$suite" download -qq "$pkg")
    dpkg-deb -x "$(ls "$work"/"${pkg}"_*.deb | head -n 1)" "$prefix"
}

build_everything() {
    rm -rf "$prefix" "$deps/src" "$deps/deb"
    mkdir -p "$prefix"
    prepare_private_apt trixie
    prepare_private_apt forky

    local sdl img ttf imgui
    sdl=$(fetch_source trixie libsdl3)
    build_cmake_source "$sdl" -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_TEST_LIBRARY=OFF
    img=$(fetch_source trixie libsdl3-image)
    build_cmake_source "$img" -DSDLIMAGE_VENDORED=OFF -DSDLIMAGE_SAMPLES=OFF -DSDLIMAGE_TESTS=OFF \
        -DSDLIMAGE_AVIF=OFF -DSDLIMAGE_JXL=OFF -DSDLIMAGE_TIF=OFF -DSDLIMAGE_WEBP=OFF -DSDLIMAGE_PNG=ON
    ttf=$(fetch_source trixie libsdl3-ttf)
    build_cmake_source "$ttf" -DSDLTTF_VENDORED=OFF -DSDLTTF_HARFBUZZ=ON -DSDLTTF_PLUTOSVG=OFF \
        -DSDLTTF_SAMPLES=OFF -DSDLTTF_TESTS=OFF

    imgui=$(fetch_source forky imgui)
    rm -rf "$prefix/imgui"; mkdir -p "$prefix/imgui/backends"
    cp "$imgui"/imgui*.cpp "$imgui"/imgui*.h "$imgui"/imconfig.h "$imgui"/imstb_*.h "$prefix/imgui/"
    cp "$imgui"/backends/imgui_impl_sdl3.* "$imgui"/backends/imgui_impl_sdlrenderer3.* "$prefix/imgui/backends/"

    unpack_binary trixie libminiaudio-dev
    unpack_binary trixie libargparse-dev
    unpack_binary trixie fonts-inter-variable
    touch "$stamp"
}

install_system_packages
if [ ! -f "$stamp" ]; then
    echo "setup: building SDL3, SDL3_image, SDL3_ttf and gathering Dear ImGui, miniaudio, argparse, the font"
    build_everything
fi

# The font ships with its Debian package, not with this repository.
font=$(find "$prefix" -name InterVariable.ttf | head -n 1)
[ -n "$font" ] || { echo "setup: InterVariable.ttf not found under $prefix" >&2; exit 1; }
cmp -s "$font" "$root/data/InterVariable.ttf" 2>/dev/null || install -D -m 644 "$font" "$root/data/InterVariable.ttf"
