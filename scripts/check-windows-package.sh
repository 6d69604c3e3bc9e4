#!/usr/bin/env bash
# Checks the Windows packages as a user gets them: builds them (`make
# windows-package`), reads the program's version resource and icon, checks
# the portable zip's contents, then, under Wine in a throw-away prefix,
# installs silently (/S) as a user would from a script, checks the installed
# files, the Start menu entry (it starts the program) and the entry in the
# list of installed programs, runs the uninstaller that entry names, silently,
# and checks that nothing of the installation stayed behind.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "FAIL: $*" >&2; exit 1; }

scripts/install-deps.sh wine64 xvfb xdotool python3-pefile unzip
make windows-package
installers=(duskline-*-setup.exe)
zips=(duskline-*-windows-x64.zip)
[ ${#installers[@]} -eq 1 ] || fail "expected one installer, found: ${installers[*]}"
[ ${#zips[@]} -eq 1 ] || fail "expected one zip, found: ${zips[*]}"
installer=${installers[0]}
zip=${zips[0]}
version=${installer#duskline-}
version=${version%-setup.exe}
copyright=$(grep -m1 '^Copyright ' LICENSE)
echo "== $installer, $zip"

# Debian's wine64 package keeps its loader outside PATH unless "wine" is
# installed as well.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

work=$(mktemp -d)
xvfb_pid=""
finish() {
    if [ -n "${WINEPREFIX:-}" ]; then
        "$wineserver" -k 2>/dev/null || true # this prefix's server and its programs
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap finish EXIT

# The zip: one folder named with the version, holding the program,
# duskline-cli, the licences and the read-me, and nothing else.
expected="duskline-$version/LICENSE.txt
duskline-$version/README.txt
duskline-$version/duskline-cli.exe
duskline-$version/duskline.exe"
listed=$(unzip -Z1 "$zip" | sort)
[ "$listed" = "$expected" ] || fail "$zip holds:
$listed
expected:
$expected"
unzip -q "$zip" -d "$work/zip"
portable=$work/zip/duskline-$version
grep -q '^MIT License' "$portable/LICENSE.txt" || fail "LICENSE.txt lacks the program's licence"
grep -q 'CC BY 4.0' "$portable/LICENSE.txt" || fail "LICENSE.txt lacks the sample photograph's licence"
grep -q $'\r$' "$portable/README.txt" || fail "README.txt does not have Windows' line ends"

# One file, stripped, that downloads quickly: libjpeg-turbo and libdeflate
# inside it included.
program_bytes=$(stat -c %s "$portable/duskline.exe")
[ "$program_bytes" -le 3000000 ] || fail "duskline.exe has $program_bytes bytes, over 3,000,000"
echo "duskline.exe: $program_bytes bytes"

# The version resource of the program and the installer, and the program's
# icon at every size Windows shows it in. Debian's Python, which has pefile.
/usr/bin/python3 - "$portable/duskline.exe" "$installer" "$version" "$copyright" <<'PYTHON'
import sys
import pefile

program, installer, version, copyright = sys.argv[1:]
numbers = [int(n) for n in version.split(".")] + [0] * (4 - len(version.split(".")))

def strings_of(path):
    pe = pefile.PE(path)
    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        sys.exit(f"FAIL: {path} has no version resource")
    table = {}
    for info in pe.FileInfo[0]:
        for st in getattr(info, "StringTable", []):
            table.update({k.decode(): v.decode() for k, v in st.entries.items()})
    return pe, table

def expect(path, table, key, value):
    if table.get(key) != value:
        sys.exit(f"FAIL: {path}: {key} is {table.get(key)!r}, not {value!r}")

pe, table = strings_of(program)
fixed = pe.VS_FIXEDFILEINFO[0]
found = [fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
         fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF]
if found != numbers:
    sys.exit(f"FAIL: {program}: file version {found}, not {numbers}")
for key, value in [("ProductName", "duskline"), ("FileDescription", "duskline"),
                   ("ProductVersion", version), ("FileVersion", ".".join(map(str, numbers))),
                   ("OriginalFilename", "duskline.exe"), ("LegalCopyright", copyright)]:
    expect(program, table, key, value)

# RT_GROUP_ICON: a 6-byte header, then 14 bytes an image, whose first byte is
# its width (0 for 256).
sizes = set()
for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
    if kind.id != pefile.RESOURCE_TYPE["RT_GROUP_ICON"]:
        continue
    for name in kind.directory.entries:
        for language in name.directory.entries:
            entry = language.data.struct
            data = pe.get_data(entry.OffsetToData, entry.Size)
            count = int.from_bytes(data[4:6], "little")
            sizes |= {data[6 + 14 * i] or 256 for i in range(count)}
if not {16, 24, 32, 48, 256} <= sizes:
    sys.exit(f"FAIL: {program}: icon sizes {sorted(sizes)}, not 16, 24, 32, 48 and 256")

_, table = strings_of(installer)
expect(installer, table, "ProductName", "duskline")
expect(installer, table, "ProductVersion", version)
print(f"version resources: duskline {version}, {copyright}; icon sizes {sorted(sizes)}")
PYTHON

# A display number of its own: Xvfb picks a free one and tells it. The
# installed program is started from its Start menu entry.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 -u "$display_fd" display_number
exec {display_fd}>&-
export DISPLAY=:$display_number

# A throw-away prefix; no Mono or Gecko installers, no debugger, and no menu
# entries of this machine's desktop made from the Windows shortcuts.
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d"
SECONDS=0
"$wine" wineboot --init >"$work/wineboot.log" 2>&1
"$wineserver" -w
echo "Wine prefix made in ${SECONDS} s"

user_dir=$WINEPREFIX/drive_c/users/$(id -un)
program_dir=$user_dir/AppData/Local/Programs/duskline
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/duskline.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\duskline'

# The value of one entry of the uninstall key, as `reg query` prints it.
uninstall_value() {
    "$wine" reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

SECONDS=0
"$wine" "$installer" /S
"$wineserver" -w
echo "installed in ${SECONDS} s"
for file in duskline.exe duskline-cli.exe LICENSE.txt README.txt uninstall.exe; do
    [ -f "$program_dir/$file" ] || fail "no $file in $program_dir"
done
for file in duskline.exe duskline-cli.exe; do
    cmp -s "$program_dir/$file" "$portable/$file" || fail "the installer's $file is not the zip's"
done
# The installed command answers from its folder, as from a console there.
cli_version=$("$wine" "$program_dir/duskline-cli.exe" --version 2>/dev/null | tr -d '\r' | head -1)
[[ $cli_version == *"$version"* ]] || fail "the installed duskline-cli.exe --version said '$cli_version'"
[ -f "$shortcut" ] || fail "no Start menu entry at $shortcut"
[ "$(uninstall_value DisplayName)" = duskline ] || fail "no entry in the list of installed programs"
[ "$(uninstall_value DisplayVersion)" = "$version" ] || fail "the entry's version is not $version"
[ "$(uninstall_value Publisher)" = "The duskline developers" ] || fail "the entry names no publisher"
install_location=$(uninstall_value InstallLocation)
[ "$(uninstall_value DisplayIcon)" = "\"$install_location\\duskline.exe\",0" ] ||
    fail "the entry's icon is not the program's"
quiet_uninstall=$(uninstall_value QuietUninstallString)
[ "$quiet_uninstall" = "\"$install_location\\uninstall.exe\" /S" ] ||
    fail "the quiet uninstall command is '$quiet_uninstall'"

# The Start menu entry starts the installed program: its main window comes up.
"$wine" start /unix "$shortcut" >"$work/program.log" 2>&1
window=""
SECONDS=0
while [ "$SECONDS" -lt 60 ]; do
    window=$(xdotool search --onlyvisible --name 'duskline  utility$' 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || fail "the Start menu entry showed no window in 60 s"
echo "the Start menu entry started the program: window up in ${SECONDS} s"
# This prefix's own server, and with it the program it started.
"$wineserver" -k
"$wineserver" -w

# The uninstaller as the list of installed programs runs it for a script: the
# entry's own command, a quoted program and its arguments. It copies itself
# away and returns at once; the server's end says it has finished.
[[ $quiet_uninstall =~ ^\"([^\"]+)\"\ (.*)$ ]] || fail "cannot read '$quiet_uninstall'"
SECONDS=0
"$wine" "${BASH_REMATCH[1]}" ${BASH_REMATCH[2]}
"$wineserver" -w
echo "uninstalled in ${SECONDS} s"
[ ! -e "$program_dir" ] || fail "$program_dir stayed behind: $(ls -A "$program_dir")"
[ ! -e "$shortcut" ] || fail "the Start menu entry stayed behind"
if "$wine" reg query "$uninstall_key" >/dev/null 2>&1; then
    fail "the entry in the list of installed programs stayed behind"
fi
echo "PASS: $installer installs, starts from the Start menu and uninstalls leaving nothing; $zip"
