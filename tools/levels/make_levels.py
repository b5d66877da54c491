#!/usr/bin/env python3
"""Writes the three level scenes (data/scenes/level1.json .. level3.json).

The levels are laid out by hand in the tables below: rooms from west to east along y = 0,
joined by short corridors, each room with its enemies, a closing entrance, an exit barrier
(none for the last room, which shows the scene change zone instead), a backdrop and a light.
Run it again after changing a table: python3 tools/levels/make_levels.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "..", "data", "scenes")

ARENA_SCENE = 4
BARRIER_COLOR = "#D04A3A"
DOOR_GAP = 4          # width of the doorways between rooms
CORRIDOR = 6          # length of the corridors between rooms
TILE = 4              # about this many units a side per floor tile
# The backdrop lies under the floor, whose tiles let an eighth of it through: a waiting room is
# dim, a room in a fight darker, a cleared one bright.
BACKDROP_WAITING = "#606060"


def wall(name, x, y, w, h, color, active=True, sprite="wall"):
    o = {"name": name, "tag": "Wall", "layer": 13, "position": [x, y],
         "components": [{"type": "BoxCollider", "size": [w, h]},
                        {"type": "SpriteRenderer", "sprite": sprite, "sortingLayer": 1,
                         "sortingOrder": 0, "color": color, "size": [w, h]}]}
    if not active:
        o["active"] = False
    return o


def sprite(name, x, y, spr, size, color="#FFFFFF", layer=0, order=0, active=True):
    o = {"name": name, "position": [x, y],
         "components": [{"type": "SpriteRenderer", "sprite": spr, "sortingLayer": layer,
                         "sortingOrder": order, "color": color, "size": list(size)}]}
    if not active:
        o["active"] = False
    return o


def flat(props):
    """Props as one list: an entry may be a list of objects that go together."""
    out = []
    for p in props or []:
        out += p if isinstance(p, list) else [p]
    return out


class Level:
    """A level is laid out west to east: a start hall, then rooms joined by corridors. Each
    piece starts at the doorway height `line` the last one left off at; a room may sit above
    or below that line (`dy`) and leave through its east wall at another height (`out`), so
    the chain of rooms winds."""

    def __init__(self, number, next_scene, floor_color, wall_color):
        self.number = number
        self.next_scene = next_scene
        self.floor_color = floor_color
        self.wall_color = wall_color
        self.objects = []      # top-level scene objects
        self.floors = []       # children of "Floors"
        self.geometry = []     # children of "Walls"
        self.rooms = []        # children of "Rooms"
        self.enemy_count = 0
        self.x = 0             # west edge of the next piece
        self.line = 0          # height of the doorway the next piece starts at
        self.ymin = self.ymax = 0

    def name(self, what):
        return "L%d %s" % (self.number, what)

    def enemy(self, template, x, y, extra=None):
        self.enemy_count += 1
        n = self.name("Enemy %d" % self.enemy_count)
        o = {"template": template, "name": n, "position": [x, y]}
        if extra:
            o["set"] = extra
        self.objects.append(o)
        return n

    def floor(self, label, cx, cy, w, h):
        """The floor of a w x h box centred on (cx, cy): tiles of about TILE units that cover it
        exactly, tinted in the level's colour."""
        cols, rows = max(1, int(round(w / TILE))), max(1, int(round(h / TILE)))
        sx, sy = w / cols, h / rows
        self.floors.append({"name": self.name(label + " Floor"), "position": [cx, cy], "components": [
            {"type": "TiledFloor", "sprite": "room_floor", "size": [sx + 0.02, sy + 0.02], "spacing": [sx, sy],
             "columns": cols, "rows": rows, "origin": [-w / 2.0 + sx / 2.0, -h / 2.0 + sy / 2.0],
             "sortingLayer": 0, "sortingOrder": 0, "color": self.floor_color}]})

    def box(self, label, cx, cy, w, h, west_y=None, east_y=None):
        """The walls of a w x h box centred on (cx, cy), with a doorway at height west_y in the west
        wall and at east_y in the east wall (None: no doorway)."""
        half_w, half_h = w / 2.0, h / 2.0
        self.ymin, self.ymax = min(self.ymin, cy - half_h - 1), max(self.ymax, cy + half_h + 1)
        g = self.geometry
        c = self.wall_color
        g.append(wall(self.name(label + " North"), cx, cy + half_h + 0.5, w + 2, 1, c))
        g.append(wall(self.name(label + " South"), cx, cy - half_h - 0.5, w + 2, 1, c))
        for side, sx, gap in (("West", cx - half_w - 0.5, west_y), ("East", cx + half_w + 0.5, east_y)):
            if gap is None:
                g.append(wall(self.name("%s %s" % (label, side)), sx, cy, 1, h, c))
                continue
            top, bottom = cy + half_h, cy - half_h
            upper = top - (gap + DOOR_GAP / 2.0)
            lower = (gap - DOOR_GAP / 2.0) - bottom
            assert upper >= 1 and lower >= 1, "%s: the %s doorway leaves no wall beside it" % (label, side)
            g.append(wall(self.name("%s %s Upper" % (label, side)), sx, top - upper / 2.0, 1, upper, c))
            g.append(wall(self.name("%s %s Lower" % (label, side)), sx, bottom + lower / 2.0, 1, lower, c))

    def corridor(self, length=CORRIDOR):
        cx, y = self.x + length / 2.0, self.line
        c = self.wall_color
        self.geometry.append(wall(self.name("Corridor %g North" % cx), cx, y + DOOR_GAP / 2.0 + 0.5, length, 1, c))
        self.geometry.append(wall(self.name("Corridor %g South" % cx), cx, y - DOOR_GAP / 2.0 - 0.5, length, 1, c))
        # The floor runs on through the doorways at both ends.
        self.floor("Corridor %g" % cx, cx, y, length + 2, DOOR_GAP)
        self.x += length + 1  # one for the wall of the next piece
        return cx

    def hall(self, w, h, label="Start Hall", props=None):
        cx, cy = self.x + w / 2.0, self.line
        self.box(label, cx, cy, w, h, east_y=cy)
        for p in flat(props):
            p["position"] = [cx + p["position"][0], cy + p["position"][1]]
            self.objects.append(p)
        self.floor(label, cx, cy, w, h)
        self.x += w + 1
        return cx, cy

    def room(self, label, w, h, enemies, dy=0, out=0, last=False, boss=None, props=None):
        """A room w x h whose centre lies dy above the doorway it is entered by, left by a doorway
        `out` above its centre: `enemies` is a list of (template, x, y[, set]) and `props` of scene
        objects, both placed relative to the centre; a boss room takes `boss`, the boss object's
        name. Returns the centre."""
        cx, cy = self.x + w / 2.0, self.line + dy
        entrance_y, exit_y = self.line, cy + out
        self.box(label, cx, cy, w, h, west_y=entrance_y, east_y=None if last else exit_y)
        room_name = self.name(label)
        backdrop = self.name(label + " Backdrop")
        entrance = self.name(label + " Entrance")
        exit_ = self.name(label + " Exit")
        self.floor(label, cx, cy, w, h)
        self.objects.append(sprite(backdrop, cx, cy, "room_backdrop", (w, h), BACKDROP_WAITING, order=-1))
        self.geometry.append(wall(entrance, cx - w / 2.0 - 0.5, entrance_y, 1, DOOR_GAP, BARRIER_COLOR,
                                  active=False))
        if not last:
            self.geometry.append(wall(exit_, cx + w / 2.0 + 0.5, exit_y, 1, DOOR_GAP, BARRIER_COLOR))
        slots = []
        for e in enemies:
            extra = e[3] if len(e) > 3 else None
            assert abs(e[1]) < w / 2.0 - 0.5 and abs(e[2]) < h / 2.0 - 0.5, "%s: an enemy outside" % label
            slots.append({"ref": self.enemy(e[0], cx + e[1], cy + e[2], extra)})
        assert len(slots) <= 16, "%s: more than 16 enemies" % label
        minus = 16 - len(slots)
        slots += [None] * minus
        for p in flat(props):
            p["position"] = [cx + p["position"][0], cy + p["position"][1]]
            self.objects.append(p)
        # The trigger covers the room but its doorways: the entrance closes behind the player.
        area = {"type": "BoxCollider", "size": [w - 3, h - 3], "isTrigger": True}
        light = {"type": "SpriteRenderer", "sprite": "particle_soft", "sortingLayer": 0, "sortingOrder": 1,
                 "color": "#FFC83A", "size": [5, 5]}
        if boss:
            script = {"type": "RoomBossScript", "effekSpawn": {"template": "SpawnEffect"},
                      "enemyBoss": {"ref": boss}, "enemy": slots, "wall1": {"ref": "Walls/" + entrance},
                      "background": {"ref": backdrop}, "minus": 0,
                      "changeScenePlace": {"ref": self.name("Zone")}}
        else:
            script = {"type": "TurnOnEnemy", "effekSpawn": {"template": "SpawnEffect"}, "enemy": slots,
                      "wall1": {"ref": "Walls/" + entrance},
                      "wall2": {"ref": "Walls/" + exit_} if not last else None,
                      "background": {"ref": backdrop}, "minus": minus,
                      "changePlace": {"ref": self.name("Zone")} if last else None}
        self.rooms.append({"name": room_name, "position": [cx, cy], "components": [area, light, script]})
        if last:
            self.zone(cx + w / 2.0 - 4, cy)
        self.x += w + 1
        self.line = exit_y
        return cx, cy

    def zone(self, x, y):
        self.objects.append({
            "name": self.name("Zone"), "active": False, "position": [x, y],
            "components": [
                {"type": "BoxCollider", "size": [4, 4], "isTrigger": True},
                {"type": "SpriteRenderer", "sprite": "ui_white", "sortingLayer": 0, "sortingOrder": 2,
                 "color": "#3AE0FF60", "size": [4, 4]},
                {"type": "ZoneChangeScene", "lvlLoader": {"ref": "Level Loader"}}],
            "children": [{"name": "Label", "position": [0, 2.6],
                          "components": [{"type": "TextMesh", "text": "SPACE", "fontSize": 8,
                                          "bold": True, "sortingLayer": 5, "sortingOrder": 0,
                                          "color": "#3AE0FF"}]}]})

    def scene(self, start):
        width = self.x + 4
        objects = [
            {"template": "GameCamera", "set": {".": {"FollowCamera": {"target": {"ref": "Player"}}}}},
            {"template": "AudioCatalogue"},
            {"template": "EventSystem"},
            {"template": "RunState", "set": {
                "Controls/Buttons/BtnUlt": {"Button": {"onClick": [
                    {"target": {"ref": "Player"}, "operation": "shooting.UltWp"}]}},
                "Controls/Buttons/BtnSkill": {"Button": {"onClick": [
                    {"target": {"ref": "Player"}, "operation": "shooting.PressSkill"}]}}}},
            {"template": "Player", "position": list(start), "set": {".": {"Player": {
                "joystick": {"ref": "Run State/Controls/Move Stick"},
                "joystickFire": {"ref": "Run State/Controls/Fire Stick"},
                "GOJoystickMove": {"ref": "Run State/Controls/Move Stick/Active"},
                "GOJoystickMove2": {"ref": "Run State/Controls/Move Stick/Idle"},
                "GOJoystickFire": {"ref": "Run State/Controls/Buttons/Fire Icons/Icon Active"},
                "GOJoystickFire2": {"ref": "Run State/Controls/Buttons/Fire Icons/Icon Idle"},
                "healthBar": {"ref": "Run State/Health"}}}}},
            {"name": "Game Managers", "components": [{"type": "GameManagers"}]},
            {"template": "Ads"},
            {"template": "PauseMenu", "set": {".": {"PauseMenu": {
                "joystickMenuUI": {"ref": "Run State/Controls"}, "player": {"ref": "Player"}}}}},
            {"name": "Floors", "children": self.floors},
            {"name": "Walls", "children": self.geometry},
        ] + self.objects + [
            {"name": "Rooms", "children": self.rooms},
            {"name": "Path Grid", "position": [width / 2.0 - 2, (self.ymin + self.ymax) / 2.0],
             "components": [{"type": "PathGrid", "width": int(width) + 4,
                             "height": int(self.ymax - self.ymin) + 8, "cellSize": 1,
                             "searchesPerFrame": 4, "refreshInterval": 1}]},
            {"name": "Level Loader", "components": [
                {"type": "LevelLoader", "transition": {"ref": "Transition/Fade"}, "transitionTime": 1,
                 "indexScene": self.next_scene}]},
            {"name": "Transition", "components": [
                {"type": "Canvas", "renderMode": "overlay", "referenceResolution": [1920, 1080],
                 "scaleMode": "match", "sortingOrder": 30}],
             "children": [{"name": "Fade", "components": [
                 {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                 {"type": "Image", "sprite": "ui_white", "color": "#000000", "preserveAspect": False,
                  "raycastTarget": False},
                 {"type": "Animator", "playOnStart": "End", "states": [
                     {"trigger": "End", "duration": 0.8, "animateAlpha": True, "alphaFrom": 1, "alphaTo": 0},
                     {"trigger": "Start", "duration": 1, "animateAlpha": True, "alphaFrom": 0,
                      "alphaTo": 1}]}]}]},
        ]
        return {"objects": objects}


# Level enemies are sturdier than the arena's: a room is a fight, not a volley.
PICKUP_TYPES = {"HealthPickup": "health", "WeaponPickupBlue": "WeaponPickUp", "WeaponPickupPink": "WeaponPickUp",
                "WeaponPickupFlame": "WeaponPickUp", "SkillPickupDash": "TakeSkillDash",
                "SkillPickupKebal": "TakeSkillDash"}


def pickup(template, x, y):
    """A pickup placed by hand: it stays however far the player goes."""
    return {"template": template, "position": [x, y],
            "set": {".": {PICKUP_TYPES[template]: {"goneRange": 10000}}}}


def ranged(x, y, health=160):
    return ("EnemyRanged", x, y, {"Enemy": {"Enemy": {"maxHealth": health}}})


def drill(x, y, health=200):
    return ("EnemyDrill", x, y, {"Enemy2": {"Enemy2": {"maxHealth": health}}})


def crawler(x, y, health=100, reach=14):
    """A crawler that lurks until the player comes within `reach`: a room's crawlers come a few at
    a time, not as one swarm quicker than the player; their bites are lighter than the arena's,
    for they come in packs."""
    return ("EnemyCrawler", x, y, {".": {"EnemyPatchfinder": {"maxHealth": health, "mengejarPadaJarak": reach}},
                                   "Bite": {"EnemyBite": {"damage": 6, "biteInterval": 0.8}}})


def key_setup(level, keys, doors_x):
    """Three keys, each (its room's centre, its offset from there): a key puts the player back at
    its room's centre. Three doors in a row across the corridor now ending at level.x, at
    doors_x."""
    manager = {"type": "keyManager", "key": [], "pintu": []}
    for i, ((cx, cy), (kx, ky)) in enumerate(keys):
        spot = level.name("Key %d Spot" % (i + 1))
        level.objects.append({"name": spot, "position": [cx, cy]})
        kname = level.name("Key %d" % (i + 1))
        level.objects.append({"name": kname, "position": [cx + kx, cy + ky], "components": [
            {"type": "CircleCollider", "radius": 0.7, "isTrigger": True},
            {"type": "SpriteRenderer", "sprite": "key", "sortingLayer": 1, "sortingOrder": 2, "size": [1.4, 1.4]},
            {"type": "Key", "centerPlace": {"ref": spot}}],
            "children": [{"name": "Glow", "components": [
                {"type": "SpriteRenderer", "sprite": "particle_soft", "sortingLayer": 1, "sortingOrder": 1,
                 "color": "#FFC83A90", "size": [3, 3]}]}]})
        dname = level.name("Door %d" % (i + 1))
        # The door sprite lies across the corridor: turned a quarter, it spans the doorway.
        door = wall(dname, doors_x[i], level.line, DOOR_GAP, 1, "#FFFFFF", sprite="door")
        door["rotation"] = 90
        level.geometry.append(door)
        manager["key"].append({"ref": kname})
        manager["pintu"].append({"ref": "Walls/" + dname})
    level.objects.append({"name": level.name("Key Manager"), "components": [manager]})


def obstacle(x, y, w=2, h=2):
    return {"name": "Rock %g %g" % (x, y), "tag": "Wall", "layer": 13, "position": [x, y],
            "components": [{"type": "BoxCollider", "size": [w, h]},
                           {"type": "SpriteRenderer", "sprite": "obstacle_rock", "sortingLayer": 1,
                            "sortingOrder": 1, "size": [w, h]}]}


def patrol_lava(label, x, y, reach_x, reach_y):
    """A lava pool that patrols a box reach_x by reach_y each way around (x, y), walking to random
    spots in it: its spot and itself, as props of a room."""
    spot = label + " Spot"
    return [{"name": spot, "position": [x, y]}, {
        "name": label, "tag": "Lava", "layer": 14, "position": [x, y],
        "components": [
            {"type": "Body", "bodyType": "kinematic"},
            {"type": "BoxCollider", "isTrigger": True, "size": [2.4, 2.4]},
            {"type": "Lava", "hitEffect": {"template": "HitEffect"}, "lavaDamage": 1},
            {"type": "SpriteRenderer", "sprite": "lava", "sortingLayer": 1, "sortingOrder": 0, "size": [2.6, 2.6]},
            {"type": "EnemyPatrol", "speed": 1.6, "startWaitTime": 1.5, "moveSpot": {"ref": spot},
             "minX": reach_x, "maxX": reach_x, "minY": reach_y, "maxY": reach_y}]}]


# Pools keep four units from a room's walls (a patrolling one over the whole of its box): a lane
# between lava and a wall is where enemies pin a player.
def lava(x, y):
    return {"template": "LavaPool", "position": [x, y]}


def level1():
    """The keep: grey-blue flagstones. Seven rooms; the first three hold the keys, whose doors bar
    the corridor after the third."""
    L = Level(1, 2, "#7F93B4E0", "#8C93A6")
    L.hall(12, 12, props=[pickup("SkillPickupDash", 2, 3), pickup("WeaponPickupBlue", 2, -3)])
    L.corridor()
    # An antechamber: a first handful.
    r1 = L.room("Room 1", 22, 16, [ranged(5, 4), ranged(5, -4), ranged(8, 0), drill(3, 5), drill(3, -5)],
                props=[pickup("WeaponPickupBlue", -7, 5), pickup("HealthPickup", -7, -5)])
    L.corridor()
    # A hall of pillars to duck behind, entered high.
    r2 = L.room("Room 2", 28, 20, [drill(8, 6), drill(8, -6), ranged(10, 2), ranged(10, -2), ranged(2, 8),
                                    ranged(2, -8), drill(5, 0)], dy=-4, out=4,
                props=[obstacle(-4, 4), obstacle(-4, -4), obstacle(4, 4), obstacle(4, -4),
                       pickup("WeaponPickupBlue", -10, 6), pickup("HealthPickup", -10, -6), pickup("HealthPickup", 0, 0)])
    L.corridor()
    # A long gallery: gunners behind cover at its far end, drills in between.
    r3 = L.room("Room 3", 38, 14, [ranged(15, 4), ranged(15, -4), ranged(16, 0), ranged(10, 5), ranged(10, -5),
                                    drill(5, 0), drill(3, 4), drill(3, -4)],
                props=[obstacle(7, 3.5, 1, 3), obstacle(7, -3.5, 1, 3), obstacle(-6, 0, 4, 1),
                       pickup("HealthPickup", -14, 5), pickup("HealthPickup", -14, -5), pickup("WeaponPickupBlue", 0, 5)])
    # The three doors bar the way on to the rest of the keep.
    L.corridor(12)
    key_setup(L, [(r1, (8, 5)), (r2, (10, -7)), (r3, (17, -5))], [L.x - 10, L.x - 7, L.x - 4])
    # The guard room: an open pit where drills charge from both sides, entered low.
    L.room("Guard Room", 26, 24, [drill(6, 8), drill(6, -8), drill(10, 0), drill(3, 4), drill(3, -4),
                                   ranged(11, 8), ranged(11, -8), ranged(0, 9), ranged(0, -9)], dy=5, out=-5,
           props=[pickup("HealthPickup", -9, 8), pickup("HealthPickup", -9, -8), pickup("WeaponPickupBlue", 0, 0)])
    L.corridor()
    # The barracks: rows of bunks to fight along.
    L.room("Barracks", 32, 18, [ranged(8, 6), ranged(8, -6), ranged(13, 0), ranged(4, 0), drill(12, 6),
                                 drill(12, -6), drill(8, 0), ranged(13, 7), ranged(13, -7), drill(2, 7)],
           props=[obstacle(-3, 3.5, 6, 1), obstacle(-3, -3.5, 6, 1), obstacle(6, 3.5, 6, 1), obstacle(6, -3.5, 6, 1),
                  pickup("HealthPickup", -12, 6), pickup("HealthPickup", -12, -6), pickup("HealthPickup", -12, 0)])
    L.corridor()
    # The armoury: racks down the middle, gunners and drills on both sides of them.
    L.room("Armoury", 30, 22, [ranged(9, 7), ranged(9, -7), ranged(13, 3), ranged(13, -3), drill(6, 0),
                                drill(11, 8), drill(11, -8), ranged(3, 8), ranged(3, -8), drill(13, 0)], dy=-3, out=3,
           props=[obstacle(0, 0, 1, 6), obstacle(7, 3, 4, 1), obstacle(7, -3, 4, 1),
                  pickup("HealthPickup", -11, 8), pickup("HealthPickup", -11, -8), pickup("HealthPickup", -11, 0),
                  pickup("WeaponPickupBlue", -6, 0)])
    L.corridor()
    # The keep's hall.
    L.room("Room 4", 32, 24, [ranged(6, 7), ranged(6, -7), ranged(10, 0), drill(11, 8), drill(11, -8),
                               drill(4, 0), ranged(13, 4), ranged(13, -4), ranged(8, 10), ranged(8, -10),
                               drill(14, 0), drill(2, 8)], last=True,
           props=[obstacle(0, 5), obstacle(0, -5), pickup("HealthPickup", -12, 8), pickup("HealthPickup", -12, -8),
                  pickup("HealthPickup", -12, 0), pickup("WeaponPickupBlue", -8, 4)])
    return L.scene((6, 0))


def level2():
    """The lava fields: scorched ochre stone. Rooms among lava and rocks, crawlers that find their way
    round them along the path grid, and pools that patrol."""
    L = Level(2, 3, "#B88058E0", "#8E7468")
    L.hall(12, 12, props=[pickup("WeaponPickupBlue", 2, 3), pickup("SkillPickupKebal", 2, -3)])
    L.corridor()
    L.room("Room 1", 26, 18, [crawler(8, 5), crawler(8, -5), ranged(10, 0), drill(4, 6), ranged(11, 6)],
           props=[obstacle(-2, 3), obstacle(-2, -3), lava(4, 5), lava(6, -4), pickup("HealthPickup", -8, -5),
                  pickup("HealthPickup", -8, 5)])
    L.corridor()
    L.room("Room 2", 30, 20, [crawler(12, -4), ranged(5, 6), ranged(5, -6), drill(12, 5), crawler(9, -7),
                               crawler(11, 0), ranged(12, 7)], dy=-3, out=5,
           props=[obstacle(0, 7), obstacle(0, -7), lava(-6, 5), lava(-6, -5), lava(7, -5),
                  patrol_lava("Room 2 Patrol", 8, 0, 2, 5),
                  pickup("HealthPickup", -10, 0), pickup("WeaponPickupPink", 4, 0)])
    L.corridor()
    # A warren of rocks: the crawlers come round them.
    L.room("Room 3", 30, 22, [crawler(6, 7), crawler(10, -3), crawler(3, -7), crawler(12, 8),
                               ranged(13, 0), ranged(12, -8), drill(8, 0)], dy=2,
           props=[obstacle(-6, 3, 2, 4), obstacle(-6, -4, 2, 4), obstacle(0, 6, 4, 2), obstacle(0, -6, 4, 2),
                  obstacle(0, 0, 2, 2), obstacle(6, 4, 2, 4), obstacle(6, -4, 2, 4),
                  pickup("HealthPickup", -12, 8), pickup("HealthPickup", -12, -8), pickup("HealthPickup", -12, 0)])
    L.corridor()
    # Four pools round the middle, and a pool that walks between them.
    L.room("Room 4", 28, 22, [ranged(9, 7), ranged(9, -7), crawler(10, 0), crawler(4, 8), crawler(4, -8),
                               ranged(12, 4), drill(12, -4), ranged(0, 0)], out=-4,
           props=[lava(-3, 4), lava(-3, -4), lava(3, 4), lava(3, -4), obstacle(6, 0, 2, 2),
                  patrol_lava("Room 4 Patrol", 0, 0, 6, 1),
                  pickup("HealthPickup", -11, 8), pickup("HealthPickup", -11, -8), pickup("WeaponPickupPink", -10, 0)])
    L.corridor()
    # The crossing: two pools walk across the floor between rock walls.
    L.room("Room 5", 32, 22, [crawler(6, 6), crawler(10, -3), ranged(10, 4), ranged(6, -7), drill(12, 7),
                               crawler(12, -7), ranged(13, 0), ranged(8, -8)], dy=4,
           props=[obstacle(-4, 4, 6, 2), obstacle(-4, -4, 6, 2), lava(2, 5), lava(-10, 5), lava(-10, -5),
                  patrol_lava("Room 5 Patrol North", 5, 5, 5, 1), patrol_lava("Room 5 Patrol South", 5, -5, 5, 1),
                  pickup("HealthPickup", -12, 0), pickup("HealthPickup", 8, -9), pickup("HealthPickup", 8, 9)])
    L.corridor()
    # The caldera: the last fight, round a lake of lava.
    L.room("Room 6", 34, 24, [crawler(8, 8), crawler(8, -8), crawler(14, 4), crawler(14, -4), ranged(12, 9),
                               ranged(12, -9), ranged(15, 0), drill(4, 9), drill(4, -9), crawler(2, 0)], last=True,
           props=[lava(0, 2), lava(0, -2), lava(3, 0), lava(-3, 0), obstacle(9, 3), obstacle(9, -3),
                  patrol_lava("Room 6 Patrol", 7, 0, 1, 6),
                  pickup("HealthPickup", -14, 9), pickup("HealthPickup", -14, -9), pickup("HealthPickup", -14, 0),
                  pickup("WeaponPickupPink", -10, 5)])
    return L.scene((6, 0))


def boss_object(L, x, y):
    name = L.name("Boss")
    parts = []
    for i, (px, py) in enumerate([(-2.2, 0), (0, 0.6), (2.2, 0)]):
        part = "Part %d" % (i + 1)
        parts.append({
            "name": part, "tag": "Boss", "layer": 9, "position": [px, py],
            "components": [
                {"type": "BossBodyHealth", "maxHealth": 900, "deathEffect": {"template": "DeathEffect"},
                 "healthBar": {"ref": name + "/" + part + "/Health Bar"}, "textDamage2": {"template": "DamageText"}},
                {"type": "CircleCollider", "radius": 1.1},
                {"type": "SpriteRenderer", "sprite": "enemy_drill", "sortingLayer": 2, "sortingOrder": 4,
                 "color": "#FF6A4A" if i != 1 else "#FFB03A", "size": [2.4, 2.4]}],
            "children": [
                {"name": "Spike", "position": [0, -1.4], "rotation": 180, "components": [
                    {"type": "CircleCollider", "radius": 0.5, "isTrigger": True},
                    {"type": "SpriteRenderer", "sprite": "drill", "sortingLayer": 2, "sortingOrder": 5,
                     "color": "#FFD0C0", "size": [0.9, 0.9]},
                    {"type": "TembakDanTusukanBoss", "hitEffek": {"template": "EnemyHitEffect"}, "damage": 20}]},
                {"name": "Health Bar", "scale": 0.012, "components": [
                    {"type": "UiRect", "size": [160, 22], "pivot": [0.5, -5]},
                    {"type": "Canvas", "renderMode": "world", "referenceResolution": [160, 22],
                     "sortingLayer": 5, "sortingOrder": 0},
                    {"type": "Image", "sprite": "bar_bg", "preserveAspect": False},
                    {"type": "Slider", "minValue": 0, "maxValue": 900, "value": 900,
                     "fillRect": {"ref": name + "/" + part + "/Health Bar/Fill"}},
                    {"type": "HealthBar", "slider": {"ref": name + "/" + part + "/Health Bar"},
                     "fill": {"ref": name + "/" + part + "/Health Bar/Fill"},
                     "gradient": [[0, "#FF3B30"], [0.5, "#FFC933"], [1, "#4CFF72"]]}],
                 "children": [{"name": "Fill", "components": [
                     {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                      "anchoredPosition": [0, 0], "size": [0, -4]},
                     {"type": "Image", "sprite": "bar_fill", "color": "#FFFFFF", "preserveAspect": False}]}]}]})
    points = []
    for i, rot in enumerate([45, 135, 225, 315]):
        points.append({"name": "Fire Point %d" % (i + 1), "rotation": rot})
    boss = {"name": name, "active": False, "position": [x, y],
            "components": [
                {"type": "BossHealth", "bodyBoss": [{"ref": name + "/Part %d" % i} for i in (1, 2, 3)]},
                {"type": "BossShooting", "kecepatanPeluru": 7, "fireRate": 0.8,
                 "titikMenembak1": {"ref": name + "/Fire Point 1"}, "titikMenembak2": {"ref": name + "/Fire Point 2"},
                 "titikMenembak3": {"ref": name + "/Fire Point 3"}, "titikMenembak4": {"ref": name + "/Fire Point 4"},
                 "bulletPrefab": {"template": "BossBullet"}}],
            "children": parts + points}
    L.objects.append(boss)
    return name


def level3():
    """The sanctum: violet stone. Four rooms lead to the boss room, with its two waves and the
    three-part boss."""
    L = Level(3, ARENA_SCENE, "#9078B0E0", "#8C7FA0")
    L.hall(12, 12, props=[pickup("WeaponPickupBlue", 2, 3), pickup("SkillPickupDash", 2, -3)])
    L.corridor()
    L.room("Room 1", 24, 16, [ranged(6, 5), ranged(6, -5), drill(9, 0), crawler(3, 0), ranged(9, 5), drill(4, -5)],
           props=[pickup("HealthPickup", -8, 5), pickup("WeaponPickupBlue", -8, -5)])
    L.corridor()
    L.room("Room 2", 28, 18, [drill(7, 6), drill(7, -6), ranged(10, 3), ranged(10, -3), crawler(4, 5),
                               crawler(4, -5), ranged(12, 0)], dy=3, out=-3,
           props=[obstacle(-3, 3, 2, 2), obstacle(-3, -3, 2, 2), pickup("HealthPickup", -10, 6),
                  pickup("HealthPickup", -10, -6), pickup("WeaponPickupBlue", -10, 0)])
    L.corridor()
    # A cloister: a square of pillars round a pool of lava.
    L.room("Room 3", 30, 22, [ranged(6, 8), ranged(6, -8), drill(11, 4), drill(11, -4), crawler(12, 0),
                               ranged(3, 0), crawler(4, 7), crawler(4, -7)], dy=-3,
           props=[obstacle(-2, 4), obstacle(-2, -4), obstacle(6, 4), obstacle(6, -4), lava(2, 0),
                  pickup("HealthPickup", -11, 8), pickup("HealthPickup", -11, -8), pickup("WeaponPickupBlue", -11, 0)])
    L.corridor()
    # The ante-room of the boss: gunners on a gallery.
    L.room("Room 4", 30, 20, [ranged(8, 7), ranged(8, -7), ranged(13, 3), ranged(13, -3), drill(10, 0),
                               drill(4, 7), drill(4, -7), crawler(12, 8), crawler(12, -8)], out=3,
           props=[obstacle(2, 0, 1, 6), obstacle(9, 4, 4, 1), obstacle(9, -4, 4, 1),
                  pickup("HealthPickup", -12, 7), pickup("HealthPickup", -12, -7), pickup("HealthPickup", -12, 0)])
    L.corridor()
    # The crypt: low rows of tombs, crawlers among them.
    L.room("Room 5", 32, 22, [crawler(8, 8), crawler(8, -8), ranged(12, 5), ranged(12, -5), drill(6, 0),
                               drill(13, 0), ranged(3, 8), ranged(3, -8), crawler(14, 8)], dy=-3,
           props=[obstacle(-2, 4, 4, 1), obstacle(-2, -4, 4, 1), obstacle(6, 4, 4, 1), obstacle(6, -4, 4, 1),
                  pickup("HealthPickup", -12, 7), pickup("HealthPickup", -12, -7), pickup("HealthPickup", -12, 0),
                  pickup("WeaponPickupBlue", -8, 0)])
    L.corridor()
    w = 36
    cx = L.x + w / 2.0
    boss = boss_object(L, cx + 6, L.line)
    first = [ranged(4, 9), ranged(4, -9), ranged(8, 5), ranged(8, -5), drill(12, 9), drill(12, -9),
             crawler(10, 0), crawler(14, 3), crawler(14, -3), drill(6, 0)]
    second = [ranged(-4, 9), ranged(-4, -9), drill(12, 6), drill(12, -6), crawler(2, 7), crawler(2, -7)]
    L.room("Boss Room", w, 24, first + second, last=True, boss=boss,
           props=[obstacle(-6, 5), obstacle(-6, -5), pickup("HealthPickup", -15, 9), pickup("HealthPickup", -15, -9),
                  pickup("HealthPickup", 0, 10), pickup("HealthPickup", 0, -10), pickup("WeaponPickupBlue", -15, 0),
                  pickup("WeaponPickupBlue", -9, 0), pickup("HealthPickup", -9, 9), pickup("HealthPickup", -9, -9)])
    return L.scene((6, 0))


def main():
    for i, make in enumerate((level1, level2, level3), start=1):
        path = os.path.join(SCENES, "level%d.json" % i)
        with open(path, "w") as f:
            json.dump(make(), f, indent=1)
            f.write("\n")
        print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main()
