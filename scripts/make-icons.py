#!/usr/bin/env python3
"""Draws the program's icon files in resources/icons from the two drawings here:
the scalable one (32-unit grid, for 32 px and up) and the 16 px pixel map, which
stays sharp in menus and task bars. Run after changing either; the outputs are
committed, so a build needs no SVG renderer.

Needs rsvg-convert (librsvg2-bin) and icotool (icoutils)."""
import os
import subprocess
import tempfile

ICONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")

# D frame, B title bar, L dialog face, W pointer, O the button, G where it was.
SMALL = """
................
DDDDDDDDDDDDDDDD
DBBBBBBBBBBBBBBD
DBBBBBBBBBBBLLBD
DLLLLLLLLLLLLLLD
DLDLLLLLLLLLLLLD
DLDDLLLLDDDDDDLD
DLDWDLLLDOOOODLD
DLDWWDLLDOOOODLD
DLDWWWDLDDDDDDLD
DLDWDDDLLLLLLLLD
DLDDLLLLOLLLLLLD
DLLLGGOLLLLLLLLD
DLLLGGLLLLLLLLLD
DDDDDDDDDDDDDDDD
................
"""
COLOURS = {"D": "#263238", "B": "#2f6fd6", "L": "#e8e4dc", "W": "#ffffff", "O": "#f2a900", "G": "#b5ae9f"}

SCALABLE_SIZES = (32, 48, 64, 128, 256)
SMALL_SIZES = (16, 22, 24)  # the pixel map, centred on the larger canvases


def small_svg(size):
    rows = [r for r in SMALL.strip("\n").split("\n")]
    assert len(rows) == 16 and all(len(r) == 16 for r in rows), "the pixel map is 16 x 16"
    pad = (size - 16) // 2
    cells = []
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c != ".":
                cells.append('<rect x="%d" y="%d" width="1" height="1" fill="%s"/>' % (x + pad, y + pad, COLOURS[c]))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" shape-rendering="crispEdges">%s</svg>'
            % (size, size, "".join(cells)))


def render(svg_path, size, png_path):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), svg_path, "-o", png_path], check=True)
    # No time or software chunks: the same drawing gives the same bytes.
    subprocess.run(["convert", png_path, "-strip", "-define", "png:exclude-chunks=date,time", png_path], check=True)


def main():
    scalable = os.path.join(ICONS, "jostl.svg")
    pngs = {}
    with tempfile.TemporaryDirectory() as tmp:
        for size in SMALL_SIZES:
            svg = os.path.join(tmp, "small-%d.svg" % size)
            with open(svg, "w") as f:
                f.write(small_svg(size))
            pngs[size] = os.path.join(ICONS, "jostl-%d.png" % size)
            render(svg, size, pngs[size])
        for size in SCALABLE_SIZES:
            pngs[size] = os.path.join(ICONS, "jostl-%d.png" % size)
            render(scalable, size, pngs[size])
    # The Windows icon: the sizes Explorer and the task bar pick from.
    subprocess.run(["icotool", "-c", "-o", os.path.join(ICONS, "jostl.ico")]
                   + [pngs[s] for s in (16, 24, 32, 48, 64)] + ["-r", pngs[256]], check=True)


if __name__ == "__main__":
    main()
