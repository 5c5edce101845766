#!/usr/bin/env python3
"""Writes the program's short sound cues (mono, 22050 Hz, 16 bit) into resources/sounds/.

Run once; the WAV files are kept in the repository. Each cue is a few soft bell-like notes,
different in pitch and direction so that a doctor hears which action finished."""
import math
import os
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "sounds")


def note(freq, seconds, volume=0.45, decay=5.0):
    """A bell-like tone: fundamental with a soft octave, quick attack, exponential decay."""
    samples = []
    count = int(RATE * seconds)
    for i in range(count):
        t = i / RATE
        attack = min(1.0, t / 0.008)
        envelope = attack * math.exp(-decay * t)
        value = math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t)
        samples.append(volume * envelope * value / 1.3)
    return samples


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def pulse(freq, seconds, volume=0.3):
    """A gentle tone that swells and fades once; its ends are silent, so it loops cleanly."""
    count = int(RATE * seconds)
    return [volume * math.sin(math.pi * 2 * i / count) ** 2 * math.sin(2 * math.pi * freq * i / RATE)
            for i in range(count)]


def write(name, samples):
    path = os.path.join(OUT, name)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


C5, E5, G5, C6, A4, F5, D5 = 523.25, 659.25, 783.99, 1046.5, 440.0, 698.46, 587.33

write("启动.WAV", note(C5, 0.16) + note(E5, 0.16) + note(G5, 0.16) + note(C6, 0.5, decay=4.0))
write("添加成功.WAV", note(E5, 0.14) + note(C6, 0.45, decay=4.5))
write("删除成功.WAV", note(G5, 0.14) + note(C5, 0.45, decay=4.5))
write("设置成功.WAV", note(F5, 0.12) + note(F5, 0.4, decay=5.5))
write("加载.wav", pulse(A4, 0.5) + silence(0.1))
write("正在导入数据.wav", pulse(D5, 0.35) + pulse(F5, 0.35) + silence(0.1))
