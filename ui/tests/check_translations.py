#!/usr/bin/python3
# Fails when a text passed to tr() in the display's sources is missing from a
# translation file, or a translation is empty.
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

src, translations = sys.argv[1], sys.argv[2]
used = set()
for path in glob.glob(os.path.join(src, "*.cpp")):
    text = open(path, encoding="utf-8").read()
    for literal in re.findall(r'\btr\("((?:[^"\\]|\\.)*)"\)', text):
        used.add(literal.encode().decode("unicode_escape"))
if not used:
    sys.exit("no tr() texts found")
files = sorted(glob.glob(os.path.join(translations, "UI_*.ts")))
if len(files) != 16:
    sys.exit("expected 16 translation files, found %d" % len(files))
failures = 0
for path in files:
    root = ET.parse(path).getroot()
    context = root.find("context")
    assert context.findtext("name") == "MainWindow", path
    have = {m.findtext("source"): (m.findtext("translation") or "") for m in context.findall("message")}
    for source in sorted(used):
        if not have.get(source, "").strip():
            print("%s: no translation of %r" % (os.path.basename(path), source))
            failures += 1
print("%d texts checked in %d files, %d missing" % (len(used), len(files), failures))
sys.exit(1 if failures else 0)
