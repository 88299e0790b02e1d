#!/usr/bin/python3
"""The singing's time map puts each vowel on its beat with the consonants at their own speed, and
the measure of the singing tells a voice held on its notes from speech gliding through them."""
import math
import pathlib
import sys
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
from audio import voicing  # noqa: E402

try:
    import numpy
except ImportError:  # the native tests' machines need not have it; make-audio's do
    numpy = None

RATE = 22050


def syllable(a, v0, v1, e, beat, note, legato=True):
    return (a, e, v0, v1, beat, note, legato)


class TimeMap(unittest.TestCase):
    def sung(self, plan, t):
        """The song time of the original's time t, as the phrase is laid in the song."""
        first = plan.parts[0][0]
        return plan.marks[0][0] + voicing.sung_time(plan.parts, t) - voicing.sung_time(plan.parts, first)

    def test_vowels_start_on_their_beats(self):
        # "Seven lit-": consonants of 0.15, 0.06 and 0.08 s before the vowels, beats 0.3 s apart.
        syls = [syllable(0.10, 0.25, 0.33, 0.33, 0.50, 0.3), syllable(0.33, 0.39, 0.51, 0.51, 0.80, 0.3),
                syllable(0.51, 0.59, 0.64, 0.70, 1.10, 0.6, legato=False)]
        plan = voicing.plan_phrase(syls)
        for (a, e, v0, v1, beat, note, _), marks, parts in zip(syls, plan.marks, [plan.parts[i:i + 3] for i in (0, 3, 6)]):
            with self.subTest(beat=beat):
                self.assertAlmostEqual(marks[1], beat, places=6)
                self.assertAlmostEqual(self.sung(plan, v0), beat, places=6)
                self.assertEqual(parts[0][2], 1.0)  # the consonants before the vowel keep their speed
        # The last vowel lasts to BREATH of its note, then its own consonants follow at their speed.
        self.assertAlmostEqual(plan.marks[-1][2], 1.10 + 0.6 * voicing.BREATH - 0.06, places=6)
        self.assertAlmostEqual(plan.marks[-1][3] - plan.marks[-1][2], 0.06, places=6)

    def test_a_crowded_syllable_hurries_its_consonants_then_starts_late(self):
        # The second syllable's 0.2 s of consonants must follow a vowel that cannot be squeezed
        # below NUCLEUS_MIN: the consonants are hurried to fit, down to ONSET_MIN, then it is late.
        cases = [
            # (beat of the second syllable, whether its vowel is on the beat, its consonants hurried)
            (0.70, True, False),
            (0.45, True, True),
            (0.40, False, True),
        ]
        for beat, on_beat, hurried in cases:
            with self.subTest(beat=beat):
                syls = [syllable(0.0, 0.05, 0.25, 0.25, 0.2, 0.2), syllable(0.25, 0.45, 0.55, 0.55, beat, 0.4, False)]
                plan = voicing.plan_phrase(syls)
                onset_factor = plan.parts[3][2]
                self.assertGreaterEqual(onset_factor, voicing.ONSET_MIN)
                self.assertEqual(onset_factor < 1.0, hurried)
                self.assertEqual(abs(plan.marks[1][1] - beat) < 1e-6, on_beat)
                self.assertGreaterEqual(plan.marks[1][0], plan.marks[0][3] - 1e-9)  # no overlap

    def test_the_syllable_before_makes_room_for_long_consonants(self):
        # "T, tree": 0.2 s of consonants before the second vowel. A breath after the first (85 % of
        # its note) left them too little time, and so did a first syllable sung legato whose vowel
        # is squeezed to NUCLEUS_MIN: the breath is cut short, the consonants after the first
        # vowel are hurried, and the second vowel stays on its beat.
        for legato, coda, note in ((False, 0.02, 0.3), (True, 0.1, 0.2)):
            with self.subTest(legato=legato):
                syls = [syllable(0.0, 0.05, 0.25, 0.25 + coda, 0.2, note, legato),
                        syllable(0.25 + coda, 0.45 + coda, 0.55 + coda, 0.55 + coda, 0.5, 0.4, False)]
                plan = voicing.plan_phrase(syls)
                self.assertAlmostEqual(plan.marks[1][1], 0.5, places=6)
                self.assertGreaterEqual(plan.marks[1][0], plan.marks[0][3] - 1e-9)
                self.assertGreaterEqual(plan.parts[3][2], voicing.ONSET_MIN)
                self.assertGreaterEqual(plan.parts[2][2], voicing.CODA_MIN)
                self.assertEqual(plan.parts[2][2] < 1.0, legato)

    def test_the_duration_tier_keeps_each_parts_length(self):
        parts = [(0.1, 0.25, 1.0), (0.25, 0.33, 3.5), (0.33, 0.40, 1.0), (0.40, 0.50, 0.4)]
        points = voicing.duration_points(parts)

        def tier(t):  # Praat's tier: linear between points, constant beyond them
            if t <= points[0][0]:
                return points[0][1]
            for (t0, f0), (t1, f1) in zip(points, points[1:]):
                if t <= t1:
                    return f0 + (f1 - f0) * (t - t0) / (t1 - t0)
            return points[-1][1]
        steps = 20000
        h = (0.5 - 0.1) / steps
        integral = sum(tier(0.1 + (k + 0.5) * h) * h for k in range(steps))
        self.assertAlmostEqual(integral, voicing.sung_time(parts, 0.5), delta=1e-4)


@unittest.skipUnless(numpy, "needs python3-numpy")
class SungMeasure(unittest.TestCase):
    def setUp(self):
        from audio import sung
        self.sung = sung

    def voice(self, spans):
        """A buzz with harmonics (a voice's stand-in): spans of (start, end, function of t -> Hz)."""
        x = numpy.zeros(int(2.0 * RATE))
        for start, end, pitch in spans:
            phase = 0.0
            for k in range(int(start * RATE), int(end * RATE)):
                phase += 2 * math.pi * pitch(k / RATE) / RATE
                x[k] += sum(math.sin(h * phase) / h for h in range(1, 6)) * 0.3
        return x

    def test_held_notes_against_speech_glides(self):
        note_hz = self.sung.hz(66)
        held = self.voice([(0.5, 1.0, lambda t: note_hz)])
        glide = self.voice([(0.5, 1.0, lambda t: note_hz * 2 ** (math.sin(2 * math.pi * 2 * t) * 1.5 / 12))])
        score = [(0.5, 0.5, 66)]
        self.assertGreater(self.sung.measure(held, RATE, score)["on_note"], 0.95)
        self.assertLess(self.sung.measure(glide, RATE, score)["on_note"], 0.5)
        self.assertAlmostEqual(self.sung.measure(held, RATE, score)["median_hz"], note_hz, delta=2.0)

    def test_onset_against_the_beat(self):
        note_hz = self.sung.hz(64)
        for late in (0.0, 0.1):
            with self.subTest(late=late):
                x = self.voice([(0.5 + late, 1.0, lambda t: note_hz)])
                onsets = self.sung.measure(x, RATE, [(0.5, 0.5, 64)])["onsets"]
                self.assertEqual(len(onsets), 1)
                self.assertAlmostEqual(onsets[0], late, delta=0.025)

    def test_onset_after_the_note_before_on_the_same_pitch(self):
        # The note before, on the same pitch, still sounds when the onset window opens: its tail is
        # not taken for the onset; sung legato into the note without a break, no onset is heard.
        note_hz = self.sung.hz(64)
        score = [(0.2, 0.3, 64), (0.5, 0.5, 64)]
        for late in (0.0, 0.03):
            with self.subTest(late=late):
                x = self.voice([(0.2, 0.40, lambda t: note_hz), (0.5 + late, 1.0, lambda t: note_hz)])
                m = self.sung.measure(x, RATE, score)
                self.assertEqual(m["onset_notes"][-1], 1)
                self.assertAlmostEqual(m["onsets"][-1], late, delta=0.025)
        legato = self.sung.measure(self.voice([(0.2, 1.0, lambda t: note_hz)]), RATE, score)
        self.assertNotIn(1, legato["onset_notes"])

    def test_a_vowel_starts_where_it_sounds(self):
        from audio import singing
        x = self.voice([(0.54, 0.8, lambda t: self.sung.hz(66))])
        x[int(0.5 * RATE):int(0.54 * RATE)] += 0.001  # the synthesizer's near-silence before the voice
        self.assertAlmostEqual(singing.vowel_start(x, 0.5, 0.8), 0.54, delta=0.006)
        self.assertAlmostEqual(singing.vowel_start(x, 0.56, 0.8), 0.56, delta=0.006)
        self.assertAlmostEqual(singing.vowel_start(x, 0.3, 0.5), 0.3, delta=1e-9)  # silence: at most
        self.assertLessEqual(singing.vowel_start(x, 0.45, 0.6), 0.45 + singing.VOWEL_RISE_MAX * 0.15 + 1e-9)

    def test_reads_the_score(self):
        self.assertEqual(self.sung.parse_score("0.385+0.385@65 0.769+0.192@67"),
                         [(0.385, 0.385, 65), (0.769, 0.192, 67)])


if __name__ == "__main__":
    unittest.main()
