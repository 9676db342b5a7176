#!/usr/bin/env bash
# Makes the four fonts File > New starts from (resources/templates/Unicode{Regular,Italic,Bold,BoldItalic}.ttf):
# DejaVu Sans, Oblique, Bold and Bold Oblique (Debian's fonts-dejavu-core) cut down with fontTools.subset
# to Basic Latin, Latin-1, Latin Extended-A and B, the spacing modifiers and combining marks, basic Greek
# and Cyrillic, general punctuation and the currency signs, without hinting, and renamed, as the Bitstream
# Vera licence asks of a changed font. The licence is written beside them. Run once; the fonts are
# committed.
# Usage: scripts/make-templates.sh
set -euo pipefail
cd "$(dirname "$0")/.."

source_folder=/usr/share/fonts/truetype/dejavu
target=resources/templates
mkdir -p "$target"
unicodes="U+0020-007E,U+00A0-024F,U+02B0-02FF,U+0300-036F,U+0370-03FF,U+0400-045F,U+2000-206F,U+20A0-20C0,U+2122,U+FFFD"

make_one() {
    local source=$1 style=$2 subfamily=$3
    /usr/bin/python3 -m fontTools.subset "$source_folder/$source" --unicodes="$unicodes" \
        --layout-features='*' --no-hinting --desubroutinize --name-IDs='0,13,14' --drop-tables+=MATH,FFTM \
        --output-file="$target/Unicode$style.ttf"
    /usr/bin/python3 - "$target/Unicode$style.ttf" "$subfamily" <<'PY'
import sys
from fontTools.ttLib import TTFont

path, subfamily = sys.argv[1], sys.argv[2]
font = TTFont(path)
name = font["name"]
family = "Quillmoor Template"
postscript = "QuillmoorTemplate-" + subfamily.replace(" ", "")
for name_id, text in ((1, family), (2, subfamily), (3, postscript), (4, family + " " + subfamily),
                      (5, "Version 1.000"), (6, postscript)):
    name.setName(text, name_id, 3, 1, 0x409)
    name.setName(text, name_id, 1, 0, 0)
name.setName("Bitstream Vera Fonts Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. "
             "DejaVu changes are in public domain. Cut down and renamed for Quillmoor's new fonts.", 0, 3, 1, 0x409)
font.save(path)
PY
}

make_one DejaVuSans.ttf Regular Regular
make_one DejaVuSans-Oblique.ttf Italic Italic
make_one DejaVuSans-Bold.ttf Bold Bold
make_one DejaVuSans-BoldOblique.ttf BoldItalic "Bold Italic"
cp /usr/share/doc/fonts-dejavu-core/copyright "$target/LICENSE-Bitstream-Vera.txt"
ls -l "$target"
