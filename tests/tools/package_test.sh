#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from the build
# folder into a scratch folder, unpacked there with dpkg-deb -x (nothing is
# installed on the machine), and the unpacked binary asked for its version
# and its help. Its files and the dependencies dpkg-shlibdeps found are checked too.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "one package expected, found: ${debs[*]}"
deb=${debs[0]}
# The project's version, as CMakeLists.txt sets it.
[ "$(basename "$deb")" = "huepager_1.12_$(dpkg --print-architecture).deb" ] || fail "package named $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = huepager ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 1.12 ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
# The binary reads terminfo through ncurses' terminfo library and nothing more.
for library in libc6 libtinfo6; do
  [[ "$depends" == *"$library "* ]] || fail "Depends lacks $library: $depends"
done

dpkg-deb -x "$deb" "$scratch/root"
for file in usr/bin/huepager usr/share/man/man1/huepager.1 usr/share/doc/huepager/README.md \
            usr/share/doc/huepager/copyright; do
  [ -f "$scratch/root/$file" ] || fail "the package lacks $file"
done
head -1 "$scratch/root/usr/share/man/man1/huepager.1" | grep -q '"huepager 1.12"' || fail "man page version"

binary=$scratch/root/usr/bin/huepager
version=$("$binary" --version </dev/null)
[ "$version" = "HUEPAGER 1.12" ] || fail "--version printed '$version'"
help=$("$binary" --help </dev/null)
[ "$(printf '%s\n' "$help" | head -1)" = "HUEPAGER: a fast [ANSI] file viewer." ] || fail "--help starts: $(printf '%s\n' "$help" | head -1)"
[ "$(printf '%s\n' "$help" | tail -1)" = "The manual: man huepager" ] || fail "--help ends: $(printf '%s\n' "$help" | tail -1)"
echo "ok: $(basename "$deb"), Depends: $depends"
