#pragma once
// A font for the feature builder tests: glyphs made by name, code point and OpenType class, anchors put by
// class and side, the program's Unicode data installed, and look-ups of the features a script's default
// language system holds.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/script_tags.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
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

    // The items of a substitution lookup, "in in > out out" (a class of several glyphs as "a|b"), in
    // subtable and item order; empty when there is no lookup of the name.
    std::vector<std::string> Items(const std::u16string& aLookup) const {
        std::vector<std::string> items;
        TAbstractFeatureSetLookup* lookup = Lookup(aLookup);
        if (lookup == nullptr) {
            return items;
        }
        const auto classText = [](const TGlyphClass* aClass) {
            std::string text;
            for (TGlyphContainer* glyph : aClass->Glyphs()) {
                text += (text.empty() ? "" : "|") + Utf16ToUtf8(glyph->Name());
            }
            return text;
        };
        for (TAbstractFeatureSetLookupSub* subTable : lookup->SubTables()) {
            auto* simple = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(subTable);
            if (simple == nullptr) {
                continue;
            }
            for (TGSUBSimpleItem* item : simple->Items()) {
                std::string text;
                for (TGlyphClass* input : item->Input()) {
                    text += classText(input) + " ";
                }
                text += ">";
                for (TGlyphClass* output : item->Output()) {
                    text += " " + classText(output);
                }
                items.push_back(text);
            }
        }
        return items;
    }
    // The glyph names of a named class; empty when there is none.
    std::vector<std::string> ClassGlyphs(const std::u16string& aClass) const {
        std::vector<std::string> names;
        if (TGlyphClass* glyphClass = Set()->GlyphClasses()->GetClassByName(aClass); glyphClass != nullptr) {
            for (TGlyphContainer* glyph : glyphClass->Glyphs()) {
                names.push_back(Utf16ToUtf8(glyph->Name()));
            }
        }
        return names;
    }

    // The program's Unicode data (categories, scripts) while the font lives.
    layout_test::TShapingUnicodeScope Unicode;
    std::unique_ptr<TFontContainer> Font = std::make_unique<TFontContainer>();
};

} // namespace qm::builder_test
