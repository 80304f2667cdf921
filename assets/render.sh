#!/bin/sh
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

# ImageMagick writes icons in 32 bits, so the 24-bit icon is put together here from a 24-bit BMP:
# the icon directory, the BMP's info header with the height doubled for the mask, its pixels and an
# all-clear AND mask (every pixel opaque).
write_icon() {
    convert "$1" -type TrueColor "BMP3:$work/icon.bmp"
    {
        printf '\0\0\1\0\1\0'                              # reserved, type icon, one image
        printf '\40\40\0\0\1\0\30\0\250\14\0\0\26\0\0\0'   # 32x32, 24 bpp, 3240 bytes at 22
        tail -c +15 "$work/icon.bmp" | head -c 8           # header size and width
        printf '\100\0\0\0'                                # height 64: pixels and mask
        tail -c +27 "$work/icon.bmp"                       # the rest of the header, the pixels
        head -c 128 /dev/zero                              # AND mask
    } >"$2"
}

# render_icon_png SIDE FILE: the icon's greyscale picture, every pixel opaque.
render_icon_png() {
    rsvg-convert --width "$1" --height "$1" "$here/src/icon.svg" --output "$work/icon.png"
    convert "$work/icon.png" -background black -alpha remove -alpha off -colorspace Gray \
        -type TrueColor -strip -define png:exclude-chunks=date,time "PNG24:$2"
}

render_icon_png 32 "$here/inkfolio.png"
write_icon "$here/inkfolio.png" "$here/inkfolio.ico"

# The desktop's menus and task bars take the icon from the hicolor theme, at the sizes they show;
# the SVG itself is installed as the scalable one.
for size in 16 22 24 32 48 64 128 256; do
    folder="$here/icons/hicolor/${size}x${size}/apps"
    mkdir -p "$folder"
    rsvg-convert --width "$size" --height "$size" "$here/src/icon.svg" --output "$work/icon.png"
    convert "$work/icon.png" -strip -define png:exclude-chunks=date,time "PNG:$folder/org.example.Inkfolio.png"
done

# Twice the pixels for screens at 200 %: Qt picks NAME@2x.EXT beside NAME.EXT by the screen's
# device pixel ratio. The icon file stays one 32 by 32 image.
render_glyphs 120 @2x
render_title 876 804 "$here/title@2x.jpg"
render_icon_png 64 "$here/inkfolio@2x.png"

sh "$here/about/render.sh"
