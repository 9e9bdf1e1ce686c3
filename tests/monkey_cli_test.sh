#!/usr/bin/env bash
# The monkey gets past the menus: a few seeds from the splash start days and play their whole time
# without leaving early; and a soak whose runs never start a day fails, even when each run is clean.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
scratch monkey

python3 "$src/tools/monkey" --binary "$bin" --content "$src/content" --out "$work/out" \
    --runs 3 --seconds 300 --seed 1 --jobs 1 > "$work/soak.log" 2>&1
check "the soak passes" test $? -eq 0
cat "$work/soak.log"
python3 - "$work/soak.log" <<'PY'
import re, sys
runs = [re.match(r"monkey seed (\d+): (\d+) game s, (\d+) level starts", l) for l in open(sys.argv[1])]
runs = [m for m in runs if m]
assert len(runs) == 3, runs
for m in runs:
    assert int(m.group(3)) > 0, ("seed %s started no day" % m.group(1))
    assert int(m.group(2)) == 300, ("seed %s stopped early" % m.group(1))
PY
check "every seed starts a day and plays its whole time" test $? -eq 0
check "the days started are named" grep -qE "^monkey: days started: [A-Z]" "$work/soak.log"

# A game that never leaves the menu: clean runs, and not one day started.
cat > "$work/menu-only" <<'SH'
#!/usr/bin/env bash
echo "Scene 'MainMenu' loaded"
for i in $(seq 1 30); do echo "probe Father missing"; done
SH
chmod +x "$work/menu-only"
python3 "$src/tools/monkey" --binary "$work/menu-only" --content "$src/content" --out "$work/out2" \
    --runs 2 --seconds 30 --seed 1 --jobs 1 > "$work/menu.log" 2>&1
check "a soak that starts no day fails" test $? -ne 0
check "and says so" grep -qxF "monkey: no run started a level" "$work/menu.log"
check "each of its runs was itself clean" test "$(grep -c ": ok$" "$work/menu.log")" -eq 2

finish monkey
