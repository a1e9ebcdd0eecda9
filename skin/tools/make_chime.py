#!/usr/bin/env python3
"""Writes the event alarm sound: a short two-note bell chime, 16-bit mono PCM WAV.

Synthesised here (no recorded material): each note is a few inharmonic partials with an
exponential decay, as a struck bell sounds; the second note rises a fifth.

usage: make_chime.py OUTPUT.wav
"""
import math
import struct
import sys
import wave

RATE = 22050
# (start s, fundamental Hz, loudness)
NOTES = [(0.00, 784.0, 0.55), (0.28, 1174.7, 0.60)]
# Bell-like partials: (frequency ratio, relative loudness, decay per second)
PARTIALS = [(1.0, 1.0, 3.2), (2.0, 0.45, 4.5), (2.76, 0.30, 6.0), (5.4, 0.12, 9.0)]
LENGTH = 1.6


def sample(t):
    value = 0.0
    for start, frequency, loudness in NOTES:
        local = t - start
        if local < 0:
            continue
        attack = min(1.0, local / 0.004)  # no click at the onset
        for ratio, weight, decay in PARTIALS:
            value += loudness * weight * attack * math.exp(-decay * local) * math.sin(
                2 * math.pi * frequency * ratio * local)
    return value


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    count = int(RATE * LENGTH)
    raw = [sample(i / RATE) for i in range(count)]
    peak = max(abs(v) for v in raw) or 1.0
    scale = 0.8 * 32767 / peak
    fade = int(RATE * 0.05)  # the tail ends in silence
    frames = bytearray()
    for i, v in enumerate(raw):
        if i > count - fade:
            v *= (count - i) / fade
        frames += struct.pack("<h", int(round(v * scale)))
    with wave.open(argv[1], "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
