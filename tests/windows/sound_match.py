#!/usr/bin/env python3
"""Checks a recording of the player against the track it played: both as 2 kHz mono 16-bit
raw files. From the recording's first sound on, windows 1, 3, 5, 7 and 9 s in must each
match the track near the same time (within 100 ms, correlation 0.8 and above: the machine
may be busy, and a late buffer shifts what follows); prints where.
  sound_match.py RECORDING.raw TRACK.raw"""
import struct
import sys

RATE = 2000


def load(path):
    data = open(path, "rb").read()
    return struct.unpack("<%dh" % (len(data) // 2), data)


def onset(samples, threshold=300):
    return next((i for i, v in enumerate(samples) if abs(v) > threshold), None)


def best_match(window, track, around, reach):
    best = (-1.0, 0)
    norm_w = sum(v * v for v in window) ** 0.5 or 1.0
    for at in range(max(0, around - reach), around + reach + 1):
        seg = track[at:at + len(window)]
        if len(seg) < len(window):
            break
        norm_s = sum(v * v for v in seg) ** 0.5 or 1.0
        best = max(best, (sum(a * b for a, b in zip(window, seg)) / (norm_w * norm_s), at))
    return best


def main():
    recording, track = load(sys.argv[1]), load(sys.argv[2])
    r0, t0 = onset(recording), onset(track)
    if r0 is None or t0 is None:
        sys.exit("no sound in the recording" if r0 is None else "no sound in the track")
    found = []
    for second in (1, 3, 5, 7, 9):
        window = recording[r0 + second * RATE:r0 + second * RATE + RATE // 5]
        corr, at = best_match(window, track, t0 + second * RATE, RATE // 4)
        shift = (at - t0 - second * RATE) * 1000 // RATE
        found.append("%d s: %d ms (%.2f)" % (second, shift, corr))
        if corr < 0.8 or abs(shift) > 100:
            sys.exit("the recording does not match the track: " + ", ".join(found))
    print("the recording matches the track: " + ", ".join(found))


main()
