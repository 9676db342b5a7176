/*
 * Reads a VOLT project token by token and builds the matching scripts, languages, features, glyph
 * classes and anchors in the feature set. DoParseFeatureSet drives a loop over the DEF_ keywords;
 * each handler starts with the pivot on its own keyword, consumes a whole run of equal
 * declarations, and leaves the pivot on the last token it used. Glyph names pass through
 * ResolveGlyph, which relies on the glyph table that ParseGlyphs fills. Names may be used before
 * they are declared: a lookup or group not yet known gets a placeholder with a reference token,
 * and a later declaration fills in the group. Group members are first collected as subclasses and
 * become glyphs only when the classes are flattened, which has to happen before the class checks.
 */
#include "languages/volt/volt_parser.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/unicode/script_tags.h"
#include "languages/framework/compiler_lookups.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "layout/model/mark_anchor_pairs.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "rtl/format.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <vector>

namespace qm {

// Explicit instantiation: the members of the shared parser base are generated for VOLT tokens in
// this translation unit.
template class TAbstractOTLFParser<TVOLTToken>;

namespace {

using VKW = TVOLTKeyword;
using VTT = TVoltTokenType;

// The option on for the life of the guard, then as it was.
class TOptionGuard {
public:
    // fWasSet must record the state before the body includes the option; read afterwards it would
    // be true in every case. The guard keeps a reference, so the option set has to outlive it.
    TOptionGuard(TOTLFCompilerOptions& aOptions, TOTLFCompilerOption aOption)
        : fOptions(aOptions), fOption(aOption), fWasSet(aOptions.Contains(aOption)) {
        fOptions.Include(fOption);
    }
    ~TOptionGuard() {
        // An option that was already on stays on, so a guard nested in another of the same option
        // does not end the outer one early.
        if (!fWasSet) {
            fOptions.Exclude(fOption);
        }
    }
    // A copy would run the destructor a second time and could switch the option off while the
    // first guard is still alive.
    TOptionGuard(const TOptionGuard&) = delete;
    TOptionGuard& operator=(const TOptionGuard&) = delete;

private:
    TOTLFCompilerOptions& fOptions;
    TOTLFCompilerOption fOption;
    bool fWasSet;
};

} // namespace

// The walker reads the same token list as the base class but reports through fWalkerErrors, whose
// address it is given; that member therefore has to live as long as the walker. The glyph table
// starts empty and is filled by ParseGlyphs.
TVOLTParser::TVOLTParser(TTokenList<TVOLTToken>* aTokens, TCompilerOutput<TVOLTToken>* aOutput)
    : TAbstractOTLFParser<TVOLTToken>(aTokens, aOutput), fLinkerData(std::make_unique<TVOLTLinkerData>()),
      fWalkerErrors(aOutput), fWalker(std::make_unique<TVOLTTokenWalker>(aTokens, &fWalkerErrors)) {}

TVOLTParser::~TVOLTParser() = default;

// Ends in an internal error for every call; aLookup is never written. VOLT lookups are read only
// through DoParseFeatureSet, as part of the whole project.
bool TVOLTParser::DoParseLookup(TTokenList<TVOLTToken>* aTokens, TAbstractFeatureSetLookup*& aLookup) {
    (void)aTokens;
    (void)aLookup;
    fErrors->RaiseInternalError(u"Compiling single lookups is not supported for VOLT scripts");
}

// Null when the feature set has no font or the font has no master list. ParseAnchors hands the
// result on to ForceAnchor as it is, null included.
TFontMaster* TVOLTParser::DefaultMaster() const {
    TFontContainer* font = fFeatureSet->FontContainer();
    return font != nullptr && font->FontMasters() != nullptr ? font->FontMasters()->DefaultMaster() : nullptr;
}

// ---- top level

bool TVOLTParser::DoParseFeatureSet(TTokenList<TVOLTToken>* aTokens, TOpenTypeFeatureSet* aFeatureSet) {
    (void)aTokens;
    (void)aFeatureSet;
    // The parser may be run again on the same object; an ENUM level left over from an aborted run
    // would make ReadGlyphReference swallow the END_ENUM that closes a group.
    fEnumCount = 0;
    fEnumLevel = 0;
    // Single-glyph classes are found through the class list's index by glyph id for the whole parse.
    TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
    // Must be paired with EndFastGlyphId. The local struct below does this in its destructor, so
    // the mode ends on a normal return as well as when an error leaves the function by an
    // exception.
    classes.BeginFastGlyphId();
    struct TFastEnd {
        TGlyphClassList& Classes;
        ~TFastEnd() { Classes.EndFastGlyphId(); }
    } fastEnd{classes};
    fWalker->NextCheckEOF();
    for (;;) {
        fWalker->CheckPivotKeyword();
        switch (fWalker->Pivot()->fKeyword) {
        case VKW::kwDefGlyph:
            ParseGlyphs();
            break;
        case VKW::kwDefScript:
            ParseScript();
            break;
        case VKW::kwDefLookup:
            // Lookups work with the glyphs of the groups, and groups read so far hold only
            // subclasses. Flattening is repeated for each run of lookups because more groups may
            // have been declared in between; classes already flattened have no subclasses left and
            // cost little.
            FlattenAllClasses();
            ParseLookups();
            break;
        case VKW::kwDefGroup:
            ParseGroups();
            break;
        case VKW::kwDefAnchor:
            ParseAnchors();
            break;
        case VKW::kwEnd:
            break;
        default:
            // Any other keyword is taken as the start of the trailing settings. The pivot is on
            // END afterwards, so the test below ends the loop.
            SkipSettings();
            break;
        }
        CheckAbort();
        UpdateProgress(fWalker->GetProgress());
        // The order of the tests matters: END is checked on the current token before the walker
        // moves on. Otherwise Next steps to the following declaration, which the next round
        // dispatches on.
        if (fWalker->Pivot()->IsKeyword(VKW::kwEnd) || !fWalker->Next() ||
            fWalker->Pivot()->fTokenType == VTT::ttEndOfData) {
            break;
        }
    }
    // Groups defined after the lookups that use them get their glyphs too.
    FlattenAllClasses();
    // Needs the flattened classes, since it tests the final glyphs for duplicates, and needs all
    // declarations to have been read, since a class without one is an error by now.
    CheckGroupClasses();
    MergeLookupGroups();
    return true;
}

// Consumes everything up to END without looking at it. Returns at once when the pivot is already
// there.
void TVOLTParser::SkipSettings() {
    while (!fWalker->Pivot()->IsKeyword(VKW::kwEnd)) {
        fWalker->NextCheckEOF();
    }
}

// Both bounds are inclusive. With 1..256, "256" and "0x100" are accepted and "0" is a syntax
// error. Callers rely on the range when they narrow the result or subtract from it.
int32_t TVOLTParser::ReadBoundedInteger(const TVOLTToken* aToken, int32_t aLowest, int32_t aHighest) {
    int32_t value = 0;
    // Decimal, "$1F" and "0x1F" alike; a text past 32 bits is no number.
    if (!TryStrToInt(aToken->fValue, value)) {
        fErrors->RaiseUnExpectError(aToken);
    }
    if (value < aLowest || value > aHighest) {
        fErrors->RaiseSyntaxError(aToken, u"Value out of bounds (%d..%d)", {aLowest, aHighest});
    }
    return value;
}

// The format receives the token text as its only argument. A text that StringToTag rejects is a
// syntax error, whereas a well-formed but unknown tag is left to the caller to report.
uint32_t TVOLTParser::ReadTag(const TVOLTToken* aToken, std::u16string_view aInvalidFormat) {
    uint32_t tag = 0;
    if (!StringToTag(aToken->fValue, tag)) {
        fErrors->RaiseSyntaxError(aToken, aInvalidFormat, {aToken->fValue});
    }
    return tag;
}

// An unknown tag does not stop the parse: it is reported as a hint or a warning, depending on the
// options, and the callers go on to use the tag.
void TVOLTParser::ReportUnknownTag(const TVOLTToken* aToken, std::u16string_view aFormat,
                                   const std::u16string& aText) {
    if (fOptions.Contains(TOTLFCompilerOption::loUnknownTagIsHint)) {
        fErrors->RaiseHint(aToken, aFormat, {aText});
    } else {
        fErrors->RaiseWarning(aToken, aFormat, {aText});
    }
}

// ---- glyphs

TGlyphContainer* TVOLTParser::ResolveGlyph(const std::u16string& aVoltName) {
    // There are two ways to find a glyph. By name: the font's own glyph name wins, then the glyph
    // remembered in the table entry, then the declared code point. With vpoUseGlyphIds the font's
    // names are not consulted and the declared id is the index: DEF_GLYPH "a" ID 5 stands for the
    // font's glyph 5, whatever its name there. The result is null when nothing matches and the
    // report returns, so callers have to test it.
    TFontContainer* font = fFeatureSet->FontContainer();
    TVOLTLinkerEntry* entry = nullptr;
    if (!fVOLTOptions.Contains(TVOLTParserOption::vpoUseGlyphIds)) {
        TGlyphContainer* glyph = nullptr;
        // A hit by font name needs no table entry, so names that were never declared by DEF_GLYPH
        // resolve too. The entry, if there is one, is not updated here.
        if (font != nullptr && font->GlyphByNameView(aVoltName, nullptr, glyph) && glyph != nullptr) {
            return glyph;
        }
        if (!fLinkerData->FindByVoltName(aVoltName, entry)) {
            ReportNotFound(aVoltName, TNotFoundKind::nfGlyph, false);
            return nullptr;
        }
        if (entry->Glyph != nullptr) {
            return entry->Glyph;
        }
        // 0 means that no code point was declared and must not be looked up. A hit is kept in the
        // entry, so the next call for this name returns before reaching this step unless the font
        // name matches first.
        if (entry->VoltUnicode != 0 && font != nullptr && font->GlyphByCodepoint(entry->VoltUnicode, glyph) &&
            glyph != nullptr) {
            entry->Glyph = glyph;
            return glyph;
        }
        ReportNotFound(aVoltName, TNotFoundKind::nfGlyph, false);
        return nullptr;
    }
    if (!fLinkerData->FindByVoltName(aVoltName, entry)) {
        ReportNotFound(aVoltName, TNotFoundKind::nfGlyph, false);
        return nullptr;
    }
    if (entry->Glyph != nullptr) {
        return entry->Glyph;
    }
    // The declared id comes from the source and may lie beyond the font's glyphs, so it is
    // validated before it is used as an index.
    if (font != nullptr && font->ValidGlyphId(entry->VoltGlyphId)) {
        entry->Glyph = font->Items(entry->VoltGlyphId);
        if (entry->Glyph != nullptr) {
            return entry->Glyph;
        }
    }
    ReportNotFound(aVoltName, TNotFoundKind::nfGlyph, false);
    return nullptr;
}

void TVOLTParser::ParseGlyphs() {
    // A glyph the font lacks is only a warning while the glyph table is read.
    TOptionGuard missingIsWarning(fOptions, TOTLFCompilerOption::loMissingGlyphIsWarning);
    do {
        // The table takes ownership at once; the raw pointer stays valid for filling in the rest
        // of the declaration.
        TVOLTLinkerEntry* entry = fLinkerData->AddEntry(std::make_unique<TVOLTLinkerEntry>(fFeatureSet));
        fWalker->NextExpectType(VTT::ttQuotedText);
        TVOLTToken* nameToken = fWalker->Pivot();
        // Has to be set before ResolveGlyph is called below: that look-up indexes the table's new
        // entries by name, and an entry indexed without its name would not be found later.
        entry->VoltName = nameToken->fValue;
        AttachDeclaration(entry, nameToken);
        fWalker->NextExpectKeyword(VKW::kwID);
        fWalker->NextCheckEOF();
        int32_t id = 0;
        // Ids are limited to 16 bits, the range of OpenType glyph ids: "65535" is accepted,
        // "65536" is an error.
        if (fWalker->Pivot()->fTokenType != VTT::ttData || !TryStrToUInt16(fWalker->Pivot()->fValue, id)) {
            fErrors->RaiseExpectError(fWalker->Pivot(), u"Glyph ID");
        }
        entry->VoltGlyphId = id;
        // The code point has not been read yet, so this attempt can succeed only by name or by id.
        // An entry that stays without a glyph is tried again whenever its name is used later, and
        // then the code point counts as well.
        entry->Glyph = ResolveGlyph(entry->VoltName);
        if (fWalker->NextIfKeyword(VKW::kwUnicode)) {
            fWalker->NextCheckEOF();
            int32_t code = 0;
            if (fWalker->Pivot()->fTokenType != VTT::ttData || !TryStrToInt(fWalker->Pivot()->fValue, code)) {
                fErrors->RaiseExpectError(fWalker->Pivot(), u"Unicode Index");
            }
            entry->VoltUnicode = code;
        } else if (fWalker->NextIfKeyword(VKW::kwUnicodeValues)) {
            fWalker->NextExpectType(VTT::ttQuotedText);
        }
        // Without a TYPE clause the entry keeps the value-initialised type it was created with.
        if (fWalker->NextIfKeyword(VKW::kwType)) {
            fWalker->NextExpectKeyword();
            switch (fWalker->Pivot()->fKeyword) {
            case VKW::kwBase:
                entry->VoltType = TGlyphOpenTypeType::gotBase;
                break;
            case VKW::kwMark:
                entry->VoltType = TGlyphOpenTypeType::gotMark;
                break;
            case VKW::kwLigature:
                entry->VoltType = TGlyphOpenTypeType::gotLigature;
                break;
            case VKW::kwComponent:
                entry->VoltType = TGlyphOpenTypeType::gotComponent;
                break;
            default:
                fErrors->RaiseUnExpectError(fWalker->Pivot());
            }
        }
        if (fWalker->NextIfKeyword(VKW::kwComponents)) {
            fWalker->NextCheckEOF();
            int32_t count = 0;
            if (fWalker->Pivot()->fTokenType != VTT::ttData ||
                !TryStrToInt(fWalker->Pivot()->fValue, count)) {
                fErrors->RaiseExpectError(fWalker->Pivot(), u"Component Count");
            }
            // The type is known here because TYPE is read before COMPONENTS. For TYPE LIGATURE
            // COMPONENTS 3 the count becomes 3; for TYPE MARK COMPONENTS 3 a warning is given and
            // the count stays 0.
            if (entry->VoltType == TGlyphOpenTypeType::gotLigature) {
                entry->Components = count;
            } else {
                fErrors->RaiseWarning(fWalker->Pivot(),
                                      u"Declared glyph is not of type 'LIGATURE', ignoring components");
            }
        }
        fWalker->NextExpectKeyword(VKW::kwEndGlyph);
    } while (fWalker->NextIfKeyword(VKW::kwDefGlyph));
}

// ---- scripts, language systems, features

void TVOLTParser::ParseScript() {
    // Reads the name, the tag and any nested language systems, up to the end keyword of the
    // script. The name serves only as the declaration token; the script is identified by its tag.
    fWalker->NextExpectKeyword(VKW::kwName);
    fWalker->NextExpectType(VTT::ttQuotedText);
    TVOLTToken* nameToken = fWalker->Pivot();
    fWalker->NextExpectKeyword(VKW::kwTag);
    fWalker->NextExpectType(VTT::ttQuotedText);
    TVOLTToken* tagToken = fWalker->Pivot();
    const uint32_t tag = ReadTag(tagToken, u"\"%s\" is not a valid <script tag> identifier");
    if (!ScriptCodeExists(tag)) {
        ReportUnknownTag(tagToken, u"\"%s\" is not a known script tag", tagToken->fValue);
    }
    TOpenTypeFeatureScript* script = fFeatureSet->AddScript(TOpenTypeScriptTag(tag));
    AttachDeclaration(script, nameToken);
    while (fWalker->NextIfKeyword(VKW::kwDefLangSys)) {
        ParseLanguage(script);
    }
    fWalker->NextExpectKeyword(VKW::kwEndScript);
}

void TVOLTParser::ParseLanguage(TOpenTypeFeatureScript* aScript) {
    // The pivot is still on the language system keyword, which becomes the declaration token; it
    // has to be picked up before the walker moves on to the name.
    TVOLTToken* langToken = fWalker->Pivot();
    fWalker->NextExpectKeyword(VKW::kwName);
    fWalker->NextExpectType(VTT::ttQuotedText);
    fWalker->NextExpectKeyword(VKW::kwTag);
    fWalker->NextExpectType(VTT::ttQuotedText);
    TVOLTToken* tagToken = fWalker->Pivot();
    uint32_t tag = ReadTag(tagToken, u"\"%s\" is not a valid <language tag> identifier");
    // VOLT writes the default language system as "dflt". It is mapped to the model's own default
    // tag and skips the check against the known languages, so it never gives the unknown-tag
    // message.
    if (tagToken->fValue == u"dflt") {
        tag = DefaultLanguageTag;
    } else if (!IsKnownLanguage(tag)) {
        ReportUnknownTag(tagToken, u"\"%s\" is not a known language tag", tagToken->fValue);
    }
    TOpenTypeFeatureLanguage* language = fFeatureSet->AddLanguage(aScript, TOpenTypeLanguageTag(tag));
    // AddLanguage may return a language that already carries compiler data; its first declaration
    // token is then kept.
    if (language->UserData() == nullptr) {
        AttachDeclaration(language, langToken);
    }
    while (fWalker->NextIfKeyword(VKW::kwDefFeature)) {
        ParseFeature(language);
    }
    fWalker->NextExpectKeyword(VKW::kwEndLangSys);
}

void TVOLTParser::ParseFeature(TOpenTypeFeatureLanguage* aLanguage) {
    fWalker->NextExpectKeyword(VKW::kwName);
    fWalker->NextExpectType(VTT::ttQuotedText);
    TVOLTToken* nameToken = fWalker->Pivot();
    fWalker->NextExpectKeyword(VKW::kwTag);
    fWalker->NextExpectType(VTT::ttQuotedText);
    TVOLTToken* tagToken = fWalker->Pivot();
    const uint32_t tag = ReadTag(tagToken, u"\"%s\" is not a valid <feature tag> identifier");
    if (!IsKnownFeature(tag)) {
        ReportUnknownTag(tagToken, u"\"%s\" is not a known feature tag", tagToken->fValue);
    }
    if (IsFeatureDeprecated(tag)) {
        fErrors->RaiseHint(tagToken, u"Feature \"%s\" is deprecated", {tagToken->fValue});
    }
    TOpenTypeFeature* feature = fFeatureSet->AddFeature(TOpenTypeFeatureTagRec(tag));
    feature->SetName(nameToken->fValue);
    // The feature's own name token also counts as its reference, as a feature is used by the
    // language that declares it.
    AttachDeclaration(feature, nameToken)->fRefToken = nameToken;
    aLanguage->Features()->Add(feature);
    while (fWalker->NextIfKeyword(VKW::kwLookup)) {
        fWalker->NextExpectType(VTT::ttQuotedText);
        TVOLTToken* token = fWalker->Pivot();
        const std::u16string& name = token->fValue;
        // Lookups are usually declared after the features that list them, so a miss is normal and
        // leads to the placeholder below.
        TAbstractFeatureSetLookup* lookup = fFeatureSet->Lookups()->FindByName(name);
        if (lookup != nullptr) {
            // The same lookup may be used by many features but only once within one feature.
            if (feature->Lookups()->FindByName(name) != nullptr) {
                fErrors->RaiseSyntaxError(token, u"Duplicate reference to lookup \"%s\"", {name});
            }
            TCompilerData<TVOLTToken>* data = EnsureCompilerData(lookup);
            // Keeps the first place that refers to the lookup; later references do not move it.
            if (data->fRefToken == nullptr) {
                data->fRefToken = token;
            }
        } else {
            // The cast is valid because the factory passed in is that of TCompilerLookup itself.
            // The type cltReference marks the object as a mere reference by name, with no lookup
            // content yet.
            auto* placeholder =
                static_cast<TCompilerLookup*>(fFeatureSet->AddLookup(&TCompilerLookup::Create));
            placeholder->SetName(name);
            placeholder->SetCompilerLookupType(TCompilerLookupType::cltReference);
            AttachReference(placeholder, token);
            lookup = placeholder;
        }
        feature->Lookups()->Add(lookup);
    }
    fWalker->NextExpectKeyword(VKW::kwEndFeature);
}

// ---- groups and glyph references

TGlyphClass* TVOLTParser::FindGroup(const std::u16string& aName) const {
    // Used for declarations and references alike, so both follow the same case rule. Without
    // vpoCaseSensitive, "Vowels" and "VOWELS" are one group, and declaring both is reported as a
    // second declaration.
    TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
    if (fVOLTOptions.Contains(TVOLTParserOption::vpoCaseSensitive)) {
        return classes.GetClassByName(aName);
    }
    return classes.GetClassByNameCI(aName);
}

// Reads one GLYPH, GROUP, RANGE or ENUM reference. The return value says whether something was
// consumed, not whether there is a class: a glyph that could not be resolved gives true with a
// null aClass. With aFlatten, a nested ENUM is not turned into a class; its members are returned
// one per call, as if they stood in the outer list.
bool TVOLTParser::ReadGlyphReference(bool aFlatten, TGlyphClass*& aClass) {
    aClass = nullptr;
    bool read = false;
    // fEnumLevel carries the nesting from one call to the next. In ENUM a ENUM b c END_ENUM d
    // END_ENUM, where the caller has consumed the first ENUM, the call for b raises the level to 1
    // and the call for c takes the inner END_ENUM and lowers it to 0. After d the level is 0, so
    // the last END_ENUM is left for the caller.
    if (aFlatten && fWalker->NextIfKeyword(VKW::kwEnum)) {
        ++fEnumLevel;
        read = true;
    }
    const TVOLTToken* next = fWalker->PeekNext();
    if (next != nullptr && next->fTokenType == VTT::ttKeyword) {
        switch (next->fKeyword) {
        case VKW::kwGlyph: {
            fWalker->Next();
            fWalker->NextExpectType(VTT::ttQuotedText);
            TGlyphContainer* glyph = ResolveGlyph(fWalker->Pivot()->fValue);
            if (glyph != nullptr) {
                // One class per glyph id is shared by all references to that glyph, so
                // BuildEnumClass can detect a repeated glyph by comparing pointers.
                aClass = fFeatureSet->GlyphClasses()->ForceByGlyphId(glyph->GlyphIndex());
            }
            read = true;
            break;
        }
        case VKW::kwGroup: {
            fWalker->Next();
            fWalker->NextExpectType(VTT::ttQuotedText);
            TVOLTToken* token = fWalker->Pivot();
            TGlyphClass* found = FindGroup(token->fValue);
            if (found != nullptr && found == fFeatureSet->GlyphClasses()->Class0()) {
                fErrors->RaiseSyntaxError(token, u"Class0 reference not allowed here");
            }
            if (found != nullptr) {
                TCompilerData<TVOLTToken>* data = EnsureCompilerData(found);
                if (data->fRefToken == nullptr) {
                    data->fRefToken = token;
                }
            } else {
                // A forward reference: the DEF_GROUP that follows fills the class.
                TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
                std::unique_ptr<TGlyphClass> owned =
                    classes.AddGlyphClass(TGlyphClassSource::gcsFont, token->fValue);
                // The raw pointer is taken before ownership moves to the class list, which keeps
                // the class alive from then on.
                found = owned.get();
                classes.Add(std::move(owned));
                AttachReference(found, token);
            }
            aClass = found;
            read = true;
            break;
        }
        case VKW::kwRange:
            fWalker->Next();
            aClass = BuildRangeClass();
            read = true;
            break;
        case VKW::kwEnum:
            fWalker->Next();
            aClass = BuildEnumClass(fWalker->Pivot());
            read = true;
            break;
        default:
            break;
        }
    }
    if (aFlatten && fEnumLevel > 0 && fWalker->NextIfKeyword(VKW::kwEndEnum)) {
        --fEnumLevel;
    }
    return read;
}

TGlyphClass* TVOLTParser::BuildRangeClass() {
    fWalker->NextExpectType(VTT::ttQuotedText);
    TVOLTToken* firstToken = fWalker->Pivot();
    fWalker->NextExpectKeyword(VKW::kwTo);
    fWalker->NextExpectType(VTT::ttQuotedText);
    TVOLTToken* lastToken = fWalker->Pivot();
    TVOLTLinkerReferenceList entries;
    // The range follows the declared glyph ids, not the order of the names. With a = 5, c = 7 and
    // b = 9, the range a TO c holds a and c but not b. An unknown name or a reversed range is an
    // error.
    if (!fLinkerData->GetRange(firstToken->fValue, lastToken->fValue, entries)) {
        fErrors->RaiseSyntaxError(firstToken, u"Range is invalid");
    }
    TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
    std::unique_ptr<TGlyphClass> owned = classes.AddGlyphClass(TGlyphClassSource::gcsUser, std::u16string());
    // Entries without a font glyph are reported by ResolveGlyph and left out; only a range with no
    // glyph at all is refused below.
    for (TVOLTLinkerEntry* entry : entries) {
        TGlyphContainer* glyph = ResolveGlyph(entry->VoltName);
        if (glyph != nullptr) {
            owned->AddGlyphByID(glyph->GlyphIndex());
        }
    }
    if (owned->GlyphCount() == 0) {
        fErrors->RaiseSyntaxError(firstToken, u"Range is empty");
    }
    TGlyphClass* found = nullptr;
    // Ownership passes to the list, so only found may be used from here on. The name is given only
    // when ForceByClass returns true; otherwise found keeps the name it has.
    if (classes.ForceByClass(std::move(owned), found)) {
        classes.CreateUniqueAutoClassName(found,
                                          Format(u"Range_%s_to_%s", {firstToken->fValue, lastToken->fValue}));
    }
    // Both tokens are set because CheckGroupClasses would otherwise report the range as
    // unreferenced or undeclared. They are filled only where empty, as found may already have been
    // declared or referenced elsewhere.
    TCompilerData<TVOLTToken>* data = EnsureCompilerData(found);
    if (data->fDeclToken == nullptr) {
        data->fDeclToken = firstToken;
    }
    if (data->fRefToken == nullptr) {
        data->fRefToken = lastToken;
    }
    return found;
}

TGlyphClass* TVOLTParser::BuildEnumClass(TVOLTToken* aEnumToken) {
    TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
    std::unique_ptr<TGlyphClass> owned = classes.AddGlyphClass(TGlyphClassSource::gcsFont, std::u16string());
    TGlyphClass* enumClass = owned.get();
    classes.Add(std::move(owned));
    classes.CreateUniqueAutoClassName(enumClass, u"Enum");
    // An inline ENUM is declared and used in the same place, so one token serves as both and
    // CheckGroupClasses has nothing to report for it.
    AttachDeclaration(enumClass, aEnumToken)->fRefToken = aEnumToken;
    while (!fWalker->NextIfKeyword(VKW::kwEndEnum)) {
        const TVOLTToken* before = fWalker->Pivot();
        TGlyphClass* member = nullptr;
        if (!ReadGlyphReference(true, member)) {
            const TVOLTToken* next = fWalker->PeekNext();
            fErrors->RaiseUnExpectError(next != nullptr ? next : fWalker->Pivot());
        }
        // The reference was read but its glyph did not resolve; the rest of the list is still
        // used.
        if (member == nullptr) {
            continue;
        }
        // Catches only the same class listed twice. A glyph shared by two different classes, such
        // as a group and a single glyph in it, shows up in FlattenClass.
        if (enumClass->SubClasses()->Contains(member)) {
            fErrors->RaiseWarning(before, u"Duplicate glyph in enum \"%s\"", {member->DisplayName()});
        } else {
            enumClass->SubClasses()->Add(member);
        }
    }
    std::unordered_set<TGlyphClass*> open;
    // Flattened at once, so the caller gets a class that already holds the glyphs of every group
    // declared so far.
    FlattenClass(enumClass, open);
    return enumClass;
}

// Replaces the subclasses of a class by their glyphs, depth first. aOpen holds the classes on the
// current path of the recursion. With A = {x, B} and B = {y, A}, flattening A enters B, returns at
// once on meeting A again, and ends with A = {x, y}.
void TVOLTParser::FlattenClass(TGlyphClass* aClass, std::unordered_set<TGlyphClass*>& aOpen) {
    TGlyphClassReferenceList& subClasses = *aClass->SubClasses();
    if (subClasses.Count() == 0) {
        return;
    }
    // A group that holds itself, directly or through others, contributes nothing the second time.
    if (!aOpen.insert(aClass).second) {
        return;
    }
    // All subclasses are flattened before any is copied; a group copied too early would lack the
    // glyphs it holds through its own members. Direct self-references are skipped in both loops.
    for (int32_t i = 0; i < subClasses.Count(); ++i) {
        if (subClasses.Items(i) != nullptr && subClasses.Items(i) != aClass) {
            FlattenClass(subClasses.Items(i), aOpen);
        }
    }
    for (int32_t i = 0; i < subClasses.Count(); ++i) {
        if (subClasses.Items(i) != nullptr && subClasses.Items(i) != aClass) {
            aClass->AddByClass(subClasses.Items(i));
        }
    }
    // With the list empty a second call returns immediately, so the glyphs are not added twice
    // when FlattenAllClasses runs again.
    subClasses.Clear();
    // The class leaves the path again, so the set is empty once the outermost call ends and
    // FlattenAllClasses can use one set for all classes.
    aOpen.erase(aClass);
    std::u16string info;
    // Overlapping members are allowed in a group: the duplicates are reported in a warning and
    // then dropped, so the class is unique afterwards.
    if (!aClass->GetIsUnique(info)) {
        fErrors->RaiseWarning(EnsureCompilerData(aClass)->fDeclToken,
                              std::u16string_view(u"Duplicate glyph in class: " + info));
        aClass->RemoveDupes();
    }
}

void TVOLTParser::FlattenAllClasses() {
    TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
    std::unordered_set<TGlyphClass*> open;
    for (int32_t i = 0; i < classes.Count(); ++i) {
        TGlyphClass* glyphClass = classes.Items(i);
        // Classes of a single glyph have no members to expand.
        if (glyphClass != nullptr && !glyphClass->IsSingleClass()) {
            FlattenClass(glyphClass, open);
        }
    }
}

void TVOLTParser::ParseGroups() {
    do {
        fWalker->NextExpectType(VTT::ttQuotedText);
        TVOLTToken* nameToken = fWalker->Pivot();
        // The members are stored as subclasses only, without looking at their glyphs, so a group
        // may name other groups that are declared further down.
        if (fWalker->NextIfKeyword(VKW::kwEnum)) {
            TGlyphClass* group = FindGroup(nameToken->fValue);
            if (group != nullptr) {
                TCompilerData<TVOLTToken>* data = EnsureCompilerData(group);
                // A group found without a declaration token was created by an earlier reference
                // and is filled in here, keeping its identity for everything that already points
                // to it. One that has the token was declared before.
                if (data->fDeclToken != nullptr) {
                    fErrors->RaiseSyntaxError(nameToken, u"Group \"%s\" already declared.",
                                              {nameToken->fValue});
                }
                data->fDeclToken = nameToken;
            } else {
                TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
                std::unique_ptr<TGlyphClass> owned =
                    classes.AddGlyphClass(TGlyphClassSource::gcsUser, nameToken->fValue);
                group = owned.get();
                classes.Add(std::move(owned));
                AttachDeclaration(group, nameToken);
            }
            TGlyphClass* member = nullptr;
            // Ends at the first token that is no reference, which has to be the END_ENUM of the
            // group itself; those of nested lists are consumed inside ReadGlyphReference.
            while (ReadGlyphReference(true, member)) {
                if (member != nullptr) {
                    group->SubClasses()->Add(member);
                }
            }
            fWalker->NextExpectKeyword(VKW::kwEndEnum);
        } else {
            fErrors->RaiseWarning(nameToken, u"Empty group declaration");
        }
        fWalker->NextExpectKeyword(VKW::kwEndGroup);
    } while (fWalker->NextIfKeyword(VKW::kwDefGroup));
}

void TVOLTParser::CheckGroupClasses() {
    TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
    for (int32_t i = 0; i < classes.Count(); ++i) {
        TGlyphClass* glyphClass = classes.Items(i);
        // Single-glyph classes are created on use and get no tokens, so the checks below would
        // report each of them.
        if (glyphClass == nullptr || glyphClass->IsSingleClass()) {
            continue;
        }
        TCompilerData<TVOLTToken>* data = EnsureCompilerData(glyphClass);
        if (data->fRefToken == nullptr) {
            fErrors->RaiseHint(data->fDeclToken, u"Unreferenced class \"%s\"", {glyphClass->Name()});
        }
        // A class that was only referred to still has no declaration at the end of the parse, for
        // example GROUP "Vowels" without a DEF_GROUP of that name.
        if (data->fDeclToken == nullptr) {
            fErrors->RaiseSyntaxError(data->fRefToken, u"Undeclared class \"%s\"", {glyphClass->Name()});
        }
        std::u16string info;
        if (data->fRefToken != nullptr && !glyphClass->GetIsUnique(info)) {
            fErrors->RaiseSyntaxError(
                data->fDeclToken,
                u"Class \"%s\" does not contain unique glyphs, duplicates are not allowed: "
                u"\"%s\"",
                {glyphClass->Name(), info});
        }
    }
}

void TVOLTParser::CheckClasses() {
    TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
    for (int32_t i = 0; i < classes.Count(); ++i) {
        TGlyphClass* glyphClass = classes.Items(i);
        // The comparison ignores case. The old name is cleared first and then replaced by a
        // generated one that starts from "class", so no class is left with the name "class0".
        if (glyphClass != nullptr && SameText(glyphClass->Name(), u"class0")) {
            glyphClass->SetName(std::u16string());
            classes.CreateUniqueAutoClassName(glyphClass, u"class");
        }
    }
}

// ---- anchors and values

void TVOLTParser::ParseValueRecord(TOTGPOSValue& aValue) {
    // Reads one number and any device adjustments after it. The bounds are those of int16_t, so
    // the cast at the end cannot change the value: "32768" is an error rather than -32768.
    const auto readNumber = [this]() -> int16_t {
        fWalker->NextCheckEOF();
        const int32_t value = ReadBoundedInteger(fWalker->Pivot(), -32768, 32767);
        // Device adjustments are read and not kept.
        while (fWalker->NextIfKeyword(VKW::kwAdjustBy)) {
            fWalker->NextExpectType(VTT::ttData);
            fWalker->NextExpectKeyword(VKW::kwAt);
            fWalker->NextExpectType(VTT::ttData);
        }
        return static_cast<int16_t>(value);
    };
    // The parts are optional but their order is fixed: advance, DX, DY. ADV 500 DX -20 END_POS
    // sets fXAdvance to 500 and fXPlacement to -20 and leaves fYPlacement as the caller passed it.
    // A part out of order fails at the final check for END_POS.
    if (fWalker->NextIfKeyword(VKW::kwAdv)) {
        aValue.fXAdvance = readNumber();
    }
    if (fWalker->NextIfKeyword(VKW::kwDX)) {
        aValue.fXPlacement = readNumber();
    }
    if (fWalker->NextIfKeyword(VKW::kwDY)) {
        aValue.fYPlacement = readNumber();
    }
    fWalker->NextExpectKeyword(VKW::kwEndPos);
}

void TVOLTParser::ParsePosValue(TOTGPOSValue& aValue) {
    fWalker->NextExpectKeyword(VKW::kwPos);
    ParseValueRecord(aValue);
}

void TVOLTParser::ParseAnchors() {
    do {
        fWalker->NextExpectType(VTT::ttQuotedText);
        const std::u16string name = fWalker->Pivot()->fValue;
        TAnchorClassList& anchorClasses = *fFeatureSet->AnchorClasses();
        TAnchorClass* anchorClass = nullptr;
        bool mark = false;
        // The name decides both the class and the side. "entry" and "exit" share one class, with
        // entry as the mark side; "MARK_top" and "top" share the class "top", with the prefix
        // selecting the mark side. The 5 below is the length of "MARK_".
        if (name == u"entry") {
            anchorClass = anchorClasses.EntryExitClass();
            mark = true;
        } else if (name == u"exit") {
            anchorClass = anchorClasses.EntryExitClass();
        } else if (StartsText(u"MARK_", name)) {
            anchorClass = anchorClasses.ForceClass(std::u16string_view(name).substr(5));
            mark = true;
        } else {
            anchorClass = anchorClasses.ForceClass(name);
        }
        fWalker->NextExpectKeyword(VKW::kwOn);
        // The glyph id after ON is consumed and not used; the glyph is found by the name that
        // follows.
        fWalker->NextExpectType(VTT::ttData);
        fWalker->NextExpectKeyword(VKW::kwGlyph);
        fWalker->NextCheckEOF();
        TGlyphContainer* glyph = ResolveGlyph(fWalker->Pivot()->fValue);
        fWalker->NextExpectKeyword(VKW::kwComponent);
        fWalker->NextCheckEOF();
        TVOLTToken* componentToken = fWalker->Pivot();
        // VOLT counts components from 1, the anchors from 0: COMPONENT 1 gives 0 and COMPONENT 3
        // gives 2.
        const int32_t component = ReadBoundedInteger(componentToken, 1, 256) - 1;
        fWalker->NextIfKeyword(VKW::kwLocked);
        fWalker->NextExpectKeyword(VKW::kwAt);
        TOTGPOSValue value;
        ParsePosValue(value);
        // Tested only after the position has been read, so an ignored anchor is still consumed in
        // full and the parse goes on with the next one. An anchor whose glyph did not resolve is
        // dropped without a further message.
        if (mark && component > 0) {
            fErrors->RaiseWarning(componentToken, u"Mark glyphs cannot have multiple components - Ignored");
        } else if (glyph != nullptr && anchorClass != nullptr) {
            TOTGPOSAnchor* anchor =
                fFeatureSet->Anchors()->ForceAnchor(glyph, anchorClass, mark, component, DefaultMaster());
            if (anchor != nullptr) {
                if (anchorClass->Name() == u"caret") {
                    anchor->fXCoord = value.fXAdvance;
                    anchor->fYCoord = value.fYAdvance;
                } else {
                    anchor->fXCoord = value.fXPlacement;
                    anchor->fYCoord = value.fYPlacement;
                }
                if (component > 0) {
                    anchorClass->Reference();
                }
            }
        }
        fWalker->NextExpectKeyword(VKW::kwEndAnchor);
    } while (fWalker->NextIfKeyword(VKW::kwDefAnchor));
}

} // namespace qm
