#!/usr/bin/env bash
# The Debian package as a user gets it: built with CPack, unpacked into a temporary root with
# dpkg -x, its desktop entries validated, the command line and the price book program run from
# there (under Xvfb, opening a demo book by path). Usage: package_install.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
deb=$(ls "$work"/package/halvorn-pricing_*.deb)
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' || fail "no library dependencies in the package"
root="$work/root"
dpkg -x "$deb" "$root"

for file in usr/bin/HalvornPricing usr/bin/HalvVersion usr/bin/halvorn-pricing-cli usr/bin/halvorn-xls-reader \
    usr/share/halvorn-pricing/PrbInit.mdb usr/share/halvorn-pricing/XPrbComp.mdb \
    usr/share/halvorn-pricing/GroupsInit.mdb usr/share/halvorn-pricing/PRBCats.mdb \
    usr/share/halvorn-pricing/help/Introduction.htm usr/share/mime/packages/halvorn-pricing.xml \
    usr/share/icons/hicolor/scalable/apps/halvorn-pricing.svg \
    usr/share/icons/hicolor/48x48/apps/halvorn-pricing.png \
    usr/share/bash-completion/completions/halvorn-pricing-cli; do
    [ -e "$root/$file" ] || fail "$file is not in the package"
done
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop entries do not validate"

# The installed copy in a home of its own: nothing of this machine's user is read or written.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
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
extra=$(ls "$root/usr/bin" | grep -v -x -e HalvornPricing -e HalvVersion -e halvorn-pricing-cli -e halvorn-xls-reader || true)
[ -z "$extra" ] || fail "files written beside the programs: $extra"
[ -e "$root/usr/share/halvorn-pricing/XPrbComp.mdb" ] || fail "the company template was taken away"
echo "package $(basename "$deb"): installed, $version, demo book opened"
