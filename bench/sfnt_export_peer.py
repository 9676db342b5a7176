"""fontTools' and FontForge's side of bench_sfnt_export; median processor seconds of 5 rounds.

  sfnt_export_peer.py save FONT        TTFont(FONT) and ensureDecompiled() (not timed), then save() to memory
  sfnt_export_peer.py generate FONT    fontforge.open(FONT) (not timed), then generate() into a .ttf file
  sfnt_export_peer.py sweep LIST       for every font path of the file LIST (one a line): fontTools' load,
                                       ensureDecompiled() and save(), and FontForge's open and generate(); one
                                       line "PATH FONTTOOLS_SECONDS FONTFORGE_SECONDS" each (-1: it failed)
"""
import io
import os
import sys
import tempfile
import time

from fontTools.ttLib import TTFont

from peer_timing import median


def median_untimed(prepare, work):
    rounds = []
    for _ in range(5):
        state = prepare()
        start = time.process_time()
        work(state)
        rounds.append(time.process_time() - start)
    rounds.sort()
    return rounds[2]


def decompiled(path):
    font = TTFont(path)
    font.ensureDecompiled()
    return font


def fontforge_generate(path, folder):
    import fontforge
    font = fontforge.open(path)
    font.generate(os.path.join(folder, 'out.ttf'))
    font.close()


def main():
    mode, path = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        if mode == 'save':
            print('%.6f' % median_untimed(lambda: decompiled(path), lambda font: font.save(io.BytesIO())))
        elif mode == 'generate':
            import fontforge
            opened = []

            def prepare():
                for font in opened:
                    font.close()
                opened[:] = [fontforge.open(path)]
                return opened[0]
            print('%.6f' % median_untimed(prepare, lambda font: font.generate(os.path.join(folder, 'out.ttf'))))
        elif mode == 'sweep':
            with open(path) as f:
                fonts = [line.strip() for line in f if line.strip()]
            for font in fonts:
                try:
                    tt = median(lambda: decompiled(font).save(io.BytesIO()))
                except Exception:
                    tt = -1
                try:
                    ff = median(lambda: fontforge_generate(font, folder))
                except Exception:
                    ff = -1
                print('%s %.6f %.6f' % (font, tt, ff), flush=True)
        else:
            raise SystemExit('unknown mode ' + mode)


if __name__ == '__main__':
    main()
