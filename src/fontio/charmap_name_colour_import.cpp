#include "fontio/charmap_name_colour_import.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/names/name_table.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/warning_collector.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "layout/model/feature_params.h"
#include "layout/model/feature_set.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/cmap/cmap_subtable.h"
#include "sfnt/cmap/cmap_table.h"
#include "sfnt/colour_tables.h"
#include "sfnt/svg_table.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace qm {

namespace {

// ---- character map

constexpr int32_t kUnicodeCodeSpace = 0x110000;

// The code points already in the character list, so that the first subtable mapping one wins.
class TMappedCodePoints {
public:
    TMappedCodePoints() : fBits(kUnicodeCodeSpace / 64) {}

    // False when the code point was there already.
    bool Insert(int32_t aCodePoint) {
        if (aCodePoint >= 0 && aCodePoint < kUnicodeCodeSpace) {
            uint64_t& word = fBits[static_cast<size_t>(aCodePoint) / 64];
            const uint64_t bit = uint64_t{1} << (aCodePoint % 64);
            if ((word & bit) != 0) {
                return false;
            }
            word |= bit;
            return true;
        }
        return fOutside.insert(aCodePoint).second;
    }

private:
    std::vector<uint64_t> fBits;
    std::unordered_set<int32_t> fOutside;
};

class TCharacterMapImport {
public:
    explicit TCharacterMapImport(TFontContainer& aFontContainer) : fFont(aFontContainer) {
        // At this point of the import glyph 0 has no name yet; a font that names it otherwise maps it
        // on purpose.
        if (fFont.Count() > 0) {
            const std::u16string& name = fFont.Items(0)->Name();
            fIgnoreGlyph0 = name.empty() || name == u".notdef";
        }
    }

    int32_t Added() const { return fAdded; }

    void AddMapping(int32_t aCodePoint, int32_t aGlyphIndex) {
        if (aGlyphIndex == 0 && fIgnoreGlyph0) {
            return;
        }
        if (!fFont.ValidGlyphId(aGlyphIndex)) {
            ++fOutsideFont;
            return;
        }
        if (fMapped.Insert(aCodePoint)) {
            fFont.AddCharacter(aCodePoint, aGlyphIndex);
            ++fAdded;
        }
    }

    void AddSubtable(const TCmapEncodingSubTable* aSubtable) {
        if (aSubtable == nullptr) {
            return;
        }
        for (int32_t i = 0; i < aSubtable->Count(); ++i) {
            const TCharacterToGlyphIndexMapping& m = aSubtable->Get(i);
            AddMapping(m.Character, m.GlyphIndex);
        }
    }

    // The Macintosh Roman codes that are control characters stand as they are; the others are Mac Roman
    // and count only for a font without any other character.
    void AddMacRomanSubtable(const TCmapEncodingSubTable* aSubtable) {
        if (aSubtable == nullptr) {
            return;
        }
        const bool convert = fAdded == 0;
        for (int32_t i = 0; i < aSubtable->Count(); ++i) {
            const TCharacterToGlyphIndexMapping& m = aSubtable->Get(i);
            const int32_t code = m.Character;
            if (code == 0 || code == 8 || code == 9 || code == 13 || code == 29) {
                AddMapping(code, m.GlyphIndex);
            } else if (convert) {
                const int32_t codePoint = MacRomanToUnicode(code);
                if (codePoint >= 0) {
                    AddMapping(codePoint, m.GlyphIndex);
                }
            }
        }
    }

    void WarnAboutOutsideMappings() const {
        if (fOutsideFont > 0) {
            TWarningCollector::AddFmt(
                u"The cmap table maps %d characters to glyphs beyond the font's %d glyphs; "
                u"they were left out.",
                {fOutsideFont, fFont.Count()});
        }
    }

private:
    TFontContainer& fFont;
    TMappedCodePoints fMapped;
    bool fIgnoreGlyph0 = false;
    int32_t fAdded = 0;
    int32_t fOutsideFont = 0;
};

// The records of a platform whose encodings aPick chooses, in encoding-record order.
template <class F>
void AddPlatformSubtables(TCharacterMapImport& aImport, const TTableCmap& aCmap, uint16_t aPlatformID,
                          const F& aPick) {
    for (int32_t i = 0; i < aCmap.NumberOfEncodingTables(); ++i) {
        const TCmapEncodingTableEntry* entry = aCmap.GetCmapEncodingTableEntry(i);
        if (entry->PlatFormID == aPlatformID && aPick(entry->PlatformSpecificEncodingID)) {
            aImport.AddSubtable(entry->CmapEncodingSubTable.get());
        }
    }
}

void ImportVariationSequences(TFontContainer& aFontContainer, const TTableCmap& aCmap) {
    const TCmapEncodingSubTable* subtable = aCmap.GetCmapEncodingSubTable(0, 5);
    if (subtable == nullptr) {
        return;
    }
    TUniVarSequences& sequences = *aFontContainer.UniVarSequences();
    for (const TVariationSequence& seq : subtable->fUnicodeVariationSequences.fItems) {
        TGlyphContainer* glyph = nullptr;
        if (seq.GlyphIndex < 0) {
            // A default sequence shows the glyph of its base character.
            if (!aFontContainer.GlyphByCodepoint(seq.Base, glyph)) {
                continue;
            }
        } else if (aFontContainer.ValidGlyphId(seq.GlyphIndex)) {
            glyph = aFontContainer.Items(seq.GlyphIndex);
        } else {
            continue;
        }
        sequences.AddSequence(seq.Base, seq.Selector, glyph);
    }
}

// ---- names

enum class TNameOwner : uint8_t { nmGlobal, nmInstance };

struct TNameTarget {
    uint16_t NameID;
    TNameOwner Owner;
    TSingleNameList& (*Global)(TGlobalMetrics&);
    TSingleNameList TVarInstance::*Instance;
};

#define QM_GLOBAL_NAME(id, getter)                                                                           \
    TNameTarget {                                                                                            \
        id, TNameOwner::nmGlobal, [](TGlobalMetrics& m) -> TSingleNameList& { return m.getter(); }, nullptr  \
    }
#define QM_INSTANCE_NAME(id, field)                                                                          \
    TNameTarget {                                                                                            \
        id, TNameOwner::nmInstance, nullptr, &TVarInstance::field                                            \
    }

// Name ID 15 is reserved and not read.
const std::array<TNameTarget, 25> kNameTargets = {
    QM_GLOBAL_NAME(0, NameCopyright),
    QM_INSTANCE_NAME(1, fNameFontFamily),
    QM_INSTANCE_NAME(2, fNameFontSubfamily),
    QM_INSTANCE_NAME(3, fNameUniqueFontID),
    QM_INSTANCE_NAME(4, fNameFullFontName),
    QM_INSTANCE_NAME(5, fNameVersion),
    QM_INSTANCE_NAME(6, fNamePostScript),
    QM_GLOBAL_NAME(7, NameTrademark),
    QM_GLOBAL_NAME(8, NameVendor),
    QM_GLOBAL_NAME(9, NameDesigner),
    QM_GLOBAL_NAME(10, NameDescription),
    QM_GLOBAL_NAME(11, NameVendorURL),
    QM_GLOBAL_NAME(12, NameDesignerURL),
    QM_GLOBAL_NAME(13, NameLicense),
    QM_GLOBAL_NAME(14, NameLicenseURL),
    QM_GLOBAL_NAME(16, FontName),
    QM_INSTANCE_NAME(17, fStyleName),
    QM_INSTANCE_NAME(18, fNameCompatibleFull),
    QM_GLOBAL_NAME(19, NameSample),
    QM_INSTANCE_NAME(20, fNamePostScriptCIDFindfontName),
    QM_INSTANCE_NAME(21, fNameWWSFamily),
    QM_INSTANCE_NAME(22, fNameWWSSubfamily),
    QM_GLOBAL_NAME(23, NamePaletteBackgroundLight),
    QM_GLOBAL_NAME(24, NamePaletteBackgroundDark),
    QM_GLOBAL_NAME(25, NameVarPostScriptPrefix),
};

#undef QM_GLOBAL_NAME
#undef QM_INSTANCE_NAME

// Every Windows record to the parts of the font that refer to name IDs of their own.
void OfferWindowsNames(TFontContainer& aFontContainer, const TTableName& aName) {
    const TNamePlatformList* platform = aName.GetPlatform(3, aFontContainer.IsSymbol() ? 0 : 1);
    if (platform == nullptr) {
        return;
    }
    TFeatureParams* featureParams =
        aFontContainer.FeatureSet() != nullptr ? aFontContainer.FeatureSet()->FeatureParams() : nullptr;
    for (int32_t l = 0; l < platform->Count(); ++l) {
        const TNameLanguageList* language = platform->Get(l);
        for (int32_t f = 0; f < language->Count(); ++f) {
            const TNameField* field = language->Get(f);
            const int32_t languageID = language->LanguageID;
            const int32_t nameID = field->NameID;
            if (featureParams != nullptr) {
                featureParams->ProcessNaming(languageID, nameID, field->NameString);
            }
            aFontContainer.VariationAxes()->ProcessNaming(languageID, nameID, field->NameString);
            aFontContainer.VarInstances()->ProcessNaming(languageID, nameID, field->NameString);
            aFontContainer.StyleAttributes()->ProcessNaming(languageID, nameID, field->NameString);
        }
    }
}

} // namespace

bool ImportCharactersFromCmap(TFontContainer& aFontContainer, const TTableCmap* aCmap) {
    if (aCmap == nullptr) {
        return false;
    }
    aFontContainer.Characters()->Clear();
    TCharacterMapImport import(aFontContainer);
    import.AddSubtable(aCmap->GetCmapEncodingSubTable(3, 1));
    bool lastResort = false;
    if (const TCmapEncodingSubTable* full = aCmap->GetCmapEncodingSubTable(3, 10)) {
        lastResort = full->SubTableFormat() == 13;
        import.AddSubtable(full);
    }
    if (import.Added() == 0) {
        if (const TCmapEncodingSubTable* symbol = aCmap->GetCmapEncodingSubTable(3, 0)) {
            // The file states the encoding: the characters read next are already symbol codes.
            aFontContainer.fIsSymbol = true;
            import.AddSubtable(symbol);
        }
    }
    if (!aFontContainer.IsSymbol()) {
        if (import.Added() == 0) {
            AddPlatformSubtables(import, *aCmap, 3, [](uint16_t aEncoding) {
                return aEncoding != 0 && aEncoding != 1 && aEncoding != 10;
            });
        }
        import.AddMacRomanSubtable(aCmap->GetCmapEncodingSubTable(1, 0));
        if (import.Added() == 0) {
            AddPlatformSubtables(import, *aCmap, 0, [](uint16_t) { return true; });
        }
    }
    import.WarnAboutOutsideMappings();
    ImportVariationSequences(aFontContainer, *aCmap);
    return lastResort;
}

void ImportNamesFromNameTable(TFontContainer& aFontContainer, const TTableName* aName) {
    if (aName == nullptr) {
        return;
    }
    const bool isSymbol = aFontContainer.IsSymbol();
    TVarInstance& instance = *aFontContainer.GetDefaultVarInstance();
    for (const TNameTarget& target : kNameTargets) {
        TSingleNameList& list = target.Owner == TNameOwner::nmGlobal
                                    ? target.Global(*aFontContainer.GlobalMetrics())
                                    : instance.*target.Instance;
        aName->FillSingleNameList(list, target.NameID, isSymbol);
    }
    OfferWindowsNames(aFontContainer, *aName);
}

void ImportPalettesFromCPAL(TFontContainer& aFontContainer, const TTableCPAL* aCPAL) {
    if (aCPAL != nullptr) {
        const int32_t entries = aCPAL->NumPaletteEntries;
        for (const TCPALPalette* source : aCPAL->Palettes) {
            const int64_t first = source->FirstColorIndex;
            if (first < 0 || first + entries > aCPAL->Colors.Count()) {
                TWarningCollector::AddFmt(
                    u"CPAL palette at colour record %d lies past the %d colour records; "
                    u"it was skipped.",
                    {first, aCPAL->Colors.Count()});
                continue;
            }
            TFontPalette* palette = aFontContainer.InsertPalette(aFontContainer.Palettes()->Count());
            for (int32_t i = 0; i < entries; ++i) {
                palette->AddColor(aCPAL->Colors.Items(static_cast<int32_t>(first) + i)->Color);
            }
        }
    }
    aFontContainer.InitPalette();
}

void ImportColorLayersFromCOLR(TFontContainer& aFontContainer, const TTableCOLR* aCOLR) {
    if (aCOLR == nullptr) {
        return;
    }
    const int32_t layerCount = aCOLR->GlyphLayers.Count();
    for (const TColrBaseGlyph* base : aCOLR->BaseGlyphs) {
        if (base->NumLayers <= 0 || !aFontContainer.ValidGlyphId(base->GlyphIndex)) {
            continue;
        }
        const int64_t end = static_cast<int64_t>(base->FirstLayerIndex) + base->NumLayers;
        for (int64_t i = base->FirstLayerIndex; i < end; ++i) {
            if (i < 0 || i >= layerCount) {
                continue;
            }
            const TColrGlyphLayer* layer = aCOLR->GlyphLayers.Items(static_cast<int32_t>(i));
            if (aFontContainer.ValidGlyphId(layer->GlyphIndex) &&
                aFontContainer.ValidPaletteId(layer->PaletteIndex)) {
                aFontContainer.AddColorLayer(base->GlyphIndex, layer->GlyphIndex, layer->PaletteIndex);
            }
        }
    }
}

void ImportSVGDocumentsFromSVG(TFontContainer& aFontContainer, const TTableSVG* aSVG,
                               const std::function<bool()>& aCheckAbort) {
    if (aSVG == nullptr) {
        return;
    }
    for (const TSVGDocument* document : aSVG->SVGDocuments) {
        if (document->EndGlyphID < document->StartGlyphID) {
            continue;
        }
        if (aCheckAbort && aCheckAbort()) {
            return;
        }
        if (!aFontContainer.ValidGlyphId(document->StartGlyphID)) {
            continue;
        }
        TMemoryStream& target = aFontContainer.Items(document->StartGlyphID)->SVGDocument();
        target.Clear();
        const std::span<const uint8_t> bytes(document->Document->Memory(),
                                             static_cast<size_t>(document->Document->Size()));
        const std::u16string id = u"glyph" + IntToStr(document->StartGlyphID);
        if (!EditSVGRootId(bytes, id, TSVGRootIdEdit::sieRemoveIfEquals, target)) {
            if (!bytes.empty()) {
                target.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            }
        }
        target.SetPosition(0);
    }
}

} // namespace qm
