#!/usr/bin/env python3
"""Makes the interface icons and item pictures from the icon set.

Run by hand after changing a manifest (it is not part of the build):
    python3 tools/art/make_icons.py [key ...]

Each manifest (assets/ui/icons/manifest.json, assets/ui/icons/choices/manifest.json,
assets/ui/items/manifest.json) maps a key to an icon of the set; an entry may
name an accent ink of the palette ("ink"), turn the icon ("rotate", degrees
counter-clockwise) or mirror it ("mirror": true). Every picture is the icon in
ink on transparent with a thin paper-coloured rim, so it reads on the paper
panels and on dark slots alike.

Debian packages: python3-pil python3-numpy librsvg2-bin npm
"""

import sys

import numpy as np
from PIL import Image, ImageFilter

import iconset

MANIFESTS = ["assets/ui/icons/manifest.json", "assets/ui/icons/choices/manifest.json",
             "assets/ui/items/manifest.json"]


def render(icons, entry, size):
    mask = iconset.fitted_mask(icons, entry["icon"], size, extent=round(size * 0.84))
    image = Image.fromarray((mask * 255).astype(np.uint8))
    if entry.get("mirror"):
        image = image.transpose(Image.FLIP_LEFT_RIGHT)
    if entry.get("rotate"):
        image = image.rotate(entry["rotate"], resample=Image.BICUBIC)
    # The rim: the shape grown by about 2.5 % of the size, softened.
    grow = max(3, round(size * 0.025) * 2 + 1)
    rim = image.filter(ImageFilter.MaxFilter(grow)).filter(ImageFilter.GaussianBlur(size / 128))
    ink = np.asarray(image, dtype=np.float32) / 255.0
    halo = np.asarray(rim, dtype=np.float32) / 255.0 * 0.9
    # The ink lightens a little towards the bottom, like a print from an inked block.
    colour = np.array(iconset.ink(entry.get("ink", "ink")), dtype=np.float32)
    shade = colour * np.linspace(0.9, 1.15, size, dtype=np.float32)[:, None, None]
    paper = np.array(iconset.PAPER, dtype=np.float32)
    alpha = ink + halo * (1.0 - ink)
    rgb = (shade * ink[:, :, None] + paper * (halo * (1.0 - ink))[:, :, None]) / np.maximum(alpha, 1e-6)[:, :, None]
    rgba = np.dstack([np.clip(rgb, 0, 255), alpha * 255]).round().astype(np.uint8)
    return Image.fromarray(rgba, "RGBA")


def main(only):
    icons = iconset.load_icon_set()
    made = 0
    for manifest_path in MANIFESTS:
        manifest = iconset.read_manifest(manifest_path)
        for entry in manifest["entries"]:
            if only and entry["key"] not in only:
                continue
            image = render(icons, entry, manifest["size"])
            iconset.save(image, f"{manifest['directory']}/{entry['key']}{manifest['extension']}")
            made += 1
    print(f"{made} pictures written")


if __name__ == "__main__":
    main(set(sys.argv[1:]))
