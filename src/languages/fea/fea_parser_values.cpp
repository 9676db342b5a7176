// The feature-file parser's value records, the anchorDef and valueRecordDef statements, the tables of
// named definitions and the report of named items nobody used.
#include "languages/fea/fea_parser_values.h"

#include "fontcontainer/font_container.h"
#include "languages/fea/fea_parser.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "rtl/format.h"
#include "variation/font_masters.h"

namespace qm {

namespace {

// Features whose lone numbers adjust the vertical advance.
bool IsVerticalFeature(uint32_t aTag) {
    // In these features a lone number is a change of the vertical advance; in every other feature,
    // and outside features, ParseValueRecord takes it as the horizontal one.
    return aTag == FeatureTag("vhal") || aTag == FeatureTag("vpal") || aTag == FeatureTag("vkrn") ||
           aTag == FeatureTag("valt");
}

bool StartsWithDigit(const std::u16string& aText) {
    return !aText.empty() && aText.front() >= u'0' && aText.front() <= u'9';
}

} // namespace

// ---- the tables of named definitions

TAnchorDef::TAnchorDef(std::u16string aName, std::unique_ptr<TVarAnchorLayers> aAnchorsLayers)
    : fAnchorsLayers(std::move(aAnchorsLayers)) {
    fName = std::move(aName);
}

TAnchorDef::~TAnchorDef() = default;

TAnchorDef* TAnchorDefs::AddAnchor(const std::u16string& aName,
                                   std::unique_ptr<TVarAnchorLayers> aAnchorsLayers) {
    auto def = std::make_unique<TAnchorDef>(aName, std::move(aAnchorsLayers));
    // The raw pointer is taken before the move, which empties def. The list owns the definition
    // and fByName only refers to it.
    TAnchorDef* result = def.get();
    Add(std::move(def));
    // emplace keeps an existing entry, so adding a name twice would put a second definition in the
    // list that ByName never finds. ParseAnchorDef avoids this by looking the name up first.
    fByName.emplace(aName, result);
    return result;
}

TAnchorDef* TAnchorDefs::ByName(const std::u16string& aName) const {
    const auto found = fByName.find(aName);
    return found != fByName.end() ? found->second : nullptr;
}

TValueRecordDef::TValueRecordDef(std::u16string aName, std::unique_ptr<TGPOSValueLayers> aValueLayers)
    : fValueLayers(std::move(aValueLayers)) {
    fName = std::move(aName);
}

TValueRecordDef::~TValueRecordDef() = default;

TValueRecordDef* TValueRecordDefs::AddValueRecord(const std::u16string& aName,
                                                  std::unique_ptr<TGPOSValueLayers> aValueLayers) {
    auto def = std::make_unique<TValueRecordDef>(aName, std::move(aValueLayers));
    TValueRecordDef* result = def.get();
    Add(std::move(def));
    // As with anchors, the index keeps the first definition of a name, so callers look the name up
    // before adding.
    fByName.emplace(aName, result);
    return result;
}

TValueRecordDef* TValueRecordDefs::ByName(const std::u16string& aName) const {
    const auto found = fByName.find(aName);
    return found != fByName.end() ? found->second : nullptr;
}

TConditionSet* TConditionSets::FindByName(const std::u16string& aName) const {
    // A linear search that returns the first set with the name, or null if there is none.
    for (TConditionSet* set : *this) {
        if (set->fName == aName) {
            return set;
        }
    }
    return nullptr;
}

// ---- statements

void TFEAParser::RegisterValueStatements(TFEAParser& aParser) {
    const auto anchorDef = [](TFEAParser& aSelf) { aSelf.ParseAnchorDef(); };
    const auto valueRecordDef = [](TFEAParser& aSelf) { aSelf.ParseValueRecordDef(); };
    // Both definitions are allowed at top level, in features and in lookups. A block kind missing
    // from this list gets no handler for them from here.
    for (TFEABlockKind kind :
         {TFEABlockKind::bkTopLevel, TFEABlockKind::bkFeature, TFEABlockKind::bkLookup}) {
        aParser.SetStatementHandler(kind, TFEAKeyword::kwanchorDef, anchorDef);
        aParser.SetStatementHandler(kind, TFEAKeyword::kwvalueRecordDef, valueRecordDef);
    }
    RegisterPositionStatements(aParser);
}

bool TFEAParser::IsNumberToken() const {
    // Looks at the first character alone, so a token starting with "-" counts as a number whatever
    // follows, and ParseInteger has to judge the rest. Empty text is not a number.
    const std::u16string& text = fWalker->Pivot()->fValue;
    return StartsWithDigit(text) || (!text.empty() && text.front() == u'-');
}

bool TFEAParser::IsValueToken() const {
    // Tells the four-field form from a named record just after "<": an opening bracket, a dash or
    // a digit starts a field, anything else is left to the name branch.
    const TFEAToken* token = fWalker->Pivot();
    return token->fTokenType == TFEATokenType::ttParenthesisOpen ||
           token->fTokenType == TFEATokenType::ttDash || token->fTokenType == TFEATokenType::ttDashSALeft ||
           StartsWithDigit(token->fValue);
}

TFontMaster* TFEAParser::DefaultValueMaster() {
    TFontContainer* font = fFeatureSet != nullptr ? fFeatureSet->FontContainer() : nullptr;
    TFontMaster* master = font != nullptr ? font->FontMasters()->DefaultMaster() : nullptr;
    // A missing feature set, font or default master all end in this one error, so callers may
    // dereference the result without a check.
    if (master == nullptr) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"The font has no default master for the value");
    }
    return master;
}

bool TFEAParser::InVerticalFeature() const {
    return fProvider.InFeature() && IsVerticalFeature(fProvider.fFeatureTag);
}

void TFEAParser::ParseValueRecord(TGPOSValueLayers& aLayers) {
    aLayers.SetEmpty();
    // The list holds raw pointers to the values of the record being read, so it must start empty;
    // entries of another record would be filled from the wrong default.
    fLocatedFields.clear();
    TOTGPOSValue& value = *aLayers.ForceMaster(DefaultValueMaster(), false)->Value();
    // Decides what a lone number means: -40 changes the y advance inside vkrn and the x advance
    // inside kern. The full four-field form does not use it.
    const TValueFormat advance = InVerticalFeature() ? TValueFormat::vfYAdvance : TValueFormat::vfXAdvance;
    const TFEAToken* token = fWalker->Pivot();
    if (token->fTokenType != TFEATokenType::ttParenthesisOpen &&
        token->fTokenType != TFEATokenType::ttLesserThan && IsNumberToken()) {
        value.SetValueByFormat(advance, ParseInteger(-32768, 32767));
        return;
    }
    if (token->fTokenType == TFEATokenType::ttParenthesisOpen) {
        ParseVariableValue(aLayers, value, advance);
        // Filling waits until the whole list is read, because the default's value may stand after
        // those of other locations.
        FillLocatedFields(value);
        return;
    }
    if (token->fTokenType != TFEATokenType::ttLesserThan) {
        fErrors->RaiseUnExpectError(token);
    }
    fWalker->NextCheckEOF();
    token = fWalker->Pivot();
    if (IsValueToken()) {
        static constexpr TValueFormat kFields[] = {TValueFormat::vfXPlacement, TValueFormat::vfYPlacement,
                                                   TValueFormat::vfXAdvance, TValueFormat::vfYAdvance};
        // The fields come in the fixed order x placement, y placement, x advance, y advance, so
        // "<0 0 -40 0>" changes only the x advance. The pivot is already on the first field, which
        // is why the loop advances only from the second on.
        for (int32_t i = 0; i < 4; ++i) {
            if (i > 0) {
                fWalker->NextCheckEOF();
            }
            ParseValueField(aLayers, value, kFields[i]);
        }
        fWalker->NextCheckEOF();
        // A "<" after the fourth field would open a further part of the record, and gets its own
        // message instead of the general one for a missing ">".
        if (fWalker->Pivot()->fTokenType == TFEATokenType::ttLesserThan) {
            fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Not supported");
        }
        fWalker->CheckPivotType(TFEATokenType::ttGreaterThan);
        FillLocatedFields(value);
        return;
    }
    if (token->IsKeyword(TFEAKeyword::kwNULL)) {
        fErrors->RaiseSyntaxError(token, u"Null value record not implemented");
    }
    if (token->fTokenType != TFEATokenType::ttIdentifier) {
        fErrors->RaiseUnExpectError(token);
    }
    TFEAToken* nameToken = fWalker->Pivot();
    const std::u16string name = ParseCompoundName();
    TValueRecordDef* def = fValueRecordDefs.ByName(name);
    if (def == nullptr) {
        fErrors->RaiseSyntaxError(nameToken, u"Named value record \"%s\" not found", {name});
    }
    // Marks the definition as used; without this CheckCustomItems would report it as unreferenced.
    NoteNamedReference(def, nameToken);
    aLayers.Assign(*def->ValueLayers());
    if (aLayers.Count() == 0) {
        aLayers.SetEmpty();
    }
    fWalker->NextExpectType(TFEATokenType::ttGreaterThan);
}

void TFEAParser::ParseVariableValue(TGPOSValueLayers& aLayers, TOTGPOSValue& aDefault,
                                    TValueFormat aAdvance) {
    static constexpr TValueFormat kFields[] = {TValueFormat::vfXPlacement, TValueFormat::vfYPlacement,
                                               TValueFormat::vfXAdvance, TValueFormat::vfYAdvance};
    bool defaultSet = false;
    // Each pass reads one entry, a value for the default or one for a location, and each may be a
    // lone number or four fields in angle brackets. In kern, a default of -40 and a -60 for a bold
    // location set the x advance of two masters and touch no other field yet.
    for (;;) {
        fWalker->NextCheckEOF();
        const TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttParenthesisClose) {
            return;
        }
        TOTGPOSValue* target = &aDefault;
        // A value for a location the font cannot hold is read into a scratch value.
        TOTGPOSValue dropped;
        // An entry that starts with neither "<" nor a number must begin with a location.
        // ParseLocatedMaster reads it and leaves the pivot on the value, which the code below
        // handles as it does a default one.
        const bool located = token->fTokenType != TFEATokenType::ttLesserThan && !IsNumberToken();
        if (located) {
            TFontMaster* master = ParseLocatedMaster();
            target = master != nullptr ? aLayers.ForceMaster(master, false)->Value() : &dropped;
        } else {
            if (defaultSet) {
                fErrors->RaiseExpectError(token, u"Can not set value for default instance twice");
            }
            defaultSet = true;
        }
        if (fWalker->Pivot()->fTokenType != TFEATokenType::ttLesserThan) {
            target->SetValueByFormat(aAdvance, ParseInteger(-32768, 32767));
            // The scratch value dies at the end of this pass, so noting its address would leave
            // FillLocatedFields with a dangling pointer.
            if (target != &dropped) {
                NoteLocatedField(target, aAdvance);
            }
            continue;
        }
        for (TValueFormat field : kFields) {
            // Advances before every field, the first included, because the pivot is still on "<"
            // here.
            fWalker->NextCheckEOF();
            target->SetValueByFormat(field, ParseInteger(-32768, 32767));
            if (target != &dropped) {
                NoteLocatedField(target, field);
            }
        }
        fWalker->NextExpectType(TFEATokenType::ttGreaterThan);
    }
}

void TFEAParser::ParseValueField(TGPOSValueLayers& aLayers, TOTGPOSValue& aDefault, TValueFormat aField) {
    // Reads a single field of the four-field form, either a number for the default alone or a
    // bracketed list that varies just this field. The pivot ends on the number or the closing
    // bracket, and ParseValueRecord advances between fields.
    if (fWalker->Pivot()->fTokenType != TFEATokenType::ttParenthesisOpen) {
        aDefault.SetValueByFormat(aField, ParseInteger(-32768, 32767));
        return;
    }
    for (;;) {
        fWalker->NextCheckEOF();
        const TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttParenthesisClose) {
            return;
        }
        TOTGPOSValue* target = &aDefault;
        TOTGPOSValue dropped;
        if (!IsNumberToken()) {
            TFontMaster* master = ParseLocatedMaster();
            target = master != nullptr ? aLayers.ForceMaster(master, false)->Value() : &dropped;
        }
        target->SetValueByFormat(aField, ParseInteger(-32768, 32767));
        if (target != &dropped) {
            NoteLocatedField(target, aField);
        }
    }
}

void TFEAParser::NoteLocatedField(TOTGPOSValue* aValue, TValueFormat aField) {
    // The bits follow the order of kFields in FillLocatedFields, where field i is tested as 1 <<
    // i: x advance is index 2, so its bit is 4. Changing one side means changing the other.
    uint8_t bit = 0;
    switch (aField) {
    case TValueFormat::vfXPlacement:
        bit = 1;
        break;
    case TValueFormat::vfYPlacement:
        bit = 2;
        break;
    case TValueFormat::vfXAdvance:
        bit = 4;
        break;
    case TValueFormat::vfYAdvance:
        bit = 8;
        break;
    default:
        return;
    }
    // One entry per value gathers the bits of all its fields. A master given x placement and x
    // advance in separate lists ends up with 1 | 4 = 5.
    for (auto& [value, given] : fLocatedFields) {
        if (value == aValue) {
            given |= bit;
            return;
        }
    }
    fLocatedFields.emplace_back(aValue, bit);
}

void TFEAParser::FillLocatedFields(const TOTGPOSValue& aDefault) {
    static constexpr TValueFormat kFields[] = {TValueFormat::vfXPlacement, TValueFormat::vfYPlacement,
                                               TValueFormat::vfXAdvance, TValueFormat::vfYAdvance};
    // A field a master was not given is the default's: it does not vary.
    for (const auto& [value, given] : fLocatedFields) {
        // The default's value can be in the list too, and has nothing to take from itself.
        if (value == &aDefault) {
            continue;
        }
        for (int32_t i = 0; i < 4; ++i) {
            // With a mask of 5, the y placement and y advance are taken from the default. Left
            // alone, they would differ from the default's as if the source had varied them.
            if ((given & (1 << i)) == 0) {
                value->SetValueByFormat(kFields[i], aDefault.ValueByFormat(kFields[i]));
            }
        }
    }
    fLocatedFields.clear();
}

void TFEAParser::NoteLocatedCoordinates(TOTGPOSAnchor* aAnchor, uint8_t aGiven) {
    // The counterpart of NoteLocatedField for anchors: the caller passes the bits, and repeated
    // calls for one anchor merge them into a single entry.
    for (auto& [anchor, given] : fLocatedCoordinates) {
        if (anchor == aAnchor) {
            given |= aGiven;
            return;
        }
    }
    fLocatedCoordinates.emplace_back(aAnchor, aGiven);
}

void TFEAParser::NoteNamedReference(TObjectExData* aDefinition, TFEAToken* aToken) {
    TCompilerData<TFEAToken>* data = EnsureCompilerData(aDefinition);
    // Only the first use is kept. CheckCustomItems merely asks whether there is one, so later
    // references change nothing.
    if (data->fRefToken == nullptr) {
        data->fRefToken = aToken;
    }
}

void TFEAParser::ParseValueRecordDef() {
    TFEAToken* keyword = fWalker->Pivot();
    if (fProvider.InFeature()) {
        // Only a warning; the definition is still read and stored like any other.
        fErrors->RaiseWarning(keyword, u"Suspicious place to define a named value record");
    }
    fWalker->NextCheckEOF();
    auto layers = std::make_unique<TGPOSValueLayers>(fFeatureSet);
    // The value stands before the name in this statement, so it is read into layers of its own
    // first and handed to a definition once the name is known.
    ParseValueRecord(*layers);
    fWalker->NextCheckEOF();
    const std::u16string name = ParseCompoundName();
    if (TValueRecordDef* existing = fValueRecordDefs.ByName(name)) {
        fErrors->RaiseWarning(keyword, u"Redefining named value record \"%s\"", {name});
        // A redefinition swaps the layers inside the existing object, so its name entry, its first
        // declaration token and any reference already noted stay. If the first version was used,
        // the second is not reported as unreferenced.
        existing->SetValueLayers(std::move(layers));
    } else {
        AttachDeclaration(fValueRecordDefs.AddValueRecord(name, std::move(layers)), keyword);
    }
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
}

void TFEAParser::ParseAnchorDef() {
    TFEAToken* keyword = fWalker->Pivot();
    fWalker->NextCheckEOF();
    auto anchor = std::make_unique<TVarAnchorLayers>(fFeatureSet);
    // As in valueRecordDef, the anchor comes first and the name after it, so the layers are built
    // before there is a definition to own them.
    ParseAnchor(*anchor, false);
    fWalker->NextCheckEOF();
    const std::u16string name = ParseCompoundName();
    if (TAnchorDef* existing = fAnchorDefs.ByName(name)) {
        fErrors->RaiseWarning(keyword, u"Redefining named anchor \"%s\"", {name});
        // The definition object stays the same, so pointers to it remain valid and the declaration
        // token is still that of the first anchorDef.
        existing->SetAnchorsLayers(std::move(anchor));
    } else {
        AttachDeclaration(fAnchorDefs.AddAnchor(name, std::move(anchor)), keyword);
    }
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
}

void TFEAParser::CheckCustomItems() {
    // Has to run after all the statements that could refer to a name, since a definition counts as
    // unused until NoteNamedReference has set its token. Definitions without compiler data have no
    // declaration token to point at and are passed over.
    for (TAnchorDef* def : fAnchorDefs) {
        const TCompilerData<TFEAToken>* data = GetCompilerData(def);
        if (data != nullptr && data->fRefToken == nullptr) {
            ReportUnreferenced(data->fDeclToken, Format(u"Unreferenced named anchor \"%s\"", {def->Name()}));
        }
    }
    for (TValueRecordDef* def : fValueRecordDefs) {
        const TCompilerData<TFEAToken>* data = GetCompilerData(def);
        if (data != nullptr && data->fRefToken == nullptr) {
            ReportUnreferenced(data->fDeclToken,
                               Format(u"Unreferenced named value record \"%s\"", {def->Name()}));
        }
    }
}

} // namespace qm
