#pragma once
// The steps of the OpenType importer that carry a font's character map, Unicode variation sequences,
// naming records, colour palettes, colour layers and SVG glyph documents into the font container.
//
// Each takes the container and the table object it reads (null when the font has no such table, which
// does nothing) and never raises on bad data: unmapped or invalid entries are skipped, with a warning in
// TWarningCollector where the font itself is at fault. The importer calls them in its own steps: the
// character map right after the glyphs were created, palettes, colour layers and SVG documents (in that
// order, since a colour layer's palette entry is checked against the palettes) before the layout tables,
// the names near the end, before it repairs the font names (TFontContainer::FixFontNames).

#include <functional>

namespace qm {

class TFontContainer;
class TTableCmap;
class TTableCOLR;
class TTableCPAL;
class TTableName;
class TTableSVG;

// Fills the character list (cleared first) from the cmap subtables in order of preference, the first
// subtable that maps a code point winning: (3,1), (3,10), then only without characters so far (3,0),
// which makes the font a symbol font; for a non-symbol font the other Windows subtables (when still
// without characters), (1,0) and the Unicode platform (when still without characters). Mappings to
// glyph 0 (unnamed or ".notdef") are ignored. Then the Unicode variation sequences of (0,5).
// Answers the importer's fLastResort: the (3,10) subtable is of format 13.
bool ImportCharactersFromCmap(TFontContainer& aFontContainer, const TTableCmap* aCmap);

// The naming lists of the global metrics and of the default named instance from their name IDs (0 to
// 25 but 15), then every record of the Windows platform (encoding 1, or 0 for a symbol font) offered
// to the feature parameters, the variation axes, the named instances and the style attributes.
void ImportNamesFromNameTable(TFontContainer& aFontContainer, const TTableName* aName);

// A container palette per CPAL palette; then, with or without a CPAL table, InitPalette.
void ImportPalettesFromCPAL(TFontContainer& aFontContainer, const TTableCPAL* aCPAL);

// The colour layers of every COLR base glyph whose base glyph, layer glyphs and palette entries are
// valid in the container.
void ImportColorLayersFromCOLR(TFontContainer& aFontContainer, const TTableCOLR* aCOLR);

// Each SVG document goes to its record's start glyph: with its root id "glyph" and that index removed
// when it is XML, byte for byte when it is not. aCheckAbort (may be empty) is asked before every
// record; true skips the rest.
void ImportSVGDocumentsFromSVG(TFontContainer& aFontContainer, const TTableSVG* aSVG,
                               const std::function<bool()>& aCheckAbort);

} // namespace qm
