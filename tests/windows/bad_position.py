#!/usr/bin/env python3
"""Copies a drawing with one flaw on page 1, as hand-edited drawings have:
  position   the first event's PinX is a formula that is no number
  no-data    the first connector is named as an event (it has no Shape Data,
             so the drawing application refuses to write its number)
  big-ids    every shape with an odd ID gets 40,000 more, past what a 16-bit
             cell stream holds (its connections follow)
Usage: bad_position.py position|no-data|big-ids IN.vsdx OUT.vsdx"""
import re
import sys
import zipfile

mode, src, dst = sys.argv[1], sys.argv[2], sys.argv[3]


def first_shape(text, name):
    m = re.search(r"<Shape\b[^>]*NameU=['\"]" + name + r"[^>]*>", text)
    if not m:
        sys.exit("no shape named " + name + " on page 1")
    return m


def set_cell(text, start, cell, formula):
    pattern = re.compile(r"<Cell N=(['\"])" + cell + r"\1([^>]*?)(/?)>")
    c = pattern.search(text, start)
    if not c:
        sys.exit("no " + cell + " cell")
    attrs = re.sub(r"\sF=(['\"]).*?\1", "", c.group(2))
    new = "<Cell N='" + cell + "'" + attrs + " F='" + formula + "'" + c.group(3) + ">"
    return text[: c.start()] + new + text[c.end():]


def big_ids(text):
    def moved(n):
        n = int(n)
        return n + 40000 if n % 2 else n

    text = re.sub(r"(<Shape\b[^>]*?\bID=)(['\"])(\d+)\2",
                  lambda m: m.group(1) + m.group(2) + str(moved(m.group(3))) + m.group(2), text)
    return re.sub(r"\b(FromSheet|ToSheet)=(['\"])(\d+)\2",
                  lambda m: m.group(1) + "=" + m.group(2) + str(moved(m.group(3))) + m.group(2),
                  text)


def flaw(text):
    if mode == "big-ids":
        return big_ids(text)
    if mode == "position":
        return set_cell(text, first_shape(text, "Событие").end(), "PinX", "Width*0.5")
    m = first_shape(text, "Velmar Connector")
    head = m.group(0).replace("Velmar Connector", "Событие")
    text = text[: m.start()] + head + text[m.end():]
    text = set_cell(text, m.start(), "PinX", "7.5")
    return set_cell(text, m.start(), "PinY", "4.5")


with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == "visio/pages/page1.xml":
            data = flaw(data.decode("utf-8")).encode("utf-8")
        zout.writestr(item, data)
