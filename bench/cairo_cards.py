#!/usr/bin/python3
"""The yardstick for the card sheet's PDF: the same sheet drawn by a plain
Cairo program, as a report tool without an exporter of its own would draw it.

Five cards to an A4 page, each with its frame, 27 bordered cells with the
numbers, the advert strip with its sponsor's logo and texts and the rounded
box with the card number and series, and the footer with the date and
"Pagina N di M". Geometry in thousandths of a millimetre, as the sheet's
layout gives it. The sponsors are those of sponsor.json beside the store
(PNG logos), given to cards by the same rule: ranges first, then the shares
spread evenly over a cycle.

Usage: cairo_cards.py STORE OUT.pdf [COUNT]
"""

import datetime
import json
import math
import os
import sqlite3
import sys

import cairo

PT_PER_MM = 72 / 25.4
MARGIN_UM = 3810
BAND_UM = 55563
FOOTER_UM = 8731
PAGE_W_UM, PAGE_H_UM = 210000, 297000
CARDS_PER_PAGE = 5
SCREEN_PX_UM = 25400 / 96
COLUMNS_UM = [4498, 20638, 36777, 52917, 69321, 85725, 102129, 118534, 134938]
ROWS_UM = [1524, 15081, 28310]
CELL_W_UM = 15240
TALL, LOW = 12446, 12404
CELL_H_UM = [
    [TALL, LOW, LOW, TALL, LOW, TALL, TALL, LOW, LOW],
    [LOW, TALL, LOW, LOW, TALL, LOW, LOW, TALL, TALL],
    [TALL, LOW, TALL, LOW, LOW, LOW, TALL, TALL, LOW],
]


def mm(um):
    return um / 1000 * PT_PER_MM


def font(ctx, family, size_pt, bold=False, italic=False):
    ctx.select_font_face(family,
                         cairo.FONT_SLANT_ITALIC if italic else cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size_pt)


def outline(ctx, x, y, w, h, width):
    ctx.set_line_width(width)
    half = width / 2
    ctx.rectangle(x + half, y + half, w - width, h - width)
    ctx.stroke()


def text(ctx, x, y, w, h, value, center=True):
    extents = ctx.text_extents(value)
    ascent = ctx.font_extents()[0]
    left = x + (w - extents.x_advance) / 2 if center else x
    ctx.move_to(left, y + ascent)
    ctx.show_text(value)


def sponsors_of(store):
    """The sponsors beside the store, with their logos and ranges, and the
    shares' cycle (the smooth weighted round robin)."""
    folder = os.path.dirname(os.path.abspath(store))
    with open(os.path.join(folder, "sponsor.json"), encoding="utf-8") as file:
        listed = json.load(file)["sponsor"]
    sponsors = []
    for entry in listed:
        ranges = []
        for part in filter(None, (p.strip() for p in entry.get("cartelle", "").split(","))):
            first, _, last = part.partition("-")
            ranges.append((int(first), int(last or first)))
        sponsors.append({
            "logo": cairo.ImageSurface.create_from_png(os.path.join(folder, entry["logo"])),
            "lines": (entry.get("attivita", ""), entry.get("contatti", ""), entry.get("sito", "")),
            "ranges": ranges,
            "share": entry.get("quota", 0),
        })
    divisor = 0
    for sponsor in sponsors:
        divisor = math.gcd(divisor, sponsor["share"])
    cycle = []
    if divisor:
        weights = [s["share"] // divisor for s in sponsors]
        current = [0] * len(weights)
        for _ in range(sum(weights)):
            current = [c + w for c, w in zip(current, weights)]
            best = max(range(len(current)), key=lambda i: (current[i], -i))
            current[best] -= sum(weights)
            cycle.append(best)
    return sponsors, cycle


def sponsor_for(card_number, sponsors, cycle):
    for index, sponsor in enumerate(sponsors):
        if any(first <= card_number <= last for first, last in sponsor["ranges"]):
            return sponsors[index]
    return sponsors[cycle[(card_number - 1) % len(cycle)]]


def card(ctx, top, row, sponsor, series):
    left = mm(MARGIN_UM)
    ctx.set_source_rgb(0, 0, 0)
    outline(ctx, left + mm(3704), top + mm(529), mm(148167), mm(41010), mm(SCREEN_PX_UM))
    for campo in range(1, 28):
        r, c = (campo - 1) // 9, (campo - 1) % 9
        x, y = left + mm(COLUMNS_UM[c]), top + mm(ROWS_UM[r])
        w, h = mm(CELL_W_UM), mm(CELL_H_UM[r][c])
        border = 0.5 if campo == 2 else 1.0
        outline(ctx, x, y, w, h, border)
        value = row[campo]
        if value:
            font(ctx, "Inter Black", 25)
            text(ctx, x, y + border, w, h, str(value))
    # The advert strip, white over the frame.
    strip = (left + mm(3704), top + mm(41804), mm(148167), mm(12171))
    ctx.set_source_rgb(1, 1, 1)
    ctx.rectangle(*strip)
    ctx.fill()
    ctx.set_source_rgb(0, 0, 0)
    outline(ctx, *strip, mm(SCREEN_PX_UM))
    picture = sponsor["logo"]
    scale = min(mm(39688) / picture.get_width(), mm(9790) / picture.get_height())
    ctx.save()
    ctx.translate(left + mm(5292) + (mm(39688) - picture.get_width() * scale) / 2,
                  top + mm(42863) + (mm(9790) - picture.get_height() * scale) / 2)
    ctx.scale(scale, scale)
    ctx.set_source_surface(picture, 0, 0)
    ctx.paint()
    ctx.restore()
    x, y, w, h = left + mm(124884), top + mm(42863), mm(24871), mm(10054)
    radius = 6 * mm(SCREEN_PX_UM)
    ctx.new_sub_path()
    ctx.arc(x + w - radius, y + radius, radius, -1.5708, 0)
    ctx.arc(x + w - radius, y + h - radius, radius, 0, 1.5708)
    ctx.arc(x + radius, y + h - radius, radius, 1.5708, 3.1416)
    ctx.arc(x + radius, y + radius, radius, 3.1416, 4.7124)
    ctx.close_path()
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill_preserve()
    ctx.set_source_rgb(0, 0, 0)
    ctx.set_line_width(mm(SCREEN_PX_UM))
    ctx.stroke()
    font(ctx, "DejaVu Sans Condensed", 8)
    text(ctx, left + mm(127614), top + mm(43921), mm(9356), mm(3429), "Cartella")
    font(ctx, "Liberation Mono", 10, bold=True)
    text(ctx, left + mm(126471), top + mm(47890), mm(11113), mm(3895), str(row[0]))
    business, contact, web = sponsor["lines"]
    font(ctx, "DejaVu Sans Condensed", 10, bold=True)
    text(ctx, left + mm(56621), top + mm(43392), mm(54504), mm(4763), business)
    font(ctx, "DejaVu Sans Condensed", 8, bold=True)
    text(ctx, left + mm(56621), top + mm(48948), mm(25135), mm(3440), contact)
    text(ctx, left + mm(86482), top + mm(48948), mm(24680), mm(3429), web)
    ctx.rectangle(left + mm(86482), top + mm(48948) + mm(3000), ctx.text_extents(web).x_advance, 0.5)
    ctx.fill()
    font(ctx, "Liberation Mono", 18, bold=True)
    text(ctx, left + mm(139955), top + mm(44186), mm(7959), mm(7408), series)


def main():
    store, out = sys.argv[1:3]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 6000
    sponsors, cycle = sponsors_of(store)
    rows = sqlite3.connect(store).execute(
        "SELECT ID, " + ", ".join(f"Campo{i}" for i in range(1, 28))
        + f" FROM Cartelle ORDER BY ID LIMIT {count}").fetchall()
    surface = cairo.PDFSurface(out, mm(PAGE_W_UM), mm(PAGE_H_UM))
    ctx = cairo.Context(surface)
    pages = (len(rows) + CARDS_PER_PAGE - 1) // CARDS_PER_PAGE
    printed = datetime.datetime.now().strftime("%d/%m/%y %H:%M:%S")
    for page in range(pages):
        for slot, row in enumerate(rows[page * CARDS_PER_PAGE:(page + 1) * CARDS_PER_PAGE]):
            card(ctx, mm(MARGIN_UM + slot * BAND_UM), row, sponsor_for(row[0], sponsors, cycle), "A")
        footer = mm(PAGE_H_UM - MARGIN_UM - FOOTER_UM)
        ctx.set_source_rgb(0.2, 0.2, 0.2)
        font(ctx, "Cabin", 10, italic=True)
        left = mm(MARGIN_UM)
        text(ctx, left + mm(4233), footer + mm(1852), 0, 0, "Stampato il ", center=False)
        text(ctx, left + mm(25135), footer + mm(1852), 0, 0, printed, center=False)
        text(ctx, left + mm(130704), footer + mm(1852), 0, 0,
             f"Pagina {page + 1} di {pages}", center=False)
        ctx.show_page()
    surface.finish()


if __name__ == "__main__":
    main()
