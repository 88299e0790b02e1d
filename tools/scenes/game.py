"""The game "Find it", added to every lesson scene: each item's question, cheer, name and answer shown (made by
tools/make-audio from tables/phrases.tsv) and the states a round plays on it; the game button, a
magnifying glass beside Play (a child of Play, so it shows and hides with it); the speaker that
takes its place during a round; the row of five stars; the fanfare."""
from audio import tables

import random

from .parts import (CUE_AT, CX, CY, GAME_AT, INK, MATCH_AT, MIN_BUTTON, PLAY_AT, backing, button, clip_file, key, obj,
                    picture, picture_size, role, shape, sound, text)

# The sound objects below each item, one for each of the game's clip kinds (tables.GAME_CLIP_KINDS).
GAME_CLIPS = (("prompt", "FindItPrompt", "Prompt"), ("cheer", "FindItCheer", "Cheer"), ("name", "FindItName", "Name"),
              ("shown", "FindItShown", "Shown"))
assert tuple(kind for kind, _, _ in GAME_CLIPS) == tables.GAME_CLIP_KINDS
STARS_AT = (300, 70)  # the first star; the row runs right, between Back and the controls
STAR_STEP = 90
GOLD, GOLD_EDGE = "#FFC107", "#B28704"
# An empty slot: a pale star whose edge stands out 3.9:1 or more from every lesson's backdrop.
SLOT, SLOT_EDGE = "#FFFFFFB3", "#7E7394"


def game_item_states(hidden_children):
    """The states a round plays on an item. `hidden_children` are the item's tracks that hide the
    pictures shown only in its sing-along (its example beside it): a state without them would show
    those pictures at rest, over the neighbouring item."""
    states = [
        # Found: a hop up and a bounce back.
        {"name": "Jump", "length": 0.6,
         "clip": {"keys": [key(0.0, "easeOut", y=0.0, scale=1.0, layer=20), key(0.4, "bounce", y=-70.0, scale=1.15),
                           key(1.0, y=0.0, scale=1.0)]}},
        # Tapped for another: a quick shake.
        {"name": "Wiggle", "length": 0.5,
         "clip": {"keys": [key(0.0, rotation=0.0), key(0.2, rotation=12.0), key(0.4, rotation=-12.0),
                           key(0.6, rotation=10.0), key(0.8, rotation=-6.0), key(1.0, rotation=0.0)]}},
        # The help after two misses: a bright, quick pulse in front, until found.
        {"name": "Glow", "length": 0.8, "loop": True,
         "clip": {"keys": [key(0.0, scale=1.0, layer=20), key(0.5, scale=1.22), key(1.0, scale=1.0)]}},
        # Not one of the round's choices: dimmed and a little smaller, still, until the round ends.
        {"name": "Faded", "length": 1.0, "loop": True,
         "clip": {"keys": [key(0.0, scale=0.9, opacity=0.3)]}},
    ]
    if hidden_children:
        for st in states:
            st["clip"]["children"] = hidden_children
    return states


def star_controller():
    """A star of the row: its empty slot (the star's own shape) shows from the start, and its gold
    (the child "Gold") fills it when an item is found."""
    def gold(*keys):
        return {"children": {"Gold": {"keys": list(keys)}}}
    return {"default": "Off", "states": [
        {"name": "Off", "length": 1.0, "loop": True,
         "clip": {"keys": [key(0.0, scale=0.8)], **gold(key(0.0, opacity=0.0))}},
        {"name": "Lit", "length": 0.5,
         "clip": {"keys": [key(0.0, "spring", scale=0.8), key(0.5, scale=1.35), key(1.0, scale=1.0)],
                  **gold(key(0.0, opacity=0.0), key(0.5, opacity=1.0))}},
        {"name": "Dance", "length": 0.6, "loop": True,
         "clip": {"keys": [key(0.0, y=0.0, rotation=0.0), key(0.25, y=-14.0, rotation=14.0), key(0.5, y=0.0, rotation=0.0),
                           key(0.75, y=-14.0, rotation=-14.0), key(1.0, y=0.0, rotation=0.0)],
                  **gold(key(0.0, opacity=1.0))}},
    ]}


def game_item_ids(lesson, rows):
    """The item objects' names of a lesson and their ids in the sound files."""
    if lesson["format"] == "letters":
        return {row["letter"]: row["id"] for row in rows}
    if lesson["format"] == "numbers":
        return {row["value"]: row["id"] for row in rows}
    return {row["name"].capitalize(): row["id"] for row in rows}


def child(o, name):
    return next(c for c in o["children"] if c["name"] == name)


def magnifier(x):
    """The game button: a white disc with a magnifying glass."""
    size = 104
    assert size >= MIN_BUTTON
    ctl = "Lesson/Level/Canvas/Game"
    return obj("Find", [role("FindItButton"), button(ctl, "FindIt", "StartRound"), {"type": "Image"},
                        shape("circle", size, "#FFFFFF", layer=10, outline="#7E57C2", outlineWidth=6)],
               [obj("Lens", [shape("circle", 42, "#E1F5FE", layer=11, outline=INK, outlineWidth=7)], x=-7, y=-7),
                obj("Handle", [shape("roundedRectangle", [30, 11], INK, layer=11, radius=5)], x=17, y=17,
                    rotation=-45.0)], x=x)


def speaker():
    size = 104
    ctl = "Lesson/Level/Canvas/Game"
    # Its button is on only while a question waits for an answer (the round switches it).
    return obj("Speaker", [role("FindItSpeaker"), button(ctl, "FindIt", "RepeatQuestion", enabled=False), {"type": "Image"},
                           shape("circle", size, "#FFFFFF", layer=10, outline="#7E57C2", outlineWidth=6)],
               [obj("Box", [shape("roundedRectangle", [14, 20], INK, layer=11, radius=3)], x=-24),
                # The cone: its tip at the box, opening to the right, toward the waves.
                obj("Cone", [shape("polygon", 40, INK, layer=11, sides=3, radius=3)], x=-10, rotation=90.0),
                obj("Waves", [text("))", 40, INK, layer=11)], x=20, y=-2)],
               x=GAME_AT[0], y=GAME_AT[1], scale=0)


def pair_cards(x):
    """The Match it button: a white disc with two cards leaning together, a pair."""
    size = 104
    assert size >= MIN_BUTTON
    ctl = "Lesson/Level/Canvas/Game"
    return obj("Match", [role("MatchItButton"), button(ctl, "FindIt", "StartMatch"), {"type": "Image"},
                         shape("circle", size, "#FFFFFF", layer=10, outline="#00897B", outlineWidth=6)],
               [obj("Left", [shape("roundedRectangle", [30, 42], "#FF8A65", layer=11, radius=6, outline=INK,
                                   outlineWidth=4)], x=-14, rotation=-12.0),
                obj("Right", [shape("roundedRectangle", [30, 42], "#4FC3F7", layer=11, radius=6, outline=INK,
                                    outlineWidth=4)], x=14, rotation=12.0)], x=x)


def cue_controller():
    """A Match it picture: it comes from the middle of the stage, large, to its place while its
    question is heard, and jumps when its partner is found."""
    middle = {"x": float(CX - CUE_AT[0]), "y": float(CY - CUE_AT[1]), "scale": 3.0, "layer": 30}
    return {"default": "New State", "states": [
        {"name": "New State", "length": 1.0, "loop": True, "clip": {"keys": [key(0.0, scale=1.0)]}},
        {"name": "Ask", "length": 2.2,
         "clip": {"keys": [key(0.0, "spring", x=middle["x"], y=middle["y"], scale=0.5, layer=30),
                           key(0.2, x=middle["x"], y=middle["y"], scale=3.0), key(0.6, "easeInOut", **middle),
                           key(1.0, x=0.0, y=0.0, scale=1.0)]}},
        {"name": "Jump", "length": 0.6,
         "clip": {"keys": [key(0.0, "easeOut", y=0.0, scale=1.0, layer=30), key(0.4, "bounce", y=-30.0, scale=1.3),
                           key(1.0, y=0.0, scale=1.0)]}},
    ]}


def cue(lesson, row, name):
    """The picture Match it shows for an item, or None for one it never asks."""
    partner = tables.match_partner(lesson, row)
    if not partner:
        return None
    what, value = partner
    card = backing(116, 116)
    card["layer"] = 12
    if what == "letter":
        face = [card, text(value, 84, INK, layer=13)]
    else:
        face = [card, picture(f"pictures/things/{value}.png", picture_size(value, 96), layer=13)]
    return obj(name, [], [obj("Picture", [{"type": "Animator", "controller": "cue"}] + face)], scale=0)


def with_match(scene, lesson, rows, canvas, ids):
    """Match it's parts: each askable item's question, the pictures, the button beside Play."""
    clips = scene["clips"]
    by_id = {row["id"]: row for row in rows}
    cues = []
    for item_obj in child(canvas, "Models")["children"]:
        item_id = ids[item_obj["name"]]
        picture_obj = cue(lesson, by_id[item_id], item_obj["name"])
        if not picture_obj:
            continue
        clip = clip_file(clips, f"game-{item_id}-match", f"audio/game/{lesson['id']}-{item_id}-match.ogg", "match")
        item_obj["children"].append(sound("MatchPrompt", ["MatchItPrompt"], clip))
        cues.append(picture_obj)
    scene["controllers"]["cue"] = cue_controller()
    child(canvas, "Play")["children"].append(pair_cards(MATCH_AT[0] - PLAY_AT[0]))
    return obj("Cues", [role("MatchItCues")], cues, x=CUE_AT[0], y=CUE_AT[1])


def counting_dots(x):
    """The Count it button: a white disc with three dots, as a child counts them."""
    size = 104
    assert size >= MIN_BUTTON
    ctl = "Lesson/Level/Canvas/Game"
    dots = [obj(f"Dot{k + 1}", [shape("circle", 24, colour, layer=11, outline=INK, outlineWidth=3)], x=dx, y=dy)
            for k, (colour, dx, dy) in enumerate((("#E53935", -18, 12), ("#1E88E5", 18, 12), ("#43A047", 0, -18)))]
    return obj("Count", [role("CountItButton"), button(ctl, "FindIt", "StartCount"), {"type": "Image"},
                         shape("circle", size, "#FFFFFF", layer=10, outline="#F9A825", outlineWidth=6)], dots, x=x)


def counted_controller():
    """An object of a Count it group: dim until counted, then lit (a hop and a little larger);
    the help of a silence makes the next one to count pulse."""
    return {"default": "New State", "states": [
        {"name": "New State", "length": 1.0, "loop": True, "clip": {"keys": [key(0.0, scale=1.0, opacity=0.5)]}},
        {"name": "Lit", "length": 0.4,
         "clip": {"keys": [key(0.0, "spring", scale=1.0, opacity=0.5, y=0.0), key(0.5, scale=1.3, opacity=1.0, y=-16.0),
                           key(1.0, scale=1.15, opacity=1.0, y=0.0)]}},
        {"name": "Glow", "length": 0.8, "loop": True,
         "clip": {"keys": [key(0.0, scale=1.0, opacity=0.5), key(0.5, scale=1.2, opacity=1.0),
                           key(1.0, scale=1.0, opacity=0.5)]}},
    ]}


# Where a Count it group scatters: the card's middle, clear of the top bar. A number's objects
# take cells of a jittered grid, drawn with the number as the seed (the same scene every build).
GROUP_AREA = ((150, 1130), (190, 610))
GROUP_GRID = (5, 3)
GROUP_SIZE = 90  # a picture's height; its card is a little larger


def scattered(n):
    """[(x, y)] of n objects in the group area, relative to its middle, not in rows."""
    (x0, x1), (y0, y1) = GROUP_AREA
    cols, rows = GROUP_GRID
    cw, ch = (x1 - x0) / cols, (y1 - y0) / rows
    rng = random.Random(n)
    cells = rng.sample(range(cols * rows), n)
    out = []
    for cell in sorted(cells):
        r, c = divmod(cell, cols)
        jx = rng.uniform(-0.15, 0.15) * cw
        jy = rng.uniform(-0.08, 0.08) * ch
        out.append((round(x0 + (c + 0.5) * cw + jx - CX, 1), round(y0 + (r + 0.5) * ch + jy - CY, 1)))
    return out


def with_count(scene, lesson, rows, canvas, ids):
    """Count it's parts: each number's group and its total, the counting voices, "How many?",
    and the button beside Play."""
    clips = scene["clips"]
    by_id = {row["id"]: row for row in rows}
    groups = []
    for item_obj in child(canvas, "Models")["children"]:
        row = by_id[ids[item_obj["name"]]]
        n = int(row["value"])
        # The total is the number's own voice ("Five! Five stars.").
        item_obj["children"].append(sound("Total", ["CountItTotal"], f"{n}-voice"))
        thing = row["thing"].replace(" ", "-")
        size = picture_size(thing, GROUP_SIZE)
        group_path = f"Lesson/Level/Canvas/Game/Groups/{item_obj['name']}"
        objects = []
        for k, (x, y) in enumerate(scattered(n), start=1):
            name = f"{row['thing'].capitalize()} {k}"
            objects.append(obj(name, [button("Lesson/Level/Canvas/Game", "FindIt", "CountObject",
                                             argument=f"{group_path}/{name}", enabled=False),
                                      {"type": "Animator", "controller": "counted"},
                                      backing(size[0] + 16, size[1] + 16),
                                      picture(f"pictures/things/{thing}.png", size, layer=5)], x=x, y=y))
        groups.append(obj(item_obj["name"], [], objects, scale=0))
    voices = [sound(str(k), [], f"count-{k}") for k in range(1, len(rows) + 1)]
    how_many = sound("HowMany", ["CountItQuestion"],
                     clip_file(clips, "game-how-many", f"audio/game/{lesson['id']}-how-many.ogg", "how-many"))
    scene["controllers"]["counted"] = counted_controller()
    child(canvas, "Play")["children"].append(counting_dots(MATCH_AT[0] - PLAY_AT[0]))
    return [obj("Groups", [role("CountItGroups")], groups, x=CX, y=CY),
            obj("Voices", [role("CountItVoices")], voices), how_many]


def with_game(scene, lesson, rows):
    """The lesson scene with the game's parts added."""
    for name, controller in scene["controllers"].items():
        if name == "item" or name.startswith("item-"):  # every item controller of the lesson
            resting = next(st for st in controller["states"] if st["name"] == controller["default"])
            controller["states"] += game_item_states(resting["clip"].get("children", {}))
    scene["controllers"]["star"] = star_controller()
    clips = scene["clips"]
    lesson_root = scene["objects"][0]
    canvas = child(child(lesson_root, "Level"), "Canvas")
    ids = game_item_ids(lesson, rows)
    for item_obj in child(canvas, "Models")["children"]:
        item_id = ids[item_obj["name"]]
        for kind, role_name, name in GAME_CLIPS:
            clip = clip_file(clips, f"game-{item_id}-{kind}", f"audio/game/{lesson['id']}-{item_id}-{kind}.ogg", kind)
            item_obj["children"].append(sound(name, [role_name], clip))
    play = child(canvas, "Play")
    play["children"].append(magnifier(GAME_AT[0] - PLAY_AT[0]))
    stars = [obj(f"Star{k + 1}", [{"type": "Animator", "controller": "star"},
                                  shape("star", 76, SLOT, layer=10, outline=SLOT_EDGE, outlineWidth=5)],
                 [obj("Gold", [shape("star", 76, GOLD, layer=11, outline=GOLD_EDGE, outlineWidth=5)])],
                 x=k * STAR_STEP) for k in range(5)]
    fanfare = sound("Fanfare", ["FindItFanfare"], clip_file(clips, "game-fanfare", "audio/game/fanfare.ogg", "fanfare"))
    parts = [obj("Stars", [role("FindItStars")], stars, x=STARS_AT[0], y=STARS_AT[1], scale=0), fanfare]
    if "match" in lesson["rounds"]:
        parts.append(with_match(scene, lesson, rows, canvas, ids))
    if "count" in lesson["rounds"]:
        parts += with_count(scene, lesson, rows, canvas, ids)
    canvas["children"] += [speaker(), obj("Game", [role("FindIt")], parts)]
    return scene
