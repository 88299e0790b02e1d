"""Reads and validates the lesson content tables in tools/tables/.

Each table is UTF-8 TSV with a header row. Errors name the file and line.
"""

import os
import re

TABLES_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tables")

COLUMNS = {
    "letters": ["letter", "word", "example", "song"],
    "numbers": ["value", "word", "thing", "things", "voice", "song"],
    "shapes": ["id", "name", "kind", "sides", "aspect", "rotation", "example", "song"],
    "colors": ["id", "name", "hex", "outline", "example", "song"],
    "phrases": ["file", "kind", "lesson", "item", "text"],
}
LESSONS = ("abc", "numbers", "shapes", "colors")
FILE_RE = re.compile(r"^(abc|numbers|shapes|colors|game)/[a-z0-9]+(-[a-z0-9]+)*\.ogg$")

SHAPE_KINDS = {"circle", "ellipse", "rectangle", "polygon", "star", "heart"}
ID_RE = re.compile(r"^[a-z0-9]+(-[a-z0-9]+)*$")
HEX_RE = re.compile(r"^#[0-9A-F]{6}$")


class TableError(Exception):
    pass


def read_table(name, tables_dir=TABLES_DIR):
    """Returns the rows of a table as dicts (with '_line' holding the source line number)."""
    path = os.path.join(tables_dir, name + ".tsv")
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines:
        raise TableError(f"{path}: empty table")
    header = lines[0].split("\t")
    if header != COLUMNS[name]:
        raise TableError(f"{path}:1: header must be {'/'.join(COLUMNS[name])}, found {'/'.join(header)}")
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


def load_all(tables_dir=TABLES_DIR):
    """Loads and checks every table; returns {lesson: [item dicts]} with a stable 'id' per item."""
    letters = read_table("letters", tables_dir)
    for i, row in enumerate(letters):
        expected = chr(ord("A") + i)
        if row["letter"] != expected:
            _fail(row, f"letter must be {expected} (rows in alphabetical order, A to Z)")
        # X's own sound (/ks/) ends words rather than starting them ("fox"), so the word need only hold it.
        if expected.lower() not in row["word"].lower():
            _fail(row, f"example word '{row['word']}' does not hold the letter {expected}")
        row["id"] = expected.lower()
    if len(letters) != 26:
        raise TableError(f"{letters[-1]['_path']}: expected 26 letters, found {len(letters)}")

    numbers = read_table("numbers", tables_dir)
    for i, row in enumerate(numbers):
        if row["value"] != str(i + 1):
            _fail(row, f"value must be {i + 1} (rows in order 1 to 10)")
        row["id"] = row["value"]
    if len(numbers) != 10:
        raise TableError(f"{numbers[-1]['_path']}: expected 10 numbers, found {len(numbers)}")

    shapes = read_table("shapes", tables_dir)
    for row in shapes:
        if not ID_RE.match(row["id"]):
            _fail(row, f"id '{row['id']}' must be lower-case letters, digits and dashes")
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

    colors = read_table("colors", tables_dir)
    for row in colors:
        if not ID_RE.match(row["id"]):
            _fail(row, f"id '{row['id']}' must be lower-case letters, digits and dashes")
        for col in ("hex", "outline"):
            if not HEX_RE.match(row[col]):
                _fail(row, f"{col} '{row[col]}' must be #RRGGBB in upper case")

    lessons = {"abc": letters, "numbers": numbers, "shapes": shapes, "colors": colors}
    for lesson, rows in lessons.items():
        seen = set()
        for row in rows:
            if row["id"] in seen:
                _fail(row, f"duplicate id '{row['id']}'")
            seen.add(row["id"])
            song_lines(row)
    return lessons


def load_phrases(lessons, tables_dir=TABLES_DIR):
    """The extra spoken clips of phrases.tsv, checked against the lessons' items."""
    rows = read_table("phrases", tables_dir)
    files = set()
    for row in rows:
        if not FILE_RE.match(row["file"]):
            _fail(row, f"file '{row['file']}' must be LESSON/NAME.ogg (lower-case letters, digits, dashes)")
        if row["file"] in files:
            _fail(row, f"duplicate file '{row['file']}'")
        files.add(row["file"])
        if row["lesson"] not in LESSONS:
            _fail(row, f"lesson '{row['lesson']}' must be one of {', '.join(LESSONS)}")
        if row["item"] not in {r["id"] for r in lessons[row["lesson"]]}:
            _fail(row, f"item '{row['item']}' is not an item of {row['lesson']}")
        if not ID_RE.match(row["kind"]) or row["kind"] in ("song", "music"):
            _fail(row, f"kind '{row['kind']}' must be a lower-case name other than song and music")
    return rows
