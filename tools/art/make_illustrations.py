#!/usr/bin/env python3
"""Paints the illustrations: ink silhouettes of the icon set on parchment.

Run by hand after changing the manifest (it is not part of the build):
    python3 tools/art/make_illustrations.py [path-fragment ...]
With arguments, only the entries whose path contains one of them are painted.

assets/illustrations/manifest.json lists every picture by its path under
assets/ and how to compose it; the format is the file extension (.webp or .png).
"size" overrides the kind's default size. Two kinds ("kind", default figure):
- "figure": the "subject" icon large in the middle ("scale": its height as a
  fraction of the picture's, "mirror") over an ink splash, with a ground stroke,
  an accent wash ("tint": an ink of the palette), a faint ridge line behind, and
  for elites and bosses a red seal in the corner ("seal": "elite" or "boss").
  A picture taller than wide is a portrait and gets a brush circle; one at
  least 2.5 times as wide as tall is a banner, drawn at the size of the
  journey page's picture band: its figure stands whole in the upper part that
  the band's title line leaves in view, the seal in the upper right corner.
  Enemy, character and merchant pictures.
- "scene": a landscape: a sky ("sky": day, dusk, night, mist, ash, glare) with
  its sun or moon ("disc": false for none, "disc_at": [x, y]), "ridges" skylines
  from the "horizon" down ("terrain": mountains, hills or dunes) fading into
  mist, and a "tint". Region, location and event pictures.
Both take "props": icons placed by "x", "y" (their centre, as fractions of the
picture) and "h" (their height, as a fraction of the picture's), optionally
"mirror" and "rotate"; a "depth" above 0 draws a prop as a paler, softer wash
further back.
Every picture is seeded by its path, so painting again gives the same picture.

Debian packages: python3-pil python3-numpy librsvg2-bin npm
"""

import sys
import zlib

import numpy as np
from PIL import Image, ImageFilter

import iconset

MANIFEST = "assets/illustrations/manifest.json"
INK = np.array(iconset.INKS["ink"], dtype=np.float32) / 255.0
SEAL_RED = np.array((168, 42, 30), dtype=np.float32) / 255.0


# Fields ----------------------------------------------------------------------


def value_noise(rng, shape, cells, octaves=4, falloff=0.5):
    """Fractal value noise in [0, 1]: random grids of `cells` cells across the
    larger side, doubled per octave, smoothly scaled up and summed."""
    h, w = shape
    total = np.zeros(shape, dtype=np.float32)
    weight, amplitude = 0.0, 1.0
    for octave in range(octaves):
        n = max(2, int(cells * 2 ** octave))
        gh, gw = max(2, round(n * h / max(h, w))), max(2, round(n * w / max(h, w)))
        grid = (rng.random((gh, gw)) * 255).astype(np.uint8)
        layer = np.asarray(Image.fromarray(grid).resize((w, h), Image.BICUBIC), dtype=np.float32) / 255.0
        total += layer * amplitude
        weight += amplitude
        amplitude *= falloff
    return total / weight


def blur(field, radius):
    if radius <= 0:
        return field
    image = Image.fromarray(np.clip(field * 255, 0, 255).astype(np.uint8))
    return np.asarray(image.filter(ImageFilter.GaussianBlur(radius)), dtype=np.float32) / 255.0


def grow(field, pixels):
    image = Image.fromarray(np.clip(field * 255, 0, 255).astype(np.uint8))
    return np.asarray(image.filter(ImageFilter.MaxFilter(pixels * 2 + 1)), dtype=np.float32) / 255.0


def smoothstep(edge0, edge1, x):
    t = np.clip((x - edge0) / (edge1 - edge0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def coordinates(shape):
    h, w = shape
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    return x / w, y / h


# Painting --------------------------------------------------------------------


def streaks(rng, shape, breaks=6):
    """Dry-brush streaks running along x: one random value per row, softened a
    little, broken up by a slow variation along the stroke."""
    h, w = shape
    rows = blur(np.repeat(rng.random((h, 1)).astype(np.float32), 2, axis=1), 0.6)[:, :1]
    rows = np.asarray(Image.fromarray((rows * 255).astype(np.uint8)).resize((1, h)), dtype=np.float32) / 255.0
    slow = value_noise(rng, shape, breaks, octaves=3)
    return np.clip(rows * 0.65 + slow * 0.35, 0, 1)


class Canvas:
    def __init__(self, size, rng):
        self.w, self.h = size
        self.shape = (self.h, self.w)
        self.rng = rng
        self.rgb = self._parchment()

    def _parchment(self):
        base = np.array(iconset.PAPER, dtype=np.float32) / 255.0
        broad = value_noise(self.rng, self.shape, 3, octaves=3)
        mottle = value_noise(self.rng, self.shape, 28, octaves=4)
        grain = self.rng.random(self.shape).astype(np.float32)
        light = 0.93 + 0.08 * broad + 0.05 * (mottle - 0.5) + 0.03 * (grain - 0.5)
        rgb = base[None, None, :] * light[:, :, None]
        # Browner where the paper is darker.
        rgb[:, :, 2] *= 0.96 + 0.04 * broad
        rgb[:, :, 1] *= 0.985 + 0.015 * broad
        # Fibres: short faint strokes of a darker tone.
        fibres = np.zeros(self.shape, dtype=np.float32)
        for _ in range(int(self.w * self.h / 4000)):
            x, y = self.rng.random() * self.w, self.rng.random() * self.h
            angle = self.rng.random() * np.pi
            length = 5 + self.rng.random() * 16
            for t in np.linspace(0, 1, int(length)):
                px, py = int(x + np.cos(angle) * length * t), int(y + np.sin(angle) * length * t)
                if 0 <= px < self.w and 0 <= py < self.h:
                    fibres[py, px] = 1.0
        rgb *= (1.0 - 0.06 * blur(fibres, 0.5))[:, :, None]
        # Foxing: a few soft brown blotches.
        spots = smoothstep(0.72, 0.9, value_noise(self.rng, self.shape, 7, octaves=4))
        rgb *= 1.0 - (spots * 0.05)[:, :, None] * np.array([0.6, 1.0, 1.6], dtype=np.float32)[None, None, :]
        return rgb

    def multiply(self, colour, alpha):
        """A transparent wash: the paper darkens towards `colour`."""
        colour = np.asarray(colour, dtype=np.float32)
        self.rgb *= 1.0 - alpha[:, :, None] * (1.0 - colour[None, None, :])

    def over(self, colour, alpha):
        colour = np.asarray(colour, dtype=np.float32)
        self.rgb = self.rgb * (1.0 - alpha[:, :, None]) + colour[None, None, :] * alpha[:, :, None]

    def wash(self, colour, alpha, edge=0.6, granulation=0.25):
        """Watercolour: the pigment settles in the paper's grain and gathers at
        the edge of the wet area."""
        rim = np.clip(alpha - blur(alpha, 5), 0, 1)
        grain = value_noise(self.rng, self.shape, 220, octaves=2)
        alpha = alpha * (1.0 - granulation + granulation * grain)
        self.multiply(colour, np.clip(alpha + rim * edge * 2.5, 0, 1))

    def image(self):
        return Image.fromarray((np.clip(self.rgb, 0, 1) * 255).round().astype(np.uint8), "RGB")


def placed(icons, name, canvas, cx, cy, height, mirror=False, rotate=0):
    """The icon's mask on the canvas, centred at (cx, cy) in pixels, `height` tall."""
    size = max(8, int(height))
    mask = iconset.fitted_mask(icons, name, size, extent=size, oversample=2 if size > 400 else 3)
    image = Image.fromarray((mask * 255).astype(np.uint8))
    if mirror:
        image = image.transpose(Image.FLIP_LEFT_RIGHT)
    if rotate:
        image = image.rotate(rotate, resample=Image.BICUBIC, expand=False)
    layer = Image.new("L", (canvas.w, canvas.h), 0)
    layer.paste(image, (int(cx - size / 2), int(cy - size / 2)))
    return np.asarray(layer, dtype=np.float32) / 255.0


def hand_inked(canvas, mask):
    """The vector edge roughened, as a brush would leave it."""
    wobble = value_noise(canvas.rng, canvas.shape, canvas.w / 9, octaves=2)
    return smoothstep(0.4, 0.6, blur(mask, 1.4) + 0.22 * (wobble - 0.5))


def ink_silhouette(canvas, mask, strength=1.0, colour=INK, shadow=None):
    """Solid ink over a lighter wash laid first, with a soft bleed into the
    paper, an uneven load and a few dry streaks."""
    offset = np.roll(np.roll(grow(mask, 3), int(canvas.h * 0.012), axis=0), int(canvas.h * 0.012), axis=1)
    canvas.wash(shadow if shadow is not None else INK * 0.5 + 0.5, blur(offset, 5) * 0.55 * strength, edge=0.4)
    mask = hand_inked(canvas, mask)
    canvas.multiply(colour, blur(grow(mask, 2), 2.5) * 0.3 * strength)
    dry = smoothstep(0.72, 0.95, streaks(canvas.rng, canvas.shape, breaks=5))
    load = (0.9 + 0.1 * value_noise(canvas.rng, canvas.shape, 50, octaves=2)) * (1.0 - 0.35 * dry)
    canvas.over(colour, mask * load * strength)


def ragged_blot(canvas, cx, cy, rx, ry, roughness=0.45, lobes=3):
    """A wet area: a few overlapping ellipses with a ragged, fibrous edge."""
    xs, ys = coordinates(canvas.shape)
    d = np.full(canvas.shape, np.inf, dtype=np.float32)
    for i in range(lobes):
        ox = (canvas.rng.random() - 0.5) * rx * 0.7 if i else 0.0
        oy = (canvas.rng.random() - 0.5) * ry * 0.5 if i else 0.0
        scale = 1.0 if i == 0 else 0.55 + canvas.rng.random() * 0.3
        d = np.minimum(d, np.sqrt(((xs - cx - ox) / (rx * scale)) ** 2 + ((ys - cy - oy) / (ry * scale)) ** 2))
    coarse = value_noise(canvas.rng, canvas.shape, 4, octaves=3)
    fine = value_noise(canvas.rng, canvas.shape, 60, octaves=2)
    ragged = d + roughness * (coarse - 0.5) + 0.05 * (fine - 0.5)
    bloom = 0.72 + 0.28 * value_noise(canvas.rng, canvas.shape, 6, octaves=3)
    return blur(smoothstep(1.0, 0.97, ragged), 1.0) * bloom


def splash(canvas, cx, cy, rx, ry, colour, strength, drops=True):
    """A loose blot of diluted ink around a point, with a few drops flung off."""
    canvas.wash(colour, ragged_blot(canvas, cx, cy, rx, ry) * strength, edge=0.5)
    if not drops:
        return
    spots = np.zeros(canvas.shape, dtype=np.float32)
    yy, xx = np.ogrid[0:canvas.h, 0:canvas.w]
    for _ in range(canvas.rng.integers(2, 7)):
        angle = canvas.rng.random() * 2 * np.pi
        reach = 1.02 + canvas.rng.random() * 0.3
        px = (cx + np.cos(angle) * rx * reach) * canvas.w
        py = (cy + np.sin(angle) * ry * reach) * canvas.h
        for k in range(canvas.rng.integers(1, 4)):  # a drop and its smaller satellites
            r = (2 + canvas.rng.random() ** 2 * canvas.h * 0.012) / (k + 1)
            qx, qy = px + np.cos(angle) * r * 2.5 * k, py + np.sin(angle) * r * 2.5 * k
            spots = np.maximum(spots, np.clip(r - np.sqrt((xx - qx) ** 2 + (yy - qy) ** 2), 0, 1))
    canvas.wash(INK, spots * min(1.0, strength * 1.2), edge=0.3, granulation=0.1)


def ridge_line(rng, width, roughness, terrain):
    """A skyline profile in [0, 1]: ridged noise gives the sharp crests of
    mountains, plain noise the rounded backs of hills and dunes."""
    if terrain == "dunes":
        return value_noise(rng, (1, width), roughness, octaves=2, falloff=0.3)[0]
    total = np.zeros(width, dtype=np.float32)
    amplitude, weight = 1.0, 0.0
    octaves = 6 if terrain == "mountains" else 3
    for octave in range(octaves):
        n = value_noise(rng, (1, width), roughness * 2 ** octave, octaves=1)[0]
        total += (1 - np.abs(2 * n - 1)) * amplitude
        weight += amplitude
        amplitude *= 0.5
    return total / weight


def ridge(canvas, base, amplitude, roughness, strength, colour=INK, blur_radius=0.0, terrain="mountains"):
    """A skyline across the picture: dark along its crest, the wash fading
    quickly into mist below, textured by vertical brush marks."""
    line = base - (ridge_line(canvas.rng, canvas.w, roughness, terrain) - 0.5) * 2 * amplitude
    _, ys = coordinates(canvas.shape)
    depth = ys - line[None, :]
    alpha = smoothstep(0.0, 0.003, depth) * (0.1 + 0.9 * np.exp(-np.clip(depth, 0, None) / 0.05))
    texture = np.asarray(Image.fromarray((canvas.rng.random((14, canvas.w // 14)) * 255).astype(np.uint8))
                         .resize((canvas.w, canvas.h), Image.BICUBIC), dtype=np.float32) / 255.0
    alpha *= 0.8 + 0.2 * texture
    canvas.wash(colour, blur(alpha * strength, blur_radius + 0.8), edge=0.3)


def brush_stroke(canvas, x0, x1, y, thickness, strength):
    """One stroke of a loaded brush from x0 to x1 (fractions of the width): a
    round start, a taper, and hairs that run dry one by one towards the end."""
    if canvas.rng.random() < 0.5:
        x0, x1 = x1, x0
    xs, ys = coordinates(canvas.shape)
    t = (xs - x0) / (x1 - x0)
    centre = y + thickness * 0.6 * np.sin(t * np.pi * (1.2 + canvas.rng.random())) + \
        0.004 * (value_noise(canvas.rng, canvas.shape, 5, octaves=1) - 0.5)
    half = thickness * smoothstep(-0.02, 0.06, t) * (1.0 - 0.65 * np.clip(t, 0, 1))
    v = (ys - centre) / np.maximum(half, 1e-4)
    inside = smoothstep(1.0, 0.75, np.abs(v)) * (t >= -0.02) * (t <= 1.0)
    hairs = 48
    supply = 0.45 + 0.75 * canvas.rng.random(hairs + 1).astype(np.float32)
    hair = np.clip(((v + 1) * 0.5 * hairs).astype(np.int32), 0, hairs)
    ragged = 0.12 * (value_noise(canvas.rng, canvas.shape, 30, octaves=2) - 0.5)
    wet = smoothstep(0.06, 0.0, t - supply[hair] + ragged)
    load = 0.82 + 0.18 * value_noise(canvas.rng, canvas.shape, 60, octaves=2)
    canvas.wash(INK, blur(inside * wet * load, 0.7) * strength, edge=0.15, granulation=0.1)


def ground(canvas, y, strength, width=0.76):
    """The ground under a figure: a soft shadow wash and a brush stroke on it."""
    canvas.wash(INK, ragged_blot(canvas, 0.5, y + 0.01, width * 0.45, 0.03, roughness=0.3, lobes=2) * 0.25
                * strength, edge=0.3)
    brush_stroke(canvas, 0.5 - width / 2, 0.5 + width / 2, y, 0.02, strength)


def enso(canvas, cx, cy, radius, strength):
    """An open brush circle: thick where the brush lands, thinning and drying
    out towards its end."""
    xs, ys = coordinates(canvas.shape)
    dx, dy = (xs - cx) * canvas.w, (ys - cy) * canvas.h
    d = np.sqrt(dx ** 2 + dy ** 2) / (radius * canvas.h)
    angle = (np.arctan2(dy, dx) + np.pi) / (2 * np.pi)
    along = (angle - canvas.rng.random()) % 1.0
    reach = 0.88
    width = 0.02 + 0.055 * np.clip(1 - along / reach, 0, 1) ** 0.7
    wobble = 0.012 * np.sin(along * 9 + 1.3)
    stroke = smoothstep(width, width * 0.7, np.abs(d - 1.0 - wobble)) * smoothstep(reach, reach - 0.03, along)
    hairs = np.interp((d - 1.0) * 900, np.arange(-200, 201), canvas.rng.random(401)).astype(np.float32)
    dry = smoothstep(0.2, 0.6, hairs + 0.75 - along * 1.0)
    canvas.wash(INK, blur(stroke * (0.5 + 0.5 * dry), 0.7) * strength, edge=0.15, granulation=0.15)


def seal(canvas, icons, rank, top=False):
    """The red seal of an elite or a boss in the lower (or upper) right corner."""
    size = int(canvas.h * (0.22 if top else 0.15))
    x0, y0 = int(canvas.w - size * 1.4), int(size * 0.35 if top else canvas.h - size * 1.35)
    yy, xx = np.mgrid[0:size, 0:size].astype(np.float32)
    corner = size * 0.1
    qx = np.clip(np.maximum(corner - xx, xx - (size - 1 - corner)), 0, None)
    qy = np.clip(np.maximum(corner - yy, yy - (size - 1 - corner)), 0, None)
    square = smoothstep(corner + 1, corner - 1, np.sqrt(qx ** 2 + qy ** 2))
    symbol = iconset.fitted_mask(icons, "crowned-skull" if rank == "boss" else "daemon-skull", size,
                                 extent=int(size * 0.7))
    worn = smoothstep(0.15, 0.45, value_noise(canvas.rng, (size, size), 14, octaves=3))
    alpha = np.clip(square - symbol, 0, 1) * (0.55 + 0.35 * worn)
    full = np.zeros(canvas.shape, dtype=np.float32)
    full[y0:y0 + size, x0:x0 + size] = alpha
    canvas.multiply(SEAL_RED, full)


def vignette(canvas, strength=1.0):
    xs, ys = coordinates(canvas.shape)
    d = np.sqrt(((xs - 0.5) * 2) ** 2 * 0.9 + ((ys - 0.5) * 2) ** 2 * 1.1)
    ragged = d + 0.12 * (value_noise(canvas.rng, canvas.shape, 8, octaves=4) - 0.5)
    canvas.multiply(np.array((0.42, 0.3, 0.18), dtype=np.float32), smoothstep(0.8, 1.45, ragged) * 0.5 * strength)
    canvas.multiply(np.array((0.25, 0.17, 0.1), dtype=np.float32), smoothstep(1.25, 1.5, ragged) * 0.3 * strength)


# Compositions ----------------------------------------------------------------


def tint_colour(name):
    return np.array(iconset.ink(name), dtype=np.float32) / 255.0 * 0.85 + 0.15


def draw_props(canvas, icons, props):
    # Furthest first, each lighter and softer with its depth.
    for prop in sorted(props, key=lambda p: -p.get("depth", 0.0)):
        depth = prop.get("depth", 0.0)
        mask = placed(icons, prop["icon"], canvas, prop["x"] * canvas.w, prop["y"] * canvas.h,
                      prop["h"] * canvas.h, prop.get("mirror", False), prop.get("rotate", 0))
        if depth > 0:
            canvas.wash(INK, blur(mask, depth * 3) * (1.0 - depth * 0.75), edge=0.3)
        else:
            ink_silhouette(canvas, mask, strength=prop.get("strength", 1.0))


# The journey page's picture band is 190 high with a 46 high title line over
# its foot: a banner's figure keeps to the 144 above it.
BANNER_CLEAR = 144 / 190


def figure(canvas, icons, entry):
    tint = entry.get("tint")
    portrait = canvas.h > canvas.w
    banner = canvas.w >= 2.5 * canvas.h
    if banner:
        height = entry.get("scale", BANNER_CLEAR * 0.8)
        cy = BANNER_CLEAR / 2 - 0.01
        spread = (0.3 * canvas.h / canvas.w, 0.4)
    else:
        cy = 0.5 if portrait else 0.53
        height = entry.get("scale", 0.44 if portrait else 0.64)
        spread = (0.44 if portrait else 0.27, 0.38)
    ridge(canvas, BANNER_CLEAR - 0.1 if banner else 0.64, 0.08, 2, 0.2, blur_radius=3)
    wash = tint_colour(tint) if tint else INK * 0.3 + 0.7
    splash(canvas, 0.5 + (canvas.rng.random() - 0.5) * 0.08, cy - 0.02, *spread, wash, 0.45 if tint else 0.6)
    if portrait:
        enso(canvas, 0.5, cy, 0.31, 0.8)
    ground(canvas, cy + height / 2 + 0.015, 0.6, width=0.34 if banner else 0.76)
    draw_props(canvas, icons, entry.get("props", []))
    mask = placed(icons, entry["subject"], canvas, canvas.w / 2, cy * canvas.h, height * canvas.h,
                  entry.get("mirror", False))
    ink_silhouette(canvas, mask, shadow=wash * 0.8)
    if entry.get("seal"):
        seal(canvas, icons, entry["seal"], top=banner)
    vignette(canvas)


SKIES = {
    "day": ((0.92, 0.88, 0.78), None),
    "dusk": ((0.96, 0.8, 0.6), (0.72, 0.25, 0.16)),
    "night": ((0.5, 0.52, 0.58), (0.96, 0.94, 0.86)),
    "mist": ((0.9, 0.9, 0.87), None),
    "ash": ((0.68, 0.6, 0.54), (0.78, 0.32, 0.18)),
    "glare": ((0.98, 0.86, 0.62), (0.98, 0.96, 0.88)),
}


def scene(canvas, icons, entry):
    sky, disc = SKIES[entry.get("sky", "day")]
    xs, ys = coordinates(canvas.shape)
    canvas.multiply(np.array(sky, dtype=np.float32), smoothstep(0.8, 0.0, ys) * 0.65)
    if entry.get("tint"):
        splash(canvas, 0.5, 0.4, 0.55, 0.45, tint_colour(entry["tint"]), 0.25, drops=False)
    if disc is not None and entry.get("disc", True):
        cx, cy = entry.get("disc_at", [0.72, 0.22])
        canvas.wash(np.array(disc, dtype=np.float32), ragged_blot(canvas, cx, cy, 0.065 * canvas.h / canvas.w,
                                                                  0.065, roughness=0.08, lobes=1) * 0.8, edge=0.2)
    terrain = entry.get("terrain", "mountains")
    horizon = entry.get("horizon", 0.46)
    ridges = entry.get("ridges", 3)
    for i in range(ridges):
        far = (ridges - 1 - i) / max(1, ridges - 1)
        ridge(canvas, horizon + 0.09 * i, 0.16 - 0.035 * i, 2 + i, 0.3 + 0.18 * i, blur_radius=3 * far,
              terrain=terrain)
        mist = smoothstep(0.1, 0.0, np.abs(ys - (horizon + 0.09 * i + 0.07)))
        canvas.over(np.array(iconset.PAPER, dtype=np.float32) / 255.0,
                    mist * 0.3 * value_noise(canvas.rng, canvas.shape, 3, octaves=3))
    props = entry.get("props", [])
    draw_props(canvas, icons, [p for p in props if p.get("depth", 0.0) > 0])
    ridge(canvas, 0.86, 0.025, 3, 0.5, terrain="hills" if terrain == "mountains" else terrain)
    for prop in props:
        if prop.get("depth", 0.0) == 0:
            base, half = prop["y"] + prop["h"] / 2, prop["h"] * 0.5 * canvas.h / canvas.w
            brush_stroke(canvas, prop["x"] - half, prop["x"] + half, base, 0.012, 0.7)
    draw_props(canvas, icons, [p for p in props if p.get("depth", 0.0) == 0])
    vignette(canvas)


def paint(icons, entry, defaults):
    kind = entry.get("kind", "figure")
    size = entry.get("size", defaults[kind]["size"])
    rng = np.random.default_rng(zlib.crc32(entry["path"].encode()))
    canvas = Canvas(size, rng)
    (figure if kind == "figure" else scene)(canvas, icons, entry)
    return canvas.image()


def main(fragments):
    manifest = iconset.read_manifest(MANIFEST)
    icons = iconset.load_icon_set()
    made = 0
    for entry in manifest["entries"]:
        if fragments and not any(f in entry["path"] for f in fragments):
            continue
        iconset.save(paint(icons, entry, manifest["defaults"]), entry["path"])
        made += 1
        print(entry["path"], flush=True)
    print(f"{made} illustrations written")


if __name__ == "__main__":
    main(sys.argv[1:])
