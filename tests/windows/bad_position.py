#!/usr/bin/env python3
"""Copies a drawing, giving its first event on page 1 a position formula that
is no number ("Width*0.5"), as a planner's hand-edited shape may have."""
import re
import sys
import zipfile

src, dst = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == "visio/pages/page1.xml":
            text = data.decode("utf-8")
            m = re.search(r"<Shape\b[^>]*NameU=['\"]Событие[^>]*>", text)
            if not m:
                sys.exit("no event on page 1")
            cell = re.compile(r"<Cell N=(['\"])PinX\1([^>]*?)(/?)>")
            c = cell.search(text, m.end())
            if not c:
                sys.exit("no PinX cell on the first event")
            attrs = re.sub(r"\sF=(['\"]).*?\1", "", c.group(2))
            new = "<Cell N='PinX'" + attrs + " F='Width*0.5'" + c.group(3) + ">"
            text = text[: c.start()] + new + text[c.end():]
            data = text.encode("utf-8")
        zout.writestr(item, data)
