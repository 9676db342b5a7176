// What the tests of the GSUB and GPOS table reader share: a writer of small tables with offsets filled
// in afterwards, and the read structure of a feature set as text lines that a fontTools oracle can
// print too.
#pragma once

#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/lists.h"
#include "variation/variation_axes.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qm::layout_test {

// Big-endian words, tags and offset slots; Fill writes the distance from a structure's start to the
// current end into a slot, so that the structure the slot names is written next.
class TTableBytes {
public:
    TTableBytes& W(std::initializer_list<uint32_t> aWords) {
        for (uint32_t w : aWords) {
            AppendBigEndian(fBytes, static_cast<uint16_t>(w));
        }
        return *this;
    }
    TTableBytes& L(uint32_t aValue) {
        AppendBigEndian(fBytes, aValue);
        return *this;
    }
    TTableBytes& T(const char (&aTag)[5]) {
        fBytes.insert(fBytes.end(), aTag, aTag + 4);
        return *this;
    }
    size_t Here() const { return fBytes.size(); }
    size_t Slot() {
        W({0});
        return Here() - 2;
    }
    size_t Slot32() {
        L(0);
        return Here() - 4;
    }
    void Put16(size_t aAt, uint32_t aValue) {
        StoreBigEndian(&fBytes.at(aAt + 1) - 1, static_cast<uint16_t>(aValue));
    }
    void Put32(size_t aAt, uint32_t aValue) { StoreBigEndian(&fBytes.at(aAt + 3) - 3, aValue); }
    void Fill(size_t aSlot, size_t aBase) { Put16(aSlot, static_cast<uint32_t>(Here() - aBase)); }
    void Fill32(size_t aSlot, size_t aBase) { Put32(aSlot, static_cast<uint32_t>(Here() - aBase)); }

    std::vector<uint8_t> fBytes;
};

inline std::string ReaderTagText(uint32_t aTag) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text += static_cast<char>((aTag >> (8 * i)) & 0xFF);
    }
    return text;
}

// The read structure, one line per object:
//   L <kind> <lookupFlag> <subtables> <filter>   the first aTableLookups lookups (the reverse chaining
//                                               lookups' helpers follow them); filter M<n> a mark
//                                               filtering set, A<n> a mark attachment class, - none
//   F <tag> <lookup ids>                        every feature, alternates of variations included
//   S <tag>, then D <required GSUB>/<required GPOS>: <feature ids> for the default language system and
//   G <tag> <required GSUB>/<required GPOS>: <feature ids> for the others (- for no required feature)
//   V <axis>:<min>:<max> ... | <from>><to> ...  per variation, ends in F2Dot14 units
inline std::vector<std::string> ReadStructureLines(TOpenTypeFeatureSet& aSet, int32_t aTableLookups) {
    aSet.RebuildIds();
    std::vector<std::string> lines;
    for (int32_t i = 0; i < aTableLookups && i < aSet.Lookups()->Count(); ++i) {
        TAbstractFeatureSetLookup* lookup = aSet.Lookups()->Items(i);
        std::string filter = "-";
        if (lookup->FilterClass() != nullptr) {
            const int32_t set = aSet.FilterClasses()->IndexOf(lookup->FilterClass());
            filter = set >= 0 ? "M" + std::to_string(set)
                              : "A" + std::to_string(aSet.AttachClasses()->IndexOf(lookup->FilterClass()));
        }
        lines.push_back("L " + std::to_string(lookup->GetLookupType()) + " " +
                        std::to_string(lookup->Flags()) + " " + std::to_string(lookup->SubTables().Count()) +
                        " " + filter);
    }
    for (TOpenTypeFeature* feature : *aSet.Features()) {
        std::string line = "F " + ReaderTagText(feature->Tag().Signature);
        for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
            line += " " + std::to_string(lookup->Id234());
        }
        lines.push_back(line);
    }
    auto languageLine = [](std::string aLine, TOpenTypeFeatureLanguage* aLanguage) {
        for (TLayoutTableKind table : {TLayoutTableKind::ltkGSUB, TLayoutTableKind::ltkGPOS}) {
            TOpenTypeFeature* required = aLanguage->RequiredFeature(table);
            aLine += (table == TLayoutTableKind::ltkGSUB ? " " : "/") +
                     (required != nullptr ? std::to_string(required->Id234()) : std::string("-"));
        }
        aLine += ":";
        for (TOpenTypeFeature* feature : *aLanguage->Features()) {
            aLine += " " + std::to_string(feature->Id234());
        }
        return aLine;
    };
    for (TOpenTypeFeatureScript* script : *aSet.Scripts()) {
        lines.push_back("S " + ReaderTagText(script->Tag().Signature));
        if (script->DefaultLanguage() != nullptr) {
            lines.push_back(languageLine("D", script->DefaultLanguage()));
        }
        for (TOpenTypeFeatureLanguage* language : *script->Languages()) {
            lines.push_back(languageLine("G " + ReaderTagText(language->Tag().Signature), language));
        }
    }
    for (TOpenTypeFeatureVariation* variation : *aSet.Variations()) {
        std::string line = "V";
        for (TVarCondition* condition : *variation->Conditions()) {
            line += " " + std::to_string(condition->Axis()->ItemIndex()) + ":" +
                    std::to_string(std::lround(condition->NormalizedMinValue() * 16384)) + ":" +
                    std::to_string(std::lround(condition->NormalizedMaxValue() * 16384));
        }
        line += " |";
        for (TVarFeatureSubstitution* substitution : *variation->Substitutions()) {
            line += " " + std::to_string(substitution->FeatureFrom()->Id234()) + ">" +
                    std::to_string(substitution->FeatureTo()->Id234());
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace qm::layout_test
