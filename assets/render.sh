#!/bin/sh
# SPDX-License-Identifier: MIT
# Renders the artwork in src/ to the stored files beside this script:
# the tool glyphs (glyphs/*.bmp), the title picture (title.jpg), the icon (inkfolio.ico, inkfolio.png)
# and its sizes for the desktop's icon theme (icons/hicolor/); the glyphs, the title picture and the
# icon's PNG also at twice the size for screens at 200 % (glyphs/*@2x.bmp, title@2x.jpg,
# inkfolio@2x.png); then about/render.sh renders the About window's picture.
# Needs rsvg-convert (librsvg2-bin), ImageMagick's convert and the fonts of fonts-urw-base35 and
# fonts-dejavu-core. The build does not run it: the rendered files are kept in the repository.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A glyph's button face shows through every pixel of exactly white, so pixels less than 40% covered turn
# white and the rest is laid on white; the sources never use white itself.
# render_glyphs SIDE SUFFIX renders each glyph SIDE pixels square to glyphs/NAME SUFFIX.bmp.
render_glyph() {
    rsvg-convert --width "$3" --height "$3" "$1" --output "$work/glyph.png"
    convert "$work/glyph.png" -channel A -fx "a < 0.4 ? 0 : a" +channel \
        -background white -alpha remove -alpha off -type TrueColor "BMP3:$2"
}
render_glyphs() {
    mkdir -p "$here/glyphs"
    for source in "$here"/src/glyphs/*.svg; do
        render_glyph "$source" "$here/glyphs/$(basename "$source" .svg)$2.bmp" "$1"
    done
}

# render_title WIDTH HEIGHT FILE
render_title() {
    sh "$here/render-jpeg.sh" "$here/src/title.svg" "$1" "$2" "$3"
}

render_glyphs 60 ""
render_title 438 402 "$here/title.jpg"

# render_icon_png SIDE FILE: the icon's greyscale picture, every pixel opaque.
render_icon_png() {
    rsvg-convert --width "$1" --height "$1" "$here/src/icon.svg" --output "$work/icon.png"
    convert "$work/icon.png" -background black -alpha remove -alpha off -colorspace Gray \
        -type TrueColor -strip -define png:exclude-chunks=date,time "PNG24:$2"
}

# le16 N, le32 N: N as 2 or 4 bytes, least significant first.
le16() { printf "$(printf '\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16)); }

# The icon file that Windows shows (Explorer, the Start menu, the taskbar), with an image for each
# size it picks at 100 % to 200 %, all of them opaque at 24 bits. ImageMagick writes icons in 32
# bits, so the file is put together here: the icon directory, then each image. An image up to 64
# pixels is a 24-bit BMP's info header with the height doubled for the mask, its pixels and an
# all-clear AND mask (every pixel opaque); the one of 256 is a PNG file, as Windows takes it.
icon_sizes="16 20 24 32 40 48 64 256"
write_icon() {
    count=0
    for size in $icon_sizes; do
        count=$((count + 1))
        if [ "$size" -eq 256 ]; then
            render_icon_png "$size" "$work/image-$size"
        else
            render_icon_png "$size" "$work/icon-$size.png"
            convert "$work/icon-$size.png" -type TrueColor "BMP3:$work/icon.bmp"
            {
                tail -c +15 "$work/icon.bmp" | head -c 8     # header size and width
                le32 $((size * 2))                            # height: pixels and mask
                tail -c +27 "$work/icon.bmp"                  # the rest of the header, the pixels
                head -c $(((size + 31) / 32 * 4 * size)) /dev/zero  # AND mask, rows of 32 bits
            } >"$work/image-$size"
        fi
    done
    {
        le16 0; le16 1; le16 "$count"                         # reserved, type icon, images
        offset=$((6 + 16 * count))
        for size in $icon_sizes; do
            length=$(wc -c <"$work/image-$size")
            printf "$(printf '\\%03o\\%03o' $((size & 255)) $((size & 255)))"  # 256 is 0
            le16 0; le16 1; le16 24                           # no palette, one plane, 24 bpp
            le32 "$length"; le32 "$offset"
            offset=$((offset + length))
        done
        for size in $icon_sizes; do cat "$work/image-$size"; done
    } >"$1"
}

render_icon_png 32 "$here/inkfolio.png"
write_icon "$here/inkfolio.ico"

# The desktop's menus and task bars take the icon from the hicolor theme, at the sizes they show;
# the SVG itself is installed as the scalable one.
for size in 16 22 24 32 48 64 128 256; do
    folder="$here/icons/hicolor/${size}x${size}/apps"
    mkdir -p "$folder"
    rsvg-convert --width "$size" --height "$size" "$here/src/icon.svg" --output "$work/icon.png"
    convert "$work/icon.png" -strip -define png:exclude-chunks=date,time "PNG:$folder/org.example.Inkfolio.png"
done

# Twice the pixels for screens at 200 %: Qt picks NAME@2x.EXT beside NAME.EXT by the screen's
# device pixel ratio.
render_glyphs 120 @2x
render_title 876 804 "$here/title@2x.jpg"
render_icon_png 64 "$here/inkfolio@2x.png"

sh "$here/about/render.sh"
