#pragma once
// Writes the font's GDEF table from its own feature set and glyphs: the GlyphClassDef from each glyph's
// OpenType glyph type in use (base 1, ligature 2, mark 3, component 4; an unassigned glyph stays
// unclassed), the LigCaretList from the anchors of the anchor class "caret", the MarkGlyphSetsDef from
// the feature set's mark filtering sets, and the item variation store of a variable font. Writing GSUB
// and GPOS adds filter classes and variation deltas that GDEF holds, so GDEF is written after them.
//
// Version 1.3 when the item variation store holds data, else 1.2 when there are mark filtering sets,
// else 1.0. No AttachList, MarkAttachClassDef or format-2 carets are written. The header's 16-bit offsets
// are checked: a part beyond 65535 bytes raises TableOptimizerOffsetException instead of being cut.

#include "foundation/base_object.h"

#include <cstdint>
#include <vector>

namespace qm {

class TMemoryStream;
class TOpenTypeFeatureSet;
class TOTClassDef;
class TStream;

class TGDEFOpenTypeFeatureSetWriter : public TObjectEx {
    QM_CLASS(TGDEFOpenTypeFeatureSetWriter, TObjectEx)
public:
    explicit TGDEFOpenTypeFeatureSetWriter(TOpenTypeFeatureSet* aFeatureSet);
    ~TGDEFOpenTypeFeatureSetWriter() override;

    // The application setting FontExportCompressOTLF for the ligature caret list's optimizer.
    void SetCompressOTLF(bool aValue) { fCompressOTLF = aValue; }

    // Appends the GDEF table at the stream's position and writes its header last.
    void SaveToStream(TStream& aStream);
    // The last table written holds a part beyond its header: a glyph class definition, a ligature caret
    // list, mark glyph sets or an item variation store. A table without one is empty.
    bool WroteContent() const { return fWroteContent; }

    // Adds a glyph to the class definition under the class rules: a glyph in no class gets it, one in
    // class 1 or 2 moves to it, one in class 3 stays there; one in another class raises "Cannot add
    // glyphid ...". aClassOf holds each glyph's current class (0 for none).
    void AddToClassDef(TOTClassDef& aClassDef, std::vector<uint8_t>& aClassOf, int32_t aGlyphIndex,
                       uint8_t aClass) const;

private:
    void WriteLigCaretList(TMemoryStream& aStream);
    void WriteMarkGlyphSetsDef(TStream& aStream);

    TOpenTypeFeatureSet* fFeatureSet;
    int64_t fStartPos = 0;
    bool fCompressOTLF = false;
    bool fWroteContent = false;
};

} // namespace qm
