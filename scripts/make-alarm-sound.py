#!/usr/bin/env python3
# Writes the built-in alarm sound of the GPS point search,
# resources/WAVE/alarm_wav: two pairs of short rising tones (1320 Hz then
# 1760 Hz), 16-bit mono PCM at 22,050 Hz.
import math
import os
import struct
import sys
import wave

RATE = 22050


def tone(frequency, seconds):
    n = int(RATE * seconds)
    out = bytearray()
    for i in range(n):
        envelope = min(1.0, i / 200, (n - i) / 200)
        out += struct.pack('<h', int(12000 * envelope * math.sin(2 * math.pi * frequency * i / RATE)))
    return out


def silence(seconds):
    return bytearray(2 * int(RATE * seconds))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'resources', 'WAVE', 'alarm_wav')
    frames = bytearray()
    for _ in range(2):
        frames += tone(1320, 0.12) + silence(0.04) + tone(1760, 0.12) + silence(0.1)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with wave.open(target, 'wb') as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == '__main__':
    main()
