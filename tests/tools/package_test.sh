#!/usr/bin/env bash
# The Debian package as a user gets it: a build folder of its own set up as
# tools/run-sample.sh sets one up (the binary alone), cpack run there into a
# scratch folder, the package unpacked with dpkg-deb -x (nothing is
# installed on the machine), and the unpacked binary asked for its version
# and its help. Its files, the dependencies dpkg-shlibdeps found, the
# hardening of the binary and lintian's verdict are checked too.
set -euo pipefail
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

build=$scratch/build
{ cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUEPAGER_TESTS=OFF -DHUEPAGER_BENCH=OFF &&
  cmake --build "$build" --target huepager --parallel 4; } >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; fail "build"; }
(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "one package expected, found: ${debs[*]}"
deb=${debs[0]}
# The project's version, as CMakeLists.txt sets it.
[ "$(basename "$deb")" = "huepager_1.12_$(dpkg --print-architecture).deb" ] || fail "package named $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = huepager ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 1.12 ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
# The binary reads terminfo through ncurses' terminfo library, and archives
# through libarchive; the pictures through FreeType, libpng and libsixel, with the
# VGA font of fonts-pc.
for library in libc6 libtinfo6 libarchive13 libfreetype6 libpng16-16 zlib1g libsixel1; do
  [[ "$depends" == *"$library "* ]] || fail "Depends lacks $library: $depends"
done
[[ ", $depends," == *", fonts-pc,"* ]] || fail "Depends lacks fonts-pc: $depends"

dpkg-deb -x "$deb" "$scratch/root"
for file in usr/bin/huepager usr/share/man/man1/huepager.1.gz usr/share/doc/huepager/README.md \
            usr/share/doc/huepager/copyright usr/share/doc/huepager/changelog.gz; do
  [ -f "$scratch/root/$file" ] || fail "the package lacks $file"
done
[ "$(zcat "$scratch/root/usr/share/man/man1/huepager.1.gz" | head -1)" = \
  '.TH HUEPAGER 1 "December 2026" "huepager 1.12" "User Commands"' ] || fail "man page title line"
zcat "$scratch/root/usr/share/doc/huepager/changelog.gz" >"$scratch/changelog"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = 1.12 ] || fail "changelog's top version"

# Lintian has no check for the stack guard: the binary calls it when a guarded frame is overrun.
[[ "$(readelf --dyn-syms -W "$scratch/root/usr/bin/huepager")" == *" __stack_chk_fail@"* ]] || fail "no stack protector"
# Errors and warnings fail, and of lintian's notes those on the binary's
# hardening and on sections a shipped binary should not carry.
lintian --display-info --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 || { cat "$scratch/lintian.log"; fail "lintian"; }
if grep -E '^I: .*(hardening-|binary-has-unneeded-section)' "$scratch/lintian.log"; then fail "lintian notes"; fi

binary=$scratch/root/usr/bin/huepager
version=$("$binary" --version </dev/null)
[ "$version" = "HUEPAGER 1.12" ] || fail "--version printed '$version'"
help=$("$binary" --help </dev/null)
[ "$(printf '%s\n' "$help" | head -1)" = "HUEPAGER: a fast [ANSI] file viewer." ] || fail "--help starts: $(printf '%s\n' "$help" | head -1)"
[ "$(printf '%s\n' "$help" | tail -1)" = "The manual: man huepager" ] || fail "--help ends: $(printf '%s\n' "$help" | tail -1)"
echo "ok: $(basename "$deb"), Depends: $depends"
