"""Measurements of a finished clip: loudness, true peak, the fade at its end, the silence at its start.

Loudness is ITU-R BS.1770 integrated loudness with gating over the whole clip (dsp.loudness).
"""

import math

from . import dsp

# The fade at a clip's end: seconds from the last moment its envelope stands within FADE_TOP_DB of
# the clip's peak to the last moment it stands above FADE_BOTTOM_DB below it; and the last step, from
# that last window down to FADE_BOTTOM_DB. A hard cut into silence is one large last step; a fade or
# a note's release ends in a small one.
FADE_TOP_DB, FADE_BOTTOM_DB = -20.0, -60.0
# Leading silence: seconds before the envelope first rises to LEAD_DB below the clip's peak.
LEAD_DB = -40.0
# 5 ms envelope windows: long enough that the peak of a low note (a bass at 40 Hz) hardly varies
# between windows, short enough to show a cut.
WINDOW = dsp.RATE // 200


def ebur128(path):
    """(integrated loudness LUFS, true peak dBTP) of a file by ffmpeg's ebur128 filter."""
    return dsp.loudness(path)


def _peak(chunk):
    return max(max(chunk), -min(chunk)) if len(chunk) else 0.0


def envelope_db(samples):
    """Peak level of each WINDOW of samples, in dB below full scale (-200 for digital silence)."""
    out = []
    for start in range(0, len(samples), WINDOW):
        peak = _peak(samples[start:start + WINDOW])
        out.append(20 * math.log10(peak) if peak > 1e-10 else -200.0)
    return out


def end_fade(env):
    """(seconds the clip takes at its end to fall from FADE_TOP_DB to FADE_BOTTOM_DB below its peak,
    the last step in dB down to FADE_BOTTOM_DB)."""
    top = max(env)
    last_top = max(k for k, v in enumerate(env) if v >= top + FADE_TOP_DB)
    last_bottom = max(k for k, v in enumerate(env) if v >= top + FADE_BOTTOM_DB)
    return (last_bottom - last_top) * WINDOW / dsp.RATE, env[last_bottom] - (top + FADE_BOTTOM_DB)


# A fall into silence: from a level above FALL_FROM_DB re the clip's peak, more than FALL_MAX_DB
# down within FALL_WITHIN seconds, to below FADE_BOTTOM_DB re the peak. Speech that ends on its own
# sound dies away over tens of milliseconds; a cut or a fade of a few milliseconds over a loud
# sound falls like this and clicks. Measured on 2 ms peak windows.
FALL_FROM_DB, FALL_MAX_DB, FALL_WITHIN = -25.0, 20.0, 0.010
FALL_WINDOW = dsp.RATE // 500


def worst_fall(samples):
    """(the largest fall in dB into silence within FALL_WITHIN from above FALL_FROM_DB re the peak,
    0 if none; the second it starts at)."""
    env = []
    for start in range(0, len(samples), FALL_WINDOW):
        peak = _peak(samples[start:start + FALL_WINDOW])
        env.append(20 * math.log10(peak) if peak > 1e-10 else -200.0)
    top = max(env, default=-200.0)
    reach = round(FALL_WITHIN * dsp.RATE / FALL_WINDOW)
    worst, at = 0.0, 0.0
    for k, level in enumerate(env):
        if level < top + FALL_FROM_DB:
            continue
        after = env[k + 1:k + 1 + reach]
        # The clip's end counts as silence: a clip that stops on a loud sound cuts it off.
        low = min(after + ([-200.0] if k + reach >= len(env) else []), default=-200.0)
        if low <= top + FADE_BOTTOM_DB and level - low > worst:
            worst, at = min(level - low, 200.0), k * FALL_WINDOW / dsp.RATE
    return worst, at


def lead_silence(env):
    """Seconds before the clip first rises to LEAD_DB below its peak."""
    top = max(env)
    return next(k for k, v in enumerate(env) if v >= top + LEAD_DB) * WINDOW / dsp.RATE


def trailing_quiet(samples, threshold_db=-40.0):
    """Seconds at the end whose 10 ms windows stay below threshold (relative to full scale)."""
    limit = 10 ** (threshold_db / 20)
    win = dsp.RATE // 100
    k = len(samples)
    while k - win >= 0 and max(abs(v) for v in samples[k - win:k]) < limit:
        k -= win
    return (len(samples) - k) / dsp.RATE


def clip(path):
    """Every figure of one file as a dict."""
    x = dsp.read_float(path)
    env = envelope_db(x)
    lufs, tp = ebur128(path)
    fade, step = end_fade(env)
    fall, fall_at = worst_fall(x)
    return {"fall": fall, "fall_at": fall_at, "seconds": len(x) / dsp.RATE, "lufs": lufs, "true_peak": tp, "fade": fade, "end_step": step,
            "lead": lead_silence(env), "tail": trailing_quiet(x), "samples": x,
            "clipped": sum(1 for v in x if abs(v) >= 0.999)}
