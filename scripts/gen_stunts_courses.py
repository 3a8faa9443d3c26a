#!/usr/bin/env python3
"""Writes the stunts courses: data/templates/stunts_courses.json (the ten
numbered courses of "Gameplay_Stunts"), data/scenes/Gameplay_Stunts.json (the
scene that plays them) and data/templates/parkour_course.json (the free-roam
course of "Gameplay", with its zero-gravity zone and the stunts-scene offer).

A course is a deck raised above the arena floor and run along +z: flat
stretches, ramps that launch the car over gaps, downhill slopes that switch to
the slope camera, swinging hammers, turning windmills and sliding blocks, its
checkpoints and a finish. A big fall zone under each course ends the run of a
car that drops off. Obstacle phases are set so that a car driven flat out from
the start meets each obstacle open; hesitating or braking meets it closed.
Run again after changing a layout.
"""
import json
import math
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
DECK_Y = 12.0      # deck top at the start, above the arena floor, metres
WIDTH = 10.0       # deck width
THICK = 1.0        # deck and ramp thickness
SPACING = 150.0    # courses side by side along x
VEHICLES = ["@StuntCar_Sedan", "@StuntCar_Sport", "@StuntCar_Bolide"]
START_Z = 4.0      # the car's start, along the course

# The first vehicle (the cheapest) driven flat out: 9 m/s^2 up to 160 km/h.
# It keeps this pace in the air too (the stand-in vehicle pushes on while
# airborne), so the time it passes a point depends only on how far along the
# course the point lies. Obstacles are phased against it.
ACCEL, TOP = 9.0, 160.0 / 3.6


def flat_out_time(z):
    d = max(z - START_Z, 0.0)
    d_top = TOP * TOP / (2 * ACCEL)
    if d <= d_top:
        return math.sqrt(2 * d / ACCEL)
    return TOP / ACCEL + (d - d_top) / TOP


def box(name, pos, size, rotation=None, trigger=False, tag=None, extra=()):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    o["position"] = [round(v, 3) for v in pos]
    if rotation:
        o["rotation"] = [round(v, 3) for v in rotation]
    comp = {"type": "BoxCollider", "size": [round(v, 3) for v in size]}
    if trigger:
        comp["isTrigger"] = True
    o["components"] = [comp] + list(extra)
    return o


class Course:
    """Lays pieces out one after another; `z` and `y` are where the next piece
    starts (the deck top at y)."""

    def __init__(self, name, checkpoints_component="CheckpointTrigger_Parkour"):
        self.name = name
        self.z = 0.0
        self.y = DECK_Y
        self.lowest = DECK_Y
        self.pieces = []
        self.checkpoints = []
        self.count = {}
        self.cp_component = checkpoints_component

    def _n(self, kind):
        self.count[kind] = self.count.get(kind, 0) + 1
        return "%s_%d" % (kind, self.count[kind] - 1)

    def deck(self, length):
        self.lowest = min(self.lowest, self.y)
        self.pieces.append(box(self._n("Deck"), [0, self.y - THICK / 2, self.z + length / 2],
                               [WIDTH, THICK, length]))
        self.z += length
        return self

    def ramp(self, length, degrees):
        """Up (positive degrees) or down; its top face starts at the current
        point, slightly sunk into the piece before so there is no lip."""
        a = math.radians(degrees)
        z0 = self.z - 0.2
        y0 = self.y - 0.2 * math.sin(a)
        cz = z0 + length / 2 * math.cos(a) + THICK / 2 * math.sin(a)
        cy = y0 + length / 2 * math.sin(a) - THICK / 2 * math.cos(a)
        self.pieces.append(box(self._n("Ramp" if degrees > 0 else "Slope"), [0, cy, cz],
                               [WIDTH, THICK, length], rotation=[-degrees, 0, 0]))
        self.z = z0 + length * math.cos(a)
        self.y = y0 + length * math.sin(a)
        return self

    def slope(self, length, degrees):
        """A downhill run watched by the slope camera: the view switches at its
        top and back when the car leaves its foot."""
        top_z, top_y = self.z, self.y
        self.ramp(length, -degrees)
        self.pieces.append(box(self._n("SlopeEnter"), [0, top_y + 2, top_z + 1], [WIDTH, 4, 2],
                               trigger=True, tag="SlopeEnter"))
        # Tall and deep: a fast car flies down most of the slope.
        self.pieces.append(box(self._n("SlopeExit"), [0, self.y + 6, self.z + 5], [WIDTH, 12, 10],
                               trigger=True, tag="SlopeExit"))
        return self

    def gap(self, length, drop=0.0):
        self.z += length
        self.y -= drop
        return self

    def checkpoint(self):
        name = self._n("CheckPoint")
        self.pieces.append(box(name, [0, self.y + 2, self.z], [WIDTH, 4, 2], trigger=True,
                               extra=[{"type": self.cp_component}]))
        self.checkpoints.append(self.name + "/" + name)
        return self

    def hammer(self, late=0.0):
        """A hammer hung 9 m above the deck, swinging across it. Its phase puts
        the head at the top of its swing as the flat-out car passes, or `late`
        seconds after (a late hammer is already coming back down)."""
        self.deck(4)
        name = self._n("Hammer")
        # sin(timer + t) = 1 when the car passes at t.
        phase = (math.pi / 2 - flat_out_time(self.z - 2) + late) % (2 * math.pi)
        self.pieces.append({
            "name": name, "position": [0, self.y + 9, round(self.z - 2, 3)],
            "components": [{"type": "HammerScript", "timer": round(phase, 3)}],
            "children": [box("Head", [0, -7, 0], [3, 3, 2])]})
        return self.deck(4)

    def windmill(self, degrees_per_second):
        """A blade turning across the deck about the course's axis, level (out
        of the way) as the flat-out car passes."""
        self.deck(4)
        name = self._n("Windmill")
        start_angle = round((90 - degrees_per_second * flat_out_time(self.z - 2)) % 180, 2)
        self.pieces.append({
            "name": name, "position": [0, self.y + 6, round(self.z - 2, 3)], "rotation": [0, 0, start_angle],
            "components": [{"type": "ContinuousRotation", "speed": degrees_per_second, "z": True}],
            "children": [box("Blade", [0, 0, 0], [1, 14, 1])]})
        return self.deck(4)

    def slider(self, speed):
        """A block sliding across the deck and back along a path from side to
        side, at one side as the flat-out car passes."""
        self.deck(4)
        name = self._n("Slider")
        start = round(-speed * flat_out_time(self.z - 2) % 28, 2)
        path = name + "_Path"
        zc = round(self.z - 2, 3)
        self.pieces.append({"name": path, "components": [{"type": "Path"}],
                            "children": [{"name": "A", "position": [-7, self.y + 1, zc]},
                                         {"name": "B", "position": [7, self.y + 1, zc]}]})
        self.pieces.append(box(name, [-7, self.y + 1, zc], [3, 2, 3], extra=[
            {"type": "PathMover", "path": self.name + "/" + path, "speed": speed, "loopType": "PingPong",
             "startDistance": start, "playOnAwake": True}]))
        return self.deck(4)

    def finish(self, component="FinishPoint_Parkour"):
        self.deck(6)
        self.pieces.append(box("Finish", [0, self.y + 2, self.z + 2], [WIDTH, 4, 4], trigger=True,
                               extra=[{"type": component}]))
        return self.deck(24)

    def build(self, origin, fall_component):
        start = {"name": "StartPosition", "position": [0, DECK_Y + 0.05, 4.0], "rotation": [0, 0, 0]}
        # From the floor to 4 m under the lowest deck: whatever drops off lands in it.
        top = max(self.lowest - 4, 1.0)
        fall = box("FallZone", [0, top / 2, self.z / 2], [60, top, self.z + 60], trigger=True,
                   extra=[{"type": fall_component}])
        return {
            "name": self.name, "active": False, "position": origin,
            "components": [{"type": "ParkourMission", "MissionStartPosition": self.name + "/StartPosition",
                            "CheckPoints": self.checkpoints}],
            "children": [start] + self.pieces + [fall],
        }


# Each course, as a level designer lays it out. The phases time the obstacles
# for a car driven flat out from the start.
def courses():
    def jump(c, run_up_angle=8, gap=20, drop=3):
        # A ramp, a gap over the fall zone and a long deck to land on.
        return c.ramp(12, run_up_angle).gap(gap, drop).deck(70)

    c = []
    # 0: one jump onto a lower deck.
    c.append(jump(Course("StuntsCourse_0").deck(40).checkpoint()).checkpoint().finish())
    # 1: two hammers on the straight, then a jump.
    c.append(jump(Course("StuntsCourse_1").deck(30).hammer().deck(20).hammer().checkpoint().deck(10))
             .checkpoint().finish())
    # 2: up a long ramp onto a high deck, down the slope, over a gap.
    c.append(jump(Course("StuntsCourse_2").deck(30).ramp(30, 8).deck(30).checkpoint().slope(30, 10).deck(40),
                  gap=18, drop=2).checkpoint().finish())
    # 3: a windmill on the straight and one after the jump.
    c.append(jump(Course("StuntsCourse_3").deck(30).windmill(60).deck(10).checkpoint())
             .windmill(-75).deck(10).checkpoint().finish())
    # 4: sliding blocks.
    c.append(Course("StuntsCourse_4").deck(30).slider(7).deck(15).slider(7).checkpoint().deck(20)
             .slider(9).checkpoint().finish())
    # 5: two jumps in a row.
    c.append(jump(jump(Course("StuntsCourse_5").deck(40)).checkpoint(), gap=24).checkpoint().finish())
    # 6: a hammer guarding the run-up to a long jump.
    c.append(jump(Course("StuntsCourse_6").deck(40).hammer().deck(20).checkpoint(), 10, 26, 4)
             .checkpoint().finish())
    # 7: slope, windmill at its foot, slider.
    c.append(Course("StuntsCourse_7").deck(30).ramp(30, 10).deck(20).slope(30, 10).deck(60).checkpoint()
             .windmill(80).deck(20).slider(8).checkpoint().finish())
    # 8: a jump onto a deck with a hammer, down a slope, a last jump.
    c.append(jump(jump(Course("StuntsCourse_8").deck(40), drop=2).hammer().checkpoint().deck(10)
                  .slope(20, 8).deck(50)).checkpoint().finish())
    # 9: the gauntlet.
    c.append(jump(jump(Course("StuntsCourse_9").deck(30).hammer().deck(10).windmill(90).checkpoint().deck(10))
                  .slider(9).checkpoint().ramp(25, 8).deck(20).slope(25, 10).deck(50), 10, 26, 4)
             .checkpoint().finish())
    return [course.build([SPACING * i, 0.0, 0.0], "Parkour_ResetTrigger") for i, course in enumerate(c)]


def stunt_vehicles():
    # The player's vehicles with the slope camera switch on board.
    return [{"name": v[1:], "from": "Car_" + v[len("@StuntCar_"):], "components": [{"type": "SlopeCamera"}]}
            for v in VEHICLES]


def scene(course_objects):
    names = [c["name"] for c in course_objects]
    return {
        "scene": "Gameplay_Stunts",
        "templates": stunt_vehicles(),
        "objects": [
            {"name": "AdsManager", "from": "AdsManager"},
            {"name": "StuntsController", "from": "StuntsController",
             "components": [{"type": "StuntsManager_New", "override": True, "PlayerCars": VEHICLES,
                             "Missions": ["Courses/" + n for n in names]}]},
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, DECK_Y + 3, -6],
             "components": [{"type": "Camera"}, {"type": "DrivingCamera", "allowIntroMode": True}],
             "children": [{"name": "SlopeCamera", "position": [0, 4, -4],
                           "components": [{"type": "Camera", "enabled": False, "fieldOfView": 70.0}]}]},
            {"name": "LoadingScreen", "from": "LoadingScreen"},
            {"name": "Ambience", "from": "Ambience_Stunts"},
            {"name": "Ground", "position": [SPACING * 4.5, -0.5, 200],
             "components": [{"type": "BoxCollider", "size": [SPACING * 12, 1, 1000]}]},
            {"name": "Courses", "children": [{"name": n, "from": n} for n in names]},
        ],
    }


def free_roam():
    """The free-roam course of "Gameplay" (StuntsArena, east of its spawn),
    started from the stunts mission volume; its fall zone reloads free roam.
    Beside it: the zero-gravity zone over the arena's ramp with the drone its
    path mover flies, and the offer of the stunts scene."""
    course = Course("ParkourCourse_0").deck(30).checkpoint().ramp(12, 8).gap(20, 3).deck(70).hammer() \
        .checkpoint().deck(10).finish()
    built = course.build([300.0, 0.0, -1000.0], "Reset_Trigger")
    parent = {"name": "ParkourCourses",
              "components": [{"type": "ParkourMissions_Parent", "ParkourMissions": ["ParkourCourses/ParkourCourse_0"]}],
              "children": [built]}
    # Re-root the course's own paths under the parent.
    text = json.dumps(parent).replace('"ParkourCourse_0/', '"ParkourCourses/ParkourCourse_0/')
    parent = json.loads(text)
    ring = [[-20, 6, -20], [20, 6, -20], [20, 14, 20], [-20, 14, 20]]
    # Placed as the arena's "SplinePath": the zone beyond the arena's ramp,
    # and the drone that circles it once the zone is first entered.
    zone = {"name": "ZeroGravityRide",
            "children": [
                box("Zone", [0, 8, -55], [10, 16, 24], trigger=True, extra=[{"type": "ZeroGravityTrigger"}]),
                {"name": "DronePath", "position": [0, 0, -55], "components": [{"type": "Path", "closed": True}],
                 "children": [{"name": "P%d" % i, "position": p} for i, p in enumerate(ring)]},
                {"name": "Drone", "position": [-20, 6, -75], "components": [
                    {"type": "PathMover", "path": "ZeroGravityRide/DronePath", "speed": 6.0, "loopType": "Loop",
                     "orientToPath": True, "singleInstance": True}]},
            ]}
    offer = {"name": "StuntsArenaOffer",
             "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [8, 3, 8]},
                            {"type": "Stunts_trigger"}]}
    return {"templates": [parent, zone, offer]}


def write(path, obj):
    from gen_mission_lists import compact
    path.write_text(compact(obj, 0) + "\n")
    print("wrote", path)


def main():
    import sys
    sys.path.insert(0, str(ROOT / "scripts"))
    objs = courses()
    write(ROOT / "data/templates/stunts_courses.json", {"templates": objs})
    write(ROOT / "data/scenes/Gameplay_Stunts.json", scene(objs))
    write(ROOT / "data/templates/parkour_course.json", free_roam())


if __name__ == "__main__":
    main()
