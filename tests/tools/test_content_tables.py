#!/usr/bin/python3
"""The content tools' reading of the lesson table: every bad row is refused with its file and line,
a fifth lesson is read like the four, and the menu finds room for every lesson it takes."""
import importlib.machinery
import importlib.util
import pathlib
import shutil
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
FIXTURE = ROOT / "tests" / "fixtures" / "five-lessons" / "tables"

sys.path.insert(0, str(ROOT / "tools"))
from audio import tables  # noqa: E402


def load_make_scenes():
    loader = importlib.machinery.SourceFileLoader("make_scenes", str(ROOT / "tools" / "make-scenes"))
    found = importlib.util.spec_from_loader("make_scenes", loader)
    module = importlib.util.module_from_spec(found)
    loader.exec_module(module)
    return module


class FixtureTables:
    """A scratch copy of the five-lesson fixture's tables, with a cell of one row changed."""

    def __init__(self):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="tables-test-"))
        for f in FIXTURE.iterdir():
            shutil.copyfile(f.resolve(), self.dir / f.name)

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def set(self, table, line, column, value):
        path = self.dir / f"{table}.tsv"
        lines = path.read_text(encoding="utf-8").split("\n")
        header = lines[0].split("\t")
        cells = lines[line - 1].split("\t")
        cells[header.index(column)] = value
        lines[line - 1] = "\t".join(cells)
        path.write_text("\n".join(lines), encoding="utf-8")


class LessonTableTest(unittest.TestCase):
    def setUp(self):
        self.tables = FixtureTables()
        self.addCleanup(self.tables.close)

    def load(self):
        lessons = tables.load_lessons(str(self.tables.dir))
        items = tables.load_all(str(self.tables.dir), lessons)
        return lessons, items, tables.load_phrases(items, str(self.tables.dir))

    def test_the_fixture_reads_five_lessons_in_menu_order(self):
        lessons, items, _ = self.load()
        self.assertEqual([lesson["id"] for lesson in lessons], ["abc", "numbers", "shapes", "colors", "fruit"])
        self.assertEqual([lesson["order"] for lesson in lessons], [0, 1, 2, 3, 4])
        fruit = lessons[4]
        self.assertEqual((fruit["format"], fruit["controller"], fruit["launcher"], fruit["rounds"]),
                         ("colors", "MiddleZoomLesson", "LessonLauncher", ["find"]))
        self.assertEqual([row["id"] for row in items["fruit"]], ["apple", "orange", "grapes", "strawberry"])

    def test_a_bad_cell_is_refused_with_its_file_and_line(self):
        cases = [
            # (table, line, column, value, the error's place and words)
            ("lessons", 6, "kind", "zoom", "lessons.tsv:6: kind 'zoom' must be one of"),
            ("lessons", 6, "format", "letters", "lessons.tsv:6: format 'letters' is not one a middle-zoom lesson"),
            ("lessons", 6, "controller", "NumbersLesson", "lessons.tsv:6: controller 'NumbersLesson' must be one of"),
            ("lessons", 6, "launcher", "colors", "lessons.tsv:6: launcher 'colors' opens 'Colors level', not"),
            ("lessons", 6, "launcher", "FruitLauncher", "lessons.tsv:6: launcher 'FruitLauncher' must be one of"),
            ("lessons", 6, "id", "colors", "lessons.tsv:6: id 'colors' is already the lesson's of line 5"),
            ("lessons", 6, "scene", "ABC Level", "lessons.tsv:6: scene 'ABC Level' is already the lesson's of line 2"),
            ("lessons", 6, "file", "shapes.json", "lessons.tsv:6: file 'shapes.json' is already"),
            ("lessons", 6, "tile", "123", "lessons.tsv:6: tile '123' is already"),
            ("lessons", 6, "id", "music", "lessons.tsv:6: id 'music' is taken by the sounds"),
            ("lessons", 6, "id", "Fruit", "lessons.tsv:6: id 'Fruit' must be lower-case"),
            ("lessons", 6, "file", "main-menu.json", "lessons.tsv:6: file 'main-menu.json' must be"),
            ("lessons", 6, "file", "../fruit.json", "lessons.tsv:6: file '../fruit.json' must be"),
            ("lessons", 6, "scene", "Main Menu", "lessons.tsv:6: scene 'Main Menu' is the menu's"),
            ("lessons", 6, "backdrop", "#fff8e1", "lessons.tsv:6: backdrop '#fff8e1' must be #RRGGBB"),
            ("lessons", 6, "tile", "Fruit/Bowl", "lessons.tsv:6: tile 'Fruit/Bowl' names an object"),
            ("lessons", 6, "tile_face", "fruit", "lessons.tsv:6: tile_face 'fruit' must be one of"),
            ("lessons", 6, "rounds", "find,trace", "lessons.tsv:6: round 'trace' must be one of"),
            ("lessons", 6, "rounds", "find,find", "lessons.tsv:6: a round is named twice"),
            ("lessons", 6, "script", "Fruit Script", "lessons.tsv:6: script 'Fruit Script' must be"),
            ("lessons", 6, "items", "phrases", "lessons.tsv:6: items 'phrases' is the name of another table"),
            ("lessons", 6, "items", "berries", "berries.tsv: cannot be read"),
            ("lessons", 6, "format", "shapes", "fruit.tsv:1: header must be id/name/kind/"),
            ("lessons", 6, "name", "", "lessons.tsv:6: column 'name' is empty"),
            ("fruit", 3, "thing", "-", "fruit.tsv:3: thing must name the picture"),
            ("fruit", 4, "id", "apple", "fruit.tsv:4: duplicate id 'apple'"),
            # line 170: the fruit lesson's first phrase
            ("phrases", 170, "file", "berries/apple-prompt.ogg", "phrases.tsv:170: file 'berries/apple-prompt.ogg'"),
            ("phrases", 170, "lesson", "berries", "phrases.tsv:170: lesson 'berries' must be one of"),
            ("phrases", 170, "item", "pear", "phrases.tsv:170: item 'pear' is not an item of fruit"),
        ]
        for table, line, column, value, expected in cases:
            with self.subTest(f"{table}:{line} {column}={value!r}"):
                self.tables.close()
                self.tables = FixtureTables()
                self.tables.set(table, line, column, value)
                with self.assertRaises(tables.TableError) as caught:
                    self.load()
                self.assertIn(expected, str(caught.exception))
                self.assertTrue(str(caught.exception).startswith(str(self.tables.dir)), str(caught.exception))


class GameClipsTest(unittest.TestCase):
    """Every item of a lesson with a round needs each of the game's clips in phrases.tsv."""

    def test_a_lesson_without_its_answers_shown_is_named(self):
        fixture = FixtureTables()
        self.addCleanup(fixture.close)
        lessons = tables.load_lessons(str(fixture.dir))
        items = tables.load_all(str(fixture.dir), lessons)
        phrases = tables.load_phrases(items, str(fixture.dir))
        self.assertEqual(tables.missing_game_clips(lessons, items, phrases), [])
        without = [row for row in phrases if not (row["lesson"] == "fruit" and row["kind"] == "shown")]
        self.assertEqual(tables.missing_game_clips(lessons, items, without),
                         [("fruit", item, "shown", f"game/fruit-{item}-shown.ogg")
                          for item in ("apple", "orange", "grapes", "strawberry")])
        # make-scenes refuses such tables, naming phrases.tsv and the first clips missing.
        path = fixture.dir / "phrases.tsv"
        lines = path.read_text(encoding="utf-8").split("\n")
        path.write_text("\n".join(line for line in lines if "fruit-grapes-shown" not in line), encoding="utf-8")
        with self.assertRaises(SystemExit) as caught:
            load_make_scenes().outputs(str(fixture.dir))
        self.assertIn(f"{path}: no row for game/fruit-grapes-shown.ogg (kind shown, item grapes of fruit)",
                      str(caught.exception.code))


class MenuLayoutTest(unittest.TestCase):
    def setUp(self):
        self.scenes = load_make_scenes()

    def test_four_tiles_keep_their_places(self):
        self.assertEqual(self.scenes.tile_places(4), [(200, 440, None), (493, 440, None), (786, 440, None),
                                                      (1079, 440, None)])

    def test_every_count_of_tiles_fits_the_stage_without_overlap(self):
        s = self.scenes
        for count in range(1, 2 * s.MAX_PER_ROW + 1):
            with self.subTest(count=count):
                boxes = []
                for x, y, scale in s.tile_places(count):
                    w, h = (v * (scale or 1.0) * 1.04 for v in s.TILE_SIZE)  # at the top of its pulse
                    self.assertGreaterEqual(min(w, h), s.MIN_BUTTON)
                    boxes.append((x - w / 2, y - h / 2, x + w / 2, y + h / 2))
                for left, top, right, bottom in boxes:
                    self.assertGreaterEqual(left, 0)
                    self.assertLessEqual(right, s.W)
                    self.assertGreaterEqual(top, 200)  # below the title
                    self.assertLessEqual(bottom, s.H)
                for i, a in enumerate(boxes):
                    for b in boxes[i + 1:]:
                        self.assertTrue(a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1], (a, b))


if __name__ == "__main__":
    unittest.main()
