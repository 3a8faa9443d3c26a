#!/usr/bin/env python3
"""Writes the free-roam missions of "Gameplay" into data/templates/:

  taxi_missions.json         the taxi rides of the City, each a pick-up bay with
                             its waiting passenger and a drop-off point
  destruction_missions.json  the destruction missions (a yard in the City, a
                             dock in the SeaPort) with their point boxes, the
                             burst they leave and a few loose props
  speed_cameras.json         the two speed cameras, one on the Offroad straight
                             and one on the Airport runway road
  pedestrians.json           the City's pedestrians with their rag dolls

The City (see data/scenes/Gameplay.json): the main street runs north from the
spawn point at x = 0 to the end wall at z = 150; the offer street runs north
at x = -45, west of the barrier at x = -30 (z 20 to 100), and holds the
mission offers one after another: parking (z 10), taxi (z 35), stunts course
(z 60), destruction (z 100). Run again after changing the layout.
"""
import json
import pathlib

HEIGHT = 3.0  # volumes reach from the ground to above any roof


def trigger(size, center=None):
    box = {"type": "BoxCollider", "isTrigger": True, "size": size}
    box["center"] = center if center else [0, size[1] / 2, 0]
    return box


def text(name, value, position=None, enabled=True):
    o = {"name": name, "components": [{"type": "Text", "text": value}]}
    if position:
        o["position"] = position
    if not enabled:
        o["components"][0]["enabled"] = False
    return o


# ---------------------------------------------------------------------------
# Taxi rides. Each is offered by the taxi volume on the offer street and
# starts there; the bay lies along a street, the passenger waits on the
# pavement five metres to the left of it.

RIDES = [
    # name, bay centre, bay yaw, drop-off centre
    ("TaxiRide_Library", [-45.0, 0.0, 75.0], 0, [-45.0, 0.0, 122.0]),
    ("TaxiRide_Market", [-15.0, 0.0, 8.0], 90, [0.0, 0.0, 135.0]),
    ("TaxiRide_Harbour", [-90.0, 0.0, 70.0], 0, [-90.0, 0.0, 150.0]),
]
PASSENGER_SIDE = 5.0  # metres to the left of the bay's centre line


def ride(root, name, bay, yaw, dropoff):
    me = f"{root}/{name}"
    return {
        "name": name,
        "active": False,
        "components": [{"type": "TaxiMission_Handler", "taxi_girl": me + "/PickUp/Passenger",
                        "PickupPoint": me + "/PickUp", "DropoutPoint": me + "/DropOff"}],
        "children": [
            {"name": "PickUp", "position": bay, "rotation": [0, yaw, 0],
             "children": [
                 {"name": "Bay", "components": [trigger([4, HEIGHT, 7]), {"type": "ParkingPoint"}]},
                 {"name": "Passenger", "position": [-PASSENGER_SIDE, 0, 0], "rotation": [0, 90, 0],
                  "components": [
                      trigger([0.8, 1.8, 0.8]),
                      {"type": "Animator"},
                      {"type": "NavMeshAgent", "speed": 1.6, "angularSpeed": 540},
                      {"type": "Taxi_Girl", "animator": me + "/PickUp/Passenger",
                       "agent": me + "/PickUp/Passenger"}]},
             ]},
            {"name": "DropOff", "active": False, "position": dropoff,
             "components": [trigger([6, HEIGHT, 6]), {"type": "Dropout_Trigger"},
                            {"type": "DropoutCheckPoint", "distance": me + "/DropOff/Sign",
                             "DestinationTrigger": me + "/DropOff"}],
             "children": [text("Sign", "", [0, 4, 0])]},
        ],
    }


def taxi_missions():
    root = "TaxiMissions"
    return {"templates": [{
        "name": root,
        "components": [{"type": "TaxiMissions_Parent",
                        "TaxiMissions": [f"{root}/{name}" for name, *_ in RIDES]}],
        "children": [ride(root, *r) for r in RIDES],
    }]}


# ---------------------------------------------------------------------------
# Destruction missions. Point boxes are 1.5 m cubes; the vehicle is 1.8 m wide,
# so a box within 1.6 m of its path is rammed.

BOX = 1.5
YARD_TURN = 16.0  # between the yard's two rows: a full-lock U-turn at about 35 km/h


def box(name, position):
    return {"name": name, "position": position,
            "components": [trigger([BOX, BOX, BOX]), {"type": "DestructionBox_Trigger"}]}


def cone(name, position):
    return {"name": name, "position": position,
            "components": [{"type": "Rigidbody", "mass": 4.0, "isKinematic": True},
                           {"type": "BoxCollider", "center": [0, 0.4, 0], "size": [0.4, 0.8, 0.4]},
                           {"type": "BreakObjects"}]}


def destruction(root, name, start, yaw, boxes, props):
    me = f"{root}/{name}"
    names = [f"Box_{i}" for i in range(len(boxes))]
    return {
        "name": name,
        "active": False,
        "components": [{"type": "DestructionMission", "MissionStartPosition": me + "/StartPosition",
                        "DestructionParticles": "@DestructionBurst",
                        "DestructionBoxes": [f"{me}/Boxes/{n}" for n in names]}],
        "children": [
            {"name": "StartPosition", "position": start, "rotation": [0, yaw, 0]},
            {"name": "Boxes", "children": [box(n, p) for n, p in zip(names, boxes)]},
            {"name": "Props", "children": [cone(f"Cone_{i}", p) for i, p in enumerate(props)]},
        ],
    }


def yard():
    # East of the main street: two rows of six boxes, 10 m apart, driven up
    # the first and back down the second.
    x0 = 60.0
    up = [[x0, BOX / 2, 45.0 + 10 * i] for i in range(6)]
    down = [[x0 + YARD_TURN, BOX / 2, 95.0 - 10 * i] for i in range(6)]
    props = [[50.0, 0, 35.0], [50.0, 0, 105.0], [86.0, 0, 35.0], [86.0, 0, 105.0]]
    return ("DestructionMission_Yard", [x0, 0.0, 30.0], 0, up + down, props)


def dock():
    # The SeaPort's quay beyond the container alley: crates stacked along
    # the quay edge, on both sides of the lane.
    z0 = 40.0
    crates = [[-1090.0 - 10 * i, BOX / 2, z0 + (1.2 if i % 2 else -1.2)] for i in range(8)]
    props = [[-1085.0, 0, z0 + 6], [-1175.0, 0, z0 - 6]]
    return ("DestructionMission_Docks", [-1075.0, 0.0, z0], -90, crates, props)


def destruction_missions():
    root = "DestructionMissions"
    missions = [yard(), dock()]
    burst = {"name": "DestructionBurst",
             "components": [{"type": "ParticleSystem", "playOnAwake": True}, {"type": "DestructionParticle"}]}
    return {"templates": [burst, {
        "name": root,
        "components": [{"type": "DestructionMission_Parent",
                        "DestructionMissions": [f"{root}/{m[0]}" for m in missions]}],
        "children": [destruction(root, *m) for m in missions],
    }]}


# ---------------------------------------------------------------------------
# Speed cameras: a pole on the left of the road (seen in the direction of
# travel), its volume across the road.

CAMERAS = [
    # name, pole position, yaw of the road, reward, km/h
    ("SpeedCamera_0", [1060.0, 0.0, 5.0], 90, 500, 80),     # Offroad, 60 m from its spawn point
    ("SpeedCamera_1", [-5.0, 0.0, 1100.0], 0, 1000, 120),   # Airport, 100 m from its spawn point
]


def camera(root, name, pole, yaw, reward, kmh):
    me = f"{root}/{name}"
    # The road runs along the pole's local z, its centre 5 m to the pole's
    # right: the volume covers both lanes.
    return {"name": name, "position": pole, "rotation": [0, yaw, 0],
            "components": [trigger([12, HEIGHT, 2], [5, HEIGHT / 2, 0]),
                           {"type": "SpeedCameraTrigger", "Parent": me, "RewardText": me + "/Sign/RewardText",
                            "RequiredSpeedText": me + "/Sign/RequiredSpeedText", "reward": reward,
                            "MaxSpeed": kmh}],
            # The sign's texts hang over the road in the world, not on the screen.
            "children": [{"name": "Sign", "position": [0, 4, 0],
                          "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
                          "children": [text("RewardText", ""), text("RequiredSpeedText", "", [0, -0.6, 0])]}]}


def speed_cameras():
    root = "SpeedCameras"
    return {"templates": [{"name": root, "active": False,
                           "children": [camera(root, *c) for c in CAMERAS]}]}


# ---------------------------------------------------------------------------
# Pedestrians on the City's pavements, clear of the roads: reached by a car
# on the pavement they scream; run into, they fall as rag dolls.

PEDESTRIANS = [
    ("Pedestrian_Woman_0", "Female", [7.0, 0.0, 40.0]),
    ("Pedestrian_Man_0", "Male", [-7.0, 0.0, 60.0]),
    ("Pedestrian_Woman_1", "Female", [-7.0, 0.0, 95.0]),
    ("Pedestrian_Man_1", "Male", [7.0, 0.0, 110.0]),
    ("Pedestrian_Woman_2", "Female", [-53.0, 0.0, 48.0]),
    ("Pedestrian_Man_2", "Male", [-37.0, 0.0, 125.0]),
]


def pedestrian(root, name, kind, position):
    me = f"{root}/{name}"
    doll = "@Ragdoll_" + ("Woman" if kind == "Female" else "Man")
    return {"name": name, "position": position,
            "components": [trigger([3, 2, 3]), {"type": kind + "Padestrian"}],
            "children": [{"name": "Body",
                          "components": [trigger([0.6, 1.8, 0.6]),
                                         {"type": "RagdollConverter", "Pedestrian": me, "Ragdoll": doll,
                                          "col": me + "/Body"}]}]}


def ragdoll(name):
    # Lies where the pedestrian stood and is cleared away after a while.
    return {"name": name,
            "components": [{"type": "Rigidbody", "mass": 60.0},
                           {"type": "BoxCollider", "center": [0, 0.15, 0], "size": [0.5, 0.3, 1.7]},
                           {"type": "AutoDestroy", "Time_To_Destroy": 10.0}]}


def pedestrians():
    root = "Pedestrians"
    return {"templates": [ragdoll("Ragdoll_Woman"), ragdoll("Ragdoll_Man"),
                          {"name": root, "children": [pedestrian(root, *p) for p in PEDESTRIANS]}]}


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "data" / "templates"
    for name, data in [("taxi_missions", taxi_missions()), ("destruction_missions", destruction_missions()),
                       ("speed_cameras", speed_cameras()), ("pedestrians", pedestrians())]:
        path = out / (name + ".json")
        path.write_text(json.dumps(data, indent=1) + "\n")
        print("wrote", path)


if __name__ == "__main__":
    main()
