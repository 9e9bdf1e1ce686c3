#!/usr/bin/env bash
# The program tests (tests/*.sh) against the node build of the game, JOBS at a time:
#   tests/web/run-script-tests.sh BUILD_WEB SRC [JOBS]
# Each runs as ctest runs it natively, `bash tests/NAME.sh BUILD_WEB/kinhold-node SRC` from SRC. Prints one
# line a test and a summary; fails when any test fails.
set -u
if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_WEB SRC [JOBS]" >&2
    exit 2
fi
build=$(cd "$1" && pwd) || exit 2
src=$(cd "$2" && pwd) || exit 2
jobs=${3:-2}
bin="$build/kinhold-node"
if [ ! -x "$bin" ] || [ ! -f "$build/kinhold-node.js" ]; then
    echo "no node build in $build: cmake --build $1 --target kinhold-node" >&2
    exit 2
fi

# Left out, each with its reason. Everything else in tests/*.sh runs.
declare -A skip=(
    [window_click_test]="opens a window (SDL and GL on a display)"
    [window_font_test]="opens a window (SDL and GL on a display)"
    [window_no_audio_test]="opens a window (SDL and GL on a display)"
    [window_portrait_test]="opens a window (SDL and GL on a display)"
    [window_puzzle_test]="opens a window (SDL and GL on a display)"
    [window_screenshot_test]="opens a window (SDL and GL on a display)"
    [window_story_test]="opens a window (SDL and GL on a display)"
)

out=$(mktemp -d "${TMPDIR:-/tmp}/kinhold-node-tests.XXXXXX") || exit 2
trap 'rm -rf "$out"' EXIT
tests=()
for script in "$src"/tests/*.sh; do
    name=$(basename "$script" .sh)
    if [ -n "${skip[$name]:-}" ]; then
        echo "skip  $name: ${skip[$name]}"
        continue
    fi
    case "$name" in window_*)
        echo "FAIL  $name: a window test with no reason to skip it listed in $0"
        echo "$name" >>"$out/failed"
        continue ;;
    esac
    tests+=("$name")
done

run_one() {  # run_one NAME: one test, its log and seconds kept in $out
    local name=$1 start rc
    start=$(date +%s.%N)
    (cd "$src" && bash "tests/$name.sh" "$bin" "$src") >"$out/$name.log" 2>&1
    rc=$?
    local secs
    secs=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
    if [ "$rc" -eq 0 ]; then
        echo "pass  $name (${secs} s)"
        echo "$name" >>"$out/passed"
    else
        echo "FAIL  $name (${secs} s, exit $rc)"
        echo "$name" >>"$out/failed"
    fi
}
export -f run_one
export out src bin

start=$(date +%s)
printf '%s\n' "${tests[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}
wall=$(($(date +%s) - start))

count() { [ -f "$1" ] && wc -l <"$1" || echo 0; }
passed=$(count "$out/passed")
failed=$(count "$out/failed")
if [ "$failed" -gt 0 ]; then
    while read -r name; do
        [ -f "$out/$name.log" ] || continue
        echo "---- $name (last lines)"
        tail -n 15 "$out/$name.log"
    done <"$out/failed"
fi
echo "node script tests: $passed passed, $failed failed, ${#skip[@]} skipped, ${wall} s"
[ "$failed" -eq 0 ] && [ "$passed" -eq "${#tests[@]}" ]
