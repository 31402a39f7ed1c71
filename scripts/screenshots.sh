#!/bin/sh
# Makes the README's pictures from the real programs: the main window as it
# opens on a virtual display, page 1 of a card sheet as the tool writes it
# to PDF, the tombola night's console and hall's board on a virtual
# display of two screens, and the phones' page in headless Chromium on a
# phone-sized screen. They land in docs/immagini/.
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
for package in xdotool x11-apps netpbm; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" \
        || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$package" >/dev/null
done
./scripts/build-release.sh numerella numerella-tool numerella-tabellone tst_webpage >/dev/null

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

# The phones' page, 390x844, as the browser test leaves it: a game under
# way, a card added by its player, a prize it won.
NUMERELLA_SCREENSHOT="$top/$out/telefono.png" QT_QPA_PLATFORM=offscreen \
    "$top/build/release/tests/tst_webpage" >/dev/null

echo "$out/finestra-principale.png"
echo "$out/cartelle-pagina-1.png"
echo "$out/tabellone-console.png"
echo "$out/tabellone-sala.png"
echo "$out/telefono.png"
