"""Reads and validates the lesson content tables in tools/tables/.

Each table is UTF-8 TSV with a header row. Errors name the file and line. lessons.tsv names the
lessons, in menu order; each lesson's items come from its own table, whose columns are those of
the lesson's format.
"""

import os
import re

TABLES_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tables")

# The columns of each format of an items table: the format says what the items are and so which
# scene builder of tools/scenes/formats.py draws them and which sounds tools/make-audio makes.
FORMATS = {
    "letters": ["letter", "word", "example", "song"],
    "numbers": ["value", "word", "thing", "things", "voice", "song"],
    "shapes": ["id", "name", "kind", "sides", "aspect", "rotation", "thing", "example", "song"],
    "colors": ["id", "name", "hex", "outline", "thing", "example", "song"],
}
COLUMNS = {
    "lessons": ["id", "scene", "name", "kind", "items", "format", "file", "controller", "launcher", "script",
                "backdrop", "tile", "tile_fill", "tile_edge", "tile_face", "rounds"],
    "phrases": ["file", "kind", "lesson", "item", "text"],
}
OTHER_TABLES = set(COLUMNS) | {"pictures"}  # no lesson's items table
# The lesson controllers' kinds, the formats whose scenes each kind can run, and the component
# types of its controller the app registers: the four original ones and the generic one a new
# lesson uses.
KINDS = {
    "alphabet": ({"letters"}, {"EnglishAlphaModels", "AlphabetLesson"}),
    "numbers": ({"numbers"}, {"NumberModels", "NumbersLesson"}),
    "middle-zoom": ({"shapes", "colors"}, {"ShapesModels", "ColorsModels", "MiddleZoomLesson"}),
}
# The level launchers the app registers, with the scene each opens; the generic one names its
# scene in the scene file.
LAUNCHERS = {"ABClevel": "ABC Level", "Numbers": "123 level", "Shapes": "Shapes level", "colors": "Colors level",
             "LessonLauncher": None}
GENERIC_LAUNCHER = "LessonLauncher"
TILE_FACES = {"name", "shapes", "dots"}  # the tile's name in large letters, or one of the drawn faces
# The game's clips of every item of a lesson that offers a round, as phrases.tsv names them
# (game/LESSON-ITEM-KIND.ogg): its question, its cheer, its name said when tapped for another, and
# its answer shown after the misses a question allows ("Here is B!").
GAME_CLIP_KINDS = ("prompt", "cheer", "name", "shown")
# The game's rounds: Find it, and Match it and Count it (which play on Find it's parts).
ROUNDS = {"find", "match", "count"}
MENU_SCENE, MENU_FILE = "Main Menu", "main-menu.json"
NOT_LESSON_IDS = {"game", "music"}  # folders and index names of content/audio that are no lesson's
NONE = "-"  # an optional cell left empty

SHAPE_KINDS = {"circle", "ellipse", "rectangle", "polygon", "star", "heart"}
ID_RE = re.compile(r"^[a-z0-9]+(-[a-z0-9]+)*$")
HEX_RE = re.compile(r"^#[0-9A-F]{6}$")
TYPE_RE = re.compile(r"^[A-Za-z][A-Za-z0-9]*$")
SCENE_FILE_RE = re.compile(r"^[a-z0-9]+(-[a-z0-9]+)*\.json$")
CLIP_FILE_RE = re.compile(r"^([a-z0-9]+(-[a-z0-9]+)*)/[a-z0-9]+(-[a-z0-9]+)*\.ogg$")


class TableError(Exception):
    pass


def read_table(name, tables_dir=TABLES_DIR, columns=None):
    """Returns the rows of a table as dicts (with '_line' holding the source line number); its
    header must be `columns`, by default those COLUMNS gives the table."""
    columns = columns or COLUMNS[name]
    path = os.path.join(tables_dir, name + ".tsv")
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError as e:
        raise TableError(f"{path}: cannot be read ({e.strerror})")
    except UnicodeDecodeError:
        raise TableError(f"{path}: not UTF-8")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines:
        raise TableError(f"{path}: empty table")
    header = lines[0].split("\t")
    if header != columns:
        raise TableError(f"{path}:1: header must be {'/'.join(columns)}, found {'/'.join(header)}")
    rows = []
    for number, line in enumerate(lines[1:], start=2):
        cells = line.split("\t")
        if len(cells) != len(header):
            raise TableError(f"{path}:{number}: expected {len(header)} cells, found {len(cells)}")
        for col, cell in zip(header, cells):
            if cell != cell.strip() or cell == "":
                raise TableError(f"{path}:{number}: column '{col}' is empty or has surrounding spaces")
        row = dict(zip(header, cells))
        row["_line"] = number
        row["_path"] = path
        rows.append(row)
    return rows


def _fail(row, message):
    raise TableError(f"{row['_path']}:{row['_line']}: {message}")


def song_lines(row):
    """The song's phrases, split on '|'."""
    lines = [part.strip() for part in row["song"].split("|")]
    if not 1 <= len(lines) <= 3 or any(not line for line in lines):
        _fail(row, "song needs one to three non-empty phrases separated by '|'")
    return lines


def _check_letters(rows):
    for i, row in enumerate(rows):
        expected = chr(ord("A") + i)
        if row["letter"] != expected:
            _fail(row, f"letter must be {expected} (rows in alphabetical order, A to Z)")
        # X's own sound (/ks/) ends words rather than starting them ("fox"), so the word need only hold it.
        if expected.lower() not in row["word"].lower():
            _fail(row, f"example word '{row['word']}' does not hold the letter {expected}")
        row["id"] = expected.lower()
    if len(rows) != 26:
        raise TableError(f"{rows[-1]['_path']}: expected 26 letters, found {len(rows)}")


def _check_numbers(rows):
    for i, row in enumerate(rows):
        if row["value"] != str(i + 1):
            _fail(row, f"value must be {i + 1} (rows in order 1 to 10)")
        row["id"] = row["value"]
    if len(rows) != 10:
        raise TableError(f"{rows[-1]['_path']}: expected 10 numbers, found {len(rows)}")


def _check_id(row):
    if not ID_RE.match(row["id"]):
        _fail(row, f"id '{row['id']}' must be lower-case letters, digits and dashes")


def _check_shapes(rows):
    for row in rows:
        _check_id(row)
        if row["kind"] not in SHAPE_KINDS:
            _fail(row, f"kind '{row['kind']}' must be one of {', '.join(sorted(SHAPE_KINDS))}")
        try:
            sides, aspect, rotation = int(row["sides"]), float(row["aspect"]), float(row["rotation"])
        except ValueError:
            _fail(row, "sides must be an integer, aspect and rotation numbers")
        if row["kind"] in ("polygon", "star") and sides < 3:
            _fail(row, "a polygon or star needs sides (points) of at least 3")
        if row["kind"] not in ("polygon", "star") and sides != 0:
            _fail(row, f"sides must be 0 for kind '{row['kind']}'")
        if not 0.2 <= aspect <= 5.0:
            _fail(row, "aspect (width / height) must lie between 0.2 and 5")
        if not -360.0 <= rotation <= 360.0:
            _fail(row, "rotation must lie between -360 and 360 degrees")


def _check_colors(rows):
    for row in rows:
        _check_id(row)
        for col in ("hex", "outline"):
            if not HEX_RE.match(row[col]):
                _fail(row, f"{col} '{row[col]}' must be #RRGGBB in upper case")
        if row["thing"] == NONE:
            _fail(row, "thing must name the picture the colour is compared with")


_FORMAT_CHECKS = {"letters": _check_letters, "numbers": _check_numbers, "shapes": _check_shapes,
                  "colors": _check_colors}


def load_items(lesson, tables_dir=TABLES_DIR):
    """The checked items of a lesson (a row of load_lessons), each with a stable 'id'."""
    rows = read_table(lesson["items"], tables_dir, FORMATS[lesson["format"]])
    if not rows:
        raise TableError(f"{os.path.join(tables_dir, lesson['items'] + '.tsv')}: no items")
    _FORMAT_CHECKS[lesson["format"]](rows)
    seen = set()
    for row in rows:
        if row["id"] in seen:
            _fail(row, f"duplicate id '{row['id']}'")
        seen.add(row["id"])
        song_lines(row)
    return rows


def _check_lesson(row):
    for col in ("id", "items"):
        if not ID_RE.match(row[col]):
            _fail(row, f"{col} '{row[col]}' must be lower-case letters, digits and dashes")
    if row["id"] in NOT_LESSON_IDS:
        _fail(row, f"id '{row['id']}' is taken by the sounds of {' and '.join(sorted(NOT_LESSON_IDS))}")
    if row["items"] in OTHER_TABLES:
        _fail(row, f"items '{row['items']}' is the name of another table")
    if row["kind"] not in KINDS:
        _fail(row, f"kind '{row['kind']}' must be one of {', '.join(KINDS)}")
    formats, controllers = KINDS[row["kind"]]
    if row["format"] not in formats:
        _fail(row, f"format '{row['format']}' is not one a {row['kind']} lesson shows "
                   f"({', '.join(sorted(formats))})")
    if row["controller"] not in controllers:
        _fail(row, f"controller '{row['controller']}' must be one of {', '.join(sorted(controllers))}")
    if row["launcher"] not in LAUNCHERS:
        _fail(row, f"launcher '{row['launcher']}' must be one of {', '.join(LAUNCHERS)}")
    opens = LAUNCHERS[row["launcher"]]
    if opens is not None and opens != row["scene"]:
        _fail(row, f"launcher '{row['launcher']}' opens '{opens}', not '{row['scene']}' (a new lesson uses "
                   f"{GENERIC_LAUNCHER})")
    if row["script"] != NONE and not TYPE_RE.match(row["script"]):
        _fail(row, f"script '{row['script']}' must be a component type name, or {NONE} for none")
    if not SCENE_FILE_RE.match(row["file"]) or row["file"] == MENU_FILE:
        _fail(row, f"file '{row['file']}' must be a lower-case NAME.json other than {MENU_FILE}")
    if row["scene"] == MENU_SCENE:
        _fail(row, f"scene '{MENU_SCENE}' is the menu's")
    for col in ("backdrop", "tile_fill", "tile_edge"):
        if not HEX_RE.match(row[col]):
            _fail(row, f"{col} '{row[col]}' must be #RRGGBB in upper case")
    if "/" in row["tile"]:
        _fail(row, f"tile '{row['tile']}' names an object: it cannot hold '/'")
    if row["tile_face"] not in TILE_FACES:
        _fail(row, f"tile_face '{row['tile_face']}' must be one of {', '.join(sorted(TILE_FACES))}")
    rounds = row["rounds"].split(",")
    for name in rounds:
        if name not in ROUNDS:
            _fail(row, f"round '{name}' must be one of {', '.join(sorted(ROUNDS))} (several separated by ',')")
    if len(set(rounds)) != len(rounds):
        _fail(row, "a round is named twice")
    for name in ("match", "count"):
        if name in rounds and "find" not in rounds:
            _fail(row, f"round '{name}' plays on the parts of 'find': name both")
    if "count" in rounds and row["format"] != "numbers":
        _fail(row, "round 'count' needs the numbers format (its counting pictures and voices)")
    if "match" in rounds and row["format"] not in MATCH_FORMATS:
        _fail(row, f"round 'match' needs a format with a partner to show ({', '.join(sorted(MATCH_FORMATS))})")
    row["rounds"] = rounds


def load_lessons(tables_dir=TABLES_DIR):
    """The rows of lessons.tsv, checked, in menu order, each with its 'order' (0 for the first)."""
    rows = read_table("lessons", tables_dir)
    if not rows:
        raise TableError(f"{os.path.join(tables_dir, 'lessons.tsv')}: no lessons")
    seen = {}
    for order, row in enumerate(rows):
        _check_lesson(row)
        for col in ("id", "scene", "file", "tile"):
            if (col, row[col]) in seen:
                _fail(row, f"{col} '{row[col]}' is already the lesson's of line {seen[(col, row[col])]}")
            seen[(col, row[col])] = row["_line"]
        row["order"] = order
    return rows


def load_all(tables_dir=TABLES_DIR, lessons=None):
    """Loads and checks every lesson's items; returns {lesson id: [item dicts]} in menu order."""
    lessons = lessons if lessons is not None else load_lessons(tables_dir)
    return {lesson["id"]: load_items(lesson, tables_dir) for lesson in lessons}


def load_phrases(items, tables_dir=TABLES_DIR):
    """The extra spoken clips of phrases.tsv, checked against the lessons' items ({lesson id: items})."""
    rows = read_table("phrases", tables_dir)
    files = set()
    folders = set(items) | {"game"}
    for row in rows:
        match = CLIP_FILE_RE.match(row["file"])
        if not match or match.group(1) not in folders:
            _fail(row, f"file '{row['file']}' must be FOLDER/NAME.ogg (lower-case letters, digits, dashes), "
                       f"FOLDER a lesson's id or game")
        if row["file"] in files:
            _fail(row, f"duplicate file '{row['file']}'")
        files.add(row["file"])
        if row["lesson"] not in items:
            _fail(row, f"lesson '{row['lesson']}' must be one of {', '.join(items)}")
        # A clip of the lesson that names no item ("How many?") has item '-'.
        if row["item"] != NONE and row["item"] not in {r["id"] for r in items[row["lesson"]]}:
            _fail(row, f"item '{row['item']}' is not an item of {row['lesson']} (or '-' for none)")
        if not ID_RE.match(row["kind"]) or row["kind"] in ("song", "music"):
            _fail(row, f"kind '{row['kind']}' must be a lower-case name other than song and music")
    return rows


def missing_game_clips(lessons, items, phrases):
    """The game clips that phrases.tsv lacks for the lessons that offer a round: [(lesson id, item
    id, kind, file)], in the lessons' and items' order."""
    have = {row["file"] for row in phrases}
    missing = []
    for lesson in lessons:
        if "find" not in lesson["rounds"]:
            continue
        for row in items[lesson["id"]]:
            for kind in GAME_CLIP_KINDS + (("match",) if "match" in lesson["rounds"] and match_partner(lesson, row)
                                           else ()):
                file = f"game/{lesson['id']}-{row['id']}-{kind}.ogg"
                if file not in have:
                    missing.append((lesson["id"], row["id"], kind, file))
        if "count" in lesson["rounds"] and f"game/{lesson['id']}-how-many.ogg" not in have:
            missing.append((lesson["id"], NONE, "how-many", f"game/{lesson['id']}-how-many.ogg"))
    return missing


# The formats whose items have a partner that Match it shows: the capital letter, the thing pictured.
MATCH_FORMATS = {"letters", "shapes", "colors"}


def match_partner(lesson, row):
    """What Match it shows large to ask for an item: ("letter", "A") or ("thing", "strawberry"), or
    None for an item it never asks (a shape that is compared with nothing)."""
    if lesson["format"] == "letters":
        return ("letter", row["letter"])
    if lesson["format"] in ("shapes", "colors") and row["thing"] != NONE:
        return ("thing", row["thing"])
    return None
