"""Plays the city errands day in the game's window with real X events (xdotool): a click on the day on
level selection, the arrow keys at the wheel and on foot, clicks on the HUD's buttons, up to the
mission-complete panel. It steers by the car's and the father's positions, which a probe-only input
script writes to the game's log (it feeds no input of its own). Run under Xvfb by play_day2.sh.

Usage: drive_day2.py BIN CONTENT DATA_DIR WORK
"""
import math
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_png import xwd_to_png  # noqa: E402

BIN, CONTENT, DATA, WORK = sys.argv[1:5]
LOG = os.path.join(WORK, "game.log")
PROBED = ["Car", "Father", "HUD/ActionButton", "HUD/Alert", "HUD/TaskPanel/TaskPanelButton/FinishLook",
          "HUD/MissionComplete"]
# Screen points of the 1280x720 canvas (the window is that size): see the scenes' and HUD's layouts.
DAY3_BUTTON = (750, 215)     # LevelCanvas/Levels/Level3, left of centre, clear of its badge
ALERT_OK = (640, 350)        # HUD/Alert/Ok
ACTION_BUTTON = (1130, 550)  # HUD/ActionButton
FINISH_BUTTON = (162, 304)   # HUD/TaskPanel/TaskPanelButton
PROBE = re.compile(r"^probe (\S+) active=(true|false) position=\(([-\d.]+), ([-\d.]+), ([-\d.]+)\)")


class Fail(Exception):
    pass


def say(text):
    print(f"[{time.monotonic() - T0:6.1f}s] {text}", flush=True)


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True)


class Game:
    def __init__(self):
        script = os.path.join(WORK, "probes.json")
        with open(script, "w") as f:
            actions = [f'{{"kind": "probe", "at": {i / 10:.1f}, "path": "{p}"}}' for i in range(0, 3000) for p in PROBED]
            f.write("[\n" + ",\n".join(actions) + "\n]\n")
        self.log = open(LOG, "w")
        self.proc = subprocess.Popen([BIN, "--content", CONTENT, "--data-dir", DATA, "--scene", "LevelSelection",
                                      "--input", script], stdout=self.log, stderr=subprocess.STDOUT)
        out = subprocess.run(["timeout", "30", "xdotool", "search", "--sync", "--name", "^Kinhold$"],
                             capture_output=True, text=True).stdout.split()
        if not out:
            raise Fail("no window appeared")
        self.wid = out[0]
        self.read_at = 0
        self.last = {}
        self.lines = []
        self.held = set()
        self.shots = 0
        xdo("windowfocus", "--sync", self.wid)

    def poll(self):
        with open(LOG) as f:
            f.seek(self.read_at)
            chunk = f.read()
        cut = chunk.rfind("\n") + 1
        self.read_at += len(chunk[:cut].encode())
        for line in chunk[:cut].splitlines():
            m = PROBE.match(line)
            if m:
                self.last[m[1]] = (m[2] == "true", float(m[3]), float(m[5]))
            elif not line.startswith("probe "):
                self.lines.append(line)
        if self.proc.poll() is not None:
            raise Fail(f"the game exited ({self.proc.returncode})")

    def seen(self, text):
        self.poll()
        return any(text in line for line in self.lines)

    def active(self, path):
        self.poll()
        return self.last.get(path, (False, 0, 0))[0]

    def pos(self, path):
        self.poll()
        _, x, z = self.last.get(path, (False, 0, 0))
        return x, z

    def wait_for(self, what, test, limit):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if test():
                return
            time.sleep(0.05)
        raise Fail(f"timed out waiting for {what}")

    def click(self, point, what):
        say(f"click {what} at {point}")
        xdo("mousemove", "--window", self.wid, str(point[0]), str(point[1]), "click", "1")

    def key(self, name, down):
        if down and name not in self.held:
            xdo("keydown", "--window", self.wid, name)
            self.held.add(name)
        elif not down and name in self.held:
            xdo("keyup", "--window", self.wid, name)
            self.held.discard(name)

    def release_all(self):
        for name in list(self.held):
            self.key(name, False)

    def shot(self, name):
        self.shots += 1
        base = os.path.join(WORK, f"{self.shots:02d}-{name}")
        with open(base + ".xwd", "wb") as f:
            subprocess.run(["xwd", "-id", self.wid, "-silent"], stdout=f, check=True)
        xwd_to_png(base + ".xwd", base + ".png")
        os.remove(base + ".xwd")
        say(f"screenshot {base}.png")

    def stop(self):
        self.release_all()
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.log.close()


def speed(game, path, dt=0.3):
    x0, z0 = game.pos(path)
    time.sleep(dt)
    x1, z1 = game.pos(path)
    return math.hypot(x1 - x0, z1 - z0) / dt, (x1 - x0, z1 - z0)


def brake(game, facing):
    """Brake until the car stands: the down arrow while it rolls forwards, the up arrow while it rolls
    back, let go before it would start off the other way."""
    end = time.monotonic() + 8
    while time.monotonic() < end:
        v, (dx, dz) = speed(game, "Car", 0.12)
        if v < 0.5:
            break
        rolling_on = dx * facing[0] + dz * facing[1] > 0
        game.key("Up", not rolling_on)
        game.key("Down", rolling_on)
    game.key("Up", False)
    game.key("Down", False)
    game.wait_for("the car to stand", lambda: speed(game, "Car", 0.2)[0] < 0.2, 6)


def steer_towards(game, tx, tz, heading):
    x, z = game.pos("Car")
    hx, hz = heading
    if math.hypot(hx, hz) < 1e-3:
        game.key("Left", False)
        game.key("Right", False)
        return
    cross = hx * (tz - z) - hz * (tx - x)
    along = hx * (tx - x) + hz * (tz - z)
    sine = cross / (math.hypot(hx, hz) * max(math.hypot(tx - x, tz - z), 1e-3))
    # Facing +x, +z is to the left: a target on the left steers left.
    game.key("Left", sine > 0.08 or (along < 0 and cross >= 0))
    game.key("Right", sine < -0.08 or (along < 0 and cross < 0))


def drive(game, waypoints, stop_within, zone):
    """Drives through the waypoints with the arrow keys, stops by the last and makes sure the car
    stands in the stop's zone (x, z, half-sizes) with the action button up."""
    heading = (1.0, 0.0)
    last, last_t, v = game.pos("Car"), time.monotonic(), 0.0
    for i, (tx, tz) in enumerate(waypoints):
        final = i == len(waypoints) - 1
        end = time.monotonic() + 40
        while time.monotonic() < end:
            time.sleep(0.08)
            x, z = game.pos("Car")
            now = time.monotonic()
            moved = math.hypot(x - last[0], z - last[1])
            if moved > 0.05:
                heading = (x - last[0], z - last[1])
                v = moved / max(now - last_t, 1e-3)
                last, last_t = (x, z), now
            d = math.hypot(tx - x, tz - z)
            steer_towards(game, tx, tz, heading)
            # Brake in time: about 7 m/s² of braking, and a margin.
            if final and d < stop_within + v * v / 14:
                break
            if not final and d < 4:
                break
            game.key("Up", True)
        else:
            raise Fail(f"did not reach {tx, tz}")
    brake(game, heading)
    game.key("Left", False)
    game.key("Right", False)
    cx, cz, hx, hz = zone
    for _ in range(6):  # creep on or back until the car stands inside the zone
        x, z = game.pos("Car")
        if abs(x - cx) <= hx and abs(z - cz) <= hz and game.active("HUD/ActionButton"):
            return
        along = ((cx - x) * heading[0] + (cz - z) * heading[1]) / math.hypot(*heading)
        forward = along > 0
        say(f"creeping {'on' if forward else 'back'} from ({x:.1f}, {z:.1f})")
        game.key("Up" if forward else "Down", True)
        start = (x, z)
        # Off with the key once a third of the way there: the car rolls on while it brakes.
        end = time.monotonic() + 2.5
        prev = start
        while time.monotonic() < end:
            time.sleep(0.05)
            px, pz = game.pos("Car")
            if math.hypot(px - prev[0], pz - prev[1]) > 0.05:
                step = (px - prev[0], pz - prev[1])
                if forward:
                    heading = step
                    steer_towards(game, cx, cz, heading)
                prev = (px, pz)
            if math.hypot(px - start[0], pz - start[1]) > abs(along) / 3:
                break
        game.key("Left", False)
        game.key("Right", False)
        game.key("Up", False)
        game.key("Down", False)
        brake(game, heading)
    raise Fail(f"the car did not stop in the zone at {cx, cz}: at {game.pos('Car')}")


def walk(game, key, until, what, limit=12):
    game.key(key, True)
    try:
        game.wait_for(what, until, limit)
    finally:
        game.key(key, False)
    time.sleep(0.3)


def action(game, what, done_line=None):
    game.wait_for("the action button", lambda: game.active("HUD/ActionButton"), 5)
    game.click(ACTION_BUTTON, f"the action button: {what}")
    if done_line:
        game.wait_for(f"'{done_line}'", lambda: game.seen(done_line), 10)


def play(game):
    game.wait_for("level selection", lambda: game.seen("Scene 'LevelSelection' loaded"), 20)
    time.sleep(1.5)
    game.shot("level-selection")
    game.click(DAY3_BUTTON, "day 3, City errands")
    game.wait_for("the day to start", lambda: game.seen("CityErrands Activity Start"), 30)
    game.wait_for("the opening alert", lambda: game.active("HUD/Alert"), 10)
    time.sleep(0.8)
    game.shot("city-start")
    game.click(ALERT_OK, "OK on the opening alert")
    game.wait_for("the alert to close", lambda: not game.active("HUD/Alert"), 5)
    time.sleep(1.2)  # the controls fade in

    drive(game, [(-58, 7.5)], 5, (-58, 7.5, 4, 2.5))
    game.shot("at-the-post-box")
    action(game, "post the letter", "Post the letter")

    drive(game, [(-40, 7.5)], 5, (-40, 7.5, 4, 2.5))
    action(game, "the children get out", "School drop-off")
    time.sleep(1)
    game.shot("kids-out-at-school")

    drive(game, [(-15, 7.5)], 5, (-15, 7.5, 4, 2.5))
    action(game, "park and get out", "To the bakery")
    game.wait_for("the father on foot", lambda: game.active("Father"), 5)
    time.sleep(1)
    walk(game, "Up", lambda: game.pos("Father")[1] > 17.5 and game.active("HUD/ActionButton"), "the bread counter")
    game.shot("at-the-bakery-counter")
    action(game, "take the loaf", "Buy bread")
    walk(game, "Down", lambda: game.pos("Father")[1] < 11.2 and game.active("HUD/ActionButton"), "back at the car")
    action(game, "the loaf goes in, he gets in", "Bread to the car")
    game.wait_for("back at the wheel", lambda: game.active("Car"), 5)
    time.sleep(1)

    drive(game, [(0, 7.5), (11, 13.5), (17, 18.2)], 2, (17, 18.2, 5, 3))
    game.shot("at-the-pump")
    action(game, "fill up", "Fill up the tank")
    game.wait_for("the finish button", lambda: game.active("HUD/TaskPanel/TaskPanelButton/FinishLook"), 10)
    time.sleep(0.5)
    game.shot("every-task-done")
    game.click(FINISH_BUTTON, "the finish button")
    game.wait_for("mission complete", lambda: game.active("HUD/MissionComplete"), 10)
    game.wait_for("the day's end", lambda: game.seen("CityErrands Activity Completed"), 10)
    time.sleep(1.5)
    game.shot("mission-complete")


T0 = time.monotonic()


def main():
    game = Game()
    try:
        play(game)
        say("the city errands day is done")
        return 0
    except Fail as e:
        say(f"FAILED: {e}")
        try:
            game.shot("failed")
        except Exception:  # the window may be gone
            pass
        return 1
    finally:
        game.stop()


if __name__ == "__main__":
    sys.exit(main())
