"""Trace it, added to the lessons whose items are letters or numerals: the pencil beside the
zoom-out button, and the tracing board: each item's glyphs (its capital and small letter, or its
numeral) with their strokes from tables/strokes.tsv placed on the stage and the edge of the font's
ink they follow, the trails of the faint path and of the paint (one for each stroke of the glyph
with the most), the start dot, its arrow, the sparkle and the star."""
import math

from . import strokes as strokes_table
from .parts import CX, INK, MIN_BUTTON, ZOOM_OUT_AT, button, clip_file, key, obj, role, shape, sound

# The font's units on the stage: a capital 365 units high, the tallest letters' ascenders and
# descenders within the board.
SCALE = 0.25
BASELINE = 572
BOARD_AT = (CX, 425)
BOARD_SIZE = [820, 566]
PENCIL_AT = (ZOOM_OUT_AT[0] - 136, ZOOM_OUT_AT[1])
PATH_WIDTH, PAINT_WIDTH = 66, 52
PATH_FILL, PAINT_FILL = "#E9E1F7", "#7E57C2"
START_FILL, ARROW_FILL = "#43A047", "#1B5E20"
GOLD, GOLD_EDGE = "#FFC107", "#B28704"
LAYER = 220  # above a zoomed item; the controls stand outside the board
CTL = "Lesson/Level/Canvas/Trace"
FORMATS = {"letters", "numbers"}


def glyphs_of(lesson, row):
    """The item's object name and the glyphs it traces, in order."""
    if lesson["format"] == "letters":
        return row["letter"], [("Capital", row["letter"].upper()), ("Small", row["letter"].lower())]
    return row["value"], [("Numeral", row["value"])]


def on_stage(font, glyph, points):
    """Font units (y up from the baseline) to the stage, the glyph's advance centred."""
    width = sum(font.advance(c) for c in glyph)
    return [(round(CX + (x - width / 2) * SCALE, 2), round(BASELINE - y * SCALE, 2)) for x, y in points]


def flat(points):
    return [v for p in points for v in p]


def number(v):
    return format(v, ".2f").rstrip("0").rstrip(".")


def as_text(points):
    """A polyline as the scene writes an outline: "x,y x,y ..." (read only by the checker)."""
    return " ".join(f"{number(x)},{number(y)}" for x, y in points)


def length(points):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(points, points[1:]))


def trace_glyph(font, name, glyph, strokes):
    placed = [on_stage(font, glyph, s) for s in strokes]
    outline = [on_stage(font, glyph, line) for line in font.boundary(glyph)]
    component = {"type": "TraceGlyph", "strokes": [flat(s) for s in placed], "outline": [as_text(line) for line in outline],
                 "least": round(font.least_distance() * SCALE, 3)}
    return obj(name, [component]), len(placed)


def pencil():
    size = 104
    assert size >= MIN_BUTTON
    body = obj("Body", [shape("roundedRectangle", [18, 52], "#FFB300", layer=213, radius=4)], y=-6)
    tip = obj("Tip", [shape("polygon", 20, INK, layer=213, sides=3, radius=2)], y=28, rotation=180.0)
    return obj("Pencil", [role("TraceItPencil"), button(CTL, "TraceIt", "Open"),
                          shape("circle", size, "#FFFFFF", layer=212, outline="#7E57C2", outlineWidth=6)],
               [obj("Drawing", [], [body, tip], rotation=-35.0)], x=PENCIL_AT[0], y=PENCIL_AT[1], active=False)


def sparkle():
    """Stars round the board, which burst out from its middle and twinkle when a glyph is done."""
    stars = []
    for k in range(8):
        angle = 2 * math.pi * k / 8
        stars.append(obj(f"Spark{k + 1}", [shape("star", 44, GOLD, layer=LAYER + 5, outline=GOLD_EDGE, outlineWidth=3)],
                         x=round(330 * math.cos(angle), 2), y=round(230 * math.sin(angle), 2)))
    return obj("Sparkle", [role("TraceItSparkle"), {"type": "Animator", "controller": "sparkle"}], stars,
               x=BOARD_AT[0], y=BOARD_AT[1], active=False)


def sparkle_controller():
    """The sparkle at rest, and its burst (TraceIt plays it, as long as the sparkle shows): the stars
    fly out from the middle, turning, then each twinkles, every other one out of step. With reduced
    motion the stars show in their places and fade in."""
    def twinkle(first):
        other = 1.35 if first == 1.0 else 1.0
        return {"keys": [key(0.0, scale=1.0), key(0.4, scale=first), key(0.6, scale=other), key(0.8, scale=first),
                         key(1.0, scale=1.0)]}
    children = {f"Spark{k + 1}": twinkle(1.0 if k % 2 else 1.35) for k in range(8)}
    return {"default": "Rest", "states": [
        {"name": "Rest", "length": 1.0, "clip": {"keys": [key(0.0, scale=1.0)]}},
        {"name": "Burst", "length": 1.2,
         "clip": {"keys": [key(0.0, "easeOut", scale=0.2, rotation=-40.0, opacity=0.0),
                           key(0.3, scale=1.1, rotation=0.0, opacity=1.0), key(0.45, scale=1.0), key(1.0, scale=1.0)],
                  "children": children}},
    ]}


def with_tracing(scene, lesson, rows, font, table, phrases=()):
    """The lesson scene with the pencil and the tracing board. An item with a clip of kind traced
    in phrases.tsv ("A! A is for apple.") says it when traced whole; another says its own voice."""
    traced = {row["item"]: row["file"] for row in phrases if row["kind"] == "traced" and row["lesson"] == lesson["id"]}
    canvas = next(c for c in next(c for c in scene["objects"][0]["children"] if c["name"] == "Level")["children"]
                  if c["name"] == "Canvas")
    items, most = [], 0
    for row in rows:
        name, glyphs = glyphs_of(lesson, row)
        parts = []
        for part, glyph in glyphs:
            if glyph not in table:
                raise strokes_table.StrokeError(f"tables/strokes.tsv has no strokes for {glyph!r} ({lesson['id']})")
            made, strokes = trace_glyph(font, part, glyph, table[glyph])
            parts.append(made)
            most = max(most, strokes)
        if row.get("id") in traced:
            clip = clip_file(scene["clips"], f"{row['id']}-traced", f"audio/{traced[row['id']]}", "traced")
            parts.append(sound("Voice", [], clip))
        items.append(obj(name, [role("TraceItItem")], parts))
    card = obj("Card", [button(CTL, "TraceIt", "Touch"),
                        shape("roundedRectangle", BOARD_SIZE, "#FFFFFF", layer=LAYER, radius=48, outline="#D1C4E9",
                              outlineWidth=6)], x=BOARD_AT[0], y=BOARD_AT[1])
    path = obj("Path", [role("TraceItPath")],
               [obj(f"Stroke{k + 1}", [shape("trail", PATH_WIDTH, PATH_FILL, layer=LAYER + 1)], active=False)
                for k in range(most)])
    paint = obj("Paint", [role("TraceItPaint")],
                [obj(f"Stroke{k + 1}", [shape("trail", PAINT_WIDTH, PAINT_FILL, layer=LAYER + 2)], active=False)
                 for k in range(most)])
    start = obj("Start", [role("TraceItStart"), shape("circle", 44, START_FILL, layer=LAYER + 3, outline="#FFFFFF",
                                                      outlineWidth=5)])
    arrow = obj("Arrow", [role("TraceItArrow"), shape("polygon", 34, ARROW_FILL, layer=LAYER + 4, sides=3, radius=3)])
    star = obj("Star", [role("TraceItStar"), shape("star", 96, GOLD, layer=LAYER + 5, outline=GOLD_EDGE, outlineWidth=5)],
               x=BOARD_AT[0] + BOARD_SIZE[0] / 2 - 70, y=BOARD_AT[1] - BOARD_SIZE[1] / 2 + 70, active=False)
    board = obj("Board", [role("TraceItBoard")], [card] + items + [path, paint, start, arrow, sparkle(), star],
                active=False)
    canvas["children"] += [pencil(), obj("Trace", [role("TraceIt")], [board])]
    scene["controllers"]["sparkle"] = sparkle_controller()
    return scene
