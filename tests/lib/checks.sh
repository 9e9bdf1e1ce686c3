# Shared by the program tests (tests/*.sh): named checks and the closing "N passed, N failed" line.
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
