# The steps of the demo, sourced by scripts/demo before each part of
# scripts/demo.d. A part explains each step in one plain line, then runs it:
#
#   part "decomp: decode a compressed file"   # a heading for the part
#   workdir decomp        # work in the empty directory build/demo/decomp
#   say "Decode the sample into a second file; the original stays."
#   run decomp "$samples/sample.lz" sample.txt
#   show_files            # the files in the work directory, with sizes
#   show_text sample.txt  # the first lines of a file
#
# run shows the command as typed, then everything it printed on standard
# output and standard error, converted from Shift-JIS to UTF-8 and indented,
# then its exit status; the status is also left in $status. The programs are
# on PATH, and $samples is the sample directory relative to the work
# directory, so every command shown can be typed as it stands there.
# run_shell 'A | B' does the same for a pipeline (the status is B's).

# A heading: the part's name and what it shows.
part() {
    printf '\n%s\n' "$*"
    printf '%s\n' "$*" | sed 's/./-/g'
}

# One plain line saying what the next step does and what its lines mean.
say() {
    printf '%s\n' "$*"
}

workdir() {
    work="$DEMO_OUT/$1"
    rm -rf "$work"
    mkdir -p "$work"
    cd "$work"
    samples=../../samples
    say "Working in the empty directory ${work#"$DEMO_ROOT"/}."
}

# Prints FILE indented, in UTF-8: as it is where it is UTF-8 already (comp
# and d88put write UTF-8 under a UTF-8 locale), else converted from
# Shift-JIS; bytes that are neither are shown in hex.
show_converted() {
    if [ ! -s "$1" ]; then
        echo "    (nothing printed)"
    elif iconv -f UTF-8 -t UTF-8 <"$1" >"$1.utf8" 2>/dev/null ||
        iconv -f CP932 -t UTF-8 <"$1" >"$1.utf8" 2>/dev/null; then
        awk '{ print "    " $0 }' "$1.utf8"
    else
        echo "    (not Shift-JIS text; the first bytes in hex:)"
        od -A d -t x1 "$1" | head -n 4 | awk '{ print "    " $0 }'
    fi
    rm -f "$1.utf8"
}

# A line of text as UTF-8: converted where it is Shift-JIS, else as it is.
utf8_line() {
    converted=$(printf '%s' "$1" | iconv -f CP932 -t UTF-8 2>/dev/null) || converted=$1
    printf '%s\n' "$converted"
}

# Quotes an argument for display when it needs it.
shown_arg() {
    case $1 in
        '' | *[!A-Za-z0-9_./:=+,-]*) printf "'%s'" "$1" ;;
        *) printf '%s' "$1" ;;
    esac
}

run() {
    line="\$"
    for arg in "$@"; do
        line="$line $(shown_arg "$arg")"
    done
    utf8_line "  $line"
    out=$(mktemp "${TMPDIR:-/tmp}/d88demo-XXXXXX")
    status=0
    "$@" >"$out" 2>&1 </dev/null || status=$?
    show_converted "$out"
    rm -f "$out"
    echo "  exit status $status"
}

run_shell() {
    printf '  $ %s\n' "$1"
    out=$(mktemp "${TMPDIR:-/tmp}/d88demo-XXXXXX")
    status=0
    sh -c "$1" >"$out" 2>&1 </dev/null || status=$?
    show_converted "$out"
    rm -f "$out"
    echo "  exit status $status"
}

# The files of the work directory with their sizes; Shift-JIS names shown
# in UTF-8.
show_files() {
    out=$(mktemp "${TMPDIR:-/tmp}/d88demo-XXXXXX")
    for f in *; do
        [ -e "$f" ] || continue
        printf '%-12s %6d bytes\n' "$f" "$(wc -c <"$f")"
    done >"$out"
    say "Files in ${work#"$DEMO_ROOT"/}:"
    show_converted "$out"
    rm -f "$out"
}

# The text at the start of a file, up to 5 lines (or as many as given), in
# UTF-8. Files from a disk fill the rest of their last sector with whatever
# the disk holds there, so the text ends at the first line that holds a
# control byte or is no Shift-JIS text.
show_text() {
    out=$(mktemp "${TMPDIR:-/tmp}/d88demo-XXXXXX")
    lines=0
    end=""
    while IFS= read -r line || [ -n "$line" ]; do
        if [ "$lines" -ge "${2:-5}" ]; then
            end="... and more lines"
            break
        fi
        case $line in
            *[[:cntrl:]]*) end="... then bytes that are not text" && break ;;
        esac
        if ! printf '%s\n' "$line" | iconv -f CP932 -t UTF-8 >/dev/null 2>&1; then
            end="... then bytes that are not text"
            break
        fi
        printf '%s\n' "$line" >>"$out"
        lines=$((lines + 1))
    done <"$1"
    utf8_line "The text at the start of $(shown_arg "$1"):"
    show_converted "$out"
    [ -z "$end" ] || echo "    $end"
    rm -f "$out"
}
