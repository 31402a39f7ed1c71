#!/bin/sh
# Makes the README's pictures from the real programs: the main window as it
# opens on a virtual display, page 1 of a card sheet as the tool writes it
# to PDF, the sponsor window and a card with a sponsor's strip (a business
# invented for the picture), and the tombola night's console and hall's
# board on a virtual display of two screens. They land in docs/immagini/.
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
for package in xdotool x11-apps netpbm; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" \
        || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$package" >/dev/null
done
./scripts/build-release.sh numerella numerella-tool numerella-tabellone numerella-sponsor >/dev/null

out=docs/immagini
mkdir -p "$out"
top=$(pwd)
work=$(mktemp -d)
cleanup() {
    [ -n "${program:-}" ] && kill "$program" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    [ -n "${night:-}" ] && kill "$night" 2>/dev/null
    [ -n "${xvfbNight:-}" ] && kill "$xvfbNight" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

tool="$top/build/release/tools/numerella-tool"
(cd "$work" && "$tool" store --cards 6000 --seed 90 Data.prm >/dev/null)

# Page 1 of the card sheet, at 72 dots per inch.
(cd "$work" && "$tool" cards --count 5 --series A --pdf cartelle.pdf)
pdftoppm -png -r 72 -f 1 -l 1 -singlefile "$work/cartelle.pdf" "$out/cartelle-pagina-1"

# The main window, on a display of its own.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
(cd "$work" && exec "$top/build/release/src/numerella") 2>/dev/null &
program=$!
window=$(xdotool search --sync --onlyvisible --name '^Numerella$' | head -n 1)
sleep 1   # let it paint
xwd -id "$window" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/finestra-principale.png"

kill "$program"
program=

# An example sponsor, invented for the pictures: a bakery of no real town,
# with a logo drawn here.
/usr/bin/python3 - "$work/esempio.png" <<'PYTHON'
import math
import sys

import cairo

surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 480, 120)
ctx = cairo.Context(surface)
ctx.set_source_rgb(0.55, 0.30, 0.10)
ctx.save()
ctx.translate(60, 60)
ctx.scale(1.5, 1)
ctx.arc(0, 0, 34, 0, 2 * math.pi)
ctx.restore()
ctx.fill()
ctx.set_source_rgb(0.95, 0.80, 0.50)
ctx.set_line_width(5)
for x in (38, 58, 78):
    ctx.move_to(x, 42)
    ctx.line_to(x + 10, 78)
    ctx.stroke()
ctx.set_source_rgb(0.55, 0.30, 0.10)
ctx.select_font_face("DejaVu Serif", cairo.FONT_SLANT_ITALIC, cairo.FONT_WEIGHT_BOLD)
ctx.set_font_size(44)
ctx.move_to(130, 62)
ctx.show_text("Forno")
ctx.set_font_size(26)
ctx.move_to(132, 96)
ctx.show_text("di Esempio")
surface.write_to_png(sys.argv[1])
PYTHON
cat >"$work/sponsor.json" <<'JSON'
{"sponsor": [
 {"nome": "Forno di Esempio", "logo": "esempio.png", "attivita": "Forno di Esempio dal 1990",
  "contatti": "Tel. 0000 000000", "sito": "forno.example", "quota": 1}
]}
JSON
(cd "$work" && "$tool" cards --da 1 --a 1 --series A --pdf sponsor.pdf)
# The first card, at 150 dots per inch: the band from the margin, frame included.
pdftoppm -png -r 150 -f 1 -l 1 -x 40 -y 22 -W 886 -H 322 -singlefile "$work/sponsor.pdf" "$out/cartella-sponsor"

(cd "$work" && exec "$top/build/release/src/numerella-sponsor") 2>/dev/null &
program=$!
window=$(xdotool search --sync --onlyvisible --name '^Sponsor delle cartelle' | head -n 1)
sleep 1   # let it paint
xwd -id "$window" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/sponsor-finestra.png"
kill "$program"
program=
rm "$work/sponsor.json"

# The night: the console on a laptop's screen, the hall's board full-screen
# on a second one, after the first numbers of a game typed at the console.
Xvfb -displayfd 3 -screen 0 1440x900x24 -screen 1 1280x720x24 -nolisten tcp 3>"$work/night" 2>/dev/null &
xvfbNight=$!
while [ ! -s "$work/night" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$work/night")"
export XDG_CONFIG_HOME="$work/config"
(cd "$work" && exec "$top/build/release/src/numerella-tabellone") 2>/dev/null &
night=$!
console=$(xdotool search --sync --onlyvisible --name "^Console dell'estrazione" | head -n 1)
xdotool windowsize --sync "$console" 1440 820
xdotool windowfocus --sync "$console"
for number in 47 5 12 83 21 60 9 34 71 88 3 56 18 27 66 40 75 1 52 90; do
    xdotool type --delay 40 "$number"
    xdotool key Return
    sleep 0.1
done
sleep 1
xwd -id "$console" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/tabellone-console.png"
xwd -root -display "$DISPLAY.1" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/tabellone-sala.png"

echo "$out/finestra-principale.png"
echo "$out/cartelle-pagina-1.png"
echo "$out/sponsor-finestra.png"
echo "$out/cartella-sponsor.png"
echo "$out/tabellone-console.png"
echo "$out/tabellone-sala.png"
