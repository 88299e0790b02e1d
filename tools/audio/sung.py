"""Measures how a song is sung, from the finished clip and its score (the notes column of index.tsv):
how much of each note's voiced time the voice stays within NOTE_CENTS of the note, when each
note's vowel starts against its beat, and the voice's median pitch.

The pitch is tracked by normalized autocorrelation in 40 ms frames every 10 ms, searched within
SEARCH_CENTS of the note that is due (so the tune an octave or two above and the bass below it are
not taken for the voice); a frame is voiced where the correlation reaches VOICED.
"""

import math

import numpy

NOTE_CENTS = 50.0
SEARCH_CENTS = 700.0
VOICED = 0.6
FRAME, HOP = 0.040, 0.010
ONSET_BEFORE, ONSET_AFTER = 0.15, 0.30  # seconds around its beat a note's vowel onset is looked for
ONSET_DB = -6.0


def parse_score(cell):
    """[(beat, note seconds, MIDI note)] of a notes cell "0.385+0.385@65 ..."."""
    out = []
    for token in cell.split():
        timing, midi = token.split("@")
        beat, length = timing.split("+")
        out.append((float(beat), float(length), int(midi)))
    return out


def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def frame_pitch(x, rate, centre, start):
    """(Hz or None, correlation) of the frame at `start` seconds, searched around `centre` Hz."""
    n, a = int(FRAME * rate), int(start * rate)
    if a < 0 or a + n > len(x):
        return None, 0.0
    lo = max(2, int(rate / (centre * 2 ** (SEARCH_CENTS / 1200))))
    hi = int(math.ceil(rate / (centre * 2 ** (-SEARCH_CENTS / 1200)))) + 1
    m = n - hi - 2  # every lag compares the frame's first m samples with m samples `lag` later
    if m <= 0 or a + n > len(x):
        return None, 0.0
    seg = x[a:a + n] - numpy.mean(x[a:a + n])
    head = seg[:m]
    shifted = numpy.lib.stride_tricks.sliding_window_view(seg, m)[lo - 1:hi + 2]
    norms = numpy.sqrt(numpy.einsum("ij,ij->i", shifted, shifted) * numpy.dot(head, head))
    r = (shifted @ head) / numpy.where(norms > 0, norms, 1.0)
    k = 1 + int(numpy.argmax(r[1:-1]))
    if r[k] < VOICED:
        return None, float(r[k])
    # Parabolic interpolation of the peak for a pitch finer than one lag.
    den = r[k - 1] - 2 * r[k] + r[k + 1]
    shift = max(-1.0, min(1.0, 0.5 * (r[k - 1] - r[k + 1]) / den)) if den else 0.0
    return rate / (lo - 1 + k + shift), float(r[k])


def level(x, rate, t):
    """RMS of the HOP around t seconds."""
    a, b = max(0, int((t - HOP / 2) * rate)), int((t + HOP / 2) * rate)
    return float(numpy.sqrt(numpy.mean(x[a:b] ** 2))) if b > a else 0.0


def cents(f, midi):
    return 1200 * math.log2(f / hz(midi))


def measure(samples, rate, score):
    """{"on_note": share of voiced note time within NOTE_CENTS, "onsets": [onset - beat seconds] of the
    notes whose start can be heard, "onset_notes": the index in the score of each, "median_hz": median
    pitch of the voiced note time}."""
    x = numpy.asarray(samples, dtype=numpy.float64)
    on, voiced, pitches, onsets, heard = 0, 0, [], [], []
    for k, (beat, length, midi) in enumerate(score):
        centre = hz(midi)
        t = beat
        while t + FRAME / 2 < beat + length:
            f, _ = frame_pitch(x, rate, centre, t - FRAME / 2)
            if f is not None:
                voiced += 1
                pitches.append(f)
                on += abs(cents(f, midi)) <= NOTE_CENTS
            t += HOP
        # The vowel's onset: where the voice rises onto this note at a level within ONSET_DB of the
        # note's loudest (a vowel is louder than the consonants before it), at the start of the
        # first stretch of such frames that reaches the beat, so that a flicker of the note before
        # on the same pitch is not taken for it. Where that stretch already runs at the
        # window's start (the note before on the same pitch, sung legato), the onset cannot be
        # heard and is left out.
        frames = []
        t = beat - ONSET_BEFORE
        while t < beat + ONSET_AFTER:
            f, _ = frame_pitch(x, rate, centre, t - FRAME / 2)
            frames.append((t, f is not None and abs(cents(f, midi)) <= 2 * NOTE_CENTS, level(x, rate, t)))
            t += HOP / 2
        loudest = max((lv for t, on, lv in frames if on and beat <= t < beat + length), default=0.0)
        if loudest > 0:
            up = [on and lv >= loudest * 10 ** (ONSET_DB / 20) for t, on, lv in frames]
            runs, i = [], 0
            while i < len(up):
                if not up[i]:
                    i += 1
                    continue
                j = i
                while j < len(up) and up[j]:
                    j += 1
                if frames[j - 1][0] >= beat:
                    runs.append(i)
                i = j
            first = runs[0] if runs else 0
            if first > 0:
                onsets.append(round(frames[first][0] - beat, 4))  # not a rounding error off the frame grid
                heard.append(k)
    return {"on_note": on / voiced if voiced else 0.0, "onsets": onsets, "onset_notes": heard,
            "median_hz": float(numpy.median(pitches)) if pitches else 0.0}
