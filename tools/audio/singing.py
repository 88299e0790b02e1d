"""Sings a song's words: each syllable of the synthesized phrases is put on a note of the tune.

The phrases are spoken by the synthesizer as a whole (so the words keep their natural joins), then
cut at the syllable bounds that the synthesizer reports. Each syllable gets one note: eighths for
short syllables, quarters for long ones, before a comma and at a phrase's end, a dotted quarter
for the last. The
tempo is the one that stretches the syllables least while the song lasts 4 to 6 s. The tune's notes
for the voice are the tones of the scale nearest to each syllable's own pitch (so the words keep
their shape and are shifted little, which keeps them clear); each syllable is then shifted to its
note's pitch (from its own median pitch) and stretched to its note's length.
"""

import math

import numpy

from . import dsp

INTRO_EIGHTHS = 2  # the tune plays one beat before the words
PHRASE_REST = 1  # eighths of rest between phrases
TEMPOS = range(96, 172, 4)
STRETCH_MIN, STRETCH_MAX = 0.6, 1.8  # how much a syllable may be squeezed or drawn out
RING = 0.40  # seconds the tune rings and fades after the last word
QUIET_TAIL = 0.55  # silence at the end: the song's end cue fires 0.5 s before the clip ends
SONG_SECONDS = (4.2, 6.0)
EDGE_FADE = 0.008  # seconds of fade at each syllable's cut inside a word or phrase
END_FADE = 0.060  # before a pause or at a phrase's end the voice dies away instead


class Syllable:
    def __init__(self, start, end, word, pause_after, phrase_end):
        self.start, self.end, self.word = start, end, word
        self.pause_after, self.phrase_end = pause_after, phrase_end
        self.eighths = 0  # note length
        self.onset = 0  # in eighths from the song's start
        self.pitch = 0  # MIDI note the voice sings
        self.f0 = 0.0  # the syllable's own median pitch as spoken, as a MIDI note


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


def sing(raw_paths, syllable_lists, bpm, syllables, work_base, what):
    """Cuts, pitches and stretches every syllable onto its note; returns the placed files and the
    (start, end) in seconds of the words in the song."""
    eighth = 30.0 / bpm
    placed = []
    k = 0
    words_start, words_end = None, 0.0
    for p, phrase in enumerate(syllable_lists):
        for _ in phrase:
            s = syllables[k]
            shift = max(-4.0, min(4.0, s.pitch - s.f0))
            d = s.end - s.start
            note = s.eighths * eighth
            target = min(max(note * (0.97 if not s.phrase_end else 0.9), d * STRETCH_MIN), d * STRETCH_MAX)
            target = min(target, note)
            onset = s.onset * eighth
            out = f"{work_base}.syl{k}.wav"
            n = round(target * dsp.RATE)
            fade_out = min(END_FADE, target / 2) if s.pause_after or s.phrase_end else EDGE_FADE
            dsp.sox([raw_paths[p]], out, ["trim", f"{s.start:.5f}", f"{d:.5f}", "pitch", f"{shift * 100:.0f}",
                                          "tempo", "-s", f"{d / target:.4f}", "rate", "-v", str(dsp.RATE),
                                          "trim", "0", f"{n}s", "fade", "h", f"{EDGE_FADE}", f"{n}s",
                                          f"{fade_out}", "pad", f"{onset:.4f}"], what)
            placed.append(out)
            words_start = onset if words_start is None else words_start
            words_end = max(words_end, onset + target)
            k += 1
    return placed, (words_start, words_end)
