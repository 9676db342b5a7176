#pragma once
// A feature set of a font with a few glyphs, for the tests of the whole-set operations: builders for
// lookups with content, features over them and language systems that switch them on. The lookups are
// the stand-in test lookups of registered_test_lookups.h.

#include "layout/registered_test_lookups.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qm::layout_test {

inline TOpenTypeFeatureTagRec TagOf(const char (&aTag)[5]) {
    return TOpenTypeFeatureTagRec(FeatureTag(aTag));
}

// The tag value of a text of four characters (fewer are padded with blanks).
inline uint32_t TagValue(const std::string& aText) {
    uint32_t tag = 0;
    for (size_t i = 0; i < 4; ++i) {
        tag |= static_cast<uint32_t>(static_cast<uint8_t>(i < aText.size() ? aText[i] : ' ')) << (8 * i);
    }
    return tag;
}

class FeatureSetFixture : public ::testing::Test {
protected:
    FeatureSetFixture() {
        for (const char16_t* name : {u".notdef", u"a", u"b", u"c", u"d"}) {
            fFont.AddGlyph()->fName = name;
        }
    }

    // A lookup of the kind with one subtable of content (value 1), named when a name is given.
    TStreamTestLookup* AddTestLookup(uint8_t aKind, const std::u16string& aName = {}) {
        auto* lookup = AsTestLookup(fSet.AddLookup(aKind));
        lookup->AddSubTable();
        lookup->Sub(0)->fValue = 1;
        if (!aName.empty()) {
            lookup->SetName(aName);
        }
        return lookup;
    }
    TOpenTypeFeature* AddTestFeature(const char (&aTag)[5],
                                     std::initializer_list<TAbstractFeatureSetLookup*> aLookups) {
        TOpenTypeFeature* feature = fSet.AddFeature(TagOf(aTag));
        for (TAbstractFeatureSetLookup* lookup : aLookups) {
            feature->Lookups()->Add(lookup);
        }
        fSet.Features()->ForceUniqueName(feature);
        return feature;
    }
    // The script's default language system, made with the script when missing.
    TOpenTypeFeatureLanguage* DefaultLanguageOf(const char (&aScript)[5]) {
        TOpenTypeFeatureScript* script = fSet.Scripts()->FindByEnum(ScriptTag(aScript));
        if (script == nullptr) {
            script = fSet.AddScript(TOpenTypeScriptTag(ScriptTag(aScript)));
        }
        return script->ForceLanguage(DefaultLanguageTag);
    }
    std::vector<TOpenTypeFeature*> Features() const {
        return {fSet.Features()->begin(), fSet.Features()->end()};
    }
    std::vector<TAbstractFeatureSetLookup*> Lookups() const {
        return {fSet.Lookups()->begin(), fSet.Lookups()->end()};
    }

    TTestLookupRegistration fRegistration;
    TFontContainer fFont;
    TOpenTypeFeatureSet fSet{&fFont};
};

} // namespace qm::layout_test
