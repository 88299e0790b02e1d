"""Speech synthesis with Festival and the CMU US SLT HTS voice (festvox-us-slt-hts).

The HTS engine's speed option slows the voice down for small children; pitch is raised later with
sox, since this build of the engine ignores its own pitch options.
"""

import os
import re
import subprocess

from .dsp import ToolError

VOICE = "voice_cmu_us_slt_arctic_hts"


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
    """jobs: list of (text, letter or None, rate, out_wav). Runs one Festival process for the batch."""
    letters = sorted({letter for _, letter, _, _ in jobs if letter})
    lines = [f"({VOICE})", "(set! base-params hts_engine_params)"]
    for letter in letters:
        # The lexicon's own pronunciation of the letter as a noun (its name).
        lines.append(f'(lex.add.entry (list "{letter_token(letter)}" \'n '
                     f'(car (cddr (lex.lookup "{letter.lower()}" \'n)))))')
    for text, letter, rate, out in jobs:
        lines.append(f'(set! hts_engine_params (append base-params (list (list "-r" {rate:.3f}))))')
        lines.append(f"(utt.save.wave (SynthText {_scheme_string(prepare_text(text, letter))}) "
                     f"{_scheme_string(out)} 'riff)")
    script = os.path.join(work_dir, f"{batch_name}.scm")
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    proc = subprocess.run(["festival", "-b", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    missing = [out for _, _, _, out in jobs if not os.path.exists(out)]
    if proc.returncode != 0 or missing:
        raise ToolError(f"festival failed on {script} ({len(missing)} files missing):\n{proc.stderr.strip()}")
