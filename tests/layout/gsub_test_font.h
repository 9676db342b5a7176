#pragma once
// A small font for the substitution lookup tests: named glyphs, the feature set over them, and helpers
// that build substitution items from glyph names (a position of one name is that glyph's single-glyph
// class, a position of several names a font class of them) and shape runs of glyph names.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/streams.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qm::gsub_test {

using TPositions = std::vector<std::vector<std::u16string>>;

inline const std::vector<std::u16string>& GSUBTestGlyphNames() {
    static const std::vector<std::u16string> names{
        u".notdef", u"a",     u"b",   u"c",   u"d",   u"e",   u"f",   u"i",   u"x",
        u"y",       u"z",     u"a.1", u"b.1", u"c.1", u"a.2", u"b.2", u"c.2", u"f_i",
        u"f_f",     u"f_f_i", u"F",   u"I",   u"f_I", u"F_i", u"F_I", u"m1",  u"m2"};
    return names;
}

class TGSUBTestFont {
public:
    TGSUBTestFont() {
        for (const std::u16string& name : GSUBTestGlyphNames()) {
            TGlyphContainer* glyph = Font.AddGlyph();
            glyph->fName = name;
            glyph->SetOTType(name.size() == 2 && name[0] == u'm' ? TGlyphOpenTypeType::gotMark
                                                                 : TGlyphOpenTypeType::gotBase);
        }
        Set = std::make_unique<TOpenTypeFeatureSet>(&Font);
    }

    TGlyphContainer* G(const std::u16string& aName) {
        TGlyphContainer* glyph = nullptr;
        Font.GlyphByName(aName, glyph);
        return glyph;
    }
    int32_t Id(const std::u16string& aName) { return G(aName)->GlyphIndex(); }
    TGlyphClass* S(const std::u16string& aName) { return Set->GlyphClasses()->ForceByGlyph(G(aName)); }
    // A font class of the glyphs, in the set's class list.
    TGlyphClass* Class(const std::vector<std::u16string>& aGlyphs) {
        auto glyphClass = std::make_unique<TGlyphClass>(Set.get(), TGlyphClassSource::gcsFont);
        ++fClassCounter;
        glyphClass->SetName(NextClassName());
        for (const std::u16string& glyph : aGlyphs) {
            glyphClass->AddGlyphByID(Id(glyph));
        }
        TGlyphClass* result = glyphClass.get();
        Set->GlyphClasses()->Add(std::move(glyphClass));
        return result;
    }
    TGlyphClass* Position(const std::vector<std::u16string>& aGlyphs) {
        return aGlyphs.size() == 1 ? S(aGlyphs[0]) : Class(aGlyphs);
    }
    TGSUBSimpleItem* AddItem(TGSUBSimpleList& aItems, const TPositions& aInput, const TPositions& aOutput) {
        TGSUBSimpleItem* item = aItems.AddItem();
        for (const auto& position : aInput) {
            item->Input().Add(Position(position));
        }
        for (const auto& position : aOutput) {
            item->Output().Add(Position(position));
        }
        return item;
    }
    template <class Lookup> TAbstractGSUBSimpleLookupSub* AddSub() {
        TAbstractFeatureSetLookup* lookup = Set->AddLookup(&Lookup::Create);
        return static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    }

    // A new subtable of aLookup read from the bytes as the table reader reads it (sorted unless asked
    // not to); a subtable whose reading raises is removed again and the error passed on.
    TAbstractFeatureSetLookupSub* Read(TAbstractFeatureSetLookup* aLookup, const std::vector<uint8_t>& aBytes,
                                       bool aSort = true) {
        TOpenTypeFeatureFontStream stream(aBytes);
        TAbstractFeatureSetLookupSub* sub = aLookup->AddSubTable();
        try {
            sub->LoadFromFontStream(stream);
        } catch (...) {
            aLookup->SubTables().Delete(aLookup->SubTables().Count() - 1);
            throw;
        }
        if (aSort) {
            sub->SortItems();
        }
        return sub;
    }
    // The subtable written alone, at 0, with its own optimizer, laid out.
    static std::vector<uint8_t> Write(TAbstractFeatureSetLookupSub* aSub) {
        TMemoryStream bytes;
        TTableOptimizer optimizer(&bytes, 0);
        aSub->SaveToFontStream(bytes, &optimizer);
        optimizer.ProcessAll(bytes, 0);
        return bytes.ToBytes();
    }

    // Glyph names of an item side, one string per position: the glyph names joined by blanks.
    static std::vector<std::u16string> Names(const TGlyphClassReferenceList& aList) {
        std::vector<std::u16string> result;
        for (const TGlyphClass* glyphClass : aList) {
            std::u16string text;
            for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
                text += (text.empty() ? u"" : u" ") + glyph->fName;
            }
            result.push_back(text);
        }
        return result;
    }
    // Every item as "in1|in2>out1|out2".
    static std::vector<std::u16string> Describe(const TGSUBSimpleList& aItems) {
        std::vector<std::u16string> result;
        for (const TGSUBSimpleItem* item : aItems) {
            std::u16string text;
            for (const auto& name : Names(item->Input())) {
                text += (text.empty() ? u"" : u"|") + name;
            }
            text += u">";
            bool first = true;
            for (const auto& name : Names(item->Output())) {
                text += (first ? u"" : u"|") + name;
                first = false;
            }
            result.push_back(text);
        }
        return result;
    }

    // A segment of the glyphs, prepared for shaping.
    std::unique_ptr<TScriptSegment> Segment(const std::vector<std::u16string>& aGlyphs) {
        auto segment = std::make_unique<TScriptSegment>();
        for (const std::u16string& name : aGlyphs) {
            segment->AddGlyph(G(name));
        }
        return segment;
    }
    // The lookup applied over the whole run, as a feature applies it; the glyph names after.
    std::vector<std::u16string> Shape(TAbstractFeatureSetLookup* aLookup,
                                      const std::vector<std::u16string>& aGlyphs,
                                      int32_t aAlternateIndex = 0) {
        LastRun = Segment(aGlyphs);
        aLookup->ApplyToRunFull(LastRun.get(), aAlternateIndex);
        return GlyphNames(*LastRun);
    }
    static std::vector<std::u16string> GlyphNames(const TScriptSegment& aSegment) {
        std::vector<std::u16string> result;
        for (const TGlyphPositioning* record : aSegment) {
            result.push_back(record->fGlyph != nullptr ? record->fGlyph->fName : u"?");
        }
        return result;
    }

    TFontContainer Font;
    std::unique_ptr<TOpenTypeFeatureSet> Set;
    std::unique_ptr<TScriptSegment> LastRun;

private:
    std::u16string NextClassName() {
        std::u16string name = u"cls";
        for (char c : std::to_string(fClassCounter)) {
            name += static_cast<char16_t>(c);
        }
        return name;
    }
    int32_t fClassCounter = 0;
};

} // namespace qm::gsub_test
