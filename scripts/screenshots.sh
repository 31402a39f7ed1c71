#!/bin/sh
# Makes the README's pictures from the real programs: the main window as it
# opens on a virtual display, page 1 of a card sheet as the tool writes it
# to PDF, the sponsor window and a card with a sponsor's strip (a business
# invented for the picture), the tombola night's console on a laptop's
# screen of 1366x768 with the hall's board (and the phones' QR code) on a
# second screen, and the night on one 4:3 screen mirrored on a projector:
# the console, then the board shown over it, then a card checked at the
# console called forward from the board. The night runs under a window
# manager (openbox), as on a real desktop. Then the plan's details with a
# cash pot, the phones' page in headless Chromium on a phone-sized screen,
# the evening's window, its three tabs on a laptop's screen, and page 1 of
# each paper of a public evening sold and played with the tool. They land
# in docs/immagini/.
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
for package in xdotool x11-apps netpbm openbox; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" \
        || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$package" >/dev/null
done
./scripts/build-release.sh numerella numerella-tool numerella-tabellone numerella-sponsor tst_webpage \
    tst_eveningwindow tst_console >/dev/null

out=docs/immagini
mkdir -p "$out"
top=$(pwd)
work=$(mktemp -d)
cleanup() {
    [ -n "${program:-}" ] && kill "$program" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    [ -n "${night:-}" ] && kill "$night" 2>/dev/null
    [ -n "${windowManager:-}" ] && kill "$windowManager" 2>/dev/null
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

# Types numbers at whichever window has the keyboard, each with Enter. A
# key sent by xdotool can stay held in the server: each is let go at once.
typeNumbers() {
    for number in "$@"; do
        xdotool type --delay 40 "$number"
        xdotool key Return
        xdotool keyup Return
        sleep 0.1
    done
}

# Starts a virtual display of the given screens with openbox on it, then
# numerella-tabellone in the working folder with settings of its own.
startNight() {
    rm -f "$work/night"
    Xvfb -displayfd 3 "$@" -nolisten tcp 3>"$work/night" 2>/dev/null &
    xvfbNight=$!
    while [ ! -s "$work/night" ]; do sleep 0.1; done
    export DISPLAY=":$(cat "$work/night")"
    openbox >/dev/null 2>&1 &
    windowManager=$!
    sleep 1
    export XDG_CONFIG_HOME="$work/config-$xvfbNight"
    # The classic smorfia under the last number; no voice on a virtual display.
    mkdir -p "$XDG_CONFIG_HOME/Numerella"
    printf '[voce]\nattiva=false\nsmorfia=classica\n' >"$XDG_CONFIG_HOME/Numerella/numerella-tabellone.conf"
    (cd "$work" && exec "$top/build/release/src/numerella-tabellone" ${nightOptions:-}) 2>/dev/null &
    night=$!
    xdotool search --sync --onlyvisible --name "^Console dell'estrazione" >/dev/null
    sleep 1
}

stopNight() {
    kill "$night" "$windowManager" "$xvfbNight"
    wait "$night" "$windowManager" "$xvfbNight" 2>/dev/null || true
    night=
    windowManager=
    xvfbNight=
    rm -f "$work"/*.tombola
}

numbers="47 5 12 83 21 60 9 34 71 88 3 56 18 27 66 40 75 1 52 90"

# The console on a laptop's screen, the hall's board full-screen on a
# second one with the phones' page open, after the first numbers of a game
# typed at the console.
nightOptions="--web :18080"
startNight -screen 0 1366x768x24 -screen 1 1280x720x24
nightOptions=
typeNumbers $numbers
sleep 1
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/tabellone-console.png"
xwd -root -display "$DISPLAY.1" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/tabellone-sala.png"
stopNight

# One screen of 1024x768 mirrored on the projector: the console with its
# copy of the hall's board, then the board over it ("Mostra il tabellone",
# Alt+M) and a number typed there.
startNight -screen 0 1024x768x24
typeNumbers $numbers
sleep 1
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/tabellone-uno-schermo-console.png"
xdotool key alt+m
xdotool keyup alt m
sleep 1
typeNumbers 33
sleep 1
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/tabellone-uno-schermo-sala.png"
# A player shouts: Alt+C on the board brings the console forward at the
# card's field, and the card that won the last prize is checked there.
card=$(cd "$work" && "$tool" vincitori --estratti "$(echo $numbers 33 | tr ' ' ',')" \
    --piano "ambo, terno, quaterna, cinquina, tombola" | sed -n 's/^  cartella \([0-9]*\),.*/\1/p' | tail -n 1)
xdotool key alt+c
xdotool keyup alt c
sleep 1
typeNumbers "$card"
sleep 1
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/tabellone-uno-schermo-verifica.png"
stopNight

# The plan's details with a cash pot split among the prizes, as its test
# leaves them.
NUMERELLA_SCREENSHOTS="$top/$out" QT_QPA_PLATFORM=offscreen \
    "$top/build/release/tests/tst_console" planDialogFitsALaptop >/dev/null

# The phones' page, 390x844, as the browser test leaves it: a game under
# way, a card added by its player, a prize it won.
NUMERELLA_SCREENSHOT="$top/$out/telefono.png" QT_QPA_PLATFORM=offscreen \
    "$top/build/release/tests/tst_webpage" >/dev/null

# The evening's window at 1366x728 (a laptop's screen less its task bar),
# as its test leaves it: sales by four sellers, two games under way, the
# notice's prizes.
NUMERELLA_SCREENSHOTS="$top/$out" QT_QPA_PLATFORM=offscreen \
    "$top/build/release/tests/tst_eveningwindow" fitsALaptopScreen >/dev/null

# A public evening scripted with the tool: sold by two sellers with a
# return, announced, closed, two games played; page 1 of each paper at 72
# dots per inch, so that a millimetre of paper is 2.83 pixels.
firstPlan="2 ambo spareggio, 2 terno, 3 cinquina spareggio, tombola"
firstPrizes="ambo: Cesto natalizio (25 euro); terno: Buono spesa (30 euro); cinquina: Cena per due (50 euro); tombola: Televisore 32 pollici (300 euro)"
secondPlan="3 ambo spareggio, 2 tombola"
secondPrizes="ambo: Bottiglia di vino (10 euro); tombola: Bicicletta (150 euro)"
(
    cd "$work"
    "$tool" serata crea serata.tombola --store Data.prm --stampate 1-600 --prezzo 2,00 --tagli "3=5,00; 6=9,00" \
        --titolo "Tombola di San Rocco" --organizzatore "Parrocchia di San Rocco" \
        --luogo "Salone dell'oratorio, via Roma 1" --date "sabato 12 dicembre 2026, ore 21" \
        --prefettura "Prot. 123/2026" --comune "Prot. 45/2026" --funzionario "Mario Rossi"
    "$tool" serata vendi serata.tombola --venditore "Anna Bianchi" --cartelle 1-300
    "$tool" serata vendi serata.tombola --venditore "Bruno Verdi" --cartelle 301-500
    "$tool" serata rendi serata.tombola --venditore "Anna Bianchi" --cartelle 281-300
    "$tool" serata avviso serata.tombola --pdf avviso.pdf --piano "$firstPlan" --premi "$firstPrizes" \
        --piano "$secondPlan" --premi "$secondPrizes"
    "$tool" serata chiudi serata.tombola
    "$tool" serata gioca serata.tombola --piano "$firstPlan" --premi "$firstPrizes" \
        --estratti 47,5,12,83,21,60,9,34,71,88,3,56,18,27,66,40,75,1,52,90,33,14,68,25,79,7,44,61,86,30,11,58,72,2,49,37,84,16,63,29,77,8,54,20,70,41,65,35,89,13,51,24,82,6,46,73,19,57,38,80,10,64,28,87,43,23,69,4,55,31,76,15,50,39,85,26,62,17,48,81,36,67,22,59,45,78,32,74,42,53
    "$tool" serata gioca serata.tombola --piano "$secondPlan" --premi "$secondPrizes" \
        --estratti 12,77,3,45,68,21,90,34,56,8,61,29,83,17,40,72,5,50,26,88,39,64,11,79,47,2,58,31,85,19,66,43,74,9,52,27,81,14,69,36,87,23,60,4,48,71,30,55,16,89,41,63,7,33,76,20,57,84,25,46,70,1,38,80,13,65,28,51,86,10,44,73,35,59,18,82,49,6,67,24,53,78,32,62,15,42,75,22,54,37
    "$tool" serata vendite serata.tombola --pdf vendite.pdf
    "$tool" serata ricevute serata.tombola --pdf ricevute.pdf
    "$tool" serata verbale serata.tombola --pdf verbale.pdf
) >/dev/null 2>&1
for paper in avviso vendite ricevute; do
    pdftoppm -png -r 72 -f 1 -l 1 -singlefile "$work/$paper.pdf" "$out/$paper-pagina-1"
done
pdftoppm -png -r 72 -f 1 -l 1 -singlefile "$work/verbale.pdf" "$out/verbale-serata-pagina-1"

echo "$out/finestra-principale.png"
echo "$out/cartelle-pagina-1.png"
echo "$out/sponsor-finestra.png"
echo "$out/cartella-sponsor.png"
echo "$out/tabellone-piano.png"
echo "$out/tabellone-console.png"
echo "$out/tabellone-sala.png"
echo "$out/tabellone-uno-schermo-console.png"
echo "$out/tabellone-uno-schermo-sala.png"
echo "$out/tabellone-uno-schermo-verifica.png"
echo "$out/telefono.png"
echo "$out/serata-dati.png"
echo "$out/serata-vendite.png"
echo "$out/serata-partite.png"
echo "$out/avviso-pagina-1.png"
echo "$out/vendite-pagina-1.png"
echo "$out/ricevute-pagina-1.png"
echo "$out/verbale-serata-pagina-1.png"
