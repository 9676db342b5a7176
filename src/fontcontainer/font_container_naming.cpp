// The font container's side of the font's naming records: which list holds which name ID, the family,
// style, full, PostScript, unique and version names computed automatically, placeholders in name texts
// expanded, and repairs of the family and style names.
#include "fontcontainer/font_container.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/integer_list.h"
#include "foundation/system_utils.h"
#include "rtl/datetime.h"
#include "rtl/format.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <string_view>

namespace qm {

namespace {

// The language that gets the complete set of computed names. AutoCalcNaming writes the PostScript
// name, unique ID and version string for this language alone; the others get family, style and
// full names.
constexpr int32_t kEnglishUS = kDefaultNameLanguage;

// Tells whether aText begins with aPattern; characters behind the pattern's length are ignored.
// aText must be at least as long as aPattern, which ReplacePlaceholder ensures through its loop
// condition. Only a to z are folded, so accented letters must match exactly.
bool SameAsciiIgnoringCase(std::u16string_view aText, std::u16string_view aPattern) {
    for (size_t i = 0; i < aPattern.size(); ++i) {
        char16_t a = aText[i];
        char16_t b = aPattern[i];
        if (a >= u'a' && a <= u'z') {
            a = static_cast<char16_t>(a - 32);
        }
        if (b >= u'a' && b <= u'z') {
            b = static_cast<char16_t>(b - 32);
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

// Every occurrence of the placeholder, found without regard to case; the search goes on behind each
// inserted text, so a value is never searched for the same placeholder again.
void ReplacePlaceholder(std::u16string& aText, std::u16string_view aPlaceholder, std::u16string_view aValue) {
    size_t at = 0;
    // The sum stays on the left because the sizes are unsigned: subtracting a long placeholder
    // from a shorter text would wrap round to a huge bound. The text's size is read anew on each
    // turn, since a replacement changes it.
    while (at + aPlaceholder.size() <= aText.size()) {
        if (SameAsciiIgnoringCase(std::u16string_view(aText).substr(at), aPlaceholder)) {
            aText.replace(at, aPlaceholder.size(), aValue);
            // With "2024" for "<Year>" at position 0, the search goes on at 4. An empty value
            // leaves the position where it is, but the text has become shorter, so the loop still
            // ends.
            at += aValue.size();
        } else {
            ++at;
        }
    }
}

// Latin-1 printable characters and the Latin Extended blocks up to U+024F: the styles whose words
// "Bold" and "Italic" can be told apart.
bool IsLatinStyle(std::u16string_view aStyle) {
    // One character outside the ranges rejects the whole style. An empty style passes.
    for (char16_t c : aStyle) {
        if (!((c >= 32 && c <= 126) || (c >= 192 && c <= 591))) {
            return false;
        }
    }
    return true;
}

void SplitStyle(std::u16string_view aStyle, bool aBold, std::u16string& aRemainder,
                std::u16string& aSubfamily) {
    SplitStyleFromFontName(aStyle, aBold, aRemainder, aSubfamily);
}

// An empty text removes the language's record instead of storing a blank one, so a name that can
// no longer be computed does not leave its old value behind.
void SetOrDelete(TSingleNameList& aList, int32_t aLanguage, const std::u16string& aText) {
    if (aText.empty()) {
        aList.DeleteName(aLanguage);
    } else {
        aList.ForceName(aLanguage, aText);
    }
}

// "Version 1.002;March 7, 2024;" and the application's name, version and "64-bit".
std::u16string VersionString(const TGlobalMetrics& aMetrics, const std::u16string& aVersionText) {
    uint16_t year = 0;
    uint16_t month = 1;
    uint16_t day = 1;
    // The stored time is turned into local time before it is split, so the printed day is the
    // local calendar day, which near midnight can differ from the UTC day.
    DecodeDate(UniversalToLocal(LongDateTimeToDateTime(aMetrics.fModified)), year, month, day);
    // Built once, on the first call, and shared by later ones. The month table counts from 0 while
    // DecodeDate counts from 1, so March (3) reads element 2.
    static const TFormatSettings kEnglish;
    std::u16string text =
        Format(u"Version %s;%s %d, %d", {aVersionText, kEnglish.LongMonthNames[month - 1u],
                                         static_cast<int32_t>(day), static_cast<int32_t>(year)});
    text += u";";
    text += TSystemUtils::AppName();
    text += u" ";
    text += TSystemUtils::AppVersion();
    text += u" ";
    text += u"64-bit";
    return text;
}

} // namespace

// Returns a pointer into the font's own data, so edits through it change the font and the caller
// must not free it. Names shared by the whole font come from the global metrics, those of a single
// style from the default instance. Null means that no list belongs to the ID, and callers have to
// test for it.
TSingleNameList* TFontContainer::GetSingleNameListByNameID(int32_t aNameID) {
    TGlobalMetrics& g = *fGlobalMetrics;
    // Dereferenced before the ID is looked at, so a default instance is needed even for font-wide
    // IDs such as 0.
    TVarInstance& i = *GetDefaultVarInstance();
    switch (aNameID) {
    case 0:
        return &g.NameCopyright();
    case 1:
        return &i.fNameFontFamily;
    case 2:
        return &i.fNameFontSubfamily;
    case 3:
        return &i.fNameUniqueFontID;
    case 4:
        return &i.fNameFullFontName;
    case 5:
        return &i.fNameVersion;
    case 6:
        return &i.fNamePostScript;
    case 7:
        return &g.NameTrademark();
    case 8:
        return &g.NameVendor();
    case 9:
        return &g.NameDesigner();
    case 10:
        return &g.NameDescription();
    case 11:
        return &g.NameVendorURL();
    case 12:
        return &g.NameDesignerURL();
    case 13:
        return &g.NameLicense();
    case 14:
        return &g.NameLicenseURL();
    // IDs 16 and 17 lead to the font's main family list and the instance's style name, not to
    // fNameTypographicFamily and fNameTypographicSubfamily, which cannot be reached through this
    // lookup.
    case 16:
        return &g.FontName();
    case 17:
        return &i.fStyleName;
    case 18:
        return &i.fNameCompatibleFull;
    case 19:
        return &g.NameSample();
    case 20:
        return &i.fNamePostScriptCIDFindfontName;
    case 21:
        return &i.fNameWWSFamily;
    case 22:
        return &i.fNameWWSSubfamily;
    case 23:
        return &g.NamePaletteBackgroundLight();
    case 24:
        return &g.NamePaletteBackgroundDark();
    case 25:
        return &g.NameVarPostScriptPrefix();
    // ID 15 and everything outside 0 to 25 end up here.
    default:
        return nullptr;
    }
}

// An ID without a list is ignored silently. The content is stored as given, placeholders included;
// they are expanded only by GetSingleNameOutput.
void TFontContainer::ForceNamingRecord(int32_t aLanguageID, int32_t aNameID, const std::u16string& aContent) {
    if (TSingleNameList* list = GetSingleNameListByNameID(aNameID)) {
        list->ForceName(aLanguageID, aContent);
    }
}

// Works from the family and style lists in stages: settle those two, fill or clear the derived
// lists, collect the languages, then write the names language by language. aFamilyNames recomputes
// the family and subfamily records, aExtendedNames the PostScript, full, unique and version names.
// Without a flag, the names of its group are mostly only filled in where they are missing.
// aAsVariable matters only when aFamilyNames is off.
void TFontContainer::AutoCalcNaming(bool aAsVariable, bool aFamilyNames, bool aExtendedNames) {
    TGlobalMetrics& g = *fGlobalMetrics;
    TVarInstance& instance = *GetDefaultVarInstance();
    TSingleNameList& family = g.FontName();
    TSingleNameList& style = instance.fStyleName;
    if (family.DefaultName().empty()) {
        family.SetDefaultName(u"Font");
    }
    // Copied before the lists are cleared further down, because the language loop compares these
    // old names with the new ones and may put them back.
    const std::u16string rememberedFull = instance.fNameFullFontName.DefaultName();
    const std::u16string rememberedPostScript = instance.fNamePostScript.DefaultName();

    // The derived lists are emptied so that old values cannot mix with the recomputed ones. When
    // the family names are to be kept, a static font instead takes its family and style from the
    // typographic names, provided both have a default; a half-filled pair is not used.
    if (aFamilyNames) {
        instance.fNameTypographicFamily.Clear();
        instance.fNameTypographicSubfamily.Clear();
        instance.fNameFontFamily.Clear();
        instance.fNameFontSubfamily.Clear();
    } else if (!aAsVariable && !instance.fNameTypographicFamily.DefaultName().empty() &&
               !instance.fNameTypographicSubfamily.DefaultName().empty()) {
        family.Assign(instance.fNameTypographicFamily);
        style.Assign(instance.fNameTypographicSubfamily);
    }
    // Blank entries go first, so that the Count() == 0 tests below treat a list that held nothing
    // else as empty.
    for (TSingleNameList* list :
         {&family, &style, &instance.fNameFontFamily, &instance.fNameFontSubfamily,
          &instance.fNameTypographicFamily, &instance.fNameTypographicSubfamily, &instance.fNamePostScript,
          &instance.fNameFullFontName, &instance.fNameUniqueFontID, &instance.fNameVersion}) {
        list->ClearEmpty();
    }
    if (aFamilyNames) {
        // Trimming also catches a default name made of spaces alone, which the plain empty test at
        // the top lets through.
        if (Trim(family.DefaultName()).empty()) {
            family.SetDefaultName(u"Font");
        }
        if (Trim(style.DefaultName()).empty()) {
            style.SetDefaultName(u"Regular");
        }
    }
    // After the clearing for aFamilyNames this copies every language of the family; otherwise it
    // only fills a list that had nothing. The language loop may delete these copies again.
    if (instance.fNameTypographicFamily.Count() == 0) {
        instance.fNameTypographicFamily.Assign(family);
    }
    if (instance.fNameTypographicSubfamily.Count() == 0) {
        instance.fNameTypographicSubfamily.Assign(style);
    }

    const std::u16string versionText = g.fFontRevision.ToFontVersionString();
    const std::u16string versionString = VersionString(g, versionText);
    // The remembered names are already saved at this point, and the language loop fills these four
    // lists again.
    if (aExtendedNames) {
        instance.fNamePostScript.Clear();
        instance.fNameFullFontName.Clear();
        instance.fNameUniqueFontID.Clear();
        instance.fNameVersion.Clear();
    }

    // The languages are gathered up front because the loop below adds and deletes records in these
    // same lists. A language found in just one of the six lists is still handled.
    TIntegerList languages;
    for (const TSingleNameList* list :
         {&family, &style, &instance.fNameTypographicFamily, &instance.fNameTypographicSubfamily,
          &instance.fNameFontFamily, &instance.fNameFontSubfamily}) {
        list->CollectLanguages(languages);
    }

    const std::u16string defaultFamily = Trim(family.DefaultName());
    const std::u16string defaultStyle = Trim(style.DefaultName());
    // Only gaps are filled here: family "Foo" with style "Bold" gives the full name "Foo Bold" and
    // the unique ID "Foo Bold:Version 1.002". Existing names stay, and a missing PostScript or
    // version name is not added.
    if (!aExtendedNames) {
        const std::u16string baseFullName = defaultFamily + u" " + defaultStyle;
        if (instance.fNameFullFontName.DefaultName().empty()) {
            instance.fNameFullFontName.SetDefaultName(baseFullName);
        }
        if (instance.fNameUniqueFontID.DefaultName().empty()) {
            instance.fNameUniqueFontID.SetDefaultName(baseFullName + u":Version " + versionText);
        }
    }

    // Only a weight of exactly 700 counts as bold when styles are split; 600 or 800 does not.
    const bool bold = instance.fWeightClass == 700;
    std::u16string remainder;
    std::u16string subfamily;
    SplitStyle(defaultStyle, bold, remainder, subfamily);
    // True when the default style needs no extra words in the family name. If "Bold" splits into
    // an empty remainder and "Bold", "Foo " trims back to "Foo" and the test holds; if "Light
    // Italic" splits into "Light" and "Italic", "Foo Light" differs from "Foo" and it fails. The
    // answer comes from the default names but applies to every language in the loop.
    const bool ribbi = Trim(defaultFamily + u" " + remainder) == defaultFamily && subfamily == defaultStyle;

    for (int32_t n = 0; n < languages.Count(); ++n) {
        const int32_t language = languages.Items(n);
        std::u16string f = Trim(family.NameByLanguage(language));
        const std::u16string s = Trim(style.NameByLanguage(language));
        if (aFamilyNames) {
            std::u16string styleRemainder;
            std::u16string styleSubfamily = s;
            // A style in another script is not split: it stays whole as the subfamily and adds
            // nothing to the family. The default language is always split.
            if (language == kEnglishUS || IsLatinStyle(s)) {
                SplitStyle(s, bold, styleRemainder, styleSubfamily);
            }
            // With family "Foo" and a style split into "Light" and "Italic", the legacy family
            // becomes "Foo Light" and the subfamily "Italic". Without a family in this language
            // the result stays empty, so the record is deleted instead of holding the style words
            // alone.
            const std::u16string legacyFamily =
                f.empty() ? std::u16string() : Trim(f + u" " + styleRemainder);
            // When the legacy pair already says everything, typographic records would only repeat
            // it, so they are removed.
            if (ribbi) {
                instance.fNameTypographicFamily.DeleteName(language);
                instance.fNameTypographicSubfamily.DeleteName(language);
            } else {
                if (!f.empty()) {
                    instance.fNameTypographicFamily.ForceName(language, f);
                }
                if (!s.empty()) {
                    instance.fNameTypographicSubfamily.ForceName(language, s);
                }
            }
            SetOrDelete(instance.fNameFontFamily, language, legacyFamily);
            SetOrDelete(instance.fNameFontSubfamily, language, styleSubfamily);
        } else {
            // The first turn copies the whole list with all its languages, so later turns find it
            // filled.
            if (instance.fNameFontFamily.Count() == 0) {
                instance.fNameFontFamily.Assign(family);
            }
            if (instance.fNameFontSubfamily.Count() == 0) {
                instance.fNameFontSubfamily.Assign(style);
            }
        }
        if (!aExtendedNames) {
            continue;
        }
        // The fallback comes after the family records are written, so the default family is used
        // for the full name but never stored as a translation.
        if (f.empty()) {
            f = defaultFamily;
        }
        // A regular font may have been named by its family alone. Such a name is kept: with family
        // "Foo", an old full name "Foo" is not turned into "Foo Regular". Any other old name, or
        // any other style, gives way to the computed one.
        const bool keepsRemembered = s == u"Regular";
        if (language == kEnglishUS) {
            const std::u16string familyOnly = MakePostScriptFontName(f, u"");
            instance.fNamePostScript.SetDefaultName(rememberedPostScript != familyOnly || !keepsRemembered
                                                        ? MakePostScriptFontName(f, s)
                                                        : rememberedPostScript);
        } else {
            instance.fNamePostScript.DeleteName(language);
        }
        const std::u16string fullName = f + u" " + s;
        // Other languages get a translated full name and nothing more, so the unique ID and
        // version exist once per font.
        if (language != kEnglishUS) {
            instance.fNameFullFontName.ForceName(language, fullName);
            instance.fNameUniqueFontID.DeleteName(language);
            continue;
        }
        instance.fNameFullFontName.SetDefaultName(rememberedFull != f || !keepsRemembered ? fullName
                                                                                          : rememberedFull);
        // Reads the full name back, so it must follow the line that sets it: a kept "Foo" gives
        // "Foo:Version 1.002".
        instance.fNameUniqueFontID.SetDefaultName(instance.fNameFullFontName.DefaultName() + u":Version " +
                                                  versionText);
        instance.fNameVersion.SetDefaultName(versionString);
    }
}

std::u16string TFontContainer::GetSingleNameOutput(TVarInstance* aVarInstance,
                                                   const TSingleName& aSingleName) {
    const TGlobalMetrics& g = *fGlobalMetrics;
    const int32_t language = aSingleName.Language;
    std::u16string text = aSingleName.Value;
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    // The year is that of the moment of the call, not of the font's modification date.
    DecodeDate(Now(), year, month, day);
    ReplacePlaceholder(text, u"<Year>", IntToStr(year));
    ReplacePlaceholder(text, u"<Family>", g.FontName().DefaultName());
    ReplacePlaceholder(text, u"<Copyright>", g.NameCopyright().DefaultName());
    ReplacePlaceholder(text, u"<Trademark>", g.NameTrademark().DefaultName());
    ReplacePlaceholder(text, u"<License Agreement>", g.NameLicense().DefaultName());
    ReplacePlaceholder(text, u"<License Agreement URL>", g.NameLicenseURL().DefaultName());
    ReplacePlaceholder(text, u"<Vendor>", g.NameVendor().DefaultName());
    ReplacePlaceholder(text, u"<Vendor URL>", g.NameVendorURL().DefaultName());
    ReplacePlaceholder(text, u"<Designer>", g.NameDesigner().DefaultName());
    ReplacePlaceholder(text, u"<Designer URL>", g.NameDesignerURL().DefaultName());
    ReplacePlaceholder(text, u"<Family Localized>", g.FontName().NameByLanguage(language));
    // Without an instance, the placeholders for style, full, version and PostScript names remain
    // in the text as written.
    if (aVarInstance == nullptr) {
        return text;
    }
    const TVarInstance& i = *aVarInstance;
    ReplacePlaceholder(text, u"<Style>", i.fStyleName.DefaultName());
    ReplacePlaceholder(text, u"<Typographic Family>", i.fNameTypographicFamily.DefaultName());
    ReplacePlaceholder(text, u"<Typographic Subfamily>", i.fNameTypographicSubfamily.DefaultName());
    ReplacePlaceholder(text, u"<Style Map Family>", i.fNameFontFamily.DefaultName());
    ReplacePlaceholder(text, u"<Style Map Subfamily>", i.fNameFontSubfamily.DefaultName());
    ReplacePlaceholder(text, u"<Full Font>", i.fNameFullFontName.DefaultName());
    ReplacePlaceholder(text, u"<Version>", i.fNameVersion.DefaultName());
    ReplacePlaceholder(text, u"<Unique Font ID>", i.fNameUniqueFontID.DefaultName());
    ReplacePlaceholder(text, u"<PostScript>", i.fNamePostScript.DefaultName());
    ReplacePlaceholder(text, u"<Style Localized>", i.fStyleName.NameByLanguage(language));
    ReplacePlaceholder(text, u"<Full Font Localized>", i.fNameFullFontName.NameByLanguage(language));
    return text;
}

void TFontContainer::ReplaceNameVariables() {
    TVarInstance* instance = GetDefaultVarInstance();
    for (int32_t nameID = 0; nameID <= 25; ++nameID) {
        TSingleNameList* list = GetSingleNameListByNameID(nameID);
        if (list == nullptr) {
            continue;
        }
        for (TSingleName* entry : *list) {
            entry->Value = GetSingleNameOutput(instance, *entry);
        }
    }
}

// Sets the default names only; translations stay. The PostScript name is taken over without
// MakePostScriptFontName, so the caller must pass a text that suits it.
void TFontContainer::SetFontTestName(const std::u16string& aFontName) {
    TVarInstance* instance = GetDefaultVarInstance();
    fGlobalMetrics->FontName().SetDefaultName(aFontName);
    instance->fNameFullFontName.SetDefaultName(aFontName);
    instance->fNamePostScript.SetDefaultName(aFontName);
}

// The comparison is exact: "regular" in lower case is not excluded.
bool TFontContainer::ExcludeSubfamily(const std::u16string& aSubfamily) {
    return aSubfamily.empty() || aSubfamily == u"Regular";
}

// Removes legacy family and subfamily lists that merely repeat the main family and style names,
// after using them to fill a main name that is missing.
void TFontContainer::FixFontNames() {
    // Only a real named instance at the default master: the stand-by instance is nobody's name.
    const TFontMaster* defaultMaster = fFontMasters->DefaultMaster();
    TVarInstance* instance = nullptr;
    if (defaultMaster == nullptr || defaultMaster->Coordinates() == nullptr ||
        !fVarInstances->FindByCoordinates(*defaultMaster->Coordinates(), instance)) {
        return;
    }
    TSingleNameList& family = fGlobalMetrics->FontName();
    // Filling comes before the comparison: a family just copied from the legacy list equals it, so
    // that list is then cleared and the name has in effect moved. A legacy list that differs is
    // kept.
    if (family.DefaultName().empty()) {
        family.Assign(instance->fNameFontFamily);
    }
    if (family.Same(instance->fNameFontFamily)) {
        instance->fNameFontFamily.Clear();
    }
    TSingleNameList& style = instance->fStyleName;
    if (style.DefaultName().empty()) {
        style.Assign(instance->fNameFontSubfamily);
    }
    if (style.Same(instance->fNameFontSubfamily)) {
        instance->fNameFontSubfamily.Clear();
    }
    // Comes last so that the master also receives a style name taken over just above.
    fFontMasters->DefaultMaster()->SetName(style.DefaultName());
}

} // namespace qm
