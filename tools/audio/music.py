"""Composes the songs' melodies and the background loop as MIDI notes.

Everything is deterministic: choices come from a small PRNG seeded by a hash of the item's name,
and from fixed rules on the item's position in its lesson, so neighbouring items differ in key,
tempo, instrument and tune.
"""

import hashlib
import math

from .midi import Note

# General MIDI programs (0-based).
CELESTA, GLOCKENSPIEL, MUSIC_BOX, VIBRAPHONE, MARIMBA, XYLOPHONE = 8, 9, 10, 11, 12, 13
NYLON_GUITAR, ACOUSTIC_BASS, STRINGS, SLOW_STRINGS, FLUTE, WARM_PAD = 24, 32, 48, 49, 73, 89

MELODY_PROGRAMS = [GLOCKENSPIEL, MARIMBA, XYLOPHONE, VIBRAPHONE, MUSIC_BOX, CELESTA]
KEYS = [0, 2, 5, 7, -3]  # C, D, F, G, A (offsets from middle C)
TEMPOS = [120, 126, 132, 138]
PENTATONIC = [0, 2, 4, 7, 9, 12, 14, 16, 19, 21]  # major pentatonic over two octaves
CHORDS = {"I": (0, 4, 7), "IV": (5, 9, 0), "V": (7, 11, 2), "vi": (9, 0, 4), "ii": (2, 5, 9)}
PROGRESSIONS = [
    ["I", "IV", "V", "I"],
    ["I", "vi", "IV", "V"],
    ["I", "V", "IV", "I"],
    ["I", "IV", "I", "V"],
]
# Rhythms of one 4/4 bar in eighth notes.
RHYTHMS = [
    [2, 2, 2, 2],
    [1, 1, 2, 2, 2],
    [2, 1, 1, 2, 2],
    [2, 2, 1, 1, 2],
    [3, 1, 2, 2],
    [2, 2, 4],
    [1, 1, 1, 1, 2, 2],
]
FINAL_RHYTHMS = [[2, 2, 4], [4, 4], [2, 6], [1, 1, 2, 4]]


class Rng:
    """xorshift32 seeded by SHA-256 of a text; stable across Python versions."""

    def __init__(self, text):
        self.state = int.from_bytes(hashlib.sha256(text.encode()).digest()[:4], "little") or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def below(self, n):
        return self.next() % n

    def choice(self, seq):
        return seq[self.below(len(seq))]


class SongStyle:
    """The key, tempo, instrument and chords of an item's song, from its lesson's place in the menu
    (`order`), its own place in its lesson (`index`) and its name."""

    def __init__(self, order, lesson, index, item_id):
        self.seed = f"{lesson}/{item_id}"
        self.tonic = 72 + KEYS[(index * 2 + order) % len(KEYS)]
        self.bpm = TEMPOS[(index + order) % len(TEMPOS)]
        self.program = MELODY_PROGRAMS[(index + 2 * order) % len(MELODY_PROGRAMS)]
        self.progression = PROGRESSIONS[(index // 2 + order) % len(PROGRESSIONS)]

    def chord_of_bar(self, bar, bars):
        if bar == bars - 1:
            return "I"
        if bar == bars - 2 and bars > 2:
            return "V"
        return self.progression[bar % len(self.progression)]


def _nearest_index(target_pitch_class_set, index, tonic_offsets=PENTATONIC):
    """Nearest pentatonic index to `index` whose pitch class is in the set (None if none fits)."""
    best = None
    for cand in range(len(tonic_offsets)):
        if tonic_offsets[cand] % 12 in target_pitch_class_set:
            if best is None or abs(cand - index) < abs(best - index):
                best = cand
    return best


def _bar_melody(rng, rhythm, chord, start_index, final):
    """One bar of melody: list of (pentatonic index, start in beats within the bar, length in beats)."""
    notes = []
    pos = 0.0
    index = start_index
    for k, eighths in enumerate(rhythm):
        length = eighths / 2.0
        last = k == len(rhythm) - 1
        if final and last:
            index = 5 if index >= 3 else 0  # land on the tonic
        else:
            step = rng.choice([-2, -1, -1, 0, 1, 1, 2])
            index = min(8, max(1, index + step))
            if pos in (0.0, 2.0):  # strong beats take a chord tone
                snapped = _nearest_index(set(CHORDS[chord]), index)
                if snapped is not None and 1 <= snapped <= 8:
                    index = snapped
        notes.append((index, pos, length))
        pos += length
    return notes, index


def compose_song(style, bars):
    """Melody, bass and a soft string chord for `bars` bars of 4/4. Returns (programs, notes, end_beats)."""
    rng = Rng(style.seed)
    motif_rhythms = [rng.choice(RHYTHMS) for _ in range(2)]
    motif_seed = rng.next()
    notes = []
    index = rng.choice([2, 3, 4])
    for bar in range(bars):
        chord = style.chord_of_bar(bar, bars)
        final = bar == bars - 1
        rhythm = rng.choice(FINAL_RHYTHMS) if final else motif_rhythms[bar % 2]
        # Each two-bar phrase starts from the same motif seed so the tune repeats recognisably.
        if bar % 2 == 0 and not final:
            phrase_rng = Rng(f"{style.seed}/{motif_seed}/{bar // 4}")
        bar_notes, index = _bar_melody(phrase_rng if not final else rng, rhythm, chord, index, final)
        for idx, pos, length in bar_notes:
            accent = 84 if pos == 0.0 else (74 if pos == 2.0 else 66)
            notes.append(Note(0, style.tonic + PENTATONIC[idx], bar * 4 + pos, length * 0.95, accent))
        root = style.tonic - 24 + CHORDS[chord][0]
        if root > style.tonic - 17:
            root -= 12
        fifth = root + 7
        notes.append(Note(1, root, bar * 4, 1.9, 72))
        notes.append(Note(1, fifth if not final else root, bar * 4 + 2, 1.9, 64))
        for tone in CHORDS[chord]:
            pitch = style.tonic - 12 + tone
            notes.append(Note(2, pitch, bar * 4, 3.9, 38))
    programs = {0: (style.program, 110), 1: (ACOUSTIC_BASS, 90), 2: (STRINGS, 60)}
    return programs, notes, bars * 4 + 4


def speech_shift(style, bar, bars, f0_hz):
    """Semitones that move speech with median pitch f0_hz onto the nearest chord tone of the bar."""
    voice = 69 + 12 * math.log2(f0_hz / 440.0)
    wanted = voice
    best = None
    for tone in CHORDS[style.chord_of_bar(bar, bars)]:
        for octave in range(-4, 3):
            pitch = style.tonic + tone + 12 * octave
            if best is None or abs(pitch - wanted) < abs(best - wanted):
                best = pitch
    return max(-3.0, min(4.0, best - voice))


# Background loop: 12 bars of 4/4 at 100 bpm = 28.8 s. At 100 bpm a MIDI tick (1/480 beat) is
# exactly 1.25 ms, so the renderer's millisecond clock repeats exactly with each pass.
BG_BPM = 100
BG_BARS = 12
BG_TONIC = 65  # F
BG_PROGRESSION = ["I", "vi", "IV", "V", "I", "vi", "ii", "V", "IV", "I", "ii", "V"]


def compose_background(iterations):
    """The background loop repeated `iterations` times. Returns (programs, notes, end_beats, loop_beats)."""
    rng = Rng("music/background")
    loop_beats = BG_BARS * 4
    one = []
    phrase_rhythms = [[4, 2, 2], [2, 2, 4], [6, 2], [4, 4], [2, 2, 2, 2]]
    index = 4
    for bar in range(BG_BARS):
        chord = BG_PROGRESSION[bar]
        tones = CHORDS[chord]
        base = bar * 4
        # Melody: sparse and low, resting every fourth bar.
        if bar % 4 != 3:
            rhythm = phrase_rhythms[rng.below(len(phrase_rhythms))]
            pos = 0.0
            for eighths in rhythm:
                step = rng.choice([-1, -1, 0, 1, 1, 2, -2])
                index = min(7, max(2, index + step))
                if pos == 0.0:
                    snapped = _nearest_index(set(tones), index)
                    if snapped is not None and 2 <= snapped <= 7:
                        index = snapped
                one.append(Note(0, BG_TONIC + PENTATONIC[index], base + pos, eighths / 2.0 * 0.9, 62))
                pos += eighths / 2.0
        # Guitar arpeggio in eighths over the chord, voiced in the octave below the tonic.
        low, mid, high = sorted(BG_TONIC - 12 + t for t in tones)
        for k, pitch in enumerate([low, mid, high, low + 12, high, mid, high, low + 12]):
            one.append(Note(2, pitch, base + k * 0.5, 0.5, 52 if k % 2 == 0 else 44))
        root = BG_TONIC - 24 + tones[0]
        if root > BG_TONIC - 17:
            root -= 12
        one.append(Note(1, root, base, 1.9, 64))
        one.append(Note(1, root + 7, base + 2, 1.9, 56))
        for tone in tones:
            one.append(Note(3, BG_TONIC - 12 + tone, base, 3.95, 34))
    notes = []
    for it in range(iterations):
        for n in one:
            notes.append(Note(n.channel, n.pitch, n.start + it * loop_beats, n.length, n.velocity))
    programs = {0: (VIBRAPHONE, 100), 1: (ACOUSTIC_BASS, 90), 2: (NYLON_GUITAR, 90), 3: (SLOW_STRINGS, 70)}
    return programs, notes, iterations * loop_beats + 8, loop_beats


# Sung songs: the voice sings one note per syllable, the tone of the scale nearest to the syllable's
# own pitch (a chord tone on strong beats), ending on the tonic, over a bass and a soft chord; a
# mallet plays the pick-up before the words and the tonic after them.
# The voice's tune centres on E4, in the lower part of the range a young child sings in (about D4
# to B4): each syllable's note is the tone nearest its own spoken pitch lifted by the same interval,
# the one that brings the song's median spoken pitch (near E3, 165 Hz) to the centre. The higher the
# voice, the fewer harmonics trace its formants (F#4 at 370 Hz lies above the first formant of "ee"
# and "oo"): open recognition heard the key word of the sung words alone in 37 of the 56 songs
# centred on F#4, 42 on E4, 43 an octave below F#4.
VOICE_CENTRE = 64


def voice_tonic(style):
    """The tonic of the voice's octave: the one that puts the tune's middle nearest the voice."""
    return min((style.tonic - 12 * k for k in range(1, 4)), key=lambda t: abs(t + 5 - VOICE_CENTRE))


def _nearest_tone(f0, tonic, pitch_classes):
    """The MIDI note nearest f0 whose offset from tonic (mod 12) is in pitch_classes."""
    best = None
    for pitch in range(tonic - 24, tonic + 36):
        if (pitch - tonic) % 12 in pitch_classes and (best is None or abs(pitch - f0) < abs(best - f0)):
            best = pitch
    return best


def compose_sung(style, syllables, words_end_eighths):
    """Gives each syllable its pitch (s.pitch) and returns (programs, notes, end_beats) of the tune.

    Onsets and lengths are in eighths from the song's start; the tune begins one beat before the
    words with the tonic, and its last chord rings after them."""
    bars = max(1, math.ceil(words_end_eighths / 8))
    tonic_v = voice_tonic(style)
    scale = {t % 12 for t in PENTATONIC}
    spoken = sorted(s.f0 for s in syllables)
    lift = VOICE_CENTRE - spoken[len(spoken) // 2]
    for k, s in enumerate(syllables):
        beat = s.onset / 2.0
        chord = style.chord_of_bar(min(bars - 1, int(beat // 4)), bars)
        if k == len(syllables) - 1:
            tones = {0}  # the song lands on the tonic
        elif beat % 2 == 0 or s.phrase_end:
            tones = set(CHORDS[chord])  # strong beats and phrase ends take a chord tone
        else:
            tones = scale
        s.pitch = _nearest_tone(s.f0 + lift, tonic_v, tones)
    notes = []
    end_beat = words_end_eighths / 2.0
    mallet_shift = style.tonic - tonic_v
    # The mallet plays the pick-up before the words and answers them with the tonic after them, but
    # does not double the voice while it sings: its notes, struck on every vowel an octave or two
    # above it, cost the recognizer more than the bass and the chord together (Shapes' songs: 12 %
    # of the words missed alone, 19 % with the mallet ducked under them, 14 % with bass and chord).
    notes.append(Note(0, style.tonic, 0.0, 0.9, 70))
    notes.append(Note(0, syllables[-1].pitch + mallet_shift, end_beat, 1.0, 80))
    for bar in range(bars + 1):
        final = bar == bars
        chord = "I" if final else style.chord_of_bar(bar, bars)
        start = bar * 4.0 if not final else end_beat
        if start > end_beat:
            break
        length = min(4.0, end_beat - start) if not final else 1.0
        if length <= 0:
            continue
        root = style.tonic - 24 + CHORDS[chord][0]
        if root > style.tonic - 17:
            root -= 12
        notes.append(Note(1, root, start, max(0.25, length * 0.95), 72))
        for tone in CHORDS[chord]:
            # The chord lies an octave below the voice's notes, out of the way of its lowest
            # harmonics (Shapes' songs in the mix: 19 % of the words missed with the chord in the
            # voice's octave, 15.5 % below it; 12 % alone).
            notes.append(Note(2, style.tonic - 24 + tone, start, max(0.25, length * 0.97), 38))
    programs = {0: (style.program, 110), 1: (ACOUSTIC_BASS, 90), 2: (STRINGS, 60)}
    return programs, notes, end_beat + 3


# The game's fanfare when a round is done: a rising arpeggio to a held major chord, bright and short.
FANFARE_BPM = 150
FANFARE_TONIC = 67  # G


def compose_fanfare():
    """Returns (programs, notes, end_beats)."""
    notes = []
    for k, step in enumerate([0, 4, 7, 12]):
        notes.append(Note(0, FANFARE_TONIC + step, k * 0.5, 0.45, 96 + 4 * k))
    for tone in (0, 4, 7, 12):
        notes.append(Note(0, FANFARE_TONIC + tone, 2.0, 2.0, 100))
        notes.append(Note(1, FANFARE_TONIC - 12 + tone, 2.0, 2.0, 70))
    notes.append(Note(2, FANFARE_TONIC - 24, 2.0, 2.0, 90))
    programs = {0: (GLOCKENSPIEL, 110), 1: (SLOW_STRINGS, 80), 2: (ACOUSTIC_BASS, 90)}
    return programs, notes, 5.0
