"""Thin wrappers over sox, ffmpeg, fluidsynth and oggenc, plus a few measurements.

Intermediate files are mono 32-bit float WAV at RATE. sox always runs in repeatable mode (-R) and
without dither so that repeated runs give identical bytes.
"""

import array
import math
import os
import re
import subprocess
import zlib

RATE = 22050
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
TRUE_PEAK_LIMIT = -1.0  # dBTP
# Vorbis quality 3 (about 35 kbit/s mono at 22050 Hz): at quality 2 the recognizer lost "egg" and
# "pig" of the alphabet's examples (24 of 26 found against 26 of 26), for 9 % less size.
OGG_QUALITY = "3"


class ToolError(Exception):
    pass


def run(cmd, what, cwd=None):
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, cwd=cwd)
    if proc.returncode != 0:
        raise ToolError(f"{what}: {' '.join(cmd)} failed ({proc.returncode}):\n{proc.stderr.strip()}")
    return proc


def sox(inputs, output, effects, what, combine=None, bits=32):
    """sox [combine] inputs -> output (float or 16-bit mono at RATE) with effects."""
    cmd = ["sox", "-R", "-D", "-V1"]
    if combine:
        cmd.append(combine)
    for item in inputs:
        cmd += item if isinstance(item, list) else [item]
    enc = ["-e", "floating-point", "-b", "32"] if bits == 32 else ["-e", "signed-integer", "-b", "16"]
    cmd += enc + ["-c", "1", "-r", str(RATE), output] + effects
    run(cmd, what)


def samples(path):
    return int(run(["soxi", "-s", path], f"length of {path}").stdout.strip())


def duration(path):
    return samples(path) / RATE


def read_float(path):
    """Samples of a file as an array of floats (mono, RATE)."""
    proc = subprocess.run(["sox", "-R", "-D", "-V1", path, "-t", "f32", "-e", "floating-point", "-b", "32",
                           "-c", "1", "-r", str(RATE), "-"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if proc.returncode != 0:
        raise ToolError(f"reading {path}: {proc.stderr.decode().strip()}")
    data = array.array("f")
    data.frombytes(proc.stdout)
    return data


def write_float(path, data):
    """Writes an array of floats as a mono float WAV at RATE."""
    proc = subprocess.run(["sox", "-R", "-D", "-V1", "-t", "f32", "-r", str(RATE), "-c", "1", "-", "-e",
                           "floating-point", "-b", "32", path], input=data.tobytes(), stderr=subprocess.PIPE)
    if proc.returncode != 0:
        raise ToolError(f"writing {path}: {proc.stderr.decode().strip()}")


def loudness(path):
    """(integrated loudness LUFS, true peak dBTP) of the whole file: BS.1770 with gating, by ffmpeg's
    ebur128 filter. (The loudnorm filter's analysis switches to a windowed mode on clips of 3 s or
    more and misreads their end, so it is not used for measuring.)"""
    proc = run(["ffmpeg", "-hide_banner", "-nostats", "-i", path, "-af", "ebur128=peak=true", "-f", "null", "-"],
               f"loudness of {path}")
    summary = proc.stderr[proc.stderr.rfind("Summary:"):]
    lufs = re.search(r"I:\s+(-?[\d.]+|-inf) LUFS", summary)
    peak = re.search(r"True peak:\s+Peak:\s+(-?[\d.]+|-inf) dBFS", summary)
    if not lufs or not peak:
        raise ToolError(f"loudness of {path}: no ebur128 summary")
    return float(lufs.group(1)), float(peak.group(1))


def gain_to(path, output, target_lufs, what):
    """Copies path to output with the gain that brings it to target_lufs. Returns (gain, new TP)."""
    lufs, tp = loudness(path)
    if math.isinf(lufs):
        raise ToolError(f"{what}: silent, cannot normalize")
    gain = target_lufs - lufs
    sox([path], output, ["gain", f"{gain:.3f}"], what)
    return gain, tp + gain


def _to_pcm(path, pcm, gain, limit, what):
    """Applies gain and, if limit (dBFS) is given, a look-ahead peak limiter; writes 16-bit PCM."""
    chain = f"volume={gain:.3f}dB"
    if limit is not None:
        chain += f",alimiter=limit={10 ** (limit / 20):.4f}:attack=2:release=60:level=0:latency=1"
    run(["ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error", "-y", "-i", path, "-af", chain,
         "-c:a", "pcm_s16le", "-ac", "1", "-ar", str(RATE), "-bitexact", "-fflags", "+bitexact", pcm], what)


def finish(path, target_lufs, out_ogg, serial_name, what):
    """Normalizes to target_lufs with true peaks at most TRUE_PEAK_LIMIT and writes Ogg Vorbis.

    Loud peaks are caught by a look-ahead limiter; the gain is then corrected (a few times) for the loudness
    the limiter took away. Returns (final LUFS, final true peak, warnings)."""
    warnings = []
    lufs, tp = loudness(path)
    if math.isinf(lufs):
        raise ToolError(f"{what}: silent, cannot normalize")
    gain = target_lufs - lufs
    pcm = path + ".s16.wav"
    limit = None
    if tp + gain > TRUE_PEAK_LIMIT - 0.5:
        limit = TRUE_PEAK_LIMIT - 0.8  # sample-peak ceiling that keeps inter-sample peaks under the limit
        for _ in range(5):
            _to_pcm(path, pcm, gain, limit, what)
            got, got_tp = loudness(pcm)
            if got_tp > TRUE_PEAK_LIMIT:
                limit -= 0.5
            elif abs(got - target_lufs) >= 0.1:
                gain += target_lufs - got
            else:
                break
    _to_pcm(path, pcm, gain, limit, what)
    if samples(pcm) != samples(path):
        raise ToolError(f"{what}: length changed in normalization")
    os.makedirs(os.path.dirname(out_ogg), exist_ok=True)
    serial = zlib.crc32(serial_name.encode()) & 0x7FFFFFFF
    run(["oggenc", "-Q", "-q", OGG_QUALITY, "-s", str(serial), "-o", out_ogg, pcm], what)
    # The encoder moves loudness by up to a few tenths of a LU and true peaks a little: measured on
    # the encoded file, they are corrected (a few times at most).
    encoded, encoded_tp = loudness(out_ogg)
    for _ in range(4):
        if abs(encoded - target_lufs) <= 0.1 and encoded_tp <= TRUE_PEAK_LIMIT - 0.05:
            break
        if encoded_tp + (target_lufs - encoded) > TRUE_PEAK_LIMIT - 0.05:
            limit = (limit if limit is not None else TRUE_PEAK_LIMIT - 0.8) - 0.3
        gain += target_lufs - encoded
        _to_pcm(path, pcm, gain, limit, what)
        run(["oggenc", "-Q", "-q", OGG_QUALITY, "-s", str(serial), "-o", out_ogg, pcm], what)
        encoded, encoded_tp = loudness(out_ogg)
    os.remove(pcm)
    if abs(encoded - target_lufs) > 0.5:
        warnings.append(f"{what}: {encoded:.1f} LUFS instead of {target_lufs}")
    if encoded_tp > TRUE_PEAK_LIMIT:
        warnings.append(f"{what}: true peak {encoded_tp:.1f} dBTP")
    return encoded, encoded_tp, warnings


def render_midi(midi_path, wav_path, what, render_rate=RATE):
    """Renders a MIDI file with FluidSynth and the Fluid R3 GM sound font (float, mono after downmix).

    FluidSynth starts events on 64-sample blocks and times its player in whole milliseconds; at
    32000 Hz both grids line up, which keeps a repeated tune sample-exactly periodic."""
    stereo = wav_path + ".stereo.wav"
    run(["fluidsynth", "-n", "-i", "-q", "-g", "0.5", "-r", str(render_rate), "-O", "float", "-T", "wav",
         "-o", "synth.reverb.active=1", "-o", "synth.chorus.active=0", "-o", "synth.cpu-cores=1",
         "-F", stereo, SOUNDFONT, midi_path], what)
    sox([stereo], wav_path, ["remix", "1,2"], what)
    os.remove(stereo)
