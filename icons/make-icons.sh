#!/usr/bin/env bash
# Draws the program's icon set with ImageMagick: a licence plate on a blue
# tile. Writes the packaging icons (PNG, .ico, .icns) and the 16 × 16 window
# icon that the program compiles in. Run again only to change the artwork.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# The full drawing at 1024 × 1024: tile, plate, plate text, recognition marks.
convert -size 1024x1024 xc:none \
  -fill '#1d4f91' -draw 'roundrectangle 48,48 975,975 180,180' \
  -fill '#ffffff' -stroke '#0f2747' -strokewidth 28 -draw 'roundrectangle 150,330 873,694 60,60' \
  -stroke none -fill '#1d4f91' -draw 'rectangle 178,358 268,666' \
  -fill '#f2c230' -draw 'circle 223,430 223,455' \
  -fill '#0f2747' -font "$font" -pointsize 250 -gravity center -annotate +60+8 'LPR' \
  -fill '#f2c230' -draw 'polygon 150,200 300,200 300,230 180,230 180,290 150,290' \
  -draw 'polygon 873,200 723,200 723,230 843,230 843,290 873,290' \
  -draw 'polygon 150,824 300,824 300,794 180,794 180,734 150,734' \
  -draw 'polygon 873,824 723,824 723,794 843,794 843,734 873,734' \
  "$work/master.png"

# A plainer drawing for the smallest size: tile and plate only.
convert -size 16x16 xc:none \
  -fill '#1d4f91' -draw 'roundrectangle 0,0 15,15 3,3' \
  -fill '#ffffff' -draw 'rectangle 2,5 13,10' \
  -fill '#0f2747' -draw 'rectangle 5,7 11,8' \
  -fill '#1d4f91' -draw 'rectangle 2,5 3,10' \
  "$work/16.png"

shrink() { convert "$work/master.png" -filter Lanczos -resize "$1x$1" "PNG32:$2"; }
shrink 32 32x32.png
shrink 128 128x128.png
shrink 256 128x128@2x.png
convert "$work/16.png" PNG32:window-16.png
for size in 48 256 512; do shrink "$size" "$work/$size.png"; done
shrink 32 "$work/32.png"
shrink 128 "$work/128.png"
convert "$work/16.png" "$work/32.png" "$work/48.png" "$work/128.png" "$work/256.png" icon.ico

# Apple icon file: "icns", total length, then entries of type, length, PNG.
be32() { printf "\\x$(printf %02x $(($1 >> 24 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 & 255)))"; }
entries=(icp4:16 icp5:32 ic07:128 ic08:256 ic09:512)
total=8
for entry in "${entries[@]}"; do total=$((total + 8 + $(stat -c %s "$work/${entry#*:}.png"))); done
{
  printf 'icns'; be32 "$total"
  for entry in "${entries[@]}"; do
    file="$work/${entry#*:}.png"
    printf '%s' "${entry%%:*}"; be32 $((8 + $(stat -c %s "$file"))); cat "$file"
  done
} > icon.icns
echo "icons written"
