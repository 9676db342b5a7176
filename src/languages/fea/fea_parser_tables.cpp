// Table blocks (GDEF, name, head, hhea, vhea, OS/2, STAT; BASE, vmtx and any other tag are passed over
// with a warning) and the number readers the table statements share with other statements. The metric
// fields of hhea, vhea and OS/2 take a value for every master or a list of values per master.
//
// What a table block sets is queued as a table edit and made only once the compile has succeeded (never
// in a syntax check). The name, head, hhea, vhea, OS/2 and STAT edits need the font the source is compiled
// for; the glyph types of GlyphClassDef go to the feature set's own font in either case. Ligature carets
// are anchors of the parsed feature set and need no edit.
#include "languages/fea/fea_parser.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/global_metrics.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/var_anchor_layers.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <cstring>

namespace qm {

namespace {

// The %s is filled with the table tag when ParseTable raises this warning. The block is still
// parsed afterwards, so syntax errors inside it are reported as usual.
constexpr std::u16string_view kOnlyOnUFO = u"[Only supported on loading UFO] table %s";

// Digits of the base alone, at most 32 bits of value kept (anything larger is out of every bound).
bool DigitsToInt(std::u16string_view aDigits, int32_t aBase, int64_t& aValue) {
    // An empty run of digits fails instead of counting as zero, so a bare "0x", which reaches here
    // with nothing after the prefix, is rejected by the callers.
    if (aDigits.empty()) {
        return false;
    }
    int64_t value = 0;
    for (const char16_t c : aDigits) {
        int32_t digit = 0;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        } else {
            return false;
        }
        // Letters are accepted as digits first and checked against the base here, so "8" fails in
        // base 8 and "a" fails in base 10, while both pass in base 16.
        if (digit >= aBase) {
            return false;
        }
        // The running value sticks at 2^40, so a digit string of any length cannot overflow: even
        // 2^40 * 16 + 15 fits in int64_t. Since 2^40 is above every int32_t limit, the callers'
        // range checks still reject such a number.
        value = std::min<int64_t>(value * aBase + digit, int64_t{1} << 40);
    }
    aValue = value;
    return true;
}

std::u16string_view GlyphTypeName(TGlyphOpenTypeType aType) {
    // The modulo keeps the index inside the name array whatever number the enum value carries. The
    // result is only used as text in a warning.
    return GlyphOpenTypeTypeNames[static_cast<size_t>(aType) % GlyphOpenTypeTypeNames.size()];
}

} // namespace

// ---- number readers

int32_t TFEAParser::ParseBoundedInteger(const TFEAToken* aToken, int32_t aMin, int32_t aMax) {
    // Reads an unsigned number whose prefix picks the base: "0x409" gives 1033, "010" gives 8,
    // "12" gives 12, and "08" is rejected because 8 is no octal digit. A sign is not a digit, so
    // it fails too. Unlike ReadPlainInteger, this moves the pivot past the number, and callers
    // must not advance again.
    const TFEAToken* pivot = fWalker->Pivot();
    const std::u16string_view text = pivot->fValue;
    int64_t value = 0;
    bool converted = false;
    if (pivot->fTokenType == TFEATokenType::ttIdentifier) {
        if (text.size() > 1 && text.starts_with(u"0x")) {
            converted = DigitsToInt(text.substr(2), 16, value);
        } else if (text.starts_with(u"0")) {
            converted = DigitsToInt(text, 8, value);
        } else {
            converted = DigitsToInt(text, 10, value);
        }
    }
    if (!converted) {
        fErrors->RaiseUnExpectError(pivot);
    }
    // The range error is reported at aToken, which the caller chooses, while a malformed number is
    // reported at the pivot. Both limits are int32_t, so once this check has passed the cast below
    // loses nothing.
    if (value < aMin || value > aMax) {
        fErrors->RaiseSyntaxError(aToken, u"Value out of bounds (%d..%d)", {aMin, aMax});
    }
    fWalker->NextCheckEOF();
    return static_cast<int32_t>(value);
}

int32_t TFEAParser::ParseHexInteger() {
    // Takes either a "0x" number or whatever ReadPlainInteger accepts. On both paths the pivot
    // stays on the number, so the caller has to advance.
    const TFEAToken* pivot = fWalker->Pivot();
    const std::u16string_view text = pivot->fValue;
    if (pivot->fTokenType == TFEATokenType::ttIdentifier && text.starts_with(u"0x")) {
        int64_t value = 0;
        // The limit is INT32_MAX and not the full 32 bits: 0x7FFFFFFF is accepted and 0x80000000
        // is an error, which keeps the result from turning negative in the cast.
        if (!DigitsToInt(text.substr(2), 16, value) || value > INT32_MAX) {
            fErrors->RaiseUnExpectError(pivot);
        }
        return static_cast<int32_t>(value);
    }
    return ReadPlainInteger();
}

int32_t TFEAParser::ReadPlainInteger() {
    // Leaves the pivot on the number it read. ReadIntegers and ParseBitList rely on this when they
    // advance themselves, and ParseBitList also uses the unmoved pivot to place its error.
    const TFEAToken* pivot = fWalker->Pivot();
    int32_t value = 0;
    if (pivot->fTokenType != TFEATokenType::ttIdentifier || !TryStrToInt(pivot->fValue, value)) {
        fErrors->RaiseUnExpectError(pivot);
    }
    return value;
}

void TFEAParser::ReadIntegers(std::vector<int32_t>& aList, int32_t aCount) {
    // Appends to aList without clearing it and advances after each number, the last included. On
    // return the pivot is therefore already on the token after the list.
    for (int32_t i = 0; i < aCount; ++i) {
        aList.push_back(ReadPlainInteger());
        fWalker->NextCheckEOF();
    }
}

std::array<uint32_t, 4> TFEAParser::ParseBitList(int32_t aMin, int32_t aMax) {
    std::array<uint32_t, 4> words{};
    // Expects the pivot on the first number and stops with it on the semicolon. An empty list is
    // valid and returns four zero words; a bit named twice is simply set again.
    while (fWalker->Pivot()->fTokenType != TFEATokenType::ttSemicolon) {
        const int32_t bit = ReadPlainInteger();
        // The fixed limit of 127 guards the four-word array whatever aMax a caller passes, because
        // bit 128 would index a fifth word.
        if (bit < aMin || bit > aMax || bit > 127) {
            fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Bit number out of range: %d", {bit});
        }
        // Bit 37, for example, lands in word 37 / 32 = 1 at position 37 % 32 = 5, so it adds 0x20
        // to words[1].
        words[static_cast<size_t>(bit / 32)] |= uint32_t{1} << (bit % 32);
        fWalker->NextCheckEOF();
    }
    return words;
}

// ---- the table statement

void TFEAParser::ParseTable() {
    // Enters with the pivot on the table keyword and picks the block reader by an exact,
    // case-sensitive match of the tag. Each reader starts with the pivot still on the tag and
    // returns with it on the token after the closing bracket, which has to repeat the tag.
    TFEAToken* keyword = fWalker->Pivot();
    fWalker->NextCheckEOF();
    TFEAToken* tagToken = fWalker->Pivot();
    const std::u16string tag = tagToken->GetValue();
    if (tag.size() > 4) {
        fErrors->RaiseExpectError(tagToken, u"\"%s\" is not a valid %s tag", {tag, std::u16string(u"table")});
    }
    const bool warnWithoutFont = tag == u"name" || tag == u"head" || tag == u"hhea" || tag == u"OS/2";
    if (warnWithoutFont && fIgnoreTables) {
        fErrors->RaiseWarning(keyword, kOnlyOnUFO, {tag});
    }
    if (tag == u"GDEF") {
        ParseTableGDEF();
    } else if (tag == u"name") {
        ParseTableName();
    } else if (tag == u"head") {
        ParseTableHead();
    } else if (tag == u"hhea") {
        ParseTableHhea();
    } else if (tag == u"vhea") {
        ParseTableVhea();
    } else if (tag == u"OS/2") {
        ParseTableOS2();
    } else if (tag == u"STAT") {
        ParseTableSTAT();
    } else {
        fErrors->RaiseWarning(keyword, u"Table \"%s\" not supported", {tag});
        // The skipper is given the tag and deals with the whole block, so this branch returns
        // before the closing-tag and semicolon checks that serve the parsed tables.
        SkipAnonymousBlock(tag);
        return;
    }
    TFEAToken* closeToken = fWalker->Pivot();
    if (closeToken->GetValue() != tag) {
        fErrors->RaiseSyntaxError(closeToken, u"Table tag mismatch \"%s\" \"%s\"",
                                  {tag, closeToken->GetValue()});
    }
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
}

void TFEAParser::ParseTableBody(const std::function<void(const TFEAToken* aField)>& aField) {
    // Runs aField once for each statement between the brackets. The loop advances before looking
    // at a token, so a handler must return with the pivot on the last token of its statement,
    // normally the semicolon. A handler that stepped past it would make the loop skip the first
    // token of the next statement.
    fWalker->NextExpectType(TFEATokenType::ttCurlyBracketOpen);
    for (;;) {
        fWalker->NextCheckEOF();
        const TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttCurlyBracketClose) {
            // Steps onto the token after the bracket, where ParseTable expects the repeated tag.
            fWalker->NextCheckEOF();
            return;
        }
        // Includes are handled here so that they work in every table and the field handlers never
        // see the keyword.
        if (token->IsKeyword(TFEAKeyword::kwinclude)) {
            ParseInclude();
            continue;
        }
        aField(token);
    }
}

// ---- GDEF

void TFEAParser::AddGlyphTypeEdit() {
    // Without a font of its own the feature set has no glyphs to type, so nothing is queued.
    TFontContainer* font = fFeatureSet->FontContainer();
    if (font == nullptr) {
        return;
    }
    // The edit gets its own copy of the map because a later GlyphClassDef clears and refills
    // fPendingGlyphTypes before any edit is made.
    std::unordered_map<const TGlyphContainer*, TGlyphOpenTypeType> types = fPendingGlyphTypes;
    fPendingTableEdits.push_back(
        {u"GDEF",
         [font, types = std::move(types)](TFontContainer&) {
             // Every glyph of the font is visited, not just the listed ones, since a glyph missing
             // from the map has to lose the type it had before. With several GlyphClassDef
             // statements, the edit that runs last therefore decides all the types.
             for (int32_t i = 0; i < font->Count(); ++i) {
                 TGlyphContainer* glyph = font->Items(i);
                 const auto found = types.find(glyph);
                 glyph->SetOTType(found != types.end() ? found->second : TGlyphOpenTypeType::gotUnassigned);
             }
         },
         font});
}

TGlyphOpenTypeType TFEAParser::EffectiveGlyphType(const TGlyphContainer* aGlyph) const {
    // Types from a GlyphClassDef are only queued while parsing, so the glyph itself still holds
    // its old type. Once such a statement has been seen the pending map answers instead, and a
    // glyph it lacks counts as unassigned, just as the edit will leave it.
    if (!fGlyphClassDefSeen) {
        return aGlyph->OTTypeUsed();
    }
    const auto found = fPendingGlyphTypes.find(aGlyph);
    return found != fPendingGlyphTypes.end() ? found->second : TGlyphOpenTypeType::gotUnassigned;
}

void TFEAParser::ParseTableGDEF() {
    ParseTableBody([this](const TFEAToken* aField) {
        // A token that is no identifier gives an empty field name, which matches none of the
        // branches and ends in the error at the bottom.
        const std::u16string field =
            aField->fTokenType == TFEATokenType::ttIdentifier ? aField->GetValue() : std::u16string();
        if (field == u"GlyphClassDef") {
            // The order is that of the four classes in the statement: base, ligature, mark,
            // component. classes[k] and kTypes[k] belong together by index.
            static constexpr TGlyphOpenTypeType kTypes[] = {
                TGlyphOpenTypeType::gotBase, TGlyphOpenTypeType::gotLigature, TGlyphOpenTypeType::gotMark,
                TGlyphOpenTypeType::gotComponent};
            std::unique_ptr<TGlyphClass> classes[4];
            fWalker->NextCheckEOF();
            for (int32_t k = 0; k < 4; ++k) {
                const TFEATokenType separator = k < 3 ? TFEATokenType::ttComma : TFEATokenType::ttSemicolon;
                // A class may be left out, in which case the pivot is already on its separator. In
                // "GlyphClassDef @B, , @M, ;" the passes for k = 1 and k = 3 find the comma and
                // the semicolon at once and leave their entries null.
                if (fWalker->Pivot()->fTokenType != separator) {
                    TGlyphClass* glyphClass = nullptr;
                    ParseGlyphOrClass(true, true, false, true, glyphClass, &classes[k]);
                    fWalker->NextExpectType(separator);
                }
                // No advance after the fourth class: the pivot has to stay on the semicolon for
                // ParseTableBody.
                if (k < 3) {
                    fWalker->NextCheckEOF();
                }
            }
            // A new GlyphClassDef sets every glyph's type again: the ones it leaves out get none.
            fGlyphClassDefSeen = true;
            fPendingGlyphTypes.clear();
            for (int32_t k = 0; k < 4; ++k) {
                if (classes[k] == nullptr) {
                    continue;
                }
                for (TGlyphContainer* glyph : classes[k]->Glyphs()) {
                    // try_emplace keeps the first type a glyph was given. A glyph listed as both
                    // base and mark stays a base and gets a warning; one listed twice under the
                    // same type passes silently.
                    const auto [entry, added] = fPendingGlyphTypes.try_emplace(glyph, kTypes[k]);
                    if (!added && entry->second != kTypes[k]) {
                        fErrors->RaiseWarning(
                            aField, u"Can not assign Glyph \"%s\" to %s as it is already assigned to %s",
                            {glyph->fName, std::u16string(GlyphTypeName(kTypes[k])),
                             std::u16string(GlyphTypeName(entry->second))});
                    }
                }
            }
            // Must come after the map is complete, because the edit copies it as it stands now.
            AddGlyphTypeEdit();
        } else if (field == u"LigatureCaretByPos") {
            fWalker->NextCheckEOF();
            TGlyphClass* glyphClass = nullptr;
            std::unique_ptr<TGlyphClass> owned;
            ParseGlyphOrClass(true, true, false, true, glyphClass, &owned);
            fWalker->NextCheckEOF();
            TAnchorClass* caret = fFeatureSet->AnchorClasses()->ForceClass(u"caret");
            TGlyphAnchors* anchors = fFeatureSet->Anchors();
            int32_t component = 0;
            // Each pass reads one caret value and gives it to every glyph of the class under the
            // next component number: with the values 300 and 600, component 0 gets 300 and
            // component 1 gets 600. The do loop makes at least one value mandatory.
            do {
                TVarAnchorLayers value(fFeatureSet);
                ParseCaretValue(value);
                if (owned != nullptr) {
                    for (TGlyphContainer* glyph : owned->Glyphs()) {
                        // Only a warning: the caret is stored all the same. The check uses the
                        // pending types, so a GlyphClassDef counts here only if it stands earlier
                        // in the source.
                        if (EffectiveGlyphType(glyph) != TGlyphOpenTypeType::gotLigature) {
                            fErrors->RaiseWarning(aField, u"Unexpected ligature caret for %s",
                                                  {glyph->fName});
                        }
                        TVarAnchorLayers* carets =
                            anchors->ForceAnchorSet(glyph, caret, false)->AnchorsLayers();
                        // The first value clears carets the glyph already had, so a later
                        // statement for the same glyph replaces the earlier one. Clearing on every
                        // pass would leave only the last caret.
                        if (component == 0) {
                            carets->SetEmpty();
                        }
                        carets->AssignToComponent(value, component);
                    }
                }
                ++component;
                fWalker->NextCheckEOF();
            } while (fWalker->Pivot()->fTokenType != TFEATokenType::ttSemicolon);
        } else if (field == u"Attach" || field == u"LigatureCaretByDev" || field == u"LigatureCaretByIndex") {
            fErrors->RaiseWarning(aField, u"Ignore unsupported %s", {field});
            // The arguments are skipped without being read, up to the semicolon that
            // ParseTableBody needs as the last token.
            do {
                fWalker->NextCheckEOF();
            } while (fWalker->Pivot()->fTokenType != TFEATokenType::ttSemicolon);
        } else {
            fErrors->RaiseUnExpectError(aField);
        }
    });
}

void TFEAParser::ParseCaretValue(TVarAnchorLayers& aLayers) {
    // Reads one caret, either a plain number or a bracketed list of values per location, into the
    // x coordinate of anchor 0 of each master's layer. Returns with the pivot on the number or the
    // closing bracket, so the caller advances to the next caret.
    TFontMasters* masters = aLayers.FontMasters();
    TFontMaster* master = masters != nullptr ? masters->DefaultMaster() : nullptr;
    if (master == nullptr) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"The font has no default master for the caret");
    }
    TOTGPOSAnchor* caret = aLayers.ForceMaster(master, false)->Anchors()->ForceAnchor(0);
    if (fWalker->Pivot()->fTokenType != TFEATokenType::ttParenthesisOpen) {
        caret->fXCoord = static_cast<int16_t>(ParseInteger(-32768, 32767));
        return;
    }
    bool defaultSet = false;
    for (;;) {
        fWalker->NextCheckEOF();
        TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttParenthesisClose) {
            return;
        }
        // A value without a location belongs to the default master. A minus sign may arrive as a
        // dash token of its own, hence the two dash types beside the number test.
        if (IsNumberToken() || token->fTokenType == TFEATokenType::ttDash ||
            token->fTokenType == TFEATokenType::ttDashSALeft) {
            if (defaultSet) {
                fErrors->RaiseExpectError(token, u"Can not set value for default instance twice");
            }
            defaultSet = true;
            caret->fXCoord = static_cast<int16_t>(ParseInteger(-32768, 32767));
            continue;
        }
        if (token->fTokenType != TFEATokenType::ttAt && token->fTokenType != TFEATokenType::ttIdentifier) {
            fErrors->RaiseUnExpectError(token);
        }
        // A location the font cannot take a master for drops the value (ParseLocatedMaster warns).
        TFontMaster* located = ParseLocatedMaster();
        // The number is read even when there is no master to hold it; otherwise it would still be
        // at the pivot and be taken for the next entry.
        const int32_t value = ParseInteger(-32768, 32767);
        if (located != nullptr) {
            aLayers.ForceMaster(located, false)->Anchors()->ForceAnchor(0)->fXCoord =
                static_cast<int16_t>(value);
        }
    }
}

// ---- name

void TFEAParser::ParseTableName() {
    ParseTableBody([this](const TFEAToken* aField) {
        if (!aField->IsKeyword(TFEAKeyword::kwnameid)) {
            fErrors->RaiseUnExpectError(aField);
        }
        fWalker->NextCheckEOF();
        const TFEAToken* idToken = fWalker->Pivot();
        const int32_t nameId = ParseBoundedInteger(idToken, 0, 65535);
        // The record is read in full before the id is judged, so an ignored record is still
        // checked for syntax and the pivot ends where the next statement can follow.
        const TFEANameRecord record = ParseNameRecord();
        // The three rejections are warnings and are tested in this order, so id 4 on an obsolete
        // platform gets only the message about the id. Ids 0 and 7 to 32767 on platform 3 are the
        // ones that reach the font.
        if (nameId >= 1 && nameId <= 6) {
            fErrors->RaiseWarning(fWalker->Pivot(),
                                  u"Name id %d cannot be set from the feature file. Ignoring record.",
                                  {nameId});
        } else if (nameId >= 0x8000) {
            fErrors->RaiseWarning(fWalker->Pivot(), u"Name id out of range.");
        } else if (record.PlatformId != 3) {
            fErrors->RaiseWarning(idToken,
                                  u"Ignoring obsolete name platform; only Windows platform (3) is used");
        } else {
            AddTableEdit(u"name", [nameId, record](TFontContainer& aFont) {
                aFont.ForceNamingRecord(record.LanguageId, nameId, record.Content);
            });
        }
    });
}

// ---- head

void TFEAParser::ParseTableHead() {
    ParseTableBody([this](const TFEAToken* aField) {
        if (aField->fTokenType != TFEATokenType::ttIdentifier || aField->GetValue() != u"FontRevision") {
            fErrors->RaiseUnExpectError(aField);
        }
        fWalker->NextCheckEOF();
        TFEAToken* numberToken = fWalker->Pivot();
        const double revision = ParseDecimal(numberToken);
        // A 16.16 value: a larger one could not be stored once the edit is made.
        if (revision < -32768.0 || revision >= 32768.0) {
            fErrors->RaiseSyntaxError(numberToken, u"Value out of bounds (%d..%d)", {-32768, 32767});
        }
        fWalker->NextExpectType(TFEATokenType::ttSemicolon);
        AddTableEdit(u"head", [revision](TFontContainer& aFont) {
            DoubleToFixedRec(aFont.GlobalMetrics()->fFontRevision, revision);
        });
    });
}

// ---- hhea and vhea

namespace {

// Ties a field name to the metric number ParseMetricValue takes. The three tables share one
// numbering, OS/2 0 to 16, hhea 17 to 22 and vhea 23 to 28, so equal names such as CaretOffset
// stay apart and no number may be used twice.
struct TMetricField {
    std::u16string_view Name;
    int32_t Metric;
};

constexpr TMetricField kHheaFields[] = {{u"CaretOffset", 17}, {u"CaretSlopeRise", 18}, {u"CaretSlopeRun", 19},
                                        {u"Ascender", 20},    {u"Descender", 21},      {u"LineGap", 22}};
constexpr TMetricField kVheaFields[] = {{u"CaretOffset", 23},       {u"CaretSlopeRise", 24},
                                        {u"CaretSlopeRun", 25},     {u"VertTypoAscender", 26},
                                        {u"VertTypoDescender", 27}, {u"VertTypoLineGap", 28}};
constexpr TMetricField kOS2MetricFields[] = {
    {u"TypoAscender", 0},        {u"TypoDescender", 1},     {u"TypoLineGap", 2},
    {u"winAscent", 3},           {u"winDescent", 4},        {u"XHeight", 5},
    {u"CapHeight", 6},           {u"SubscriptXSize", 7},    {u"SubscriptXOffset", 8},
    {u"SubscriptYSize", 9},      {u"SubscriptYOffset", 10}, {u"SuperscriptXSize", 11},
    {u"SuperscriptXOffset", 12}, {u"SuperscriptYSize", 13}, {u"SuperscriptYOffset", 14},
    {u"StrikeoutSize", 15},      {u"StrikeoutPosition", 16}};

// The metric number of the field, -1 for a name that is none of them.
template <size_t N> int32_t MetricOf(const TMetricField (&aFields)[N], const TFEAToken* aField) {
    // The comparison is exact and case-sensitive. All metric numbers are zero or more, which
    // leaves -1 free to mean no match.
    if (aField->fTokenType != TFEATokenType::ttIdentifier) {
        return -1;
    }
    const std::u16string name = aField->GetValue();
    for (const TMetricField& field : aFields) {
        if (field.Name == name) {
            return field.Metric;
        }
    }
    return -1;
}

} // namespace

void TFEAParser::ParseTableHhea() {
    ParseTableBody([this](const TFEAToken* aField) {
        // The lookup uses the hhea names alone, so a vhea name such as VertTypoAscender is an
        // error here.
        const int32_t metric = MetricOf(kHheaFields, aField);
        if (metric < 0) {
            fErrors->RaiseUnExpectError(aField);
        }
        ParseMetricValue(fWalker->Pivot(), metric);
    });
}

void TFEAParser::ParseTableVhea() {
    ParseTableBody([this](const TFEAToken* aField) {
        const int32_t metric = MetricOf(kVheaFields, aField);
        if (metric < 0) {
            fErrors->RaiseUnExpectError(aField);
        }
        ParseMetricValue(fWalker->Pivot(), metric);
    });
}

// ---- OS/2

void TFEAParser::ParseTableOS2() {
    ParseTableBody([this](const TFEAToken* aField) {
        if (aField->fTokenType != TFEATokenType::ttIdentifier) {
            fErrors->RaiseUnExpectError(aField);
        }
        ParseOS2Field(aField);
    });
}

void TFEAParser::ParseOS2Field(const TFEAToken* aField) {
    const std::u16string field = aField->GetValue();
    // Reads the single number of a field and requires the semicolon right after it, which leaves
    // the pivot where ParseTableBody expects it.
    auto plainInteger = [this]() {
        fWalker->NextCheckEOF();
        const int32_t value = ReadPlainInteger();
        fWalker->NextExpectType(TFEATokenType::ttSemicolon);
        return value;
    };
    // Metrics are tried first because they may vary by master and go through ParseMetricValue. The
    // fields below take one value for the whole font or for its default instance.
    if (const int32_t metric = MetricOf(kOS2MetricFields, aField); metric >= 0) {
        ParseMetricValue(fWalker->Pivot(), metric);
    } else if (field == u"FSType") {
        const int32_t value = plainInteger();
        AddTableEdit(u"OS/2",
                     [value](TFontContainer& aFont) { aFont.GlobalMetrics()->fFontEmbedding = value; });
    } else if (field == u"Panose") {
        fWalker->NextCheckEOF();
        std::vector<int32_t> values;
        ReadIntegers(values, 10);
        // ReadIntegers has already moved past the tenth number, so the pivot itself is checked
        // here; advancing first would skip the semicolon.
        fWalker->CheckPivotType(TFEATokenType::ttSemicolon);
        uint8_t bytes[10];
        for (size_t i = 0; i < 10; ++i) {
            bytes[i] = static_cast<uint8_t>(values[i]);
        }
        TPanose panose;
        // Copies sizeof(TPanose) bytes out of a ten-byte buffer, so the type must stay plain data
        // of no more than ten bytes, in the order the numbers are written.
        std::memcpy(&panose, bytes, sizeof(panose));
        AddTableEdit(u"OS/2", [panose](TFontContainer& aFont) {
            if (TVarInstance* instance = aFont.GetDefaultVarInstance()) {
                instance->fPanose = panose;
            }
        });
    } else if (field == u"UnicodeRange") {
        fWalker->NextCheckEOF();
        // Each word covers 32 bits: bit 70 is in words[2] at position 6 and so ends up in
        // fUnicodeRange3. The statement replaces all four words, and ranges it leaves out are
        // cleared.
        const std::array<uint32_t, 4> words = ParseBitList(0, 127);
        AddTableEdit(u"OS/2", [words](TFontContainer& aFont) {
            TGlobalMetrics* metrics = aFont.GlobalMetrics();
            metrics->fUnicodeRange1 = words[0];
            metrics->fUnicodeRange2 = words[1];
            metrics->fUnicodeRange3 = words[2];
            metrics->fUnicodeRange4 = words[3];
        });
    } else if (field == u"CodePageRange") {
        fWalker->NextCheckEOF();
        // With 63 as the highest bit only the first two words can be filled, which is why the edit
        // stores just those.
        const std::array<uint32_t, 4> words = ParseBitList(0, 63);
        AddTableEdit(u"OS/2", [words](TFontContainer& aFont) {
            aFont.GlobalMetrics()->fCodePageRange1 = words[0];
            aFont.GlobalMetrics()->fCodePageRange2 = words[1];
        });
    } else if (field == u"WeightClass" || field == u"WidthClass" || field == u"FamilyClass") {
        const int32_t value = plainInteger();
        // The field name is turned into a number now, so the edit captures two integers and
        // compares no strings when it runs.
        const int32_t which = field == u"WeightClass" ? 0 : field == u"WidthClass" ? 1 : 2;
        AddTableEdit(u"OS/2", [value, which](TFontContainer& aFont) {
            // These three values live on the default instance, not in the global metrics. A font
            // without one is left unchanged.
            TVarInstance* instance = aFont.GetDefaultVarInstance();
            if (instance == nullptr) {
                return;
            }
            (which == 0   ? instance->fWeightClass
             : which == 1 ? instance->fWidthClass
                          : instance->fFamilyClass) = value;
        });
    } else if (field == u"Vendor") {
        fWalker->NextCheckEOF();
        const TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType != TFEATokenType::ttQuotedText) {
            fErrors->RaiseUnExpectError(token);
        }
        const std::u16string vendor = GetQuotedText(token);
        // Up to four characters are accepted, so a shorter ID and an empty one pass this check.
        if (vendor.size() > 4) {
            fErrors->RaiseExpectError(token, u"\"%s\" is not a valid vendor ID", {vendor});
        }
        fWalker->NextExpectType(TFEATokenType::ttSemicolon);
        std::string bytes;
        for (const char16_t c : vendor) {
            bytes.push_back(static_cast<char>(c));
        }
        AddTableEdit(u"OS/2", [bytes](TFontContainer& aFont) {
            aFont.GlobalMetrics()->fVendID = TTag::FromBytes(bytes);
        });
    } else {
        fErrors->RaiseUnExpectError(aField);
    }
}

} // namespace qm
