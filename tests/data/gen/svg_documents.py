"""SVG documents for the SVG import tests, each a small drawing of filled shapes only.

Usage: svg_documents.py <folder>. Writes paths.svg, arcs.svg, shapes.svg, transforms.svg, use.svg,
viewbox.svg (all with a view box from the origin and the same width and height, so that one user unit is
one pixel of rsvg-convert's picture), height.svg (a height and no view box) and clipboard.svg (Inkscape's
clipboard position element). Shapes do not overlap within a path, so that the fill of each contour on its
own is the fill of the document.
"""

import os
import sys

HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n'


def document(body, width=100, height=100, root_extra=None):
    root = root_extra if root_extra is not None else f'viewBox="0 0 {width} {height}"'
    return (HEAD + f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" '
            f'width="{width}" height="{height}" {root}>\n{body}</svg>\n')


DOCUMENTS = {
    "paths.svg": document(
        '<path d="M10,10 L40,10 L40,30 H20 V40 h-10 z"/>\n'
        '<path d="m50 10 c10 0 30 5 40 20 s-10 20 -30 10 Z"/>\n'
        '<path d="M10 60 Q30 40 50 60 T90 60 L90 90 L10 90 Z"/>\n'
        '<path d="M60,45l10-5l10,5,0,8-20,0z"/>\n'),
    "arcs.svg": document(
        '<path d="M10 30 A20 20 0 0 1 50 30 Z"/>\n'
        '<path d="M60 30 a15 10 30 1 0 30 0 z"/>\n'
        '<path d="M10 70 A5 5 0 0 1 40 70 L40 90 L10 90 Z"/>\n'
        '<path d="M55 60 a10 10 0 1110 10 a10 10 0 0 1 -10 -10 z"/>\n'
        '<path d="M70 80 A8 12 -45 0 0 90 95 L90 80 Z"/>\n'),
    "shapes.svg": document(
        '<rect x="5" y="5" width="30" height="20"/>\n'
        '<circle cx="20" cy="50" r="12"/>\n'
        '<ellipse cx="65" cy="50" rx="20" ry="10"/>\n'
        '<polygon points="10,70 40,70 25,95"/>\n'
        '<polygon points="50 70 90 75 85 95 55 90"/>\n'
        '<circle cx="10" cy="10" r="0"/>\n<rect width="0" height="10"/>\n'),
    "transforms.svg": document(
        '<g transform="translate(10 10)">\n'
        '  <rect width="20" height="10" transform="scale(1.5)"/>\n'
        '  <g transform="rotate(30 50 20)"><rect x="40" y="10" width="20" height="20"/></g>\n'
        '</g>\n'
        '<rect x="10" y="50" width="20" height="20" transform="skewX(20)"/>\n'
        '<rect x="50" y="50" width="20" height="10" transform="matrix(1 0.2 -0.3 1.2 5 6)"/>\n'
        '<path d="M10 80 h20 v10 h-20 z" transform="translate(60, 0) rotate(-10) scale(1, 0.8)"/>\n'
        '<rect x="10" y="75" width="10" height="10" transform="skewY(15) translate(2 , 3)"/>\n'),
    "use.svg": document(
        '<defs>\n'
        '  <path id="tri" d="M0 0 L20 0 L10 15 Z"/>\n'
        '  <g id="pair"><rect width="8" height="8"/><rect x="12" width="8" height="8"/></g>\n'
        '</defs>\n'
        '<use xlink:href="#tri" x="10" y="10"/>\n'
        '<use href="#tri" transform="translate(40 10) scale(1.5)"/>\n'
        '<use xlink:href="#pair" x="10" y="50"/>\n'
        '<circle id="dot" cx="70" cy="60" r="6"/>\n'
        '<use href="#dot" x="0" y="25"/>\n'),
    "viewbox.svg": document(
        '<rect x="10" y="10" width="60" height="30"/>\n'
        '<circle cx="150" cy="60" r="25"/>\n'
        '<path d="M90 80 l40 0 l-20 -25 z"/>\n', width=200, height=100),
    "height.svg": document(
        '<rect x="10" y="10" width="40" height="30"/>\n'
        '<path d="M60 20 l30 0 l-15 30 z"/>\n'
        '<ellipse cx="30" cy="70" rx="20" ry="12"/>\n', root_extra=''),
    "clipboard.svg": document(
        '<inkscape:clipboard min="50,60" max="150,160"/>\n'
        '<rect x="10" y="10" width="30" height="40"/>\n'
        '<circle cx="70" cy="70" r="20"/>\n'),
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, text in DOCUMENTS.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            out.write(text)


if __name__ == "__main__":
    main()
