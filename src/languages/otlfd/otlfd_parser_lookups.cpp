// The otlfd lookup block: its name, its lookup flags, the `option` statement, subtable sections, and
// how the first rule run of a subtable finds, makes or replaces the block's lookup.
#include "languages/framework/compiler_lookups.h"
#include "languages/otlfd/otlfd_parser.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"

#include <typeinfo>

namespace qm {

namespace {

using TT = TOTLFTokenType;
using KW = TOTLFKeyword;

// Answers false for a null token.
bool IsBlockToken(const TOTLFDToken* aToken, TOTLFTokenType aType) {
    return aToken != nullptr && aToken->fTokenType == aType;
}

// Whether the lookup is of the very class a lookup class makes.
bool IsOfLookupClass(TOpenTypeFeatureSet* aFeatureSet, const TAbstractFeatureSetLookup* aLookup,
                     TFeatureSetLookupClass aLookupClass) {
    // Builds a throwaway lookup and compares the exact dynamic types, so a lookup of a derived
    // class does not count as a match.
    const std::unique_ptr<TAbstractFeatureSetLookup> probe = aLookupClass(aFeatureSet);
    return typeid(*aLookup) == typeid(*probe);
}

} // namespace

// Reads a block from its name to the closing brace, on which the pivot is left. The result is null
// when the block held no rule run, for example only empty subtable sections.
TAbstractFeatureSetLookup* TOTLFDParser::ParseLookupBlock() {
    TLookupBlock block;
    NextName(u"<identifier>", u"\"%s\" is not a valid lookup name");
    block.NameToken = fWalker->Pivot();
    fLookupOrderList.Add(block.NameToken->fValue);
    fWalker->NextExpectType(TT::ttCurlyBracketOpen);
    fWalker->NextCheckEOF();
    if (IsBlockToken(fWalker->Pivot(), TT::ttCurlyBracketClose)) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Cannot declare empty lookup tables");
    }
    fWalker->CheckPivotKeyword();
    // Flags are accepted only here, ahead of everything else: the body has no case for this
    // keyword and rejects it. They are kept in the block because the lookup does not exist before
    // the first rule run.
    if (fWalker->Pivot()->IsKeyword(KW::kwLookupFlags)) {
        ParseLookupFlags(block.Flags, block.AttachmentClass, block.FilterClass);
        fWalker->NextCheckEOF();
        if (IsBlockToken(fWalker->Pivot(), TT::ttCurlyBracketClose)) {
            fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Cannot declare empty lookup tables");
        }
    }
    ParseLookupBody(block);
    return block.Lookup;
}

// Reads the `@class` behind a flag word and stops on the class name, from where the loop in
// ParseLookupFlags advances. The result is null if FindClass finds no such class.
TGlyphClass* TOTLFDParser::ParseLookupFlagClass() {
    fWalker->NextExpectType(TT::ttAt);
    fWalker->NextCheckEOF();
    TOTLFDToken* nameToken = fWalker->Pivot();
    std::u16string name;
    if (nameToken->fTokenType == TT::ttQuotedText) {
        name = GetQuotedText(nameToken);
    } else if (nameToken->fTokenType == TT::ttIdentifier) {
        name = nameToken->fValue;
    } else {
        fErrors->RaiseExpectError(nameToken, u"<identifier>");
    }
    TGlyphClass* glyphClass = FindClass(name, false);
    if (glyphClass != nullptr && fParseMode == TParseMode::pmFeatureSet) {
        TCompilerData<TOTLFDToken>* data = EnsureCompilerData(glyphClass);
        if (data->fRefToken == nullptr) {
            data->fRefToken = nameToken;
        }
    }
    return glyphClass;
}

// Starts on the keyword before the flags and ends on the semicolon. All three results are reset
// first, so the caller's old values do not survive.
void TOTLFDParser::ParseLookupFlags(uint16_t& aFlags, TGlyphClass*& aAttachmentClass,
                                    TGlyphClass*& aFilterClass) {
    static constexpr std::pair<std::u16string_view, uint16_t> kBits[] = {
        {u"RightToLeft", lfRightToLeft},
        {u"IgnoreBaseGlyphs", lfIgnoreBaseGlyphs},
        {u"IgnoreLigatures", lfIgnoreLigatures},
        {u"IgnoreMarks", lfIgnoreMarks}};
    aFlags = 0;
    aAttachmentClass = nullptr;
    aFilterClass = nullptr;
    bool filterUsed = false;
    bool attachmentUsed = false;
    TOTLFDToken* attachmentToken = nullptr;
    for (;;) {
        fWalker->NextCheckEOF();
        TOTLFDToken* token = fWalker->Pivot();
        // The first token that is not an identifier ends the list, and the check after the loop
        // demands that it is a semicolon.
        if (token->fTokenType != TT::ttIdentifier) {
            break;
        }
        const std::u16string& word = token->fValue;
        bool known = false;
        for (const auto& [name, bit] : kBits) {
            if (word == name) {
                // The bit itself records that a flag was seen, so writing `IgnoreMarks` twice is
                // an error.
                if ((aFlags & bit) != 0) {
                    fErrors->RaiseSyntaxError(token, u"Lookup flag \"%s\" already used", {word});
                }
                aFlags |= bit;
                known = true;
            }
        }
        if (known) {
            continue;
        }
        if (word == u"UseMarkFilteringSet") {
            if (filterUsed) {
                fErrors->RaiseSyntaxError(token, u"Lookup flag \"MarkFilteringSet\" already used");
            }
            filterUsed = true;
            aFlags |= lfUseMarkFilteringSet;
            aFilterClass = ParseLookupFlagClass();
        } else if (word == u"MarkAttachmentType") {
            if (attachmentUsed) {
                fErrors->RaiseSyntaxError(token, u"Lookup flag \"MarkAttachmentType\" already used");
            }
            attachmentUsed = true;
            // Kept for the warning below, which is raised when the pivot has already reached the
            // semicolon.
            attachmentToken = token;
            aAttachmentClass = ParseLookupFlagClass();
        } else {
            fErrors->RaiseSyntaxError(token, u"\"%s\" is not a known lookup flag", {word});
        }
    }
    fWalker->CheckPivotType(TT::ttSemicolon);
    // The model keeps no attachment class: the class becomes the lookup's mark filtering set, as when
    // such a lookup is read from a font; a filtering set of its own wins.
    if (attachmentUsed) {
        if (filterUsed) {
            fErrors->RaiseWarning(attachmentToken,
                                  u"MarkAttachmentType ignored: the lookup has a UseMarkFilteringSet class");
        } else if (aAttachmentClass != nullptr) {
            // With `IgnoreMarks MarkAttachmentType @TOP` the flags become lfIgnoreMarks and
            // lfUseMarkFilteringSet, and TOP is the filter class. If the class was not found,
            // neither the flag nor the filter class changes.
            aFilterClass = aAttachmentClass;
            aFlags |= lfUseMarkFilteringSet;
        }
    }
}

// Hands each rule run to the parser for its leading keyword and tracks whether a subtable section
// is open. It returns with the pivot on the block's own `}`.
void TOTLFDParser::ParseLookupBody(TLookupBlock& aBlock) {
    fLookupOptions = 0;
    aBlock.Lookup = nullptr;
    aBlock.InSection = false;
    aBlock.SectionName.clear();
    // Only the first run may stand outside a section. As soon as the lookup exists, a further run
    // has to open a section of its own, even after an earlier section was closed.
    auto ruleStart = [this, &aBlock](const TOTLFDToken* aToken) {
        if (aBlock.Lookup != nullptr && !aBlock.InSection) {
            fErrors->RaiseSyntaxError(aToken, u"Declaration not allowed outside subtable section");
        }
    };
    for (;;) {
        TOTLFDToken* token = fWalker->Pivot();
        if (token->fTokenType == TT::ttCurlyBracketClose) {
            // The same brace closes a section or the block, and InSection tells which. Only a
            // section's brace is stepped over here.
            if (!aBlock.InSection) {
                break;
            }
            fWalker->NextCheckEOF();
            aBlock.SectionName.clear();
            aBlock.InSection = false;
            continue;
        }
        if (token->fTokenType != TT::ttKeyword) {
            fErrors->RaiseUnExpectError(token);
        }
        switch (static_cast<KW>(token->fTokenData)) {
        // All four keywords can open a context run, since exclusion lists and the `ignore` or
        // `reverse` mark come before `context`.
        case KW::kwContext:
        case KW::kwIgnore:
        case KW::kwInclude:
        case KW::kwReverse:
            ruleStart(token);
            ParseContextRules(aBlock);
            break;
        case KW::kwSub:
            ruleStart(token);
            ParseSubstitutionRules(aBlock);
            break;
        case KW::kwPos:
            ruleStart(token);
            ParsePos(aBlock);
            break;
        case KW::kwMark:
        case KW::kwAnchor:
            ruleStart(token);
            ParseMarkAttachment(aBlock);
            break;
        case KW::kwCursive:
            ruleStart(token);
            ParseCursive(aBlock);
            break;
        // Does not go through ruleStart, as an option makes no lookup and no subtable.
        case KW::kwoption:
            ParseOption();
            break;
        case KW::kwSubTable: {
            if (aBlock.InSection) {
                fErrors->RaiseSyntaxError(token, u"Subtables cannot be nested");
            }
            fWalker->NextCheckEOF();
            TOTLFDToken* nameToken = fWalker->Pivot();
            std::u16string name;
            // The name is optional. A plain identifier must pass the name check, a quoted one is
            // taken without it, and a `{` straight away leaves the name empty.
            if (nameToken->fTokenType == TT::ttIdentifier) {
                if (!IsValidOTLFDNameEx(nameToken->fValue, false)) {
                    fErrors->RaiseSyntaxError(nameToken, u"\"%s\" is not a valid subtable name",
                                              {nameToken->fValue});
                }
                name = nameToken->fValue;
                fWalker->NextExpectType(TT::ttCurlyBracketOpen);
            } else if (nameToken->fTokenType == TT::ttQuotedText) {
                name = GetQuotedText(nameToken);
                fWalker->NextExpectType(TT::ttCurlyBracketOpen);
            } else if (nameToken->fTokenType != TT::ttCurlyBracketOpen) {
                fErrors->RaiseUnExpectError(nameToken);
            }
            fWalker->NextCheckEOF();
            if (IsBlockToken(fWalker->Pivot(), TT::ttCurlyBracketClose)) {
                // Unlike an empty block, an empty section is only a warning. The next pass sees
                // the `}` and closes it without a rule run.
                fErrors->RaiseWarning(fWalker->Pivot(), u"Empty subtable");
            }
            // Options hold for one section: those set before it, in the block or in an earlier
            // section, do not reach its rules.
            fLookupOptions = 0;
            aBlock.InSection = true;
            aBlock.SectionName = name;
            break;
        }
        default:
            fErrors->RaiseUnExpectError(token);
        }
    }
    // The filter class is set once at the end, on whichever lookup PrepareLookup settled on. There
    // is none if no rule run was read.
    if (aBlock.Lookup != nullptr) {
        aBlock.Lookup->SetFilterClass(aBlock.FilterClass);
    }
}

// Starts on the `option` keyword and ends behind the semicolon. The setting stays until the next
// section or block resets it.
void TOTLFDParser::ParseOption() {
    fWalker->NextIfType(TT::ttIdentifier);
    const TOTLFDToken* token = fWalker->Pivot();
    if (token->fValue != u"PairPosFormat1") {
        fErrors->RaiseSyntaxError(token, u"\"%s\" is not a known option", {token->fValue});
    }
    fLookupOptions = 2;
    fWalker->NextExpectType(TT::ttSemicolon);
    fWalker->NextCheckEOF();
}

// Called by a rule run before it adds its subtable. The first run of a block finds, makes or
// replaces the lookup; later runs only have their lookup class checked, so all sections end up in
// the same lookup.
void TOTLFDParser::PrepareLookup(TLookupBlock& aBlock, TFeatureSetLookupClass aLookupClass) {
    if (aBlock.Lookup != nullptr) {
        // The address of the Create function identifies the lookup class, so a block that starts
        // with a cursive run cannot go on with a context run.
        if (aBlock.LookupClass != aLookupClass) {
            fErrors->RaiseSyntaxError(aBlock.NameToken, u"Cannot mix different lookup types");
        }
        return;
    }
    const std::u16string& name = aBlock.NameToken->fValue;
    auto addNew = [&]() {
        TAbstractFeatureSetLookup* lookup = fFeatureSet->AddLookup(aLookupClass);
        lookup->SetFlags(aBlock.Flags);
        lookup->SetName(name);
        AttachDeclaration(lookup, aBlock.NameToken);
        return lookup;
    };
    switch (fParseMode) {
    case TParseMode::pmLookup:
        // When a single lookup is parsed, a new one is added without searching for the name, and
        // it is also kept in fLookup and fPendingLookup.
        aBlock.Lookup = addNew();
        fLookup = aBlock.Lookup;
        fPendingLookup = aBlock.Lookup;
        break;
    case TParseMode::pmFeatureSet: {
        TAbstractFeatureSetLookup* found = fFeatureSet->Lookups()->FindByName(name);
        // An unknown name means that nothing has referred to the lookup yet, so it can simply be
        // added.
        if (found == nullptr) {
            aBlock.Lookup = addNew();
            break;
        }
        TCompilerData<TOTLFDToken>* data = EnsureCompilerData(found);
        // The declaration token tells a lookup already declared in this text from one that is
        // merely present or called by a rule. It is set right after the check, so a second block
        // of the same name is caught.
        if (data->fDeclToken != nullptr) {
            fErrors->RaiseSyntaxError(aBlock.NameToken, u"Duplicate declaration of lookup \"%s\"",
                                      {DisplayName(name)});
        }
        data->fDeclToken = aBlock.NameToken;
        found->SetFlags(aBlock.Flags);
        // This is the case of a rule that calls a lookup before its block: ParseContextRules has
        // added a TCompilerLookup under the name, and only now is the real class known.
        if (dynamic_cast<TCompilerLookup*>(found) != nullptr && aLookupClass != &TCompilerLookup::Create) {
            // The placeholder of a reference gives way to a lookup of the block's class, which takes
            // its record, its place in the lookup list and every reference to it.
            TAbstractFeatureSetLookup* lookup = fFeatureSet->AddLookup(aLookupClass);
            lookup->SetName(name);
            lookup->SetFlags(aBlock.Flags);
            ReplacePlaceholder(found, lookup);
            aBlock.Lookup = lookup;
        } else if (dynamic_cast<TCompilerLookup*>(found) == nullptr &&
                   !IsOfLookupClass(fFeatureSet, found, aLookupClass)) {
            // A lookup that is no placeholder can be filled only by rules of exactly its own
            // class.
            fErrors->RaiseSyntaxError(aBlock.NameToken, u"Cannot mix different lookup types");
        } else {
            aBlock.Lookup = found;
        }
        break;
    }
    default:
        fErrors->RaiseInternalError(u"Unknown parsemode");
    }
    // Set once the lookup is settled, as the value that later runs of the block are compared with.
    aBlock.LookupClass = aLookupClass;
}

} // namespace qm
