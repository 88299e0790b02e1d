"""Speech synthesis with Festival and the CMU US SLT HTS voice (festvox-us-slt-hts).

The HTS engine's speed option slows the voice down for small children. Pitch can be raised later
with sox, since this build of the engine ignores its own pitch options. For the songs Festival also
writes where each syllable of the phrase starts and ends, so that each can be put on its note.
"""

import os
import re
import subprocess

from . import dsp
from .dsp import ToolError

VOICE = "voice_cmu_us_slt_arctic_hts"
# The synthesizer's silences are trimmed at this level; the speech then fades in and out over
# FADE_IN and FADE_OUT, so a clip never starts or ends with a cut (a click). The fade out falls
# evenly in decibels (sox's logarithmic fade), so its last steps to silence are as small as its first.
TRIM_DB = -60
FADE_IN, FADE_OUT = 0.005, 0.150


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
    seconds of the file."""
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
    for text, letter, rate, out in jobs:
        lines.append(f'(set! hts_engine_params (append base-params (list (list "-r" {rate:.3f}))))')
        lines.append(f"(set! utt (SynthText {_scheme_string(prepare_text(text, letter))}))")
        lines.append(f"(utt.save.wave utt {_scheme_string(out)} 'riff)")
        lines.append(f"(save-syllables utt {_scheme_string(out + '.syl')})")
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


def clean(raw, out, lead, tail, raise_factor, what):
    """Trims the synthesizer's silences, removes rumble, fades the ends, shifts the voice by
    raise_factor (played back faster or slower: pitch and formants move together), resamples and pads."""
    # Trim and fade the start, then the end the same way on the reversed sound (a fade-in of the
    # reversed sound is the fade-out; sox cannot fade out a stream of unknown length).
    effects = ["highpass", "70", "silence", "1", "0.01", f"{TRIM_DB}d", "fade", "h", f"{FADE_IN}", "reverse",
               "silence", "1", "0.01", f"{TRIM_DB}d", "fade", "l", f"{FADE_OUT}", "reverse"]
    if raise_factor != 1.0:
        effects += ["speed", f"{raise_factor:.6f}"]
    effects += ["rate", "-v", str(dsp.RATE), "pad", f"{lead}", f"{tail}"]
    dsp.sox([raw], out, effects, what)
