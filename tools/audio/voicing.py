"""Sings a spoken phrase on its notes with Praat: pitch and duration tiers on the phrase's
Manipulation, resynthesized by overlap-add (PSOLA), which moves pitch without moving the formants.

Each syllable's nucleus (its vowel and the nasals, liquids and glides after it) is drawn out to
its note while the consonants keep their own speed, and the nucleus starts on the note's beat. The
pitch is held on the note inside the syllable: it glides into it over GLIDE from the note before
(from a little below after a pause), arriving just after the vowel starts, and, on a long note, sways in a light vibrato.
"""

import math
import os

from . import dsp

GLIDE = 0.045  # seconds the pitch takes to reach its note,
GLIDE_BEFORE = 0.030  # starting this long before the nucleus (in the consonant before it)
SCOOP = -0.6  # semitones below its note a phrase's first syllable starts from
VIBRATO_AFTER = 0.30  # a note whose nucleus lasts longer than this gets vibrato
VIBRATO_HZ, VIBRATO_CENTS, VIBRATO_RAMP = 5.5, 25.0, 0.15
NUCLEUS_MIN = 0.6  # a nucleus is squeezed to no less than this share of its spoken length
ONSET_MIN = 0.6  # and the consonants before it to no less than this share
CODA_MIN = 0.6  # and those after it, where the next syllable is due
BREATH = 0.85  # before a pause or at a phrase's end the nucleus ends at this share of its note
EDGE = 0.0005  # seconds over which the duration factor changes between parts


def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


class Plan:
    """The time map of one phrase: (original seconds, factor) parts, and the sung times."""

    def __init__(self):
        self.parts = []  # (start, end, factor) in the original's seconds
        self.marks = []  # per syllable: (sung start, sung nucleus start, sung nucleus end, sung end)


def plan_phrase(syls):
    """syls: list of (start, end, nucleus start, nucleus end, beat seconds, note seconds, legato to
    the next) in the order sung. Lays the phrase out so each nucleus starts on its beat (or as soon
    after it as the syllable before allows)."""
    plan = Plan()
    cursor = None
    for k, (a, e, v0, v1, beat, note, legato) in enumerate(syls):
        onset_len, coda_len, nucleus = v0 - a, e - v1, max(v1 - v0, 1e-3)
        # Where the syllable before leaves too little time, the consonants before the vowel are
        # hurried (to ONSET_MIN of their length) before the vowel starts late.
        onset_factor = 1.0
        if cursor is not None and onset_len > 0 and beat - onset_len < cursor:
            onset_factor = max(ONSET_MIN, (beat - cursor) / onset_len)
        start = beat - onset_len * onset_factor if cursor is None else max(beat - onset_len * onset_factor, cursor)
        n0 = start + onset_len * onset_factor
        coda_factor = 1.0
        if legato and k + 1 < len(syls):
            na, _, nv0, _, nbeat, _, _ = syls[k + 1]
            gap = max(0.0, na - e)
            length = nbeat - (nv0 - na) - gap - coda_len - n0
            if length < nucleus * NUCLEUS_MIN and coda_len > 0:
                # The next vowel is due before this syllable's own length is over: its consonants
                # after the vowel are hurried too (to CODA_MIN), so the next starts on its beat.
                length = nucleus * NUCLEUS_MIN
                room = nbeat - (nv0 - na) * ONSET_MIN - n0 - length
                coda_factor = min(1.0, max(CODA_MIN, room / coda_len))
        else:
            length = beat + note * BREATH - coda_len - n0
            if k + 1 < len(syls):  # a breath, cut short where the next consonants need its time
                na, _, nv0, _, nbeat, _, _ = syls[k + 1]
                length = min(length, nbeat - (nv0 - na) * ONSET_MIN - coda_len - n0)
        length = max(length, nucleus * NUCLEUS_MIN)
        n1 = n0 + length
        end = n1 + coda_len * coda_factor
        if cursor is not None:
            pa, pe = plan.parts[-1][1], a  # the gap since the syllable before, in the original
            if pe > pa:
                plan.parts.append((pa, pe, max(0.05, (start - cursor) / (pe - pa))))
        plan.parts += [(a, v0, onset_factor), (v0, v1, length / nucleus), (v1, e, coda_factor)]
        plan.marks.append((start, n0, n1, end))
        cursor = end
    return plan


def sung_time(parts, t):
    """The sung time of the original's time t (the integral of the duration factor from the first part)."""
    out = 0.0
    for a, b, f in parts:
        if t <= a:
            break
        out += (min(t, b) - a) * f
    return out


def pitch_points(plan, syls, notes):
    """(original seconds, Hz) of the pitch tier: each syllable held on its note."""
    points = []
    for k, ((a, e, v0, v1, *_), (s0, n0, n1, s1), note) in enumerate(zip(syls, plan.marks, notes)):
        prev = notes[k - 1] if k > 0 and syls[k - 1][6] else note + SCOOP
        factor = (n1 - n0) / max(v1 - v0, 1e-3)

        def original(t):  # sung time inside this syllable -> original time
            if t <= n0:
                return max(a, v0 - (n0 - t) * (v0 - a) / max(n0 - s0, 1e-6))
            if t <= n1:
                return v0 + (t - n0) / factor
            return min(e, v1 + (t - n1))
        points.append((a, hz(prev)))
        points.append((original(n0 - GLIDE_BEFORE), hz(prev)))
        points.append((original(n0 + GLIDE - GLIDE_BEFORE), hz(note)))
        if n1 - n0 > VIBRATO_AFTER:
            t = n0 + GLIDE - GLIDE_BEFORE
            step = 1.0 / (VIBRATO_HZ * 8)
            while t < n1 - 0.04:
                ramp = min(1.0, max(0.0, (t - n0 - GLIDE) / VIBRATO_RAMP))
                cents = VIBRATO_CENTS * ramp * math.sin(2 * math.pi * VIBRATO_HZ * (t - n0 - GLIDE))
                points.append((original(t), hz(note + cents / 100)))
                t += step
        points.append((max(original(n0 + GLIDE - GLIDE_BEFORE) + 1e-3, e - 1e-3), hz(note)))
    points.sort()
    out = []
    for t, f in points:
        if not out or t > out[-1][0] + 1e-4:
            out.append((t, f))
    return out


def duration_points(parts):
    """(original seconds, factor) of the duration tier: each part's factor, changing over EDGE."""
    points = []
    for a, b, f in parts:
        if b - a > 4 * EDGE:
            points += [(a + EDGE, f), (b - EDGE, f)]
        else:
            points.append(((a + b) / 2, f))
    return points


def praat_script(source, target, pitch, duration, length):
    # The overlap-add draws random periods in unvoiced stretches: a fixed seed makes every run the same.
    lines = ["random_initializeWithSeedUnsafelyButPredictably (1)", f'sound = Read from file: "{source}"',
             "manipulation = To Manipulation: 0.01, 75, 900",
             f'pitch = Create PitchTier: "pitch", 0, {length:.6f}']
    lines += [f"Add point: {t:.6f}, {f:.3f}" for t, f in pitch]
    lines += ["selectObject: manipulation, pitch", "Replace pitch tier",
              f'duration = Create DurationTier: "duration", 0, {length:.6f}']
    lines += [f"Add point: {t:.6f}, {f:.6f}" for t, f in duration]
    lines += ["selectObject: manipulation, duration", "Replace duration tier", "selectObject: manipulation",
              "sung = Get resynthesis (overlap-add)", f'Save as WAV file: "{target}"']
    return "\n".join(lines) + "\n"


def sing_phrase(source, target, syls, notes, what):
    """Sings one phrase (a WAV at dsp.RATE) onto its notes; returns the Plan and the sung time of the
    original's first syllable start, where the sung phrase is cut."""
    plan = plan_phrase(syls)
    script = target + ".praat"
    length = dsp.duration(source)
    with open(script, "w", encoding="utf-8") as f:
        f.write(praat_script(source, target, pitch_points(plan, syls, notes), duration_points(plan.parts), length))
    dsp.run(["praat", "--run", "--no-pref-files", script], what)
    os.remove(script)
    return plan
