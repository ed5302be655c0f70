#!/usr/bin/python3
# One-off: turn the weight-300 web font of @fontsource/muli (npm) into the
# TTF the display registers, under the family name the display asks for.
# Usage: convert_muli.py path/to/muli-latin-ext-300-normal.woff Muli-Light.ttf
import sys
from fontTools.ttLib import TTFont

FAMILY = "MuliLight"

font = TTFont(sys.argv[1])
font.flavor = None
names = font["name"]
for record in list(names.names):
    if record.nameID in (16, 17):
        names.removeNames(nameID=record.nameID)
for nameID, text in ((1, FAMILY), (2, "Regular"), (4, FAMILY), (6, "MuliLight-Regular")):
    names.setName(text, nameID, 3, 1, 0x409)
    names.setName(text, nameID, 1, 0, 0)
font.save(sys.argv[2])
