#!/usr/bin/env bash
# Checks the Debian package as a user gets it: builds it (`make package`),
# holds it against Debian's rules (lintian), validates its menu entry and
# software centre metadata, installs it, starts the installed program from the
# PATH until its main window is up, then removes the package and checks that
# none of its files stayed behind.
#
# Installing needs root, as CI has on its throw-away machine. Run by anyone
# else, the check starts the program from the unpacked package instead.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "FAIL: $*" >&2; exit 1; }

make package
debs=(duskline_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb --field "$deb" Version)
echo "== $deb"

lintian --fail-on error,warning "$deb"

# The release notes name the version being packaged.
[ "$(dpkg-parsechangelog --file data/changelog --show-field Version)" = "$version" ] ||
    fail "data/changelog does not start with version $version"
grep -q "<release version=\"$version\"" data/io.github.duskline.Duskline.metainfo.xml ||
    fail "the metainfo has no release $version"

# Qt loads its X11 platform plug-in at run time: the package must bring it.
plugin_package=$(dpkg-query --search '*/qt6/plugins/platforms/libqxcb.so' | head -1 | cut -d: -f1)
dpkg-deb --field "$deb" Depends | tr ',' '\n' | grep -qw "$plugin_package" ||
    fail "the package does not depend on $plugin_package, which has Qt's X11 plug-in"

# The files as the package lays them out under /.
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb --extract "$deb" "$tree"
desktop=$tree/usr/share/applications/duskline.desktop
# desktop-file-validate exits 0 on hints and warnings: any output fails here.
out=$(desktop-file-validate "$desktop" 2>&1) || true
[ -z "$out" ] || fail "desktop-file-validate: $out"
appstreamcli validate --no-net --strict "$tree/usr/share/metainfo/io.github.duskline.Duskline.metainfo.xml"
appstreamcli validate-tree --no-net --strict "$tree" # the metadata finds its menu entry
for size in 16 24 32 48 64 128 256; do
    [ -f "$tree/usr/share/icons/hicolor/${size}x$size/apps/duskline.png" ] ||
        fail "no $size x $size icon"
done
# "Open with" hands the files over: %F.
[ "$(sed -n 's/^Exec=//p' "$desktop")" = "duskline %F" ] || fail "the menu entry does not start duskline with its files"
class=$(sed -n 's/^StartupWMClass=//p' "$desktop")

if [ "$(id -u)" -eq 0 ]; then installing=true; else installing=false; fi
if $installing; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -q -y --no-install-recommends --reinstall "./$deb"
    mapfile -t installed < <(dpkg-query --listfiles duskline)
    [ "$(command -v duskline)" = /usr/bin/duskline ] || fail "duskline is not /usr/bin/duskline on the PATH"
    program=duskline
else
    program=$tree/usr/bin/duskline
fi
scripts/window-appears.sh "$program" "$class"

# duskline-cli, with its manual page, darkens a photograph without a display.
[ -f "$tree/usr/share/man/man1/duskline-cli.1.gz" ] || fail "no manual page for duskline-cli"
cli=$tree/usr/bin/duskline-cli
if $installing; then
    [ "$(command -v duskline-cli)" = /usr/bin/duskline-cli ] || fail "duskline-cli is not /usr/bin/duskline-cli on the PATH"
    cli=duskline-cli
fi
results=$(mktemp -d)
env -u DISPLAY -u WAYLAND_DISPLAY "$cli" --quiet -o "$results" src/resources/sample.jpg ||
    fail "duskline-cli could not darken the sample photograph"
[ -s "$results/sample-darkened.jpg" ] || fail "duskline-cli wrote no sample-darkened.jpg"
rm -rf "$results"

if $installing; then
    apt-get remove -q -y duskline
    status=$(dpkg-query --show --showformat='${db:Status-Abbrev}' duskline 2>/dev/null) || true
    case $status in "" | un*) ;; *) fail "dpkg still holds duskline as '$status'" ;; esac
    for path in "${installed[@]}"; do
        # What stays must belong to another package (shared directories).
        if [ -e "$path" ] && ! dpkg-query --search "$path" >/dev/null 2>&1; then
            fail "$path stayed behind after the package was removed"
        fi
    done
    echo "removed: none of its ${#installed[@]} paths stayed behind"
fi
echo "PASS: $deb"
