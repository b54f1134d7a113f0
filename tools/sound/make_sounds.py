#!/usr/bin/env python3
"""Synthesises every sound of the game with SoX and writes the audio catalog.

Run by hand after changing a recipe (it is not part of the build):
    python3 tools/sound/make_sounds.py [cue-id ...]
With arguments only those cues are made again; the catalog is always written
whole from the table below, so assets/audio/catalog.json is this script's
output: add or change a cue here, not there.

A sound is a mix of layers. Each layer is one `sox -n` synthesis with its own
effects, a delay and a gain; the mix gets the master effects, is normalised to
its peak level and encoded as Ogg Vorbis. Variants of a cue are the same recipe
with other pitches, filters and timings, so a cue played twice in a row never
sounds the same. Ambience loops are made longer than their loop, and the
overhang is crossfaded onto the start, so they repeat without a seam. SoX runs
with fixed random numbers (-R): the same table makes the same files.

Debian packages: sox libsox-fmt-all (Ogg Vorbis) python3
"""

import json
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile

REPO = pathlib.Path(__file__).resolve().parents[2]
CATALOG = "assets/audio/catalog.json"
RATE = 44100


class Layer:
    def __init__(self, synth, effects="", delay=0.0, gain=0.0):
        self.synth, self.effects, self.delay, self.gain = synth, effects, delay, gain


class Sound:
    """A one-shot: layers, master effects, the peak level in dBFS and the
    Vorbis quality."""

    def __init__(self, layers, master="", peak=-6.0, quality=3):
        self.layers, self.master, self.peak, self.quality = layers, master, peak, quality


class Loop(Sound):
    """An ambience loop of `length` seconds, stereo by a small delay of the
    right channel."""

    def __init__(self, layers, length=20.0, master="", peak=-14.0, quality=1):
        super().__init__(layers, master, peak, quality)
        self.length = length


def sox(*args):
    subprocess.run(["sox", "-R", "-V1", *map(str, args)], check=True)


def render_layers(layers, folder, channels=1):
    paths = []
    for i, layer in enumerate(layers):
        path = folder / f"layer{i}.wav"
        command = ["-n", "-r", RATE, "-c", channels, path, "synth", *layer.synth.split()]
        command += layer.effects.split()
        if layer.delay > 0:
            command += ["pad", f"{layer.delay:.4f}"]
        command += ["gain", f"{layer.gain:.2f}"]
        sox(*command)
        paths.append(path)
    mix = folder / "mix.wav"
    if len(paths) == 1:
        shutil.copy(paths[0], mix)
    else:
        inputs = []
        for path in paths:
            inputs += ["-v", "1", path]
        sox("-m", *inputs, mix)
    return mix


def encode(wav, sound, target):
    target.parent.mkdir(parents=True, exist_ok=True)
    sox(wav, "-C", sound.quality, target)


def make_one_shot(sound, target, folder):
    mix = render_layers(sound.layers, folder)
    if sound.master:
        # A chain of its own: SoX measures a fade's end before padding effects
        # in the same chain have lengthened the audio.
        shaped = folder / "shaped.wav"
        sox(mix, shaped, *sound.master.split())
        mix = shaped
    out = folder / "out.wav"
    sox(mix, out, "fade", "q", "0.002", "-0", "0.03", "norm", sound.peak)
    encode(out, sound, target)


def make_loop(sound, target, folder):
    # The mix runs `fade` seconds past the loop; that overhang is laid over the
    # start with equal-power fades, so the end flows into the beginning.
    fade = 2.0
    total, body = sound.length + fade, sound.length - fade
    mix = render_layers(sound.layers, folder)
    full = folder / "full.wav"
    sox(mix, full, "trim", "0", f"{round(total * RATE)}s", *sound.master.split(),
        "remix", "1", "1", "delay", "0", "0.027")
    head, core, tail = folder / "head.wav", folder / "core.wav", folder / "tail.wav"
    sox(full, head, "trim", "0", f"{round(fade * RATE)}s", "fade", "q", str(fade))
    sox(full, core, "trim", f"{round(fade * RATE)}s", f"{round(body * RATE)}s")
    sox(full, tail, "trim", f"{round(sound.length * RATE)}s", f"{round(fade * RATE)}s",
        "fade", "q", "0", str(fade), str(fade))
    seam = folder / "seam.wav"
    sox("-m", "-v", "1", tail, "-v", "1", head, seam)
    loop = folder / "loop.wav"
    sox(core, seam, loop, "norm", sound.peak)
    encode(loop, sound, target)


# Building blocks ---------------------------------------------------------------


def tone(kind, freq, length, decay, gain=0.0, delay=0.0, extra=""):
    """A struck tone: instant attack, an exponential-looking fade."""
    return Layer(f"{length:.3f} {kind} {freq}", f"fade l 0.002 {length:.3f} {decay:.3f} {extra}", delay, gain)


def bell(base, partials, length, gain=0.0, delay=0.0):
    """Inharmonic partials (ratio, relative gain in dB) each with its own decay."""
    return [tone("sine", round(base * ratio, 1), length * (1.0 - i * 0.12), length * (1.0 - i * 0.12),
                 gain + level, delay) for i, (ratio, level) in enumerate(partials)]


def noise(colour, length, effects, gain=0.0, delay=0.0):
    return Layer(f"{length:.3f} {colour}noise", effects, delay, gain)


def burst(colour, length, band, gain=0.0, delay=0.0, attack=0.003):
    """A short noise hit through a band: band is 'lowpass F', 'highpass F',
    'bandpass F Q' and so on."""
    return noise(colour, length, f"{band} fade l {attack} {length:.3f} {length - attack:.3f}", gain, delay)


def scatter(seed, count, start, end, make):
    """`count` events at seeded random times in [start, end)."""
    rng = random.Random(seed)
    return [make(rng, start + rng.random() * (end - start)) for _ in range(count)]


BELL_PARTIALS = [(1.0, 0), (2.0, -4), (2.76, -7), (5.4, -12), (8.93, -18)]
GLASS_PARTIALS = [(1.0, 0), (2.32, -5), (4.25, -9), (6.63, -14)]
CLANG_PARTIALS = [(1.0, 0), (1.59, -3), (2.61, -6), (4.22, -10), (5.9, -15)]


# Recipes: each takes the variant index and returns a Sound ---------------------


def ui_confirm(i):
    f = [1180, 1320, 1060][i]
    return Sound([tone("sine", f, 0.09, 0.085), tone("sine", f * 2.01, 0.05, 0.045, -12),
                  burst("white", 0.012, "bandpass 4000 2q", -14)], peak=-12)


def ui_coins(i):
    base = [2350, 2630, 2480][i]
    layers = []
    for k, (delay, shift) in enumerate([(0.0, 1.0), (0.055 + 0.01 * i, 1.06), (0.13, 0.97)]):
        layers += bell(base * shift, GLASS_PARTIALS, 0.32, -3 * k, delay)
        layers.append(burst("white", 0.006, "highpass 5000", -10, delay))
    return Sound(layers, master="pad 0 0.2 reverb 20 50 30", peak=-10)


def ui_item_pickup(i):
    notes = [("E5", "A5"), ("D5", "G5"), ("F5", "A#5")][i]
    return Sound([Layer(f"0.35 pluck {notes[0]}", "fade l 0 0.35 0.3"),
                  Layer(f"0.45 pluck {notes[1]}", "fade l 0 0.45 0.4", 0.07),
                  burst("pink", 0.15, "bandpass 2500 1q", -16)], master="pad 0 0.2 reverb 25 50 40", peak=-9)


def ui_level_up(i):
    root = ["C5", "D5", "A#4"][i]
    offsets = [0, 4, 7, 12]
    layers = [Layer(f"0.7 pluck {root}", f"pitch {n * 100} fade l 0 0.7 0.6", k * 0.09, -1.5 * k)
              for k, n in enumerate(offsets)]
    layers += [tone("sine", 1046.5 * 2 ** ([0, 2, -2][i] / 12), 1.1, 1.0, -14, 0.27)]
    return Sound(layers, master="pad 0 0.4 reverb 40 50 60", peak=-8)


def ui_page_turn(i):
    length = [0.34, 0.3, 0.38][i]
    centre = [2600, 3100, 2200][i]
    return Sound([noise("pink", length, f"bandpass {centre} 0.7q lowpass 7000 tremolo {[23, 31, 17][i]} 60 "
                                          f"fade h {length * 0.45:.3f} {length:.3f} {length * 0.5:.3f}"),
                  burst("white", 0.03, "highpass 3000", -8, length * 0.55)], peak=-12)


def ui_talent_combine(i):
    root = [523.25, 587.33, 493.88][i]
    chord = [1.0, 1.26, 1.5, 2.0]
    layers = [Layer(f"1.3 sine {root * c:.2f}", f"tremolo {5 + k} 30 fade h 0.25 1.3 0.9", 0.06 * k, -3 - k)
              for k, c in enumerate(chord)]
    layers.append(Layer(f"1.0 sine {root / 2:.1f}-{root * 2:.1f}", "fade h 0.3 1.0 0.5", 0, -12))
    return Sound(layers, master="pad 0 0.5 reverb 60 40 80", peak=-9)


def ui_talent_reveal(i):
    base = [1760, 1567.98, 1975.53][i]
    layers = bell(base, GLASS_PARTIALS, 0.9) + bell(base * 1.5, GLASS_PARTIALS, 0.7, -6, 0.08)
    layers.append(noise("white", 0.5, "highpass 7000 fade h 0.1 0.5 0.35", -22))
    return Sound(layers, master="pad 0 0.4 reverb 50 40 70", peak=-9)


def journey_bronze_bell(i):
    base = [220, 196, 246.94][i]
    layers = bell(base, BELL_PARTIALS, 2.6) + [burst("brown", 0.04, "lowpass 1200", -6)]
    return Sound(layers, master="pad 0 0.6 reverb 50 40 80", peak=-7)


def journey_drink(i):
    layers = []
    for k in range(2 + i % 2):
        start = k * (0.22 + 0.03 * i)
        layers.append(Layer(f"0.12 sine {320 - 20 * i}-{170 - 10 * k}", "fade l 0.01 0.12 0.08", start, -3))
        layers.append(burst("brown", 0.1, "lowpass 700", -10, start))
    layers += scatter(i + 11, 4, 0.05, 0.5, lambda r, t: tone("sine", 700 + r.random() * 500, 0.03, 0.028, -14, t))
    return Sound(layers, peak=-10)


def footstep(i, body, grit, length, peak):
    pitch = [0, 1.0, -1.0, 0.6][i]
    return Sound([burst("brown", length, f"lowpass {body * (1 + 0.08 * pitch):.0f}", 0, 0, 0.004),
                  burst("pink", length * 0.6, f"bandpass {grit * (1 + 0.1 * pitch):.0f} 1.2q", -9, 0.005)],
                 peak=peak)


def journey_footstep_dirt(i):
    return footstep(i, 700, 1800, 0.13, -12)


def journey_footstep_stone(i):
    sound = footstep(i, 1100, 3600, 0.07, -13)
    sound.layers.append(tone("sine", 160 + 15 * i, 0.05, 0.045, -8))
    return sound


def journey_footstep_water(i):
    length = [0.26, 0.3, 0.22, 0.28][i]
    layers = [noise("white", length, f"bandpass {1500 + 150 * i} 0.8q fade l 0.01 {length} {length - 0.02:.3f}"),
              burst("brown", 0.09, "lowpass 500", -6)]
    layers += scatter(i + 3, 3, 0.04, length, lambda r, t: Layer(
        f"0.04 sine {900 + r.random() * 900:.0f}-{1400 + r.random() * 900:.0f}", "fade l 0.002 0.04 0.035", t, -14))
    return Sound(layers, peak=-12)


def journey_metal_latch(i):
    layers = [burst("white", 0.02, f"bandpass {3200 + 300 * i} 3q", 0),
              burst("white", 0.03, f"bandpass {2400 + 200 * i} 3q", -2, 0.09 + 0.02 * i)]
    layers += bell(1850 + 120 * i, CLANG_PARTIALS, 0.25, -12, 0.09 + 0.02 * i)
    return Sound(layers, peak=-10)


def journey_object_contact_wood(i):
    f = [190, 230, 165][i]
    return Sound([tone("sine", f, 0.16, 0.15), tone("sine", f * 2.3, 0.08, 0.075, -6),
                  burst("pink", 0.05, f"bandpass {900 + 100 * i} 1.5q", -6)], peak=-10)


def journey_object_contact_soft(i):
    return Sound([burst("brown", 0.18, f"lowpass {420 + 60 * i}", 0, 0, 0.006),
                  burst("pink", 0.08, "bandpass 1200 1q", -14)], peak=-12)


def combat_arrow(i):
    length = [0.32, 0.28, 0.36][i]
    return Sound([Layer(f"0.18 pluck {['A2', 'G2', 'B2'][i]}", "fade l 0 0.18 0.16", 0, -6),
                  noise("pink", length, f"bandpass {2600 - 300 * i} 1.2q lowpass 6000 fade h {length * 0.6:.3f} "
                                        f"{length:.3f} {length * 0.35:.3f}", -2, 0.03)], peak=-9)


def combat_battle_horn(i):
    notes = [(146.83, 220.0), (130.81, 196.0), (164.81, 246.94)][i]
    layers = []
    for k, f in enumerate(notes):
        start, length = (0.0, 0.9) if k == 0 else (0.75, 1.5)
        layers.append(Layer(f"{length} sawtooth {f}", f"lowpass 1100 lowpass 1400 tremolo 5.5 12 "
                                                      f"fade h 0.15 {length} 0.5", start, -2 * k))
        layers.append(Layer(f"{length} sine {f * 2}", f"fade h 0.2 {length} 0.5", start, -10))
    return Sound(layers, master="pad 0 0.8 reverb 60 60 100", peak=-8)


def combat_blade_hit(i):
    layers = [burst("white", 0.07, f"highpass {2200 + 300 * i}", 0),
              burst("brown", 0.12, "lowpass 600", -4),
              *bell(1700 + 200 * i, CLANG_PARTIALS[:3], 0.22, -10)]
    return Sound(layers, peak=-7)


def combat_body_fall(i):
    layers = [burst("brown", 0.45, f"lowpass {260 + 40 * i}", 0, 0, 0.01),
              burst("brown", 0.2, "lowpass 500", -6, 0.16 + 0.03 * i),
              burst("pink", 0.12, "bandpass 1500 1q", -16, 0.02)]
    return Sound(layers, peak=-8)


def combat_heavy_impact(i):
    layers = [Layer(f"0.5 sine {72 + 8 * i}-{38 + 4 * i}", "fade l 0.003 0.5 0.45"),
              burst("brown", 0.35, f"lowpass {520 + 80 * i}", -3, 0, 0.002),
              burst("white", 0.03, "bandpass 2500 1q", -12)]
    return Sound(layers, master="overdrive 4 10", peak=-6)


def combat_hurt(i):
    return Sound([Layer(f"0.22 sine {140 - 10 * i}-{90 - 6 * i}", "fade l 0.004 0.22 0.2"),
                  burst("brown", 0.16, f"lowpass {700 + 80 * i}", -4),
                  burst("pink", 0.05, "bandpass 1800 2q", -12)], master="overdrive 6 20", peak=-9)


def combat_metal_block(i):
    base = [880, 990, 830][i]
    layers = bell(base, CLANG_PARTIALS, 0.6) + [burst("white", 0.02, "highpass 3000", -4)]
    return Sound(layers, master="pad 0 0.2 reverb 20 60 30", peak=-8)


def combat_weapon_swing(i):
    length = [0.26, 0.22, 0.3][i]
    centre = [1100, 1400, 900][i]
    return Sound([noise("pink", length, f"bandpass {centre} 0.9q bandpass {centre} 0.9q lowpass 4000 "
                                        f"fade q {length * 0.55:.3f} {length:.3f} {length * 0.4:.3f}"),
                  noise("white", length, f"bandpass {centre * 2.4:.0f} 2q fade q {length * 0.6:.3f} "
                                         f"{length:.3f} {length * 0.3:.3f}", -12)], peak=-11)


def magic_charge(i):
    low, high = [(180, 720), (220, 880), (160, 640)][i]
    return Sound([Layer(f"0.6 sine {low}-{high}", "tremolo 14 40 fade h 0.25 0.6 0.15"),
                  Layer(f"0.6 sine {low * 1.5:.0f}-{high * 1.5:.0f}", "tremolo 9 40 fade h 0.3 0.6 0.15", 0, -8),
                  noise("white", 0.6, "highpass 5000 fade h 0.4 0.6 0.1", -20)],
                 master="pad 0 0.3 reverb 40 40 50", peak=-11)


def magic_fire(i):
    layers = [noise("brown", 0.7, f"lowpass {1400 + 200 * i} fade h 0.05 0.7 0.5", 0),
              noise("pink", 0.5, f"bandpass {600 + 80 * i} 0.8q fade q 0.1 0.5 0.3", -6)]
    layers += scatter(i + 21, 9, 0.02, 0.6, lambda r, t: burst("white", 0.008, "highpass 2500", -10 - r.random() * 8, t))
    return Sound(layers, peak=-9)


def magic_ice(i):
    base = [2637, 2349, 2960][i]
    layers = bell(base, GLASS_PARTIALS, 0.5) + bell(base * 1.33, GLASS_PARTIALS, 0.4, -5, 0.06)
    layers.append(noise("white", 0.3, "highpass 6000 fade l 0.005 0.3 0.28", -12))
    return Sound(layers, master="pad 0 0.3 reverb 40 30 40", peak=-10)


def magic_lightning(i):
    return Sound([burst("white", 0.06, "highpass 1500", 0),
                  burst("white", 0.05, "highpass 2500", -3, 0.07 + 0.02 * i),
                  noise("brown", 0.9, f"lowpass {300 + 50 * i} fade l 0.02 0.9 0.8", -3, 0.05)],
                 master="overdrive 8 10", peak=-8)


def magic_portal(i):
    return Sound([Layer(f"1.2 sine {900 - 80 * i}-{180 - 10 * i}", "flanger 0 4 0 70 0.5 sine fade h 0.2 1.2 0.6"),
                  Layer(f"1.2 sine {450 - 40 * i}-{90}", "tremolo 6 50 fade h 0.3 1.2 0.6", 0, -6),
                  noise("pink", 1.0, "bandpass 900 0.6q fade h 0.3 1.0 0.5", -14)],
                 master="pad 0 0.5 reverb 60 40 90", peak=-10)


def magic_restore(i):
    root = [659.25, 587.33, 698.46][i]
    layers = [tone("sine", round(root * r, 2), 0.7, 0.6, -2 * k, 0.07 * k) for k, r in enumerate([1.0, 1.25, 1.5])]
    layers.append(noise("white", 0.6, "highpass 8000 fade h 0.2 0.6 0.3", -24))
    return Sound(layers, master="pad 0 0.4 reverb 50 40 60", peak=-11)


# Cues that content may name beyond the program's own ones.


def journey_door_creak(i):
    return Sound([Layer(f"0.9 sawtooth {90 + 10 * i}-{140 + 15 * i}", "bandpass 900 3q tremolo 28 70 fade h 0.1 0.9 0.3"),
                  burst("brown", 0.15, "lowpass 300", -6, 0.85)], peak=-12)


def journey_chest_open(i):
    return Sound([Layer(f"0.5 sawtooth {110 + 8 * i}-{160 + 8 * i}", "bandpass 1100 4q tremolo 35 60 fade h 0.05 0.5 0.2"),
                  burst("white", 0.02, "bandpass 3000 3q", -6),
                  tone("sine", 210 + 20 * i, 0.14, 0.13, -6, 0.5)], peak=-11)


def journey_wind_gust(i):
    return Sound([noise("pink", 1.6, f"bandpass {500 + 120 * i} 0.5q tremolo 0.7 60 fade h 0.6 1.6 0.8")], peak=-14)


def journey_crow(i):
    layers = []
    for k in range(2 + i % 2):
        layers.append(Layer(f"0.18 sawtooth {620 + 40 * i}-{480 + 30 * i}", "bandpass 1400 2q overdrive 10 "
                                                                            "fade l 0.01 0.18 0.1", k * 0.28))
    return Sound(layers, master="pad 0 0.5 reverb 50 50 80", peak=-14)


def journey_wolf_howl(i):
    f = [392, 349.23, 440][i]
    return Sound([Layer(f"1.8 sine {f * 0.8:.0f}-{f:.0f}", "tremolo 5 12 fade h 0.4 1.8 0.7"),
                  Layer(f"1.8 sine {f * 1.6:.0f}-{f * 2:.0f}", "tremolo 5 12 fade h 0.4 1.8 0.7", 0, -14)],
                 master="pad 0 1.0 reverb 70 50 100", peak=-14)


def combat_roar(i):
    return Sound([Layer(f"1.0 sawtooth {78 + 6 * i}-{60 + 5 * i}", "lowpass 900 tremolo 18 60 fade h 0.12 1.0 0.5"),
                  noise("brown", 1.0, "lowpass 1100 fade h 0.1 1.0 0.6", -6)], master="overdrive 12 20", peak=-8)


def combat_bite(i):
    return Sound([burst("white", 0.04, f"bandpass {1800 + 200 * i} 1.5q", 0),
                  burst("white", 0.04, f"bandpass {1500 + 200 * i} 1.5q", -2, 0.08),
                  burst("brown", 0.12, "lowpass 500", -4, 0.08)], peak=-9)


def combat_glass_shatter(i):
    layers = [burst("white", 0.25, "highpass 3000", -2)]
    layers += scatter(i + 31, 8, 0.0, 0.4, lambda r, t: bell(2000 + r.random() * 3000, GLASS_PARTIALS[:2], 0.2,
                                                              -8 - r.random() * 8, t)[0])
    return Sound(layers, master="pad 0 0.2 reverb 30 30 40", peak=-9)


def magic_curse(i):
    root = [98, 92.5, 103.8][i]
    return Sound([Layer(f"1.2 sawtooth {root}", "lowpass 600 tremolo 3 40 fade h 0.3 1.2 0.6"),
                  Layer(f"1.2 sawtooth {root * 1.414:.1f}", "lowpass 700 fade h 0.4 1.2 0.6", 0, -6),
                  noise("brown", 1.2, "lowpass 400 fade h 0.3 1.2 0.6", -10)],
                 master="pad 0 0.6 reverb 70 50 90", peak=-10)


def magic_wind(i):
    return Sound([noise("pink", 0.8, f"bandpass {1600 + 200 * i} 1q flanger 0 3 0 60 1 sine fade h 0.2 0.8 0.4")],
                 master="pad 0 0.3 reverb 40 40 50", peak=-12)


# Ambience loops --------------------------------------------------------------


def wind_bed(length, centre, q, swell, gain=0.0):
    # The swell's period divides the loop, so it does not jump at the seam.
    return noise("pink", length, f"bandpass {centre} {q}q tremolo {swell:.4f} 45", gain)


def loop_len(seconds=20.0):
    return seconds + 2.0


def ambience_wind(i):
    total = loop_len()
    return Loop([wind_bed(total, 500, 0.6, 1 / 5), noise("brown", total, "lowpass 250 tremolo 0.1 30", -4)])


def ambience_mist_road(i):
    total = loop_len()
    chirp = lambda r, t: Layer(f"0.09 sine {2600 + r.random() * 800:.0f}-{3400 + r.random() * 600:.0f}",
                               "fade l 0.01 0.09 0.06 repeat 2", t, -26)
    return Loop([wind_bed(total, 420, 0.5, 1 / 10, -2), noise("brown", total, "lowpass 200", -6)] +
                scatter(5, 4, 1, 18, chirp))


def ambience_river(i):
    total = loop_len()
    return Loop([noise("brown", total, "lowpass 900 tremolo 0.5 15"),
                 noise("pink", total, "bandpass 1800 0.8q tremolo 2.5 30", -10),
                 noise("white", total, "bandpass 4200 2q tremolo 7 50", -20)])


def ambience_desert(i):
    total = loop_len()
    return Loop([wind_bed(total, 900, 0.8, 1 / 4), noise("white", total, "highpass 5000 tremolo 0.25 60", -16)])


def ambience_forest(i):
    total = loop_len()
    bird = lambda r, t: Layer(f"0.12 sine {2000 + r.random() * 1500:.0f}-{2800 + r.random() * 1500:.0f}",
                              f"fade l 0.01 0.12 0.08 repeat {r.randint(1, 3)}", t, -24)
    return Loop([noise("pink", total, "bandpass 2200 0.6q tremolo 0.2 50", -4),
                 noise("brown", total, "lowpass 300", -8)] + scatter(7, 8, 0.5, 19, bird))


def ambience_ash_shore(i):
    total = loop_len()
    return Loop([noise("brown", total, "lowpass 600 tremolo 0.1667 70"),
                 noise("pink", total, "bandpass 1500 0.7q tremolo 0.1667 80", -8),
                 wind_bed(total, 350, 0.5, 1 / 10, -8)])


def ambience_hearth(i):
    total = loop_len()
    crackle = lambda r, t: burst("white", 0.006 + r.random() * 0.01, "highpass 2000", -16 - r.random() * 10, t)
    return Loop([noise("brown", total, "lowpass 500 tremolo 0.5 30", -2)] + scatter(9 + i, 60, 0.1, 21.8, crackle))


def ambience_cave(i):
    total = loop_len()
    drip = lambda r, t: Layer(f"0.06 sine {1400 + r.random() * 900:.0f}-{700 + r.random() * 300:.0f}",
                              "fade l 0.002 0.06 0.05", t, -10)
    return Loop([noise("brown", total, "lowpass 160", -2), Layer(f"{total} sine 55", "tremolo 0.05 30", 0, -14)] +
                scatter(13, 6, 0.5, 19.5, drip), master="reverb 80 50 100")


def ambience_night(i):
    total = loop_len()
    cricket = lambda r, t: Layer(f"0.5 sine {4400 + r.random() * 300:.0f}", "tremolo 45 100 fade h 0.05 0.5 0.1", t, -22)
    return Loop([noise("brown", total, "lowpass 220", -4), wind_bed(total, 380, 0.5, 1 / 10, -8)] +
                scatter(17, 14, 0.2, 21.5, cricket))


def ambience_drone(i):
    # The courtyard, the black door, the corridor and the misty end: held low
    # tones that beat slowly against each other.
    roots = [55, 49, 61.7, 43.65]
    f = roots[i]
    total = loop_len()
    return Loop([Layer(f"{total} sine {f}", "tremolo 0.1 30", 0, 0),
                 Layer(f"{total} sine {f * 1.5 + 0.25:.2f}", "tremolo 0.15 40", 0, -5),
                 Layer(f"{total} sine {f * 2 - 0.2:.2f}", "", 0, -9),
                 wind_bed(total, 300 + 80 * i, 0.4, 1 / 20, -10)], master="reverb 60 50 100", peak=-18)


def ambience_rain(i):
    total = loop_len()
    return Loop([noise("pink", total, "highpass 700 lowpass 6000", -2),
                 noise("brown", total, "lowpass 400 tremolo 0.05 20", -6)])


# The table -------------------------------------------------------------------


def one_shot(cue, group, recipe, count, role=""):
    return {"cue": cue, "group": group, "loop": False, "role": role, "recipe": recipe, "count": count}


def ambience(cue, recipe, variant=0):
    return {"cue": cue, "group": "ambience", "loop": True, "recipe": recipe, "variant": variant}


CUES = [
    one_shot("ui.confirm", "ui", ui_confirm, 3),
    one_shot("ui.coins", "ui", ui_coins, 3),
    one_shot("ui.item_pickup", "ui", ui_item_pickup, 3),
    one_shot("ui.level_up", "ui", ui_level_up, 3),
    one_shot("ui.page_turn", "ui", ui_page_turn, 3),
    one_shot("ui.talent_combine", "ui", ui_talent_combine, 3),
    one_shot("ui.talent_reveal", "ui", ui_talent_reveal, 3),
    one_shot("journey.bronze_bell", "journey", journey_bronze_bell, 3),
    one_shot("journey.drink", "journey", journey_drink, 3),
    one_shot("journey.footstep_dirt", "journey", journey_footstep_dirt, 4),
    one_shot("journey.footstep_stone", "journey", journey_footstep_stone, 4),
    one_shot("journey.footstep_water", "journey", journey_footstep_water, 4),
    one_shot("journey.metal_latch", "journey", journey_metal_latch, 3),
    one_shot("journey.object_contact", "journey", journey_object_contact_wood, 3, role="wood"),
    one_shot("journey.object_contact", "journey", journey_object_contact_soft, 2),
    one_shot("combat.arrow", "combat", combat_arrow, 3),
    one_shot("combat.battle_horn", "combat", combat_battle_horn, 3),
    one_shot("combat.blade_hit", "combat", combat_blade_hit, 3),
    one_shot("combat.body_fall", "combat", combat_body_fall, 3),
    one_shot("combat.heavy_impact", "combat", combat_heavy_impact, 3),
    one_shot("combat.hurt", "combat", combat_hurt, 3),
    one_shot("combat.metal_block", "combat", combat_metal_block, 3),
    one_shot("combat.weapon_swing", "combat", combat_weapon_swing, 3),
    one_shot("magic.charge", "magic", magic_charge, 3),
    one_shot("magic.fire", "magic", magic_fire, 3),
    one_shot("magic.ice", "magic", magic_ice, 3),
    one_shot("magic.lightning", "magic", magic_lightning, 3),
    one_shot("magic.portal", "magic", magic_portal, 3),
    one_shot("magic.restore", "magic", magic_restore, 3),
    one_shot("journey.door_creak", "journey", journey_door_creak, 3),
    one_shot("journey.chest_open", "journey", journey_chest_open, 3),
    one_shot("journey.wind_gust", "journey", journey_wind_gust, 3),
    one_shot("journey.crow", "journey", journey_crow, 3),
    one_shot("journey.wolf_howl", "journey", journey_wolf_howl, 3),
    one_shot("combat.roar", "combat", combat_roar, 3),
    one_shot("combat.bite", "combat", combat_bite, 3),
    one_shot("combat.glass_shatter", "combat", combat_glass_shatter, 3),
    one_shot("magic.curse", "magic", magic_curse, 3),
    one_shot("magic.wind", "magic", magic_wind, 3),
    ambience("ambience.wind", ambience_wind),
    ambience("ambience.mist_road", ambience_mist_road),
    ambience("ambience.river", ambience_river),
    ambience("ambience.desert", ambience_desert),
    ambience("ambience.forest", ambience_forest),
    ambience("ambience.ash_shore", ambience_ash_shore),
    ambience("ambience.hearth", ambience_hearth),
    ambience("ambience.cave", ambience_cave),
    ambience("ambience.night", ambience_night),
    ambience("ambience.rain", ambience_rain),
    ambience("ambience.courtyard", ambience_drone, 0),
    ambience("ambience.black_door", ambience_drone, 1),
    ambience("ambience.spade_corridor", ambience_drone, 2),
    ambience("ambience.mist_end", ambience_drone, 3),
]


def file_path(entry, index):
    group, name = entry["cue"].split(".", 1)
    if entry["loop"]:
        return f"assets/audio/ambience/{name}.ogg"
    role = f"_{entry['role']}" if entry["role"] else ""
    return f"assets/audio/{group}/{name}{role}_{index + 1}.ogg"


def catalog():
    cues = {}
    for entry in CUES:
        cue = cues.setdefault(entry["cue"], {"id": entry["cue"], "loop": entry["loop"], "group": entry["group"],
                                             "variants": []})
        if entry["loop"]:
            cue["variants"].append({"path": file_path(entry, 0)})
        else:
            for i in range(entry["count"]):
                cue["variants"].append({"path": file_path(entry, i), "role": entry["role"]})
    return {"cues": list(cues.values())}


def write_catalog():
    lines = ['{', '  "cues": [']
    cues = catalog()["cues"]
    for i, cue in enumerate(cues):
        lines.append('    ' + json.dumps(cue, ensure_ascii=False) + (',' if i + 1 < len(cues) else ''))
    lines += ['  ]', '}']
    (REPO / CATALOG).write_text('\n'.join(lines) + '\n')


def main(only):
    made = 0
    for entry in CUES:
        if only and entry["cue"] not in only:
            continue
        jobs = [(entry["recipe"](entry["variant"]), 0)] if entry["loop"] else \
            [(entry["recipe"](i), i) for i in range(entry["count"])]
        for sound, index in jobs:
            with tempfile.TemporaryDirectory() as temp:
                target = REPO / file_path(entry, index)
                (make_loop if entry["loop"] else make_one_shot)(sound, target, pathlib.Path(temp))
            made += 1
    write_catalog()
    print(f"{made} sounds written, catalog {CATALOG}")


if __name__ == "__main__":
    main(set(sys.argv[1:]))
