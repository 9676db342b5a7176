#pragma once
// A small font for the context rule tests: glyphs named by the test, marks by their GDEF type, the
// feature set over them, and helpers that build chained context lookups and rules from glyph names and
// shape runs of glyph names.

#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "test_lookups.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qm::layout_test {

// The glyphs of every context test; those named m1, m2, m3 are marks and f_i a ligature by their GDEF
// type.
inline const std::vector<std::u16string>& ContextTestGlyphNames() {
    static const std::vector<std::u16string> names{u".notdef", u"a",  u"b",  u"c",  u"d",  u"f", u"i",
                                                   u"x",       u"y",  u"z",  u"A",  u"B",  u"C", u"X",
                                                   u"f_i",     u"m1", u"m2", u"m3", u"ab", u"ss"};
    return names;
}

// A rule's nested lookup record: the lookup applied at the input position.
struct TTestRecord {
    int32_t Sequence;
    TAbstractFeatureSetLookup* Lookup;
};

class TContextTestFont {
public:
    TContextTestFont() {
        for (const std::u16string& name : ContextTestGlyphNames()) {
            TGlyphContainer* glyph = Font.AddGlyph();
            glyph->fName = name;
            if (name.size() == 2 && name[0] == u'm') {
                glyph->SetOTType(TGlyphOpenTypeType::gotMark);
            } else if (name == u"f_i") {
                glyph->SetOTType(TGlyphOpenTypeType::gotLigature);
            } else {
                glyph->SetOTType(TGlyphOpenTypeType::gotBase);
            }
        }
        Set = std::make_unique<TOpenTypeFeatureSet>(&Font);
    }

    TGlyphContainer* G(const std::u16string& aName) {
        TGlyphContainer* glyph = nullptr;
        Font.GlyphByName(aName, glyph);
        return glyph;
    }
    // The single-glyph class of the glyph.
    TGlyphClass* S(const std::u16string& aName) { return Set->GlyphClasses()->ForceByGlyph(G(aName)); }
    // A font class of the glyphs, in the set's class list.
    TGlyphClass* Class(const std::u16string& aName, std::initializer_list<const char16_t*> aGlyphs) {
        auto glyphClass = std::make_unique<TGlyphClass>(Set.get(), TGlyphClassSource::gcsFont);
        glyphClass->SetName(aName);
        for (const char16_t* glyph : aGlyphs) {
            glyphClass->AddUniqueByGlyph(G(glyph));
        }
        TGlyphClass* result = glyphClass.get();
        Set->GlyphClasses()->Add(std::move(glyphClass));
        return result;
    }
    TGlyphClass* Class0() { return Set->GlyphClasses()->Class0(); }

    // A chained context substitution lookup with one subtable.
    TGSUBChainedContextLookup* AddChained(uint16_t aFlags = 0, TGlyphClass* aFilterClass = nullptr) {
        auto* lookup =
            static_cast<TGSUBChainedContextLookup*>(Set->AddLookup(&TGSUBChainedContextLookup::Create));
        lookup->SetFlags(aFlags);
        if (aFilterClass != nullptr) {
            lookup->SetFilterClass(aFilterClass);
        }
        lookup->AddSubTable();
        return lookup;
    }
    static TAbstractContextBaseLookupSub* Sub(TAbstractFeatureSetLookup* aLookup, int32_t aIndex = 0) {
        return static_cast<TAbstractContextBaseLookupSub*>(aLookup->SubTables().Items(aIndex));
    }
    // A rule appended to the subtable: backtrack (nearest first), input, lookahead and records.
    TContextRule* AddRule(TAbstractContextBaseLookupSub* aSub, std::vector<TGlyphClass*> aBackTrack,
                          std::vector<TGlyphClass*> aInput, std::vector<TGlyphClass*> aLookAhead,
                          std::vector<TTestRecord> aRecords) {
        return AddRule(aSub->Rules(), std::move(aBackTrack), std::move(aInput), std::move(aLookAhead),
                       std::move(aRecords));
    }
    TContextRule* AddRule(TContextRuleList& aRules, std::vector<TGlyphClass*> aBackTrack,
                          std::vector<TGlyphClass*> aInput, std::vector<TGlyphClass*> aLookAhead,
                          std::vector<TTestRecord> aRecords) {
        auto rule = std::make_unique<TContextRule>(Set.get());
        for (TGlyphClass* glyphClass : aBackTrack) {
            rule->BackTrack().Add(glyphClass);
        }
        for (TGlyphClass* glyphClass : aInput) {
            rule->Input().Add(glyphClass);
        }
        for (TGlyphClass* glyphClass : aLookAhead) {
            rule->LookAhead().Add(glyphClass);
        }
        for (const TTestRecord& record : aRecords) {
            rule->SubstTables().Add(record.Lookup, record.Sequence);
        }
        TContextRule* result = rule.get();
        aRules.Add(std::move(rule));
        return result;
    }
    // Singles of the glyph names: {"a", "b"} gives their single-glyph classes.
    std::vector<TGlyphClass*> Singles(std::initializer_list<const char16_t*> aNames) {
        std::vector<TGlyphClass*> classes;
        for (const char16_t* name : aNames) {
            classes.push_back(S(name));
        }
        return classes;
    }

    // A single substitution used by many tests: a b c x i to A B C X z.
    TTestSingleLookup* AddSub() {
        return AddTestSingleLookup(*Set, {{G(u"a"), G(u"A")},
                                          {G(u"b"), G(u"B")},
                                          {G(u"c"), G(u"C")},
                                          {G(u"x"), G(u"X")},
                                          {G(u"i"), G(u"z")}});
    }

    // A segment of the glyphs named in the text, separated by blanks.
    std::unique_ptr<TScriptSegment> Run(const std::u16string& aText) {
        auto segment = std::make_unique<TScriptSegment>();
        size_t start = 0;
        while (start < aText.size()) {
            size_t end = aText.find(u' ', start);
            if (end == std::u16string::npos) {
                end = aText.size();
            }
            if (end > start) {
                segment->AddGlyph(G(aText.substr(start, end - start)));
            }
            start = end + 1;
        }
        return segment;
    }
    static std::u16string Text(const TScriptSegment& aSegment) {
        std::u16string text;
        for (const TGlyphPositioning* positioning : aSegment) {
            if (!text.empty()) {
                text += u' ';
            }
            text += positioning->fGlyph != nullptr ? positioning->fGlyph->Name() : u"?";
        }
        return text;
    }
    // The lookup applied over the whole run, as a feature applies it; the names of the glyphs after.
    std::u16string Shape(TAbstractFeatureSetLookup* aLookup, const std::u16string& aText,
                         TScriptSegment** aSegment = nullptr) {
        fLastRun = Run(aText);
        aLookup->ApplyToRunFull(fLastRun.get(), 0);
        if (aSegment != nullptr) {
            *aSegment = fLastRun.get();
        }
        return Text(*fLastRun);
    }
    // The texts of the trace records of the last run shaped, of one kind.
    std::vector<std::u16string> TraceTexts(TOTLFDebugRecordKind aKind) const {
        std::vector<std::u16string> texts;
        for (const TOTLFDebugRecord& record : fLastRun->DebugData()->Records()) {
            if (record.Kind == aKind) {
                texts.push_back(record.Text);
            }
        }
        return texts;
    }
    int32_t TraceCount(TOTLFDebugRecordKind aKind) const {
        return static_cast<int32_t>(TraceTexts(aKind).size());
    }

    TFontContainer Font;
    std::unique_ptr<TOpenTypeFeatureSet> Set;

private:
    std::unique_ptr<TScriptSegment> fLastRun;
};

} // namespace qm::layout_test
