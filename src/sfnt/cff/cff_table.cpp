/*
 * Connects the table list to the CFF font set. Loading passes the em size on, reads the set and
 * remembers its first font, which the count, name and outline queries then use; without a first
 * font they give zero, an empty name or no drawing.
 */
#include "sfnt/cff/cff_table.h"

#include "rtl/streams.h"
#include "sfnt/cff/cff_font.h"
#include "sfnt/cff/type2_charstrings.h"

namespace qm {

TTableCFF::TTableCFF(const TTag& TheTableTag)
    : TFontTable(NormalizeTag(TheTableTag)), fCFFFont(std::make_unique<TCFFFont>()) {
    CheckTableTag(NormalizeTag(TheTableTag), kTableTag, StaticClass().ClassName());
}

TTableCFF::~TTableCFF() = default;

void TTableCFF::LoadFromStream(TStream& aStream) {
    // The pointer refers into the set about to be reloaded, so it is dropped first and stays null
    // if reading raises.
    fFirstFont = nullptr;
    fCFFFont->fUnitsPerEm = fUnitsPerEm;
    fCFFFont->LoadFromStream(aStream);
    fFirstFont = fCFFFont->Count() > 0 ? fCFFFont->GetItem(0) : nullptr;
}

void TTableCFF::SaveToStream(TStream& aStream) {
    // The font set needs a stream whose position 0 is the table start, so it writes to a buffer
    // and aStream may stand anywhere.
    TMemoryStream buffer;
    fCFFFont->SaveToStream(buffer);
    if (buffer.Size() > 0) {
        aStream.WriteBuffer(buffer.Memory(), buffer.Size());
    }
}

int32_t TTableCFF::GlyphCount() const {
    return fFirstFont != nullptr ? fFirstFont->GlyphCount() : 0;
}

std::u16string TTableCFF::GetGlyphName(int32_t aIndex) const {
    return fFirstFont != nullptr ? fFirstFont->fCharSet->GetGlyphName(aIndex) : std::u16string();
}

void TTableCFF::GetGlyphOutlines(int32_t aIndex, const TTableCmap* aCMAPTable, TBaseGlyphLayer* aLayer) {
    if (fFirstFont != nullptr) {
        fFirstFont->GetGlyphOutline(aIndex, aCMAPTable, aLayer);
    }
}

} // namespace qm
