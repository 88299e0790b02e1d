"""A minimal Standard MIDI File (Type 0) writer.

Notes are given in beats (quarter notes); the file uses 480 ticks per quarter note.
"""

import struct

TICKS_PER_BEAT = 480


class Note:
    __slots__ = ("channel", "pitch", "start", "length", "velocity")

    def __init__(self, channel, pitch, start, length, velocity):
        if not 0 <= pitch <= 127 or not 1 <= velocity <= 127 or not 0 <= channel <= 15 or length <= 0:
            raise ValueError(f"bad note: channel {channel} pitch {pitch} velocity {velocity} length {length}")
        self.channel, self.pitch, self.start, self.length, self.velocity = channel, pitch, start, length, velocity


def _varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def _ticks(beats):
    return int(round(beats * TICKS_PER_BEAT))


def write_type0(path, bpm, programs, notes, end_beats):
    """Writes a Type-0 file.

    programs: {channel: (program, volume 0-127)}; notes: list of Note; end_beats: where the track ends
    (at or after the last note off, so that a renderer keeps the release tail).
    """
    events = []  # (tick, order, bytes): note-offs sort before note-ons at the same tick
    tempo = int(round(60_000_000 / bpm))
    events.append((0, 0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")))
    events.append((0, 0, b"\xff\x58\x04\x04\x02\x18\x08"))  # 4/4
    for channel, (program, volume) in sorted(programs.items()):
        events.append((0, 1, bytes([0xB0 | channel, 7, volume])))
        events.append((0, 1, bytes([0xB0 | channel, 91, 40])))  # a little reverb send
        events.append((0, 1, bytes([0xB0 | channel, 93, 0])))  # no chorus
        events.append((0, 1, bytes([0xC0 | channel, program])))
    for n in notes:
        start, end = _ticks(n.start), _ticks(n.start + n.length)
        events.append((start, 3, bytes([0x90 | n.channel, n.pitch, n.velocity])))
        events.append((end, 2, bytes([0x80 | n.channel, n.pitch, 0])))
    end_tick = _ticks(end_beats)
    if events and max(e[0] for e in events) > end_tick:
        raise ValueError("track end lies before the last event")
    events.sort(key=lambda e: (e[0], e[1], e[2]))
    track = bytearray()
    now = 0
    for tick, _, data in events:
        track += _varlen(tick - now) + data
        now = tick
    track += _varlen(end_tick - now) + b"\xff\x2f\x00"
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_BEAT)
    with open(path, "wb") as f:
        f.write(header + b"MTrk" + struct.pack(">I", len(track)) + bytes(track))
