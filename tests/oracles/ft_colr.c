/* FreeType's drawing of a colour glyph, for the colour-layer drawing tests.
 *
 * Usage: ft_colr FONT PPEM PALETTE GLYPH X Y [X Y ...]
 * Loads the glyph with FT_LOAD_COLOR at PPEM pixels per em (unhinted) after selecting palette PALETTE,
 * renders it as BGRA, and prints for every point (X, Y in font units) one line "r g b a" of the pixel
 * there (0 0 0 0 outside the bitmap). The colours are unpremultiplied. Exits 1 on any FreeType error.
 * Written so that it compiles as C or C++. */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_COLOR_H

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    FT_Library library;
    FT_Face face;
    if (argc < 5 || (argc - 5) % 2 != 0) {
        fprintf(stderr, "usage: ft_colr FONT PPEM PALETTE GLYPH X Y [X Y ...]\n");
        return 1;
    }
    const int ppem = atoi(argv[2]);
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, (FT_UInt)ppem) != 0 ||
        FT_Palette_Select(face, (FT_UShort)atoi(argv[3]), NULL) != 0 ||
        FT_Load_Glyph(face, (FT_UInt)atoi(argv[4]), FT_LOAD_COLOR | FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) {
        fprintf(stderr, "ft_colr: FreeType could not load the glyph\n");
        return 1;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_BGRA && bitmap->rows > 0) {
        fprintf(stderr, "ft_colr: not a colour bitmap (mode %d)\n", (int)bitmap->pixel_mode);
        return 1;
    }
    const double scale = (double)ppem / face->units_per_EM;
    for (int i = 5; i + 1 < argc; i += 2) {
        const int x = (int)floor(atof(argv[i]) * scale) - slot->bitmap_left;
        const int y = slot->bitmap_top - 1 - (int)floor(atof(argv[i + 1]) * scale);
        unsigned r = 0, g = 0, b = 0, a = 0;
        if (x >= 0 && y >= 0 && x < (int)bitmap->width && y < (int)bitmap->rows) {
            const unsigned char* p = bitmap->buffer + y * bitmap->pitch + x * 4;
            a = p[3];
            if (a > 0) {
                b = (p[0] * 255u + a / 2) / a;
                g = (p[1] * 255u + a / 2) / a;
                r = (p[2] * 255u + a / 2) / a;
            }
        }
        printf("%u %u %u %u\n", r, g, b, a);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
