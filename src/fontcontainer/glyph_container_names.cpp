// The glyph's script and the names derived from its code points, name and composite members.
#include "fontcontainer/glyph_container.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_name_generation.h"
#include "fontdata/code_points_and_encodings.h"
#include "fontdata/global_font_data.h"
#include "fontdata/glyph_names_of_characters.h"
#include "fontdata/script_tags.h"
#include "fontdata/unicode_names.h"
#include "layout/shaping/unicode_scripts.h"
#include "outline/component_walk.h"
#include "outline/composite_member.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "rtl/strings.h"

namespace qm {

namespace {

// The script code that stands for a glyph whose script nothing determines.
constexpr int32_t kUndeterminedGlyphScript = 4;
// GetScriptEnum's cache while it is being computed: a name that leads back to the glyph adds nothing.
constexpr int32_t kScriptBeingComputed = -1;

int32_t ScriptOfCodePoint(int32_t aCodePoint) {
    if (aCodePoint < 0 || GlobalUnicodeScripts == nullptr) {
        return 0;
    }
    const TUnicodeScript* block = GlobalUnicodeScripts->GetScriptBlock(aCodePoint);
    return block != nullptr ? static_cast<int32_t>(block->Script.Signature) : 0;
}

} // namespace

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
    fScriptEnum = kScriptBeingComputed;
    uint32_t script = static_cast<uint32_t>(ScriptOfCodePoint(cp));
    if (script == 0) {
        const TComplexGlyphName parsed(fName);
        for (int32_t i = 0; i < parsed.Ligatures().Count(); ++i) {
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
    fScriptEnum = script == 0 ? kUndeterminedGlyphScript : static_cast<int32_t>(script);
    return fScriptEnum;
}

bool TGlyphContainer::MissingOutlines() {
    if (IsMapped()) {
        if (fFontContainer == nullptr) {
            return false;
        }
        TCharacterList* characters = fFontContainer->Characters();
        fCodepoints.Sort();
        for (int32_t cp : fCodepoints) {
            int32_t index = 0;
            if (characters->Find(cp, index) && characters->Items(index)->MissingOutlines()) {
                return true;
            }
        }
        return false;
    }
    TGlyphNameBaseSuffix parts;
    parts.FromGlyphName(fName);
    fFallbackCodePoint = GlyphNameToCodePoint(parts.Base);
    return fFallbackCodePoint > 0 && !IsInvisibleCodePoint(fFallbackCodePoint);
}

// ---- release names

int32_t TGlyphContainer::CodePointOfOtherGlyphNamed(const std::u16string& aName) {
    if (fFontContainer == nullptr) {
        return -1;
    }
    TGlyphContainer* glyph = nullptr;
    if (!fFontContainer->GlyphByNameEx(aName, this, glyph)) {
        return -1;
    }
    if (glyph == this) {
        // Only a fast lookup period's snapshot answers with the glyph itself.
        glyph = fFontContainer->SecondGlyphNamed(Trim(aName));
    }
    return glyph != nullptr ? glyph->PreferredCodePoint() : -1;
}

std::u16string TGlyphContainer::LigatureReleaseName() {
    const TComplexGlyphName parsed(fName);
    std::u16string result;
    bool inUniRun = false;
    auto join = [&result] {
        if (!result.empty()) {
            result += u'_';
        }
    };
    for (int32_t i = 0; i < parsed.Ligatures().Count(); ++i) {
        const std::u16string withScript = parsed.LigatureWithoutSuffix(i);
        int32_t cp = CodePointOfOtherGlyphNamed(withScript);
        if (cp < 0) {
            cp = GlyphNameToCodePoint(withScript);
        }
        if (cp < 0) {
            cp = GlyphNameToCodePoint(parsed.Ligatures()[i]);
        }
        if (!IsUnicodeScalarValue(cp) || IsPrivateUseCodePoint(cp)) {
            return {};
        }
        const std::u16string listed = GetGlyphNameOfCodePoint(cp);
        if (!listed.empty() && listed.size() < 6) {
            join();
            result += listed;
            inUniRun = false;
        } else if (cp > 0xFFFF) {
            join();
            result += u"u" + CodePointHex(cp);
            inUniRun = false;
        } else {
            if (!inUniRun) {
                join();
                result += u"uni";
            }
            result += CodePointHex(cp);
            inUniRun = true;
        }
    }
    if (!result.empty() && parsed.SuffixList().Count() > 0) {
        result += u"." + parsed.Suffixes();
    }
    return result;
}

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
    std::u16string result = members >= 2 && uniAllowed && uniForm.size() <= parts.size() ? uniForm : parts;
    if (members == 1) {
        result += u".alt";
    }
    return result;
}

std::u16string TGlyphContainer::ReleaseName() {
    std::u16string result;
    if (IsMapped()) {
        const int32_t cp = PreferredCodePoint();
        if (cp == 0) {
            return u".null";
        }
        if (cp == 13) {
            return u"nonmarkingreturn";
        }
        if (IsUnicodeScalarValue(cp) && !IsPrivateUseCodePoint(cp)) {
            result = GetGlyphNameOfCodePoint(cp);
            if (result.empty()) {
                result = cp > 0xFFFF ? u"u" : u"uni";
                AppendCodePointHex(result, cp);
            }
            return result;
        }
    } else {
        result = LigatureReleaseName();
        // A name the generation made too long for a glyph name gives way to the next rule.
        if (result.size() > kMaxGlyphNameLength) {
            result.clear();
        }
    }
    if (result.empty()) {
        result = CompositeReleaseName();
        if (result.size() > kMaxGlyphNameLength || (!fName.empty() && result.size() >= fName.size())) {
            result.clear();
        }
    }
    if (result.empty()) {
        result = MakeValidGlyphName(fName);
    }
    return result;
}

} // namespace qm
