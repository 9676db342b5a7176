// Feature parameter blocks of otlfd: `params` Name Kind { body } at the top level, and the `params`
// Name; reference inside a feature block. The blocks are kept in the base's parameter list; the base's
// checks copy them into the feature set for the features that refer to them.
#include "fontdata/names/localized_names.h"
#include "fontdata/unicode/character_selection.h"
#include "languages/otlfd/otlfd_parser.h"
#include "layout/model/feature_params.h"
#include "layout/model/features.h"

#include <cstdint>
#include <limits>

namespace qm {

namespace {

using TT = TOTLFTokenType;
using KW = TOTLFKeyword;

constexpr int32_t kMaxUInt16 = 0xFFFF;
constexpr int32_t kMaxCodePoint = 0x10FFFF;
// The name number of the first parameter label of a character variant (100, 101, ... in source order).
constexpr int32_t kFirstVariantNameNumber = kFirstParamLabelRole;

// Accepts a null token and answers false for it, so the body loops can test the pivot without a
// check of their own.
bool IsParamsToken(const TOTLFDToken* aToken, TOTLFTokenType aType) {
    return aToken != nullptr && aToken->fTokenType == aType;
}

// Plain decimal digits only (no sign, no hexadecimal prefix); a value beyond 32 bits saturates, so that
// the range check reports it.
bool ReadDecimal(std::u16string_view aText, int64_t& aValue) {
    // An empty text fails here; without this test the loop below would be skipped and the text
    // would read as 0.
    if (aText.empty()) {
        return false;
    }
    int64_t value = 0;
    for (const char16_t c : aText) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        // Once the value has passed the 32-bit maximum it stops growing, but the remaining
        // characters are still tested. "99999999999" stops at 9999999999, above any 32-bit bound,
        // while "99999999999x" is still refused as no number.
        if (value <= std::numeric_limits<int32_t>::max()) {
            value = value * 10 + (c - u'0');
        }
    }
    aValue = value;
    return true;
}

} // namespace

// Reads the number at the pivot and leaves the pivot on its last token, so the caller takes the
// next step. A sign is a token of its own: a dash followed by "12" gives -12.
int32_t TOTLFDParser::ParseParamsNumber(int32_t aMinimum, int32_t aMaximum) {
    TOTLFDToken* first = fWalker->Pivot();
    bool negative = false;
    if (IsParamsToken(first, TT::ttDash)) {
        negative = true;
        fWalker->NextExpectType(TT::ttIdentifier);
    }
    TOTLFDToken* token = fWalker->Pivot();
    int64_t value = 0;
    if (!ReadDecimal(token->fValue, value)) {
        fErrors->RaiseUnExpectError(token);
    }
    if (negative) {
        value = -value;
    }
    // The test comes after the sign is applied. With the bounds 0..65535 used for most fields,
    // "-5" and "70000" both end here, and the message points at the dash where there is one. As
    // both bounds are 32-bit, the cast below loses nothing.
    if (value < aMinimum || value > aMaximum) {
        fErrors->RaiseSyntaxError(first, u"Value out of bounds (%d..%d)", {aMinimum, aMaximum});
    }
    return static_cast<int32_t>(value);
}

// Takes a quoted text without its quoting or a single bare identifier as it stands; any other
// token is an error. The pivot stays on the token read.
std::u16string TOTLFDParser::ParseParamsText() {
    const TOTLFDToken* token = fWalker->Pivot();
    if (token->fTokenType == TT::ttQuotedText) {
        return GetQuotedText(token);
    }
    if (token->fTokenType != TT::ttIdentifier) {
        fErrors->RaiseUnExpectError(token);
    }
    return token->fValue;
}

// Enters with the pivot on `params` and leaves it on the closing bracket of the body, where each
// of the body readers stops. The block may already be in the list because a feature referred to it
// earlier; that entry is then filled in instead of a second one being added.
void TOTLFDParser::ParseFeatureParams() {
    const std::u16string name = NextName(u"<identifier>", u"\"%s\" is not a valid FeatureParams name");
    TOTLFDToken* nameToken = fWalker->Pivot();
    fWalker->NextCheckEOF();
    TOTLFDToken* kindToken = fWalker->Pivot();
    // A `mark` keyword is let through as well, so that it is refused by the comparison of kinds
    // below, with the message that quotes the text, and not as an unexpected token.
    if (kindToken->fTokenType != TT::ttIdentifier && !kindToken->IsKeyword(KW::kwMark)) {
        fErrors->RaiseUnExpectError(kindToken);
    }
    const std::u16string& kindText = kindToken->fValue;
    TFeatureParamType kind = TFeatureParamType::fptUnknown;
    if (kindText == u"sizeparams") {
        kind = TFeatureParamType::fptsize;
    } else if (kindText == u"ssetparams") {
        kind = TFeatureParamType::fptsset;
    } else if (kindText == u"cvarparams") {
        kind = TFeatureParamType::fptcvar;
    } else {
        fErrors->RaiseSyntaxError(kindToken, u"\"%s\" is not a valid <FeatureParams> identifier", {kindText});
    }
    TFeatureParam* param = fFeatureParamList.FindByName(name);
    if (param != nullptr) {
        TCompilerData<TOTLFDToken>* data = EnsureCompilerData(param);
        // An entry without a declaration token was made by a reference and may still be declared.
        // One that has the token was declared before, and the error gives the line and column of
        // that first declaration.
        if (data->fDeclToken != nullptr) {
            fErrors->RaiseSyntaxError(nameToken, u"FeatureParam \"%s\" already declared at: %d:%d",
                                      {name, data->fDeclToken->fLine, data->fDeclToken->fCol});
        }
        data->fDeclToken = nameToken;
    } else {
        param = fFeatureParamList.AddFeatureParam(fFeatureSet, name);
        AttachDeclaration(param, nameToken);
    }
    // An entry made by a reference has only a name; its kind is first known here.
    param->SetFeatureParamType(kind);
    fWalker->NextExpectType(TT::ttCurlyBracketOpen);
    fWalker->NextCheckEOF();
    switch (kind) {
    case TFeatureParamType::fptsize:
        ParseSizeParams(param->OpticalSize());
        break;
    case TFeatureParamType::fptsset:
        ParseStylisticSetParams(param->StylisticSet());
        break;
    case TFeatureParamType::fptcvar:
        ParseCharacterVariantParams(param->CharacterVariant());
        break;
    case TFeatureParamType::fptUnknown:
        break;
    }
}

// Handles `params` Name; in a feature. The name need not be declared yet: an unknown one gets an
// entry with a reference token but no declaration token, which ParseFeatureParams later recognizes
// and completes.
void TOTLFDParser::ParseFeatureParamsReference(TOpenTypeFeature* aFeature) {
    TOTLFDToken* paramsToken = fWalker->Pivot();
    const std::u16string name = NextName(u"<identifier>", u"");
    TFeatureParam* param = fFeatureParamList.FindByName(name);
    if (param != nullptr) {
        TCompilerData<TOTLFDToken>* data = EnsureCompilerData(param);
        // The first reference is the one kept; later features that use the same block leave it
        // alone.
        if (data->fRefToken == nullptr) {
            data->fRefToken = paramsToken;
        }
    } else {
        param = fFeatureParamList.AddFeatureParam(fFeatureSet, name);
        AttachReference(param, paramsToken);
    }
    // A feature carries one parameter block: a second reference would silently be lost.
    if (!fFeatureFeatureParamDictionary.try_emplace(aFeature, param).second) {
        fErrors->RaiseSyntaxError(paramsToken, u"Feature \"%s\" already has parameters", {aFeature->Name()});
    }
    fWalker->NextExpectType(TT::ttSemicolon);
}

// Entries may come in any order and each ends in a semicolon. A repeated number entry overwrites
// the earlier value, while each `name` entry adds a naming.
void TOTLFDParser::ParseSizeParams(TFeatureParamOpticalSize* aSize) {
    while (!IsParamsToken(fWalker->Pivot(), TT::ttCurlyBracketClose)) {
        TOTLFDToken* token = fWalker->Pivot();
        if (token->IsKeyword(KW::kwdesignsize)) {
            fWalker->NextCheckEOF();
            aSize->DesignSize = static_cast<uint16_t>(ParseParamsNumber(0, kMaxUInt16));
        } else if (token->IsKeyword(KW::kwsubfamily)) {
            fWalker->NextCheckEOF();
            aSize->SubfamilyValue = static_cast<uint16_t>(ParseParamsNumber(0, kMaxUInt16));
        } else if (token->IsKeyword(KW::kwrange)) {
            fWalker->NextCheckEOF();
            // Both numbers are required and stand side by side without a separator: `range 80
            // 139;` sets RangeStartAfter to 80 and RangeEndAt to 139.
            aSize->RangeStartAfter = static_cast<uint16_t>(ParseParamsNumber(0, kMaxUInt16));
            fWalker->NextCheckEOF();
            aSize->RangeEndAt = static_cast<uint16_t>(ParseParamsNumber(0, kMaxUInt16));
        } else if (token->IsKeyword(KW::kwname)) {
            fWalker->NextCheckEOF();
            const int32_t language = ParseParamsNumber(0, kMaxUInt16);
            fWalker->NextCheckEOF();
            aSize->AddNaming(language, 0, ParseParamsText());
        } else {
            fErrors->RaiseUnExpectError(token);
        }
        fWalker->NextExpectType(TT::ttSemicolon);
        fWalker->NextCheckEOF();
    }
}

// A stylistic set has a single label, so its names differ by language only and all of them go
// under number 0.
void TOTLFDParser::ParseStylisticSetParams(TNameInfoList* aNames) {
    ParseNameList(aNames, 0);
}

// Reads `name` language text; entries up to the closing bracket and leaves the pivot on it. The
// caller steps over the bracket if more is to follow, as ParseCharacterVariantParams does.
void TOTLFDParser::ParseNameList(TNameInfoList* aList, int32_t aNameNumber) {
    while (!IsParamsToken(fWalker->Pivot(), TT::ttCurlyBracketClose)) {
        TOTLFDToken* token = fWalker->Pivot();
        if (!token->IsKeyword(KW::kwname)) {
            fErrors->RaiseUnExpectError(token);
        }
        fWalker->NextCheckEOF();
        const int32_t language = ParseParamsNumber(0, kMaxUInt16);
        fWalker->NextCheckEOF();
        const std::u16string text = ParseParamsText();
        fWalker->NextExpectType(TT::ttSemicolon);
        fWalker->NextCheckEOF();
        // The first text for a language and name number wins; a later one is read and checked for
        // syntax, then dropped without a message.
        if (!aList->Exists(language, aNameNumber)) {
            aList->AddName(language, aNameNumber, text);
        }
    }
}

// Every entry but `characters` is a bracketed name list, and all these lists share one
// TNameInfoList, told apart by name number alone.
void TOTLFDParser::ParseCharacterVariantParams(TCharacterVariant* aVariant) {
    int32_t variants = 0;
    while (!IsParamsToken(fWalker->Pivot(), TT::ttCurlyBracketClose)) {
        TOTLFDToken* token = fWalker->Pivot();
        int32_t nameNumber = -1;
        if (token->IsKeyword(KW::kwlabel)) {
            nameNumber = 1;
        } else if (token->IsKeyword(KW::kwtooltip)) {
            nameNumber = 2;
        } else if (token->IsKeyword(KW::kwsampletext)) {
            nameNumber = 3;
        } else if (token->IsKeyword(KW::kwvariant)) {
            // The count goes up for each `variant` block, even one with no names in it: of three
            // blocks with an empty second one, the names of the third are still stored under 102.
            nameNumber = kFirstVariantNameNumber + variants;
            ++variants;
        } else if (token->IsKeyword(KW::kwcharacters)) {
            fWalker->NextExpectType(TT::ttBracketOpen);
            fWalker->NextCheckEOF();
            while (!IsParamsToken(fWalker->Pivot(), TT::ttBracketClose)) {
                // Code points are plain decimal numbers, one token each without commas, so
                // `characters [65 66];` adds 65 and 66. The highest one accepted is 1114111.
                aVariant->Characters()->Add(ParseParamsNumber(0, kMaxCodePoint));
                fWalker->NextCheckEOF();
            }
            fWalker->NextExpectType(TT::ttSemicolon);
            fWalker->NextCheckEOF();
            // This entry ends in a semicolon that has already been passed, so it must not run into
            // the name list code below, which expects a curly bracket.
            continue;
        } else {
            fErrors->RaiseUnExpectError(token);
        }
        fWalker->NextExpectType(TT::ttCurlyBracketOpen);
        fWalker->NextCheckEOF();
        ParseNameList(aVariant->Names(), nameNumber);
        // ParseNameList stopped on the bracket that closes the inner list. Without this step the
        // outer loop would take it for the end of the whole block.
        fWalker->NextCheckEOF();
    }
}

} // namespace qm
