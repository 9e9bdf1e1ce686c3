# Shared by the program tests (tests/*.sh): named checks, the closing "N passed, N failed" line,
# and the script's scratch folder.
pass=0
fail=0
check() {  # check NAME COMMAND...: the command's success is the check
    local name="$1"; shift
    if "$@"; then pass=$((pass + 1)); else echo "FAILED: $name"; fail=$((fail + 1)); fi
}
has_line() { grep -qxF "$2" "$1"; }  # has_line FILE LINE: LINE is a whole line of FILE
finish() {  # finish LABEL: prints the tally and fails when any check failed
    echo "$1: $pass passed, $fail failed"
    [ "$fail" -eq 0 ]
}
scratch() {  # scratch NAME: $work is a fresh folder of this run's own, removed when the script exits
    work=$(mktemp -d "${TMPDIR:-/tmp}/kinhold-$1.XXXXXX") || { echo "FAILED: cannot make a scratch folder"; exit 1; }
    trap 'rm -rf "$work"' EXIT
}
