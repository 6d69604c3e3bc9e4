#!/usr/bin/env bash
# Builds libjpeg-turbo, libdeflate and libpng for 64-bit Windows (static,
# with the project's MinGW-w64 toolchain file) from Debian's own source
# packages, the same versions and patches as the Linux program's libraries,
# so that both programs decode and encode JPEG, inflate PNG and read the PNG
# kinds our decoder leaves to libpng with the same code. Debian packages none
# of them for MinGW-w64.
#
#   scripts/windows-codecs.sh <directory>
#
# Installs into <directory>/prefix (include/, lib/). Done once: a later call
# with the same source versions returns at once. The Windows builds' CMake
# configuration calls it (cmake/windows_codecs.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD
[ $# -eq 1 ] || { sed -n '2,/^set/p' "$0" | sed '$d' >&2; exit 2; }
mkdir -p "$1"
dir=$(realpath "$1")
prefix=$dir/prefix

# The source versions are those of the Linux program's libraries.
jpeg_version=$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo 2>/dev/null || true)
deflate_version=$(dpkg-query -W -f='${source:Version}' libdeflate0 2>/dev/null || true)
png_version=$(dpkg-query -W -f='${source:Version}' libpng16-16 2>/dev/null || true)
stamp=$prefix/built-from-libjpeg-turbo-$jpeg_version-libdeflate-$deflate_version-libpng-$png_version
[ -n "$jpeg_version" ] && [ -n "$deflate_version" ] && [ -n "$png_version" ] && [ -e "$stamp" ] &&
    exit 0

# dpkg-dev unpacks source packages; nasm assembles libjpeg-turbo's SIMD code,
# which Debian's build uses too (its results are those of the C code).
scripts/install-deps.sh dpkg-dev nasm cmake make g++-mingw-w64-x86-64-posix \
    libjpeg62-turbo-dev libdeflate-dev libpng-dev libz-mingw-w64-dev
jpeg_version=$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo)
deflate_version=$(dpkg-query -W -f='${source:Version}' libdeflate0)
png_version=$(dpkg-query -W -f='${source:Version}' libpng16-16)
stamp=$prefix/built-from-libjpeg-turbo-$jpeg_version-libdeflate-$deflate_version-libpng-$png_version

# Source packages need deb-src among the types of the archive's entry; the
# entry itself (its address) stays as the machine has it.
sources=/etc/apt/sources.list.d/debian.sources
if ! apt-get source --print-uris "libjpeg-turbo=$jpeg_version" >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if [ -f "$sources" ] && grep -q '^Types: deb$' "$sources"; then
        echo "Enabling source packages in $sources"
        $sudo sed -i 's/^Types: deb$/Types: deb deb-src/' "$sources"
    fi
    $sudo apt-get update -qq
fi

rm -rf "$dir/source" "$dir/build" "$prefix"
mkdir -p "$dir/source" "$dir/build" "$prefix"
(cd "$dir/source" &&
    apt-get source -qq "libjpeg-turbo=$jpeg_version" "libdeflate=$deflate_version" >/dev/null)
# libpng's installed version may be a security update whose source the
# archive no longer serves: then the latest source of the same upstream
# release that it does serve (the exactness test in tests/cli compares the
# pixels with the Linux program's).
png_source_version=""
for candidate in "$png_version" $(apt-cache showsrc libpng1.6 | sed -n 's/^Version: //p' |
    grep "^${png_version%%-*}-" | sort -rV); do
    if (cd "$dir/source" && apt-get source -qq "libpng1.6=$candidate" >/dev/null 2>&1); then
        png_source_version=$candidate
        break
    fi
done
[ -n "$png_source_version" ] || { echo "no source of libpng $png_version to be had" >&2; exit 1; }
jpeg_source=$(find "$dir/source" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*')
deflate_source=$(find "$dir/source" -mindepth 1 -maxdepth 1 -type d -name 'libdeflate-*')
png_source=$(find "$dir/source" -mindepth 1 -maxdepth 1 -type d -name 'libpng1.6-*')

toolchain=$project/cmake/mingw-w64-x86_64.cmake
jobs=${JOBS:-$(nproc)}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache)

# libjpeg-turbo as Debian configures its libjpeg62-turbo: the libjpeg 6b API
# with arithmetic coding, SIMD on; the static library alone.
cmake -S "$jpeg_source" -B "$dir/build/libjpeg-turbo" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "${launcher[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF \
    -DWITH_ARITH_DEC=ON -DWITH_ARITH_ENC=ON -DREQUIRE_SIMD=ON >"$dir/build/libjpeg-turbo.log"
cmake --build "$dir/build/libjpeg-turbo" -j "$jobs" --target jpeg-static >>"$dir/build/libjpeg-turbo.log"
mkdir -p "$prefix/include" "$prefix/lib"
cp "$dir/build/libjpeg-turbo/libjpeg.a" "$prefix/lib/"
cp "$jpeg_source/jpeglib.h" "$jpeg_source/jmorecfg.h" "$jpeg_source/jerror.h" \
    "$dir/build/libjpeg-turbo/jconfig.h" "$prefix/include/"

# libdeflate's own makefile, its static library alone (named for Windows
# by the makefile, as the linker's libdeflate.a here).
make -C "$deflate_source" -j "$jobs" CC="${launcher:+ccache }x86_64-w64-mingw32-gcc-posix" \
    AR=x86_64-w64-mingw32-ar libdeflatestatic.lib >"$dir/build/libdeflate.log"
cp "$deflate_source/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"
cp "$deflate_source/libdeflate.h" "$prefix/include/"

# libpng against MinGW-w64's zlib, as Debian's against its own; the static
# library alone.
cmake -S "$png_source" -B "$dir/build/libpng" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "${launcher[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_FRAMEWORK=OFF >"$dir/build/libpng.log"
cmake --build "$dir/build/libpng" -j "$jobs" --target png_static >>"$dir/build/libpng.log"
cp "$dir/build/libpng/libpng16.a" "$prefix/lib/libpng.a"
cp "$png_source/png.h" "$png_source/pngconf.h" "$dir/build/libpng/pnglibconf.h" "$prefix/include/"

touch "$stamp"
echo "libjpeg-turbo $jpeg_version, libdeflate $deflate_version and libpng $png_source_version" \
    "built for Windows in $prefix"
