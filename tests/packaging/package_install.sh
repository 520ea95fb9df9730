#!/usr/bin/env bash
# The Debian package as a user gets it: built with CPack, checked by lintian (no errors), unpacked
# into a temporary root with dpkg -x, its desktop entries validated, the command line and the
# price book program run from there (under Xvfb, opening a demo book by path), and the version
# checker's report made against a local update server without writing beside the programs.
# Usage: package_install.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
deb=$(ls "$work"/package/halvorn-pricing_*.deb)
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' || fail "no library dependencies in the package"
# What Debian would refuse: lintian must report no error (warnings are allowed).
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh installs it)"
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian reports errors in the package"; }
root="$work/root"
dpkg -x "$deb" "$root"

for file in usr/bin/HalvornPricing usr/bin/HalvVersion usr/bin/halvorn-pricing-cli \
    usr/libexec/halvorn-pricing/halvorn-xls-reader usr/share/doc/halvorn-pricing/copyright \
    usr/share/doc/halvorn-pricing/changelog.gz usr/share/man/man1/HalvornPricing.1.gz \
    usr/share/man/man1/HalvVersion.1.gz usr/share/man/man1/halvorn-pricing-cli.1.gz \
    usr/share/halvorn-pricing/PrbInit.mdb usr/share/halvorn-pricing/XPrbComp.mdb \
    usr/share/halvorn-pricing/GroupsInit.mdb usr/share/halvorn-pricing/PRBCats.mdb \
    usr/share/halvorn-pricing/help/Introduction.htm usr/share/mime/packages/halvorn-pricing.xml \
    usr/share/icons/hicolor/scalable/apps/halvorn-pricing.svg \
    usr/share/icons/hicolor/48x48/apps/halvorn-pricing.png \
    usr/share/bash-completion/completions/halvorn-pricing-cli; do
    [ -e "$root/$file" ] || fail "$file is not in the package"
done
# The manual pages are the programs' own --help.
zcat "$root/usr/share/man/man1/HalvVersion.1.gz" | grep -q -e '--check' || fail "HalvVersion's manual page lacks --check"
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop entries do not validate"

# The installed copy in a home of its own: nothing of this machine's user is read or written.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache"
unset HALVORN_PROGRAM_DIR
mkdir -p "$HOME"

version=$("$root/usr/bin/halvorn-pricing-cli" --version)
[[ $version == "Halvorn Pricing "[0-9]* ]] || fail "--version printed \"$version\""

"$root/usr/bin/halvorn-pricing-cli" demo "$work/demo" --parts 60 --companies 1 >/dev/null
# The templates of the shared data folder serve the command line too: an import makes a book.
"$root/usr/bin/halvorn-pricing-cli" import "$work/demo/$(cd "$work/demo" && ls C*.TXT | head -1)" \
    --matl "$work/demo/Matl.mdb" --company 1 --companies "$work/demo/PrbComp.mdb" --out "$work/demo/Imported.prb" \
    >"$work/import.log" 2>&1 || { cat "$work/import.log" >&2; fail "the installed command line could not import"; }
HALVORN_QUIT_AFTER_FIRST_BOOK=1 timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$root/usr/bin/HalvornPricing" "$work/demo/Defprices.prb" >"$work/run.log" 2>&1 ||
    { cat "$work/run.log" >&2; fail "the program did not start and end cleanly"; }

# The installed copy writes its log and data in the user's data folder, never beside itself.
log="$XDG_DATA_HOME/Halvorn Pricing/HalvornPricing.log"
[ -f "$log" ] || fail "no program log in the data folder"
grep -q "Database successfully loaded: $work/demo/Defprices.prb" "$log" ||
    { cat "$log" >&2; fail "the demo book was not loaded"; }
[ -f "$XDG_DATA_HOME/Halvorn Pricing/PrbComp.mdb" ] || fail "no company database in the data folder"
[ -e "$root/usr/share/halvorn-pricing/XPrbComp.mdb" ] || fail "the company template was taken away"

# The version checker finds the packaged programs beside itself and keeps the list in the cache.
mkdir -p "$work/www"
printf '[ZipVersion]\r\nHalvornPricing=990000\r\n' >"$work/www/Versions.txt"
python3 "$source_dir/tests/support/update_server.py" "$work/www" >"$work/port" &
server=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
mkdir -p "$XDG_CONFIG_HOME/HalvVersion"
printf '[Settings]\nUpdateHost=http://127.0.0.1:%s\n' "$(head -1 "$work/port")" \
    >"$XDG_CONFIG_HOME/HalvVersion/HalvVersion.ini"
report=$(timeout 120 "$root/usr/bin/HalvVersion" --check) || { echo "$report" >&2; fail "HalvVersion --check failed"; }
grep -q "^HalvornPricing .*99\.0\.0 .*$root/usr/bin/HalvornPricing\$" <<<"$report" ||
    { echo "$report" >&2; fail "the check did not find the packaged program or the published version"; }
extra=$(ls -A "$root/usr/bin" | grep -v -x -e HalvornPricing -e HalvVersion -e halvorn-pricing-cli || true)
[ -z "$extra" ] || fail "files written beside the programs: $extra"
echo "package $(basename "$deb"): lintian clean, installed, $version, demo book opened, versions checked"
