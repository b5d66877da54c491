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
WALL_COLOR = "#8A8290"
DOOR_GAP = 4          # width of the doorways between rooms
CORRIDOR = 6          # length of the corridors between rooms


def wall(name, x, y, w, h, color=WALL_COLOR, active=True, sprite="wall"):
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


class Level:
    def __init__(self, number, next_scene, floor_color):
        self.number = number
        self.next_scene = next_scene
        self.floor_color = floor_color
        self.objects = []      # top-level scene objects
        self.geometry = []     # children of "Walls"
        self.rooms = []        # children of "Rooms"
        self.enemy_count = 0
        self.x = 0             # west edge of the next piece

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

    def box(self, label, cx, w, h, west_gap=True, east_gap=True):
        """The walls of a box centred on (cx, 0): doorways in the west and east walls."""
        half_w, half_h = w / 2.0, h / 2.0
        g = self.geometry
        g.append(wall(self.name(label + " North"), cx, half_h + 0.5, w + 2, 1))
        g.append(wall(self.name(label + " South"), cx, -half_h - 0.5, w + 2, 1))
        for side, sx, gap in (("West", cx - half_w - 0.5, west_gap), ("East", cx + half_w + 0.5, east_gap)):
            if gap:
                seg = (h - DOOR_GAP) / 2.0
                g.append(wall(self.name("%s %s Upper" % (label, side)), sx, DOOR_GAP / 2.0 + seg / 2.0, 1, seg))
                g.append(wall(self.name("%s %s Lower" % (label, side)), sx, -DOOR_GAP / 2.0 - seg / 2.0, 1, seg))
            else:
                g.append(wall(self.name("%s %s" % (label, side)), sx, 0, 1, h))

    def corridor(self, length=CORRIDOR):
        cx = self.x + length / 2.0
        self.geometry.append(wall(self.name("Corridor %g North" % cx), cx, DOOR_GAP / 2.0 + 0.5, length, 1))
        self.geometry.append(wall(self.name("Corridor %g South" % cx), cx, -DOOR_GAP / 2.0 - 0.5, length, 1))
        self.objects.append(sprite(self.name("Corridor %g Floor" % cx), cx, 0, "floor_tile",
                                   (length + 1, DOOR_GAP), self.floor_color))
        self.x += length + 1  # one for the wall of the next piece
        return cx

    def hall(self, w, h, label="Start Hall", props=None):
        cx = self.x + w / 2.0
        self.box(label, cx, w, h, west_gap=False)
        for p in props or []:
            p["position"] = [cx + p["position"][0], p["position"][1]]
            self.objects.append(p)
        self.objects.append(sprite(self.name(label + " Floor"), cx, 0, "floor_tile", (w, h), self.floor_color))
        self.x += w + 1
        return cx

    def room(self, label, w, h, enemies, last=False, boss=None, props=None):
        """A room: `enemies` is a list of (template, x offset, y offset[, set]); a boss room
        takes `boss` = (boss object name, second wave start index)."""
        cx = self.x + w / 2.0
        self.box(label, cx, w, h, east_gap=not last)
        room_name = self.name(label)
        backdrop = self.name(label + " Backdrop")
        entrance = self.name(label + " Entrance")
        exit_ = self.name(label + " Exit")
        self.objects.append(sprite(backdrop, cx, 0, "floor_tile", (w, h), "#FFFFFF"))
        self.geometry.append(wall(entrance, cx - w / 2.0 - 0.5, 0, 1, DOOR_GAP, "#D04A3A", active=False))
        if not last:
            self.geometry.append(wall(exit_, cx + w / 2.0 + 0.5, 0, 1, DOOR_GAP, "#D04A3A"))
        slots = []
        for e in enemies:
            extra = e[3] if len(e) > 3 else None
            slots.append({"ref": self.enemy(e[0], cx + e[1], e[2], extra)})
        minus = 16 - len(slots)
        slots += [None] * minus
        for p in props or []:
            p["position"] = [cx + p["position"][0], p["position"][1]]
            self.objects.append(p)
        # The trigger covers the room but its doorways: the entrance closes behind the player.
        area = {"type": "BoxCollider", "size": [w - 3, h - 3], "isTrigger": True}
        light = {"type": "SpriteRenderer", "sprite": "particle_soft", "sortingLayer": 0, "sortingOrder": 1,
                 "color": "#FFC83A", "size": [3, 3]}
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
        self.rooms.append({"name": room_name, "position": [cx, 0], "components": [area, light, script]})
        if last:
            self.zone(cx + w / 2.0 - 4, 0)
        self.x += w + 1
        return cx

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
            {"name": "Walls", "children": self.geometry},
        ] + self.objects + [
            {"name": "Rooms", "children": self.rooms},
            {"name": "Path Grid", "position": [width / 2.0 - 2, 0],
             "components": [{"type": "PathGrid", "width": int(width) + 4, "height": 48, "cellSize": 1,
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


def crawler(x, y, health=120):
    return ("EnemyCrawler", x, y, {".": {"EnemyPatchfinder": {"maxHealth": health}}})


def key_setup(level, keys, doors_x):
    """Three keys (position, the room centre it puts the player back at) and three doors in a
    row across the corridor at doors_x."""
    manager = {"type": "keyManager", "key": [], "pintu": []}
    for i, (kx, ky, cx) in enumerate(keys):
        spot = level.name("Key %d Spot" % (i + 1))
        level.objects.append({"name": spot, "position": [cx, 0]})
        kname = level.name("Key %d" % (i + 1))
        level.objects.append({"name": kname, "position": [kx, ky], "components": [
            {"type": "CircleCollider", "radius": 0.7, "isTrigger": True},
            {"type": "SpriteRenderer", "sprite": "key", "sortingLayer": 1, "sortingOrder": 2, "size": [1.4, 1.4]},
            {"type": "Key", "centerPlace": {"ref": spot}}],
            "children": [{"name": "Glow", "components": [
                {"type": "SpriteRenderer", "sprite": "particle_soft", "sortingLayer": 1, "sortingOrder": 1,
                 "color": "#FFC83A90", "size": [3, 3]}]}]})
        dname = level.name("Door %d" % (i + 1))
        # The door sprite lies across the corridor: turned a quarter, it spans the doorway.
        door = wall(dname, doors_x[i], 0, DOOR_GAP, 1, "#FFFFFF", sprite="door")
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


def patrol_lava(level, label, x, y, reach_x, reach_y):
    """A lava pool that patrols a box around (x, y) (absolute), walking to random spots in it."""
    name = level.name(label)
    spot = level.name(label + " Spot")
    level.objects.append({"name": spot, "position": [x, y]})
    level.objects.append({
        "name": name, "tag": "Lava", "layer": 14, "position": [x, y],
        "components": [
            {"type": "Body", "bodyType": "kinematic"},
            {"type": "BoxCollider", "isTrigger": True, "size": [2.4, 2.4]},
            {"type": "Lava", "hitEffect": {"template": "HitEffect"}, "lavaDamage": 1},
            {"type": "SpriteRenderer", "sprite": "lava", "sortingLayer": 1, "sortingOrder": 0, "size": [2.6, 2.6]},
            {"type": "EnemyPatrol", "speed": 1.6, "startWaitTime": 1.5, "moveSpot": {"ref": spot},
             "minX": reach_x, "maxX": reach_x, "minY": reach_y, "maxY": reach_y}]})


def lava(x, y):
    return {"template": "LavaPool", "position": [x, y]}


def level1():
    L = Level(1, 2, "#C8C0B0")
    L.hall(12, 12, props=[pickup("SkillPickupDash", 2, 3), pickup("WeaponPickupBlue", 2, -3)])
    L.corridor()
    r1 = L.room("Room 1", 24, 16, [ranged(6, 5), ranged(6, -5), ranged(9, 0), drill(3, 0)],
                props=[pickup("WeaponPickupBlue", -8, 5), pickup("HealthPickup", -8, -5)])
    L.corridor()
    r2 = L.room("Room 2", 26, 18, [drill(8, 6), drill(8, -6), ranged(10, 3), ranged(10, -3), ranged(4, 6),
                                    drill(4, -6)],
                props=[pickup("WeaponPickupBlue", -9, 6), pickup("WeaponPickupBlue", -9, -6),
                       pickup("HealthPickup", 0, 0)])
    L.corridor()
    L.room("Guard Room", 26, 20, [drill(6, 7), drill(6, -7), ranged(9, 4), ranged(9, -4), ranged(12, 0),
                                   drill(3, 0), ranged(4, 7)],
           props=[obstacle(-2, 4), obstacle(-2, -4), pickup("HealthPickup", -9, 0), pickup("WeaponPickupBlue", 0, 7)])
    L.corridor()
    r3 = L.room("Room 3", 28, 18, [ranged(7, 6), ranged(7, -6), drill(10, 0), drill(4, 6), drill(4, -6),
                                    ranged(11, 5), ranged(11, -5)],
                props=[pickup("HealthPickup", -10, 6), pickup("HealthPickup", -10, -6),
                       pickup("WeaponPickupBlue", 0, 0)])
    c = L.corridor(10)
    key_setup(L, [(r1 + 9, 6, r1), (r2 + 10, -7, r2), (r3 + 11, 7, r3)], [c - 3, c, c + 3])
    L.room("Room 4", 30, 20, [ranged(6, 6), ranged(6, -6), ranged(10, 0), drill(11, 7), drill(11, -7),
                               drill(3, 0), ranged(13, 4), ranged(13, -4)], last=True,
           props=[pickup("HealthPickup", -11, 7), pickup("HealthPickup", -11, -7)])
    return L.scene((6, 0))


def level2():
    L = Level(2, 3, "#B8A898")
    L.hall(12, 12, props=[pickup("WeaponPickupBlue", 2, 3), pickup("SkillPickupKebal", 2, -3)])
    L.corridor()
    L.room("Room 1", 26, 18, [crawler(8, 5), crawler(8, -5), ranged(10, 0), drill(4, 6)],
           props=[obstacle(-2, 3), obstacle(-2, -3), lava(4, 5), pickup("HealthPickup", -8, -5)])
    L.corridor()
    patrol_lava(L, "Room 2 Patrol", L.x + 15 + 9, 0, 2, 7)
    L.room("Room 2", 30, 20, [crawler(12, -4), ranged(5, 6), ranged(5, -6), drill(12, 5), crawler(9, -7)],
           props=[obstacle(0, 7, 2, 2), obstacle(0, -7, 2, 2), lava(-6, 5), lava(-6, -5), lava(7, -6), pickup("HealthPickup", -10, 0),
                  pickup("WeaponPickupPink", 4, 0)])
    L.corridor()
    L.room("Room 3", 28, 20, [crawler(6, 6), drill(10, 3), crawler(10, -3), ranged(12, 7), ranged(12, -7),
                               crawler(3, -6)],
           props=[obstacle(-5, 2, 2, 2), obstacle(-5, -2, 2, 2), obstacle(5, 7, 4, 2), obstacle(5, -7, 4, 2),
                  lava(0, 6), lava(0, -6), pickup("HealthPickup", -10, 0), pickup("WeaponPickupPink", 10, 0)])
    r3 = L.x - 29 + 14  # the centre of room 3
    patrol_lava(L, "Room 3 Patrol", r3 + 8, 0, 3, 6)
    L.corridor()
    r4 = L.x + 15
    patrol_lava(L, "Room 4 Patrol North", r4 + 4, 6, 5, 2)
    patrol_lava(L, "Room 4 Patrol South", r4 + 4, -6, 5, 2)
    L.room("Room 4", 30, 20, [crawler(6, 6), crawler(10, -3), ranged(10, 4), ranged(6, -7),
                               drill(12, 7), crawler(12, -7), ranged(13, 0), crawler(4, 0)],
           props=[obstacle(-4, 4, 6, 2), obstacle(-4, -4, 6, 2), lava(2, 6), lava(-10, 6), lava(-10, -6),
                  pickup("HealthPickup", -10, 0), pickup("HealthPickup", 8, -8)],
           last=True)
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
    L = Level(3, ARENA_SCENE, "#A89898")
    L.hall(12, 12, props=[pickup("WeaponPickupBlue", 2, 3), pickup("SkillPickupDash", 2, -3)])
    L.corridor()
    L.room("Room 1", 24, 16, [ranged(6, 5), ranged(6, -5), drill(9, 0), crawler(3, 0), ranged(9, 5)],
           props=[pickup("HealthPickup", -8, 5), pickup("WeaponPickupBlue", -8, -5)])
    L.corridor()
    L.room("Room 2", 28, 18, [drill(7, 6), drill(7, -6), ranged(10, 3), ranged(10, -3), crawler(4, 5),
                               crawler(4, -5)],
           props=[obstacle(-3, 3, 2, 2), obstacle(-3, -3, 2, 2), pickup("HealthPickup", -10, 6),
                  pickup("HealthPickup", -10, -6), pickup("WeaponPickupBlue", -10, 0)])
    L.corridor()
    L.room("Room 3", 28, 20, [ranged(6, 7), ranged(6, -7), drill(10, 4), drill(10, -4), crawler(12, 0),
                               ranged(3, 0), crawler(4, 6)],
           props=[obstacle(0, 4), obstacle(0, -4), lava(8, 0), pickup("HealthPickup", -10, 7),
                  pickup("HealthPickup", -10, -7), pickup("WeaponPickupBlue", -10, 0)])
    L.corridor()
    w = 34
    cx = L.x + w / 2.0
    boss = boss_object(L, cx + 6, 0)
    first = [ranged(4, 8), ranged(4, -8), ranged(8, 5), ranged(8, -5), drill(12, 8), drill(12, -8),
             crawler(10, 0), crawler(14, 3), crawler(14, -3), drill(6, 0)]
    second = [ranged(-4, 8), ranged(-4, -8), drill(12, 6), drill(12, -6), crawler(2, 6), crawler(2, -6)]
    L.room("Boss Room", w, 22, first + second, last=True, boss=boss,
           props=[pickup("HealthPickup", -14, 8), pickup("HealthPickup", -14, -8), pickup("HealthPickup", 0, 9),
                  pickup("HealthPickup", 0, -9), pickup("WeaponPickupBlue", -14, 0), pickup("WeaponPickupBlue", -8, 4),
                  pickup("WeaponPickupBlue", -8, -4)])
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
