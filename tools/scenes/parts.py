"""The pieces every scene is made of: objects and their components, the animator controllers,
the clips and pictures (real files of the content folder, or stand-ins), and the places of the
lesson's controls on the stage (1280 x 720 design units, origin top left, y down)."""
import pathlib
import struct
import sys

from audio import tables

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent

# Where the scenes are written, and what stands for sounds and pictures (see configure).
CONTENT = ROOT / "content"
SILENT_AUDIO = False
PLACEHOLDER_PICTURES = False


def configure(content, silent_audio=False, placeholder_pictures=False):
    """The content folder the scenes name their files in; with silent_audio every clip is a silent
    one of a typical length, with placeholder_pictures every picture a plain card of its size."""
    global CONTENT, SILENT_AUDIO, PLACEHOLDER_PICTURES
    CONTENT, SILENT_AUDIO, PLACEHOLDER_PICTURES = pathlib.Path(content), silent_audio, placeholder_pictures

W, H = 1280, 720
CX, CY = W / 2, H / 2

# Soft, friendly colours for tiles and buttons.
TILE_COLOURS = ["#FF8A80", "#FFB74D", "#FFE57F", "#B9F6CA", "#80D8FF", "#B388FF", "#F8BBD0"]
INK = "#3A344A"
PAPER = "#FFF7E8"


def key(at, ease="easeInOut", **channels):
    k = {"at": at}
    k.update(channels)
    if ease != "linear":
        k["ease"] = ease
    return k


def obj(name, components=(), children=(), x=None, y=None, scale=None, active=True, rotation=None, opacity=None):
    o = {"name": name}
    if not active:
        o["active"] = False
    t = {}
    for field, value in (("x", x), ("y", y), ("scale", scale), ("rotation", rotation), ("opacity", opacity)):
        if value is not None:
            t[field] = round(value, 4) if isinstance(value, float) else value
    if t:
        o["transform"] = t
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def shape(kind, size, fill, layer=0, **extra):
    c = {"type": "Shape", "shape": kind, "size": size, "fill": fill}
    if layer:
        c["layer"] = layer
    c.update(extra)
    return c


def text(value, size, fill=INK, layer=0):
    c = {"type": "Text", "text": value, "fontSize": size, "fill": fill}
    if layer:
        c["layer"] = layer
    return c


PLACEHOLDER = "#D7CCC8"


def picture(file, size, layer=0):
    if PLACEHOLDER_PICTURES:
        return shape("roundedRectangle", size, PLACEHOLDER, layer=layer)
    c = {"type": "Picture", "file": file, "size": size}
    if layer:
        c["layer"] = layer
    return c


def button(target, component, operation, argument=None, enabled=True):
    binding = {"target": target, "component": component, "operation": operation}
    if argument:
        binding["argument"] = argument
    c = {"type": "Button", "onTap": binding}
    if not enabled:
        c["enabled"] = False
    return c


def audio(clip, enabled=False, loop=False, volume=None):
    c = {"type": "AudioSource", "clip": clip}
    if enabled:
        c["enabled"] = True
    if loop:
        c["loop"] = True
    if volume is not None:
        c["volume"] = volume
    return c


def role(name):
    return {"type": name}


# ---------------------------------------------------------------------------------------------
# Animator controllers. Clips are relative to each object's resting place, so one controller
# serves every item of a lesson.

# How long a zoom-in takes: the flows start the first sound at 0.8 of it, within half a second of the tap.
ZOOM_IN_SECONDS = 0.55


def child_tracks(children, shown):
    """Tracks for the item's children that a state shows or hides: `shown` is "in" (fading in as the
    zoom ends), "out" (fading out) or None (hidden)."""
    if not children:
        return {}
    keys = {"in": [key(0.0, "linear", opacity=0.0), key(0.55, "easeOut", opacity=0.0), key(1.0, opacity=1.0)],
            "out": [key(0.0, opacity=1.0), key(0.4, opacity=0.0)],
            None: [key(0.0, opacity=0.0)]}[shown]
    return {"children": {name: {"keys": keys} for name in children}}


def state(name, length, keys, loop=False, children=(), shown=None):
    st = {"name": name, "length": length}
    if loop:
        st["loop"] = True
    st["clip"] = {"keys": keys, **child_tracks(children, shown)}
    return st


def item_controller(zoom_scale, close_up_x, with_5050, middle_x=0.0, middle_children=(), waiting_opacity=0.5):
    """The lesson item's states. The close-up zooms to `close_up_x` from the centre (to the left
    half, leaving the right half to the examples); the sing-along zooms to `middle_x` from the
    centre. `middle_children` are children of the item shown only while it is zoomed to the middle
    (the example picture of its song, the thing that its voice compares it with); every other state
    hides them. The items that wait meanwhile fade to `waiting_opacity`."""
    lift = 100  # in front of the backdrop plane while zoomed
    zoomed = dict(toCentre=1.0, x=close_up_x, scale=zoom_scale, layer=lift)
    middle = dict(toCentre=1.0, x=middle_x, scale=zoom_scale, layer=lift)
    rest = dict(toCentre=0.0, x=0.0, scale=1.0, layer=lift)
    kids = tuple(middle_children)
    states = [
        # A gentle breathing bob while the overview waits for a tap.
        state("New State", 2.4, [key(0.0, scale=1.0), key(0.5, scale=1.05), key(1.0, scale=1.0)], loop=True,
              children=kids),
        # The items that wait while another is in close-up or sings step back and fade toward the
        # backdrop, keeping their colour.
        state("StopIdle", 1.0, [key(0.0, scale=0.9, opacity=waiting_opacity)], loop=True, children=kids),
        # The sing-along: to the middle, held while the song plays, and back by 0.8 of the way out
        # (where the next item starts).
        state("ZoomInMiddle", ZOOM_IN_SECONDS,
              [key(0.0, "spring", toCentre=0.0, x=0.0, scale=1.0, layer=lift), key(0.8, **middle)],
              children=kids, shown="in"),
        state("ZoomOutMiddle", 1.0, [key(0.0, "easeInOut", **middle), key(0.75, **rest)], children=kids, shown="out"),
    ]
    transitions = []
    if with_5050:
        states += [
            state("ZoomIn5050", ZOOM_IN_SECONDS,
                  [key(0.0, "spring", toCentre=0.0, x=0.0, scale=1.0, layer=lift), key(0.8, **zoomed)], children=kids),
            state("ZoomOut5050", 0.9, [key(0.0, "easeInOut", **zoomed), key(1.0, **rest)], children=kids),
        ]
        transitions.append({"from": "ZoomOut5050", "to": "New State", "exitTime": 1.0, "duration": 0.25})
    return {"default": "New State", "states": states, "transitions": transitions}


def example_controller():
    return {"default": "Hidden", "states": [
        {"name": "Hidden", "length": 1.0, "loop": True, "clip": {"keys": [key(0.0, opacity=0.0)]}},
        {"name": "Example FadeIn", "length": 0.7,
         "clip": {"keys": [key(0.0, "spring", opacity=0.0, scale=0.3), key(0.7, opacity=1.0, scale=1.0)]}},
        {"name": "Example FadeOut", "length": 0.4,
         "clip": {"keys": [key(0.0, opacity=1.0, scale=1.0), key(1.0, opacity=0.0, scale=0.6)]}},
    ]}


def plane_controller():
    return {"default": "Hidden", "states": [
        {"name": "Hidden", "length": 1.0, "loop": True, "clip": {"keys": [key(0.0, opacity=0.0)]}},
        {"name": "FadeIn", "length": 0.5, "clip": {"keys": [key(0.0, opacity=0.0), key(1.0, opacity=1.0)]}},
        {"name": "FadeOut", "length": 0.5, "clip": {"keys": [key(0.0, opacity=1.0), key(1.0, opacity=0.0)]}},
    ]}


def spinner_controller():
    return {"default": "Spin", "states": [
        {"name": "Spin", "length": 1.6, "loop": True,
         "clip": {"keys": [key(0.0, "linear", rotation=0.0, scale=1.0), key(0.5, "linear", rotation=180.0, scale=1.15),
                           key(1.0, rotation=360.0, scale=1.0)]}},
    ]}


def pulse_controller():
    return {"default": "Pulse", "states": [
        {"name": "Pulse", "length": 2.0, "loop": True,
         "clip": {"keys": [key(0.0, scale=1.0), key(0.5, scale=1.04), key(1.0, scale=1.0)]}},
    ]}


# ---------------------------------------------------------------------------------------------
# Shared pieces of every scene.

def music_holder():
    return obj("Music", [role("BGAudio"), role("AudioObjectScript"), audio("music", enabled=True, loop=True)])


# The lengths of the silent clips that stand for the sounds (typical of the bundled ones; a song's
# and a number voice's end cues fire 0.5 s before their ends, a counting voice's 0.1 s).
SILENT_SECONDS = {"example": 2.0, "song": 4.6, "voice": 1.9, "count": 0.8, "prompt": 1.4, "cheer": 2.0,
                  "name": 1.2, "shown": 1.4, "match": 2.0, "traced": 2.4, "how-many": 1.0, "fanfare": 2.0, "music": 28.8}


def clip_file(clips, name, file, kind):
    """Adds the clip `name` of a sound file of the given kind to `clips` and returns its name."""
    if SILENT_AUDIO:
        clips[name] = {"length": SILENT_SECONDS[kind]}
        return name
    if not (CONTENT / file).is_file():
        sys.exit(f"make-scenes: {file} is missing from the content folder (run tools/make-audio)")
    clips[name] = {"file": file}
    return name


def music_clip():
    return {"length": SILENT_SECONDS["music"]} if SILENT_AUDIO else {"file": "audio/music/background.ogg"}


def launcher_component(lesson):
    """The level launcher of a lesson: one of the registered types, or the generic one with its scene."""
    c = role(lesson["launcher"])
    if lesson["launcher"] == tables.GENERIC_LAUNCHER:
        c["scene"] = lesson["scene"]
    return c


# Where the controls sit: each at a place of its own along the top, so that a control that appears
# never stands where a finger has just tapped another (Play's tap shows Stop elsewhere; Stop's and
# the zoom-out's taps show Play elsewhere), and a double tap never undoes its first tap. The game
# button's place beside Play is kept free for it. Every control is at least 96 units across (48 dp
# on a phone 360 dp high, where the stage is 720 units high).
BACK_AT = (80, 70)
ZOOM_OUT_AT = (800, 70)
STOP_AT = (960, 70)
GAME_AT = (1080, 70)
MATCH_AT = (680, 70)  # hidden with Play, it may stand over the stars row, which shows only in a round
CUE_AT = (200, 70)  # where a Match it picture waits, after it has flown in from the middle
PLAY_AT = (1200, 70)
MIN_BUTTON = 96
WHITE = "#FFFFFF"


# The items fill the stage below the row of buttons (which ends at y 122), centred on this line.
GRID_MIDDLE = 420


def grid(count, columns, cell_w, cell_h):
    """Centres of `count` cells in rows of `columns`, the last row centred, the block centred on the
    stage's width and on GRID_MIDDLE."""
    rows = (count + columns - 1) // columns
    top = GRID_MIDDLE - (rows - 1) * cell_h / 2
    out = []
    for i in range(count):
        r, c = divmod(i, columns)
        in_row = columns if r < rows - 1 else count - columns * (rows - 1)
        left = CX - (in_row - 1) * cell_w / 2
        out.append((left + c * cell_w, top + r * cell_h))
    return out


def item_button(path, controller_name):
    return {"type": "Button", "onTap": {"target": "Lesson/Level/Canvas/Models", "component": controller_name,
                                        "operation": "ZoomInL", "argument": path}}


def item(name, controller_name, x, y, visuals, children):
    path = f"Lesson/Level/Canvas/Models/{name}"
    return obj(name, [role("Letterscript"), role("ModelItem"), role("AlphabetButton"), item_button(path, controller_name),
                      {"type": "Animator", "controller": "item"}] + visuals, children, x=x, y=y)


def picture_size(thing, height):
    """[width, height] of a thing's picture shown `height` units high, keeping its file's aspect (a
    placeholder is square)."""
    if PLACEHOLDER_PICTURES:
        return [height, height]
    path = CONTENT / "pictures" / "things" / f"{thing}.png"
    if not path.is_file():
        sys.exit(f"make-scenes: {path} is missing (add '{thing}' to tables/pictures.tsv and run tools/make-pictures)")
    with path.open("rb") as f:
        head = f.read(24)
    w, h = struct.unpack(">II", head[16:24])
    return [round(height * w / h), height]


# What the voice of a shape or a colour compares it with ("like a honeycomb", "like a strawberry"),
# its table's `thing`, is shown beside it while it is zoomed (its close-up and its song). Shapes
# whose words name nothing to show stay alone in the middle.
# Zoomed with a thing: the item to the left of the middle, the thing to its right.
THING_ZOOM = 2.0
THING_ITEM_X = -200.0
THING_X = 200  # in the item's units


def backing(width, height):
    """A white card under a picture shown beside a zoomed item, so that it stands clear of the items
    that wait faded behind (a sing-along has no backdrop plane)."""
    return shape("roundedRectangle", [width, height], "#FFFFFF", layer=4, radius=min(width, height) / 5,
                 outline="#E6DED2", outlineWidth=4)


def thing_child(thing):
    return obj("Thing", [backing(184, 184), picture(f"pictures/things/{thing}.png", picture_size(thing, 150), layer=5)],
               x=THING_X)


def sound(name, roles, clip):
    return obj(name, [role(r) for r in roles] + [audio(clip)])
