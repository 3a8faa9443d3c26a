#!/usr/bin/env python3
"""Writes the decal demo's scene data:

- data/templates/demo_car.json: the demo car, a white coupe whose body is
  a decal surface, shared by both scenes;
- data/scenes/Game.json: the endless road. The car drives along the world
  x axis on a three-lane road built segment by segment; the first segment is
  in the scene and every later one is a copy of it. Teddy-bear figures stand
  in designed groups (a layout per segment number, the last one repeating)
  and from the third segment on barrier rows close one or two lanes, mirrored
  across the road at random. Camera rig, in-game panel and game-over panel;
- data/scenes/scene.json: the painting screen the demo starts from and
  returns to, with the orbiting camera and its decal brush on the car.

The car's root keeps the world's axes, so its right axis, along which it
drives, is the road's direction; the body model (long along its own z, as
every vehicle body is, so that paint made on one shows the same on any) is
turned a quarter round on it. The splash sticker, Decal_Splash.png, is drawn
here with the sticker script's painter.

Run again after changing a layout or a value below."""
import math
import pathlib
import sys

sys.dont_write_bytecode = True  # no cache beside the scripts
from gen_mission_lists import compact  # the data files' layout: short objects on one line
import gen_stickers
from lay_out_ui import rect_of  # reference pixels of 1280 x 720 -> RectTransform

DATA = pathlib.Path(__file__).resolve().parent.parent / "data"

SEGMENT = 80.0       # length of a road segment along x, metres
HALF_WIDTH = 6.0     # from the centre line to the inside of a wall
LANES = [-4.0, 0.0, 4.0]  # right, centre, left lane (the car drives along +x, so its right is -z)
CAR_START = 6.0      # the car's x on the first segment
START_SPEED = 30.0   # figures hit at more than 33 burst and score

# Figure groups by segment number, as (x, z) spots on the segment. A figure
# stands in a lane (z 0 or 4 either side), where a car holding that lane
# meets it, or between two (z 2 or 3 either side), where only a car that
# steers for it does. Segments from the third on also carry the barrier rows
# at GATE_A and GATE_B, so from there the groups stand clear of those rows.
GATE_A, GATE_B = 24.0, 58.0
FIGURE_LAYOUTS = [
    ("Figures_Opening",   # a line down the centre to run through, a pair to swerve for
     [(30, 0), (38, 0), (46, 0), (54, 0), (62, 0), (72, -4), (72, 4)]),
    ("Figures_Pairs",     # side by side, then all three lanes
     [(12, -4), (12, 4), (30, -2), (30, 2), (48, 0), (66, -4), (66, 0), (66, 4)]),
    ("Figures_Arrow",     # an arrowhead before the first row, a line between, a fan after
     [(8, 0), (12, -2), (12, 2), (16, -4), (16, 4), (40, -4), (40, 0), (40, 4), (70, 0), (74, -3), (74, 3)]),
    ("Figures_Slalom",    # one lane after another
     [(8, -4), (15, 0), (34, 4), (42, 0), (50, -4), (66, 4), (74, 0)]),
    ("Figures_Crowd",     # the road from here on: three crowds
     [(8, -4), (8, 0), (8, 4), (13, -2), (13, 2), (36, -4), (40, -2), (44, 2), (48, 4),
      (68, 0), (73, -3), (73, 3), (77, 0)]),
]
# Barrier rows as (x, z) spots of barrier centres; each barrier is 3.2 m
# wide, so two side by side close two lanes.
OBSTACLE_LAYOUTS = [
    ("Obstacles_Single", [(40, 0)]),
    ("Obstacles_Gates", [(GATE_A, -4), (GATE_A, 0), (GATE_B, 4)]),
]

# The body, in its own space: width x, height y, length z.
BODY = [1.9, 1.3, 4.4]
# Texels across its painted texture. Every hit on the road splashes up to
# six metres of it, several times a second at speed, so the demo car is
# wrapped more coarsely than the garage's vehicles (512).
RESOLUTION = 256


def rgba(r, g, b, a=1.0):
    return [r, g, b, a]


def renderer(material, **more):
    return {"type": "Renderer", "sharedMaterial": material, **more}


def shape(name, position, scale, material, rotation=None, active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    o["position"] = position
    if rotation:
        o["rotation"] = rotation
    o["scale"] = scale
    o["components"] = [renderer(material)]
    return o


# --- the car -----------------------------------------------------------------

def demo_car():
    height = BODY[1]
    # Wheels are cylinders on their axles (across the car, along z), just
    # outside the body's sides.
    wheels = []
    for name, x, z in [("FL", 1.4, 1.0), ("FR", 1.4, -1.0), ("RL", -1.4, 1.0), ("RR", -1.4, -1.0)]:
        wheels.append({"name": f"{name}_Wheel", "position": [x, 0.35, z], "rotation": [90, 0, 0],
                       "components": [renderer("Mat_Tire", mesh="Cylinder", meshSize=[0.7, 0.28, 0.7])],
                       "children": [{"name": "Rim", "components": [
                           renderer("Mat_Rim", mesh="Cylinder", meshSize=[0.42, 0.3, 0.42])]}]})
    return {
        "name": "DemoCar",
        "children": [
            {
                "name": "Body",
                "rotation": [0, 90, 0],
                "components": [
                    renderer("Mat_DemoCar"),
                    {"type": "DecalSurface", "center": [0, height / 2 + 0.1, 0], "size": BODY, "resolution": RESOLUTION},
                ],
            },
            shape("Cabin", [-0.3, 1.55, 0], [2.0, 0.5, 1.6], "Mat_DemoGlass"),
            {"name": "Wheels", "children": wheels},
        ],
    }


# --- Game --------------------------------------------------------------------

def spots(name, points):
    return {"name": name, "children": [{"name": f"Spot_{i}", "position": [x, 0, z]}
                                       for i, (x, z) in enumerate(points)]}


def figure():
    # A seated teddy bear a little over a metre tall; the trigger covers it.
    return {
        "name": "TedyBear",
        "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 0.6, 0], "size": [0.9, 1.2, 0.9]},
                       renderer("Mat_TedyBear")],
        "children": [
            shape("Head", [0, 1.45, 0], [0.6, 0.55, 0.55], "Mat_TedyBear"),
            shape("Ear_L", [-0.25, 1.75, 0], [0.2, 0.2, 0.1], "Mat_TedyBear"),
            shape("Ear_R", [0.25, 1.75, 0], [0.2, 0.2, 0.1], "Mat_TedyBear"),
            shape("Muzzle", [0, 1.38, 0.3], [0.25, 0.2, 0.1], "Mat_TedyBearMuzzle"),
        ],
    }


def fallen_figure():
    # A bear knocked over at low speed: lying on its back, gone after a while.
    return {
        "name": "TedyBear_Fallen",
        "components": [{"type": "ParticleDestroy", "lifeTime": 4.0}],
        "children": [
            shape("Torso", [0, 0.25, 0], [0.9, 0.5, 1.2], "Mat_TedyBear"),
            shape("Head", [0, 0.28, 0.9], [0.6, 0.55, 0.55], "Mat_TedyBear"),
        ],
    }


def effect(name, material, life):
    return {"name": name, "components": [{"type": "ParticleSystem", "material": material},
                                         {"type": "ParticleDestroy", "lifeTime": life}]}


def barrier():
    # Modelled lying on its back (its height along -z, its width along y) and
    # stood up by the road as it places it: a concrete barrier 3.2 m across the
    # road, 1.1 m high and 0.8 m deep.
    return {
        "name": "obstacle_Barrier",
        "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 0, -0.55], "size": [0.8, 3.2, 1.1]},
                       renderer("Mat_DemoBarrier")],
        "children": [shape("Stripe", [0, 0, -0.85], [0.82, 3.22, 0.2], "Mat_DemoStripe")],
    }


def road_segment():
    mid = SEGMENT / 2
    wall_z = HALF_WIDTH + 0.3
    verge_width = 11.4
    return {
        "name": "Road",
        "components": [{
            "type": "Road",
            "bornPoint": "Road/bornPoint",
            "car": "Car",
            "zombiePrefab": "@TedyBear",
            "obstaclePrefab": "@obstacle_Barrier",
            "ZombieSpawnMap": [f"@{name}" for name, _ in FIGURE_LAYOUTS],
            "ObstaclesSpawnMap": [f"@{name}" for name, _ in OBSTACLE_LAYOUTS],
        }],
        "children": [
            {"name": "Asphalt", "position": [mid, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [SEGMENT, 1, 2 * HALF_WIDTH + 1.2]},
                            renderer("Mat_DemoAsphalt")]},
            # The walls the car scrapes: named for the side of the car they are on.
            {"name": "right", "position": [mid, 0.6, -wall_z],
             "components": [{"type": "BoxCollider", "size": [SEGMENT, 1.2, 0.6]}, renderer("Mat_DemoWall")]},
            {"name": "left", "position": [mid, 0.6, wall_z],
             "components": [{"type": "BoxCollider", "size": [SEGMENT, 1.2, 0.6]}, renderer("Mat_DemoWall")]},
            {"name": "Markings", "children": [
                shape("LaneLine_R", [mid, 0.005, (LANES[0] + LANES[1]) / 2], [SEGMENT, 0.01, 0.15], "Mat_DemoLine"),
                shape("LaneLine_L", [mid, 0.005, (LANES[1] + LANES[2]) / 2], [SEGMENT, 0.01, 0.15], "Mat_DemoLine"),
            ]},
            {"name": "Verges", "children": [
                shape("Verge_R", [mid, -0.05, -(wall_z + 0.3 + verge_width / 2)], [SEGMENT, 0.1, verge_width], "Mat_DemoGrass"),
                shape("Verge_L", [mid, -0.05, wall_z + 0.3 + verge_width / 2], [SEGMENT, 0.1, verge_width], "Mat_DemoGrass"),
            ]},
            {"name": "Lamps", "children": [
                shape("Lamp_R", [mid, 3, -(wall_z + 0.8)], [0.2, 6, 0.2], "Mat_DemoPole"),
                shape("Lamp_L", [mid, 3, wall_z + 0.8], [0.2, 6, 0.2], "Mat_DemoPole"),
            ]},
            {"name": "bornPoint", "position": [SEGMENT, 0, 0]},
        ],
    }


def look_rotation(frm, to):
    """Euler angles (pitch, yaw) of a camera at `frm` looking at `to`."""
    d = [t - f for f, t in zip(frm, to)]
    n = math.sqrt(sum(c * c for c in d))
    yaw = math.degrees(math.atan2(d[0], d[2])) % 360
    pitch = -math.degrees(math.asin(d[1] / n))
    return [round(pitch, 1), round(yaw, 1), 0]


def main_camera(position, looking_at, field_of_view, components, children=None):
    o = {"name": "Main Camera", "tag": "MainCamera", "position": position,
         "rotation": look_rotation(position, looking_at),
         "components": [{"type": "Camera", "fieldOfView": field_of_view}] + components}
    if children:
        o["children"] = children
    return o


def camera_rig():
    opening = [24.0, 9.0, 16.0]  # ahead of the car and off to its left, looking back at it
    return {
        "name": "CameraRig",
        "position": [CAR_START, 0, 0],
        "children": [
            {"name": "NormPos", "position": [-10, 4.5, 0], "rotation": [14, 90, 0]},
            {"name": "TopPos", "position": [-4, 34, 0], "rotation": [80, 90, 0]},
            main_camera(opening, [0, 1, 0], 60,
                        [{"type": "CamControl", "normPos": "CameraRig/NormPos", "topPos": "CameraRig/TopPos"}]),
        ],
    }


def at(ax, ay, w, h, dx=0, dy=0):
    """A fixed-size rect whose point (ax, ay) sits on the same point of its
    parent, moved by (dx, dy) reference pixels (y up)."""
    return rect_of({"at": [ax, ay], "size": [w, h], "offset": [dx, dy]})


FULL = rect_of({"stretch": [0, 0, 1, 1]})


def text(name, value, rect, size=22, bold=False, align=None, color=None):
    c = {"type": "Text", "text": value, "fontSize": size}
    if bold:
        c["fontStyle"] = "Bold"
    if align:
        c["alignment"] = align
    if color:
        c["color"] = color
    return {"name": name, "components": [rect, c]}


def button(name, sprite, calls, rect, shortcut=None):
    b = {"type": "Button", "onClick": calls}
    if shortcut:
        b["shortcut"] = shortcut
    return {"name": name, "components": [rect, {"type": "Image", "sprite": sprite}, b]}


def fps_label():
    # The frame rate while the "show FPS" setting is on, in the top right corner.
    return {"name": "FPSLabel", "components": [
        at(1, 1, 180, 32, -16, -12),
        {"type": "Text", "text": "", "fontSize": 20, "fontStyle": "Bold", "alignment": "MiddleRight",
         "color": "#FFE14AFF"},
        {"type": "FPSCounter"}]}


def bar(name, rect, color, fill):
    # A dark track with the bar filled over it.
    track = {"name": f"{name}Track", "components": [rect, {"type": "Image", "sprite": "Spr_PanelBG"}]}
    filled = {"name": name, "components": [rect, {"type": "Image", "sprite": "Spr_Swatch", "fillAmount": fill,
                                                  "color": color}]}
    return [track, filled]


def exit_call(op, target="Canvas"):
    return {"target": target, "component": "Exit", "op": op}


def game_canvas():
    return {
        "name": "Canvas",
        "components": [{"type": "Canvas"}, {"type": "Exit"}],
        "children": [
            # The score at the top, health top left, speed bottom left, the hint at the bottom.
            {"name": "GameUI", "panel": True, "components": [FULL], "children": [
                text("ScoreTitle", "SCORE", at(0.5, 1, 240, 30, 0, -16), 20, True),
                {"name": "Score", "components": [at(0.5, 1, 240, 60, 0, -44),
                                                 {"type": "Text", "text": "0", "fontSize": 48, "fontStyle": "Bold"},
                                                 {"type": "Score", "text": "Canvas/GameUI/Score"}]},
                text("HealthTitle", "HEALTH", at(0, 1, 300, 28, 24, -16), 20, True, "MiddleLeft"),
                *bar("HealthBar", at(0, 1, 300, 20, 24, -48), rgba(0.9, 0.15, 0.15), 1),
                text("Speed", "Speed: 75", at(0, 0, 300, 32, 24, 52), 24, True, "MiddleLeft"),
                *bar("SpeedBar", at(0, 0, 300, 20, 24, 24), rgba(0.2, 0.7, 1.0), 0),
                text("SteerHint", "Steer with the arrow keys: hit the bears, miss the barriers",
                     at(0.5, 0, 760, 30, 0, 24), 20),
            ]},
            # Its own image is the first one in it: the backdrop that fades in.
            {"name": "GameOverUI", "active": False, "panel": True,
             "components": [FULL, {"type": "Image", "sprite": "Spr_PanelBG", "color": rgba(0.05, 0.02, 0.02, 0)}],
             "children": [
                 text("Title", "GAME OVER", at(0.5, 0.5, 640, 80, 0, 160), 64, True),
                 text("FinalScoreTitle", "SCORE", at(0.5, 0.5, 300, 30, 0, 90), 24, True),
                 {"name": "FinalScore", "components": [at(0.5, 0.5, 300, 64, 0, 40),
                                                       {"type": "Text", "text": "0", "fontSize": 52, "fontStyle": "Bold"},
                                                       {"type": "Score", "text": "Canvas/GameOverUI/FinalScore"}]},
                 button("RetryBtn", "Spr_Btn_Restart", [exit_call("RetryGame")], at(0.5, 0.5, 220, 64, -250, -70),
                        "Return"),
                 button("PaintBtn", "Spr_Btn_Paint", [exit_call("Garage")], at(0.5, 0.5, 220, 64, 0, -70)),
                 button("QuitBtn", "Spr_Btn_Exit", [exit_call("ExitGame")], at(0.5, 0.5, 220, 64, 250, -70),
                        "Escape"),
             ]},
            fps_label(),
        ],
    }


def game_scene():
    car = {
        "name": "Car",
        "from": "DemoCar",
        "position": [CAR_START, 0, 0],
        "components": [
            # Drag lets it roll to a stop after the crash; while driving the
            # controller sets its velocity every step.
            {"type": "Rigidbody", "mass": 1200, "drag": 0.5, "angularDrag": 2},
            {"type": "BoxCollider", "center": [0, 0.7, 0], "size": [BODY[2], 1.4, BODY[0]]},
            {"type": "AudioSource"},
            {
                "type": "CarController",
                # Past the middle of the speed bar from the start: the opening
                # knocks figures over, and the bar fills (figures burst and
                # score) within the first seconds of barriers.
                "speed": START_SPEED,
                "cam": "CameraRig",
                "speedImage": "Canvas/GameUI/SpeedBar",
                "speedText": "Canvas/GameUI/Speed",
                "decal": "Decal_Splash",
                "ragDollPrefab": "@TedyBear_Fallen",
                "explosionParticle": "@Explosion",
                "obstacleParticle": "@ObstacleHit",
                "rightSparks": "Car/RightSparks",
                "leftSparks": "Car/LeftSparks",
                "renderer": "Car/Body",
                "skrejet": "Clip_WallScrape",
                "bum": "Clip_Bump",
                "explo": "Clip_Explosion",
                "obstacle": "Clip_ObstacleHit",
                "healthImage": "Canvas/GameUI/HealthBar",
                "GameUI": "Canvas/GameUI",
                "GameOverUI": "Canvas/GameOverUI",
            },
        ],
        "children": [
            {"name": "RightSparks", "active": False, "position": [-1.2, 0.3, -1.0],
             "components": [{"type": "ParticleSystem", "material": "Mat_DemoSparks"}]},
            {"name": "LeftSparks", "active": False, "position": [-1.2, 0.3, 1.0],
             "components": [{"type": "ParticleSystem", "material": "Mat_DemoSparks"}]},
        ],
    }
    templates = [figure(), fallen_figure(), barrier(), effect("Explosion", "Mat_DemoExplosion", 1.5),
                 effect("ObstacleHit", "Mat_DemoDust", 1.2)]
    templates += [spots(name, pts) for name, pts in FIGURE_LAYOUTS]
    templates += [spots(name, pts) for name, pts in OBSTACLE_LAYOUTS]
    return {
        "scene": "Game",
        "templates": templates,
        # The car goes first: its start resets the segment count the road's first segment reads.
        "objects": [{"name": "Manager", "components": [{"type": "Manager"}]}, car, camera_rig(), road_segment(),
                    game_canvas()],
    }


# --- scene (the painting screen) ---------------------------------------------

def painting_scene():
    camera = [-5.0, 2.5, -5.0]
    brush = {"target": "Main Camera", "component": "BrushPaint"}
    # A column of sticker buttons on the left.
    stickers = [button(f"Sticker_{i}", f"Spr_Sticker_{i}", [{**brush, "op": "SelectSticker", "arg": i}],
                       at(0.5, 1, 100, 100, 0, -110 * i))
                for i in range(4)]
    return {
        "scene": "scene",
        "objects": [
            {"name": "Floor", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [24, 1, 24]}, renderer("Mat_GarageFloor")]},
            shape("Stand", [0, 0.02, 0], [7, 0.04, 7], "Mat_Turntable"),
            {"name": "PaintCar", "from": "DemoCar", "position": [0, 0.04, 0]},
            {"name": "CameraPivot", "position": [0, 0.8, 0]},
            main_camera(camera, [0, 0.8, 0], 50, [
                {"type": "DragMouseOrbitAutomated", "target": "CameraPivot", "distance": 7, "distanceMin": 4,
                 "distanceMax": 10, "yMinLimit": -5, "yMaxLimit": 60},
                {"type": "BrushPaint", "brush": ["Sticker_Star", "Sticker_Flame", "Sticker_Bolt", "Sticker_Target"],
                 "Brush": "Main Camera/Brush", "Obj": "PaintCar/Body", "texture": None},
            ], [{"name": "Brush",
                 "components": [{"type": "Projector", "orthographicSize": 0.6, "material": "Mat_DecalBrush"}]}]),
            {
                "name": "Canvas",
                "components": [{"type": "Canvas"}, {"type": "Exit"}],
                "children": [
                    text("Title", "PAINT YOUR CAR", at(0.5, 1, 640, 48, 0, -16), 36, True),
                    text("Hint", "Drag to turn the car, pick a sticker, paint where you look, save, then drive",
                         at(0.5, 1, 1000, 30, 0, -66), 20),
                    {"name": "Stickers", "components": [at(0, 0.5, 100, 430, 24, 0)], "children": stickers},
                    # The brush's buttons in a column on the right, driving and quitting at the bottom.
                    button("PaintBtn", "Spr_Btn_Apply", [{**brush, "op": "ApplySticker"}],
                           at(1, 0.5, 200, 64, -24, 80), "Space"),
                    button("ClearBtn", "Spr_Btn_Clear", [{**brush, "op": "Clear"}], at(1, 0.5, 200, 64, -24, 0)),
                    button("SaveBtn", "Spr_Btn_Save", [{**brush, "op": "Save"}], at(1, 0.5, 200, 64, -24, -80)),
                    # Plays "Game" directly, as the game-over panel's retry does.
                    button("DriveBtn", "Spr_Btn_Play", [exit_call("RetryGame")], at(1, 0, 200, 64, -24, 24),
                           "Return"),
                    button("QuitBtn", "Spr_Btn_Exit", [exit_call("ExitGame")], at(0, 0, 200, 64, 24, 24), "Escape"),
                    fps_label(),
                ],
            },
        ],
    }


# --- the splash sticker -------------------------------------------------------

def splash(x, y):
    """A white splat (the car tints it red): a lumpy blot with droplets."""
    dx, dy = x - 0.5, y - 0.5
    r = math.hypot(dx, dy)
    a = math.atan2(dy, dx)
    edge = 0.27 + 0.05 * math.sin(5 * a) + 0.035 * math.sin(9 * a + 1.3) + 0.02 * math.sin(14 * a + 0.4)
    if r < edge:
        return (255, 255, 255)
    for i in range(7):
        da = i * 2 * math.pi / 7 + 0.35 * math.sin(i * 2.1)
        dist = 0.36 + 0.06 * ((i * 37) % 5) / 4
        size = 0.035 + 0.02 * ((i * 13) % 3) / 2
        if math.hypot(dx - dist * math.cos(da), dy - dist * math.sin(da)) < size:
            return (255, 255, 255)
    return None


def write(path, obj):
    text = compact(obj, 0) + "\n"
    path.write_text(text)
    print(f"wrote {path}")


def main():
    write(DATA / "templates/demo_car.json", {"templates": [demo_car()]})
    write(DATA / "scenes/Game.json", game_scene())
    write(DATA / "scenes/scene.json", painting_scene())
    out = DATA / "textures/Decal_Splash.png"
    gen_stickers.png(out, gen_stickers.draw(splash))
    print(f"wrote {out}")


if __name__ == "__main__":
    sys.exit(main())
