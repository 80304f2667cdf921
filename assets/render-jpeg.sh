#!/bin/sh
# SPDX-License-Identifier: MIT
# usage: render-jpeg.sh SVG WIDTH HEIGHT JPEG
# Renders SVG at WIDTH by HEIGHT pixels and stores it as JPEG laid on white, at quality 92 with
# full-resolution colour (no chroma subsampling) and no metadata. The title picture and the About
# picture are made this way.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.
set -eu

if [ $# -ne 4 ]; then
    echo "usage: $(basename "$0") SVG WIDTH HEIGHT JPEG" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rsvg-convert --width "$2" --height "$3" "$1" --output "$work/picture.png"
convert "$work/picture.png" -background white -alpha remove -alpha off -strip -quality 92 \
    -sampling-factor 1x1 "$4"
