#!/usr/bin/env python3
"""Writes the factory presets into src/resources/presets (run once; the files are committed).

Each preset is a single-instance preset document as the program itself writes
it. The values are drawn from a seeded generator, shaped by the preset's title
(clean, crunch, lead, bass...), and kept within each value's limits, so running
the script again gives the same files.
"""

import random
import sys
from pathlib import Path
from xml.sax.saxutils import quoteattr

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "resourcelist"))
import resource_names  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
OUT_DIR = ROOT / "src" / "resources" / "presets"

PRODUCT_CODES = {"VANTA": 4, "DXR": 5, "ORREL": 7}
PROGRAM_VERSION = (3, 2, 0)
FIRMWARE_VERSION = (1, 4)
UNSET = 255

# 128 entries, ascending: the dB value of each step of the older output-level index.
LEVEL_DB = [
    -97.61, -92.65, -88.28, -84.37, -80.83, -77.6, -74.62, -71.87, -69.31, -66.91, -64.66, -62.54, -60.53, -58.63, -56.82, -55.09,
    -53.44, -51.86, -50.34, -48.88, -47.48, -46.13, -44.83, -43.57, -42.35, -41.17, -40.03, -38.92, -37.85, -36.8, -35.78, -34.79,
    -33.83, -32.89, -31.97, -31.08, -30.2, -29.35, -28.52, -27.7, -26.9, -26.12, -25.35, -24.6, -23.87, -23.15, -22.44, -21.75,
    -21.06, -20.4, -19.74, -19.09, -18.46, -17.83, -17.22, -16.62, -16.02, -15.44, -14.86, -14.29, -13.74, -13.19, -12.64, -12.11,
    -11.58, -11.06, -10.55, -10.05, -9.55, -9.06, -8.57, -8.09, -7.62, -7.15, -6.69, -6.23, -5.78, -5.34, -4.9, -4.47,
    -4.04, -3.61, -3.19, -2.78, -2.37, -1.96, -1.56, -1.16, -0.77, -0.38, 0.0, 0.38, 0.76, 1.13, 1.5, 1.87,
    2.23, 2.59, 2.95, 3.3, 3.65, 3.99, 4.33, 4.67, 5.01, 5.34, 5.67, 6.0, 6.32, 6.65, 6.96, 7.28,
    7.59, 7.9, 8.21, 8.52, 8.82, 9.12, 9.42, 9.72, 10.01, 10.3, 10.59, 10.88, 11.16, 11.44, 11.72, 12.0,
]

GUITAR_CABINETS = ["British 4x12 Green", "Blackface 2x12", "Tweed 1x12", "Modern 4x12 V30",
                   "Boutique 2x12 Alnico", "Open Back 1x12 Blue", "Vintage 4x10 Tweed", "Studio 2x12 Cream"]
BASS_CABINETS = ["Classic 8x10", "Modern 4x10 Neo", "Vintage 1x15", "Studio 2x10 Horn", "Deep 1x18", "Compact 2x12 Bass"]

# (gain range, presence/depth bias, preferred power amp models, reverb chance) by kind of title.
STYLES = {
    "CLEAN": ((2, 9), 0, [0, 4, 6], 0.8),
    "CRUNCH": ((10, 18), 10, [1, 5, 2], 0.4),
    "LEAD": ((17, 26), 15, [5, 7, 1], 0.6),
    "METAL": ((22, 30), 25, [7, 3, 5], 0.2),
    "VINTAGE": ((6, 15), -10, [2, 6, 0], 0.5),
    "BASS": ((4, 14), 20, [3, 7, 4], 0.1),
    "SLAP": ((2, 8), 5, [3, 7], 0.1),
    "SMOOTH": ((3, 10), -5, [0, 4, 6], 0.7),
    "KEYS": ((2, 6), -5, [4, 6], 0.8),
}


def style_of(title):
    if "BASS" in title:
        return "BASS"
    for key in ("CLEAN", "CRUNCH", "LEAD", "METAL", "VINTAGE", "SLAP", "SMOOTH", "KEYS"):
        if key in title:
            return key
    if title in ("HI_TENSION", "CALIFMETAL", "DESTROY"):
        return "METAL"
    return "CLEAN"


def nearest_level_index(db):
    """Index of the nearest table entry; a tie goes to the lower index."""
    if db < LEVEL_DB[0]:
        return 0
    if db >= LEVEL_DB[-1]:
        return len(LEVEL_DB) - 1
    for i in range(len(LEVEL_DB) - 1):
        low, high = LEVEL_DB[i], LEVEL_DB[i + 1]
        if low <= db < high:
            return i + 1 if (high - db) < (db - low) else i
    return len(LEVEL_DB) - 1


def clamp(value, low, high):
    return max(low, min(high, value))


def preset_values(series, number, title):
    rng = random.Random(f"{series}-{number}-{title}")
    style = style_of(title)
    (gain_low, gain_high), bias, models, reverb_chance = STYLES[style]
    bass = style in ("BASS", "SLAP")
    arcade = series in ("VANTA", "DXR") and number > 64
    eq = [clamp(20 + rng.randint(-6, 6), 0, 40) for _ in range(5)]
    if style == "METAL" or title.endswith("VSHAPE"):
        eq = [clamp(v, 0, 40) for v in (27, 23, 13, 23, 28)]
    cabinets = BASS_CABINETS if bass else GUITAR_CABINETS
    return {
        "arcade": 1 if arcade else 0,
        "cabinet": rng.choice(cabinets),
        "values": {
            0: 0 if style == "KEYS" else 1,
            1: rng.choice(models),
            2: rng.randint(gain_low, gain_high),
            3: clamp(64 + bias + rng.randint(-20, 20), 0, 127),
            4: clamp(64 + bias + rng.randint(-20, 20), 0, 127),
            5: 1 if style in ("CLEAN", "SMOOTH", "KEYS", "VINTAGE") else rng.randint(0, 1),
            6: 1,
            7: 0,
            13: rng.randint(0, 7),
            14: rng.randint(0, 60),
            15: rng.randint(0, 90),
            16: rng.randint(0, 1),
            17: 1 if rng.random() < 0.7 else 0,
            18: 1 if bass else 0,
            19: eq[0], 20: eq[1], 21: eq[2], 22: eq[3], 23: eq[4],
            24: rng.randint(82, 95),
            25: 1 if rng.random() < reverb_chance else 0,
            26: rng.randint(0, 7),
            27: rng.randint(20, 70),
            28: 1 if bass else 0,
            29: rng.randint(gain_low, gain_high),
            30: rng.randint(8, 36),
            31: clamp(22 + bias // 3 + rng.randint(-8, 8), 0, 44),
            32: clamp(20 + rng.randint(-10, 10), 0, 40),
            33: rng.randint(82, 95),
        },
    }


def preset_document(series, number, title):
    p = preset_values(series, number, title)
    v = p["values"]
    header = [
        ("CVN_PRODUCT", PRODUCT_CODES[series]), ("CVN_VERSION", 9), ("CVN_ROUTING", UNSET),
        ("CVN_GLOBAL_LEVEL_IN", UNSET), ("CVN_GLOBAL_LEVEL_OUT", UNSET), ("CVN_NB_INST", 1),
        ("CVN_LINK_PAMP", UNSET), ("CVN_VER_SOFT_MAJ", PROGRAM_VERSION[0]),
        ("CVN_VER_SOFT_INT", PROGRAM_VERSION[1]), ("CVN_VER_SOFT_MIN", PROGRAM_VERSION[2]),
        ("CVN_VER_HARD_MAJ", FIRMWARE_VERSION[0]), ("CVN_VER_HARD_MIN", FIRMWARE_VERSION[1]),
        ("CVN_IS_ARCADE_PRESET", p["arcade"]),
    ]
    instance = [
        ("CVN_AMP_BYPASS", v[0]), ("CVN_AMP_MODEL", v[1]), ("CVN_AMP_GAIN", v[2]),
        ("CVN_AMP_PRESENCE", v[3]), ("CVN_AMP_DEPTH", v[4]), ("CVN_AMP_CHARACTER", v[5]),
        ("CVN_NOM_MESURE", p["cabinet"]), ("CVN_MODESIMU", v[7]), ("CVN_SIMU_BYPASS", v[6]),
        ("CVN_MIC", v[13]), ("CVN_DISTANCE", v[14]), ("CVN_CENTER", v[15]),
        ("CVN_FRONTBACK", 1 if v[16] == 0 else 0), ("CVN_EQ_BYPASS", v[17]), ("CVN_EQ_MODE", v[18]),
        ("CVN_EQ_F0", v[19]), ("CVN_EQ_F1", v[20]), ("CVN_EQ_F2", v[21]), ("CVN_EQ_F3", v[22]),
        ("CVN_EQ_F4", v[23]), ("CVN_REVERB_ON_OFF", v[25]), ("CVN_REVERB_ROOM", v[26]),
        ("CVN_REVERB_DRY_WET", v[27]), ("CVN_ARCADE_GUITARBASS", v[28]), ("CVN_ARCADE_POWERAMP", v[29]),
        ("CVN_ARCADE_DISTANCE", v[30]), ("CVN_ARCADE_TONE", v[31]), ("CVN_ARCADE_CONTOUR", v[32]),
        ("CVN_ARCADE_LEVEL", v[33]), ("CVN_LEVEL_OUT_L", nearest_level_index(v[24] - 95)),
        ("CVN_LEVEL_OUT_L_DB", v[24] - 95),
    ]
    nl = "\r\n"
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", "<CVN>"]
    lines += [f"  <{tag} value={quoteattr(str(value))}/>" for tag, value in header]
    lines += ["  <INSTANCES>", '    <INSTANCE ID="0">']
    lines += [f"      <{tag} value={quoteattr(str(value))}/>" for tag, value in instance]
    lines += ["    </INSTANCE>", "  </INSTANCES>", "</CVN>", ""]
    return nl.join(lines)


def main():
    OUT_DIR.mkdir(parents=True, exist_ok=True)
    for old in OUT_DIR.glob("*.cvn"):
        old.unlink()
    for series, number, title, stem in resource_names.factory_presets():
        (OUT_DIR / f"{stem}.cvn").write_bytes(preset_document(series, number, title).encode("utf-8"))
    print(f"wrote {len(resource_names.factory_presets())} presets to {OUT_DIR}")


if __name__ == "__main__":
    main()
