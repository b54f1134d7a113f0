"""Shared by the art scripts: the icon set, its rasterising, and the ink palette.

The icons come from the npm package @iconify-json/game-icons (CC BY 3.0, see
CREDITS). The package is fetched once with `npm pack` into a cache folder
outside the repository (WF_ART_CACHE, default ~/.cache/wayfarer-art) and each
SVG is rasterised by rsvg-convert into a grey mask that the scripts colour.

Debian packages: python3-pil python3-numpy librsvg2-bin npm
"""

import json
import os
import pathlib
import subprocess
import tarfile
import tempfile

import numpy as np
from PIL import Image

ICON_PACKAGE = "@iconify-json/game-icons@1.2.4"
REPO = pathlib.Path(__file__).resolve().parents[2]
CACHE = pathlib.Path(os.environ.get("WF_ART_CACHE", pathlib.Path.home() / ".cache" / "wayfarer-art"))

# One ink palette for every picture of the game: a warm near-black ink, the
# accent inks the interface already uses for meaning, and the paper tones.
INKS = {
    "ink": (43, 36, 25),
    "blood": (139, 40, 28),  # a price that cannot be paid, danger
    "mana": (47, 79, 110),
    "gold": (139, 92, 22),  # the item markup colour
    "verdigris": (56, 103, 71),  # the reward markup colour
    "violet": (104, 83, 121),  # the relic markup colour
    "ember": (152, 45, 35),
}
PAPER = (236, 225, 200)
PAPER_DARK = (199, 184, 166)


def load_icon_set():
    """The icon bodies by name, fetching the package on first use."""
    folder = CACHE / "game-icons"
    icons_json = folder / "package" / "icons.json"
    if not icons_json.exists():
        folder.mkdir(parents=True, exist_ok=True)
        with tempfile.TemporaryDirectory() as temp:
            subprocess.run(["npm", "pack", ICON_PACKAGE, "--pack-destination", temp], check=True,
                           stdout=subprocess.DEVNULL)
            archive = next(pathlib.Path(temp).glob("*.tgz"))
            # Only the one file, by its known name: nothing else of the archive is written.
            with tarfile.open(archive) as tar:
                member = tar.extractfile("package/icons.json")
                icons_json.parent.mkdir(parents=True, exist_ok=True)
                icons_json.write_bytes(member.read())
    data = json.loads(icons_json.read_text())
    icons = dict(data["icons"])
    for alias, target in data.get("aliases", {}).items():
        if target.get("parent") in icons:
            icons[alias] = icons[target["parent"]]
    width, height = data.get("width", 512), data.get("height", 512)
    return {name: (body["body"], body.get("width", width), body.get("height", height))
            for name, body in icons.items()}


def icon_mask(icons, name, size):
    """The icon as a float mask in [0, 1], size x size, as the SVG draws it."""
    if name not in icons:
        raise SystemExit(f"unknown icon in the set: {name}")
    raster = CACHE / "masks" / f"{name}-{size}.png"
    if not raster.exists():
        raster.parent.mkdir(parents=True, exist_ok=True)
        body, width, height = icons[name]
        svg = (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {width} {height}" '
               f'width="{size}" height="{size}" color="#000">{body}</svg>')
        with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as handle:
            handle.write(svg)
        try:
            subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(raster), handle.name],
                           check=True)
        finally:
            os.unlink(handle.name)
    alpha = np.asarray(Image.open(raster).convert("RGBA"), dtype=np.float32)[:, :, 3] / 255.0
    return alpha


def fitted_mask(icons, name, size, extent, oversample=4):
    """The icon scaled so its drawn part spans `extent` pixels at its longer side,
    centred in a size x size mask; icons of the set differ in their margins, so
    this gives them one visual weight."""
    big = icon_mask(icons, name, 512)
    rows = np.where(big.max(axis=1) > 0.02)[0]
    cols = np.where(big.max(axis=0) > 0.02)[0]
    if len(rows) == 0:
        raise SystemExit(f"icon draws nothing: {name}")
    crop = big[rows[0]:rows[-1] + 1, cols[0]:cols[-1] + 1]
    h, w = crop.shape
    scale = extent / max(h, w)
    target = (max(1, round(w * scale * oversample)), max(1, round(h * scale * oversample)))
    image = Image.fromarray((crop * 255).astype(np.uint8)).resize(target, Image.LANCZOS)
    canvas = Image.new("L", (size * oversample, size * oversample), 0)
    canvas.paste(image, ((size * oversample - target[0]) // 2, (size * oversample - target[1]) // 2))
    canvas = canvas.resize((size, size), Image.LANCZOS)
    return np.asarray(canvas, dtype=np.float32) / 255.0


def ink(name):
    if name not in INKS:
        raise SystemExit(f"unknown ink: {name} (inks: {', '.join(INKS)})")
    return INKS[name]


def read_manifest(path):
    return json.loads((REPO / path).read_text())


def save(image, path):
    """Writes a picture by its extension: PNG losslessly, WebP at a quality that
    keeps the paper grain."""
    path = REPO / path
    path.parent.mkdir(parents=True, exist_ok=True)
    if path.suffix == ".webp":
        image.convert("RGB").save(path, "WEBP", quality=82, method=6)
    else:
        image.save(path, "PNG", optimize=True)
