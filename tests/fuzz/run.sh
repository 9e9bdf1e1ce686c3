#!/usr/bin/env bash
# Runs one fuzz target for a while on a scratch copy of its seeds, so the committed corpus never
# changes: tests/fuzz/corpus/NAME/, the files tests/fuzz/NAME.seeds names (globs relative to the
# repository), and the dictionary tests/fuzz/NAME.dict when there is one. Crash inputs and the
# full log land in BUILD_FUZZ/artifacts/; a failing run prints its log.
#   run.sh NAME BUILD_FUZZ SECONDS
set -euo pipefail
name=$1 build=$2 seconds=$3
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
stem=fuzz_$name
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kinhold-fuzz-$name.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
if [ -d "tests/fuzz/corpus/$name" ]; then cp -R "tests/fuzz/corpus/$name/." "$scratch"/; fi
if [ -f "tests/fuzz/$name.seeds" ]; then
    shopt -s nullglob
    while read -r pattern; do
        [[ -z "$pattern" || "$pattern" == \#* ]] && continue
        for f in $pattern; do cp "$f" "$scratch/seed-$(echo "$f" | tr '/' '_')"; done
    done < "tests/fuzz/$name.seeds"
fi
dict=()
if [ -f "tests/fuzz/$name.dict" ]; then dict=(-dict="tests/fuzz/$name.dict"); fi
mkdir -p "$build/artifacts"
log=$build/artifacts/$stem.log
if ! "./$build/fuzz/$stem" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$stem-" "${dict[@]}" "$scratch" > "$log" 2>&1; then
    cat "$log"
    echo "== $stem FAILED; the input is in $build/artifacts/"
    exit 1
fi
runs=$(grep -oP '^stat::number_of_executed_units:\s*\K[0-9]+' "$log" || echo "?")
added=$(grep -oP '^stat::new_units_added:\s*\K[0-9]+' "$log" || echo "?")
echo "== fuzzed $stem for ${seconds}s: $runs inputs, $added new in the corpus, no failure"
