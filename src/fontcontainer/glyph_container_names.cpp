// The glyph's script and the names derived from its code points, name and composite members.
#include "fontcontainer/glyph_container.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_name_generation.h"
#include "fontdata/names/glyph_names_of_characters.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "fontdata/unicode/global_font_data.h"
#include "fontdata/unicode/script_tags.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/shaping/unicode_scripts.h"
#include "outline/component_walk.h"
#include "outline/composite_member.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "rtl/strings.h"

#include <algorithm>

namespace qm {

namespace {

// The script code that stands for a glyph whose script nothing determines.
constexpr int32_t kUndeterminedGlyphScript = 4;
// GetScriptEnum's cache while it is being computed: a name that leads back to the glyph adds nothing.
constexpr int32_t kScriptBeingComputed = -1;

// Returns 0 when there is no script to report: for an unmapped glyph's negative code point,
// without a script table, or outside its blocks.
int32_t ScriptOfCodePoint(int32_t aCodePoint) {
    if (aCodePoint < 0 || GlobalUnicodeScripts == nullptr) {
        return 0;
    }
    const TUnicodeScript* block = GlobalUnicodeScripts->GetScriptBlock(aCodePoint);
    return block != nullptr ? static_cast<int32_t>(block->Script.Signature) : 0;
}

} // namespace

// Takes the script from the preferred code point and, failing that, merges the scripts of the
// glyphs that the parts of the name refer to. The result is kept in fScriptEnum until the code
// points or the name change. Those glyphs are asked through this same method, so the search can
// pass through several glyphs.
int32_t TGlyphContainer::GetScriptEnum() {
    if (fScriptEnum == kScriptBeingComputed) {
        return 0;
    }
    if (fScriptEnum != 0 && !fCodepoints.Changed() && !fNameChanged) {
        return fScriptEnum;
    }
    // The preferred code point sorts the code points, which the list reports as a change.
    const int32_t cp = PreferredCodePoint();
    fCodepoints.ResetChanges();
    fNameChanged = false;
    // Has to be set before the name is followed: if a part leads back here, the inner call returns
    // 0 instead of recursing without end.
    fScriptEnum = kScriptBeingComputed;
    uint32_t script = static_cast<uint32_t>(ScriptOfCodePoint(cp));
    if (script == 0) {
        const TComplexGlyphName parsed(fName);
        for (int32_t i = 0; i < parsed.Ligatures().Count(); ++i) {
            // A part that matches no glyph in the font enters the merge as undetermined.
            uint32_t part = kUndeterminedGlyphScript;
            TGlyphContainer* glyph = nullptr;
            if (fFontContainer != nullptr &&
                (fFontContainer->GlyphByName(parsed.LigatureWithoutSuffix(i), glyph) ||
                 fFontContainer->GlyphByName(parsed.Ligatures()[i], glyph))) {
                part = static_cast<uint32_t>(glyph->GetScriptEnum());
            }
            script = MergeScriptCodes(script, part);
        }
    }
    // 0 is never stored, because in the cache it means that nothing has been computed yet.
    fScriptEnum = script == 0 ? kUndeterminedGlyphScript : static_cast<int32_t>(script);
    return fScriptEnum;
}

// Accepts the script of the code point itself first, then the ranges that a script may use besides
// its own. U+0301 is accepted for "grek" through 0x0300 to 0x036F, whatever script its block has.
// An unmapped glyph fits no script here.
bool TGlyphContainer::UsedWithScript(uint32_t aScript) {
    const int32_t cp = PreferredCodePoint();
    if (cp < 0) {
        return false;
    }
    if (static_cast<uint32_t>(ScriptOfCodePoint(cp)) == aScript) {
        return true;
    }
    struct TScriptRange {
        uint32_t Script;
        int32_t First;
        int32_t Last;
    };
    // Both ends of a range are included. A script can have several rows, so a row that does not
    // fit must not end the search.
    static constexpr TScriptRange kBorrowedRanges[] = {
        {ScriptTag("grek"), 0x0300, 0x036F}, {ScriptTag("grek"), 0x1AB0, 0x1AFF},
        {ScriptTag("cyrl"), 0x0300, 0x036F}, {ScriptTag("cyrl"), 0x1AB0, 0x1AFF},
        {ScriptTag("latn"), 0x0300, 0x036F}, {ScriptTag("latn"), 0x1AB0, 0x1AFF},
        {ScriptTag("cyrl"), 0x0400, 0x052F}, {ScriptTag("hebr"), 0x0590, 0x05FF},
        {ScriptTag("arab"), 0x0600, 0x06FF}, {ScriptTag("syrc"), 0x0700, 0x074F},
        {ScriptTag("thaa"), 0x0780, 0x07BF}, {ScriptTag("nko "), 0x07C0, 0x07FF},
        {ScriptTag("samr"), 0x0800, 0x083F},
    };
    for (const TScriptRange& range : kBorrowedRanges) {
        if (range.Script == aScript && cp >= range.First && cp <= range.Last) {
            return true;
        }
    }
    return false;
}

// A mapped glyph is judged by the character entries of its code points, and one entry that reports
// missing outlines is enough. An unmapped glyph is judged by the code point its name suggests.
bool TGlyphContainer::MissingOutlines() {
    if (IsMapped()) {
        if (fFontContainer == nullptr) {
            return false;
        }
        TCharacterList* characters = fFontContainer->Characters();
        fCodepoints.Sort();
        for (int32_t cp : fCodepoints) {
            int32_t index = 0;
            // Code points without an entry in the character list are passed over.
            if (characters->Find(cp, index) && characters->Items(index)->MissingOutlines()) {
                return true;
            }
        }
        return false;
    }
    TGlyphNameBaseSuffix parts;
    parts.FromGlyphName(fName);
    // The code point stays in fFallbackCodePoint after the call, whatever the answer is.
    fFallbackCodePoint = GlyphNameToCodePoint(parts.Base);
    return fFallbackCodePoint > 0 && !IsInvisibleCodePoint(fFallbackCodePoint);
}

// Unlike MissingOutlines, this has no fallback to the name: an unmapped glyph is never incomplete.
bool TGlyphContainer::IsIncomplete() {
    if (!IsMapped() || fFontContainer == nullptr) {
        return false;
    }
    TCharacterList* characters = fFontContainer->Characters();
    for (int32_t cp : fCodepoints) {
        int32_t index = 0;
        if (characters->Find(cp, index) && characters->Items(index)->IsIncomplete()) {
            return true;
        }
    }
    return false;
}

// ---- release names

namespace {

// The parts a glyph-name list of TComplexGlyphName holds, as views into aText, handed to aPart in order:
// the text ends at a NUL; blanks (up to U+0020) separate parts too and are dropped; a trailing delimiter
// gives an empty last part. The release names of every unmapped glyph are made this way, without the
// lists' copies.
template <class F> void ForEachNamePart(std::u16string_view aText, char16_t aDelimiter, const F& aPart) {
    // Without a NUL, find gives npos, which min turns into the full length. With the delimiter
    // "_", the text "a__b" gives "a", an empty part and "b", while "a_" gives "a" and an empty
    // part.
    aText = aText.substr(0, std::min(aText.find(u'\0'), aText.size()));
    const size_t n = aText.size();
    size_t p = 0;
    auto skipBlanks = [&] {
        while (p < n && aText[p] <= u' ') {
            ++p;
        }
    };
    skipBlanks();
    while (p < n) {
        const size_t start = p;
        while (p < n && aText[p] != aDelimiter && aText[p] > u' ') {
            ++p;
        }
        aPart(aText.substr(start, p - start));
        skipBlanks();
        if (p < n && aText[p] == aDelimiter) {
            // The loop ends once the text is used up, so the empty part after a final delimiter
            // has to be handed over here.
            if (p + 1 == n) {
                aPart(std::u16string_view());
            }
            ++p;
            skipBlanks();
        }
    }
}

} // namespace

// Returns -1 without a font or without another glyph of that name, so that callers can go on to
// other sources. The glyph itself must not answer, or its own name would be explained by itself.
int32_t TGlyphContainer::CodePointOfOtherGlyphNamed(std::u16string_view aName) {
    if (fFontContainer == nullptr) {
        return -1;
    }
    TGlyphContainer* glyph = nullptr;
    if (!fFontContainer->GlyphByNameView(aName, this, glyph)) {
        return -1;
    }
    if (glyph == this) {
        // Only a fast lookup period's snapshot answers with the glyph itself.
        glyph = fFontContainer->SecondGlyphNamed(TrimView(aName));
    }
    return glyph != nullptr ? glyph->PreferredCodePoint() : -1;
}

// Rebuilds the name part by part from code points and expects aResult to be empty on entry. It
// stays empty when a part has no usable code point, which sends ReleaseName to its next rule.
void TGlyphContainer::LigatureReleaseName(std::u16string& aResult) {
    // The cuts of TComplexGlyphName: trimmed, nothing for a leading "_", the suffixes after the first
    // ".", the script after the first "-" before it.
    std::u16string_view rest = TrimView(fName);
    if (!rest.empty() && rest[0] == u'_') {
        return;
    }
    std::u16string_view suffixes;
    bool hasSuffixes = false;
    if (const size_t dot = rest.find(u'.'); dot != std::u16string_view::npos) {
        suffixes = rest.substr(dot + 1);
        rest = rest.substr(0, dot);
        // Only tells whether there is a part at all: a name that ends in its first "." has none,
        // and gets no suffix.
        ForEachNamePart(suffixes, u'.', [&hasSuffixes](std::u16string_view) { hasSuffixes = true; });
    }
    std::u16string_view script;
    if (const size_t dash = rest.find(u'-'); dash != std::u16string_view::npos) {
        script = rest.substr(dash + 1);
        rest = rest.substr(0, dash);
    }
    bool inUniRun = false;
    bool failed = false;
    std::u16string withScript;
    auto join = [&aResult] {
        if (!aResult.empty()) {
            aResult += u'_';
        }
    };
    ForEachNamePart(rest, u'_', [&](std::u16string_view aLigature) {
        if (failed) {
            return;
        }
        std::u16string_view named = aLigature;
        // The script belongs to every part: "ka_ssa-deva" is looked up as "ka-deva" and
        // "ssa-deva".
        if (!script.empty()) {
            withScript.assign(aLigature);
            withScript += u'-';
            withScript += script;
            named = withScript;
        }
        // A glyph of the font takes precedence over what the name alone suggests. The part without
        // its script is tried last.
        int32_t cp = CodePointOfOtherGlyphNamed(named);
        if (cp < 0) {
            cp = GlyphNameToCodePoint(named);
        }
        if (cp < 0) {
            cp = GlyphNameToCodePoint(aLigature);
        }
        if (!IsUnicodeScalarValue(cp) || IsPrivateUseCodePoint(cp)) {
            // One unusable part spoils the whole name, since leaving it out would describe a
            // different ligature. The walk cannot be stopped from here, so the flag makes the
            // remaining calls return at once.
            failed = true;
            return;
        }
        const std::u16string_view listed = GlyphNameOfCodePointView(cp);
        // Listed names of up to five characters are used as they are; longer ones give way to the
        // hexadecimal form.
        if (!listed.empty() && listed.size() < 6) {
            join();
            aResult += listed;
            inUniRun = false;
        } else if (cp > 0xFFFF) {
            // A "uni" run consists of four-digit groups, so a code point above 0xFFFF needs a "u"
            // part of its own and ends the run.
            join();
            aResult += u'u';
            AppendCodePointHex(aResult, cp);
            inUniRun = false;
        } else {
            // Neighbouring parts share one prefix: U+0431 followed by U+0432, both without a short
            // listed name, gives "uni04310432".
            if (!inUniRun) {
                join();
                aResult += u"uni";
            }
            AppendCodePointHex(aResult, cp);
            inUniRun = true;
        }
    });
    if (failed) {
        aResult.clear();
        return;
    }
    if (!aResult.empty() && hasSuffixes) {
        ForEachNamePart(suffixes, u'.', [&aResult](std::u16string_view aSuffix) {
            aResult += u'.';
            aResult += aSuffix;
        });
    }
}

// Builds two candidates side by side, one "u" part per member joined by "_" and one joint "uni"
// form, and chooses at the end. Members without a glyph are not counted; if none has one, the
// result is empty.
std::u16string TGlyphContainer::CompositeReleaseName() {
    TOutlineBase* outline = MainOutline();
    if (outline == nullptr || !outline->HasComposites()) {
        return {};
    }
    std::u16string parts;
    std::u16string uniForm = u"uni";
    bool uniAllowed = true;
    int32_t members = 0;
    for (TCompositeMember* member : outline->Elements().OutlineComponents()) {
        TGlyphContainer* glyph = member->fGlyph;
        if (glyph == nullptr) {
            continue;
        }
        ++members;
        std::u16string part;
        const int32_t cp = glyph->PreferredCodePoint();
        if (!IsUnicodeScalarValue(cp) || IsPrivateUseCodePoint(cp)) {
            uniAllowed = false;
            // Such a member supplies its own release name, which can lead back into this method
            // for nested composites. The walk is held during that call, and if it cannot be
            // entered the part stays empty.
            TComponentWalk walk(glyph);
            if (walk.Entered()) {
                TGlyphNameAndSuffix cut;
                cut.FromGlyphName(glyph->ReleaseName());
                part = cut.Name;
            }
        } else {
            part = u"u" + CodePointHex(cp);
            if (cp > 0xFFFF) {
                uniAllowed = false;
            } else {
                uniForm += CodePointHex(cp);
            }
        }
        if (!parts.empty()) {
            parts += u'_';
        }
        parts += part;
    }
    // For U+0041 and U+0301 the candidates are "u0041_u0301" and "uni00410301", both 11 characters
    // long, and the tie goes to the "uni" form. A single member takes the other form and gets
    // ".alt", as in "u0041.alt", which sets it apart from the member itself.
    std::u16string result = members >= 2 && uniAllowed && uniForm.size() <= parts.size() ? uniForm : parts;
    if (members == 1) {
        result += u".alt";
    }
    return result;
}

std::u16string TGlyphContainer::ReleaseName() {
    std::u16string result;
    ReleaseName(result);
    return result;
}

// Tries the rules in order until one leaves a name: code point, ligature parts, composite members,
// and finally the glyph's own name made valid. A mapped glyph whose code point is for private use
// skips the ligature rule and goes on with its members.
void TGlyphContainer::ReleaseName(std::u16string& aResult) {
    aResult.clear();
    if (IsMapped()) {
        const int32_t cp = PreferredCodePoint();
        if (cp == 0) {
            aResult = u".null";
            return;
        }
        if (cp == 13) {
            aResult = u"nonmarkingreturn";
            return;
        }
        if (IsUnicodeScalarValue(cp) && !IsPrivateUseCodePoint(cp)) {
            const std::u16string_view listed = GlyphNameOfCodePointView(cp);
            if (!listed.empty()) {
                aResult = listed;
            } else {
                // Without a listed name, U+1F600 becomes "u1F600", while a code point up to 0xFFFF
                // gets the "uni" prefix.
                aResult = cp > 0xFFFF ? u"u" : u"uni";
                AppendCodePointHex(aResult, cp);
            }
            return;
        }
    } else {
        LigatureReleaseName(aResult);
        // A name the generation made too long for a glyph name gives way to the next rule.
        if (aResult.size() > kMaxGlyphNameLength) {
            aResult.clear();
        }
    }
    if (aResult.empty()) {
        aResult = CompositeReleaseName();
        // A composite name has to be shorter than the present one to replace it: for a glyph
        // called "Aacute", "uni00410301" is dropped at 11 characters against 6. A glyph without a
        // name takes whatever fits the length limit.
        if (aResult.size() > kMaxGlyphNameLength || (!fName.empty() && aResult.size() >= fName.size())) {
            aResult.clear();
        }
    }
    if (aResult.empty()) {
        aResult = MakeValidGlyphName(fName);
    }
}

} // namespace qm
