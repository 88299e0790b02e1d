#!/usr/bin/python3
"""How a spoken clip starts and ends: the speech keeps its own soft rise and is kept until its own
sound dies away, and the measure of a click finds a loud sound cut off but not a consonant that dies
away on its own."""
import array
import math
import pathlib
import shutil
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
from audio import dsp, measure  # noqa: E402

try:
    import numpy
except ImportError:  # the native tests' machines need not have it; make-audio's do
    numpy = None

RATE = dsp.RATE


def noise(seconds, seed=1):
    """Deterministic white noise at full scale (a fricative's stand-in)."""
    x, out = seed, []
    for _ in range(round(seconds * RATE)):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(x / 0x3FFFFFFF - 1.0)
    return out


def tone(seconds, level_db=0.0, hz=220.0):
    g = 10 ** (level_db / 20)
    return [g * math.sin(2 * math.pi * hz * k / RATE) for k in range(round(seconds * RATE))]


def decay(x, db_per_second):
    return [v * 10 ** (-db_per_second * k / RATE / 20) for k, v in enumerate(x)]


def fade(x, seconds):
    """A linear fade over the last seconds: its last few milliseconds fall from -25 dB to nothing."""
    n = round(seconds * RATE)
    return x[:-n] + [v * (1 - (k + 1) / n) for k, v in enumerate(x[-n:])]


class FallIntoSilence(unittest.TestCase):
    def test_cases(self):
        vowel = tone(0.3)
        cases = [
            # (what, samples, whether it clicks)
            ("a vowel cut off", vowel + [0.0] * 2000, True),
            ("a vowel that stops at the clip's end", vowel, True),
            ("a vowel faded over 3 ms", fade(vowel, 0.003) + [0.0] * 2000, True),
            ("a vowel faded linearly over 40 ms", fade(vowel, 0.040) + [0.0] * 2000, True),
            ("a vowel dying away by 60 dB in 40 ms", vowel + decay(tone(0.04), 1500) + [0.0] * 2000, False),
            # A final s dying away by 800 dB/s (60 dB in 75 ms), then cut where it is 50 dB down.
            ("a fricative that dies away", vowel + decay(noise(0.06), 800) + [0.0] * 2000, False),
            ("a quiet sound cut off", vowel + tone(0.1, -30.0) + [0.0] * 2000, False),
            ("a pause inside the clip", vowel + [0.0] * 2000 + vowel + fade(vowel, 0.05), True),
        ]
        for what, x, clicks in cases:
            with self.subTest(what):
                fall, _ = measure.worst_fall(x)
                self.assertEqual(fall > measure.FALL_MAX_DB, clicks, f"{what}: falls {fall:.0f} dB")

    def test_names_where_it_falls(self):
        fall, at = measure.worst_fall(tone(0.25) + [0.0] * 4000)
        self.assertGreater(fall, 100)
        self.assertAlmostEqual(at, 0.25, delta=measure.FALL_WITHIN + 0.002)


@unittest.skipUnless(numpy, "needs python3-numpy")
class SoundEnd(unittest.TestCase):
    def setUp(self):
        from audio import speech
        self.speech = speech

    def test_keeps_a_consonant_that_dies_away(self):
        # A vowel, then an s 30 dB down dying away by 500 dB/s: it reaches 50 dB below the
        # vowel's peak 40 ms after it starts, then noise far below it.
        s = [0.03 * v for v in decay(noise(0.2), 500)]
        floor = [1e-5 * v for v in noise(0.2, seed=7)]
        x = tone(0.3) + s + floor
        end = self.speech.sound_end(x) / RATE
        self.assertGreater(end, 0.3 + 0.035)
        self.assertLess(end, 0.3 + 0.06)

    def test_sound_to_the_last_sample(self):
        x = tone(0.3)
        self.assertEqual(self.speech.sound_end(x), len(x))

    def test_silence(self):
        self.assertEqual(self.speech.sound_end([0.0] * 500), 500)


@unittest.skipUnless(numpy and shutil.which("sox"), "needs python3-numpy and sox")
class SoundStart(unittest.TestCase):
    def test_keeps_the_rise_below_the_trim_level(self):
        # Silence, then an "m" rising from 80 dB down to 20 dB down over 60 ms, then a vowel: the
        # first 20 ms of the rise lie below the trim level (-60 dBFS).
        from audio import speech
        rise = [v * 10 ** ((-80 + 60 * k / (0.06 * RATE)) / 20) for k, v in enumerate(tone(0.06, hz=180.0))]
        raw = [0.0] * round(0.2 * RATE) + rise + tone(0.3, -20.0) + [0.0] * round(0.2 * RATE)
        lead, trim = 0.08, 10 ** (speech.TRIM_DB / 20)
        with tempfile.TemporaryDirectory() as work:
            src, out = f"{work}/raw.wav", f"{work}/clip.wav"
            dsp.write_float(src, array.array("f", raw))
            speech.clean(src, out, lead, 0.1, 1.0, "test")
            x = numpy.asarray(dsp.read_float(out))
        above = int(numpy.nonzero(numpy.abs(x) > trim)[0][0])
        # The speech rises above the trim level `lead` into the clip, as it did without the pre-roll.
        self.assertAlmostEqual(above / RATE, lead, delta=0.011)
        before = numpy.abs(x[above - round(speech.PRE_ROLL * RATE):above])
        self.assertEqual(float(numpy.max(numpy.abs(x[:above - round(speech.PRE_ROLL * RATE)]))), 0.0)
        self.assertGreater(float(numpy.max(before)), trim / 10)  # the rise before it is kept
        self.assertLess(float(before[0]), trim / 100)  # and fades in from nothing


if __name__ == "__main__":
    unittest.main()
