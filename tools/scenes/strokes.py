"""The strokes of Trace it (tables/strokes.tsv) held to the app's font.

Each glyph's strokes are polylines in the font's own units (y up from the baseline), in the order and
direction a child writes them. A stroke belongs to its glyph when every point along it (every
SAMPLE_STEP units) lies inside the glyph's filled outline and near the middle of the pen's line:
its distance to the outline is at least the stem's half width less CENTRE_TOLERANCE of it. The stem
is measured from the font (the middle of the lower-case l), so the rule follows the font's weight.
The same outline and the same least distance go into the scene, where `littlelessons check`
applies the rule again to what the app will trace.
"""
import math
import pathlib

import numpy

from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont

FONT = pathlib.Path(__file__).resolve().parent.parent.parent / "content" / "fonts" / "Andika-Bold.ttf"
SAMPLE_STEP = 10.0  # font units between the points checked along a stroke
CENTRE_TOLERANCE = 0.8  # of the stem's half width: how far from the line's middle a stroke may run
CURVE_STEPS = 4  # straight pieces per quadratic or cubic piece of an outline
PIECE = 4.0  # font units: how finely an outline's edges are cut where contours overlap


class StrokeError(Exception):
    pass


def _flatten(recording):
    """The outline's contours as closed polygons [(x, y), ...]."""
    contours, current, last = [], [], None
    for op, args in recording:
        if op == "moveTo":
            current, last = [args[0]], args[0]
        elif op == "lineTo":
            current.append(args[0])
            last = args[0]
        elif op == "qCurveTo":
            pts = list(args)
            if pts[-1] is None:
                pts = pts[:-1]
            # Implied on-curve points between successive off-curve ones.
            ons = [last]
            offs = pts[:-1]
            for i, off in enumerate(offs):
                nxt = pts[i + 1] if i + 1 < len(offs) else pts[-1]
                end = nxt if i + 1 == len(offs) else ((off[0] + nxt[0]) / 2, (off[1] + nxt[1]) / 2)
                p0 = ons[-1]
                for k in range(1, CURVE_STEPS + 1):
                    t = k / CURVE_STEPS
                    current.append(((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * off[0] + t * t * end[0],
                                    (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * off[1] + t * t * end[1]))
                ons.append(end)
            if not offs:
                current.append(pts[-1])
            last = pts[-1]
        elif op == "curveTo":
            c1, c2, end = args
            p0 = last
            for k in range(1, CURVE_STEPS + 1):
                t = k / CURVE_STEPS
                u = 1 - t
                current.append((u ** 3 * p0[0] + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t ** 3 * end[0],
                                u ** 3 * p0[1] + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t ** 3 * end[1]))
            last = end
        elif op in ("closePath", "endPath"):
            if len(current) > 2:
                contours.append(current)
            current = []
    return contours


class Font:
    def __init__(self, path=FONT):
        self.font = TTFont(str(path))
        self.glyphs = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        self._outlines = {}
        self._boundaries = {}
        self.stem_half = self._measure_stem()

    def outline(self, char):
        """The contours of the glyph that `char` (one character, or '10') shows."""
        if char not in self._outlines:
            if char == "10":
                one, zero = self.outline("1"), self.outline("0")
                shift = self.advance("1")
                self._outlines[char] = one + [[(x + shift, y) for x, y in c] for c in zero]
            else:
                if len(char) != 1 or ord(char) not in self.cmap:
                    raise StrokeError(f"the font has no glyph for {char!r}")
                pen = DecomposingRecordingPen(self.glyphs)
                self.glyphs[self.cmap[ord(char)]].draw(pen)
                self._outlines[char] = _flatten(pen.value)
        return self._outlines[char]

    def boundary(self, char):
        """The edge of the glyph's ink as directed polylines: the outline's contours without the
        pieces that run inside another contour (a glyph drawn as overlapping parts, like the two
        bars of an X), so that a distance to it is a distance to the ink's edge."""
        if char not in self._boundaries:
            contours = self.outline(char)
            lines = []
            for contour in contours:
                start = len(lines)
                run = []
                closed_whole = True
                for i in range(len(contour)):
                    a, b = contour[i], contour[(i + 1) % len(contour)]
                    n = max(1, math.ceil(math.hypot(b[0] - a[0], b[1] - a[1]) / PIECE))
                    at = lambda t: (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)  # noqa: E731
                    edge = lambda t: _edge_at(contours, a, b, t)  # noqa: E731
                    for k in range(n):
                        t0, t1 = k / n, (k + 1) / n
                        first, last = edge(t0 + 0.02 / n), edge(t1 - 0.02 / n)
                        if first and last:
                            if not run:
                                run = [at(t0)]
                            run.append(at(t1))
                            continue
                        closed_whole = False
                        if first or last:
                            # The ink's edge begins or ends inside this piece: found by halving.
                            lo, hi = t0, t1
                            for _ in range(20):
                                mid = (lo + hi) / 2
                                if edge(mid) == first:
                                    lo = mid
                                else:
                                    hi = mid
                            cut = at((lo + hi) / 2)
                            if first:
                                if not run:
                                    run = [at(t0)]
                                run.append(cut)
                                lines.append(run)
                                run = []
                            else:
                                if len(run) > 1:
                                    lines.append(run)
                                run = [cut, at(t1)]
                            continue
                        if len(run) > 1:
                            lines.append(run)
                        run = []
                if closed_whole:
                    lines.append(run)
                elif len(run) > 1:
                    # The run that ends the contour goes on into the one that began it.
                    first = next((k for k, line in enumerate(lines[start:], start) if line[0] == contour[0]), None)
                    if first is not None and run[-1] == contour[0]:
                        lines[first] = run + lines[first][1:]
                    else:
                        lines.append(run)
            self._boundaries[char] = [_dedupe(line) for line in lines]
        return self._boundaries[char]

    def advance(self, char):
        return self.glyphs[self.cmap[ord(char)]].width

    def _measure_stem(self):
        contours = self.boundary("l")
        xs = [x for c in contours for x, _ in c]
        ys = [y for c in contours for _, y in c]
        mid_y = (min(ys) + max(ys)) / 2
        best = 0.0
        for k in range(0, 101):
            x = min(xs) + (max(xs) - min(xs)) * k / 100
            if inside(contours, (x, mid_y)):
                best = max(best, edge_distance(contours, (x, mid_y)))
        return best

    def least_distance(self):
        """How near the outline a point of a stroke may come, in font units."""
        return self.stem_half * (1 - CENTRE_TOLERANCE)


def _dedupe(line):
    """The line without repeated points, nor points on the straight between their neighbours."""
    out = [line[0]]
    for p in line[1:]:
        if p == out[-1]:
            continue
        if len(out) >= 2:
            (ax, ay), (bx, by) = out[-2], out[-1]
            if abs((bx - ax) * (p[1] - ay) - (by - ay) * (p[0] - ax)) < 1e-6 * max(1.0, math.hypot(bx - ax, by - ay)):
                out[-1] = p
                continue
        out.append(p)
    return out


def _arrays(lines, closed):
    a, b = [], []
    for line in lines:
        ends = line[1:] + line[:1] if closed else line[1:]
        a += line[:len(ends)]
        b += ends
    a = numpy.array(a, dtype=float)
    b = numpy.array(b, dtype=float)
    return a[:, 0], a[:, 1], b[:, 0], b[:, 1]


_SEGMENTS = {}


def _segments(lines, closed=False):
    """The edges of polylines as arrays x0, y0, x1, y1 (kept per list of lines)."""
    key = (id(lines), closed)
    if _SEGMENTS.get(key, (None,))[0] is not lines:
        _SEGMENTS[key] = (lines,) + _arrays(lines, closed)
    return _SEGMENTS[key][1:]


def _edge_at(contours, a, b, t):
    """Whether the contour's edge a-b, at t along it, has ink on one side and none on the other."""
    length = math.hypot(b[0] - a[0], b[1] - a[1]) or 1.0
    nx, ny = -(b[1] - a[1]) / length * 0.25, (b[0] - a[0]) / length * 0.25
    p = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
    left = _winding(contours, (p[0] + nx, p[1] + ny)) != 0
    right = _winding(contours, (p[0] - nx, p[1] - ny)) != 0
    return left != right


def _winding(contours, p):
    return _wind(*_segments(contours, closed=True), p)


def _wind(x0, y0, x1, y1, p):
    x, y = p
    cross = (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0)
    up = (y0 <= y) & (y < y1) & (cross > 0)
    down = (y1 <= y) & (y < y0) & (cross < 0)
    return int(up.sum()) - int(down.sum())


def inside(boundary, p):
    """Whether p is inside the ink that a glyph's boundary (directed polylines) encloses."""
    return _wind(*_segments(boundary), p) != 0


def edge_distance(boundary, p):
    x0, y0, x1, y1 = _segments(boundary)
    x, y = p
    dx, dy = x1 - x0, y1 - y0
    length2 = numpy.maximum(dx * dx + dy * dy, 1e-12)
    t = numpy.clip(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0)
    return float(numpy.min(numpy.hypot(x - x0 - t * dx, y - y0 - t * dy)))


def samples(stroke, step=SAMPLE_STEP):
    """Points along a polyline, every `step` units and at each of its points."""
    out = [stroke[0]]
    for (x0, y0), (x1, y1) in zip(stroke, stroke[1:]):
        n = max(1, math.ceil(math.hypot(x1 - x0, y1 - y0) / step))
        out += [(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n) for k in range(1, n + 1)]
    return out


def stroke_faults(font, char, stroke):
    """Where a stroke leaves its glyph's line: [(x, y, why)]."""
    contours = font.boundary(char)
    least = font.least_distance()
    faults = []
    for p in samples(stroke):
        if not inside(contours, p):
            faults.append((p[0], p[1], "outside the glyph"))
        else:
            d = edge_distance(contours, p)
            if d < least:
                faults.append((p[0], p[1], f"{round(d)} units from the outline (at least {round(least)})"))
    return faults


def parse_strokes(cell):
    """'x,y x,y | x,y x,y' -> [[(x, y), ...], ...]"""
    strokes = []
    for part in cell.split("|"):
        points = []
        for pair in part.split():
            x, _, y = pair.partition(",")
            points.append((float(x), float(y)))
        if len(points) < 2:
            raise StrokeError(f"a stroke needs two points at least, found {part.strip()!r}")
        strokes.append(points)
    return strokes


def load(tables_dir, font):
    """{glyph: strokes} of strokes.tsv, each stroke held to the font; a fault names its line. None
    when the tables have no strokes (content without tracing)."""
    path = pathlib.Path(tables_dir) / "strokes.tsv"
    if not path.is_file():
        return None
    lines = path.read_text(encoding="utf-8").split("\n")
    if lines[0] != "glyph\tstrokes":
        raise StrokeError(f"{path}:1: the header must be 'glyph<TAB>strokes'")
    out = {}
    for number, line in enumerate(lines[1:], start=2):
        if not line:
            continue
        cells = line.split("\t")
        if len(cells) != 2:
            raise StrokeError(f"{path}:{number}: two cells expected, found {len(cells)}")
        glyph, cell = cells
        if glyph in out:
            raise StrokeError(f"{path}:{number}: {glyph!r} is given twice")
        try:
            strokes = parse_strokes(cell)
            for k, stroke in enumerate(strokes, start=1):
                faults = stroke_faults(font, glyph, stroke)
                if faults:
                    x, y, why = faults[0]
                    raise StrokeError(f"stroke {k} leaves the glyph at ({round(x)}, {round(y)}): {why}"
                                      + (f", and at {len(faults) - 1} more points" if len(faults) > 1 else ""))
        except (StrokeError, ValueError) as e:
            raise StrokeError(f"{path}:{number}: {glyph}: {e}") from None
        out[glyph] = strokes
    return out
