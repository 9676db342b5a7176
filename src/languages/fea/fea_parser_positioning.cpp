// The feature-file parser's positioning rules: pos and position in their single, pair, cursive,
// mark-to-base, mark-to-ligature, mark-to-mark and contextual forms, and enum pos.
//
// Pairs of two glyphs (neither a class nor enumerated) go to one glyph-pair subtable per lookup, ahead
// of its class-pair subtables, so that they override class kerning wherever they stand in the source,
// as other feature-file compilers have it; subtable statements and class overlaps split the class pairs
// only.
#include "languages/fea/fea_parser_positioning.h"

#include "fontcontainer/glyph_container.h"
#include "languages/fea/fea_parser.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_subtable.h"
#include "layout/model/mark_anchor_pairs.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/var_anchor_layers.h"
#include "rtl/format.h"

#include <algorithm>

namespace qm {

namespace {

// Shared by the rule forms below. They report it once the rule has been read up to its semicolon,
// so one unknown glyph costs that rule and the parser still stands where the next statement can
// begin.
constexpr const char16_t* kDroppedRule = u"Rule dropped: one of its glyphs or classes was not found";

// A null token counts as no semicolon, so the result of a look-ahead can be passed in directly.
bool IsSemicolon(const TFEAToken* aToken) {
    return aToken != nullptr && aToken->fTokenType == TFEATokenType::ttSemicolon;
}

// The glyphs a class holds more than once, each once, in the order of their first repeat.
std::u16string RepeatedGlyphs(const TGlyphClass* aClass) {
    if (aClass->GlyphCount() < 2) {
        return {};
    }
    std::unordered_set<const TGlyphContainer*> seen;
    std::unordered_set<const TGlyphContainer*> reported;
    std::u16string result;
    for (const TGlyphContainer* glyph : aClass->Glyphs()) {
        // The second insert runs for repeats and succeeds once per glyph: the glyphs A B A A B
        // give "A B", with the third A adding nothing.
        if (!seen.insert(glyph).second && reported.insert(glyph).second) {
            if (!result.empty()) {
                result += u' ';
            }
            result += glyph->fName;
        }
    }
    return result;
}

} // namespace

// ---- indexes

std::u16string TClassContentIndex::KeyOf(const TGlyphClass* aClass) {
    // A class is identified by its content, not by its name or object. Each glyph index becomes
    // two UTF-16 units, low half first: glyphs 5 and 300 give 0005 0000 012C 0000. Order and
    // repeats are part of the key, so A B and B A, iterated in those orders, get different keys.
    // An empty class gives the empty key.
    std::u16string key;
    key.reserve(static_cast<size_t>(aClass->GlyphCount()) * 2);
    for (const TGlyphContainer* glyph : aClass->Glyphs()) {
        const auto index = static_cast<uint32_t>(glyph->GlyphIndex());
        key += static_cast<char16_t>(index & 0xFFFF);
        key += static_cast<char16_t>(index >> 16);
    }
    return key;
}

// Gives the position of the earliest item added with this content, or -1. The map leads from key
// to content id, and the id is the index into fFirstPositions.
int32_t TClassContentIndex::FirstWith(const std::u16string& aKey) const {
    const auto found = fContents.find(aKey);
    return found != fContents.end() ? fFirstPositions[static_cast<size_t>(found->second)] : -1;
}

// Finds the lowest position whose class shares a glyph with aClass but is not the same content.
// With [A B] at 0 and [B C] at 1, asking for [B] gives 0, while asking for [A B] passes over its
// own content and gives 1. A class without glyphs overlaps nothing.
int32_t TClassContentIndex::FirstOverlapping(const TGlyphClass* aClass, const std::u16string& aKey) const {
    int32_t first = -1;
    for (const TGlyphContainer* glyph : aClass->Glyphs()) {
        const auto found = fByGlyph.find(glyph);
        if (found == fByGlyph.end()) {
            continue;
        }
        for (int32_t id : found->second) {
            const int32_t position = fFirstPositions[static_cast<size_t>(id)];
            // The position is tested first, so keys are compared just for a candidate that would
            // win.
            if ((first < 0 || position < first) && fKeys[static_cast<size_t>(id)] != aKey) {
                first = position;
            }
        }
    }
    return first;
}

// Callers add items in list order, so the position kept for a content is its first one; a later
// item with the same content changes nothing here.
void TClassContentIndex::Add(const TGlyphClass* aClass, const std::u16string& aKey, int32_t aPosition) {
    // The id is the size before the pushes below, and therefore the index they fill.
    // fFirstPositions and fKeys must grow together, or ids would point at the wrong entries.
    const auto [entry, added] = fContents.emplace(aKey, static_cast<int32_t>(fFirstPositions.size()));
    if (!added) {
        return;
    }
    fFirstPositions.push_back(aPosition);
    fKeys.push_back(aKey);
    for (const TGlyphContainer* glyph : aClass->Glyphs()) {
        // Ids grow with every content: a glyph the class repeats already ends its list with this one.
        std::vector<int32_t>& ids = fByGlyph[glyph];
        if (ids.empty() || ids.back() != entry->second) {
            ids.push_back(entry->second);
        }
    }
}

void TClassContentIndex::Clear() {
    fContents.clear();
    fFirstPositions.clear();
    fKeys.clear();
    fByGlyph.clear();
}

// Brings the index up to date with the subtable before a query, reading just the items added since
// the last call. Whoever adds an item need not touch the index. The restart test looks at the item
// count and the first item, so the class of an item already indexed must not be changed in place.
void TSingleSubIndex::Update(TGPOSSingleLookupSub* aSub) {
    const TGPOSSingleList& items = aSub->Items();
    const TGPOSSingle* first = items.Count() > 0 ? items.Items(0) : nullptr;
    // The parser only appends to a subtable it fills; anything else starts the index over.
    if (items.Count() < fIndexed || first != fFirstItem) {
        fClasses.Clear();
        fIndexed = 0;
    }
    fFirstItem = first;
    for (; fIndexed < items.Count(); ++fIndexed) {
        const TGlyphClass* glyphClass = items.Items(fIndexed)->fGlyphClass;
        // An item without a class is left out, but fIndexed still counts it, so recorded positions
        // stay valid indexes into the subtable's list.
        if (glyphClass != nullptr) {
            fClasses.Add(glyphClass, TClassContentIndex::KeyOf(glyphClass), fIndexed);
        }
    }
}

// Matches by content: two differently named classes with the same glyphs in the same order find
// the same item. The result stays owned by the subtable.
TGPOSSingle* TSingleSubIndex::FindSingle(TGPOSSingleLookupSub* aSub, const TGlyphClass* aClass) {
    Update(aSub);
    const int32_t position = fClasses.FirstWith(TClassContentIndex::KeyOf(aClass));
    return position >= 0 ? aSub->Items().Items(position) : nullptr;
}

// An item with exactly the content of aClass is no overlap here; FindSingle answers for that case.
TGPOSSingle* TSingleSubIndex::FirstOverlap(TGPOSSingleLookupSub* aSub, const TGlyphClass* aClass) {
    Update(aSub);
    const int32_t position = fClasses.FirstOverlapping(aClass, TClassContentIndex::KeyOf(aClass));
    return position >= 0 ? aSub->Items().Items(position) : nullptr;
}

void TPairSubIndex::Update(TGPOSPairLookupSub* aSub) {
    const TGPOSPairList& items = aSub->Items();
    const TGPOSPair* first = items.Count() > 0 ? items.Items(0) : nullptr;
    // Same restart rule as for singles. The three indexes hold positions in one list, so they have
    // to be emptied together.
    if (items.Count() < fIndexed || first != fFirstItem) {
        fPairs.clear();
        fFirstClasses.Clear();
        fSecondClasses.Clear();
        fIndexed = 0;
    }
    fFirstItem = first;
    for (; fIndexed < items.Count(); ++fIndexed) {
        const TGPOSPair* pair = items.Items(fIndexed);
        if (pair->ClassFirst() == nullptr || pair->ClassSecond() == nullptr) {
            continue;
        }
        const std::u16string firstKey = TClassContentIndex::KeyOf(pair->ClassFirst());
        const std::u16string secondKey = TClassContentIndex::KeyOf(pair->ClassSecond());
        // emplace keeps the entry already present, so a pair that occurs twice is found at its
        // first position.
        fPairs.emplace(firstKey + u'\xFFFF' + u'\xFFFF' + u'\xFFFF' + secondKey, fIndexed);
        // Each side is indexed on its own as well, because overlaps are looked for per side and
        // not per pair.
        fFirstClasses.Add(pair->ClassFirst(), firstKey, fIndexed);
        fSecondClasses.Add(pair->ClassSecond(), secondKey, fIndexed);
    }
}

// Both sides must match in content and order of glyphs; a null result means that the subtable has
// no such pair.
TGPOSPair* TPairSubIndex::FindPair(TGPOSPairLookupSub* aSub, const TGlyphClass* aFirst,
                                   const TGlyphClass* aSecond) {
    Update(aSub);
    // Three 0xFFFF units cannot stand inside a key, whose units come in (low, high) pairs of glyph
    // indexes below 65,536.
    const auto found = fPairs.find(TClassContentIndex::KeyOf(aFirst) + u'\xFFFF' + u'\xFFFF' + u'\xFFFF' +
                                   TClassContentIndex::KeyOf(aSecond));
    return found != fPairs.end() ? aSub->Items().Items(found->second) : nullptr;
}

// Checks the two sides independently: with [A B] [X] present, the pair [B C] [Y] overlaps on the
// first side although the second classes share nothing. The side with the lower position is
// reported, the first side winning a tie: first 4 and second 2 give 2 with aFirstSide false. With
// no overlap the result is -1 and aFirstSide is false too, so callers must test the position
// before they look at the side.
int32_t TPairSubIndex::FirstOverlap(TGPOSPairLookupSub* aSub, const TGlyphClass* aFirst,
                                    const TGlyphClass* aSecond, bool& aFirstSide) {
    Update(aSub);
    const int32_t first = fFirstClasses.FirstOverlapping(aFirst, TClassContentIndex::KeyOf(aFirst));
    const int32_t second = fSecondClasses.FirstOverlapping(aSecond, TClassContentIndex::KeyOf(aSecond));
    aFirstSide = first >= 0 && (second < 0 || first <= second);
    return aFirstSide ? first : second;
}

// ---- statements

void TFEAParser::RegisterPositionStatements(TFEAParser& aParser) {
    // Both spellings of each keyword share a handler, and the rules behave alike in feature and
    // lookup blocks.
    const auto position = [](TFEAParser& aSelf) { aSelf.ParsePosition(); };
    const auto enumPosition = [](TFEAParser& aSelf) { aSelf.ParseEnumPosition(); };
    for (TFEABlockKind kind : {TFEABlockKind::bkFeature, TFEABlockKind::bkLookup}) {
        aParser.SetStatementHandler(kind, TFEAKeyword::kwpos, position);
        aParser.SetStatementHandler(kind, TFEAKeyword::kwposition, position);
        aParser.SetStatementHandler(kind, TFEAKeyword::kwenum, enumPosition);
        aParser.SetStatementHandler(kind, TFEAKeyword::kwenumerate, enumPosition);
    }
}

// Entered with the pivot on the pos keyword. A following token that is no keyword starts a glyph
// sequence, and the single, pair and contextual forms are told apart later, by what stands after
// that sequence.
void TFEAParser::ParsePosition() {
    TFEAToken* keyword = fWalker->Pivot();
    fWalker->NextCheckEOF();
    const TFEAToken* token = fWalker->Pivot();
    if (token->fTokenType != TFEATokenType::ttKeyword) {
        ParseSingleOrPairPosition(keyword, false);
        return;
    }
    switch (static_cast<TFEAKeyword>(token->fTokenData)) {
    case TFEAKeyword::kwbase:
        // Base, ligature and mark rules share one parser and differ in the lookup type forced
        // here. This has to come first, since AddMarkAttachment fills whatever mark lookup is
        // active.
        ForceMarkToBaseLookup(fActiveLookup);
        ParseMarkAttachment();
        return;
    case TFEAKeyword::kwcursive:
        ParseCursive();
        return;
    case TFEAKeyword::kwligature:
        ForceMarkToLigatureLookup(fActiveLookup);
        ParseMarkAttachment();
        return;
    case TFEAKeyword::kwmark:
        ForceMarkToMarkLookup(fActiveLookup);
        ParseMarkAttachment();
        return;
    default:
        fErrors->RaiseUnExpectError(token);
    }
}

void TFEAParser::ParseEnumPosition() {
    fWalker->NextCheckEOF();
    const TFEAToken* token = fWalker->Pivot();
    if (!token->IsKeyword(TFEAKeyword::kwpos) && !token->IsKeyword(TFEAKeyword::kwposition)) {
        fErrors->RaiseUnExpectError(token);
    }
    fWalker->NextCheckEOF();
    // The token passed on is the first one after pos, so warnings for an enumerated rule point at
    // its first glyph or class, not at the keyword.
    ParseSingleOrPairPosition(fWalker->Pivot(), true);
}

// A reported success with a null class counts as a failure, so a true result guarantees a class
// that can be dereferenced.
bool TFEAParser::ParsePositionElement(TGlyphClass*& aClass, bool aAllowDuplicates) {
    const bool found = ParseGlyphOrClass(false, true, false, aAllowDuplicates, aClass);
    return found && aClass != nullptr;
}

// Reads one element or more and stops with the pivot on the first token that cannot continue the
// sequence. aWritten counts the elements in the source, while aList holds those that gave a class:
// if the second of three is unknown, aWritten can be 3 with two classes in the list. Callers
// choose the rule form by aWritten and must check aLost before they index aList.
void TFEAParser::ParsePositionSequence(TGlyphClassReferenceList& aList, int32_t& aWritten, bool& aLost) {
    aList.Clear();
    aWritten = 0;
    aLost = false;
    for (;;) {
        TGlyphClass* glyphClass = nullptr;
        // Reading goes on after a lost element, so that the rest of the rule is still consumed.
        if (!ParsePositionElement(glyphClass, false)) {
            aLost = true;
        }
        if (glyphClass != nullptr) {
            aList.Add(glyphClass);
        }
        ++aWritten;
        fWalker->Next();
        const TFEAToken* next = fWalker->Pivot();
        const bool continues =
            next->fTokenType == TFEATokenType::ttBracketOpen || next->fTokenType == TFEATokenType::ttAt ||
            (next->fTokenType == TFEATokenType::ttIdentifier && IsValidGlyphName(next->fValue, true)) ||
            next->IsKeyword(TFEAKeyword::kwNULL);
        if (!continues) {
            return;
        }
    }
}

// The token after the first run of elements decides the form. A contextual mark leads to
// ParseContextPosition; one element and a value is a single rule, or a pair if another element
// follows that value; two elements and a value are a pair with one value for its first glyph. So
// "pos T o -40;" goes the last way and "pos T -40 o 0;" the middle one.
void TFEAParser::ParseSingleOrPairPosition(TFEAToken* aRuleToken, bool aEnumerated) {
    TGlyphClassReferenceList sequence(fFeatureSet);
    int32_t written = 0;
    bool lost = false;
    ParsePositionSequence(sequence, written, lost);
    if (fWalker->Pivot()->fTokenType == TFEATokenType::ttContextual) {
        ParseContextPosition(sequence, lost);
        return;
    }
    TGPOSValueLayers firstValue(fFeatureSet);
    TGPOSValueLayers secondValue(fFeatureSet);
    // The form with two elements and one value never fills the second value, nor does a pair whose
    // second value is left out, so it has to start out empty.
    secondValue.SetEmpty();
    if (written == 1) {
        ParseValueRecord(firstValue);
        // The value record ends with the pivot on its last token, so the look-ahead tells a
        // finished single from a pair without consuming anything.
        if (IsSemicolon(TTokenList<TFEAToken>::NextOf(fWalker->Pivot()))) {
            fWalker->Next();
            // Checked after the semicolon is reached and before Items(0) is used, as the sequence
            // may be empty when its element was lost.
            if (lost) {
                fErrors->RaiseWarning(aRuleToken, kDroppedRule);
                return;
            }
            AddSingle(aRuleToken, sequence.Items(0), firstValue, aEnumerated);
            return;
        }
        fWalker->NextCheckEOF();
        TGlyphClass* second = nullptr;
        if (!ParsePositionElement(second, false)) {
            lost = true;
        }
        // A pair without a second value is kept: after the warning it is added with the empty
        // second value.
        if (IsSemicolon(TTokenList<TFEAToken>::NextOf(fWalker->Pivot()))) {
            fWalker->Next();
            fErrors->RaiseWarning(aRuleToken, u"Missing second valuerecord");
        } else {
            fWalker->NextCheckEOF();
            ParseValueRecord(secondValue);
            fWalker->NextExpectType(TFEATokenType::ttSemicolon);
        }
        if (lost) {
            fErrors->RaiseWarning(aRuleToken, kDroppedRule);
            return;
        }
        AddPair(aRuleToken, sequence.Items(0), second, firstValue, secondValue, aEnumerated);
        return;
    }
    // Without a contextual mark, three or more elements in a row fit no form: "pos A B C -10;" is
    // an error.
    if (written != 2) {
        fErrors->RaiseUnExpectError(fWalker->Pivot());
    }
    ParseValueRecord(firstValue);
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
    if (lost) {
        fErrors->RaiseWarning(aRuleToken, kDroppedRule);
        return;
    }
    AddPair(aRuleToken, sequence.Items(0), sequence.Items(1), firstValue, secondValue, aEnumerated);
}

void TFEAParser::AddSingle(TFEAToken* aToken, TGlyphClass* aClass, const TGPOSValueLayers& aValue,
                           bool aEnumerated) {
    (void)aEnumerated;
    ForceSingleLookup(fActiveLookup);
    TGPOSSingleLookupSub* sub = fActiveLookup.LookupSingle();
    // An empty value draws a warning, but the rule is still added.
    if (aValue.AllEmpty()) {
        fErrors->RaiseWarning(aToken, u"Empty single \"%s\"", {aClass->DisplayName()});
    }
    TSingleSubIndex& index = fPositionIndexes.Single(sub);
    // The first rule wins, even if the values differ: after "pos A 10;" a later "pos A 20;" in the
    // same subtable is ignored.
    if (index.FindSingle(sub, aClass) != nullptr) {
        fErrors->RaiseWarning(aToken, u"Ignore duplicate single \"%s\"", {aClass->DisplayName()});
        return;
    }
    // Overlapping singles stay in the same subtable; the overlap is reported and the rule is added
    // all the same.
    if (const TGPOSSingle* overlap = index.FirstOverlap(sub, aClass)) {
        fErrors->RaiseWarning(aToken, u"Class overlap detected in single \"%s\", \"%s\"",
                              {aClass->DisplayName(), overlap->fGlyphClass->DisplayName()});
    }
    auto single = std::make_unique<TGPOSSingle>(fFeatureSet, aClass);
    single->fLayers->Assign(aValue);
    sub->Items().Add(std::move(single));
}

// Supplies the single lookup that a contextual rule calls for an in-line value. Rules share the
// current helper lookup while their classes are disjoint, or equal with equal values. A glyph
// cannot have two values there, so A' 10 followed by A' 20 leads to a second helper, while a
// second A' 10 reuses the first without a new item.
TAbstractFeatureSetLookup* TFEAParser::AddHelperSingle(TFEAToken* aToken, TGlyphClass* aClass,
                                                       const TGPOSValueLayers& aValue) {
    ForceSingleLookup(fHelperLookup);
    if (aValue.AllEmpty()) {
        fErrors->RaiseWarning(aToken, u"Empty single \"%s\"", {aClass->DisplayName()});
    }
    TGPOSSingleLookupSub* sub = fHelperLookup.LookupSingle();
    TSingleSubIndex* index = &fPositionIndexes.Single(sub);
    if (const TGPOSSingle* equal = index->FindSingle(sub, aClass)) {
        if (equal->fLayers->Matches(aValue)) {
            return fHelperLookup.fLookup;
        }
        fHelperLookup.Clear();
    } else if (index->FirstOverlap(sub, aClass) != nullptr) {
        fHelperLookup.Clear();
    }
    // After a Clear the subtable has to be fetched again. The index pointer still belongs to the
    // former subtable and must not be used from here on.
    if (!fHelperLookup.Available()) {
        ForceSingleLookup(fHelperLookup);
        sub = fHelperLookup.LookupSingle();
    }
    auto single = std::make_unique<TGPOSSingle>(fFeatureSet, aClass);
    single->fLayers->Assign(aValue);
    sub->Items().Add(std::move(single));
    return fHelperLookup.fLookup;
}

// Returns the subtable for pairs of two single glyphs, keeping it at position 0 of the active
// lookup. In a pair lookup the first subtable that covers the pair decides, so this position is
// what lets glyph pairs override class pairs.
TGPOSPairLookupSub* TFEAParser::GlyphPairSubTable(TGPOSPairLookupSub* aCurrent) {
    TAbstractFeatureSetLookup* lookup = fActiveLookup.fLookup;
    TFeatureSetLookupSubList& subs = lookup->SubTables();
    // The glyph pairs' subtable stays the lookup's first; one recorded for a lookup no longer there
    // (another in its place) is not taken.
    const auto found = fPositionIndexes.fGlyphPairSubs.find(lookup);
    if (found != fPositionIndexes.fGlyphPairSubs.end()) {
        // Compares pointers without dereferencing the recorded one, which may belong to a lookup
        // that is gone.
        if (subs.Count() > 0 && subs.Items(0) == found->second) {
            return found->second;
        }
        fPositionIndexes.fGlyphPairSubs.erase(found);
    }
    TGPOSPairLookupSub* result = aCurrent;
    // The lookup's first subtable takes the glyph pairs while it holds nothing but glyph pairs (none,
    // or enumerated ones); otherwise they get a subtable of their own ahead of the class pairs.
    const bool glyphPairsOnly =
        aCurrent->Empty() ||
        (aCurrent->PairPosFormat1() && fActiveLookup.LookupPairSource == TGlyphClassSource::gcsSingle);
    // If the active subtable is not the first, for instance after a subtable statement, a new one
    // is made even when the active one is empty. It is appended and then moved to the front.
    // LookupPairSource stays untouched in this branch, as it describes the subtable that the class
    // pairs go on filling.
    if (subs.Count() == 0 || subs.Items(0) != aCurrent || !glyphPairsOnly) {
        result = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
        AttachDeclaration(result, fWalker->Pivot());
        subs.Move(subs.Count() - 1, 0);
    } else {
        // Records that the active subtable now holds glyph pairs, so that a later pair with a
        // gcsFont class starts a subtable of its own in AddPair.
        fActiveLookup.LookupPairSource = TGlyphClassSource::gcsSingle;
    }
    result->SetPairPosFormat1(true);
    fPositionIndexes.fGlyphPairSubs.emplace(lookup, result);
    return result;
}

// Sends a pair one of three ways: glyph pairs go to the front subtable, enumerated pairs to an
// active subtable in format 1, and other pairs to the active subtable or a new one if they do not
// fit. Empty values are stored without a warning.
void TFEAParser::AddPair(TFEAToken* aToken, TGlyphClass* aFirst, TGlyphClass* aSecond,
                         const TGPOSValueLayers& aFirstValue, const TGPOSValueLayers& aSecondValue,
                         bool aEnumerated) {
    ForcePairLookup(fActiveLookup);
    TGPOSPairLookupSub* sub = fActiveLookup.LookupPair();
    const bool glyphPair = !aEnumerated && aFirst->IsSingleClass() && aSecond->IsSingleClass();
    if (glyphPair) {
        sub = GlyphPairSubTable(sub);
    }
    // The search covers just the chosen subtable, so a glyph pair is no duplicate of a class pair
    // that contains it. The earlier of two equal pairs is kept. Enumerated pairs skip the test.
    if (!aEnumerated && fPositionIndexes.Pair(sub).FindPair(sub, aFirst, aSecond) != nullptr) {
        fErrors->RaiseWarning(aToken, u"Ignore duplicate pair \"%s\", \"%s\"",
                              {aFirst->DisplayName(), aSecond->DisplayName()});
        return;
    }
    auto pair = std::make_unique<TGPOSPair>(fFeatureSet, aFirst, aSecond);
    pair->fLayersFirst->Assign(aFirstValue);
    pair->fLayersSecond->Assign(aSecondValue);
    if (aEnumerated) {
        // Enumerated pairs are stored glyph by glyph in format 1, which cannot share a subtable
        // with class pairs, so one already filled from gcsFont classes is closed first.
        if (fActiveLookup.LookupPairSource == TGlyphClassSource::gcsFont && !sub->PairPosFormat1()) {
            StartSubTable(fActiveLookup, aToken);
            sub = fActiveLookup.LookupPair();
        }
        fActiveLookup.LookupPairSource = TGlyphClassSource::gcsSingle;
        sub->SetPairPosFormat1(true);
    } else if (!glyphPair) {
        const bool sourceClass =
            aFirst->Source() == TGlyphClassSource::gcsFont || aSecond->Source() == TGlyphClassSource::gcsFont;
        const TGlyphClassSource source =
            sourceClass ? TGlyphClassSource::gcsFont : TGlyphClassSource::gcsSingle;
        bool overlaps = false;
        // Overlaps matter in class-based subtables alone. There a glyph belongs to one class per
        // side, so [A B] followed by [B C] on the same side cannot be expressed; in format 1 each
        // pair stands by itself.
        if (!sub->PairPosFormat1()) {
            bool firstSide = false;
            const int32_t position = fPositionIndexes.Pair(sub).FirstOverlap(sub, aFirst, aSecond, firstSide);
            if (position >= 0) {
                const TGPOSPair* existing = sub->Items().Items(position);
                if (firstSide) {
                    fErrors->RaiseWarning(aToken, u"Class overlap detected in first of pair \"%s\", \"%s\"",
                                          {aFirst->DisplayName(), existing->ClassFirst()->DisplayName()});
                } else {
                    fErrors->RaiseWarning(aToken, u"Class overlap detected in second of pair \"%s\", \"%s\"",
                                          {aSecond->DisplayName(), existing->ClassSecond()->DisplayName()});
                }
                overlaps = true;
            }
        }
        // A new subtable is needed when the classes overlap, or when a pair with a gcsFont class
        // would join a subtable begun with gcsSingle pairs. The reverse, a gcsSingle pair after
        // gcsFont ones, stays in place and leaves the recorded source as it is.
        if (overlaps || (fActiveLookup.LookupPairSource == TGlyphClassSource::gcsSingle &&
                         source == TGlyphClassSource::gcsFont)) {
            StartSubTable(fActiveLookup, aToken);
            // StartSubTable changes the active subtable, so sub must be read again, or the pair
            // would land in the one just closed.
            sub = fActiveLookup.LookupPair();
            fActiveLookup.LookupPairSource = source;
        } else if (fActiveLookup.LookupPairSource == TGlyphClassSource::gcsUndefined) {
            fActiveLookup.LookupPairSource = source;
        }
    }
    AttachDeclaration(pair.get(), aToken);
    sub->Items().Add(std::move(pair));
}

void TFEAParser::ParseCursive() {
    ForceCursiveLookup(fActiveLookup);
    TFEAToken* ruleToken = fWalker->Pivot();
    fWalker->NextCheckEOF();
    TGlyphClass* glyphs = nullptr;
    const bool found = ParsePositionElement(glyphs, false);
    fWalker->NextCheckEOF();
    TVarAnchorLayers entry(fFeatureSet);
    ParseAnchorElement(entry);
    fWalker->NextCheckEOF();
    TVarAnchorLayers exit(fFeatureSet);
    ParseAnchorElement(exit);
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
    // Both anchors and the semicolon have been read by now, so a lost class drops the rule without
    // leaving tokens behind.
    if (!found) {
        fErrors->RaiseWarning(ruleToken, kDroppedRule);
        return;
    }
    TGPOSCursiveLookupSub* sub = fActiveLookup.LookupCursive();
    TGlyphAnchors* anchors = fFeatureSet->Anchors();
    // Anchors are kept per glyph in the feature set, not in the subtable, so a later cursive rule
    // for the same glyph replaces them. A NULL anchor assigns nothing and leaves an earlier one
    // standing.
    for (TGlyphContainer* glyph : glyphs->Glyphs()) {
        if (!entry.IsNull()) {
            anchors->ForceAnchorSetEntry(glyph)->AnchorsLayers()->Assign(entry);
        }
        if (!exit.IsNull()) {
            anchors->ForceAnchorSetExit(glyph)->AnchorsLayers()->Assign(exit);
        }
    }
    // Glyphs with an entry anchor are listed as marks and those with an exit anchor as bases. A
    // rule with a NULL entry and a real exit therefore adds its class to the bases alone, and one
    // with both adds it to both lists.
    if (!entry.IsNull()) {
        sub->Marks().Add(glyphs);
    }
    if (!exit.IsNull()) {
        sub->Bases().Add(glyphs);
    }
}

// Reads the part common to the base, ligature and mark forms: a class, then anchors with their
// mark classes up to the semicolon. Each anchor with a mark class is applied as soon as it is
// read, so one rule can call AddMarkAttachment several times.
void TFEAParser::ParseMarkAttachment() {
    TFEAToken* ruleToken = fWalker->Pivot();
    fWalker->NextCheckEOF();
    TFEAToken* basesToken = fWalker->Pivot();
    TGlyphClass* bases = nullptr;
    // Repeated glyphs are let through here so that the warning below can name them; the rule is
    // still used.
    const bool found = ParsePositionElement(bases, true);
    if (found) {
        const std::u16string repeated = RepeatedGlyphs(bases);
        if (!repeated.empty()) {
            fErrors->RaiseWarning(
                basesToken, u"Class does not contain unique glyphs, duplicates are not allowed: " + repeated);
        }
    }
    fWalker->NextCheckEOF();
    // Components count from 0, and each ligComponent moves on to the next: an anchor before the
    // first ligComponent belongs to component 0, one after it to component 1. Base and mark rules
    // stay at 0.
    int32_t component = 0;
    bool anchorRead = false;
    while (fWalker->Pivot()->fTokenType != TFEATokenType::ttSemicolon) {
        const TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttIdentifier && token->fValue == u"ligComponent") {
            // Fires at the first ligComponent at most, as component is above 0 afterwards. A NULL
            // anchor counts as read, so it is the way to skip the first component without a
            // warning.
            if (!anchorRead && component == 0) {
                fErrors->RaiseWarning(token, u"Missing anchor points on the first component glyph");
            }
            ++component;
            fWalker->NextCheckEOF();
            continue;
        }
        TVarAnchorLayers anchor(fFeatureSet);
        ParseAnchorElement(anchor);
        anchorRead = true;
        if (anchor.IsNull()) {
            if (!fWalker->NextIfKeyword(TFEAKeyword::kwmark)) {
                // "<anchor NULL>" on its own: a ligature component that takes no marks.
                fWalker->NextCheckEOF();
                continue;
            }
        } else {
            fWalker->NextExpectKeyword(TFEAKeyword::kwmark);
        }
        fWalker->NextExpectType(TFEATokenType::ttAt);
        fWalker->NextExpectType(TFEATokenType::ttIdentifier);
        TGlyphClass* marks = FindClassReference(true);
        if (fParseMode == TParseMode::pmFeatureSet) {
            TCompilerData<TFEAToken>* data = EnsureCompilerData(marks);
            // Keeps the first reference to the class; later ones do not replace it.
            if (data->fRefToken == nullptr) {
                data->fRefToken = fWalker->Pivot();
            }
        }
        // The anchor class takes the mark class's name, so each rule that names the same mark
        // class works with the same anchor class.
        TAnchorClass* anchorClass = fFeatureSet->AnchorClasses()->ForceClass(marks->Name());
        if (found) {
            AddMarkAttachment(basesToken, bases, marks, anchorClass, component, anchor);
        }
        fWalker->NextCheckEOF();
    }
    if (!found) {
        fErrors->RaiseWarning(ruleToken, kDroppedRule);
    }
}

void TFEAParser::AddMarkAttachment(TFEAToken* aBasesToken, TGlyphClass* aBases, TGlyphClass* aMarks,
                                   TAnchorClass* aAnchorClass, int32_t aComponent,
                                   const TVarAnchorLayers& aAnchor) {
    // The anchor goes to each base glyph before the subtable is chosen, since it is stored with
    // the glyph.
    for (TGlyphContainer* glyph : aBases->Glyphs()) {
        SetGlyphAnchor(glyph, aAnchorClass, false, aComponent, aAnchor, true);
    }
    // Must be asked before the subtable is fetched: a refused mark class starts a new subtable,
    // and the marks and bases below have to go there. A duplicate is already listed, so just its
    // bases are added.
    const TEntryFitValue fit = fActiveLookup.HasMarkToConflict(aMarks);
    if (fit == TEntryFitValue::fvRefuse) {
        StartSubTable(fActiveLookup, aBasesToken);
    }
    TGPOSMarkToXXXLookupSub* sub = fActiveLookup.LookupMarkTo();
    if (fit != TEntryFitValue::fvDuplicate) {
        sub->Pairs().ForceAnchor(aMarks, aAnchorClass);
        sub->Marks().Add(aMarks);
    }
    std::unordered_set<const TGlyphClass*>& listed = fPositionIndexes.Bases(sub);
    // The set is filled from the subtable on first use, so that bases listed before are not added
    // again.
    if (listed.empty()) {
        for (const TGlyphClass* glyphClass : sub->Bases()) {
            listed.insert(glyphClass);
        }
    }
    for (TGlyphContainer* glyph : aBases->Glyphs()) {
        TGlyphClass* single = SingleGlyphClassOf(glyph);
        // Bases are listed as one-glyph classes, each once per subtable. A rule with two mark
        // classes on [a e] comes here twice, and the second time adds nothing if the subtable is
        // the same. The set compares pointers, so it relies on SingleGlyphClassOf giving the same
        // object for the same glyph.
        if (listed.insert(single).second) {
            sub->Bases().Add(single);
        }
    }
}

// Entered on the first contextual mark; aSequence is everything read before it. The loop then
// takes lookup references, in-line values and further glyph runs in any order until the semicolon,
// and the rule is stored at the end, if no element was lost.
void TFEAParser::ParseContextPosition(const TGlyphClassReferenceList& aSequence, bool aLost) {
    TFEAToken* markToken = fWalker->Pivot();
    fWalker->NextCheckEOF();
    TFEAToken* ruleToken = fWalker->Pivot();
    auto rule = std::make_unique<TContextRule>(fFeatureSet);
    StartContextRule(*rule, aSequence);
    bool lost = aLost;
    for (;;) {
        TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttSemicolon) {
            break;
        }
        if (token->IsKeyword(TFEAKeyword::kwlookup)) {
            TAbstractFeatureSetLookup* lookup = FindLookupReference();
            if (!lookup->IsGPOS()) {
                fErrors->RaiseSyntaxError(fWalker->Pivot(), u"lookup \"%s\" is not GPOS based",
                                          {DisplayName(lookup->Name())});
            }
            // The reference applies to the latest input glyph, counted from 0: in "A' lookup X B'
            // lookup Y" X gets position 0 and Y position 1.
            rule->SubstTables().Add(lookup, rule->Input().Count() - 1);
            if (fProvider.InFeature()) {
                AddToLookupOrder(lookup);
            }
            if (fParseMode == TParseMode::pmFeatureSet) {
                TCompilerData<TFEAToken>* data = EnsureCompilerData(lookup);
                if (data->fRefToken == nullptr) {
                    data->fRefToken = fWalker->Pivot();
                }
            }
            fWalker->NextCheckEOF();
            continue;
        }
        if (token->fTokenType == TFEATokenType::ttKeyword) {
            fErrors->RaiseUnExpectError(token);
        }
        // "<" can start nothing but a value record here: format B in-line values are read as well.
        if (IsValueToken() || token->fTokenType == TFEATokenType::ttLesserThan) {
            TGPOSValueLayers value(fFeatureSet);
            ParseValueRecord(value);
            fWalker->NextCheckEOF();
            // Once an element is lost, the last input glyph may not be the one the value was
            // written for, so the value is read past and no helper is filled.
            if (!lost && rule->Input().Count() > 0) {
                // The contextual lookup comes before its helper in the lookup list, as in other
                // compilers' output.
                ForceContextLookup(fActiveLookup, rule.get(), TLookupContextType::ctGPOS);
                TAbstractFeatureSetLookup* helper =
                    AddHelperSingle(markToken, rule->Input().Items(rule->Input().Count() - 1), value);
                rule->SubstTables().Add(helper, rule->Input().Count() - 1);
            }
            continue;
        }
        TGlyphClassReferenceList sequence(fFeatureSet);
        int32_t written = 0;
        bool sequenceLost = false;
        ParsePositionSequence(sequence, written, sequenceLost);
        lost = lost || sequenceLost;
        // The run has been read up to the token that ends it. If that is another mark, its glyphs
        // belong to the input, otherwise to the look-ahead: in "A' B' C D;" B joins the input, and
        // C and D become look-ahead.
        TGlyphClassReferenceList& target =
            fWalker->Pivot()->fTokenType == TFEATokenType::ttContextual ? rule->Input() : rule->LookAhead();
        for (int32_t i = 0; i < sequence.Count(); ++i) {
            target.Add(sequence.Items(i));
        }
        if (fWalker->Pivot()->fTokenType == TFEATokenType::ttContextual) {
            fWalker->NextCheckEOF();
        }
    }
    if (lost) {
        fErrors->RaiseWarning(markToken, kDroppedRule);
        return;
    }
    // A rule that calls no lookup and has no in-line value, such as "pos A' B;", is an error. This
    // is tested after the lost check, because a lost element can be the reason that no helper was
    // recorded.
    if (rule->SubstTables().Count() == 0) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Missing contextual statements");
    }
    // Has to happen before the move below, which leaves rule empty.
    AttachDeclaration(rule.get(), ruleToken)->fRefToken = ruleToken;
    AddContextRule(std::move(rule), TLookupContextType::ctGPOS);
}

} // namespace qm
