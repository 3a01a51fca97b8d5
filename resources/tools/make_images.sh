#!/usr/bin/env bash
# Makes the main screen's images (resources/images) and the language flags (resources/flags)
# again, and refreshes the copied licence texts (resources/licenses). The build only copies the
# PNGs this writes; run this by hand after changing a colour, an icon or a flag choice below, and
# keep resources/LICENSES.md in step with the tables here.
#
# Needs: npm (the icon and flag sets come from the npm registry, installed into a temporary
# folder that is removed afterwards) and rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail

readonly TABLER_ICONS_VERSION=3.56.0
readonly FLAG_ICONS_VERSION=7.6.0

# Dark slate blue: reads well on the light text areas and on the light background picture.
readonly ICON_COLOUR='#2f4a6d'
# Stored at the largest size any device draws them (the tablet's swap button, 102 points): every
# picture the first screen shows is decoded at start, so a larger one only costs start-up time.
readonly ICON_SIZE=104
readonly FLAG_WIDTH=160
readonly FLAG_HEIGHT=120

# image name : Tabler icon (outline style)
readonly ICONS=(
    mic:microphone
    phototranslate:camera
    translate:language
    swap:arrows-exchange
    clipboard:clipboard-copy
    markadd:bookmark-plus
    play:volume
    setting:settings
    fonts:text-size
    mark:bookmarks
    history:history
    share:share
    book:book
)

# language code : flag-icons 4:3 flag. "tlh" is drawn below instead.
readonly FLAGS=(
    zh-CHS:cn zh-CHT:tw yue:hk en:gb fr:fr de:de ko:kr ja:jp ru:ru es:es
    th:th ar:arab pt:pt it:it bg:bg ca:es-ct cs:cz da:dk nl:nl et:ee
    fi:fi el:gr he:il hi:in hu:hu id:id lv:lv lt:lt ms:my
    mt:mt no:no fa:ir ro:ro sk:sk sl:si sv:se tr:tr uk:ua vi:vn cy:gb-wls
)

die() {
    echo "make_images: $*" >&2
    exit 1
}

command -v rsvg-convert >/dev/null || die "rsvg-convert not found (apt-get install librsvg2-bin)"
command -v npm >/dev/null || die "npm not found"

resources="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
images="$resources/images"
flags="$resources/flags"
licenses="$resources/licenses"
mkdir -p "$images" "$flags" "$licenses"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

npm install --prefix "$work" --no-audit --no-fund --ignore-scripts --loglevel=error \
    "@tabler/icons@$TABLER_ICONS_VERSION" "flag-icons@$FLAG_ICONS_VERSION" >/dev/null
tabler="$work/node_modules/@tabler/icons"
flagset="$work/node_modules/flag-icons"

# render SVG PNG WIDTH HEIGHT
render() {
    rsvg-convert --width "$3" --height "$4" --format png --output "$2" "$1"
}

for entry in "${ICONS[@]}"; do
    name="${entry%%:*}"
    icon="$tabler/icons/outline/${entry#*:}.svg"
    [[ -f "$icon" ]] || die "icon missing from the set: $icon"
    sed "s/currentColor/$ICON_COLOUR/g" "$icon" >"$work/icon.svg"
    render "$work/icon.svg" "$images/$name.png" "$ICON_SIZE" "$ICON_SIZE"
done

for entry in "${FLAGS[@]}"; do
    code="${entry%%:*}"
    flag="$flagset/flags/4x3/${entry#*:}.svg"
    [[ -f "$flag" ]] || die "flag missing from the set: $flag"
    render "$flag" "$flags/$code.png" "$FLAG_WIDTH" "$FLAG_HEIGHT"
done

# Klingon has no country. An own drawing, deliberately not the franchise's emblem: the code
# "tlh" in white strokes on a black band across a dark red field.
cat >"$work/tlh.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="640" height="480" viewBox="0 0 640 480">
  <rect width="640" height="480" fill="#8b1a1a"/>
  <rect y="140" width="640" height="200" fill="#161616"/>
  <rect y="128" width="640" height="12" fill="#c9a227"/>
  <rect y="340" width="640" height="12" fill="#c9a227"/>
  <g fill="none" stroke="#ffffff" stroke-width="26" stroke-linecap="round" stroke-linejoin="round">
    <path d="M232 172 V280 Q232 306 260 306"/>
    <path d="M206 214 H262"/>
    <path d="M320 164 V306"/>
    <path d="M384 164 V306"/>
    <path d="M384 240 Q384 208 414 208 Q444 208 444 240 V306"/>
  </g>
</svg>
SVG
render "$work/tlh.svg" "$flags/tlh.png" "$FLAG_WIDTH" "$FLAG_HEIGHT"

# The text areas' panels. The views round their corners without clipping, so the panel is drawn
# rounded here with transparent corners. The views stretch it to their frames (at most 722 x 266
# points, on the tablet): it is drawn squeezed to that height, as the views would show it.
panel() { # name top-colour bottom-colour border-colour
    cat >"$work/panel.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="720" height="270" viewBox="0 0 720 400"
     preserveAspectRatio="none">
  <defs>
    <linearGradient id="fill" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="$2"/>
      <stop offset="1" stop-color="$3"/>
    </linearGradient>
  </defs>
  <rect x="2" y="2" width="716" height="396" rx="22" ry="22" fill="url(#fill)"
        stroke="$4" stroke-width="3"/>
</svg>
SVG
    render "$work/panel.svg" "$images/$1.png" 720 270
}
panel srcbg '#ffffff' '#f3f5f8' '#c5cfdb'
panel destbg '#f8fbff' '#e9f1fa' '#b5c8de'

# The whole-screen picture, drawn at its own size from the top-left corner: a phone shows only
# its upper-left part, so the gradient runs top to bottom and stays calm everywhere.
cat >"$work/mainbg.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="768" height="1024" viewBox="0 0 768 1024">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#cfe2f5"/>
      <stop offset="0.55" stop-color="#e8f0f8"/>
      <stop offset="1" stop-color="#f5f8fb"/>
    </linearGradient>
    <radialGradient id="glow" cx="0.2" cy="0.12" r="0.6">
      <stop offset="0" stop-color="#ffffff" stop-opacity="0.55"/>
      <stop offset="1" stop-color="#ffffff" stop-opacity="0"/>
    </radialGradient>
  </defs>
  <rect width="768" height="1024" fill="url(#sky)"/>
  <rect width="768" height="1024" fill="url(#glow)"/>
</svg>
SVG
render "$work/mainbg.svg" "$images/mainbg.png" 768 1024

# The history list's action panel: a calm, light field behind its three buttons, drawn at its
# own size over the whole screen.
cat >"$work/rawbg.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="768" height="1024" viewBox="0 0 768 1024">
  <defs>
    <linearGradient id="field" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#eef2f6"/>
      <stop offset="1" stop-color="#dde5ee"/>
    </linearGradient>
  </defs>
  <rect width="768" height="1024" fill="url(#field)"/>
  <rect y="0" width="768" height="64" fill="#ffffff" fill-opacity="0.6"/>
</svg>
SVG
render "$work/rawbg.svg" "$images/rawbg.png" 768 1024

# The export help's picture: across its top, a folder with a text file, an arrow and a desktop
# computer (copy the file out of the folder); below, a light sheet that the help text is
# written on, so the text stays readable wherever it wraps.
cat >"$work/itunes-export.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="690" height="950" viewBox="0 0 690 950">
  <rect x="3" y="3" width="684" height="944" rx="24" fill="#fbfcfe" stroke="#b5c8de"
        stroke-width="4"/>
  <g transform="translate(70 22)">
    <path d="M0 20 Q0 8 12 8 H58 L72 24 H150 Q162 24 162 36 V110 Q162 122 150 122 H12
             Q0 122 0 110 Z" fill="#f2c14e" stroke="#b8862a" stroke-width="4"/>
    <rect x="52" y="40" width="62" height="74" rx="6" fill="#ffffff" stroke="#2f4a6d"
          stroke-width="4"/>
    <g stroke="#2f4a6d" stroke-width="4" stroke-linecap="round">
      <path d="M64 60 H102"/>
      <path d="M64 76 H102"/>
      <path d="M64 92 H90"/>
    </g>
  </g>
  <g transform="translate(280 62)" fill="none" stroke="#2f4a6d" stroke-width="10"
     stroke-linecap="round" stroke-linejoin="round">
    <path d="M0 26 H110"/>
    <path d="M84 0 L112 26 L84 52"/>
  </g>
  <g transform="translate(440 20)">
    <rect x="0" y="0" width="180" height="112" rx="10" fill="#e9f1fa" stroke="#2f4a6d"
          stroke-width="6"/>
    <rect x="16" y="14" width="148" height="80" rx="4" fill="#cfe2f5"/>
    <path d="M70 112 L62 136 H118 L110 112" fill="#2f4a6d"/>
    <rect x="46" y="134" width="88" height="8" rx="4" fill="#2f4a6d"/>
  </g>
</svg>
SVG
render "$work/itunes-export.svg" "$images/itunes-export.png" 690 950

cp "$tabler/LICENSE" "$licenses/tabler-icons-LICENSE.txt"
cp "$flagset/LICENSE" "$licenses/flag-icons-LICENSE.txt"

made_images=("$images"/*.png)
made_flags=("$flags"/*.png)
echo "make_images: wrote ${#made_images[@]} images and ${#made_flags[@]} flags"
