#!/usr/bin/env python3
"""Writes data/templates/ambience.json: the world's ambience, one template per
scene that shows it.

- "Ambience" (free roam, "Gameplay"): the physics set-up that lets
  pedestrians and traffic through the boundaries, the boundary walls at the
  edge of the world (layer 13), the drifting sky, and for each of the five
  areas a scenery group that an Optimization_Trigger volume around the area
  switches on only while the player's vehicle is there: wind turbines and a
  windmill offroad, dock cranes, harbour water, a lighthouse and quay cameras
  at the sea port, a radar dish, a news helicopter circling the control tower
  and apron floodlights at the airport, a camera drone circling the ramp,
  floodlights and banners in the stunts arena, and in the city rooftop
  ventilators, searchlights, a turning sign over the filling station, a
  fountain, street signs near downtown (a Blocks_Trigger block) and the echo
  of the underpass north of the wall and of the container lane at the port
  (AudioReverbZone_Trigger).
- "Ambience_City" ("Gameplay_City"): set-up, boundaries, sky, vents on the
  east block, a construction crane and a fountain.
- "Ambience_Stunts" ("Gameplay_Stunts"): sky, fans beside the courses and a
  blimp circling the arena.
- "Ambience_Menu" ("MainMenu"): sky, showroom ceiling fans and a turning sign
  behind the shown vehicle.

Everything here is scenery without colliders (only the boundaries are
solid), so none of it changes how the car drives. Positions are world
positions: each template is placed at the origin of its scene. Run again
after changing a layout.
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
BOUNDARY_LAYER = 13
WORLD_EDGE = 2000.0   # the ground is 4000 m square around the origin
WATER_TEXTURES = 4    # Tex_Water_0.. and Tex_WaterNormal_0.. in data/assets.json


def obj(name, position=None, rotation=None, components=(), children=(), active=True, layer=None):
    o = {"name": name}
    if not active:
        o["active"] = False
    if layer is not None:
        o["layer"] = layer
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    if rotation is not None:
        o["rotation"] = [round(v, 3) for v in rotation]
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def look(material, mesh, size, center=(0, 0, 0)):
    """What a piece of scenery looks like: one of the renderer's built-in
    shapes in the object's own space (a cylinder stands along its y axis)."""
    r = {"type": "Renderer", "sharedMaterial": material, "mesh": mesh, "meshSize": [round(v, 3) for v in size]}
    if any(center):
        r["meshCenter"] = [round(v, 3) for v in center]
    return r


def volume(size, center=(0, 0, 0)):
    c = {"type": "BoxCollider", "isTrigger": True, "size": list(size)}
    if any(center):
        c["center"] = list(center)
    return c


class Scene:
    """Builds one template; `path(...)` spells a reference from its root."""

    def __init__(self, root):
        self.root = root

    def path(self, *parts):
        return "/".join((self.root,) + parts)


# --- pieces -------------------------------------------------------------------

def physics_setup():
    return obj("PhysicsSetup", components=[{"type": "IgnoreBoundries_forPedestrians"},
                                           {"type": "IgnoreBoundries_forTrafficVehicles"}])


def boundaries():
    e, t = WORLD_EDGE - 5, 10.0
    walls = [("North", (0, 10, e), (2 * WORLD_EDGE, 20, t)), ("South", (0, 10, -e), (2 * WORLD_EDGE, 20, t)),
             ("East", (e, 10, 0), (t, 20, 2 * WORLD_EDGE)), ("West", (-e, 10, 0), (t, 20, 2 * WORLD_EDGE))]
    return obj("Boundaries", children=[obj(f"Boundary_{n}", p, layer=BOUNDARY_LAYER,
                                           components=[{"type": "BoxCollider", "size": list(s)}])
                                       for n, p, s in walls])


def sky(speed):
    # The dome's own z axis points up, so it drifts about the vertical.
    return obj("Sky", (0, 0, 0), (-90, 0, 0), [{"type": "SkyRotate", "speed": speed}])


def water(name, position, fps, normal_map, size):
    # A round pool is a flat cylinder; a lake or a harbour basin a flat box.
    mesh = "Cylinder" if size[0] == size[1] else "Cube"
    return obj(name, position, components=[
        look("Mat_Water", mesh, (size[0], 0.1, size[1])),
        {"type": "WaterAnim2", "Textures": [f"Tex_Water_{i}" for i in range(WATER_TEXTURES)],
         "NormalTextures": [f"Tex_WaterNormal_{i}" for i in range(WATER_TEXTURES)] if normal_map else [],
         "NormalMapOn": normal_map, "fps": fps}])


def vent(name, position):
    # A rooftop turbine ventilator: its own x axis stands upright.
    return obj(name, position, (0, 0, 90), [{"type": "WindRotate"}, look("Mat_AmbienceSteel", "Sphere", (1.6, 1.3, 1.3))])


def wind_turbine(name, position, yaw):
    return obj(name, position, (0, yaw, 0), children=[
        obj("Tower", (0, 0, 0), components=[look("Mat_AmbienceWhite", "Cylinder", (2.4, 40, 2.4), (0, 20, 0))]),
        # The rotor turns about its own x axis, which points along the wind:
        # two blades across it.
        obj("Rotor", (0, 40, -2), (0, 90, 0), [{"type": "WindRotate"},
                                              look("Mat_AmbienceWhite", "Cube", (0.6, 34, 1.6))])])


def crane(name, position, speed):
    return obj(name, position, children=[
        obj("Tower", (0, 0, 0), components=[look("Mat_AmbienceCrane", "Cube", (2, 35, 2), (0, 17.5, 0))]),
        # The jib reaches out 30 m on one side and carries its counterweight on the other.
        obj("Jib", (0, 35, 0), components=[{"type": "CraneRotate", "speed": speed},
                                           look("Mat_AmbienceCrane", "Cube", (40, 1.6, 1.6), (10, 0, 0))])])


def fan(name, position, rotation):
    # Turns about its own x axis: two blades across it.
    return obj(name, position, rotation, [{"type": "WindRotate"}, look("Mat_AmbienceSteel", "Cube", (0.3, 6, 0.8))])


def lookat(name, position):
    # A lamp or a camera head: its long side is the way it looks.
    return obj(name, position, components=[{"type": "Lookat"}, look("Mat_AmbienceLamp", "Cube", (1.2, 1.2, 2.2))])


def image(name, position):
    return obj(name, position, components=[{"type": "ImageLookAt"}, look("Mat_AmbienceSign", "Cube", (4, 2, 0.15))])


def area(s, name, zone_center, zone_size, scenery):
    """The area's scenery, switched on while the player's vehicle is inside
    the area's zone."""
    group = s.path(name, "Scenery")
    return obj(name, children=[
        obj(f"{name}Zone", zone_center, components=[
            volume(zone_size), {"type": "Optimization_Trigger", "Name": name, "Parent": group}]),
        obj("Scenery", active=False, children=scenery)])


def reverb(s, area_name, name, center, size):
    """An echoing stretch: its reverberation zone is on while the car is in it."""
    return obj(name, center, components=[
        volume(size), {"type": "AudioReverbZone_Trigger", "ReverbZone": s.path(area_name, "Scenery", name, "Reverb")}],
        children=[obj("Reverb", active=False)])


# --- the free-roam world --------------------------------------------------------

def city(s):
    downtown = s.path("City", "Scenery", "Downtown", "StreetDetail")
    scenery = [
        obj("RooftopVents", children=[vent(f"Vent_{i}", p) for i, p in
                                      enumerate([(120, 30, 40), (120, 30, 110), (-130, 26, 60), (-130, 26, 130)])]),
        obj("Searchlights", children=[lookat("Searchlight_West", (-60, 25, 165)),
                                      lookat("Searchlight_East", (60, 25, 165))]),
        # Over FillingStation_0.
        obj("FillingStationSign", (20, 8, 15), components=[{"type": "Rotate"},
                                                          look("Mat_AmbienceSign", "Cube", (5, 2, 0.3))]),
        water("Fountain", (-20, 0.05, 185), 12, False, (10, 10)),
        # Street detail shows only near downtown, the stretch the player starts on.
        obj("Downtown", (0, 0, 75), components=[
            volume((140, 30, 200), (0, 15, 0)), {"type": "Blocks_Trigger", "Block": downtown}],
            children=[obj("StreetDetail", active=False, children=[
                image("Sign_Harbour", (-12, 4, -45)), image("Sign_Airport", (12, 4, 5)),
                image("Sign_Stunts", (-12, 4, 55))])]),
        reverb(s, "City", "Underpass_North", (0, 3, 200), (24, 6, 20)),
    ]
    return area(s, "City", (0, 20, 75), (400, 80, 400), scenery)


def offroad(s):
    scenery = [
        obj("WindFarm", children=[wind_turbine(f"Turbine_{i}", (1100 + 40 * i, 0, 130 + (12 if i % 2 else 0)), 0)
                                  for i in range(5)]),
        obj("Windmill", (920, 0, -90), components=[look("Mat_AmbienceBrick", "Cylinder", (5, 12, 5), (0, 6, 0))],
            children=[obj("Sails", (0, 12, -3), (0, 90, 0), [{"type": "WindRotate"},
                                                            look("Mat_AmbienceWood", "Cube", (0.3, 16, 1.4))],
                          children=[obj("CrossSails", components=[look("Mat_AmbienceWood", "Cube", (0.3, 1.4, 16))])])]),
        water("Lake", (1150, 0.05, -120), 6, False, (160, 100)),
    ]
    return area(s, "Offroad", (1050, 20, 0), (400, 80, 400), scenery)


def seaport(s):
    scenery = [
        obj("Cranes", children=[crane(f"Crane_{i}", (-1060 - 60 * i, 0, -50), speed)
                                for i, speed in enumerate([4, -6, 5, -3])]),
        water("Harbour", (-1150, 0.05, -180), 8, True, (200, 120)),
        obj("Lighthouse", (-1300, 0, -260), components=[look("Mat_AmbienceWhite", "Cylinder", (6, 29, 6), (0, 14.5, 0))],
            children=[obj("Lamp", (0, 30, 0), components=[{"type": "Rotation", "rotation": 2.0, "LocalRotation": True,
                                                           "y": True},
                                                          look("Mat_AmbienceLamp", "Cube", (1.5, 1.5, 3.5))])]),
        obj("QuayCameras", children=[lookat("Camera_West", (-1200, 8, -45)), lookat("Camera_East", (-1040, 8, -45))]),
        # The lane between the two container stacks.
        reverb(s, "SeaPort", "ContainerLane", (-1030, 2, 0), (12, 4, 13.6)),
    ]
    return area(s, "SeaPort", (-1100, 20, -40), (400, 80, 500), scenery)


def airport(s):
    scenery = [
        obj("ControlTower", (80, 0, 1050), components=[look("Mat_AmbienceWhite", "Cylinder", (6, 24, 6), (0, 12, 0))],
            children=[obj("RadarDish", (0, 25, 0), components=[{"type": "Rotation", "rotation": 1.2, "LocalRotation": True,
                                                                "y": True},
                                                               look("Mat_AmbienceSteel", "Cube", (7, 0.5, 1.5))])]),
        # 200 m out from the tower, 10.5 degrees a second: once round in 34 s.
        obj("NewsHelicopter", (80, 60, 1250), components=[
            {"type": "CarRotate", "target": s.path("Airport", "Scenery", "ControlTower"), "speedMod": 0.15},
            look("Mat_AmbienceRed", "Cube", (2.2, 2.2, 7))]),
        obj("ApronLights", children=[lookat("Floodlight_West", (-60, 12, 1150)),
                                     lookat("Floodlight_East", (60, 12, 1150))]),
        image("HangarSign", (0, 12, 1178)),
    ]
    return area(s, "Airport", (0, 20, 1100), (400, 80, 400), scenery)


def stunts_arena(s):
    scenery = [
        obj("RampMarker", (0, 0, -1040)),
        # 60 m out from the ramp, 35 degrees a second.
        obj("CameraDrone", (0, 25, -1100), components=[
            {"type": "CarRotate", "target": s.path("StuntsArena", "Scenery", "RampMarker"), "speedMod": 0.5},
            look("Mat_AmbienceSteel", "Cube", (1.4, 0.4, 1.4))]),
        obj("Floodlights", children=[lookat(f"Floodlight_{i}", p) for i, p in
                                     enumerate([(-80, 30, -960), (80, 30, -960), (-80, 30, -1120), (80, 30, -1120)])]),
        obj("Banners", children=[image("Banner_West", (-40, 6, -1060)), image("Banner_East", (40, 6, -1060))]),
        obj("Fans", children=[fan(f"Fan_{i}", (x, 15, -1040), (0, 90, 0)) for i, x in enumerate([-90, 90])]),
        obj("Trophy", (0, 3, -1150), components=[{"type": "Rotate"}, look("Mat_AmbienceGold", "Cylinder", (1.2, 2.4, 1.2))]),
    ]
    # The arena, the free-roam course at x 300 and the zero-gravity ride.
    return area(s, "StuntsArena", (150, 40, -950), (700, 120, 450), scenery)


def free_roam():
    s = Scene("Ambience")
    return obj(s.root, children=[physics_setup(), boundaries(), sky(0.5),
                                 city(s), offroad(s), seaport(s), airport(s), stunts_arena(s)])


# --- the other scenes ---------------------------------------------------------

def parking_city():
    return obj("Ambience_City", children=[
        physics_setup(), boundaries(), sky(0.5),
        obj("RooftopVents", children=[vent("Vent_0", (92, 10.5, 92)), vent("Vent_1", (108, 10.5, 108))]),
        crane("ConstructionCrane", (-60, 0, 180), 5),
        water("Fountain", (-40, 0.05, 60), 12, False, (10, 10))])


def stunts_scene():
    return obj("Ambience_Stunts", children=[
        sky(0.5),
        obj("Fans", children=[fan(f"Fan_{i}", (-40, 25, 100 * (i + 1)), (0, 0, 0)) for i in range(3)]),
        obj("BlimpMooring", (675, 0, 200), components=[look("Mat_AmbienceSteel", "Cylinder", (1.2, 20, 1.2), (0, 10, 0))]),
        # 500 m out over the middle course, 3.5 degrees a second.
        obj("Blimp", (675, 90, -300), components=[
            {"type": "CarRotate", "target": "Ambience_Stunts/BlimpMooring", "speedMod": 0.05},
            look("Mat_AmbienceSilver", "Sphere", (12, 12, 40))])])


def main_menu():
    return obj("Ambience_Menu", children=[
        sky(1.0),
        obj("CeilingFans", children=[vent("Fan_West", (-6, 8, 4)), vent("Fan_East", (6, 8, 4))]),
        obj("BrandSign", (0, 5, 10), components=[{"type": "Rotate"}, look("Mat_AmbienceSign", "Cube", (4, 1.5, 0.2))])])


def main():
    sys.path.insert(0, str(ROOT / "scripts"))
    from gen_mission_lists import compact
    path = ROOT / "data/templates/ambience.json"
    path.write_text(compact({"templates": [free_roam(), parking_city(), stunts_scene(), main_menu()]}, 0) + "\n")
    print("wrote", path)


if __name__ == "__main__":
    main()
