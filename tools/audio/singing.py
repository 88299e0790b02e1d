"""Sings a song's words: each syllable of the synthesized phrases is put on a note of the tune.

The phrases are spoken by the synthesizer as a whole (so the words keep their natural joins), with
the bounds of each syllable and of its nucleus that the synthesizer reports. Each syllable gets one
note: eighths for short syllables, quarters for long ones, before a comma and at a phrase's end, a
dotted quarter for the last. The tempo is the one that stretches the syllables least while the song
lasts 4 to 6 s. The voice's notes are the tones of the scale nearest to each syllable's own pitch
lifted into a child's range (so the words keep their shape, which keeps them clear). Each phrase is
then sung onto its notes by Praat (tools/audio/voicing.py): the pitch held on the note in each
syllable, the nucleus drawn out to the note with its vowel starting on the beat, the consonants at
their own speed.
"""

import array
import math

import numpy

from . import dsp, speech, voicing

INTRO_EIGHTHS = 2  # the tune plays one beat before the words
PHRASE_REST = 1  # eighths of rest between phrases
TEMPOS = range(96, 172, 4)
STRETCH_MAX = 1.8  # how much a syllable may be drawn out before the tempo costs it
RING = 0.40  # seconds the tune rings and fades after the last word
QUIET_TAIL = 0.55  # silence at the end: the song's end cue fires 0.5 s before the clip ends
SONG_SECONDS = (4.2, 6.0)
EDGE_FADE = 0.008  # seconds of fade in at a sung phrase's start


class Syllable:
    def __init__(self, start, end, word, pause_after, phrase_end):
        self.start, self.end, self.word = start, end, word
        self.pause_after, self.phrase_end = pause_after, phrase_end
        self.eighths = 0  # note length
        self.onset = 0  # in eighths from the song's start
        self.pitch = 0  # MIDI note the voice sings
        self.f0 = 0.0  # the syllable's own median pitch as spoken, as a MIDI note
        self.v0 = self.v1 = -1.0  # its nucleus (see nucleus_of)


def syllables_of(phrases):
    """Syllable lists [(start, end, word)] of each phrase -> one list of Syllables in song order."""
    out = []
    for phrase in phrases:
        for k, (start, end, word) in enumerate(phrase):
            last = k == len(phrase) - 1
            pause = not last and phrase[k + 1][0] - end > 0.02  # the synthesizer paused: a comma
            out.append(Syllable(start, end, word, pause, last))
    return out


def note_lengths(syllables, bpm):
    """Eighths of each syllable at a tempo, and the cost of the stretching it asks for."""
    eighth = 30.0 / bpm
    lengths, cost = [], 0.0
    for k, s in enumerate(syllables):
        d = s.end - s.start
        n = min(2, max(1, round(d / eighth)))
        if s.pause_after or s.phrase_end:
            n = 2
        if k == len(syllables) - 1:
            n = 3
        lengths.append(n)
        cost += abs(math.log(min(n * eighth, d * STRETCH_MAX) / d))
    return lengths, cost


def layout(syllables, bpm):
    """Sets each syllable's note length and onset; returns the song's length in eighths of words."""
    lengths, _ = note_lengths(syllables, bpm)
    t = INTRO_EIGHTHS
    for s, n in zip(syllables, lengths):
        s.eighths, s.onset = n, t
        t += n + (PHRASE_REST if s.phrase_end else 0)
    return t - PHRASE_REST


def song_seconds(words_end_eighths, bpm):
    return words_end_eighths * 30.0 / bpm + RING + QUIET_TAIL


def choose_tempo(syllables, what):
    """The tempo that stretches the syllables least with the song inside SONG_SECONDS."""
    best = None
    for bpm in TEMPOS:
        end = layout(syllables, bpm)
        seconds = song_seconds(end, bpm)
        if not SONG_SECONDS[0] <= seconds <= SONG_SECONDS[1]:
            continue
        cost = note_lengths(syllables, bpm)[1]
        if best is None or cost < best[0]:
            best = (cost, bpm)
    if best is None:
        raise dsp.ToolError(f"{what}: the words fit no tempo between {TEMPOS[0]} and {TEMPOS[-1]} bpm in "
                            f"{SONG_SECONDS[0]}-{SONG_SECONDS[1]} s")
    layout(syllables, best[1])
    return best[1]


def median_f0(samples, rate):
    """Median fundamental frequency (Hz) of the voiced frames of a float array, or None."""
    x = numpy.asarray(samples, dtype=numpy.float64)
    frame, hop = int(rate * 0.04), int(rate * 0.01)
    lo, hi = int(rate / 400), int(rate / 80)
    if len(x) < frame:
        return None
    loudest = numpy.max(numpy.abs(x))
    f0s = []
    for start in range(0, len(x) - frame, hop):
        seg = x[start:start + frame] - numpy.mean(x[start:start + frame])
        energy = numpy.dot(seg, seg)
        if numpy.max(numpy.abs(seg)) < 0.15 * loudest or energy <= 0:
            continue
        ac = numpy.correlate(seg, seg, "full")[frame - 1:]
        lag = lo + int(numpy.argmax(ac[lo:hi]))
        if ac[lag] > 0.45 * ac[0]:
            f0s.append(rate / lag)
    return float(numpy.median(f0s)) if f0s else None


def midi_of(hz):
    return 69 + 12 * math.log2(hz / 440.0)


def measure_pitches(raw_paths, syllable_lists, syllables):
    """Sets s.f0, each syllable's own median pitch as a MIDI note (its phrase's where it has none)."""
    k = 0
    for path, phrase in zip(raw_paths, syllable_lists):
        x = dsp.read_float(path)  # at dsp.RATE
        phrase_f0 = median_f0(x, dsp.RATE) or 165.0
        for _ in phrase:
            s = syllables[k]
            f0 = median_f0(x[int(s.start * dsp.RATE):int(s.end * dsp.RATE)], dsp.RATE) or phrase_f0
            s.f0 = midi_of(f0)
            k += 1


VOWEL_RISE_DB = -6.0  # a vowel sounds from where its level first comes this close to its loudest
VOWEL_RISE_WINDOW = 0.005
VOWEL_RISE_MAX = 0.5  # share of the nucleus its start may move


def vowel_start(x, v0, v1):
    """Seconds where a nucleus (v0, v1) of the float array x first sounds: where its peak level in
    VOWEL_RISE_WINDOW windows first comes within VOWEL_RISE_DB of its loudest, moved at most
    VOWEL_RISE_MAX of the nucleus."""
    win = round(VOWEL_RISE_WINDOW * dsp.RATE)
    a, b = int(v0 * dsp.RATE), min(len(x), int(v1 * dsp.RATE))
    n = (b - a) // win
    if n < 2:
        return v0
    env = numpy.abs(numpy.asarray(x[a:a + n * win], dtype=numpy.float64)).reshape(n, win).max(axis=1)
    first = int(numpy.nonzero(env >= env.max() * 10 ** (VOWEL_RISE_DB / 20))[0][0])
    return v0 + min(first * win / dsp.RATE, VOWEL_RISE_MAX * (v1 - v0))


def sounding_nuclei(paths, syllable_lists, syllables):
    """Moves each nucleus's start to where the vowel starts sounding. The synthesizer's segment times
    put a vowel after a pause (a phrase's "A", "E, E, egg") up to 50 ms before its voice rises, and a
    vowel drawn out from the time the synthesizer gives would start sounding late on its beat."""
    k = 0
    for path, phrase in zip(paths, syllable_lists):
        x = numpy.asarray(dsp.read_float(path), dtype=numpy.float64)
        for _ in phrase:
            s = syllables[k]
            k += 1
            if s.start <= s.v0 < s.v1:
                s.v0 = vowel_start(x, s.v0, s.v1)


def nucleus_of(s):
    """(start, end) of the part of a syllable that is drawn out: its nucleus as the synthesizer gave
    it, or for a syllable without a vowel the middle of it."""
    d = s.end - s.start
    if s.v0 < s.start or s.v1 <= s.v0:
        return s.start + 0.3 * d, s.end - 0.2 * d
    return max(s.start, s.v0), min(s.end, s.v1)


def sing(shifted_paths, syllable_lists, bpm, syllables, work_base, what):
    """Sings every phrase onto its notes (tools/audio/voicing.py); returns the placed files, the
    (start, end) in seconds of the words in the song, and the score: (beat, note seconds, MIDI note)
    of each syllable."""
    eighth = 30.0 / bpm
    placed, score = [], []
    words_start, words_end = None, 0.0
    k = 0
    for p, phrase in enumerate(syllable_lists):
        group = syllables[k:k + len(phrase)]
        k += len(phrase)
        syls = []
        for s in group:
            v0, v1 = nucleus_of(s)
            legato = not (s.pause_after or s.phrase_end)
            syls.append((s.start, s.end, v0, v1, s.onset * eighth, s.eighths * eighth, legato))
            score.append((s.onset * eighth, s.eighths * eighth, s.pitch))
        sung = f"{work_base}.phrase{p}.sung.wav"
        plan = voicing.sing_phrase(shifted_paths[p], sung, syls, [s.pitch for s in group], what)
        # Praat's sung time of the original's time t is t + (the stretch up to t); the phrase is cut
        # at its first syllable's start and laid where the plan puts it.
        x = numpy.asarray(dsp.read_float(sung), dtype=numpy.float64)
        x = x[int(round(group[0].start * dsp.RATE)):]
        x = x[:speech.sound_end(x) + round(speech.FADE_OUT * dsp.RATE)]
        fade_in, fade_out = round(EDGE_FADE * dsp.RATE), min(len(x), round(speech.FADE_OUT * dsp.RATE))
        x[:fade_in] *= numpy.linspace(0.0, 1.0, fade_in, endpoint=False)
        x[len(x) - fade_out:] *= 0.5 + 0.5 * numpy.cos(numpy.pi * (numpy.arange(fade_out) + 1) / fade_out)
        start = plan.marks[0][0]
        x = numpy.concatenate([numpy.zeros(round(start * dsp.RATE)), x])
        out = f"{work_base}.phrase{p}.placed.wav"
        dsp.write_float(out, array.array("f", x.astype(numpy.float32).tobytes()))
        placed.append(out)
        words_start = start if words_start is None else words_start
        words_end = max(words_end, plan.marks[-1][3])
    return placed, (words_start, words_end), score
