"""The program's embedded resource names, in the order the program lists them.

The factory preset list of the controller walks this order, so it is part of
the product: the start-up picture first, then the factory presets series by
series in number order, then the other pictures and the typefaces.
"""

from pathlib import Path

VANTA_TITLES = (
    ["CLEAN_BALLADE", "CLEAN_COUNTRY_RHYTHM", "CLEAN_FUNK", "CLEAN_REGGAE", "CLEAN_1",
     "CRUNCH_BRITPOP_RHYTHM", "CRUNCH_STADIUM", "CRUNCH_SIGNATURE", "CRUNCH_BOOGIE_LEAD", "CRUNCH_1",
     "LEAD_PROG_ARP", "LEAD_METAL_RIFF", "LEAD_DJENT", "LEAD_GUITAR_HERO", "LEAD_1",
     "MODERN_BASS", "DIRTY_BASS", "MIX_BASS", "FUZZ_BASS", "BASS_1", "WELCOME"]
    + [f"CLEAN_{i}" for i in range(2, 6)]
    + [f"CRUNCH_{i}" for i in range(2, 6)]
    + [f"LEAD_{i}" for i in range(2, 6)]
    + [f"METAL_{i}" for i in range(1, 4)]
    + ["HI_TENSION"]
    + [f"VINTAGE_{i}" for i in range(1, 6)]
    + [f"BASS_{i}" for i in range(2, 6)]
    + ["BASSTORTION", "BASS_BIGBOX", "PERCUBASS", "BASSTEXTURE", "BASS_VSHAPE", "DESTROY", "KEYS_TINE"]
    + [f"SLAP_{i}" for i in range(1, 6)]
    + ["SLAP_VSHAPE"]
    + [f"SMOOTH_{i}" for i in range(1, 6)]
)

ORREL_TITLES = (
    ["WELCOME"]
    + [f"CLEAN_{i}" for i in range(1, 6)]
    + [f"CRUNCH_{i}" for i in range(1, 6)]
    + [f"LEAD_{i}" for i in range(1, 6)]
    + ["CALIFMETAL"]
    + [f"METAL_{i}" for i in range(1, 4)]
    + ["HI_TENSION"]
    + [f"VINTAGE_{i}" for i in range(1, 6)]
    + [f"BASS_{i}" for i in range(1, 6)]
    + ["BASSTORTION", "BASS_BIGBOX", "PERCUBASS", "BASS_SMASH", "BASSTEXTURE", "BASS_VSHAPE", "DESTROY", "KEYS_TINE"]
    + [f"SLAP_{i}" for i in range(1, 6)]
    + ["SLAP_LOW", "SLAP_VSHAPE"]
    + [f"SMOOTH_{i}" for i in range(1, 6)]
)

assert len(VANTA_TITLES) == 64
assert len(ORREL_TITLES) == 51

TYPEFACES = ["ericssontf"] + [f"futura_std_medium_{i}" for i in range(4)]
FIRST_PICTURE = "backgroundkr404_normal2_png"


def number_text(number, always_two_digits):
    return f"{number:02d}" if always_two_digits or number < 100 else str(number)


def factory_presets():
    """(series, number, title, file stem) of every factory preset, in list order."""
    presets = []
    for series in ("VANTA", "DXR"):
        for number in range(1, 129):
            title = VANTA_TITLES[(number - 1) % 64]
            presets.append((series, number, title, f"{series}_{number_text(number, False)}_{title}"))
    for number, title in enumerate(ORREL_TITLES):
        presets.append(("ORREL", number, title, f"ORREL_{number_text(number, True)}_{title}"))
    return presets


def picture_names():
    """The 445 picture resource names, alphabetical as the program lists them."""
    path = Path(__file__).with_name("image-names.txt")
    return [line.strip() for line in path.read_text().splitlines() if line.strip()]


def all_names():
    pictures = picture_names()
    names = [FIRST_PICTURE]
    names += [stem + "_cvn" for (_, _, _, stem) in factory_presets()]
    names += [p for p in pictures if p != FIRST_PICTURE]
    names += TYPEFACES
    assert len(names) == 757 and len(set(names)) == 757
    return names
