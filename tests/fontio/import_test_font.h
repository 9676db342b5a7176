#pragma once
// A font as the importer has it when its character map, names and colour tables are read: a default
// master, a default instance and a number of glyphs without names, inside an update bracket.

#include "fontcontainer/font_container.h"
#include "variation/font_masters.h"

#include <cstdint>

namespace qm::fontio_test {

class TImportFont {
public:
    explicit TImportFont(int32_t aGlyphs) {
        fFont.FontMasters()->AddDefault();
        fFont.BeginUpdate();
        fFont.SetGlyphCount(aGlyphs);
        fFont.ForceDefaultInstance();
    }
    TImportFont(const TImportFont&) = delete;
    TImportFont& operator=(const TImportFont&) = delete;
    ~TImportFont() { fFont.EndUpdate(false); }

    TFontContainer& Font() { return fFont; }

private:
    TFontContainer fFont;
};

} // namespace qm::fontio_test
