"""Speech synthesis with Festival and the CMU US SLT HTS voice (festvox-us-slt-hts).

The HTS engine's speed option slows the voice down for small children. Pitch can be raised later
with sox, since this build of the engine ignores its own pitch options. For the songs Festival also
writes where each syllable of the phrase starts and ends, so that each can be put on its note.
"""

import array
import os
import re
import subprocess

import numpy

from . import dsp
from .dsp import ToolError

VOICE = "voice_cmu_us_slt_arctic_hts"
# The synthesizer's silence before the speech is trimmed PRE_ROLL before its level first rises above
# TRIM_DB (dBFS), and fades in over that PRE_ROLL: a soft onset (the murmur of an "m", the breath of
# an "h", the voice before a "p") starts below TRIM_DB, and a 5 ms fade from the point where it rose
# above it cut into it (open recognition lost the first word of "M is for moon." and of the purple
# example there, and hears them with the rise kept). At the end the speech is kept whole: its sound
# ends where its level, after the last moment within SOUND_DB of the clip's peak, first falls to
# END_FLOOR_DB below the peak (the synthesizer's noise floor lies about 50-65 dB below it); only the
# FADE_OUT after that fades out.
# A final f, s, ks or n dies away on its own over 30-80 ms; a fade over the last 150 ms took it off
# (the letter heard in 5 of the 26 "Where is B?" against 14 of 26 without the fade).
TRIM_DB = -60
PRE_ROLL = 0.030
FADE_OUT = 0.010
SOUND_DB, END_FLOOR_DB = -40.0, -50.0
END_WINDOW = 0.002  # seconds of each peak window the end is found on


def letter_token(letter):
    return f"letterx{letter.lower()}"


def prepare_text(text, letter=None):
    """Makes a single capital `letter` standing alone be spoken as the letter's name ("A" as "ay",
    not as the article)."""
    if letter is None:
        return text
    return re.sub(rf"(?<![A-Za-z'-]){letter}(?![A-Za-z'-])", letter_token(letter), text)


def _scheme_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def synthesize(jobs, work_dir, batch_name):
    """jobs: list of (text, letter or None, rate, out_wav). Runs one Festival process for the batch.

    Beside each out_wav it writes out_wav + ".syl": one line per syllable, "start end word" in
    seconds of the file, and out_wav + ".nuc": one line per syllable, "start end" of its nucleus."""
    letters = sorted({letter for _, letter, _, _ in jobs if letter})
    lines = [f"({VOICE})", "(set! base-params hts_engine_params)"]
    for letter in letters:
        # The lexicon's own pronunciation of the letter as a noun (its name).
        lines.append(f'(lex.add.entry (list "{letter_token(letter)}" \'n '
                     f'(car (cddr (lex.lookup "{letter.lower()}" \'n)))))')
    lines.append("(define (save-syllables utt path) (let ((fd (fopen path \"w\"))) "
                 "(mapcar (lambda (s) (format fd \"%f %f %s\\n\" (item.feat s \"syllable_start\") "
                 "(item.feat s \"syllable_end\") (item.feat s \"R:SylStructure.parent.name\"))) "
                 "(utt.relation.items utt 'Syllable)) (fclose fd)))")
    # A syllable's nucleus: its vowel and the nasals, liquids and glides after it, the part that is
    # drawn out when it is sung (-1 -1 for a syllable without a vowel).
    lines.append("(define (nucleus syl) (let ((v0 -1) (v1 -1) (open t)) (mapcar (lambda (seg) (cond "
                 "((string-equal (item.feat seg \"ph_vc\") \"+\") (set! v0 (item.feat seg \"segment_start\")) "
                 "(set! v1 (item.feat seg \"end\"))) ((and open (> v0 -1) (member_string (item.feat seg "
                 "\"ph_ctype\") '(\"n\" \"l\" \"r\"))) (set! v1 (item.feat seg \"end\"))) ((> v0 -1) "
                 "(set! open nil)))) (item.daughters (item.relation syl 'SylStructure))) (list v0 v1)))")
    lines.append("(define (save-nuclei utt path) (let ((fd (fopen path \"w\"))) (mapcar (lambda (s) (let "
                 "((n (nucleus s))) (format fd \"%f %f\\n\" (car n) (car (cdr n))))) "
                 "(utt.relation.items utt 'Syllable)) (fclose fd)))")
    for text, letter, rate, out in jobs:
        lines.append(f'(set! hts_engine_params (append base-params (list (list "-r" {rate:.3f}))))')
        lines.append(f"(set! utt (SynthText {_scheme_string(prepare_text(text, letter))}))")
        lines.append(f"(utt.save.wave utt {_scheme_string(out)} 'riff)")
        lines.append(f"(save-syllables utt {_scheme_string(out + '.syl')})")
        lines.append(f"(save-nuclei utt {_scheme_string(out + '.nuc')})")
    script = os.path.join(work_dir, f"{batch_name}.scm")
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    proc = subprocess.run(["festival", "-b", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    missing = [out for _, _, _, out in jobs if not os.path.exists(out)]
    if proc.returncode != 0 or missing:
        raise ToolError(f"festival failed on {script} ({len(missing)} files missing):\n{proc.stderr.strip()}")


def syllables(raw_wav):
    """[(start, end, word)] of the syllables Festival wrote beside a synthesized file."""
    with open(raw_wav + ".syl", encoding="utf-8") as f:
        return [(float(a), float(b), w) for a, b, w in (line.split(" ", 2) for line in f.read().splitlines())]


def reference(raw, out, raise_factor, what):
    """The synthesis as it came, only shifted like the clips (no trim, no fade): what the recognizer
    hears in it is the bar for what it must hear in the finished clip."""
    dsp.sox([raw], out, ["highpass", "70", "speed", f"{raise_factor:.6f}", "rate", "-v", str(dsp.RATE),
                         "gain", "-n", "-3"], what)


def sound_end(x):
    """The sample where the speech's sound ends (see END_FLOOR_DB), or the end of x."""
    x = numpy.abs(numpy.asarray(x, dtype=numpy.float64))
    win = max(1, round(END_WINDOW * dsp.RATE))
    n = len(x) // win
    if n == 0:
        return len(x)
    env = x[:n * win].reshape(n, win).max(axis=1)
    top = env.max()
    if top <= 0:
        return len(x)
    loud = numpy.nonzero(env >= top * 10 ** (SOUND_DB / 20))[0][-1]
    quiet = numpy.nonzero(env[loud:] <= top * 10 ** (END_FLOOR_DB / 20))[0]
    return len(x) if len(quiet) == 0 else (loud + int(quiet[0]) + 1) * win


def nuclei(raw_wav):
    """[(start, end)] of each syllable's nucleus, as Festival wrote them beside a synthesized file."""
    with open(raw_wav + ".nuc", encoding="utf-8") as f:
        return [(float(a), float(b)) for a, b in (line.split() for line in f.read().splitlines())]


def clean(raw, out, lead, tail, raise_factor, what):
    """Trims the synthesizer's silence before the speech, removes rumble, shifts the voice by
    raise_factor (played back faster or slower: pitch and formants move together), resamples, fades
    in over the speech's own rise, ends FADE_OUT after the speech's own sound ends, and pads: the
    speech rises above TRIM_DB `lead` seconds into the file."""
    effects = ["highpass", "70"]
    shift = ["speed", f"{raise_factor:.6f}"] if raise_factor != 1.0 else []
    rate = ["rate", "-v", str(dsp.RATE)]
    # The same chain with and without sox's trim of the silence before the speech: the trimmed one
    # is the speech, the whole one gives the PRE_ROLL before it.
    whole, trimmed = out + ".whole.wav", out + ".trimmed.wav"
    dsp.sox([raw], whole, effects + shift + rate, what)
    dsp.sox([raw], trimmed, effects + ["silence", "1", "0.01", f"{TRIM_DB}d"] + shift + rate, what)
    before = numpy.asarray(dsp.read_float(whole), dtype=numpy.float64)
    x = numpy.asarray(dsp.read_float(trimmed), dtype=numpy.float64)
    os.remove(whole)
    os.remove(trimmed)
    first = max(0, len(before) - len(x))
    rise = min(first, round(PRE_ROLL * dsp.RATE))
    x = numpy.concatenate([before[first - rise:first], x])
    # A half cosine over the rise: its slope is zero at the first sample, so the start adds no step.
    x[:rise] *= 0.5 - 0.5 * numpy.cos(numpy.pi * numpy.arange(rise) / max(rise, 1))
    fade = round(FADE_OUT * dsp.RATE)
    end = min(len(x), rise + sound_end(x[rise:]) + fade)
    x = x[:end]
    k = min(fade, len(x))
    # A half cosine: its slope is zero at the last sample, so the end adds no step of its own.
    x[len(x) - k:] *= 0.5 + 0.5 * numpy.cos(numpy.pi * (numpy.arange(k) + 1) / k)
    lead_zeros = numpy.zeros(max(0, round(lead * dsp.RATE) - rise))
    x = numpy.concatenate([lead_zeros, x, numpy.zeros(round(tail * dsp.RATE))])
    dsp.write_float(out, array.array("f", x.astype(numpy.float32).tobytes()))
