#pragma once
// A font for the feature builder tests: glyphs made by name, code point and OpenType class, anchors put by
// class and side, the program's Unicode data installed, and look-ups of the features a script's default
// language system holds.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/script_tags.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "layout/shaping_test_font.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "rtl/strings.h"

#include <memory>
#include <string>
#include <vector>

namespace qm::builder_test {

struct TBuilderTestFont {
    TGlyphContainer* Add(const std::u16string& aName, int32_t aCodePoint = -1,
                         TGlyphOpenTypeType aType = TGlyphOpenTypeType::gotBase) {
        TGlyphContainer* glyph = Font->AddGlyph();
        glyph->fName = aName;
        if (aCodePoint >= 0) {
            Font->AddCharacter(aCodePoint, glyph->GlyphIndex());
        }
        glyph->SetOTType(aType);
        return glyph;
    }
    TGlyphContainer* Mark(const std::u16string& aName, int32_t aCodePoint) {
        return Add(aName, aCodePoint, TGlyphOpenTypeType::gotMark);
    }
    // An anchor of the class on the glyph's base side (aMark false) or mark side.
    void Put(TGlyphContainer* aGlyph, const std::u16string& aClass, bool aMark) {
        TAnchorClass* anchorClass = Set()->AnchorClasses()->ForceClass(aClass);
        Set()->Anchors()->ForceAnchorSet(aGlyph, anchorClass, aMark);
    }
    void Entry(TGlyphContainer* aGlyph) { Set()->Anchors()->ForceAnchorSetEntry(aGlyph); }
    void Exit(TGlyphContainer* aGlyph) { Set()->Anchors()->ForceAnchorSetExit(aGlyph); }

    TOpenTypeFeatureSet* Set() const { return Font->FeatureSet(); }
    TAbstractFeatureSetLookup* Lookup(const std::u16string& aName) const {
        return Set()->Lookups()->FindByName(aName);
    }
    std::vector<std::string> LookupNames() const {
        std::vector<std::string> names;
        for (TAbstractFeatureSetLookup* lookup : *Set()->Lookups()) {
            names.push_back(Utf16ToUtf8(lookup->Name()));
        }
        return names;
    }
    // The lookup names of the feature of that tag in the script's default language system.
    std::vector<std::string> FeatureLookups(const char (&aScript)[5], const char (&aFeature)[5]) const {
        std::vector<std::string> names;
        TOpenTypeFeatureScript* script = Set()->Scripts()->FindByEnum(ScriptTag(aScript));
        if (script == nullptr || script->DefaultLanguage() == nullptr) {
            return names;
        }
        for (TOpenTypeFeature* feature : *script->DefaultLanguage()->Features()) {
            if (feature->Tag() == TOpenTypeFeatureTagRec(FeatureTag(aFeature))) {
                for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
                    names.push_back(Utf16ToUtf8(lookup->Name()));
                }
            }
        }
        return names;
    }

    // The program's Unicode data (categories, scripts) while the font lives.
    layout_test::TShapingUnicodeScope Unicode;
    std::unique_ptr<TFontContainer> Font = std::make_unique<TFontContainer>();
};

} // namespace qm::builder_test
