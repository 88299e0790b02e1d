"""The lesson scenes, one builder for each format of items table: builder(lesson, rows) with the
lesson's row of lessons.tsv and the rows of its items table."""
from audio import tables

from .parts import (BACK_AT, CX, CY, H, MIN_BUTTON, PLAY_AT, STOP_AT, THING_ITEM_X, THING_ZOOM, TILE_COLOURS, W,
    WHITE, ZOOM_OUT_AT, backing, button, clip_file, example_controller, grid, item, item_controller,
    launcher_component, music_clip, music_holder, obj, picture, picture_size, plane_controller, role, shape, sound,
    text, thing_child)


def lesson_canvas(lesson, models):
    """The canvas with the lesson's buttons; `models` is the object of the lesson controller."""
    ctl = "Lesson/Level/Canvas/Models"
    controller_name, launcher = lesson["controller"], lesson["launcher"]
    round_button = 104
    assert round_button >= MIN_BUTTON
    back = obj("Back", [launcher_component(lesson), button("Lesson/Level/Canvas/Back", launcher, "Playback"),
                        {"type": "Image"},
                        shape("circle", round_button, WHITE, layer=10, outline="#FB8C00", outlineWidth=6)],
               [obj("Icon", [picture("pictures/things/house.png", [74, 70], layer=11)])], x=BACK_AT[0], y=BACK_AT[1])
    play = obj("Play", [role("PlayButtonScript"), button(ctl, controller_name, "SongAudioPlay"), {"type": "Image"},
                        shape("circle", round_button, "#2E7D32", layer=10, outline="#1B5E20", outlineWidth=6)],
               [obj("Icon", [shape("polygon", 50, WHITE, layer=11, sides=3, radius=6)], x=4, rotation=-90.0)],
               x=PLAY_AT[0], y=PLAY_AT[1])
    stop = obj("Stop", [role("StopButtonScript"), button(ctl, controller_name, "SongAudioStop"), {"type": "Image"},
                        shape("circle", round_button, "#C62828", layer=10, outline="#8E1C1C", outlineWidth=6)],
               [obj("Icon", [shape("roundedRectangle", 40, WHITE, layer=11, radius=6)])],
               x=STOP_AT[0], y=STOP_AT[1])
    # Shown at scale 1000 (the controller sets it so), so its pictures are a thousandth of their size.
    k = 1 / 1000
    bar = [round(64 * k, 6), round(14 * k, 6)]
    zoom_out = obj("ZoomOut", [role("ZoomOut5050Script"), button(ctl, controller_name, "ZoomOutL"), {"type": "Image"},
                               shape("circle", round(120 * k, 6), "#1976D2", layer=210, outline="#0D47A1",
                                     outlineWidth=round(6 * k, 6))],
                   [obj("Bar1", [shape("roundedRectangle", bar, WHITE, layer=211, radius=round(7 * k, 6))],
                        rotation=45.0),
                    obj("Bar2", [shape("roundedRectangle", bar, WHITE, layer=211, radius=round(7 * k, 6))],
                        rotation=-45.0)],
                   x=ZOOM_OUT_AT[0], y=ZOOM_OUT_AT[1])
    return obj("Canvas", [role("CanvasScript")], [models, back, play, stop, zoom_out])


def lesson_scene(lesson, controllers, clips, items):
    models = obj("Models", [role(lesson["controller"]), role("MainModelRootClass")], items)
    backdrop_colour = lesson["backdrop"]
    level_role = None if lesson["script"] == tables.NONE else lesson["script"]
    plane = obj("Plane", [role("PlaneScript"), {"type": "Animator", "controller": "plane"},
                          shape("rectangle", [W, H], backdrop_colour, layer=50)],
                [obj("Card", [shape("roundedRectangle", [1180, 600], "#FFFFFF", layer=51, radius=48)])],
                x=CX, y=CY)
    backdrop = obj("Backdrop", [shape("rectangle", [W, H], backdrop_colour, layer=-100)], x=CX, y=CY)
    root = obj("Lesson", [role("RootScript")] + ([role(level_role)] if level_role else []),
               [backdrop, plane, obj("Level", [role("Level")], [lesson_canvas(lesson, models)])])
    controllers = dict(controllers)
    controllers["plane"] = plane_controller()
    clips = dict(clips)
    clips["music"] = music_clip()
    return {"scene": lesson["scene"], "controllers": controllers, "clips": clips, "objects": [root, music_holder()]}


# The example's word under its picture (118 units high, centred), in the letter's units: at the
# close-up's zoom of 2.6 it is 62 units high on the stage and ends above the card's edge.
WORD_SIZE = 24
WORD_Y = 80


def letters_scene(lesson, letters):
    folder, controller = lesson["id"], lesson["controller"]
    clips, items = {}, []
    zoom = 2.6
    columns = 7
    cells = grid(len(letters), columns, 168, 142)
    for i, row in enumerate(letters):
        letter = row["letter"]
        lid = letter.lower()
        x, y = cells[i]
        r, c = divmod(i, columns)
        tile = TILE_COLOURS[(c + 3 * r) % len(TILE_COLOURS)]  # no colour twice in a row or a column
        thing = row["word"].replace(" ", "-")
        children = [
            obj("Face", [text(letter + lid, 62)], y=2),
            # The example's picture with its word written under it, as the voice says it.
            obj("Example", [role("ExampleModelClass"), {"type": "Animator", "controller": "example"},
                            picture(f"pictures/things/{thing}.png", picture_size(thing, 118), layer=5)],
                [obj("Word", [text(row["word"].lower(), WORD_SIZE, layer=5)], y=WORD_Y)], x=150),
            # What the song names, beside the letter while it sings.
            obj("SongPicture", [backing(150, 146), picture(f"pictures/things/{thing}.png", picture_size(thing, 118), layer=5)],
                x=150),
            sound("ExampleSound", ["ExampleAudio", "AudioObjectScript"],
                  clip_file(clips, f"{lid}-example", f"audio/{folder}/{lid}-example.ogg", "example")),
            sound("Song", ["SongAudio", "SceneSongScript"],
                  clip_file(clips, f"{lid}-song", f"audio/{folder}/{lid}-song.ogg", "song")),
        ]
        items.append(item(letter, controller, x, y,
                          [shape("roundedRectangle", 124, tile, radius=26, outline="#FFFFFF", outlineWidth=5)],
                          children))
    controllers = {"item": item_controller(zoom, -190.0, True, middle_x=-190.0, middle_children=["SongPicture"]),
                   "example": example_controller()}
    return lesson_scene(lesson, controllers, clips, items)


# The counting pictures of a number's close-up fill this box of the stage, right of the number.
COUNT_AREA_X = (560, 1200)


def counting_layout(n, zoom, number_x):
    """Where the n counting pictures of a number stand: in rows of five like a ten-frame (a second
    row from six on), as large as the row allows. Positions and sizes are in the number's own units,
    so that the zoom of its close-up lays them out on the stage."""
    per_row = min(n, 5)
    rows = (n + 4) // 5
    pitch = min(200.0, (COUNT_AREA_X[1] - COUNT_AREA_X[0]) / per_row)
    size = round(pitch * 0.88)
    centre_x = (COUNT_AREA_X[0] + COUNT_AREA_X[1]) / 2
    item_x = CX + number_x
    out = []
    for k in range(n):
        r, c = divmod(k, 5)
        in_row = min(5, n - 5 * r)
        wx = centre_x + (c - (in_row - 1) / 2) * pitch
        wy = CY + (r - (rows - 1) / 2) * (pitch + 16)
        out.append((round((wx - item_x) / zoom, 2), round((wy - CY) / zoom, 2), round(size / zoom, 2)))
    return out


def numbers_scene(lesson, numbers):
    folder, controller = lesson["id"], lesson["controller"]
    clips, items = {}, []
    zoom = 1.9
    number_x = -310.0  # the zoomed number stands this far left of the centre (see the item controller)
    cells = grid(len(numbers), 5, 230, 230)
    for row in numbers:  # the counting voices, shared by the numbers' examples
        k = row["value"]
        clip_file(clips, f"count-{k}", f"audio/{folder}/count-{k}.ogg", "count")
    for i, row in enumerate(numbers):
        n = int(row["value"])
        x, y = cells[i]
        tile = TILE_COLOURS[i % len(TILE_COLOURS)]
        thing = row["thing"].replace(" ", "-")
        examples = [obj(f"Count {k}", [role("ExampleModelClass"), {"type": "Animator", "controller": "example"},
                                       picture(f"pictures/things/{thing}.png", size, layer=5)],
                        [sound("Voice", ["ExampleAudio", "AudioObjectScript"], f"count-{k}")], x=px, y=py)
                    for k, (px, py, size) in enumerate(counting_layout(n, zoom, number_x), start=1)]
        # What the song counts, beside the number while it sings (where the close-up counts them).
        layout = counting_layout(n, zoom, number_x)
        left = min(px - size / 2 for px, _, size in layout) - 12
        right = max(px + size / 2 for px, _, size in layout) + 12
        top = min(py - size / 2 for _, py, size in layout) - 12
        bottom = max(py + size / 2 for _, py, size in layout) + 12
        song_pictures = obj("SongPictures", children=[
            obj("Card", [backing(round(right - left, 2), round(bottom - top, 2))], x=round((left + right) / 2, 2),
                y=round((top + bottom) / 2, 2))] + [
            obj(f"Thing {k}", [picture(f"pictures/things/{thing}.png", size, layer=5)], x=px, y=py)
            for k, (px, py, size) in enumerate(layout, start=1)])
        children = [
            obj("Face", [text(row["value"], 92)], y=4),
            sound("Voice", ["NumberAudio", "AudioObjectScript"],
                  clip_file(clips, f"{n}-voice", f"audio/{folder}/{n}-voice.ogg", "voice")),
            sound("Song", ["SongAudio", "SceneSongScript"],
                  clip_file(clips, f"{n}-song", f"audio/{folder}/{n}-song.ogg", "song")),
        ] + examples + [song_pictures]
        items.append(item(str(n), controller, x, y,
                          [shape("roundedRectangle", 180, tile, radius=36, outline="#FFFFFF", outlineWidth=6)],
                          children))
    # The numbers that wait while one sings fade almost away: a numeral legible beside its pictures
    # would read as their count.
    controllers = {"item": item_controller(zoom, number_x, True, middle_x=number_x, middle_children=["SongPictures"],
                                           waiting_opacity=0.12),
                   "example": example_controller()}
    return lesson_scene(lesson, controllers, clips, items)


SHAPE_COLOURS = ["#EF5350", "#42A5F5", "#66BB6A", "#FFA726", "#AB47BC", "#FFCA28", "#EC407A", "#26C6DA", "#8D6E63",
                 "#7E57C2"]


def shape_visual(row, size, fill):
    kind = row["kind"]
    aspect = float(row["aspect"])
    outline = {"outline": "#FFFFFF", "outlineWidth": 6}
    if kind in ("rectangle", "ellipse"):
        # aspect is width / height for every kind, as the shapes table says
        return shape(kind, [round(size * aspect), size], fill, **outline)
    if kind == "polygon":
        dims = size if aspect == 1.0 else [round(size * aspect), size]
        return shape("polygon", dims, fill, sides=int(row["sides"]), radius=8, **outline)
    if kind == "star":
        return shape("star", size, fill, points=int(row["sides"]), innerRadius=0.5, radius=6, **outline)
    return shape(kind, size, fill, **outline)


def shapes_scene(lesson, shapes):
    folder, controller = lesson["id"], lesson["controller"]
    clips, items = {}, []
    cells = grid(len(shapes), 5, 230, 240)
    for i, row in enumerate(shapes):
        sid = row["id"]
        x, y = cells[i]
        visual = shape_visual(row, 150, SHAPE_COLOURS[i % len(SHAPE_COLOURS)])
        rotation = float(row["rotation"])
        thing = None if row["thing"] == tables.NONE else row["thing"]
        children = [
            obj("Picture", [visual], rotation=rotation if rotation else None),
            sound("ExampleSound", ["ExampleAudio", "AudioObjectScript"],
                  clip_file(clips, f"{sid}-example", f"audio/{folder}/{sid}-example.ogg", "example")),
            sound("Song", ["SongAudio", "SceneSongScript"],
                  clip_file(clips, f"{sid}-song", f"audio/{folder}/{sid}-song.ogg", "song")),
        ] + ([thing_child(thing)] if thing else [])
        it = item(row["name"].capitalize(), controller, x, y,
                  [shape("circle", 196, "#FFFFFF", outline="#B0BEC5", outlineWidth=4)], children)
        if thing:
            it["components"][4]["controller"] = "item-thing"
        items.append(it)
    controllers = {"item": item_controller(2.4, 0.0, False),
                   "item-thing": item_controller(THING_ZOOM, 0.0, False, middle_x=THING_ITEM_X, middle_children=["Thing"])}
    return lesson_scene(lesson, controllers, clips, items)


def colors_scene(lesson, colours):
    folder, controller = lesson["id"], lesson["controller"]
    clips, items = {}, []
    cells = grid(len(colours), 5, 230, 240)
    for i, row in enumerate(colours):
        cid = row["id"]
        x, y = cells[i]
        # The splash is the item's own picture, so that a finger on it reaches the item's button.
        splash = shape("star", 180, row["hex"], points=9, innerRadius=0.78, radius=14, outline=row["outline"],
                       outlineWidth=6)
        # Each splash lies on a tinted card, so that white reads as white and a light colour keeps its edge.
        card = shape("circle", 212, "#E4DEEA", outline="#CFC6D8", outlineWidth=4)
        children = [
            obj("Shine", [shape("ellipse", [46, 30], "#FFFFFF66")], x=-34, y=-38, rotation=-30.0),
            sound("ExampleSound", ["ExampleAudio", "AudioObjectScript"],
                  clip_file(clips, f"{cid}-example", f"audio/{folder}/{cid}-example.ogg", "example")),
            sound("Song", ["SongAudio", "SceneSongScript"],
                  clip_file(clips, f"{cid}-song", f"audio/{folder}/{cid}-song.ogg", "song")),
            thing_child(row["thing"]),
        ]
        items.append(item(row["name"].capitalize(), controller, x, y, [card, splash], children))
    controllers = {"item": item_controller(THING_ZOOM, 0.0, False, middle_x=THING_ITEM_X, middle_children=["Thing"])}
    # A neutral backdrop: the items that step back fade toward it and keep their hue.
    return lesson_scene(lesson, controllers, clips, items)


BUILDERS = {"letters": letters_scene, "numbers": numbers_scene, "shapes": shapes_scene, "colors": colors_scene}
assert set(BUILDERS) == set(tables.FORMATS)
