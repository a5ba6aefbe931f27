#!/usr/bin/env bash
# Makes the image strips of the main window, the application icon and the splash picture from the
# Tango icon theme (Debian package tango-icon-theme, public domain; see LICENSE-icons.txt).
# The strips are committed; run this only after changing icons.tsv. Needs imagemagick.
#   strip<size>.png    every image of icons.tsv side by side, in index order (16, 24, 32 pixels)
#   strip<size>h.png   the hot variant: a little brighter
#   strip<size>d.png   the disabled variant: grey and half transparent
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tango=/usr/share/icons/Tango
[ -d "$tango" ] || { echo "make_strips: install tango-icon-theme" >&2; exit 1; }
command -v convert >/dev/null || { echo "make_strips: install imagemagick" >&2; exit 1; }

icons=()
effects=()
expected=0
while IFS=$'\t' read -r index _name path effect; do
  [[ -z "$index" || "$index" == \#* ]] && continue
  [ "$index" -eq "$expected" ] || { echo "make_strips: index $index out of order" >&2; exit 1; }
  expected=$((expected + 1))
  icons+=("$path")
  effects+=("${effect:-}")
done < "$here/icons.tsv"

# An image of the strip: the icon as it is, or changed by the effect of its row:
#   tint=#RRGGBB   the icon tinted with that colour
#   dot            an orange dot in its lower right corner (the filter-active image)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
image() {
  local size=$1 i=$2 src="$tango/${size}x${size}/${icons[$2]}.png" effect="${effects[$2]}"
  case "$effect" in
    "") echo "$src" ;;
    tint=*)
      convert "$src" -fill "${effect#tint=}" -colorize 55 "PNG32:$work/$size-$i.png"
      echo "$work/$size-$i.png" ;;
    dot)
      local r=$((size / 4)); [ "$r" -lt 2 ] && r=2
      local c=$((size - r - 1))
      convert "$src" -fill '#ff9a00' -stroke '#904000' -draw "circle $c,$c $c,$((c + r))" "PNG32:$work/$size-$i.png"
      echo "$work/$size-$i.png" ;;
    *) echo "make_strips: unknown effect $effect" >&2; exit 1 ;;
  esac
}

for size in 16 24 32; do
  files=()
  for i in "${!icons[@]}"; do files+=("$(image "$size" "$i")"); done
  convert -background none "${files[@]}" +append -define png:color-type=6 "PNG32:$here/strip$size.png"
  convert "$here/strip$size.png" -modulate 118,110 -define png:color-type=6 "PNG32:$here/strip${size}h.png"
  convert "$here/strip$size.png" -colorspace Gray -channel A -evaluate multiply 0.45 +channel \
    -colorspace sRGB -define png:color-type=6 "PNG32:$here/strip${size}d.png"
done

# The application icon: two folders side by side, as the program compares two trees.
icon_parts=()
for size in 16 24 32; do
  half=$((size * 3 / 4))
  convert -size ${size}x${size} xc:none \
    \( "$tango/32x32/places/folder.png" -resize ${half}x${half} \) -geometry +0+0 -composite \
    \( "$tango/32x32/places/folder-remote.png" -resize ${half}x${half} \) -gravity southeast -geometry +0+0 -composite \
    "PNG32:/tmp/zant_icon_$size.png"
  icon_parts+=("/tmp/zant_icon_$size.png")
done
convert "${icon_parts[@]}" "$here/zant.ico"
rm -f "${icon_parts[@]}"

# The splash picture, 400 x 300.
convert -size 400x300 gradient:'#2e5c8a-#dbe7f3' \
  \( "$tango/32x32/places/folder.png" -resize 96x96 \) -geometry +70+70 -composite \
  \( "$tango/32x32/places/folder-remote.png" -resize 96x96 \) -geometry +234+70 -composite \
  \( "$tango/32x32/actions/go-next.png" -resize 40x40 \) -geometry +180+98 -composite \
  -gravity north -font DejaVu-Sans-Bold -pointsize 30 -fill white -annotate +0+192 'Zantwell 2018' \
  -font DejaVu-Sans -pointsize 13 -fill '#1c3a57' -annotate +0+250 'Compare and synchronise folders' \
  -define png:color-type=2 "PNG24:$here/splash.png"
echo "make_strips: ${#icons[@]} images"
