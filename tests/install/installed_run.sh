#!/usr/bin/env bash
# Installs the build into a scratch folder and runs an example from there: the
# programs, their modules, the manual pages and the desktop files are where
# an installed PNA keeps them, and the program finds its modules from where it
# is installed (not from the build tree).
#   installed_run.sh BUILD-DIR SOURCE-DIR [PREFIX-ROOT]
# With PREFIX-ROOT (a folder a package was unpacked into) nothing is
# installed: the unpacked files are checked instead.
set -euo pipefail
build=$1 src=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ $# -ge 3 ]; then
  root=$3
else
  root=$scratch/root
  cmake --install "$build" --prefix "$root/usr" >/dev/null
fi
usr=$root/usr
fail() { echo "installed_run: $*" >&2; exit 1; }

for f in bin/pna lib/pna/libpna_xlsx.so lib/pna/libpna_results_xlsx.so lib/pna/libpna_printer.so \
  lib/pna/libpna_drawing.so lib/pna/libpna_evolution.so share/man/man1/pna.1.gz share/man/ja/man1/pna.1.gz \
  share/man/man1/pna-gui.1.gz share/man/ja/man1/pna-gui.1.gz \
  share/bash-completion/completions/pna share/doc/pna/examples/minimal/PNA.DAT; do
  [ -e "$usr/$f" ] || fail "$f is not installed"
done
if [ -e "$usr/bin/pna-gui" ]; then
  for f in share/applications/pna-gui.desktop share/mime/packages/pna.xml \
    share/icons/hicolor/scalable/apps/pna-gui.svg share/icons/hicolor/48x48/apps/pna-gui.png; do
    [ -e "$usr/$f" ] || fail "$f is not installed"
  done
  grep -q '^Exec=pna-gui %f$' "$usr/share/applications/pna-gui.desktop" || fail "desktop entry's Exec"
  # The version is the same everywhere.
  [ "$("$usr/bin/pna-gui" --version | sed 's/^pna-gui //')" = "$("$usr/bin/pna" --version | sed 's/^pna //')" ] ||
    fail "pna and pna-gui tell different versions"
fi
version=$("$usr/bin/pna" --version | sed 's/^pna //')
zcat "$usr/share/man/man1/pna.1.gz" | grep -qF "pna $version" || fail "the manual page is not of version $version"

# A run of the example from a folder of its own; the results workbook is
# written by a module, which must come from the installed folder.
mkdir "$scratch/run"
cp "$usr/share/doc/pna/examples/minimal/PNA.DAT" "$scratch/run/"
(cd "$scratch/run" && "$usr/bin/pna" --yes --results-xlsx results.xlsx PNA.DAT >progress.txt 2>&1) ||
  { cat "$scratch/run/progress.txt" >&2; fail "the example's run failed"; }
[ -s "$scratch/run/出力結果.txt" ] || fail "no report"
[ -s "$scratch/run/results.xlsx" ] || fail "no results workbook"
echo "installed_run: ok ($version, $usr)"
