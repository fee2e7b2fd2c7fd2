#!/usr/bin/env bash
# tools/run-sample.sh called from another folder: the build happens in the
# repository, and the viewer runs in the caller's folder with the words
# given, so a relative FILE is the caller's. The script runs from a copy of
# the repository's layout, with stand-ins for the set-up script, cmake and
# the viewer; a last run puts the real viewer behind it.
set -uo pipefail
script=$1
viewer=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

repo=$work/repo
mkdir -p "$repo/tools" "$repo/build" "$repo/samples" "$work/bin" "$work/caller/pics"
cp "$script" "$repo/tools/run-sample.sh"
: >"$repo/samples/huepager-sample.ans"
printf '#!/bin/bash\necho "setup $* in $PWD" >>%q\n' "$work/calls" >"$repo/tools/setup.sh"
printf '#!/bin/bash\necho "cmake $1 $2 in $PWD" >>%q\n' "$work/calls" >"$work/bin/cmake"
cat >"$work/stand-in" <<'STUB'
#!/bin/bash
echo "in $PWD"
for word in "$@"; do
  if [ -e "$word" ]; then echo "[$word] exists"; else echo "[$word]"; fi
done
STUB
chmod +x "$work/bin/cmake" "$work/stand-in"
ln -s "$work/stand-in" "$repo/build/huepager"

# check NAME EXPECTED_STATUS EXPECTED_OUTPUT WORDS...: run from the caller's folder.
check() {
  local name=$1 want_status=$2 want_out=$3
  shift 3
  rm -f "$work/calls"
  local out status
  out=$(cd "$work/caller" && PATH=$work/bin:$PATH bash ../repo/tools/run-sample.sh "$@" 2>&1 </dev/null)
  status=$?
  if [ "$out" != "$want_out" ] || [ "$status" != "$want_status" ]; then
    echo "FAIL $name"
    echo "  status $status, wanted $want_status"
    echo "  printed:"; printf '%s\n' "$out" | sed 's/^/    |/'
    echo "  wanted:"; printf '%s\n' "$want_out" | sed 's/^/    |/'
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

touch "$work/caller/art one.ans"
check relative-file-from-the-callers-folder 0 \
"in $work/caller
[/w]
[art one.ans] exists"  /w "art one.ans"

check no-file-opens-the-sample 0 \
"in $work/caller
[$repo/samples/huepager-sample.ans] exists"

expected_calls="setup build in $repo
cmake --preset default in $repo
cmake --build build in $repo"
if [ "$(cat "$work/calls")" = "$expected_calls" ]; then
  echo "ok   built-in-the-repository"
else
  echo "FAIL built-in-the-repository"; sed 's/^/    |/' "$work/calls"; failures=$((failures + 1))
fi

# The real viewer: a folder of the caller's is found, and refused as a folder.
ln -sf "$viewer" "$repo/build/huepager"
check real-viewer-finds-the-callers-folder 1 ">>pics is not a regular file." pics

exit $((failures > 0))
