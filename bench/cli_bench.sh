#!/usr/bin/env bash
# duskline-cli on a shoot beside vips on the same files in the same run: 20
# photographs of 6000 x 4000 (the sample scaled up with a camera's noise),
# JPEG quality 90, written as JPEG at quality 90. vips multiplies each by a
# mask made once (the ramp of the initial settings to half strength), two
# processes at once; duskline-cli runs its own two jobs. Wall time and peak
# resident memory (GNU time's maximum resident set size) of each; the best
# of the passes. Given duskline-cli.exe too (`make windows`), it runs the
# same passes under Wine (in a throw-away prefix) beside them; its memory is
# the Wine process's, Wine's own included.
#
#   cli_bench.sh <duskline-cli> <picture_tool> <work dir> [passes] [duskline-cli.exe]
set -euo pipefail
cli=$1 tool=$2 work=$3 passes=${4:-3} exe=${5:-}
if ! command -v vips >/dev/null || [ ! -x /usr/bin/time ]; then
    echo "duskline-cli benchmark skipped: it needs libvips-tools and GNU time"
    exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work/shoot"
if [ ! -f "$work/shoot/photo-20.jpg" ]; then
    [ -f "$work/photo.png" ] ||
        QT_QPA_PLATFORM=offscreen "$tool" photo "$here/../src/resources/sample.jpg" 6000 4000 \
            "$work/photo.png" "$work/photo.jpg" >/dev/null
    vips copy "$work/photo.png" "$work/shoot/photo-01.jpg[Q=90]"
    for i in $(seq -w 2 20); do cp "$work/shoot/photo-01.jpg" "$work/shoot/photo-$i.jpg"; done
fi
# The mask: 1 above the white line (row 1804 of 4000), 0.5 from the black
# line (row 2960) down, the ramp between; one column made, then widened.
if [ ! -f "$work/mask.v" ]; then
    awk 'BEGIN { print "1 4000"
                 for (y = 0; y < 4000; y++) { t = (y - 1804) / (2960 - 1804)
                     if (t < 0) t = 0; if (t > 1) t = 1; printf "%.6f\n", 1 - 0.5 * t } }' \
        > "$work/mask.mat"
    vips cast "$work/mask.mat" "$work/mask-column.v" float
    vips replicate "$work/mask-column.v" "$work/mask.v" 6000 1
fi

wine=""
if [ -n "$exe" ]; then
    wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
    wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
    if [ ! -x "$wine" ]; then
        echo "duskline-cli.exe left out: it needs wine64"
        wine=""
    else
        export WINEPREFIX=$(realpath "$work")/wine-prefix WINEARCH=win64 WINEDEBUG=-all
        export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
        rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX"
        trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
        "$wineserver" -p # up for every pass, not started inside the timed ones
        "$wine" wineboot --init >/dev/null 2>&1
    fi
fi

seconds() { date +%s.%N; }
best() { sort -g | head -1; }

# One pass of each: wall seconds, then the peak resident KiB of a process.
vips_pass() {
    rm -rf "$work/vips-out" && mkdir "$work/vips-out"
    local start end
    start=$(seconds)
    ls "$work/shoot/"$1 | xargs -P 2 -I{} /usr/bin/time -f %M -a -o "$work/vips-rss" \
        sh -c 'vips multiply "$1" "$2" "$3/$(basename "$1")[Q=90]"' - {} "$work/mask.v" "$work/vips-out"
    end=$(seconds)
    echo "$end - $start" | bc
}
cli_pass() { # glob, rss file, the command's words
    local glob=$1 rss=$2
    shift 2
    rm -rf "$work/cli-out"
    local start end
    start=$(seconds)
    /usr/bin/time -f %M -a -o "$rss" "$@" --quiet -j 2 --quality 90 -o "$work/cli-out" \
        $(ls -d "$work/shoot/"$glob)
    end=$(seconds)
    echo "$end - $start" | bc
}

report() { # name, glob
    rm -f "$work/vips-rss" "$work/cli-rss" "$work/exe-rss"
    local v=() c=() w=()
    for ((p = 0; p < passes; p++)); do
        v+=("$(vips_pass "$2")")
        c+=("$(cli_pass "$2" "$work/cli-rss" "$cli")")
        [ -z "$wine" ] || w+=("$(cli_pass "$2" "$work/exe-rss" "$wine" "$exe")")
    done
    local vb cb
    vb=$(printf '%s\n' "${v[@]}" | best)
    cb=$(printf '%s\n' "${c[@]}" | best)
    printf '| %s | %.2f s | %.2f s | %.2f | %d MiB | %d MiB |\n' "$1" "$cb" "$vb" \
        "$(echo "$cb / $vb" | bc -l)" "$(($(sort -n "$work/cli-rss" | tail -1) / 1024))" \
        "$(($(sort -n "$work/vips-rss" | tail -1) / 1024))"
    if [ -n "$wine" ]; then
        local wb
        wb=$(printf '%s\n' "${w[@]}" | best)
        printf '| %s, duskline-cli.exe under Wine | %.2f s | | %.2f | %d MiB | |\n' "$1" "$wb" \
            "$(echo "$wb / $vb" | bc -l)" "$(($(sort -n "$work/exe-rss" | tail -1) / 1024))"
    fi
}

echo "duskline-cli beside vips multiply (6000 x 4000 JPEG q90 in and out, best of $passes passes):"
echo "| photos | duskline-cli | vips | ratio | peak, duskline-cli (2 jobs, 1 for one photo) | peak, vips (a process) |"
echo "|---|---|---|---|---|---|"
report "1" "photo-01.jpg"
report "20" "photo-*.jpg"
