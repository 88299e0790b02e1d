"""Intelligibility by speech recognition (pocketsphinx with its US English model).

The recognizer listens with a grammar of one lesson's own vocabulary, any words in any order, so it
must tell "apple" from "ball", "cat" and the other 25 letter words (and from "is", "for" ...) by
sound alone. A clip passes when its item's key word is among the words heard. The word-miss rate
of a text is the share of its words that the recognizer did not hear in order.
"""

import difflib
import os
import re
import shutil
import subprocess

from . import dsp

MODEL = "/usr/share/pocketsphinx/model/en-us"
DICTIONARY = os.path.join(MODEL, "cmudict-en-us.dict")
# Each word the recognizer adds costs this much: a long word is not heard as two short ones
# ("pig" as "p egg", at the default of 0.65); at 1e-4 it heard nothing in some short clips.
WORD_INSERTION_PENALTY = "1e-2"


def available():
    return bool(shutil.which("pocketsphinx_continuous")) and os.path.isdir(MODEL)


def words_of(text):
    """Lower-case words of a text as the recognizer spells them ("yo-yo" is "yo yo")."""
    text = text.lower().replace("-", " ").replace("|", " ")
    return re.sub(r"[^a-z' ]", " ", text).split()


def key_words(lessons, items):
    """{(lesson id, item id): key word} from the tables (the rows of lessons.tsv and {lesson id: items}),
    as the lesson's format has it: the letter's word, the number's word, the shape's or colour's name."""
    keys = {}
    for lesson in lessons:
        for row in items[lesson["id"]]:
            if lesson["format"] == "letters":
                key = " ".join(words_of(row["word"]))
            elif lesson["format"] == "numbers":
                key = row["word"]
            else:
                key = " ".join(words_of(row["name"]))
            keys[(lesson["id"], row["id"])] = key
            # Match it asks for a shape or a colour by the thing it is compared with.
            if lesson["format"] in ("shapes", "colors") and row["thing"] != "-":
                keys[(lesson["id"], row["id"], "match")] = " ".join(words_of(row["thing"]))
    return keys


_PRONUNCIATIONS = {}


def pronunciations():
    """{word: set of its pronunciations} of the recognizer's dictionary."""
    if not _PRONUNCIATIONS:
        with open(DICTIONARY, encoding="utf-8") as f:
            for line in f:
                word, phones = line.rstrip("\n").split(" ", 1)
                _PRONUNCIATIONS.setdefault(word.split("(")[0], set()).add(phones.strip())
    return _PRONUNCIATIONS


def known_words():
    return set(pronunciations())


class Grammar:
    """A loop over a vocabulary, written as a JSGF file in `work`."""

    def __init__(self, texts, work, name):
        known = known_words()
        vocabulary = sorted({w for t in texts for w in words_of(t)})
        self.unknown = [w for w in vocabulary if w not in known]
        vocabulary = [w for w in vocabulary if w in known]
        self.path = os.path.join(work, f"{name}.gram")
        with open(self.path, "w", encoding="utf-8") as f:
            f.write("#JSGF V1.0;\ngrammar g;\npublic <s> = ( " + " | ".join(vocabulary) + " )+ ;\n")


def hear(path, grammar, work):
    """The words the recognizer hears in a sound file, as one string."""
    wav = _to_16k(path, work)
    try:
        return _decode(wav, ["-jsgf", grammar.path, "-wip", WORD_INSERTION_PENALTY])
    finally:
        os.remove(wav)


def _to_16k(path, work):
    wav = os.path.join(work, os.path.basename(path) + ".16k.wav")
    dsp.run(["sox", "-R", "-D", "-V1", path, "-b", "16", "-c", "1", "-r", "16000", wav, "pad", "0.3", "0.3"],
            f"recognizing {path}")
    return wav


def _decode(wav, options):
    proc = subprocess.run(["pocketsphinx_continuous", "-hmm", os.path.join(MODEL, "en-us"), "-dict", DICTIONARY,
                           *options, "-infile", wav, "-logfn", "/dev/null"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return " ".join(line.strip() for line in proc.stdout.splitlines() if line.strip())


def hear_open(path, work):
    """The words heard with the model's own language model of all of English: open recognition,
    which knows nothing of the lesson, as a listener who does not know what is coming."""
    wav = _to_16k(path, work)
    try:
        return _decode(wav, ["-lm", os.path.join(MODEL, "en-us.lm.bin")])
    finally:
        os.remove(wav)


# Keyword spotting: each of the lesson's key words is listened for alone, with this threshold (lower
# finds more, and more falsely). A clip's key word counts only when no other key word is spotted
# more often in it, so that a letter heard as every letter does not pass.
KWS_THRESHOLD = "1e-10"


def spot(path, keys, work):
    """The key words (of `keys`) spotted in a sound file, in order, as one string."""
    wav = _to_16k(path, work)
    listing = os.path.join(work, os.path.basename(path) + ".kws")
    with open(listing, "w", encoding="utf-8") as f:
        f.write("".join(f"{k} /{KWS_THRESHOLD}/\n" for k in sorted(set(keys))
                        if all(w in known_words() for w in k.split())))
    try:
        return _decode(wav, ["-kws", listing])
    finally:
        os.remove(wav)
        os.remove(listing)


def spotted(key, heard):
    """Whether the key word was spotted at least as often as any other key word."""
    words = heard.split()
    return key in words and words.count(key) >= max(words.count(w) for w in words)


def same_sound(a, b):
    """Whether two words sound alike to the recognizer ("two" and "to", "four" and "for")."""
    p = pronunciations()
    return a == b or bool(p.get(a, set()) & p.get(b, set()))


def found(key, heard):
    """Whether the key word (or phrase) is among the heard words; a word that sounds the same counts,
    since nothing but the sound tells them apart."""
    key_words, words = key.split(), heard.split()
    return any(all(same_sound(k, w) for k, w in zip(key_words, words[i:i + len(key_words)]))
               for i in range(len(words) - len(key_words) + 1))


def missed_words(text, heard):
    """(words of the text not heard in order, words of the text)."""
    ref, hyp = words_of(text), heard.split()
    matched = sum(block.size for block in difflib.SequenceMatcher(None, ref, hyp, autojunk=False).get_matching_blocks())
    return len(ref) - matched, len(ref)
