/*
 * Finishes and checks a feature set once its source has been parsed, and holds the lookup, class
 * and error helpers that go with that. FeatureSetSteps drives the work: placeholder lookups are
 * first turned into real GSUB or GPOS lookups, then put into the requested order, then features,
 * params, lookups and classes are checked. The steps share fFeatureSet and the declaration and
 * reference tokens kept for its objects; a missing declaration token means undeclared, a missing
 * reference token means unused. Messages go through fErrors, and the options decide how severe
 * some of them are. The substitution and pair checks near the end judge one item against a
 * subtable and return true when they object to it.
 */
#include "languages/framework/otlf_parser.h"

#include "fontcontainer/font_container.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

TOTLFParserCore::TOTLFParserCore(TCompilerOutput<TAbstractToken>* aOutput)
    : fErrors(std::make_unique<TParserErrorHandler<TAbstractToken>>(aOutput)), fOutput(aOutput) {}

// The compiler data is released first, while the feature params are still there. The dictionary
// holds plain pointers to feature params, so it is emptied before the param list is.
TOTLFParserCore::~TOTLFParserCore() {
    fCompilerData.ReleaseAll();
    fFeatureFeatureParamDictionary.clear();
    fFeatureParamList.Clear();
    fLookupOrderList.Clear();
}

// Nothing is returned or stored here, so a callback that wants to stop the work has to throw.
// Callers must therefore be in a state that can be left at any call of this method.
void TOTLFParserCore::CheckAbort() {
    if (fOnCheckAbort) {
        fOnCheckAbort();
    }
}

// Progress only moves forward: after 40 has been reported, 30 and 40 are dropped and 41 is passed
// on. Values outside 0 to 100 are clamped first, which also makes the cast to unsigned harmless
// for a negative percentage.
void TOTLFParserCore::UpdateProgress(int32_t aPercent) {
    const auto percent = static_cast<uint32_t>(std::clamp(aPercent, 0, 100));
    if (percent <= fLastProgress) {
        return;
    }
    fLastProgress = percent;
    if (fOnUpdateProgress) {
        fOnUpdateProgress(this, u"Parsing", static_cast<int32_t>(percent));
    }
}

// Malformed class names and codepoints are errors whatever the options say. The other kinds become
// warnings under loMissingGlyphIsWarning unless aForceError is set, and in that case the method
// returns normally, so a caller must be ready to go on without the object it looked for.
void TOTLFParserCore::ReportNotFound(std::u16string_view aText, TNotFoundKind aKind, bool aForceError) {
    using enum TNotFoundKind;
    std::u16string_view format;
    bool alwaysError = false;
    switch (aKind) {
    case nfInvalidClassName:
        format = u"\"%s\" is not a valid class name";
        alwaysError = true;
        break;
    case nfClass:
        format = u"Class \"%s\" not found";
        break;
    case nfGlyph:
        format = u"Glyph \"%s\" not found";
        break;
    case nfInvalidCodepoint:
        format = u"\"%s\" is not a valid codepoint";
        alwaysError = true;
        break;
    case nfCodepoint:
        format = u"Codepoint \"%s\" not found";
        break;
    case nfGlyphIndex:
        format = u"Glyph index \"%s\" not found";
        break;
    }
    const std::u16string message = Format(format, {aText});
    const TAbstractToken* token = CurrentTokenBase();
    if (!alwaysError && !aForceError && fOptions.Contains(TOTLFCompilerOption::loMissingGlyphIsWarning)) {
        fErrors->RaiseWarning(token, std::u16string_view(message));
        return;
    }
    fErrors->RaiseSyntaxError(token, std::u16string_view(message));
}

// A missing feature set or a feature set without a font counts as a glyph that is not found. The
// result is null after a mere warning, so callers have to test it.
TGlyphContainer* TOTLFParserCore::FindGlyphByName(std::u16string_view aName) {
    TGlyphContainer* glyph = nullptr;
    TFontContainer* font = fFeatureSet != nullptr ? fFeatureSet->FontContainer() : nullptr;
    if (font == nullptr || !font->GlyphByNameView(aName, nullptr, glyph)) {
        ReportNotFound(aName, TNotFoundKind::nfGlyph, false);
        return nullptr;
    }
    return glyph;
}

TGlyphClass* TOTLFParserCore::ClassByName(const std::u16string& aName) {
    return fFeatureSet->GlyphClasses()->GetClassByName(aName);
}

// Needs fFeatureSet to be set, unlike FindGlyphByName, since ClassByName uses it without a test.
// Null comes back when the missing class was only worth a warning; aForceError rules that
// downgrade out.
TGlyphClass* TOTLFParserCore::FindClass(const std::u16string& aName, bool aForceError) {
    TGlyphClass* glyphClass = ClassByName(aName);
    if (glyphClass == nullptr) {
        ReportNotFound(aName, TNotFoundKind::nfClass, aForceError);
    }
    return glyphClass;
}

TGlyphClass* ForceSingleGlyphClass(TOpenTypeFeatureSet* aFeatureSet, TGlyphContainer* aGlyph) {
    return aFeatureSet->GlyphClasses()->ForceByGlyph(aGlyph);
}

// Every object asked about must carry a TCompilerDataBase as its user data. Anything else is an
// internal error and not a fault in the source text, and the code relies on RaiseInternalError not
// returning, as the object and the data are used right after the tests.
TCompilerDataBase* TOTLFParserCore::CompilerDataOf(TObjectExData* aObject) {
    if (aObject == nullptr) {
        fErrors->RaiseInternalError(u"GetCompilerData: Object not assigned!");
    }
    auto* data = dynamic_cast<TCompilerDataBase*>(aObject->UserData());
    if (data == nullptr) {
        // At least 8 hexadecimal digits are written; a 64-bit address needs up to 16 and the
        // closing null, 17 characters, which fits.
        char address[24];
        std::snprintf(address, sizeof address, "%.8jx",
                      static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(aObject)));
        fErrors->RaiseInternalError(std::u16string_view(
            Format(u"GetCompilerData: Data not assigned to object \"%s(%s)\" at \"0x%s\"!",
                   {aObject->Name(), aObject->ClassName(), Utf8ToUtf16(address)})));
    }
    return data;
}

// An unused item never stops the compilation: the option only chooses between a warning and a
// hint.
void TOTLFParserCore::ReportUnreferenced(const TAbstractToken* aToken, std::u16string_view aMessage) {
    if (fOptions.Contains(TOTLFCompilerOption::loUnreferencedItemIsWarning)) {
        fErrors->RaiseWarning(aToken, aMessage);
    } else {
        fErrors->RaiseHint(aToken, aMessage);
    }
}

// ---- the steps after a feature-set parse

void TOTLFParserCore::FeatureSetSteps() {
    // The order of the steps matters. Placeholders must be resolved before CheckLookups, which
    // picks lookups by their final type, and before CheckClasses, which counts the references made
    // by the lookups. ApplyLookupOrder finds lookups by name, so it has to run before CheckLookups
    // clears the temporary names and makes the names unique.
    fFeatureSet->Lookups()->RemoveInvalidItems();
    CheckAbort();
    ProcessUnknownLookups();
    CheckAbort();
    ApplyLookupOrder();
    CheckAbort();
    CheckScriptFeatures();
    CheckAbort();
    CheckFeatures();
    CheckAbort();
    CheckFeatureParams();
    CheckAbort();
    CheckLookups();
    CheckAbort();
    CheckClasses();
    CheckAbort();
    CheckCustomItems();
    CheckAbort();
}

// Runs passes over the lookups of type 0 until none is left or nothing more can be done. A context
// lookup takes its kind from the lookups it refers to, so it may have to wait for one of those to
// be resolved in an earlier step or pass. Only when an unforced pass resolves nothing does the
// next one run with force, where an undecided context lookup gets a default kind.
void TOTLFParserCore::ProcessUnknownLookups() {
    TFeatureSetLookupList& lookups = *fFeatureSet->Lookups();
    // Empty placeholders go first, as ResolveUnknownLookup cannot settle them and would count them
    // as unresolved in each pass. Walking from the back keeps the positions still to be visited
    // unchanged by a deletion.
    for (int32_t i = lookups.Count() - 1; i >= 0; --i) {
        auto* placeholder = dynamic_cast<TCompilerLookup*>(lookups.Items(i));
        if (placeholder != nullptr && placeholder->GetLookupType() == 0 &&
            placeholder->CompilerLookupType() == TCompilerLookupType::cltEmpty) {
            fFeatureSet->DeleteLookup(placeholder);
        }
    }
    bool force = false;
    for (;;) {
        int32_t resolved = 0;
        int32_t unresolved = 0;
        for (int32_t i = lookups.Count() - 1; i >= 0; --i) {
            // Resolving a lookup adds one and deletes one, so the list is not fixed during the
            // pass and the index is tested again before it is used.
            if (i >= lookups.Count()) {
                continue;
            }
            TAbstractFeatureSetLookup* lookup = lookups.Items(i);
            if (lookup->GetLookupType() != 0) {
                continue;
            }
            if (ResolveUnknownLookup(lookup, force)) {
                ++resolved;
            } else {
                ++unresolved;
            }
        }
        // A forced pass settles every lookup it can; one that still resolves nothing would never end.
        if (unresolved == 0 || (force && resolved == 0)) {
            break;
        }
        // After a pass with progress the next one is unforced again, so a lookup settled by force
        // can first decide the kind of those that refer to it. For example, passes that resolve 2,
        // then 0 lookups are followed by a forced one.
        force = resolved == 0;
    }
}

// Returns true when the lookup got its final type; aLookup then points to the replacement, because
// the placeholder has been deleted. False means it may be tried again in a later pass.
bool TOTLFParserCore::ResolveUnknownLookup(TAbstractFeatureSetLookup*& aLookup, bool aForce) {
    if (auto* placeholder = dynamic_cast<TCompilerLookup*>(aLookup)) {
        switch (placeholder->CompilerLookupType()) {
        // A placeholder that is still a bare reference was named in the source but never declared.
        // RaiseSyntaxError must not return here, or control would run on into the simple GSUB case
        // below.
        case TCompilerLookupType::cltReference:
        case TCompilerLookupType::cltContextRef:
            fErrors->RaiseSyntaxError(
                RefTokenOf(aLookup),
                std::u16string_view(Format(u"Undeclared lookup \"%s\"", {DisplayName(aLookup->Name())})));
        case TCompilerLookupType::cltSimpleGSUB:
            ResolveUnknownSimpleLookup(aLookup);
            return true;
        case TCompilerLookupType::cltEmpty:
            return false;
        }
        return false;
    }
    if (dynamic_cast<TAbstractContextBaseLookup*>(aLookup) != nullptr) {
        return ResolveUnknownContextLookup(aLookup, aForce);
    }
    fErrors->RaiseInternalError(std::u16string_view(Format(
        u"Unknown lookup type cannot be resolved \"%s\" (%s)", {aLookup->Name(), aLookup->ClassName()})));
}

// Lets aNew take over the identity of aOld, that is its name, flags, filter class and compiler
// data, and then deletes aOld. The subtables are not touched, so the caller has to move or copy
// them before this call. aOld must not be used afterwards.
void TOTLFParserCore::ReplacePlaceholder(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew) {
    aNew->SetName(aOld->Name());
    aNew->SetFlags(aOld->Flags());
    aNew->SetFilterClass(aOld->FilterClass());
    aNew->SetFlags(aOld->Flags());
    TObjectEx* data = aOld->UserData();
    // The data is detached from the old lookup before the new one gets it, so that it never hangs
    // on two lookups and is no longer attached to the old one when that is deleted.
    aOld->SetUserData(nullptr);
    aNew->SetUserData(data);
    if (auto* record = dynamic_cast<TCompilerDataBase*>(data)) {
        // The record points back at its object. Without this step it would go on pointing at the
        // placeholder, which is deleted below.
        record->fSetObject = aNew;
    }
    fFeatureSet->ReplaceLookup(aOld, aNew, true, true);
    fFeatureSet->DeleteLookup(aOld);
}

// Turns a placeholder that collected simple substitutions into a lookup of the one class that
// suits its items. DetermineItemType gives the kind for the whole placeholder, so a single lookup
// replaces it. The kind is settled before AddLookup is called, so a failure leaves no half-built
// lookup in the feature set.
void TOTLFParserCore::ResolveUnknownSimpleLookup(TAbstractFeatureSetLookup*& aLookup) {
    auto* placeholder = dynamic_cast<TCompilerLookup*>(aLookup);
    if (placeholder == nullptr || placeholder->CompilerLookupType() != TCompilerLookupType::cltSimpleGSUB) {
        fErrors->RaiseInternalError(u"Unable to resolve unknown lookup (invalid compiler type)");
    }
    TFeatureSetLookupClass lookupClass = nullptr;
    switch (placeholder->DetermineItemType()) {
    case TGSUBSimpleItemType::sitSingle:
        lookupClass = &TGSUBSingleLookup::Create;
        break;
    case TGSUBSimpleItemType::sitMultiple:
        lookupClass = &TGSUBMultipleLookup::Create;
        break;
    case TGSUBSimpleItemType::sitAlternate:
        lookupClass = &TGSUBAlternateLookup::Create;
        break;
    case TGSUBSimpleItemType::sitLigature:
        lookupClass = &TGSUBLigatureLookup::Create;
        break;
    default:
        fErrors->RaiseSyntaxError(DeclTokenOf(placeholder), u"Unknown GSUB lookuptype");
    }
    TAbstractFeatureSetLookup* lookup = fFeatureSet->AddLookup(lookupClass);
    TFeatureSetLookupSubList& subTables = placeholder->SubTables();
    for (int32_t i = 0; i < subTables.Count(); ++i) {
        auto* source = static_cast<TAbstractGSUBSimpleLookupSub*>(subTables.Items(i));
        auto* target = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(source->Name()));
        // The items are moved and not copied, which leaves the placeholder's subtable without
        // them; that is fine only because the placeholder is deleted right after the loop.
        // Subtables keep their number, order and names.
        target->Items().AssignMove(source->Items());
    }
    ReplacePlaceholder(placeholder, lookup);
    aLookup = lookup;
}

// Finds out which kind of context lookup the placeholder has to become, builds it and swaps it in.
// The state is the lookup type that stands for the choice: 17 for reverse chaining GSUB, 5 for
// chained GPOS, 15 for chained GSUB and 0 while undecided. Undecided returns false and changes
// nothing.
bool TOTLFParserCore::ResolveUnknownContextLookup(TAbstractFeatureSetLookup*& aLookup, bool aForce) {
    auto* placeholder = static_cast<TAbstractContextBaseLookup*>(aLookup);
    int32_t state = 0;
    // The reverse mark settles the kind alone, so the references in the rules are not looked at
    // here. CheckLookups later tests what a reverse lookup refers to.
    if (placeholder->ParserIsReverse()) {
        state = 17;
    } else {
        const TFeatureSetLookupSubList& subTables = placeholder->SubTables();
        for (int32_t i = 0; i < subTables.Count(); ++i) {
            const auto* subTable = static_cast<const TAbstractContextBaseLookupSub*>(subTables.Items(i));
            for (TContextRule* rule : subTable->Rules()) {
                for (TContextSubstTable* record : rule->SubstTables()) {
                    const TAbstractFeatureSetLookup* target = record->Table();
                    if (target == nullptr) {
                        continue;
                    }
                    // A target that is neither GPOS nor GSUB does not decide anything; it may be a
                    // placeholder waiting for its own turn. All rules of all subtables are read
                    // even after the first answer, so that a mixture is noticed: a GSUB target
                    // sets state 15, and a GPOS target after it gives kind 5 and raises the error.
                    const int32_t kind = target->IsGPOS() ? 5 : target->IsGSUB() ? 15 : 0;
                    if (kind == 0) {
                        continue;
                    }
                    if (state != 0 && state != kind) {
                        fErrors->RaiseSyntaxError(RefTokenOf(rule),
                                                  u"Cannot mix GPOS and GSUB lookup table references");
                    }
                    state = kind;
                }
            }
        }
    }
    // Reached when no reference tells the kind, for example when no rule refers to a lookup or
    // when two context lookups refer only to each other. GSUB is the default then, and it is used
    // only in a forced pass, after the references had their chance.
    if (state == 0 && aForce) {
        state = 15;
    }
    if (state == 0) {
        return false;
    }
    TAbstractFeatureSetLookup* lookup = nullptr;
    const TFeatureSetLookupSubList& subTables = placeholder->SubTables();
    if (state == 17) {
        lookup = fFeatureSet->AddLookup(&TGSUBRevChainingContextLookup::Create);
        for (int32_t i = 0; i < subTables.Count(); ++i) {
            const auto* subTable = static_cast<const TAbstractContextBaseLookupSub*>(subTables.Items(i));
            for (TContextRule* rule : subTable->Rules()) {
                // A reverse chaining subtable holds exactly one rule, so each rule gets a subtable
                // of its own: two source subtables with 3 and 2 rules become 5 subtables, in the
                // same order and without names.
                auto* target = static_cast<TGSUBRevChainingContextLookupSub*>(lookup->AddSubTable(u""));
                target->Rule().Assign(rule);
            }
        }
    } else {
        // The chained kinds hold many rules per subtable, so here the subtables are copied one to
        // one, names included.
        lookup = fFeatureSet->AddLookup(state == 5 ? &TGPOSChainedContextLookup::Create
                                                   : &TGSUBChainedContextLookup::Create);
        for (int32_t i = 0; i < subTables.Count(); ++i) {
            TAbstractFeatureSetLookupSub* source = subTables.Items(i);
            lookup->AddSubTable(source->Name())->Assign(source);
        }
    }
    ReplacePlaceholder(placeholder, lookup);
    aLookup = lookup;
    return true;
}

// Brings the lookups named in fLookupOrderList to the front of the list in that order by
// exchanging places. With lookups A, B, C and the order C, A, the first exchange gives C, B, A and
// the second C, A, B. A listed name without a lookup is skipped and uses up no place. Lookups that
// are not listed can change their order among themselves, since an exchange sends the displaced
// one to the place just vacated.
void TOTLFParserCore::ApplyLookupOrder() {
    TFeatureSetLookupList& lookups = *fFeatureSet->Lookups();
    const bool owns = lookups.OwnsObjects();
    // Ownership is switched off while entries change places, and the destructor of this guard puts
    // the old setting back on every way out, an exception included.
    struct TRestore {
        TFeatureSetLookupList& List;
        bool Owns;
        ~TRestore() { List.SetOwnsObjects(Owns); }
    } restore{lookups, owns};
    lookups.SetOwnsObjects(false);
    // Per name, the positions of the lookups of that name, kept up to date through the exchanges: the
    // first of them is what a walk of the list would find.
    std::unordered_map<std::u16string, std::set<int32_t>> positions;
    for (int32_t i = 0; i < lookups.Count(); ++i) {
        positions[lookups.Items(i)->Name()].insert(i);
    }
    int32_t target = 0;
    for (int32_t i = 0; i < fLookupOrderList.Count(); ++i) {
        const auto named = positions.find(fLookupOrderList[i]);
        if (named == positions.end() || named->second.empty() || target >= lookups.Count()) {
            continue;
        }
        const int32_t from = *named->second.begin();
        if (from != target) {
            // Every lookup's name was entered in the map above, so this access adds no entry and
            // the iterator in named stays valid.
            std::set<int32_t>& other = positions[lookups.Items(target)->Name()];
            other.erase(target);
            other.insert(from);
            named->second.erase(from);
            named->second.insert(target);
            lookups.Exchange(from, target);
        }
        ++target;
    }
}

// ---- the checks

void TOTLFParserCore::CheckScriptFeatures() {
    auto checkLanguage = [this](TOpenTypeFeatureLanguage* aLanguage) {
        const TAbstractToken* declToken = DeclTokenOf(aLanguage);
        if (declToken == nullptr) {
            return;
        }
        // The map has no defined order, so the tags are also kept in the order they first appear,
        // and the warnings come out in that order. With liga, kern, liga the only warning is for
        // liga, and it names both features.
        std::vector<uint32_t> tags;
        std::unordered_map<uint32_t, std::vector<TOpenTypeFeature*>> byTag;
        for (TOpenTypeFeature* feature : *aLanguage->Features()) {
            auto& features = byTag[feature->Tag().Signature];
            if (features.empty()) {
                tags.push_back(feature->Tag().Signature);
            }
            features.push_back(feature);
        }
        for (const uint32_t tag : tags) {
            const auto& features = byTag[tag];
            if (features.size() < 2) {
                continue;
            }
            std::u16string names;
            for (const TOpenTypeFeature* feature : features) {
                names += (names.empty() ? u"" : u", ") + feature->Name();
            }
            fErrors->RaiseWarning(
                declToken, std::u16string_view(Format(u"Feature with same feature tag \"%s\" found (%s)",
                                                      {FeatureTagToTrimmedString(tag), names})));
        }
    };
    for (TOpenTypeFeatureScript* script : *fFeatureSet->Scripts()) {
        if (script->DefaultLanguage() != nullptr) {
            checkLanguage(script->DefaultLanguage());
        }
        for (TOpenTypeFeatureLanguage* language : *script->Languages()) {
            checkLanguage(language);
        }
    }
}

// A feature comes into being by being declared or by being referred to, whichever the source does
// first, so each of the two tokens can be missing. Only the missing declaration is an error.
void TOTLFParserCore::CheckFeatures() {
    for (TOpenTypeFeature* feature : *fFeatureSet->Features()) {
        if (DeclTokenOf(feature) == nullptr) {
            fErrors->RaiseSyntaxError(
                RefTokenOf(feature),
                std::u16string_view(Format(u"Undeclared feature \"%s\"", {feature->Name()})));
        }
        if (RefTokenOf(feature) == nullptr) {
            ReportUnreferenced(DeclTokenOf(feature), std::u16string_view(Format(
                                                         u"Unreferenced feature \"%s\"", {feature->Name()})));
        }
    }
}

// Runs the declared and referenced tests over the params, then copies each param into the feature
// set's own tables through the tag of the feature it is attached to. The copying needs the params
// to be complete, which is why it waits until parsing is over.
void TOTLFParserCore::CheckFeatureParams() {
    for (TFeatureParam* param : fFeatureParamList) {
        if (DeclTokenOf(param) == nullptr) {
            fErrors->RaiseSyntaxError(
                RefTokenOf(param),
                std::u16string_view(Format(u"Undeclared FeatureParam \"%s\"", {param->Name()})));
        }
        if (RefTokenOf(param) == nullptr) {
            ReportUnreferenced(
                DeclTokenOf(param),
                std::u16string_view(Format(u"Unreferenced FeatureParam \"%s\"", {param->Name()})));
        }
    }
    TFeatureParams* target = fFeatureSet->FeatureParams();
    for (TOpenTypeFeature* feature : *fFeatureSet->Features()) {
        const auto entry = fFeatureFeatureParamDictionary.find(feature);
        if (entry == fFeatureFeatureParamDictionary.end()) {
            continue;
        }
        TFeatureParam* param = entry->second;
        const std::u16string tag = FeatureTagToTrimmedString(feature->Tag().Signature);
        int32_t number = 0;
        // The last two characters of a four-character tag are read as a number: ss07 gives 7 and
        // cv12 gives 12. The length is tested first, so a shorter trimmed tag is not read past its
        // end.
        const bool numbered =
            tag.size() == 4 && tag[2] >= u'0' && tag[2] <= u'9' && tag[3] >= u'0' && tag[3] <= u'9';
        if (numbered) {
            number = (tag[2] - u'0') * 10 + (tag[3] - u'0');
        }
        TFeatureParamType wanted = TFeatureParamType::fptUnknown;
        if (numbered && tag.starts_with(u"ss") && number >= 1 && number <= 20) {
            wanted = TFeatureParamType::fptsset;
        } else if (numbered && tag.starts_with(u"cv") && number >= 1 && number <= 99) {
            wanted = TFeatureParamType::fptcvar;
        } else if (tag == u"size") {
            wanted = TFeatureParamType::fptsize;
        } else {
            // Features whose tag takes no params, and numbers out of range such as ss21 or cv00,
            // are skipped without a message.
            continue;
        }
        // The tag decides which kind of param belongs to the feature, so a param of another kind
        // is refused before the switch below reads the member for that kind.
        if (param->FeatureParamType() != wanted) {
            fErrors->RaiseSyntaxError(
                RefTokenOf(param),
                std::u16string_view(Format(u"FeatureParam mismatch \"%s\" for feature \"%s\"",
                                           {param->Name(), feature->Name()})));
        }
        switch (wanted) {
        case TFeatureParamType::fptsset:
            if (param->StylisticSet() != nullptr) {
                target->OTLFFeatureParamStylisticSets()->AddSet(number, *param->StylisticSet());
            }
            break;
        case TFeatureParamType::fptcvar:
            if (param->CharacterVariant() != nullptr) {
                target->OTLFFeatureParamCharacterVariants()
                    ->Items()
                    ->Items(number - 1)
                    ->Assign(*param->CharacterVariant());
            }
            break;
        case TFeatureParamType::fptsize:
            if (param->OpticalSize() != nullptr) {
                target->OTLFFeatureParamOpticalSize()->Assign(*param->OpticalSize());
            }
            break;
        default:
            break;
        }
    }
}

namespace {

// Lookups that Matches could call equal share a key: kind, flags, filter class, the item count of
// every subtable and, for substitution and pair subtables (which match item by item, class by class,
// glyph by glyph), the glyphs of their first item's classes.
uint64_t MixHash(uint64_t aHash, uint64_t aValue) {
    return aHash ^ (aValue + 0x9E3779B97F4A7C15ull + (aHash << 6) + (aHash >> 2));
}

// A null class and a class without glyphs add the same value, 0. For the rest the glyphs enter by
// address and in class order, so a key means something only within this run and while the glyph
// objects live.
uint64_t MixClass(uint64_t aHash, const TGlyphClass* aClass) {
    if (aClass == nullptr) {
        return MixHash(aHash, 0);
    }
    aHash = MixHash(aHash, static_cast<uint64_t>(aClass->GlyphCount()));
    for (const TGlyphContainer* glyph : aClass->Glyphs()) {
        aHash = MixHash(aHash, reinterpret_cast<uintptr_t>(glyph));
    }
    return aHash;
}

// Different lookups may share a key, because Matches has the last word in CheckLookups; that costs
// only time. The opposite must not happen: anything added here that can differ between two
// matching lookups would keep them from being compared. Subtables of other kinds, contexts among
// them, add just their item count.
uint64_t LookupContentKey(const TAbstractFeatureSetLookup* aLookup) {
    uint64_t hash = aLookup->GetLookupType();
    hash = MixHash(hash, aLookup->Flags());
    hash = MixHash(hash, reinterpret_cast<uintptr_t>(aLookup->FilterClass()));
    const TFeatureSetLookupSubList& subTables = aLookup->SubTables();
    hash = MixHash(hash, static_cast<uint64_t>(subTables.Count()));
    for (int32_t i = 0; i < subTables.Count(); ++i) {
        const TAbstractFeatureSetLookupSub* subTable = subTables.Items(i);
        hash = MixHash(hash, static_cast<uint64_t>(static_cast<int64_t>(subTable->ItemCount())));
        if (const auto* simple = dynamic_cast<const TAbstractGSUBSimpleLookupSub*>(subTable)) {
            if (simple->Items().Count() > 0) {
                const TGSUBSimpleItem* item = simple->Items().Items(0);
                for (const TGlyphClassReferenceList* list : {&item->Input(), &item->Output()}) {
                    hash = MixHash(hash, static_cast<uint64_t>(list->Count()));
                    for (int32_t k = 0; k < list->Count(); ++k) {
                        hash = MixClass(hash, list->Items(k));
                    }
                }
            }
        } else if (const auto* pairs = dynamic_cast<const TGPOSPairLookupSub*>(subTable)) {
            if (pairs->Items().Count() > 0) {
                const TGPOSPair* pair = pairs->Items().Items(0);
                hash = MixClass(MixClass(hash, pair->ClassFirst()), pair->ClassSecond());
            }
        }
    }
    return hash;
}

} // namespace

// Works in an order that the later parts depend on: pair and reverse chaining checks by type, then
// declarations and references, then identical lookups, and last the names. Messages use the lookup
// names, so the temporary ones are cleared only when everything has been reported.
void TOTLFParserCore::CheckLookups() {
    TFeatureSetLookupList& lookups = *fFeatureSet->Lookups();
    for (TAbstractFeatureSetLookup* lookup : lookups) {
        // Type 2 is pair positioning; CheckPairs casts the subtables to the pair class without a
        // test, so no other type may reach it.
        if (lookup->GetLookupType() == 2) {
            CheckPairs(lookup);
        }
    }
    for (TAbstractFeatureSetLookup* lookup : lookups) {
        if (lookup->GetLookupType() != 17) {
            continue;
        }
        const TFeatureSetLookupSubList& subTables = lookup->SubTables();
        for (int32_t i = 0; i < subTables.Count(); ++i) {
            const auto* subTable = static_cast<const TGSUBRevChainingContextLookupSub*>(subTables.Items(i));
            for (TContextSubstTable* record : subTable->Rule().SubstTables()) {
                const TAbstractFeatureSetLookup* target = record->Table();
                // Type 11 is GSUB single substitution, the one kind of lookup a reverse chaining
                // rule may refer to. A record without a target is let through.
                if (target != nullptr && target->GetLookupType() != 11) {
                    fErrors->RaiseSyntaxError(
                        DeclTokenOf(lookup),
                        std::u16string_view(Format(u"Reverse Chaining Context may only reference GSUB Single "
                                                   u"Substitution tables, but also refs %s",
                                                   {DisplayName(target->Name())})));
                }
            }
        }
    }
    CheckAbort();
    for (TAbstractFeatureSetLookup* lookup : lookups) {
        if (DeclTokenOf(lookup) == nullptr) {
            fErrors->RaiseSyntaxError(
                RefTokenOf(lookup),
                std::u16string_view(Format(u"Undeclared lookup \"%s\"", {DisplayName(lookup->Name())})));
        } else if (RefTokenOf(lookup) == nullptr) {
            ReportUnreferenced(
                DeclTokenOf(lookup),
                std::u16string_view(Format(u"Unreferenced lookup \"%s\"", {DisplayName(lookup->Name())})));
        }
    }
    // Identical lookups: only lookups of one key can match, so each lookup is compared with the later
    // ones of its key, in list order, which reports the pairs in the order of a full comparison.
    std::unordered_map<uint64_t, std::vector<int32_t>> byKey;
    // For each lookup its bucket and its place in it. With lookups 1, 4 and 6 in one bucket, 1 is
    // compared with 4 and 6, and 4 with 6, so no pair is met twice. The bucket pointers stay good
    // while the map grows, because an unordered_map does not move its elements on a rehash.
    std::vector<std::pair<std::vector<int32_t>*, size_t>> slot(static_cast<size_t>(lookups.Count()));
    for (int32_t i = 0; i < lookups.Count(); ++i) {
        std::vector<int32_t>& bucket = byKey[LookupContentKey(lookups.Items(i))];
        bucket.push_back(i);
        slot[static_cast<size_t>(i)] = {&bucket, bucket.size() - 1};
    }
    for (int32_t i = 0; i < lookups.Count(); ++i) {
        const auto& [bucket, position] = slot[static_cast<size_t>(i)];
        for (size_t k = position + 1; k < bucket->size(); ++k) {
            TAbstractFeatureSetLookup* left = lookups.Items(i);
            TAbstractFeatureSetLookup* right = lookups.Items((*bucket)[k]);
            if (left->Matches(right)) {
                fErrors->RaiseHint(
                    DeclTokenOf(right),
                    std::u16string_view(Format(u"Identical lookups found \"%s\" and \"%s\"",
                                               {DisplayName(left->Name()), DisplayName(right->Name())})));
            }
        }
    }
    CheckAbort();
    for (TAbstractFeatureSetLookup* lookup : lookups) {
        // The prefix marks names that served only during parsing. They are blanked here and
        // ForceUniqueNames then goes over the whole list, so names must not be used to find
        // lookups across this point.
        if (lookup->Name().starts_with(kTempLookupPrefix)) {
            lookup->SetName(u"");
        }
    }
    lookups.ForceUniqueNames();
}

namespace {

// Which glyphs a class holds, asked glyph by glyph; built once per class.
class TClassMembership {
public:
    bool Holds(const TGlyphClass* aClass, const TGlyphContainer* aGlyph) {
        // Up to four glyphs are compared directly, which spares small classes a set. For larger
        // ones the set is built on the first question and not refreshed, so a class must not
        // change while this object is in use.
        if (aClass->GlyphCount() <= 4) {
            for (const TGlyphContainer* glyph : aClass->Glyphs()) {
                if (glyph == aGlyph) {
                    return true;
                }
            }
            return false;
        }
        auto [entry, added] = fSets.try_emplace(aClass);
        if (added) {
            entry->second.insert(aClass->Glyphs().begin(), aClass->Glyphs().end());
        }
        return entry->second.contains(aGlyph);
    }

private:
    std::unordered_map<const TGlyphClass*, std::unordered_set<const TGlyphContainer*>> fSets;
};

struct TGlyphPairHash {
    size_t operator()(const std::pair<const TGlyphContainer*, const TGlyphContainer*>& aPair) const {
        const auto a = reinterpret_cast<uintptr_t>(aPair.first);
        const auto b = reinterpret_cast<uintptr_t>(aPair.second);
        // The first address is multiplied before the two are joined; a plain exclusive or would
        // give the pairs A V and V A the same hash.
        return std::hash<uintptr_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};

TGlyphContainer* FirstGlyph(const TGlyphClass* aClass) {
    return aClass != nullptr && aClass->GlyphCount() > 0 ? aClass->Glyphs()[0] : nullptr;
}

} // namespace

// Makes two separate searches through the pairs of one lookup. The first goes backwards and warns
// about empty pairs that no later pair covers; the second goes forwards and warns about pairs that
// an earlier class subtable hides. The subtables must all be of the pair class.
void TOTLFParserCore::CheckPairs(TAbstractFeatureSetLookup* aLookup) {
    CheckAbort();
    const TFeatureSetLookupSubList& subTables = aLookup->SubTables();
    std::vector<TGPOSPairLookupSub*> subs;
    for (int32_t i = 0; i < subTables.Count(); ++i) {
        auto* subTable = static_cast<TGPOSPairLookupSub*>(subTables.Items(i));
        // The format of each subtable is determined here before both searches read SaveFormat.
        subTable->DetermineFormat();
        subs.push_back(subTable);
    }

    // Empty pairs: from the last pair back to the first, every pair is asked of the later pairs before
    // it joins them. Glyph pairs go into a pair map; a pair with a larger class is filed under each
    // glyph of its first class with its second class.
    TClassMembership membership;
    std::unordered_set<std::pair<const TGlyphContainer*, const TGlyphContainer*>, TGlyphPairHash> glyphPairs;
    std::unordered_map<const TGlyphContainer*, std::vector<const TGlyphClass*>> byFirst;
    std::vector<TGPOSPair*> emptyPairs;
    for (size_t i = subs.size(); i-- > 0;) {
        TGPOSPairList& pairs = subs[i]->Items();
        const bool single = subs[i]->SaveFormat() == TPairLookupSaveFormat::plsfSingle;
        for (int32_t j = pairs.Count() - 1; j >= 0; --j) {
            TGPOSPair* pair = pairs.Items(j);
            if (single && pair->AllEmpty()) {
                const TGlyphContainer* first = FirstGlyph(pair->ClassFirst());
                const TGlyphContainer* second = FirstGlyph(pair->ClassSecond());
                if (first != nullptr && second != nullptr) {
                    // An empty pair is useful as an exception to a later, wider pair, so only one
                    // without such a pair is reported. Take an empty A V followed by a class pair
                    // of A, Agrave with V, W: byFirst holds the second class under A, that class
                    // holds V, and there is no warning.
                    bool covered = glyphPairs.contains({first, second});
                    if (!covered) {
                        const auto entry = byFirst.find(first);
                        if (entry != byFirst.end()) {
                            for (const TGlyphClass* seconds : entry->second) {
                                if (membership.Holds(seconds, second)) {
                                    covered = true;
                                    break;
                                }
                            }
                        }
                    }
                    if (!covered) {
                        emptyPairs.push_back(pair);
                    }
                }
            }
            // The pair joins the later pairs only after its own test, or it would cover itself.
            // Pairs of every format and with any value are filed, not just the empty ones.
            const TGlyphClass* firstClass = pair->ClassFirst();
            const TGlyphClass* secondClass = pair->ClassSecond();
            if (firstClass == nullptr || secondClass == nullptr) {
                continue;
            }
            if (firstClass->GlyphCount() == 1 && secondClass->GlyphCount() == 1) {
                glyphPairs.insert({firstClass->Glyphs()[0], secondClass->Glyphs()[0]});
            } else {
                for (const TGlyphContainer* glyph : firstClass->Glyphs()) {
                    byFirst[glyph].push_back(secondClass);
                }
            }
        }
    }
    // The pairs were collected from last to first, so reading them backwards gives the warnings in
    // list order. Both classes are known to be non-null here, as a pair was collected only with a
    // first glyph in each.
    for (auto pair = emptyPairs.rbegin(); pair != emptyPairs.rend(); ++pair) {
        fErrors->RaiseWarning(DeclTokenOf(*pair),
                              std::u16string_view(Format(u"Empty pair \"%s\", \"%s\"",
                                                         {(*pair)->ClassFirst()->DisplayName(),
                                                          (*pair)->ClassSecond()->DisplayName()})));
    }

    // Unreachable pairs: a pair is listed under the first earlier class-pair subtable whose first
    // classes hold one of its first glyphs, in the order the subtables and then the pairs come.
    std::unordered_map<const TGlyphContainer*, int32_t> earliest;
    std::vector<std::tuple<int32_t, int64_t, TGPOSPair*>> unreachable;
    int64_t order = 0;
    for (size_t k = 0; k < subs.size(); ++k) {
        TGPOSPairList& pairs = subs[k]->Items();
        for (TGPOSPair* pair : pairs) {
            ++order;
            if (pair->ClassFirst() == nullptr) {
                continue;
            }
            // INT32_MAX stands for no earlier subtable. If several glyphs of the class are hidden
            // by different subtables, the lowest index counts: glyphs found under 3 and 1 list the
            // pair under 1.
            int32_t first = INT32_MAX;
            for (const TGlyphContainer* glyph : pair->ClassFirst()->Glyphs()) {
                const auto entry = earliest.find(glyph);
                if (entry != earliest.end()) {
                    first = std::min(first, entry->second);
                }
            }
            if (first != INT32_MAX) {
                unreachable.emplace_back(first, order, pair);
            }
        }
        // In OpenType a class-format pair subtable ends the search for every first glyph it
        // covers, whatever the second glyph is, so later pairs with that first glyph are not
        // reached. The glyphs are entered after the pairs of this subtable were tested, so that it
        // does not hide its own pairs, and try_emplace keeps the lowest index for a glyph.
        if (subs[k]->SaveFormat() == TPairLookupSaveFormat::plsfClasses) {
            for (TGPOSPair* pair : pairs) {
                if (pair->ClassFirst() != nullptr) {
                    for (const TGlyphContainer* glyph : pair->ClassFirst()->Glyphs()) {
                        earliest.try_emplace(glyph, static_cast<int32_t>(k));
                    }
                }
            }
        }
    }
    // The running number is different for each entry, so ties on the subtable are settled by it
    // and the result is fixed even though std::sort is not stable. The pair pointer is left out,
    // as addresses would make the order vary between runs.
    std::sort(unreachable.begin(), unreachable.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::unordered_set<const TGPOSPair*> listed;
    for (const auto& [subTable, position, pair] : unreachable) {
        (void)subTable;
        (void)position;
        if (!listed.insert(pair).second) {
            continue;
        }
        CheckAbort();
        const std::u16string second =
            pair->ClassSecond() != nullptr ? pair->ClassSecond()->DisplayName() : u"";
        fErrors->RaiseWarning(DeclTokenOf(pair), std::u16string_view(Format(
                                                     u"One or more glyphs unreachable in pair \"%s\", \"%s\"",
                                                     {pair->ClassFirst()->DisplayName(), second})));
    }
}

// The counts are cleared and taken anew from the lookups, because earlier ones could include
// lookups that were removed or replaced in the steps before. A class is reported only when no
// lookup counts it and the source has no reference to it either; single-glyph classes are left
// out.
void TOTLFParserCore::CheckClasses() {
    fFeatureSet->ClearReferences();
    fFeatureSet->Lookups()->ReferenceClasses(true);
    for (TGlyphClass* glyphClass : *fFeatureSet->GlyphClasses()) {
        if (glyphClass->IsSingleClass() || glyphClass->RefCount() >= 1) {
            continue;
        }
        if (RefTokenOf(glyphClass) != nullptr) {
            continue;
        }
        ReportUnreferenced(DeclTokenOf(glyphClass),
                           std::u16string_view(Format(u"Unreferenced class \"%s\"", {glyphClass->Name()})));
    }
}

// True means the item has no input glyph and cannot be used. Output without input is a warning,
// while an item with neither side is only worth a hint.
bool TOTLFParserCore::CheckEmptySubstitution(const TAbstractToken* aToken, const TGSUBSimpleItem* aItem) {
    if (aItem->Input().GetTotalGlyphCount() > 0) {
        return false;
    }
    if (aItem->Output().GetTotalGlyphCount() > 0) {
        fErrors->RaiseWarning(aToken, u"Incomplete substitution declaration");
    } else {
        fErrors->RaiseHint(aToken, u"Empty substitution declaration");
    }
    return true;
}

// True only when input and output match, such as a replaced by a. An empty output deletes the
// glyph, which gets a hint but returns false, so CheckSubstitution still tests it for a duplicate
// input.
bool TOTLFParserCore::CheckUselessSubstitution(const TAbstractToken* aToken, const TGSUBSimpleItem* aItem) {
    if (aItem->Output().GetTotalGlyphCount() == 0) {
        fErrors->RaiseHint(aToken, u"Glyph deletion is not recommended");
        return false;
    }
    if (aItem->Input().Matches(&aItem->Output())) {
        fErrors->RaiseWarning(
            aToken, std::u16string_view(u"Possible useless entry as input and output are the same: " +
                                        aItem->Input().Description()));
        return true;
    }
    return false;
}

bool TOTLFParserCore::SubTableInputExists(const TAbstractGSUBSimpleLookupSub* aSubTable,
                                          const TGSUBSimpleItem* aItem) {
    return aSubTable->Items().InputExists(aItem);
}

// Returns true after the first complaint that rules the item out, so an item gets at most one such
// message. The empty test comes first, because the later tests presume that there is input to
// compare.
bool TOTLFParserCore::CheckSubstitution(const TAbstractToken* aToken,
                                        const TAbstractGSUBSimpleLookupSub* aSubTable,
                                        const TGSUBSimpleItem* aItem, bool aAllowDuplicateSingle) {
    if (CheckEmptySubstitution(aToken, aItem) || CheckUselessSubstitution(aToken, aItem)) {
        return true;
    }
    // With aAllowDuplicateSingle a single substitution may repeat an input that the subtable
    // already has; the other item types are still tested.
    if (aAllowDuplicateSingle && aItem->ItemType() == TGSUBSimpleItemType::sitSingle) {
        return false;
    }
    if (SubTableInputExists(aSubTable, aItem)) {
        fErrors->RaiseWarning(aToken, std::u16string_view(u"Unreachable entry due to duplicate input: " +
                                                          aItem->Input().Description()));
        return true;
    }
    return false;
}

// A class subtable assigns each glyph to at most one class on each side of the pair. A new class
// may therefore equal an existing one or share nothing with it, but not overlap it in part: A,
// Agrave beside A, Aacute is reported, A, Agrave twice is not. Glyph-pair subtables have no such
// rule and return at once. The first overlap found ends the search.
bool TOTLFParserCore::CheckPairClassOverlap(const TAbstractToken* aToken, const TGPOSPairLookupSub* aSubTable,
                                            const TGPOSPair* aPair) {
    if (aSubTable->PairPosFormat1()) {
        return false;
    }
    for (const TGPOSPair* existing : aSubTable->Items()) {
        const TGlyphClass* newFirst = aPair->ClassFirst();
        const TGlyphClass* oldFirst = existing->ClassFirst();
        if (newFirst != nullptr && oldFirst != nullptr && !newFirst->Matches(oldFirst) &&
            newFirst->OverlapsWith(oldFirst)) {
            fErrors->RaiseWarning(
                aToken, std::u16string_view(Format(u"Class overlap detected in first of pair \"%s\", \"%s\"",
                                                   {newFirst->DisplayName(), oldFirst->DisplayName()})));
            return true;
        }
        const TGlyphClass* newSecond = aPair->ClassSecond();
        const TGlyphClass* oldSecond = existing->ClassSecond();
        if (newSecond != nullptr && oldSecond != nullptr && !newSecond->Matches(oldSecond) &&
            newSecond->OverlapsWith(oldSecond)) {
            fErrors->RaiseWarning(
                aToken, std::u16string_view(Format(u"Class overlap detected in second of pair \"%s\", \"%s\"",
                                                   {newSecond->DisplayName(), oldSecond->DisplayName()})));
            return true;
        }
    }
    return false;
}

} // namespace qm
