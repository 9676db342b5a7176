#!/usr/bin/python3
"""Writes the named seeds of the sfnt_import and variation_import fuzz corpora.

Usage: python3 make_sfnt_seeds.py OUT

OUT/sfnt_import/ gets whole font files, each under 16 KB, that between them hold every table kind the
sfnt importer reads:
  - fontTools subsets of installed fonts, a few glyphs each, every layout feature kept: DejaVu Sans
    hinted (glyf, fpgm, prep, cvt, gasp, GSUB, GPOS), with its legacy 'kern' table instead of GPOS, and
    DejaVu Sans Mono hinted; Noto Sans Italic with marks; Noto Sans Arabic, Noto Nastaliq Urdu (cursive
    attachment, chained contexts) and Noto Sans Devanagari (conjuncts, mark filtering sets); Gentium
    Plus with its stylistic sets and character variants; Cantarell as CFF; member 0 of Noto Sans CJK as a
    CID-keyed CFF with vhea, vmtx and VORG;
  - the variable fonts of the test generators: the two-axis TrueType font of
    tests/support/var_import_font.py (fvar, gvar, avar, STAT, MVAR, HVAR, VVAR), a subset of the
    Cantarell TrueType variable font of tests/support/gvar_fixture_fonts.py (vertical metrics varied
    through phantom points) and of the CFF2 one of tests/support/cff2_variable_font.py;
  - the colour fonts of tests/data/gen/colour_fonts.py (COLR 0 and 1, CPAL 0 and 1, SVG compressed and
    plain), a font of 60 legacy kerning pairs (tests/data/gen/kern_fonts.py), the rare GPOS and GDEF
    records of tests/data/gen/odd_layout_fonts.py, and the committed fixtures of tests/data/gen/sfnt_import
    (fixture_*) and tests/data/gen/layout_os2 (layout_os2_*).
OUT/variation_import/ gets the variation tables of the variable seeds in the input form of
fuzz_variation_import (a selector byte, then the table): <font>_<table>, and seed_<table> for
those of the var_import_font.py font (seed_HVARimplicit its HVAR without an advance map).

fontTools decides some bytes (time stamps are fixed by SOURCE_DATE_EPOCH), so a new run may write other
bytes; the corpus keeps what was committed.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)
GEN = os.path.join(TESTS, "data", "gen")
SUPPORT = os.path.join(TESTS, "support")
LIMIT = 16 * 1024

DEJAVU = "/usr/share/fonts/truetype/dejavu/"
NOTO = "/usr/share/fonts/truetype/noto/"
CANTARELL = "/usr/share/fonts/opentype/cantarell/"
GENTIUM = "/usr/share/fonts/truetype/gentiumplus/"
CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"

# The selector byte of fuzz_variation_import for each table (its value modulo 7).
VARIATION_SELECTORS = {"fvar": 0, "gvar": 1, "avar": 2, "STAT": 3, "MVAR": 4, "HVAR": 5, "VVAR": 6}


def subset_font(source, text="", glyphs=(), hinting=True, font_number=0, drop_tables=(), legacy_kern=False):
    options = subset.Options()
    options.layout_features = ["*"]
    options.hinting = hinting
    options.legacy_kern = legacy_kern
    options.font_number = font_number
    options.notdef_outline = True
    options.glyph_names = True
    options.drop_tables += list(drop_tables)
    font = subset.load_font(source, options, dontLoadGlyphNames=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text, glyphs=glyphs)
    subsetter.subset(font)
    return font


def run(script, *args):
    subprocess.run([sys.executable, script, *args], check=True, stdout=subprocess.DEVNULL)


class Seeds:
    def __init__(self, out):
        self.sfnt = os.path.join(out, "sfnt_import")
        self.variation = os.path.join(out, "variation_import")
        os.makedirs(self.sfnt, exist_ok=True)
        os.makedirs(self.variation, exist_ok=True)

    def save(self, font, name):
        path = os.path.join(self.sfnt, name)
        font.save(path)
        self.check(path)
        return path

    def copy(self, source, name):
        path = os.path.join(self.sfnt, name)
        shutil.copyfile(source, path)
        self.check(path)
        return path

    @staticmethod
    def check(path):
        size = os.path.getsize(path)
        if size >= LIMIT:
            raise SystemExit("%s is %d bytes, over the seeds' limit" % (path, size))

    def variation_table(self, data, tag, name):
        with open(os.path.join(self.variation, name), "wb") as f:
            f.write(bytes([VARIATION_SELECTORS[tag]]) + data)

    def variation_tables(self, path, stem):
        font = TTFont(path)
        for tag in VARIATION_SELECTORS:
            if tag in font.reader:
                self.variation_table(font.reader[tag], tag, "%s_%s" % (stem, tag))


def installed_subsets(seeds):
    seeds.save(subset_font(DEJAVU + "DejaVuSans.ttf", "AVTo"), "dejavu_sans_AVTo_hinted.ttf")
    seeds.save(subset_font(DEJAVU + "DejaVuSans.ttf", "AVTWaoy", legacy_kern=True, drop_tables=["GPOS"]),
               "dejavu_sans_legacy_kern.ttf")
    seeds.save(subset_font(DEJAVU + "DejaVuSansMono.ttf", "fi0{"), "dejavu_sans_mono_hinted.ttf")
    seeds.save(subset_font(NOTO + "NotoSans-Italic.ttf", "aei\u0301\u0308\u1ebd", hinting=False),
               "noto_sans_italic_marks.ttf")
    seeds.save(subset_font(NOTO + "NotoSansArabic-Regular.ttf", "\u0628\u0633\u0645\u0644\u0627",
                           hinting=False), "noto_sans_arabic_joining.ttf")
    seeds.save(subset_font(NOTO + "NotoNastaliqUrdu-Regular.ttf", "\u0628\u06cc", hinting=False),
               "noto_nastaliq_urdu_cursive.ttf")
    seeds.save(subset_font(NOTO + "NotoSansDevanagari-Regular.ttf", "\u0915\u094d\u0937\u093f",
                           hinting=False), "noto_sans_devanagari_conjunct.ttf")
    seeds.save(subset_font(GENTIUM + "GentiumPlus-Regular.ttf", "ag", hinting=False),
               "gentium_plus_alternates.ttf")
    seeds.save(subset_font(CANTARELL + "Cantarell-Regular.otf", "AHOg"), "cantarell_cff.otf")
    seeds.save(subset_font(CJK, "\u4e00\u6c38\u3001", font_number=0), "noto_cjk_cid_cff.otf")


def generated_fonts(seeds, work):
    # The font keeps its HVAR and VVAR beside it; they go into the seed as they are.
    printed = subprocess.run([sys.executable, os.path.join(SUPPORT, "var_import_font.py"), work], check=True,
                             capture_output=True, text=True).stdout
    tables = json.loads(printed)["tables"]
    font = TTFont(os.path.join(work, "var-import.ttf"))
    for tag in ("HVAR", "VVAR"):
        font[tag] = DefaultTable(tag)
        font[tag].data = bytes.fromhex(tables[tag])
    path = seeds.save(font, "variable_glyf_every_variation_table.ttf")
    seeds.variation_tables(path, "seed")
    seeds.variation_table(bytes.fromhex(tables["HVARimplicit"]), "HVAR", "seed_HVARimplicit")

    gvar_folder = os.path.join(work, "gvar")
    os.makedirs(gvar_folder)
    run(os.path.join(SUPPORT, "gvar_fixture_fonts.py"), "build", gvar_folder)
    path = seeds.save(subset_font(os.path.join(gvar_folder, "vf.ttf"), glyphs=["H", "O"], hinting=False),
                      "variable_glyf_cantarell_vertical.ttf")
    seeds.variation_tables(path, "cantarell_glyf")

    run(os.path.join(SUPPORT, "cff2_variable_font.py"), work)
    path = seeds.save(subset_font(os.path.join(work, "cantarell-vf.otf"), glyphs=["A", "O", "S"],
                                  hinting=False),
                      "variable_cff2_wght.otf")
    seeds.variation_tables(path, "cantarell_cff2")

    colour = os.path.join(work, "colour")
    os.makedirs(colour)
    run(os.path.join(GEN, "colour_fonts.py"), colour)
    for name in ("colour_v0.ttf", "colour_v1.ttf", "svg_plain.ttf"):
        seeds.copy(os.path.join(colour, name), name)

    run(os.path.join(GEN, "kern_fonts.py"), "pairs", "60", os.path.join(work, "kern60.ttf"))
    seeds.copy(os.path.join(work, "kern60.ttf"), "kern_table_60_pairs.ttf")

    for kind in ("emptyset", "classzero", "pairsets", "ligature"):
        path = os.path.join(work, "odd_%s.ttf" % kind)
        run(os.path.join(GEN, "odd_layout_fonts.py"), kind, path)
        seeds.copy(path, "odd_layout_%s.ttf" % kind)
    seeds.variation_tables(os.path.join(seeds.sfnt, "odd_layout_classzero.ttf"), "odd_layout_classzero")


def committed_fixtures(seeds):
    for folder, prefix in (("sfnt_import", "fixture_"), ("layout_os2", "layout_os2_")):
        for name in sorted(os.listdir(os.path.join(GEN, folder))):
            # WOFF and WOFF2 are refused before any table is read.
            if name.endswith((".ttf", ".otf", ".ttc")):
                seeds.copy(os.path.join(GEN, folder, name), prefix + name)


def main():
    os.environ.setdefault("SOURCE_DATE_EPOCH", "0")
    seeds = Seeds(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        installed_subsets(seeds)
        generated_fonts(seeds, work)
    committed_fixtures(seeds)


if __name__ == "__main__":
    main()
