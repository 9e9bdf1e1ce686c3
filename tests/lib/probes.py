# Reading the "probe PATH active=B position=(x, y, z)" lines of a headless run's log.
import re


def pos(line):
    m = re.search(r"active=(\w+) position=\(([-\d.]+), ([-\d.]+), ([-\d.]+)\)", line)
    assert m, line
    return m.group(1) == "true", tuple(float(v) for v in m.groups()[1:])


def read_probes(path):
    """The log's lines, and each probed path's (active, position) readings in order."""
    lines = [l.rstrip("\n") for l in open(path)]
    probes = {}
    for l in lines:
        if l.startswith("probe "):
            probes.setdefault(l.split()[1], []).append(pos(l))
    return lines, probes
