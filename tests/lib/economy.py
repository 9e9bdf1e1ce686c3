#!/usr/bin/env python3
"""What the days pay and what the hats cost, read from the shipped level files, for the story tests.
Usage: economy.py SRC day STEM          prints the day's activity name and its reward (Cash)
       economy.py SRC reward FROM TO    prints what days FROM..TO-1 pay together
       economy.py SRC hats              prints the hat counter's prices, one a line"""
import glob
import json
import os
import sys


def component(objects, kind):
    """(the object, the fields) of the first component of `kind` among objects and their children."""
    for obj in objects:
        for comp in obj.get("components", []):
            if comp.get("type") == kind:
                return obj, comp.get("fields", {})
        found = component(obj.get("children", []), kind)
        if found:
            return found
    return None


def levels(src):
    """Level index -> the level file's JSON."""
    out = {}
    for path in glob.glob(os.path.join(src, "content/levels/*/*.json")):
        level = json.load(open(path))
        out[level["index"]] = level
    return out


def day(src, stem):
    """The activity's name and reward of content/levels/*/STEM.json."""
    (path,) = glob.glob(os.path.join(src, "content/levels/*", stem + ".json"))
    obj, fields = component(json.load(open(path))["objects"], "Activity")
    return obj["name"], fields["Cash"]


def reward(src, first, last):
    table = levels(src)
    return sum(component(table[i]["objects"], "Activity")[1]["Cash"] for i in range(first, last))


def hat_prices(src):
    for level in levels(src).values():
        found = component(level["objects"], "HatsDetails")
        if found:
            return found[1]["ProductPrice"]
    raise SystemExit("no hat counter in the level files")


if __name__ == "__main__":
    src, what = sys.argv[1], sys.argv[2]
    if what == "day":
        print(*day(src, sys.argv[3]))
    elif what == "reward":
        print(reward(src, int(sys.argv[3]), int(sys.argv[4])))
    elif what == "hats":
        print("\n".join(str(p) for p in hat_prices(src)))
    else:
        raise SystemExit(__doc__)
