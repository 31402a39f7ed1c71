#!/usr/bin/python3
"""Times the card sheet's PDF for 6000 cards against the Cairo drawing of the
same sheet (cairo_cards.py), side by side in one run, and prints the figures
next to their targets. A missed target is reported, never turned into a
failure.

  - writing, with three sponsors' strips in rotation (ranges and shares):
    the whole `numerella-tool cards --count 6000` process against the
    whole Cairo script, as a ratio (target: at most 1/10)
  - Ghostscript pdfwrite, which print filters run on every job, on either
    file, as a ratio (target: ours no slower), and nullpage (display)
  - our file's size (target: under 2 MB) and the tool's peak memory
    (target: under 40 MB)

Usage: bench_pdf.py [BUILD_FOLDER]   (holds tools/numerella-tool)
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CARDS = 6000
RUNS = 3


def run(command, cwd):
    """Runs a command to its end; returns seconds and peak memory in MB."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    errors = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(command)}\n{errors}")
    return seconds, usage.ru_maxrss / 1000


def write_sponsors(folder):
    """Three sponsors with logos of their own colours beside the store: one
    on card ranges, two sharing the other cards two to one."""
    import cairo
    for name, colour in (("bar", (0.8, 0.2, 0.1)), ("ferramenta", (0.1, 0.4, 0.1)), ("fiori", (0.9, 0.6, 0.0))):
        surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 400, 100)
        ctx = cairo.Context(surface)
        ctx.set_source_rgb(*colour)
        ctx.arc(50, 50, 45, 0, 6.2832)
        ctx.fill()
        ctx.rectangle(110, 30, 280, 40)
        ctx.fill()
        surface.write_to_png(os.path.join(folder, name + ".png"))
    sponsors = {"sponsor": [
        {"nome": "Bar", "logo": "bar.png", "attivita": "Bar Centrale", "contatti": "Tel. 0123 111",
         "sito": "bar.example", "cartelle": "1-500, 3001-3500"},
        {"nome": "Ferramenta", "logo": "ferramenta.png", "attivita": "Ferramenta Rossi",
         "contatti": "Via Roma 3", "sito": "", "quota": 2},
        {"nome": "Fiori", "logo": "fiori.png", "attivita": "Fiori Bianchi", "contatti": "",
         "sito": "fiori.example", "quota": 1},
    ]}
    with open(os.path.join(folder, "sponsor.json"), "w", encoding="utf-8") as file:
        json.dump(sponsors, file)


def median(command, cwd, runs=RUNS):
    results = [run(command, cwd) for _ in range(runs)]
    return statistics.median(r[0] for r in results), max(r[1] for r in results)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "release"))
    tool = os.path.join(build, "tools", "numerella-tool")
    with tempfile.TemporaryDirectory() as folder:
        os.environ["QT_QPA_PLATFORM"] = "offscreen"
        run([tool, "store", "--cards", str(CARDS), "--seed", "1", "Data.prm"], folder)
        write_sponsors(folder)

        ours_s, ours_mb = median([tool, "cards", "--count", str(CARDS), "--force", "--pdf", "ours.pdf"], folder)
        cairo_s, _ = median(["/usr/bin/python3", os.path.join(HERE, "cairo_cards.py"), "Data.prm",
                             "cairo.pdf", str(CARDS)], folder)
        ours_size = os.path.getsize(os.path.join(folder, "ours.pdf")) / 1e6
        cairo_size = os.path.getsize(os.path.join(folder, "cairo.pdf")) / 1e6

        gs = {}
        for device in ("pdfwrite", "nullpage"):
            for name in ("ours", "cairo"):
                gs[device, name], _ = median(["gs", "-q", "-dNOPAUSE", "-dBATCH", f"-sDEVICE={device}",
                                              "-o", "/dev/null", f"{name}.pdf"], folder, runs=1)

    rows = [
        ("writing 6000 cards, ours", f"{ours_s:.2f} s", ""),
        ("writing 6000 cards, Cairo", f"{cairo_s:.2f} s", ""),
        ("writing, ours / Cairo", f"{ours_s / cairo_s:.3f}", "<= 0.1"),
        ("pdfwrite, ours", f"{gs['pdfwrite', 'ours']:.2f} s", ""),
        ("pdfwrite, Cairo", f"{gs['pdfwrite', 'cairo']:.2f} s", ""),
        ("pdfwrite, ours / Cairo", f"{gs['pdfwrite', 'ours'] / gs['pdfwrite', 'cairo']:.3f}", "<= 1"),
        ("nullpage, ours", f"{gs['nullpage', 'ours']:.2f} s", ""),
        ("nullpage, Cairo", f"{gs['nullpage', 'cairo']:.2f} s", ""),
        ("nullpage, ours / Cairo", f"{gs['nullpage', 'ours'] / gs['nullpage', 'cairo']:.3f}", ""),
        ("file size, ours (Cairo's)", f"{ours_size:.2f} MB ({cairo_size:.2f})", "< 2"),
        ("peak memory, numerella-tool", f"{ours_mb:.1f} MB", "< 40"),
    ]
    met = {
        "writing, ours / Cairo": ours_s / cairo_s <= 0.1,
        "pdfwrite, ours / Cairo": gs["pdfwrite", "ours"] <= gs["pdfwrite", "cairo"],
        "file size, ours (Cairo's)": ours_size < 2,
        "peak memory, numerella-tool": ours_mb < 40,
    }
    print(f"\n{'figure':<34} {'value':>18} {'target':>8}  met")
    for name, value, target in rows:
        mark = ("yes" if met[name] else "no") if name in met else ""
        print(f"{name:<34} {value:>18} {target:>8}  {mark}")


if __name__ == "__main__":
    main()
