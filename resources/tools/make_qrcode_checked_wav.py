#!/usr/bin/env python3
"""Writes resources/qrcode_checked.wav: the scanner's short "code read" chime.

Two soft bell-like notes (G6 then C7) with a quick attack and an exponential decay, 16-bit mono
PCM at 44.1 kHz, about a quarter of a second. Standard library only; the output is the same on
every run, so the committed file can be checked against it.

    python3 resources/tools/make_qrcode_checked_wav.py [output.wav]
"""
import math
import os
import struct
import sys
import wave

RATE = 44100
LENGTH = 0.26  # seconds
NOTES = [  # (start s, frequency Hz, peak, decay per second)
    (0.000, 1567.98, 0.55, 22.0),
    (0.075, 2093.00, 0.60, 16.0),
]
ATTACK = 0.004  # seconds: no click at a note's start


def sample(t):
    value = 0.0
    for start, freq, peak, decay in NOTES:
        local = t - start
        if local < 0:
            continue
        envelope = peak * math.exp(-decay * local) * min(1.0, local / ATTACK)
        # A little of the octave gives the note a bell's brightness.
        value += envelope * (math.sin(2 * math.pi * freq * local) + 0.18 * math.sin(4 * math.pi * freq * local))
    # The very end fades to silence so that the sound stops cleanly.
    tail = LENGTH - t
    if tail < 0.02:
        value *= max(0.0, tail / 0.02)
    return max(-1.0, min(1.0, value * 0.8))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "qrcode_checked.wav")
    frames = bytearray()
    for i in range(int(RATE * LENGTH)):
        frames += struct.pack("<h", int(round(sample(i / RATE) * 32767)))
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    print(out)


if __name__ == "__main__":
    main()
