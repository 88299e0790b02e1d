"""The game "Find it", added to every lesson scene: each item's question, cheer, name and answer shown (made by
tools/make-audio from tables/phrases.tsv) and the states a round plays on it; the game button, a
magnifying glass beside Play (a child of Play, so it shows and hides with it); the speaker that
takes its place during a round; the row of five stars; the fanfare."""
from audio import tables

from .parts import (GAME_AT, INK, MIN_BUTTON, PLAY_AT, button, clip_file, key, obj, role, shape, sound, text)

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
    canvas["children"] += [speaker(), obj("Game", [role("FindIt")],
                                          [obj("Stars", [role("FindItStars")], stars, x=STARS_AT[0], y=STARS_AT[1],
                                               scale=0), fanfare])]
    return scene
