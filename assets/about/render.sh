#!/bin/sh
# Renders the About picture ProgramIcon.svg to the stored ProgramIcon.jpg (139 by 122) beside it.
# Needs rsvg-convert (librsvg2-bin), ImageMagick's convert and the fonts of fonts-urw-base35.
# The build does not run it: the rendered file is kept in the repository.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rsvg-convert --width 139 --height 122 "$here/ProgramIcon.svg" --output "$work/ProgramIcon.png"
convert "$work/ProgramIcon.png" -background white -alpha remove -alpha off -quality 92 \
    -sampling-factor 1x1 "$here/ProgramIcon.jpg"
