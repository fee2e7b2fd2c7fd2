#!/bin/sh
# Builds the libFuzzer targets (the "fuzz" preset) and runs each one for a
# bounded time: fuzz/run.sh [seconds per target, default 30]. Exits non-zero
# when any target reports a finding; crashing inputs are kept in
# build-fuzz/fuzz/artifacts/. The seed corpora are copied to a temporary
# directory first, so the run never adds files to the checked-in ones.
set -eu

seconds=${1:-30}
case $seconds in
    '' | *[!0-9]*) echo "usage: $0 [seconds per target]" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# The tokens of the line syntax, so mutations build whole sequences sooner.
cat >"$work/ansi.dict" <<'EOF'
"\x1b["
"\x1b[2J"
"\x1b[0m"
"\x1b[1;"
"\x1b[s"
"\x1b[u"
";"
"m"
"H"
"f"
"A"
"B"
"C"
"D"
"J"
"30"
"47"
"99"
"32767"
"\x01"
"\x01\xff"
"\x09"
"\x0d\x0a"
"\x0d"
"\x0a"
"\x00"
"\x1a"
"\x1b[?"
"38;5;"
"48;2;"
"t"
"K"
"9999"
"\x1b]8;;"
"\x1b\\"
"\x07"
"\x08"
"\x08_"
"\x1b(B"
"\x1bP"
"38:2::"
"58;5;"
"\xe6\xbc\xa2"
"\xcc\x81"
"\xc2\x85"
"\xed\xa0\x80"
"\xf0\x9f\x98\x80"
"\xff"
"\x1b[M"
"\x0e"
"@X"
"@CLS@"
"XBIN\x1a"
"\x18TUNDRA24"
"\x041.4"
"\x01\x00"
"\xff\xff"
EOF
# The sequences terminals send for keys.
cat >"$work/keys.dict" <<'EOF'
"\x1b["
"\x1bO"
"\x1b"
"~"
"\x1b[1;5"
"\x1b[["
"\x1bOp"
"\x7f"
"\x0d"
EOF

# The marks of the archive formats and of the headers inside them.
cat >"$work/archive.dict" <<'EOF'
"PK\x03\x04"
"PK\x01\x02"
"PK\x05\x06"
"PK\x07\x08"
"PK\x06\x06"
"7z\xbc\xaf\x27\x1c"
"Rar!\x1a\x07\x00"
"Rar!\x1a\x07\x01\x00"
"MSCF"
"MZ"
"-lh5-"
"-lh0-"
"ustar"
"ustar  \x00"
"\x1f\x8b\x08"
"BZh9"
"\xfd7zXZ\x00"
"CD001"
"\x1aSAUCE00"
"FILE_ID.DIZ"
"\xff\xff\xff\xff"
"\x00\x00\x00\x00"
EOF

artifacts=$build/fuzz/artifacts
mkdir -p "$artifacts"
status=0
for target in fuzz_render_line fuzz_read_page fuzz_line_match fuzz_canvas fuzz_text_decode fuzz_text_search fuzz_art fuzz_keys fuzz_archive; do
    case $target in
        fuzz_read_page) max_len=20000 ;;  # room for a page per line until the index is full
        fuzz_text_decode) max_len=9000 ;;  # past the search's 4096-byte pieces of a line
        fuzz_art) max_len=20000 ;;        # room for the headers, fonts and palettes of the formats
        fuzz_archive) max_len=12000 ;;    # a tar's 10 KiB record, a few members of any format
        *) max_len=4096 ;;
    esac
    case $target in
        fuzz_keys) dict=$work/keys.dict ;;
        fuzz_archive) dict=$work/archive.dict ;;
        *) dict=$work/ansi.dict ;;
    esac
    mkdir -p "$work/$target"
    cp "$root/fuzz/corpus/$target/"* "$work/$target/"
    echo "== $target: ${seconds}s"
    if ! UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "$build/fuzz/$target" \
        -max_total_time="$seconds" -timeout=10 -max_len="$max_len" \
        -dict="$dict" -artifact_prefix="$artifacts/$target-" \
        -print_final_stats=1 "$work/$target" 2>"$work/$target.log"; then
        status=1
        tail -n 60 "$work/$target.log"
        echo "== $target: FINDING (inputs in $artifacts)"
    else
        grep -E '^(#[0-9]+ *DONE|stat::number_of_executed_units|stat::new_units_added)' "$work/$target.log" || true
        echo "== $target: ok"
    fi
done
exit $status
