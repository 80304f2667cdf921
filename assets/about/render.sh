#!/bin/sh
# Renders the About picture ProgramIcon.svg to the stored ProgramIcon.jpg (139 by 122) beside it,
# and to ProgramIcon@2x.jpg (278 by 244) for screens at 200 %.
# Needs rsvg-convert (librsvg2-bin), ImageMagick's convert and the fonts of fonts-urw-base35.
# The build does not run it: the rendered file is kept in the repository.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render_picture() {
    rsvg-convert --width "$1" --height "$2" "$here/ProgramIcon.svg" --output "$work/ProgramIcon.png"
    convert "$work/ProgramIcon.png" -background white -alpha remove -alpha off -quality 92 \
        -sampling-factor 1x1 "$3"
}

render_picture 139 122 "$here/ProgramIcon.jpg"
render_picture 278 244 "$here/ProgramIcon@2x.jpg"
