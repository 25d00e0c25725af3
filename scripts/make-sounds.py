#!/usr/bin/env python3
# Writes the built-in sounds, 16-bit mono PCM at 22,050 Hz, into
# resources/WAVE/ (or the folder given):
# - alarm_wav, the alarm of the GPS point search: two pairs of short rising
#   tones (1320 Hz then 1760 Hz);
# - camera_wav, the shutter of the camera dialog: two clicks of fading
#   noise, 60 ms apart.
import math
import os
import random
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


def click(seconds, amplitude, noise):
    n = int(RATE * seconds)
    out = bytearray()
    for i in range(n):
        value = amplitude * noise.uniform(-1, 1) * math.exp(-6 * i / n)
        out += struct.pack('<h', int(max(-1.0, min(1.0, value)) * 32767))
    return out


def silence(seconds):
    return bytearray(2 * int(RATE * seconds))


def write(target, frames):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with wave.open(target, 'wb') as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'resources', 'WAVE')
    alarm = bytearray()
    for _ in range(2):
        alarm += tone(1320, 0.12) + silence(0.04) + tone(1760, 0.12) + silence(0.1)
    write(os.path.join(folder, 'alarm_wav'), alarm)
    noise = random.Random(7)
    write(os.path.join(folder, 'camera_wav'), click(0.025, 0.7, noise) + silence(0.06) + click(0.04, 0.5, noise))


if __name__ == '__main__':
    main()
