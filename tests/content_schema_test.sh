#!/usr/bin/env bash
# `kinhold types --schema`: a valid JSON Schema that every shipped content file meets and that
# flags the usual slips (an unknown field, type, layer or key) in broken copies.
set -u
bin="$1"
src="$2"
. "$src/tests/lib/checks.sh"
if ! python3 -c "import jsonschema" 2>/dev/null; then
    echo "content_schema_test: skipped, python3 has no jsonschema module (Debian: python3-jsonschema)"
    exit 0
fi
scratch content-schema

"$bin" --content "$src/content" types --schema > "$work/schema.json"
check "types --schema exits 0" test $? -eq 0
python3 - "$work/schema.json" "$src/content" <<'PY'
import glob, json, sys
import jsonschema

schema = json.load(open(sys.argv[1]))
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
root = sys.argv[2]
files = sorted(glob.glob(root + "/scenes/*.json") + glob.glob(root + "/prefabs/*.json") +
               glob.glob(root + "/levels/*/*.json") + [root + "/layers.json"])
assert len(files) > 10, files
failed = False
for path in files:
    for e in validator.iter_errors(json.load(open(path))):
        print(f"{path}: {'/'.join(map(str, e.absolute_path))}: {e.message[:300]}")
        failed = True
sys.exit(1 if failed else 0)
PY
check "every shipped scene, prefab, level and the layers file meet the schema" test $? -eq 0

python3 - "$work/schema.json" <<'PY'
import json, sys
import jsonschema

validator = jsonschema.Draft202012Validator(json.load(open(sys.argv[1])))
def obj(**o):
    return {"objects": [dict(name="Box", **o)]}
broken = {
    "unknown field": obj(components=[{"type": "Image", "fields": {"sprit": "Panel"}}]),
    "field of the wrong type": obj(components=[{"type": "Image", "fields": {"raycastTarget": "yes"}}]),
    "unknown component type": obj(components=[{"type": "Imag"}]),
    "unknown layer": obj(layer="Grund"),
    "layer by number": obj(layer=9),
    "unknown layer in a mask": obj(components=[{"type": "GroundMechanics", "fields": {"GroundMask": ["Grund"]}}]),
    "reference to the wrong type": obj(components=[{"type": "GameManager", "fields": {"Player": "#father:Camera"}}]),
    "unknown object key": obj(colour="red"),
    "unknown override field": {"objects": [{"prefab": "TaskZone", "overrides": [{"component": "Task", "fields": {"TaskNam": "x"}}]}]},
    "unknown prefab": {"objects": [{"prefab": "TaskZon"}]},
    "level without objects": {"index": 0},
    "event entry without a call": obj(components=[{"type": "Button", "fields": {"onClick": [{"target": "#x"}]}}]),
    "layers file with a number out of range": {"layers": {"32": "Deep"}},
}
missed = [name for name, doc in broken.items() if validator.is_valid(doc)]
for name in missed:
    print("the schema lets through:", name)
fine = {"objects": [{"prefab": "TaskZone", "id": "z", "overrides": [{"component": "Task", "fields": {"TaskDetails": {"TaskName": "x"}}}]},
                    {"name": "Box", "layer": "Ground", "components": [{"type": "GroundMechanics", "fields": {"GroundMask": ["Ground"]}}]}]}
ok = validator.is_valid(fine)
if not ok:
    print("the schema refuses a good file:", next(validator.iter_errors(fine)).message[:300])
sys.exit(1 if missed or not ok else 0)
PY
check "the schema flags broken files and takes good ones" test $? -eq 0
finish content_schema_test
