// The parameters of the size, ssNN and cvNN features (parameters, sizemenuname, featureNames,
// cvParameters) and the name record and quoted name string syntax they share with the name table.
//
// The size values are decipoints in the model: a number written with a "." is points (times ten, halves
// to the even neighbour), an integer is decipoints as it stands.
#include "languages/fea/fea_parser.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/unicode/character_selection.h"
#include "layout/model/feature_params.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"

#include <cmath>

namespace qm {

namespace {

// Shared by the size menu names and the feature parameter names. Both drop a record of another
// platform with this warning and go on parsing.
constexpr std::u16string_view kObsoletePlatform =
    u"Ignoring obsolete name platform; only Windows platform (3) is used";

// ss01-ss20 (cv01-cv99) by the tag's text.
bool IsNumberedTag(std::u16string_view aText, std::u16string_view aPrefix, int32_t aLast) {
    // The length is tested first, so the digits at positions 2 and 3 exist when they are read.
    // "ss1" and "ss001" both fail here.
    if (aText.size() != 4 || !aText.starts_with(aPrefix) || aText[2] < u'0' || aText[2] > u'9' ||
        aText[3] < u'0' || aText[3] > u'9') {
        return false;
    }
    const int32_t number = (aText[2] - u'0') * 10 + (aText[3] - u'0');
    // "ss07" gives 0 * 10 + 7 = 7 and passes. With a last number of 20, "ss00" gives 0 and "ss21"
    // gives 21, and both are refused.
    return number >= 1 && number <= aLast;
}

} // namespace

void TFEAParser::RegisterParameterAndTableStatements(TFEAParser& aParser) {
    // This handler does nothing but raise the error. ParseSizeFeature reads the body of the size
    // feature itself and deals with the keyword there.
    aParser.SetStatementHandler(TFEABlockKind::bkFeature, TFEAKeyword::kwparameters, [](TFEAParser& aSelf) {
        aSelf.fErrors->RaiseSyntaxError(
            aSelf.fWalker->Pivot(),
            u"The parameters statement is only supported in the optical size feature (size)");
    });
    // Reached in ss01-ss20 and cv01-cv99 only: elsewhere the feature body passes over a word.
    aParser.SetStatementHandler(TFEABlockKind::bkFeature, TFEATokenType::ttIdentifier, [](TFEAParser& aSelf) {
        TFEAToken* token = aSelf.fWalker->Pivot();
        const std::u16string tagText = FeatureTagToTrimmedString(aSelf.fProvider.fFeatureTag);
        const std::u16string word = token->GetValue();
        // The word alone is not enough: featureNames in a cv feature, or cvParameters in an ss
        // feature, is reported as unexpected.
        if (IsNumberedTag(tagText, u"ss", 20) && word == u"featureNames") {
            aSelf.ParseFeatureNames(tagText);
        } else if (IsNumberedTag(tagText, u"cv", 99) && word == u"cvParameters") {
            aSelf.ParseCvParameters(tagText);
        } else {
            aSelf.fErrors->RaiseUnExpectError(token);
        }
    });
    aParser.SetStatementHandler(TFEABlockKind::bkTopLevel, TFEAKeyword::kwtable,
                                [](TFEAParser& aSelf) { aSelf.ParseTable(); });
}

// Returns the parameter of that name and makes it on first use. On a later call the type and the
// reference token of the first declaration stay, so repeated blocks of one feature add to the same
// parameter.
TFeatureParam* TFEAParser::ForceFeatureParam(TFEAToken* aToken, std::u16string_view aName,
                                             TFeatureParamType aKind) {
    TFeatureParam* param = fFeatureParamList.FindByName(aName);
    if (param == nullptr) {
        param = fFeatureParamList.AddFeatureParam(fFeatureSet, aName);
        param->SetFeatureParamType(aKind);
        AttachDeclaration(param, aToken)->fRefToken = aToken;
    }
    // Set for a found parameter as well as for a new one, so the provider knows the current one
    // either way.
    fProvider.fFeatureParam = param;
    return param;
}

// Reads up to the semicolon and takes it, so the caller must not expect another. An empty list is
// accepted.
void TFEAParser::ParseIntegerList(std::vector<int32_t>& aList) {
    for (;;) {
        fWalker->NextCheckEOF();
        if (fWalker->Pivot()->fTokenType == TFEATokenType::ttSemicolon) {
            return;
        }
        const int32_t value = ParseHexInteger();
        // Repeated values are dropped and the first occurrence keeps its place: 5 7 5 becomes 5 7.
        if (std::find(aList.begin(), aList.end(), value) == aList.end()) {
            aList.push_back(value);
        }
    }
}

// ---- the size feature

namespace {

// A size value: "." makes it points, read as decipoints rounded halves to even; else decipoints.
bool ReadSizeValue(std::u16string_view aText, int32_t& aValue) {
    if (aText.find(u'.') != std::u16string_view::npos) {
        double points = 0;
        // The invariant settings keep "." as the decimal separator whatever the user's locale is.
        // Infinite and NaN values are refused, as they have no integer to convert to.
        if (!TryStrToFloat(aText, points, InvariantFormatSettings()) || !std::isfinite(points)) {
            return false;
        }
        // Under the default rounding mode "9.5" becomes 95, "10.25" goes from 102.5 to 102 and
        // "10.75" from 107.5 to 108.
        const double decipoints = std::nearbyint(points * 10.0);
        // Tested while the value is still a double, because converting one outside the range of
        // int32_t is undefined.
        if (decipoints < INT32_MIN || decipoints > INT32_MAX) {
            return false;
        }
        aValue = static_cast<int32_t>(decipoints);
        return true;
    }
    return TryStrToInt(aText, aValue);
}

} // namespace

// Expects the pivot on the first token of the body, as the loop looks at it before moving on, and
// returns with the pivot on the closing bracket.
void TFEAParser::ParseSizeFeature() {
    TFeatureParam* param = ForceFeatureParam(fWalker->Pivot(), u"size", TFeatureParamType::fptsize);
    TFeatureParamOpticalSize* size = param->OpticalSize();
    auto sizeValue = [this]() {
        fWalker->NextCheckEOF();
        int32_t value = 0;
        if (!ReadSizeValue(fWalker->Pivot()->GetValue(), value)) {
            fErrors->RaiseUnExpectError(fWalker->Pivot());
        }
        return static_cast<uint16_t>(value);
    };
    for (;;) {
        TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttCurlyBracketClose) {
            return;
        }
        if (token->IsKeyword(TFEAKeyword::kwparameters)) {
            size->DesignSize = sizeValue();
            fWalker->NextCheckEOF();
            size->SubfamilyValue = static_cast<uint16_t>(ReadPlainInteger());
            // The range is read only for a nonzero subfamily. "parameters 10.0 3 8.0 12.0;" gives
            // 100, 3, 80 and 120, while "parameters 10.0 0;" ends after the zero and leaves both
            // range fields untouched.
            if (size->SubfamilyValue != 0) {
                size->RangeStartAfter = sizeValue();
                size->RangeEndAt = sizeValue();
            }
            fWalker->NextExpectType(TFEATokenType::ttSemicolon);
        } else if (token->fTokenType == TFEATokenType::ttIdentifier && token->GetValue() == u"sizemenuname") {
            fWalker->NextCheckEOF();
            TFEAToken* recordToken = fWalker->Pivot();
            // Takes the record with its semicolon, so only the step at the end of the loop is
            // needed to reach the next statement.
            const TFEANameRecord record = ParseNameRecord();
            if (record.PlatformId == 3) {
                size->Names()->AddName(record.LanguageId, 0, record.Content);
            } else {
                fErrors->RaiseWarning(recordToken, kObsoletePlatform);
            }
        } else {
            fErrors->RaiseUnExpectError(token);
        }
        fWalker->NextCheckEOF();
    }
}

// ---- featureNames and cvParameters

void TFEAParser::ParseFeatureNames(const std::u16string& aTagText) {
    TFeatureParam* param = ForceFeatureParam(fWalker->Pivot(), aTagText, TFeatureParamType::fptsset);
    // Stylistic set names have a single role, index 0, and the call also reads the brackets and
    // the closing semicolon.
    ParseFeatureParamNames(*param->StylisticSet(), 0);
}

void TFEAParser::ParseCvParameters(const std::u16string& aTagText) {
    TFeatureParam* param = ForceFeatureParam(fWalker->Pivot(), aTagText, TFeatureParamType::fptcvar);
    TCharacterVariant* variant = param->CharacterVariant();
    // Counts the ParamUILabelNameID blocks so that each gets an index of its own: the first
    // kFirstParamLabelRole, the second one more.
    int32_t parameter = 0;
    fWalker->NextExpectType(TFEATokenType::ttCurlyBracketOpen);
    for (;;) {
        fWalker->NextCheckEOF();
        TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttCurlyBracketClose) {
            break;
        }
        if (token->fTokenType != TFEATokenType::ttIdentifier) {
            fErrors->RaiseUnExpectError(token);
        }
        const std::u16string field = token->GetValue();
        if (field == u"FeatUILabelNameID") {
            // The labels, the tooltip and the sample text go into one list and are told apart only
            // by the name index, 1 to 3 here.
            ParseFeatureParamNames(*variant->Names(), 1);
        } else if (field == u"FeatUITooltipTextNameID") {
            ParseFeatureParamNames(*variant->Names(), 2);
        } else if (field == u"SampleTextNameID") {
            ParseFeatureParamNames(*variant->Names(), 3);
        } else if (field == u"ParamUILabelNameID") {
            ParseFeatureParamNames(*variant->Names(), kFirstParamLabelRole + parameter);
            ++parameter;
        } else if (field == u"Character") {
            std::vector<int32_t> characters;
            // Removes repeats within this one statement only; further Character statements are
            // read separately and add to the same set.
            ParseIntegerList(characters);
            for (const int32_t character : characters) {
                variant->Characters()->Add(character);
            }
        } else {
            fErrors->RaiseUnExpectError(token);
        }
    }
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
}

// Reads a bracketed block of name statements and its semicolon. The first token is fetched before
// the loop tests it, so an empty block passes and adds no names.
void TFEAParser::ParseFeatureParamNames(TNameInfoList& aList, int32_t aNameIndex) {
    fWalker->NextExpectType(TFEATokenType::ttCurlyBracketOpen);
    fWalker->NextCheckEOF();
    while (fWalker->Pivot()->fTokenType != TFEATokenType::ttCurlyBracketClose) {
        TFEAToken* nameToken = fWalker->Pivot();
        if (nameToken->fTokenType != TFEATokenType::ttIdentifier || nameToken->GetValue() != u"name") {
            fErrors->RaiseUnExpectError(nameToken);
        }
        fWalker->NextCheckEOF();
        const TFEANameRecord record = ParseNameRecord();
        if (record.PlatformId == 3) {
            // The language comes from the record and the role from the caller, so names in several
            // languages can share one index.
            aList.AddName(record.LanguageId, aNameIndex, record.Content);
        } else {
            fErrors->RaiseWarning(nameToken, kObsoletePlatform);
        }
        fWalker->NextCheckEOF();
    }
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
}

// ---- name records and name strings

TFEANameRecord TFEAParser::ParseNameRecord() {
    TFEANameRecord record;
    int32_t* const fields[] = {&record.PlatformId, &record.ScriptId, &record.LanguageId};
    // Up to three numbers may precede the string and are filled in this order; those left out keep
    // the defaults of TFEANameRecord. With 3 and then the string, only PlatformId is set.
    // ParseBoundedInteger has to leave the pivot on the next token, as the loop tests it again.
    for (int32_t* field : fields) {
        if (fWalker->Pivot()->fTokenType == TFEATokenType::ttQuotedText) {
            break;
        }
        *field = ParseBoundedInteger(fWalker->Pivot(), 0, 65535);
    }
    // After three numbers the pivot has not been checked yet; ParseNameString refuses it if it is
    // not quoted text.
    record.Content = ParseNameString(fWalker->Pivot());
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
    return record;
}

std::u16string TFEAParser::ParseNameString(const TFEAToken* aToken) {
    if (aToken->fTokenType != TFEATokenType::ttQuotedText) {
        fErrors->RaiseUnExpectError(aToken);
    }
    const std::u16string text = GetQuotedText(aToken);
    std::u16string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Line breaks inside the quotes are dropped without a space in their place, so a long name
        // can be wrapped in the source.
        if (c == u'\r' || c == u'\n') {
            continue;
        }
        if (c != u'\\') {
            result.push_back(c);
            continue;
        }
        // An escape is a backslash with four hexadecimal digits and gives one UTF-16 unit: \00E9
        // becomes U+00E9. A character above U+FFFF therefore takes two escapes, one for each
        // surrogate.
        size_t count = 4;
        if (text.size() - i - 1 < count) {
            fErrors->RaiseWarning(aToken, u"Expecting four hexadecimal numbers");
            // Near the end of the text the digits that are left are used after the warning, so a
            // final \41 still gives "A".
            count = text.size() - i - 1;
        }
        const int64_t code = HexDigitsToInt(std::u16string_view(text).substr(i + 1, count), 0xFFFF);
        // Zero is refused as well, so \0000 cannot put a null character into a name.
        if (code <= 0) {
            fErrors->RaiseSyntaxError(aToken, u"Invalid special character sequence");
        }
        result.push_back(static_cast<char16_t>(code));
        // Skips the digits; the step of the loop then passes the backslash itself.
        i += count;
    }
    return result;
}

} // namespace qm
