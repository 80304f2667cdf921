#!/bin/sh
# SPDX-License-Identifier: MIT
# Renders the About picture ProgramIcon.svg to the stored ProgramIcon.jpg (139 by 122) beside it,
# and to ProgramIcon@2x.jpg (278 by 244) for screens at 200 %.
# Needs rsvg-convert (librsvg2-bin), ImageMagick's convert and the fonts of fonts-urw-base35.
# The build does not run it: the rendered file is kept in the repository.
set -eu

here=$(cd "$(dirname "$0")" && pwd)

render_picture() {
    sh "$here/../render-jpeg.sh" "$here/ProgramIcon.svg" "$1" "$2" "$3"
}

render_picture 139 122 "$here/ProgramIcon.jpg"
render_picture 278 244 "$here/ProgramIcon@2x.jpg"
