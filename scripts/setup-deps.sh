#!/usr/bin/env bash
# Installs everything the client needs to build and run on Debian 12.
# Debian 12 lacks SDL3, a current Dear ImGui, miniaudio and argparse, so those come from
# Debian's newer releases through a private apt configuration (the machine's own apt
# sources are never touched) and land in a project-local prefix under .deps/. Each of them is
# pinned below by version and SHA-256; anything else stops the setup.
# A stamp makes a second run cost nothing. BRASSVALE_JOBS bounds the parallel build jobs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
deps="$root/.deps"
prefix="$deps/prefix"
logs="$deps/logs"
stamp="$deps/stamp-v3"

apt_packages=(
    cmake ninja-build pkg-config g++ libgtest-dev libgmock-dev libbenchmark-dev
    libfreetype-dev libharfbuzz-dev libpng-dev libjpeg-dev zlib1g-dev libxxhash-dev
    libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxfixes-dev libxss-dev
    libxtst-dev libxkbcommon-dev libwayland-dev wayland-protocols libdrm-dev libgbm-dev
    libegl-dev libgl-dev libasound2-dev libpulse-dev xvfb xauth xz-utils clang-14 libclang-rt-14-dev clang-format-14
    nlohmann-json3-dev xdotool imagemagick
)

# What comes from Debian's newer releases: package, source or binary package, release, version.
# A release offers only its current version of a package, so once a release moves on, setup
# stops and names both versions; the pin and its checksums below then need updating.
pins=(
    "libsdl3              source trixie 3.2.10+ds-1"
    "libsdl3-image        source trixie 3.2.4+ds-1+deb13u1"
    "libsdl3-ttf          source trixie 3.2.2+ds-1"
    "imgui                source forky  1.92.2b+ds-1"
    "libminiaudio-dev     binary trixie 0.11.22+dfsg-1"
    "libargparse-dev      binary trixie 3.2-1"
    "fonts-inter-variable binary trixie 4.1+ds-1"
)
# Every file those packages download: package, SHA-256, file.
checksums=(
    "libsdl3 bba5b49a77ce119e6a5342a6fd220d5bd59b42403f3407507d5d1706e5f8416a libsdl3_3.2.10+ds-1.dsc"
    "libsdl3 dede2b1f08d2a7c6c5ec558258de75c846c5e3ea5e5687f8b2f9d896c8467335 libsdl3_3.2.10+ds.orig.tar.xz"
    "libsdl3 455d6dd4e8bfbe44edb963064534d5bfbe005f1574b260c770f3af49df31b80a libsdl3_3.2.10+ds-1.debian.tar.xz"
    "libsdl3-image 4a0ee9b639f2f8b2d20d3491d65a61e0a582a598909ab27a9227711e52456892 libsdl3-image_3.2.4+ds-1+deb13u1.dsc"
    "libsdl3-image 7f689c5a95ad916cb8daca042b995ad136a6a1dc925f151d70ed4ce25dcc4614 libsdl3-image_3.2.4+ds.orig.tar.xz"
    "libsdl3-image edd4d666e35f7fad92a502945e2b8426b9c53cf506667790fe1f6674b4cc798e libsdl3-image_3.2.4+ds-1+deb13u1.debian.tar.xz"
    "libsdl3-ttf 6389b62871c2745dbca5e3015bc90fa67f2bff5205a43d5307761fe6ea784e37 libsdl3-ttf_3.2.2+ds-1.dsc"
    "libsdl3-ttf b10a1a0796955f48b766a87195a24523324b8dbf8c88d8626cfbfd050f8acfdf libsdl3-ttf_3.2.2+ds.orig.tar.xz"
    "libsdl3-ttf 9f0b357dcadfe7a926753ed73f65f1acc68004e37cf265ad6505db8e88dd9396 libsdl3-ttf_3.2.2+ds-1.debian.tar.xz"
    "imgui 0f236215e7c81c0a28122a6f8bfb534c0d9880ba59ebd89f1f096e08442de9f6 imgui_1.92.2b+ds-1.dsc"
    "imgui e7bd201d56b5ee90d24d5dac85e5c12f98bdb95410252a62d27b7f89e4566d48 imgui_1.92.2b+ds.orig.tar.xz"
    "imgui ca9d561ab86e0a8ec10438ec32cdbdd6ec783550e06a63c1b8042ec50899f80d imgui_1.92.2b+ds-1.debian.tar.xz"
    "libminiaudio-dev c4f3fa5238814def9604dda97a4b688909ad5b33e5e443b617c376ceea0ddc8b libminiaudio-dev_0.11.22+dfsg-1_all.deb"
    "libargparse-dev f94be8fdc160248007bce8ffa8fd4b602a53ea2ad94968260a6201d58e348972 libargparse-dev_3.2-1_amd64.deb"
    "fonts-inter-variable c80da73ebe143c303f25e2b455f57deebbc10117da2d7f1c9854119bb0a44eae fonts-inter-variable_4.1+ds-1_all.deb"
)

declare -A kind release version
for pin in "${pins[@]}"; do
    read -r pkg pin_kind suite ver <<<"$pin"
    kind[$pkg]=$pin_kind
    release[$pkg]=$suite
    version[$pkg]=$ver
done

fail() {
    echo "setup: $*" >&2
    exit 1
}

# Runs a command with its output appended to a log; on failure shows the log's end and stops.
run_logged() {
    local log=$1
    shift
    if ! "$@" >>"$log" 2>&1; then
        echo "setup: '$*' failed; the end of $log:" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
}

in_dir() { (cd "$1" && shift && "$@"); }

install_system_packages() {
    local -A installed
    local p missing=()
    for p in $(dpkg-query -W -f='${db:Status-Abbrev}${Package}\n' "${apt_packages[@]}" 2>/dev/null |
        sed -n 's/^ii *//p'); do
        installed[$p]=1
    done
    for p in "${apt_packages[@]}"; do
        [ -n "${installed[$p]:-}" ] || missing+=("$p")
    done
    if ((${#missing[@]})); then
        local log="$logs/apt-install.log"
        mkdir -p "$logs"
        : >"$log"
        echo "setup: installing ${missing[*]} from Debian 12 (log: $log)"
        export DEBIAN_FRONTEND=noninteractive
        run_logged "$log" apt-get update
        run_logged "$log" apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# apt with its own lists and cache for one release, reading only that release's sources.
private_apt() {
    local tool=$1 suite=$2
    shift 2
    local dir="$deps/apt-$suite"
    "$tool" -o Dir::Etc::sourcelist="$dir/sources.list" -o Dir::Etc::sourceparts=- \
        -o Dir::State::Lists="$dir/lists" -o Dir::Cache="$dir/cache" \
        -o Debug::NoLocking=1 -o APT::Sandbox::User=root "$@"
}

prepare_private_apt() {
    local suite=$1 log=$2
    local dir="$deps/apt-$suite"
    mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
    printf 'deb http://deb.debian.org/debian %s main\ndeb-src http://deb.debian.org/debian %s main\n' \
        "$suite" "$suite" >"$dir/sources.list"
    run_logged "$log" private_apt apt-get "$suite" update
}

download_dir() {
    if [ "${kind[$1]}" = source ]; then echo "$deps/src/$1"; else echo "$deps/deb"; fi
}

# Prints the names of a package's pinned files.
pinned_files() {
    local entry name sum file
    for entry in "${checksums[@]}"; do
        read -r name sum file <<<"$entry"
        if [ "$name" = "$1" ]; then echo "$file"; fi
    done
}

# Stops unless the package's release offers its pinned version.
require_pinned_version() {
    local pkg=$1 log=$2
    local suite=${release[$pkg]} want=${version[$pkg]} index offered
    if [ "${kind[$pkg]}" = source ]; then index=Sources; else index=Packages; fi
    offered=$(private_apt apt-cache "$suite" madison "$pkg" |
        awk -F' *[|] *' -v pkg="$pkg" -v index_name="$index" '{ sub(/^ +/, "", $1) }
            $1 == pkg && $3 ~ (" " index_name "$") { print $2 }' | sort -u | paste -sd ' ')
    [[ " $offered " == *" $want "* ]] && return
    [ -n "$offered" ] || fail "$pkg: expected version $want, but Debian $suite's package index lists none (see $log)"
    fail "$pkg: expected version $want, but Debian $suite offers $offered." \
        "Debian keeps only a release's current version, so the expected one cannot be fetched any more:" \
        "pin the offered version and its SHA-256 checksums in scripts/setup-deps.sh."
}

# Prints every difference between the pinned checksums of a package's files and its downloads;
# prints nothing when they all match.
checksum_differences() {
    local pkg=$1 entry name want file found
    local dir
    dir=$(download_dir "$pkg")
    for entry in "${checksums[@]}"; do
        read -r name want file <<<"$entry"
        [ "$name" = "$pkg" ] || continue
        if [ ! -f "$dir/$file" ]; then
            echo "$pkg: $file (version ${version[$pkg]}) is missing"
            continue
        fi
        found=$(sha256sum "$dir/$file" | cut -d ' ' -f 1)
        if [ "$found" != "$want" ]; then
            echo "$pkg: $file (version ${version[$pkg]}) has SHA-256 $found, expected $want"
        fi
    done
}

# True when an earlier setup left downloads that match every pin, so that its prefix holds
# exactly what this setup would build.
earlier_build_matches_pins() {
    compgen -G "$deps/stamp-v*" >/dev/null || return 1
    local pin pkg
    for pin in "${pins[@]}"; do
        read -r pkg _ <<<"$pin"
        [ -z "$(checksum_differences "$pkg")" ] || return 1
    done
}

download() {
    local pkg=$1 log=$2
    local dir differences
    dir=$(download_dir "$pkg")
    require_pinned_version "$pkg" "$log"
    mkdir -p "$dir"
    if [ "${kind[$pkg]}" = source ]; then
        run_logged "$log" in_dir "$dir" private_apt apt-get "${release[$pkg]}" source --download-only \
            "$pkg=${version[$pkg]}"
    else
        run_logged "$log" in_dir "$dir" private_apt apt-get "${release[$pkg]}" download "$pkg=${version[$pkg]}"
    fi
    differences=$(checksum_differences "$pkg")
    [ -z "$differences" ] || fail "$differences"
}

# Unpacks a downloaded source package's upstream tarball; prints the unpacked folder.
unpack_source() {
    local pkg=$1 log=$2
    local dir orig
    dir=$(download_dir "$pkg")
    orig=$(pinned_files "$pkg" | grep '\.orig\.tar\.')
    run_logged "$log" tar -xf "$dir/$orig" -C "$dir"
    find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

unpack_binary() {
    local pkg=$1 log=$2
    run_logged "$log" dpkg-deb -x "$(download_dir "$pkg")/$(pinned_files "$pkg")" "$prefix"
}

build_cmake_source() {
    local src=$1 log=$2
    shift 2
    run_logged "$log" cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_LIBDIR=lib "$@"
    run_logged "$log" cmake --build "$src/build" --parallel "$jobs"
    run_logged "$log" cmake --install "$src/build"
}

# Builds one SDL library: step number, shown name, package, CMake options.
build_sdl_library() {
    local step=$1 name=$2 pkg=$3
    shift 3
    local log="$logs/$pkg.log" src
    : >"$log"
    echo "setup: building $name ${version[$pkg]%%+*} ($step/3; log: $log)"
    src=$(unpack_source "$pkg" "$log")
    build_cmake_source "$src" "$log" "$@"
}

build_everything() {
    rm -f "$deps"/stamp-v*
    rm -rf "$prefix" "$deps/src" "$deps/deb"
    mkdir -p "$prefix" "$logs"

    local log="$logs/download.log" pkg
    : >"$log"
    echo "setup: downloading SDL3, SDL3_image, SDL3_ttf, miniaudio, argparse and the Inter font from" \
        "Debian trixie, Dear ImGui from Debian forky (log: $log)"
    prepare_private_apt trixie "$log"
    prepare_private_apt forky "$log"
    for pin in "${pins[@]}"; do
        read -r pkg _ <<<"$pin"
        download "$pkg" "$log"
    done

    build_sdl_library 1 SDL3 libsdl3 -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_TEST_LIBRARY=OFF
    build_sdl_library 2 SDL3_image libsdl3-image -DSDLIMAGE_VENDORED=OFF -DSDLIMAGE_SAMPLES=OFF \
        -DSDLIMAGE_TESTS=OFF -DSDLIMAGE_AVIF=OFF -DSDLIMAGE_JXL=OFF -DSDLIMAGE_TIF=OFF -DSDLIMAGE_WEBP=OFF \
        -DSDLIMAGE_PNG=ON
    build_sdl_library 3 SDL3_ttf libsdl3-ttf -DSDLTTF_VENDORED=OFF -DSDLTTF_HARFBUZZ=ON -DSDLTTF_PLUTOSVG=OFF \
        -DSDLTTF_SAMPLES=OFF -DSDLTTF_TESTS=OFF

    log="$logs/unpack.log"
    : >"$log"
    echo "setup: unpacking Dear ImGui ${version[imgui]%%+*}, miniaudio, argparse and the Inter font (log: $log)"
    local imgui
    imgui=$(unpack_source imgui "$log")
    mkdir -p "$prefix/imgui/backends"
    cp "$imgui"/imgui*.cpp "$imgui"/imgui*.h "$imgui"/imconfig.h "$imgui"/imstb_*.h "$prefix/imgui/"
    cp "$imgui"/backends/imgui_impl_sdl3.* "$imgui"/backends/imgui_impl_sdlrenderer3.* "$prefix/imgui/backends/"
    for pkg in libminiaudio-dev libargparse-dev fonts-inter-variable; do
        unpack_binary "$pkg" "$log"
    done
    echo "setup: done; the dependencies are in $prefix"
}

pinned_state() { printf '%s\n' "${pins[@]}" "${checksums[@]}"; }

install_system_packages
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$(pinned_state)" ]; then
    if earlier_build_matches_pins; then
        echo "setup: the dependencies in $prefix match the pinned versions and checksums; keeping them"
    else
        build_everything
    fi
    pinned_state >"$stamp"
fi

# The font ships with its Debian package, not with this repository.
font=$(find "$prefix" -name InterVariable.ttf | head -n 1)
[ -n "$font" ] || fail "InterVariable.ttf not found under $prefix"
cmp -s "$font" "$root/data/InterVariable.ttf" 2>/dev/null || install -D -m 644 "$font" "$root/data/InterVariable.ttf"
