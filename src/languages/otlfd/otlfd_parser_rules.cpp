// The otlfd substitution rules (`sub` input -> output) and the single and pair positioning rules
// (`pos` with value records) of a lookup block.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/framework/compiler_lookups.h"
#include "languages/otlfd/otlfd_parser.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_subtable.h"
#include "variation/font_masters.h"

#include <functional>
#include <unordered_set>
#include <vector>

namespace qm {

namespace {

using TT = TOTLFTokenType;
using KW = TOTLFKeyword;

bool IsRuleToken(const TOTLFDToken* aToken, TOTLFTokenType aType) {
    return aToken != nullptr && aToken->fTokenType == aType;
}

// Decides where a glyph sequence ends: a token that is no identifier, quoted text or at sign, such
// as a semicolon or a bracket, stops it. A null token at the end of the source stops it too.
bool IsElementStart(const TOTLFDToken* aToken) {
    return IsRuleToken(aToken, TT::ttIdentifier) || IsRuleToken(aToken, TT::ttQuotedText) ||
           IsRuleToken(aToken, TT::ttAt);
}

} // namespace

namespace otlfd_rules {

// The duplicate tests of one run over its items' classes: single-glyph classes are unique per glyph, so
// an item of two of them is found by identity; an item with another class is compared by content.
template <class TKey> class TRunDuplicates {
public:
    // A key of single-glyph classes is looked up in the set and then compared with the mixed keys
    // only. Another key is compared with everything seen so far, as its content may match either
    // sort. The usual run of plain glyphs thus costs one hash lookup per rule.
    template <class TMatch> bool Exists(const TKey& aKey, bool aAllSingle, TMatch&& aMatch) const {
        if (aAllSingle && fSingles.contains(aKey)) {
            return true;
        }
        for (const TKey& other : fOthers) {
            if (aMatch(other)) {
                return true;
            }
        }
        if (!aAllSingle) {
            for (const TKey& single : fSingles) {
                if (aMatch(single)) {
                    return true;
                }
            }
        }
        return false;
    }
    // The flag must be the one Exists gets for the same key. A single-glyph key filed among the
    // others would be missed by the identity lookup and make every later test slower.
    void Add(const TKey& aKey, bool aAllSingle) {
        if (aAllSingle) {
            fSingles.insert(aKey);
        } else {
            fOthers.push_back(aKey);
        }
    }
    // Tells ParsePairPos whether a key with a larger class has been added, in which case even a
    // plain glyph pair has to be tested for overlap.
    bool HasOthers() const { return !fOthers.empty(); }

private:
    struct THash {
        size_t operator()(const TKey& aKey) const { return aKey.Hash(); }
    };
    std::unordered_set<TKey, THash> fSingles;
    std::vector<TKey> fOthers;
};

// Compares the two class pointers, not their glyphs, and keeps the order: A, V is another key than
// V, A. The key does not own the classes, so they have to outlive the run.
struct TPairKey {
    const TGlyphClass* First;
    const TGlyphClass* Second;
    bool operator==(const otlfd_rules::TPairKey&) const = default;
    // The factor makes the hash depend on the order of the two pointers; overflow just wraps, as
    // size_t is unsigned.
    size_t Hash() const { return std::hash<const void*>()(First) * 31 + std::hash<const void*>()(Second); }
};

// Wraps one pointer so that TRunDuplicates finds the same Hash and comparison members as on a pair
// key.
struct TSingleKey {
    const TGlyphClass* Class;
    bool operator==(const TSingleKey&) const = default;
    size_t Hash() const { return std::hash<const void*>()(Class); }
};

} // namespace otlfd_rules

// The duplicate index of the pair or single run being read.
struct TOTLFDRunIndex {
    otlfd_rules::TRunDuplicates<otlfd_rules::TPairKey> Pairs;
    // Set by ParsePairPos on the first repeated pair and read by ParsePairPosRules after the run,
    // since repeated pairs are only removed at the end.
    bool DuplicatePairs = false;
    otlfd_rules::TRunDuplicates<otlfd_rules::TSingleKey> Singles;
};

namespace {

// The parser's run index for the length of one run.
class TRunIndexScope {
public:
    // Points the parser's slot at an index that lives on the caller's stack. The index has to be
    // declared before the scope, so that it is destroyed after it.
    TRunIndexScope(TOTLFDRunIndex*& aSlot, TOTLFDRunIndex& aIndex) : fSlot(aSlot) { fSlot = &aIndex; }
    // Runs also when an exception leaves the run, so the parser keeps no pointer to a dead index.
    // It sets null and does not restore an earlier value, so runs must not be nested.
    ~TRunIndexScope() { fSlot = nullptr; }
    TRunIndexScope(const TRunIndexScope&) = delete;
    TRunIndexScope& operator=(const TRunIndexScope&) = delete;

private:
    TOTLFDRunIndex*& fSlot;
};

} // namespace

// Reads one glyph, or a class written as an at sign and a name, and leaves the pivot on its last
// token. A null result means that nothing was found under the name; the callers decide whether
// that drops the rule.
TGlyphClass* TOTLFDParser::ParseRuleElement() {
    TOTLFDToken* token = fWalker->Pivot();
    if (token->fTokenType == TT::ttAt) {
        fWalker->NextCheckEOF();
        TOTLFDToken* nameToken = fWalker->Pivot();
        const std::u16string name =
            nameToken->fTokenType == TT::ttQuotedText ? GetQuotedText(nameToken) : nameToken->fValue;
        TGlyphClass* glyphClass = FindClass(name, false);
        if (glyphClass != nullptr && glyphClass == fFeatureSet->GlyphClasses()->Class0()) {
            fErrors->RaiseSyntaxError(token, u"Class0 reference not allowed here");
        }
        // Only this mode records where a class is used, and only the first use is kept.
        if (glyphClass != nullptr && fParseMode == TParseMode::pmFeatureSet) {
            TCompilerData<TOTLFDToken>* data = EnsureCompilerData(glyphClass);
            if (data->fRefToken == nullptr) {
                data->fRefToken = nameToken;
            }
        }
        return glyphClass;
    }
    if (token->fTokenType == TT::ttIdentifier || token->fTokenType == TT::ttQuotedText) {
        return FindGlyphClass(GetTokenText(token));
    }
    // No return follows, so this relies on the raise not coming back.
    fErrors->RaiseUnExpectError(token);
}

// Starts with the pivot on the first element and ends with it on the last one, not past it. False
// means that at least one element had no class; those found are still in the list. For `f x i`
// with an unknown x, the list holds f and i and the result is false.
bool TOTLFDParser::ParseGlyphSequence(TGlyphClassReferenceList& aList) {
    bool complete = true;
    for (;;) {
        const TOTLFDToken* token = fWalker->Pivot();
        // "<delete>" stands for no glyph: it adds nothing and misses nothing.
        const bool deletion = token->fTokenType == TT::ttQuotedText && GetQuotedText(token) == u"<delete>";
        if (!deletion) {
            if (TGlyphClass* glyphClass = ParseRuleElement()) {
                aList.Add(glyphClass);
            } else {
                complete = false;
            }
        }
        // Looks ahead without moving, because the callers expect to step off the last element
        // themselves.
        if (!IsElementStart(TTokenList<TOTLFDToken>::NextOf(fWalker->Pivot()))) {
            return complete;
        }
        fWalker->Next();
    }
}

void TOTLFDParser::ParseSubstitutionRules(TLookupBlock& aBlock) {
    PrepareLookup(aBlock, &TCompilerLookup::Create);
    auto* lookup = static_cast<TCompilerLookup*>(aBlock.Lookup);
    // The type is set before the subtable is added, as the cast below counts on getting a simple
    // substitution subtable.
    lookup->SetCompilerLookupType(TCompilerLookupType::cltSimpleGSUB);
    auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    subTable->SetName(aBlock.SectionName);
    AttachDeclaration(subTable, fWalker->Pivot());
    ParseRuleRun(KW::kwSub, [&] { ParseSubstitution(subTable); });
}

// Calls aRule with the pivot on the keyword and expects it back on the semicolon of that rule. It
// returns with the pivot still on the closing bracket or the next `subtable`, for the caller to
// handle.
void TOTLFDParser::ParseRuleRun(TOTLFKeyword aKeyword, const std::function<void()>& aRule) {
    for (;;) {
        const TOTLFDToken* token = fWalker->Pivot();
        if (token->fTokenType == TT::ttCurlyBracketClose || token->IsKeyword(KW::kwSubTable)) {
            return;
        }
        // Flags after the first rule get a message of their own, as a plain unexpected token would
        // not tell the user that only their place is wrong.
        if (token->IsKeyword(KW::kwLookupFlags)) {
            fErrors->RaiseSyntaxError(token,
                                      u"Lookup flag declarations must be the first entry in a lookup table");
        }
        if (!token->IsKeyword(aKeyword)) {
            fErrors->RaiseUnExpectError(token);
        }
        aRule();
        fWalker->NextCheckEOF();
    }
}

void TOTLFDParser::ParseSubstitution(TAbstractGSUBSimpleLookupSub* aSubTable) {
    TOTLFDToken* subToken = fWalker->Pivot();
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    fWalker->NextCheckEOF();
    ParseGlyphSequence(item->Input());
    fWalker->NextCheckEOF();
    fWalker->CheckPivotOperand(TOTLFOperand::opAssign);
    fWalker->NextCheckEOF();
    bool outputComplete = true;
    // An output in square brackets is a set of alternates: the glyphs are read as in a plain
    // output, and the flag on the item is what tells the two forms apart.
    if (IsRuleToken(fWalker->Pivot(), TT::ttBracketOpen)) {
        fWalker->NextCheckEOF();
        TGSUBSimpleItemFlags flags = item->Flags();
        flags.Include(TGSUBSimpleItemFlag::sifMarkedAsAlternate);
        item->SetFlags(flags);
        outputComplete = ParseGlyphSequence(item->Output());
        fWalker->NextExpectType(TT::ttBracketClose);
    } else {
        outputComplete = ParseGlyphSequence(item->Output());
    }
    // At most one of these branches applies. An incomplete output drops the rule only if missing
    // glyphs are set to be warnings, and CheckSubstitution has the last word; an item that is not
    // added is freed on return.
    if (item->Input().Count() == 0) {
        fErrors->RaiseWarning(subToken, u"Skipping entry, as input is empty");
    } else if (!outputComplete && fOptions.Contains(TOTLFCompilerOption::loMissingGlyphIsWarning)) {
        fErrors->RaiseWarning(subToken, u"Skipping entry, as output is not complete");
    } else if (!CheckSubstitution(subToken, aSubTable, item.get(), false)) {
        AttachDeclaration(item.get(), subToken);
        aSubTable->Items().Add(std::move(item));
    }
    // Skipped rules have been read to their end as well, so the run goes on with the next one.
    fWalker->NextExpectType(TT::ttSemicolon);
}

// Examples: in `pos A <10>;` the token after A is the angle bracket, so the run is single
// positioning; in `pos A V <-50>;` it is V, so the run is pairs. All later rules up to the end of
// the run are read in that same form.
void TOTLFDParser::ParsePos(TLookupBlock& aBlock) {
    // The form of the run is the first rule's: a value right after the first element makes single
    // positioning. The element is looked at, not read: the rule reads it with its reports.
    const TOTLFDToken* element = TTokenList<TOTLFDToken>::NextOf(fWalker->Pivot());
    // A class takes two tokens, so the look-ahead moves from the at sign to its name; otherwise
    // `pos @UC <10>;` would be taken for a pair.
    if (IsRuleToken(element, TT::ttAt)) {
        element = TTokenList<TOTLFDToken>::NextOf(element);
    }
    const TOTLFDToken* after = element != nullptr ? TTokenList<TOTLFDToken>::NextOf(element) : nullptr;
    if (IsRuleToken(after, TT::ttLesserThan)) {
        PrepareLookup(aBlock, &TGPOSSingleLookup::Create);
        ParseSinglePosRules(aBlock);
    } else {
        PrepareLookup(aBlock, &TGPOSPairLookup::Create);
        ParsePairPosRules(aBlock);
    }
}

void TOTLFDParser::ParsePairPosRules(TLookupBlock& aBlock) {
    auto* subTable = static_cast<TGPOSPairLookupSub*>(aBlock.Lookup->AddSubTable());
    subTable->SetName(aBlock.SectionName);
    AttachDeclaration(subTable, aBlock.NameToken);
    if (fLookupOptions == 2) {
        subTable->SetPairPosFormat1(true);
    }
    TOTLFDRunIndex index;
    const TRunIndexScope indexScope(fRunIndex, index);
    ParseRuleRun(KW::kwPos, [&] { ParsePairPos(subTable); });
    // Only a run that repeated a pair has one to remove.
    if (index.DuplicatePairs) {
        subTable->RemoveDuplicatePairs();
    }
}

// The value records are read even if the pair is to be skipped, so that their syntax is checked
// and the pivot reaches the semicolon. Until then `keep` remembers the decision.
void TOTLFDParser::ParsePairPos(TGPOSPairLookupSub* aSubTable) {
    fWalker->NextCheckEOF();
    TOTLFDToken* firstToken = fWalker->Pivot();
    TGlyphClass* first = ParseRuleElement();
    fWalker->NextCheckEOF();
    TGlyphClass* second = ParseRuleElement();
    bool keep = false;
    if (first == nullptr) {
        fErrors->RaiseWarning(firstToken, u"Skipping entry, as first of pair is empty");
    } else if (second == nullptr) {
        fErrors->RaiseWarning(firstToken, u"Skipping entry, as second of pair is empty");
    } else if (first->GlyphCount() > 0 && second->GlyphCount() > 0) {
        keep = true;
        const otlfd_rules::TPairKey key{first, second};
        const bool allSingle = first->IsSingleClass() && second->IsSingleClass();
        // A repeated pair is reported but still kept; the flag makes ParsePairPosRules remove the
        // repeats once the run is complete.
        if (fRunIndex->Pairs.Exists(key, allSingle, [&](const otlfd_rules::TPairKey& aOther) {
                return aOther.First->Matches(first) && aOther.Second->Matches(second);
            })) {
            fRunIndex->DuplicatePairs = true;
            fErrors->RaiseWarning(firstToken, u"Duplicate pair items detected \"%s\", \"%s\"",
                                  {first->DisplayName(), second->DisplayName()});
        }
    } else {
        fErrors->RaiseWarning(firstToken, u"Skipping entry with empty class");
    }
    // Made for skipped entries too, where a class may be null, because the values need a place to
    // be written to. Such a pair is freed on return.
    auto pair = std::make_unique<TGPOSPair>(fFeatureSet, first, second);
    TOTGPOSValue* firstValue = DefaultValue(*pair->fLayersFirst);
    fWalker->NextExpectType(TT::ttLesserThan);
    fWalker->NextCheckEOF();
    ParseValueRecord(firstValue, -32768, 32767);
    fWalker->CheckPivotType(TT::ttGreaterThan);
    // Without a second record the second glyph's values stay empty, as a pair of the feature-file
    // compiler has them (the tables written are the same either way).
    if (IsRuleToken(TTokenList<TOTLFDToken>::NextOf(fWalker->Pivot()), TT::ttLesserThan)) {
        TOTGPOSValue* secondValue = DefaultValue(*pair->fLayersSecond);
        fWalker->Next();
        fWalker->NextCheckEOF();
        ParseValueRecord(secondValue, -32768, 32767);
        fWalker->CheckPivotType(TT::ttGreaterThan);
    }
    if (keep) {
        AttachDeclaration(pair.get(), firstToken);
        const bool allSingle = first->IsSingleClass() && second->IsSingleClass();
        // Pairs of single-glyph classes cannot overlap one another without matching.
        if (!allSingle || fRunIndex->Pairs.HasOthers()) {
            CheckPairClassOverlap(firstToken, aSubTable, pair.get());
        }
        // The key is added only after the duplicate and overlap tests, so a pair is never compared
        // with itself.
        fRunIndex->Pairs.Add(otlfd_rules::TPairKey{first, second}, allSingle);
        aSubTable->Items().Add(std::move(pair));
    }
    fWalker->NextExpectType(TT::ttSemicolon);
}

void TOTLFDParser::ParseSinglePosRules(TLookupBlock& aBlock) {
    auto* subTable = static_cast<TGPOSSingleLookupSub*>(aBlock.Lookup->AddSubTable());
    subTable->SetName(aBlock.SectionName);
    AttachDeclaration(subTable, aBlock.NameToken);
    TOTLFDRunIndex index;
    const TRunIndexScope indexScope(fRunIndex, index);
    ParseRuleRun(KW::kwPos, [&] { ParseSinglePos(subTable); });
}

// Unlike a repeated pair, a repeated single is dropped at once and the first one wins: after `pos
// A <10>; pos A <20>;` the subtable holds only the 10. Its value record is read all the same.
void TOTLFDParser::ParseSinglePos(TGPOSSingleLookupSub* aSubTable) {
    fWalker->NextCheckEOF();
    TOTLFDToken* token = fWalker->Pivot();
    TGlyphClass* glyphClass = ParseRuleElement();
    bool keep = false;
    if (glyphClass == nullptr) {
        fErrors->RaiseWarning(token, u"Skipping empty entry");
    } else if (fRunIndex->Singles.Exists(otlfd_rules::TSingleKey{glyphClass}, glyphClass->IsSingleClass(),
                                         [&](const otlfd_rules::TSingleKey& aOther) {
                                             return aOther.Class->Matches(glyphClass);
                                         })) {
        fErrors->RaiseWarning(token, u"Duplicate single items detected \"%s\"", {glyphClass->DisplayName()});
    } else {
        keep = true;
    }
    auto single = std::make_unique<TGPOSSingle>(fFeatureSet, glyphClass);
    TOTGPOSValue* value = DefaultValue(*single->fLayers);
    fWalker->NextExpectType(TT::ttLesserThan);
    fWalker->NextCheckEOF();
    ParseValueRecord(value, -32768, 32767);
    fWalker->CheckPivotType(TT::ttGreaterThan);
    if (keep) {
        fRunIndex->Singles.Add(otlfd_rules::TSingleKey{glyphClass}, glyphClass->IsSingleClass());
        AttachDeclaration(single.get(), token);
        aSubTable->Items().Add(std::move(single));
        // Only a warning: the item is already in the subtable and stays there. The pointer is
        // still good after the move, which hands over the object without relocating it.
        if (value->Empty()) {
            fErrors->RaiseWarning(token, u"Single value is zero \"%s\"", {glyphClass->DisplayName()});
        }
    }
    fWalker->NextExpectType(TT::ttSemicolon);
}

// Adds a layer for the font's default master and returns the value in it, which the layers own.
// Without a font or a default master there is nowhere to put the numbers, so this is an error and
// not a skipped rule.
TOTGPOSValue* TOTLFDParser::DefaultValue(TGPOSValueLayers& aLayers) {
    TFontContainer* font = fFeatureSet->FontContainer();
    TFontMaster* master = font != nullptr ? font->FontMasters()->DefaultMaster() : nullptr;
    if (master == nullptr) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"The font has no default master for the value");
    }
    aLayers.AddMaster(master);
    return aLayers.DefaultMaster()->Value();
}

// Reads an optional dash and decimal digits, and leaves the pivot on the digits. The sign is
// applied before the bounds are tested, so with -32768..32767 the text -32768 passes and 32768
// does not.
int32_t TOTLFDParser::ParseRuleNumber(int32_t aMinimum, int32_t aMaximum) {
    const TOTLFDToken* first = fWalker->Pivot();
    bool negative = false;
    if (first->fTokenType == TT::ttDash) {
        negative = true;
        fWalker->NextCheckEOF();
        if (fWalker->Pivot()->fTokenType != TT::ttIdentifier) {
            fErrors->RaiseExpectError(fWalker->Pivot(), u"<identifier>");
        }
    }
    const TOTLFDToken* token = fWalker->Pivot();
    const std::u16string& text = token->fValue;
    if (token->fTokenType != TT::ttIdentifier || text.empty()) {
        fErrors->RaiseUnExpectError(token);
    }
    int64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            fErrors->RaiseUnExpectError(token);
        }
        // Past 32 bits every bound this reads is exceeded.
        value = std::min<int64_t>(value * 10 + (c - u'0'), int64_t{1} << 40);
    }
    if (negative) {
        value = -value;
    }
    if (value < aMinimum || value > aMaximum) {
        fErrors->RaiseSyntaxError(first, u"Value out of bounds (%d..%d)", {aMinimum, aMaximum});
    }
    return static_cast<int32_t>(value);
}

// Starts on the first number and ends on the token after the last one, which the callers check to
// be the closing angle bracket. An empty record fails at once, as ParseRuleNumber finds no digits.
void TOTLFDParser::ParseValueRecord(TOTGPOSValue* aValue, int32_t aMinimum, int32_t aMaximum) {
    int32_t numbers[4] = {};
    int32_t count = 0;
    for (;;) {
        numbers[count++] = ParseRuleNumber(aMinimum, aMaximum);
        fWalker->NextCheckEOF();
        // Stopping at four keeps the index inside the array; a fifth number is then refused by the
        // caller's check for the angle bracket.
        if (count == 4 || IsRuleToken(fWalker->Pivot(), TT::ttGreaterThan)) {
            break;
        }
    }
    if (count == 3) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Expecting 1, 2 or 4 values");
    }
    // Tested only now, so that the numbers are read and checked even without a place to store
    // them.
    if (aValue == nullptr) {
        return;
    }
    // The meaning of a number depends on the count: `<-50>` sets the x advance alone, while `<10 0
    // -50 0>` sets x placement 10, y placement 0, x advance -50 and y advance 0. Fields not named
    // by the short forms are left as they were.
    if (count == 1) {
        aValue->fXAdvance = static_cast<int16_t>(numbers[0]);
    } else if (count == 2) {
        aValue->fXAdvance = static_cast<int16_t>(numbers[0]);
        aValue->fYAdvance = static_cast<int16_t>(numbers[1]);
    } else {
        aValue->fXPlacement = static_cast<int16_t>(numbers[0]);
        aValue->fYPlacement = static_cast<int16_t>(numbers[1]);
        aValue->fXAdvance = static_cast<int16_t>(numbers[2]);
        aValue->fYAdvance = static_cast<int16_t>(numbers[3]);
    }
}

} // namespace qm
