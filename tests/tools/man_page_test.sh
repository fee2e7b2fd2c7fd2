#!/usr/bin/env bash
# The man page as `man -l doc/huepager.1` shows it from the source tree: the
# project's version in its footer (no placeholder), and groff finding
# nothing to warn about.
set -uo pipefail
page=$1
version=$2
fail() { echo "FAIL: $*"; exit 1; }
export MANWIDTH=80 MANPAGER=cat

warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns: $warnings"
footer=$(man -l "$page" | tail -1)
[[ "$footer" =~ ^huepager\ ([^ ]+)\ .*HUEPAGER\(1\)$ ]] || fail "footer: '$footer'"
[ "${BASH_REMATCH[1]}" = "$version" ] || fail "the footer shows version '${BASH_REMATCH[1]}', the project's is $version"
echo "ok: huepager $version"
