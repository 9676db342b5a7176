// The aalt feature: its block names other features and may hold single and alternate substitutions of
// its own. Every single and alternate substitution of a lookup made in a named feature's block after the
// aalt block (or referred to from there) is gathered per input glyph; at the end of the parse the groups
// become the aalt feature's single lookup (one replacement) and alternate lookup (several).
#include "languages/fea/fea_parser.h"

#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"

#include <algorithm>

namespace qm {

namespace {

constexpr uint32_t kAaltFeatureTag = FeatureTag("aalt");

} // namespace

// ---- groups

void TAaltGroup::AddReplacement(const TGSUBSimpleItem* aEntry, int32_t aIndex) {
    // aIndex is the glyph's position in the entry's input class, so classes of equal length pair
    // glyph by glyph, while an output class of one glyph serves every input position: with input
    // [a b c] by x, the indexes 0, 1 and 2 all give x.
    const TGlyphClassReferenceList& output = aEntry->Output();
    for (int32_t i = 0; i < output.Count(); ++i) {
        const TGlyphClass* glyphClass = output.Items(i);
        if (glyphClass == nullptr) {
            continue;
        }
        // The reset changes the parameter itself and so carries over to the output classes that
        // follow. With aIndex 2 and output classes of one and three glyphs, the first gives its
        // glyph 0 and the second gives its glyph 0 too, not its glyph 2.
        if (aIndex >= glyphClass->GlyphCount()) {
            aIndex = 0;
        }
        // After the reset this fails only for a class of no glyphs, which therefore adds nothing.
        if (aIndex < glyphClass->GlyphCount()) {
            TGlyphContainer* glyph = glyphClass->Glyphs().Items(aIndex);
            // The set answers whether the glyph is new and the vector keeps the order of first
            // appearance, which BuildAaltLookups copies as the order of the alternates. Both have
            // to change together.
            if (fOutputSet.insert(glyph).second) {
                fOutput.push_back(glyph);
            }
        }
    }
}

TAaltGroups::~TAaltGroups() = default;

TAaltGroup* TAaltGroups::FindByInput(const TGlyphContainer* aGlyph) const {
    // Glyphs are told apart by pointer, not by name, and a glyph that no entry has reached yet
    // gives null.
    const auto found = fGroupIndex.find(aGlyph);
    return found != fGroupIndex.end() ? found->second : nullptr;
}

void TAaltGroups::ProcessEntry(const TGSUBSimpleItem* aEntry) {
    // An entry without a first input class is ignored, and input classes after the first are never
    // read.
    const TGlyphClass* input = aEntry->FirstInputClass();
    if (input == nullptr) {
        return;
    }
    for (int32_t i = 0; i < input->GlyphCount(); ++i) {
        TGlyphContainer* glyph = input->Glyphs().Items(i);
        TAaltGroup* group = FindByInput(glyph);
        if (group == nullptr) {
            // The vector owns the group through a unique_ptr, so the raw pointer stored in the
            // index stays valid when fGroups grows.
            fGroups.push_back(std::make_unique<TAaltGroup>(glyph));
            group = fGroups.back().get();
            fGroupIndex.emplace(glyph, group);
        }
        // The entry is not kept: the group stores glyph pointers only, which lets callers pass a
        // temporary item.
        group->AddReplacement(aEntry, i);
    }
}

void TAaltGroups::ProcessLookups() {
    for (const TAbstractFeatureSetLookup* lookup : fLookupList) {
        ProcessSubTables(lookup, 0);
    }
}

void TAaltGroups::ProcessSubTables(const TAbstractFeatureSetLookup* aLookup, int32_t aDepth) {
    // A collected lookup starts at depth 0 and each reference from a contextual rule adds one, so
    // lookups up to ten references away are read and the eleventh is dropped. The limit also ends
    // the recursion when contextual lookups refer to each other in a circle. A lookup reached
    // twice does no harm, as a group takes each glyph once.
    if (aLookup == nullptr || aDepth > kMaxDepth) {
        return;
    }
    const TFeatureSetLookupSubList& subTables = aLookup->SubTables();
    for (int32_t i = 0; i < subTables.Count(); ++i) {
        ProcessSubTable(subTables.Items(i), aDepth + 1);
    }
}

void TAaltGroups::ProcessSubTable(const TAbstractFeatureSetLookupSub* aSubTable, int32_t aDepth) {
    if (const auto* simple = dynamic_cast<const TAbstractGSUBSimpleLookupSub*>(aSubTable)) {
        const TGSUBSimpleList& items = simple->Items();
        for (int32_t i = 0; i < items.Count(); ++i) {
            const TGSUBSimpleItem* item = items.Items(i);
            const TGSUBSimpleItemType type = item->ItemType();
            // Items of other types are passed over, even when they share a subtable with single or
            // alternate ones.
            if (type == TGSUBSimpleItemType::sitSingle || type == TGSUBSimpleItemType::sitAlternate) {
                ProcessEntry(item);
            }
        }
        return;
    }
    // A contextual subtable replaces nothing by itself here; what counts is the lookups its rules
    // call. A subtable that is neither simple nor contextual, or is null, fails both casts and
    // adds nothing.
    if (const auto* context = dynamic_cast<const TAbstractContextBaseLookupSub*>(aSubTable)) {
        const TContextRuleList& rules = context->Rules();
        for (int32_t r = 0; r < rules.Count(); ++r) {
            const TContextSubstTableList& records = rules.Items(r)->SubstTables();
            for (int32_t k = 0; k < records.Count(); ++k) {
                // The depth was already raised by ProcessSubTables, so it is passed on unchanged.
                // A record without a lookup is caught by the null test there.
                ProcessSubTables(records.Items(k)->Table(), aDepth);
            }
        }
    }
}

bool TAaltGroups::AddLookup(TAbstractFeatureSetLookup* aLookup) {
    // Null is tested first so that it never enters the set. The set refuses repeats while the list
    // keeps the order in which ProcessLookups reads the lookups, and so the order of alternates.
    if (aLookup == nullptr || !fLookupSet.insert(aLookup).second) {
        return false;
    }
    fLookupList.push_back(aLookup);
    return true;
}

// ---- the aalt block

void TFEAParser::ParseAaltFeature() {
    PrepareAaltFeature();
    for (;;) {
        // Each turn starts with the pivot on the first token of a statement. The closing bracket
        // is left as the pivot for the caller.
        TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttCurlyBracketClose) {
            return;
        }
        if (token->fTokenType == TFEATokenType::ttAt) {
            ParseGlyphClassDefinition();
        } else if (token->IsKeyword(TFEAKeyword::kwanchorDef)) {
            fErrors->RaiseWarning(token, u"Suspicious place to define a named anchor");
            ParseAnchorDef();
        } else if (token->IsKeyword(TFEAKeyword::kwfeature)) {
            fWalker->NextCheckEOF();
            TFEAToken* tagToken = fWalker->Pivot();
            const uint32_t tag = ParseFeatureTag();
            if (tag == kAaltFeatureTag) {
                fErrors->RaiseSyntaxError(tagToken, u"Can not include aalt feature to itself; all single and "
                                                    u"alternate substitutions will be added");
            }
            AddAaltFeature(tag);
            fWalker->NextExpectType(TFEATokenType::ttSemicolon);
        } else if (token->IsKeyword(TFEAKeyword::kwinclude)) {
            ParseInclude();
        } else if (token->IsKeyword(TFEAKeyword::kwmarkClass)) {
            ParseMarkClass();
        } else if (token->IsKeyword(TFEAKeyword::kwsub) || token->IsKeyword(TFEAKeyword::kwsubstitute)) {
            ParseAaltSubstitution();
        } else if (token->IsKeyword(TFEAKeyword::kwvalueRecordDef)) {
            ParseValueRecordDef();
        } else if (token->fTokenType != TFEATokenType::ttIdentifier) {
            fErrors->RaiseUnExpectError(token);
        }
        // The statement parsers have to stop on the last token of their statement, as
        // ParseAaltSubstitution does on its semicolon; this step then reaches the next statement.
        fWalker->NextCheckEOF();
    }
}

void TFEAParser::PrepareAaltFeature() {
    TFEAToken* token = fWalker->Pivot();
    if (fOpenTypeFeatureAalt != nullptr) {
        // A second aalt block adds to the first one's feature and lookups.
        return;
    }
    fOpenTypeFeatureAalt = fFeatureSet->AddFeature(TOpenTypeFeatureTagRec(kAaltFeatureTag), false);
    fFeatureSet->Features()->ForceUniqueName(fOpenTypeFeatureAalt);
    AttachDeclaration(fOpenTypeFeatureAalt, token)->fRefToken = token;
    // FeatureEnd does not commit an aalt block, so the feature is tied to the languages here,
    // using the language systems known when the first aalt block opens.
    for (TOpenTypeFeatureLanguage* language : fLanguageSystems) {
        language->Features()->Add(fOpenTypeFeatureAalt);
    }
    // The lookup is added before it is named, so the count in the name includes it: the fourth
    // lookup of the set ends in InlineLookup4. PrepareLookup numbers its unnamed lookups the same
    // way.
    auto makeLookup = [this, token](TFeatureSetLookupClass aClass, TAbstractFeatureSetLookup*& aLookup,
                                    TAbstractGSUBSimpleLookupSub*& aSub) {
        aLookup = fFeatureSet->AddLookup(aClass);
        aLookup->SetName(Format(u"%sInlineLookup%d",
                                {std::u16string(kTempLookupPrefix), fFeatureSet->Lookups()->Count()}));
        AttachDeclaration(aLookup, token)->fRefToken = token;
        aSub = static_cast<TAbstractGSUBSimpleLookupSub*>(aLookup->AddSubTable());
        AttachDeclaration(aSub, token);
    };
    // Both lookups exist from here on but stay empty until BuildAaltLookups sorts the groups into
    // them and deletes the one that got nothing.
    makeLookup(&TGSUBSingleLookup::Create, fLookupAaltSingle, fLookupAaltSingleSub);
    makeLookup(&TGSUBAlternateLookup::Create, fLookupAaltAlternate, fLookupAaltAlternateSub);
}

void TFEAParser::ParseAaltSubstitution() {
    // The keyword token is kept because the pivot moves on, and later messages about the whole
    // statement point at it.
    TFEAToken* keyword = fWalker->Pivot();
    fWalker->NextCheckEOF();
    TGlyphClassReferenceList input(fFeatureSet);
    const bool inputFound = ParseGlyphSequence(input, false);
    if (inputFound && input.Count() != 1) {
        fErrors->RaiseSyntaxError(keyword, u"Ligature substitution not allowed in aalt");
    }
    TFEAToken* token = fWalker->Pivot();
    if (token->fTokenType == TFEATokenType::ttContextual) {
        fErrors->RaiseSyntaxError(token, u"Contextual substitution not allowed in aalt");
    }
    if (token->IsKeyword(TFEAKeyword::kwby)) {
        fWalker->NextCheckEOF();
        auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
        for (int32_t i = 0; i < input.Count(); ++i) {
            item->Input().Add(input.Items(i));
        }
        const bool outputFound = ParseGlyphSequence(item->Output(), true);
        if (outputFound && item->Output().Count() != 1) {
            fErrors->RaiseSyntaxError(keyword, u"Multiple substitution not allowed in aalt");
        }
        // When either side yielded no glyphs the statement is still read to its end, but nothing
        // is collected from it.
        if (inputFound && outputFound) {
            AddAaltEntry(keyword, item.get());
        }
    } else if (token->IsKeyword(TFEAKeyword::kwfrom)) {
        std::unique_ptr<TGSUBSimpleItem> item = ParseAlternates(input);
        if (inputFound && item != nullptr) {
            AddAaltEntry(keyword, item.get());
        }
    } else {
        fErrors->RaiseUnExpectError(token);
    }
    fWalker->CheckPivotType(TFEATokenType::ttSemicolon);
}

void TFEAParser::AddAaltEntry(TFEAToken* aToken, const TGSUBSimpleItem* aItem) {
    // The entry goes into the groups at once, while the named features' lookups are read only in
    // BuildAaltLookups. Replacements written in the aalt block therefore precede those of the
    // features.
    if (CheckUselessSubstitution(aToken, aItem)) {
        return;
    }
    fAaltGroups->ProcessEntry(aItem);
}

void TFEAParser::AddAaltFeature(uint32_t aTag) {
    fAaltFeatures.push_back(aTag);
}

void TFEAParser::AddAaltLookup(uint32_t aTag, TAbstractFeatureSetLookup* aLookup) {
    // PrepareLookup calls this for a lookup as it is created, so the tag must already be in the
    // list by then. A tag named twice makes no difference, since only its presence is tested.
    if (std::find(fAaltFeatures.begin(), fAaltFeatures.end(), aTag) != fAaltFeatures.end()) {
        fAaltGroups->AddLookup(aLookup);
    }
}

void TFEAParser::BuildAaltLookups() {
    if (fOpenTypeFeatureAalt == nullptr) {
        return;
    }
    fAaltGroups->ProcessLookups();
    for (int32_t i = 0; i < fAaltGroups->Count(); ++i) {
        const TAaltGroup* group = fAaltGroups->Items(i);
        // A group only deletions reached has nothing to offer.
        if (group->Output().empty()) {
            continue;
        }
        // With a replaced by a.sc alone the group goes to the single lookup; with a.sc and a.alt
        // it goes to the alternate lookup, each replacement in an output class of its own.
        const bool single = group->Output().size() == 1;
        TGSUBSimpleItem* item = (single ? fLookupAaltSingleSub : fLookupAaltAlternateSub)->Items().AddItem();
        item->Input().Add(SingleGlyphClassOf(group->Input()));
        for (TGlyphContainer* glyph : group->Output()) {
            item->Output().Add(SingleGlyphClassOf(glyph));
        }
        if (!single) {
            item->SetFlags(TGSUBSimpleItemFlags{TGSUBSimpleItemFlag::sifMarkedAsAlternate});
        }
    }
    fLookupAaltSingle->SortItems();
    fLookupAaltAlternate->SortItems();
    // Each lookup is inserted at the front of the order, so the one handled last comes first:
    // alternate, then single, gives single, alternate, and then the lookups of the other features.
    for (TAbstractFeatureSetLookup* lookup : {fLookupAaltAlternate, fLookupAaltSingle}) {
        const auto* sub = static_cast<const TAbstractGSUBSimpleLookupSub*>(lookup->SubTables().Items(0));
        if (sub->Items().Count() == 0) {
            fFeatureSet->DeleteLookup(lookup);
            continue;
        }
        fLookupOrderList.Insert(0, lookup->Name());
        // The name set has to follow the list, because AddToLookupOrder relies on it alone to
        // refuse a second entry.
        fLookupOrderNames.insert(lookup->Name());
        fOpenTypeFeatureAalt->Lookups()->Add(lookup);
    }
    // One of the lookups may just have been deleted, so no pointer to either is kept.
    fLookupAaltSingle = fLookupAaltAlternate = nullptr;
    fLookupAaltSingleSub = fLookupAaltAlternateSub = nullptr;
}

} // namespace qm
