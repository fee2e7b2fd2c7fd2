#!/usr/bin/env bash
# The README, the man page and --help as a new user reads them. The package
# lists the README gives must be the ones tools/setup.sh installs, in its
# order (setup.sh runs on a made-up machine where nothing is installed, as
# in setup_test.sh); the claims below must hold or stay away; --help must
# name the list of a pack, its keys and which view opens by itself, in lines
# that fit an 80-column terminal.
set -uo pipefail
readme=$1
page=$2
setup=$3
binary=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- the package lists ------------------------------------------------------

# What setup.sh MODE would install on a machine that has none of them: the
# list of the line it prints for a user without root and without sudo.
mkdir -p "$work/bin"
printf '#!/bin/bash\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/bash\necho 1000\n' >"$work/bin/id"
chmod +x "$work/bin"/*
setup_list() {
  PATH=$work/bin /bin/bash "$setup" "$1" 2>&1 | sed -n 's/.*--no-install-recommends //p'
}
build=$(setup_list build)
package=$(setup_list package)
test=$(setup_list test)
[ -n "$build" ] && [ -n "$package" ] && [ -n "$test" ] || fail "setup.sh printed no lists: '$build' '$package' '$test'"
# The other modes add to the build's list; what they add is what the README
# names besides the run command's.
package_extra=${package#"$build "}
test_extra=${test#"$build "}
[ "$package_extra" != "$package" ] || fail "setup.sh package does not begin with the build's list: $package"
[ "$test_extra" != "$test" ] || fail "setup.sh test does not begin with the build's list: $test"

# The README as one line, so a list may break anywhere.
readme_text=$(tr -s ' \n' '  ' <"$readme")

# readme_list WHAT BEFORE AFTER: the comma-separated list that follows the
# one place BEFORE stands, up to the first AFTER, as blank-separated words.
readme_list() {
  local places rest
  places=$(printf '%s\n' "$readme_text" | grep -oF -- "$2" | grep -c .)
  if [ "$places" != 1 ]; then
    # A subshell's failure would not count: the empty list fails below.
    echo "the README should name the $1 once, after \"$2\"; it stands there $places times" >&2
    return
  fi
  rest=${readme_text#*"$2"}
  printf '%s\n' "${rest%%"$3"*}" | sed 's/, */ /g; s/^ *//; s/ *$//'
}
check_list() {  # WHAT README-LIST SETUP-LIST
  if [ "$2" = "$3" ]; then
    echo "ok   the README's $1: $2"
  else
    fail "the README's $1 is '$2', setup.sh installs '$3'"
  fi
}
check_list "run command's packages" "$(readme_list "run command's packages" "the build's packages: " ')')" "$build"
check_list "test command's packages" "$(readme_list "test command's packages" "fuzz and packaging tools: " '. ')" "$test_extra"
check_list "Debian package's packages" "$(readme_list "Debian package's packages" "besides the run command's: " ' (')" "$package_extra"

# --- what the README and the man page say ------------------------------------

# The man page as it reads, wide enough that no word is broken, as one line.
man_text=$(MANWIDTH=2000 MANPAGER=cat LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | tr -s ' \n' '  ')
[ -n "$man_text" ] || fail "man shows nothing of $page"

# One row per claim, its fields parted by "@": where (readme, man or both),
# must or never, an extended regular expression matched without case, and
# what it is about.
claims() {
  cat <<'CLAIMS'
both@never@the view is (always )?80 columns@every view 80 columns wide: the text view and wide art use the whole width
both@never@always 80 columns@every view 80 columns wide
both@must@text view uses the terminal's whole width@the text view's width
both@must@art wider than 80 columns[^.]* fills the terminal's width@wide art's width
both@never@leftmost (one |file )?is viewed@of several names only the leftmost viewed: two open the list
both@never@of several[^.]*leftmost@of several names only the leftmost viewed
both@must@two (file names )?or more,? open (on )?a list@two names opening the list
both@must@in the text view the bottom row becomes the top row@the text view's next page
both@never@row below the bottom row becomes the top row@the text view's next page keeps a row
both@must@git config( --global)? core\.pager huepager@how to make it git's pager
both@must@MANPAGER=huepager@how to make it man's pager
both@must@-F[^.]*quit-if-one-screen@-F
both@must@-X[^.]*no-init@-X
both@must@MAN_PN@the page's name under man
both@must@text view ends without the parting message@the text view's end
both@must@In the line view and the art view the bottom line[^.]* becomes the top line@the line and art views' next page
both@must@Typed .?p.? plays the file in the art view@how to play a piece
both@must@--baud 2400 /p art.ans@a speed given on the command line
CLAIMS
}
claim_text() {  # readme or man
  if [ "$1" = readme ]; then printf '%s\n' "$readme_text"; else printf '%s\n' "$man_text"; fi
}
while IFS='@' read -r where rule pattern about; do
  [ -n "$pattern" ] || continue
  for doc in readme man; do
    [ "$where" = both ] || [ "$where" = "$doc" ] || continue
    if claim_text "$doc" | grep -qiE -- "$pattern"; then found=yes; else found=no; fi
    if [ "$rule" = must ] && [ "$found" = no ]; then
      fail "the $doc does not say /$pattern/ ($about)"
    elif [ "$rule" = never ] && [ "$found" = yes ]; then
      fail "the $doc says /$pattern/ ($about): $(claim_text "$doc" | grep -oiE -- ".{0,60}$pattern.{0,40}" | head -1)"
    else
      echo "ok   the $doc: $rule /$pattern/"
    fi
  done
done < <(claims)

# Any sentence or table cell that says the bottom line becomes the top line
# says what the text view does too: it keeps a row, not a line.
while IFS= read -r sentence; do
  [ -n "$sentence" ] || continue
  printf '%s\n' "$sentence" | grep -qi 'text view' || fail "says the bottom line becomes the top line for every view: '$sentence'"
done < <(printf '%s\n%s\n' "$readme_text" "$man_text" | grep -oiE '[^.|]*bottom line[^.|]*becomes the top line[^.|]*')

# --- --help ------------------------------------------------------------------

help=$("$binary" --help </dev/null)
help_text=$(printf '%s\n' "$help" | tr -s ' \n' '  ')
# One row per thing --help must name, its fields parted by "@": a section
# heading (a whole line) or an extended regular expression matched without
# case against the text as one line, and what it is.
help_needs() {
  cat <<'NEEDS'
line@packs:@a section on packs
text@an archive \(zip@archives opening a list
text@two file names or more@two names opening a list
text@Up/Down, PgUp/PgDn, Home/End choose@the list's moving keys
text@Enter opens@Enter on the list
text@> or \. the next file@the next file of the list
text@< or , the previous one@the previous file of the list
text@ESC goes back to the list@ESC back to the list
line@which view opens:@a section on which view opens by itself
text@they are art, open in the art view@which files open in the art view
text@UTF-8 text with a multi-byte character@which files open in the text view
text@UTF-8 on standard input@standard input in the text view
text@unless it moves the cursor@the cursor-move rule
text@-F, --quit-if-one-screen@-F
text@-X, --no-init@-X
text@core\.pager huepager@git's pager
text@MANPAGER=huepager@man's pager
text@p play the art at a baud rate@the key that plays
text@--baud N@the first speed of a playing
NEEDS
}
while IFS='@' read -r kind pattern about; do
  if [ "$kind" = line ]; then
    printf '%s\n' "$help" | grep -qxF -- "$pattern"
  else
    printf '%s\n' "$help_text" | grep -qiE -- "$pattern"
  fi
  if [ $? -eq 0 ]; then
    echo "ok   --help names $about"
  else
    fail "--help does not name $about (/$pattern/)"
  fi
done < <(help_needs)
# Nothing of the art rule that is not so: ANSI without a record opens in the
# line view.
printf '%s\n' "$help" | grep -q 'ANSI, PCBoard' && fail "--help says every ANSI file opens in the art view"
wide=$(printf '%s\n' "$help" | awk 'length($0) > 79')
[ -z "$wide" ] || fail "--help lines wider than 79 columns: $wide"

[ "$failures" -eq 0 ] || exit 1
echo "ok: the README, the man page and --help"
