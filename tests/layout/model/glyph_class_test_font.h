#pragma once
// A glyph-only font with named glyphs and a feature set over it, for the glyph class tests.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qm::testing {

struct TGlyphClassTestFont {
    // Glyphs named by the names, in order: the glyph index of a name is its position.
    explicit TGlyphClassTestFont(std::initializer_list<const char16_t*> aNames) {
        for (const char16_t* name : aNames) {
            Font.AddGlyph()->fName = name;
        }
        FeatureSet = std::make_unique<TOpenTypeFeatureSet>(&Font);
    }
    // Glyphs named g0, g1, ...
    explicit TGlyphClassTestFont(int32_t aGlyphCount) {
        for (int32_t i = 0; i < aGlyphCount; ++i) {
            Font.AddGlyph()->fName = u"g" + std::u16string(1, u'0' + (i / 100) % 10) +
                                     std::u16string(1, u'0' + (i / 10) % 10) +
                                     std::u16string(1, u'0' + i % 10);
        }
        FeatureSet = std::make_unique<TOpenTypeFeatureSet>(&Font);
    }

    TGlyphContainer* Glyph(const std::u16string& aName) {
        TGlyphContainer* glyph = nullptr;
        Font.GlyphByName(aName, glyph);
        return glyph;
    }

    // A class not in any list, owned by the fixture.
    TGlyphClass* NewClass(std::u16string aName, std::initializer_list<const char16_t*> aGlyphNames,
                          TGlyphClassSource aSource = TGlyphClassSource::gcsFont) {
        auto glyphClass = std::make_unique<TGlyphClass>(FeatureSet.get(), aSource);
        glyphClass->SetName(std::move(aName));
        for (const char16_t* name : aGlyphNames) {
            glyphClass->AddGlyphByID(Glyph(name)->GlyphIndex());
        }
        Classes.push_back(std::move(glyphClass));
        return Classes.back().get();
    }
    // A class appended to the feature set's class list (numbered by RebuildIds).
    TGlyphClass* ListedClass(std::u16string aName, std::initializer_list<const char16_t*> aGlyphNames,
                             TGlyphClassSource aSource = TGlyphClassSource::gcsFont) {
        auto glyphClass = std::make_unique<TGlyphClass>(FeatureSet.get(), aSource);
        glyphClass->SetName(std::move(aName));
        for (const char16_t* name : aGlyphNames) {
            glyphClass->AddGlyphByID(Glyph(name)->GlyphIndex());
        }
        TGlyphClass* result = glyphClass.get();
        FeatureSet->GlyphClasses()->Add(std::move(glyphClass));
        FeatureSet->RebuildIds();
        return result;
    }
    TGlyphClass* Class0() { return FeatureSet->GlyphClasses()->GetItem(-1); }

    // The member names, in order.
    static std::vector<std::u16string> Names(const TGlyphClass& aClass) {
        std::vector<std::u16string> names;
        for (const TGlyphContainer* glyph : aClass.Glyphs()) {
            names.push_back(glyph->fName);
        }
        return names;
    }

    void MarkPending(std::initializer_list<const char16_t*> aGlyphNames) {
        for (const char16_t* name : aGlyphNames) {
            Glyph(name)->fStates.Include(TGlyphContainerState::gsDeletePending);
        }
    }

    TFontContainer Font;
    std::unique_ptr<TOpenTypeFeatureSet> FeatureSet;
    std::vector<std::unique_ptr<TGlyphClass>> Classes;
};

} // namespace qm::testing
