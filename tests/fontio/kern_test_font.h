#pragma once
// A font for the kerning conversion tests: glyphs by name with an optional code point on one default
// master, with its feature set, and helpers that build language systems, features and pair lookups.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/script_tags.h"
#include "fontio/kern_conversion.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
#include "variation/font_masters.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qm::fontio_test {

class TKernTestFont {
public:
    // Glyphs named as given, each mapped to its code point (-1: none).
    explicit TKernTestFont(std::initializer_list<std::pair<const char16_t*, int32_t>> aGlyphs) {
        fDefault = fFont.FontMasters()->AddDefault();
        fFont.BeginUpdate();
        for (const auto& [name, codePoint] : aGlyphs) {
            TGlyphContainer* glyph = fFont.AddGlyph();
            glyph->fName = name;
            if (codePoint >= 0) {
                fFont.AddCharacter(codePoint, glyph->GlyphIndex());
            }
        }
    }
    // An empty font of aCount glyphs.
    explicit TKernTestFont(int32_t aCount) {
        fDefault = fFont.FontMasters()->AddDefault();
        fFont.BeginUpdate();
        fFont.SetGlyphCount(aCount);
    }
    ~TKernTestFont() { fFont.EndUpdate(false); }

    TFontContainer& Font() { return fFont; }
    TOpenTypeFeatureSet* Set() { return fFont.FeatureSet(); }
    TFontMaster* Default() const { return fDefault; }

    // The script's language system (DefaultLanguageTag: its default one), created when missing.
    TOpenTypeFeatureLanguage* Language(const char (&aScript)[5], uint32_t aLanguage) {
        TOpenTypeFeatureScript* script = Set()->Scripts()->FindByEnum(ScriptTag(aScript));
        if (script == nullptr) {
            script = Set()->AddScript(TOpenTypeScriptTag(ScriptTag(aScript)));
        }
        return script->ForceLanguage(aLanguage);
    }
    // A new feature over the lookups, used by the language systems.
    TOpenTypeFeature* Feature(const char (&aTag)[5],
                              std::initializer_list<TAbstractFeatureSetLookup*> aLookups,
                              std::initializer_list<TOpenTypeFeatureLanguage*> aLanguages) {
        TOpenTypeFeature* feature = Set()->AddFeature(TOpenTypeFeatureTagRec(FeatureTag(aTag)));
        for (TAbstractFeatureSetLookup* lookup : aLookups) {
            feature->Lookups()->Add(lookup);
        }
        for (TOpenTypeFeatureLanguage* language : aLanguages) {
            language->Features()->Add(feature);
        }
        return feature;
    }
    // A pair of two glyph lists with the first side's values at the default master.
    TGPOSPair* AddPair(TGPOSPairLookupSub* aSub, std::initializer_list<int32_t> aFirst,
                       std::initializer_list<int32_t> aSecond, int16_t aXAdvance, int16_t aXPlacement = 0) {
        auto pair = std::make_unique<TGPOSPair>(Set(), ClassOf(aFirst), ClassOf(aSecond));
        TOTGPOSValue* value = pair->fLayersFirst->ForceMaster(fDefault, false)->fValue.get();
        value->fXAdvance = aXAdvance;
        value->fXPlacement = aXPlacement;
        pair->fLayersSecond->ForceMaster(fDefault, false);
        TGPOSPair* result = pair.get();
        aSub->Items().Add(std::move(pair));
        return result;
    }

private:
    TGlyphClass* ClassOf(std::initializer_list<int32_t> aGlyphs) {
        if (aGlyphs.size() == 1) {
            return Set()->GlyphClasses()->ForceByGlyphId(*aGlyphs.begin());
        }
        TGlyphClass* glyphClass =
            Set()->GlyphClasses()->ForceByName(u"class" + std::u16string(1, char16_t(u'A' + fClassCount++)));
        for (int32_t glyph : aGlyphs) {
            glyphClass->AddGlyphByID(glyph);
        }
        return glyphClass;
    }

    TFontContainer fFont;
    TFontMaster* fDefault = nullptr;
    int32_t fClassCount = 0;
};

} // namespace qm::fontio_test
