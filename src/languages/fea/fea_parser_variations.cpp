// The variable-font statements of the feature-file parser: conditionset, variation blocks, locationDef,
// the location syntax and the decimal and tag readers they share.
//
// A value given for a location belongs to the font's master there. A location no master is at gets a
// new master: it is in the font's list while the source is read, so that the layout model's copies of
// values and anchors find it, and leaves the list when the parse is done; a table edit adds it again,
// so only a compile that succeeds (never a syntax check) keeps it.
#include "fontcontainer/font_container.h"
#include "foundation/code_and_number_text.h"
#include "languages/fea/fea_parser.h"
#include "languages/framework/volt_names.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Looks one token ahead without moving the walker. A null token gives null, so a caller need not
// test for the end of the list first.
TFEAToken* FollowingToken(const TFEAToken* aToken) {
    return aToken != nullptr ? TTokenList<TFEAToken>::NextOf(aToken) : nullptr;
}

// The dash types that can stand as a sign before a number. ttDashSARight is not among them:
// ParseLocationValue takes that one only behind a value, as the position mark.
bool IsUnspacedMinus(const TFEAToken* aToken) {
    return aToken->fTokenType == TFEATokenType::ttDash || aToken->fTokenType == TFEATokenType::ttDashSALeft;
}

// One UTF-16 unit for each character of the tag, for use in the axis warnings.
std::u16string AxisTagText(const TTag& aTag) {
    std::u16string text;
    for (int i = 0; i < aTag.Count(); ++i) {
        text += static_cast<char16_t>(aTag[i]);
    }
    return text;
}

} // namespace

void TFEAParser::RegisterVariationStatements(TFEAParser& aParser) {
    // Condition sets and variation blocks are registered for the top level alone, so no handler is
    // set here for them inside a feature or lookup block.
    aParser.SetStatementHandler(TFEABlockKind::bkTopLevel, TFEAKeyword::kwconditionset,
                                [](TFEAParser& aSelf) { aSelf.ParseConditionSet(); });
    aParser.SetStatementHandler(TFEABlockKind::bkTopLevel, TFEAKeyword::kwvariation,
                                [](TFEAParser& aSelf) { aSelf.ParseVariation(); });
    // A location may also be defined within a feature or lookup block. Each of the three kinds
    // ends in the same ParseLocationDef and so in the same fLocationDefs, which is why the name
    // can still be found after the block.
    for (TFEABlockKind kind :
         {TFEABlockKind::bkTopLevel, TFEABlockKind::bkFeature, TFEABlockKind::bkLookup}) {
        aParser.SetStatementHandler(kind, TFEAKeyword::kwlocationDef,
                                    [](TFEAParser& aSelf) { aSelf.ParseLocationDef(); });
    }
}

// ---- numbers and tags

double TFEAParser::ParseDecimal(TFEAToken* aToken) {
    // aToken has to be the walker's pivot: the sign is judged on aToken, the digits are read from
    // the pivot. For a dash followed by 12.5 the walker steps to 12.5 and the result is -12.5. The
    // pivot ends on the number, not behind it.
    bool negative = false;
    if (IsUnspacedMinus(aToken)) {
        negative = true;
        fWalker->NextExpectType(TFEATokenType::ttIdentifier);
    }
    const TFEAToken* token = fWalker->Pivot();
    double value = 0;
    // A number arrives as an identifier token, so only the conversion shows whether it is one. The
    // finite test matters to ParseBoundedDecimal: both of its comparisons are false for a NaN,
    // which would pass as being in range.
    if (token->fTokenType != TFEATokenType::ttIdentifier || !TryStrToFloatInvariant(token->fValue, value) ||
        !std::isfinite(value)) {
        fErrors->RaiseUnExpectError(token);
    }
    return negative ? -value : value;
}

// The bounds are inclusive and only lead to a warning; the value is not clamped. With 100..900,
// reading 950 warns and still returns 950. The warning points at the digits, since ParseDecimal
// leaves the pivot there even after a minus.
double TFEAParser::ParseBoundedDecimal(TFEAToken* aToken, double aMinimum, double aMaximum) {
    const double value = ParseDecimal(aToken);
    if (value < aMinimum || value > aMaximum) {
        fErrors->RaiseWarning(fWalker->Pivot(), u"Value (%f) out of bounds (%f..%f)",
                              {value, aMinimum, aMaximum});
    }
    return value;
}

// Reads the pivot without moving on. Only the first four characters count, so "weight" reads as
// the tag "weig"; a shorter text is handed on at its own length.
TTag TFEAParser::ReadTagValue() {
    const std::u16string text = StripEscape(fWalker->Pivot()->fValue);
    std::string bytes;
    for (size_t i = 0; i < text.size() && i < 4; ++i) {
        // A character beyond one byte becomes a question mark instead of losing its high byte. Cut
        // down, U+0177 would turn into 0x77, the letter w, and the tag could match an axis the
        // source never named.
        bytes += text[i] <= 0xFF ? static_cast<char>(text[i]) : '?';
    }
    return TTag::FromBytes(bytes);
}

// Null stands for every way of not having the axis: no feature set, no font, no axis list, or no
// used axis with that tag. Callers need a single test, and the parser also works without a font.
TVariationAxis* TFEAParser::FindFontAxis(const TTag& aTag) const {
    TFontContainer* font = fFeatureSet != nullptr ? fFeatureSet->FontContainer() : nullptr;
    TVariationAxis* axis = nullptr;
    if (font == nullptr || font->VariationAxes() == nullptr ||
        !font->VariationAxes()->FindUsedByTag(aTag, axis)) {
        return nullptr;
    }
    return axis;
}

// ---- conditionset and variation blocks

void TFEAParser::ParseConditionSet() {
    // Kept for the messages, as the walker is far beyond it when the set turns out to be a
    // duplicate or empty.
    TFEAToken* keyword = fWalker->Pivot();
    const std::u16string name = ParseLabel();
    // An odd name is only warned about, whereas a name already taken is a syntax error: variation
    // blocks refer to a set by name alone.
    if (!IsValidVOLTName(name)) {
        fErrors->RaiseWarning(keyword, u"\"%s\" is not a valid label", {name});
    }
    if (fConditionSets.FindByName(name) != nullptr) {
        fErrors->RaiseSyntaxError(keyword, u"Duplicate declaration of condition set \"%s\"", {name});
    }
    auto owned = std::make_unique<TConditionSet>();
    TConditionSet* set = owned.get();
    set->fName = name;
    // The list owns the set from here on, before its conditions are read; the plain pointer is
    // used to fill it.
    fConditionSets.Add(std::move(owned));
    fWalker->NextExpectType(TFEATokenType::ttCurlyBracketOpen);
    // Each round reads one entry up to its semicolon, such as "wght 600 900;", and the closing
    // bracket ends the loop.
    for (;;) {
        fWalker->NextCheckEOF();
        TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttCurlyBracketClose) {
            break;
        }
        if (token->fTokenType != TFEATokenType::ttIdentifier) {
            fErrors->RaiseUnExpectError(token);
        }
        const TTag tag = ReadTagValue();
        TVariationAxis* axis = FindFontAxis(tag);
        if (axis == nullptr) {
            // Without the axis there is nothing to condition on: the bounds are read and dropped.
            fErrors->RaiseWarning(token, u"Axis %s not found", {AxisTagText(tag)});
        }
        // Without an axis the range is infinite on both sides, so the bounds of an unknown axis
        // cannot bring an out of bounds warning on top of the one just given.
        const double minimum = axis != nullptr ? axis->DesignSpaceMin() : -HUGE_VAL;
        const double maximum = axis != nullptr ? axis->DesignSpaceMax() : HUGE_VAL;
        fWalker->NextCheckEOF();
        // The bounds are user values, as the conditions store them; so is the range they are checked in.
        const double low = ParseBoundedDecimal(fWalker->Pivot(), axis != nullptr ? axis->minValue : minimum,
                                               axis != nullptr ? axis->maxValue : maximum);
        fWalker->NextCheckEOF();
        const double high = ParseBoundedDecimal(fWalker->Pivot(), axis != nullptr ? axis->minValue : minimum,
                                                axis != nullptr ? axis->maxValue : maximum);
        fWalker->NextExpectType(TFEATokenType::ttSemicolon);
        if (axis != nullptr) {
            auto condition = std::make_unique<TCondition>();
            condition->fAxis = axis;
            condition->fMin = low;
            condition->fMax = high;
            set->Add(std::move(condition));
        }
    }
    // The label behind the bracket must repeat the name exactly. A mismatch is an error here,
    // while a variation block with a different closing tag gets only a hint.
    const std::u16string closing = ParseLabel();
    if (closing != name) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"label mismatch \"%s\" \"%s\"", {name, closing});
    }
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
    // Entries with an unknown axis were not added, so a set that names nothing but unknown axes is
    // reported as empty too.
    if (set->Count() == 0) {
        fErrors->RaiseWarning(keyword, u"Condition set \"%s\" is empty", {name});
    }
}

// Adds to aList, in the order first met, the features with this tag that some language lists.
// Languages can share a feature, and the search in the list keeps it from being entered twice,
// which would give it two substitutions. Alternates made by ParseVariation are in no language and
// so are not found by a later block.
void TFEAParser::CollectFeaturesByTag(std::vector<TOpenTypeFeature*>& aList, uint32_t aTag) {
    const TOpenTypeFeatureTagRec tag(aTag);
    auto collect = [&aList, &tag](TOpenTypeFeatureLanguage* aLanguage) {
        // A script may have no default language.
        if (aLanguage == nullptr) {
            return;
        }
        TOpenTypeFeature* feature = aLanguage->Features()->FindByTag(tag);
        if (feature != nullptr && std::find(aList.begin(), aList.end(), feature) == aList.end()) {
            aList.push_back(feature);
        }
    };
    for (TOpenTypeFeatureScript* script : *fFeatureSet->Scripts()) {
        collect(script->DefaultLanguage());
        for (TOpenTypeFeatureLanguage* language : *script->Languages()) {
            collect(language);
        }
    }
}

void TFEAParser::ParseVariation() {
    // Flags set by earlier statements must not apply to the block's rules; the same reset at the
    // end keeps the block's flags from the statements that follow.
    ResetLookupFlags();
    fWalker->NextCheckEOF();
    TFEAToken* tagToken = fWalker->Pivot();
    const uint32_t tag = ParseFeatureTag();
    if (!IsKnownFeature(tag)) {
        if (fOptions.Contains(TOTLFCompilerOption::loUnknownTagIsHint)) {
            fErrors->RaiseHint(tagToken, u"\"%s\" is not a known feature tag", {tagToken->GetValue()});
        } else {
            fErrors->RaiseWarning(tagToken, u"\"%s\" is not a known feature tag", {tagToken->GetValue()});
        }
    } else if (IsFeatureDeprecated(tag)) {
        fErrors->RaiseHint(tagToken, u"Feature \"%s\" is deprecated", {tagToken->GetValue()});
    }
    // Taken by looking ahead from the tag before ParseLabel moves the walker, so that the message
    // about an undefined set points at its name.
    TFEAToken* labelToken = FollowingToken(tagToken);
    const std::u16string setName = ParseLabel();
    const TConditionSet* set = fConditionSets.FindByName(setName);
    if (set == nullptr) {
        // The loop below dereferences set, so this code depends on RaiseSyntaxError not returning.
        fErrors->RaiseSyntaxError(labelToken, u"Condition set \"%s\" not defined", {setName});
    }
    TOpenTypeFeatureVariation* variation = fFeatureSet->Variations()->AddVariation();
    // The values are copied out of the set, which stays in fConditionSets for further blocks to
    // use.
    for (const TCondition* condition : *set) {
        variation->Conditions()->AddConditionUser(condition->fAxis, condition->fMin, condition->fMax);
    }
    // The body's lookups gather in the provider's plain list: they make the alternate feature, which no
    // language lists.
    fProvider.FeatureReset();
    fProvider.fFeatureToken = tagToken;
    fProvider.fFeatureTag = tag;
    fWalker->NextExpectType(TFEATokenType::ttCurlyBracketOpen);
    fWalker->NextCheckEOF();
    ParseFeatureBody(tagToken, tag);
    fWalker->NextCheckEOF();
    TFEAToken* closeToken = fWalker->Pivot();
    if (ParseFeatureTag() != tag) {
        fErrors->RaiseHint(closeToken, u"Feature tag mismatch \"%s\" vs \"%s\"",
                           {FeatureTagToTrimmedString(tag), closeToken->GetValue()});
    }
    fWalker->NextCheckEOF();
    // The end of the block also ends the subtables of both lookups, before the gathered lookups
    // are handed to features.
    CloseSubTable(fActiveLookup);
    CloseSubTable(fHelperLookup);

    const TOpenTypeFeatureTagRec tagRec(tag);
    // The alternate feature is the same for every language: the lookups a script or language
    // statement of the block gathered for one join it too, in the order they were made.
    std::vector<TAbstractFeatureSetLookup*> bodyLookups = fProvider.fLookups;
    // Each lookup enters once, at its first place. If the body gathered A and B, one language B
    // and C, and another C, the result is A, B, C.
    for (const auto& scriptLookups : fProvider.fScriptsLookups) {
        for (const auto& languageLookups : scriptLookups->fLanguagesLookups) {
            for (TAbstractFeatureSetLookup* lookup : languageLookups->fLookups) {
                if (std::find(bodyLookups.begin(), bodyLookups.end(), lookup) == bodyLookups.end()) {
                    bodyLookups.push_back(lookup);
                }
            }
        }
    }
    // bodyLookups is a copy of the pointers, so the reset does not take the lookups away from the
    // alternates built below.
    fProvider.FeatureReset();
    // The feature used under the condition set: the replaced feature's own lookups (as the feature has
    // them now) and then the block's. Replacing a feature by the block's lookups alone would drop its
    // rules wherever the condition holds; feaLib combines them the same way.
    TOpenTypeFeature* plainAlternate = nullptr;
    // A replaced feature with lookups gets an alternate of its own; those without any share one.
    // With block lookup L5, a feature holding L0 gets L0 and L5, while two empty features both get
    // the single alternate holding L5. plainAlternate is captured by reference, so it is
    // remembered between calls.
    auto alternateFor = [&](const TOpenTypeFeature* aReplaced) {
        const bool ownLookups = aReplaced != nullptr && aReplaced->Lookups()->Count() > 0;
        if (!ownLookups && plainAlternate != nullptr) {
            return plainAlternate;
        }
        TOpenTypeFeature* alternate = fFeatureSet->AddFeature(tagRec, false);
        // Several features can carry the same tag, one alternate for each replaced feature among
        // them, so each needs a distinct name.
        fFeatureSet->Features()->ForceUniqueName(alternate);
        TCompilerData<TFEAToken>* data = AttachDeclaration(alternate, tagToken);
        data->fRefToken = tagToken;
        if (ownLookups) {
            for (TAbstractFeatureSetLookup* lookup : *aReplaced->Lookups()) {
                alternate->Lookups()->Add(lookup);
            }
        } else {
            plainAlternate = alternate;
        }
        fProvider.AddLookupsToFeature(alternate, bodyLookups);
        return alternate;
    };
    std::vector<TOpenTypeFeature*> replaced;
    CollectFeaturesByTag(replaced, tag);
    // A substitution needs a feature to replace. When no language lists the tag, an empty feature
    // is registered for all of them; it has no lookups, so its rules come only from the alternate
    // while the condition holds.
    if (replaced.empty()) {
        TOpenTypeFeature* registered = fFeatureSet->AddFeature(tagRec, false);
        fFeatureSet->Features()->ForceUniqueName(registered);
        TCompilerData<TFEAToken>* registeredData = AttachDeclaration(registered, tagToken);
        registeredData->fRefToken = tagToken;
        fFeatureSet->AddFeatureToAll(registered);
        replaced.push_back(registered);
    }
    for (TOpenTypeFeature* feature : replaced) {
        variation->Substitutions()->AddSubstitution(feature, alternateFor(feature));
    }
    fProvider.fFeatureToken = nullptr;
    fProvider.fFeatureTag = 0;
    ResetLookupFlags();
    ClearLookupData();
}

// ---- locations

void TFEAParser::WithdrawNewMasters() {
    // fNewMasters keeps the masters of earlier withdrawals, while the holders are cleared each
    // time, so the holders pair with the tail of the list. With 5 masters and 2 holders, first is
    // 3 and the holders take masters 3 and 4. A second call finds no holders and does nothing.
    const size_t first = fNewMasters.size() - fNewMasterHolders.size();
    for (size_t i = 0; i < fNewMasterHolders.size(); ++i) {
        *fNewMasterHolders[i] = fNewMastersOf->WithdrawMaster(fNewMasters[first + i]);
        // The table edit shares this holder. Keeping it here as well means the master outlives an
        // edit that is discarded without having run, and pointers to it in parsed values stay
        // valid.
        fWithdrawnMasters.push_back(std::move(fNewMasterHolders[i]));
    }
    fNewMasterHolders.clear();
}

void TFEAParser::ParseLocationDef() {
    // Reads for example "wght=400u,wdth=100u @regular;". The location is named before the list
    // takes it over, so FindLocation can look it up by that name.
    fWalker->NextCheckEOF();
    std::unique_ptr<TDSLocation> location = ParseLocation();
    fWalker->NextExpectType(TFEATokenType::ttAt);
    fWalker->NextExpectType(TFEATokenType::ttIdentifier);
    location->SetName(ParseLocationName());
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
    fLocationDefs.Add(std::move(location));
}

// Starts with the pivot on the first axis tag and ends with it on the last token of the last
// value. What follows, a colon or an at sign, is left for the caller to demand.
std::unique_ptr<TDSLocation> TFEAParser::ParseLocation() {
    auto location = std::make_unique<TDSLocation>();
    for (;;) {
        TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType != TFEATokenType::ttIdentifier) {
            fErrors->RaiseUnExpectError(token);
        }
        const TTag tag = ReadTagValue();
        // An unknown axis still goes into the location. MasterAtLocation checks the tags again and
        // returns no master for it.
        if (FindFontAxis(tag) == nullptr) {
            fErrors->RaiseWarning(token, u"Axis %s not found", {AxisTagText(tag)});
        }
        fWalker->NextExpectType(TFEATokenType::ttEqual);
        fWalker->NextCheckEOF();
        TAxisValue value;
        ParseLocationValue(value);
        location->AddAxisValue(tag, value.Value, value.UnitType, value.PositionSpecifier);
        const TFEAToken* next = FollowingToken(fWalker->Pivot());
        if (next == nullptr || next->fTokenType != TFEATokenType::ttComma) {
            return location;
        }
        fWalker->Next();
        fWalker->NextCheckEOF();
    }
}

// The number, the unit and a plus come in one token, a minus on either side in its own. "400u+"
// loses the plus, then the u, and gives 400 in user units with psPlus. "400u" and a dash give 400
// with psMinus; a dash and "0.5n" give -0.5, normalized, with psNone.
void TFEAParser::ParseLocationValue(TAxisValue& aValue) {
    aValue.Value = 0;
    aValue.UnitType = TLocationUnit::luDesign;
    aValue.PositionSpecifier = TPositionSpecifier::psNone;
    bool negative = false;
    if (IsUnspacedMinus(fWalker->Pivot())) {
        negative = true;
        fWalker->NextExpectType(TFEATokenType::ttIdentifier);
    }
    const TFEAToken* token = fWalker->Pivot();
    if (token->fTokenType != TFEATokenType::ttIdentifier) {
        fErrors->RaiseUnExpectError(token);
    }
    std::u16string text = token->fValue;
    // The plus stands behind the unit, so it has to go before the last character can be read as
    // the unit.
    if (!text.empty() && text.back() == u'+') {
        aValue.PositionSpecifier = TPositionSpecifier::psPlus;
        text.pop_back();
    }
    // Empty text, as left by a lone plus, yields a null character that matches no unit. It thus
    // ends in the error below and does not reach the pop_back, which needs a character to remove.
    // A bare "400" fails there as well: its last character is 0.
    const char16_t unit = text.empty() ? u'\0' : text.back();
    if (unit == u'u') {
        aValue.UnitType = TLocationUnit::luUser;
    } else if (unit == u'd') {
        aValue.UnitType = TLocationUnit::luDesign;
    } else if (unit == u'n') {
        aValue.UnitType = TLocationUnit::luNormalized;
    } else {
        fErrors->RaiseSyntaxError(token, u"\"unit suffix\" expected");
    }
    text.pop_back();
    double value = 0;
    if (!TryStrToFloatInvariant(text, value) || !std::isfinite(value)) {
        fErrors->RaiseUnExpectError(token);
    }
    aValue.Value = negative ? -value : value;
    // Only a look ahead: the dash is consumed if it belongs to this value, and otherwise the pivot
    // stays on the number as ParseLocation expects.
    const TFEAToken* next = FollowingToken(token);
    if (next != nullptr &&
        (next->fTokenType == TFEATokenType::ttDash || next->fTokenType == TFEATokenType::ttDashSARight)) {
        fWalker->Next();
        // A value cannot carry both marks. The walker has already stepped, so the error names the
        // minus.
        if (aValue.PositionSpecifier == TPositionSpecifier::psPlus) {
            fErrors->RaiseUnExpectError(fWalker->Pivot());
        }
        aValue.PositionSpecifier = TPositionSpecifier::psMinus;
    }
}

// Definitions and references both read the name this way, so an escaped and an unescaped spelling
// meet.
std::u16string TFEAParser::ParseLocationName() {
    return StripEscape(fWalker->Pivot()->fValue);
}

TDSLocation* TFEAParser::FindLocation() {
    const std::u16string name = ParseLocationName();
    TDSLocation* location = fLocationDefs.FindByName(name);
    if (location == nullptr) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Location \"%s\" not found", {name});
    }
    return location;
}

// Reads the prefix of a located value, "@regular:" or "wght=400u:", and leaves the pivot on the
// first token of the value itself. The prefix is consumed in full even when the result is null, so
// the caller can go on reading the value.
TFontMaster* TFEAParser::ParseLocatedMaster() {
    TFEAToken* start = fWalker->Pivot();
    TFontMaster* master = nullptr;
    if (start->fTokenType == TFEATokenType::ttAt) {
        fWalker->NextExpectType(TFEATokenType::ttIdentifier);
        master = MasterAtLocation(*FindLocation(), start);
    } else {
        const std::unique_ptr<TDSLocation> location = ParseLocation();
        master = MasterAtLocation(*location, start);
    }
    fWalker->NextExpectType(TFEATokenType::ttColon);
    fWalker->NextCheckEOF();
    return master;
}

TFontMaster* TFEAParser::MasterAtLocation(const TDSLocation& aLocation, TFEAToken* aToken) {
    TFontContainer* font = fFeatureSet != nullptr ? fFeatureSet->FontContainer() : nullptr;
    if (font == nullptr) {
        fErrors->RaiseWarning(aToken, u"No font masters: the value for this location is dropped");
        return nullptr;
    }
    for (const TAxisValue* value : aLocation) {
        if (FindFontAxis(value->Tag) == nullptr) {
            // Said where the axis was named: a value there would land on a master of the wrong place.
            return nullptr;
        }
    }
    TFontMasters& masters = *font->FontMasters();
    // An existing master comes first; a new one is made only when neither the font nor this parse
    // has one at the location.
    if (TFontMaster* found = masters.FindByLocation(aLocation, false)) {
        return found;
    }
    // Masters made earlier in this parse stay in fNewMasters even after WithdrawNewMasters has
    // taken them off the font's list, so a repeated location gets the same master and not a second
    // one.
    for (TFontMaster* pending : fNewMasters) {
        if (pending->MatchLocation(aLocation)) {
            return pending;
        }
    }
    // A new master changes the font, so it takes both permission to edit tables and a feature set
    // that belongs to the very font being compiled.
    if (fIgnoreTables || fFontContainer != font) {
        fErrors->RaiseWarning(aToken, u"No master at this location, and the font may not get one: the value "
                                      u"is dropped");
        return nullptr;
    }
    // The master joins the font's list while the source is read (the layout model finds masters there),
    // leaves it when the parse is done (WithdrawNewMasters) and comes back with the table edit.
    auto holder = std::make_shared<std::unique_ptr<TFontMaster>>();
    // The font's list owns the master for now and the holder stays empty until the withdrawal
    // fills it.
    TFontMaster* master = masters.AdoptMaster(masters.NewMasterByLocation(aLocation));
    // Master and holder are added together, in the same order; WithdrawNewMasters relies on this
    // to pair them.
    fNewMasters.push_back(master);
    fNewMasterHolders.push_back(holder);
    fNewMastersOf = &masters;
    // The edit owns a share of the holder and not the master itself. Moving the master out empties
    // the holder, so an edit that runs before the withdrawal, or a second time, adopts nothing.
    AddTableEdit(u"fvar", [holder](TFontContainer& aFont) {
        if (*holder != nullptr) {
            aFont.FontMasters()->AdoptMaster(std::move(*holder));
        }
    });
    return master;
}

} // namespace qm
