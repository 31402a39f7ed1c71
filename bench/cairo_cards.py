#!/usr/bin/python3
"""The yardstick for the card sheet's PDF: the same sheet drawn by a plain
Cairo program, as a report tool without an exporter of its own would draw it.

Five cards to an A4 page, each with its frame, 27 bordered cells with the
numbers, the advert strip with the picture, the texts and the rounded box
with the card number and series, and the footer with the date and
"Pagina N di M". Geometry in thousandths of a millimetre, as the sheet's
layout gives it.

Usage: cairo_cards.py STORE PICTURE OUT.pdf [COUNT]
"""

import datetime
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


def card(ctx, top, row, picture, series):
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
    ctx.save()
    ctx.translate(left + mm(5292), top + mm(42863))
    ctx.scale(mm(39688) / picture.get_width(), mm(9790) / picture.get_height())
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
    font(ctx, "DejaVu Sans Condensed", 10, bold=True)
    text(ctx, left + mm(56621), top + mm(43392), mm(54504), mm(4763), "Forno Girasole dal 1968")
    font(ctx, "DejaVu Sans Condensed", 8, bold=True)
    text(ctx, left + mm(56621), top + mm(48948), mm(25135), mm(3440), "Tel. 0123 456789")
    text(ctx, left + mm(86482), top + mm(48948), mm(24680), mm(3429), "girasole.example")
    ctx.rectangle(left + mm(86482), top + mm(48948) + mm(3000), ctx.text_extents("girasole.example").x_advance, 0.5)
    ctx.fill()
    font(ctx, "Liberation Mono", 18, bold=True)
    text(ctx, left + mm(139955), top + mm(44186), mm(7959), mm(7408), series)


def main():
    store, picture_file, out = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 6000
    rows = sqlite3.connect(store).execute(
        "SELECT ID, " + ", ".join(f"Campo{i}" for i in range(1, 28))
        + f" FROM Cartelle ORDER BY ID LIMIT {count}").fetchall()
    picture = cairo.ImageSurface.create_from_png(picture_file)
    surface = cairo.PDFSurface(out, mm(PAGE_W_UM), mm(PAGE_H_UM))
    ctx = cairo.Context(surface)
    pages = (len(rows) + CARDS_PER_PAGE - 1) // CARDS_PER_PAGE
    printed = datetime.datetime.now().strftime("%d/%m/%y %H:%M:%S")
    for page in range(pages):
        for slot, row in enumerate(rows[page * CARDS_PER_PAGE:(page + 1) * CARDS_PER_PAGE]):
            card(ctx, mm(MARGIN_UM + slot * BAND_UM), row, picture, "A")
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
