#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/unicode/character_selection.h"
#include "fontdata/unicode/script_tags.h"
#include "foundation/code_and_number_text.h"
#include "foundation/system_utils.h"
#include "languages/writers/fea_names.h"
#include "languages/writers/fea_writer.h"
#include "layout/model/feature_params.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/var_anchor_layers.h"
#include "rtl/number_format.h"
#include "variation/font_masters.h"
#include "variation/variation_axis.h"

#include <algorithm>
#include <utility>

namespace qm {

namespace {

std::u16string TagText(uint32_t aTag) {
    return TOpenTypeFeatureTagRec(aTag).ToWideString();
}

// Compares the tag's text with the four vertical positioning features; SetActiveFeature keeps the
// answer in fIsVertical for the whole feature block.
bool IsVerticalFeature(uint32_t aTag) {
    const std::u16string text = TagText(aTag);
    return text == u"vhal" || text == u"vpal" || text == u"vkrn" || text == u"valt";
}

// "01" of "ss01" as a number; -1 when the two characters are not digits.
int32_t TagNumber(uint32_t aTag) {
    const std::u16string text = TagText(aTag);
    // The length test comes first because it guards the indexing of characters 2 and 3. For "cv12"
    // the result is 1 * 10 + 2 = 12, while "ssab" gives -1, which fails the lower bound of 1 in
    // WriteFeatureParameters.
    if (text.size() != 4 || text[2] < u'0' || text[2] > u'9' || text[3] < u'0' || text[3] > u'9') {
        return -1;
    }
    return (text[2] - u'0') * 10 + (text[3] - u'0');
}

} // namespace

TFEADecompiler::TFEADecompiler(TOpenTypeFeatureSet* aFeatureSet, std::u16string aFontName,
                               std::u16string aCopyright)
    : TAbstractOpenTypeDecompiler(aFeatureSet, std::move(aFontName), std::move(aCopyright)),
      fClock([] { return Now(); }) {
    // Each level of Indent adds four blanks, so every Indent in the writers below needs its
    // matching Unindent.
    SetIndentChar(u' ');
    SetIndentSize(4);
}

TFEADecompiler::~TFEADecompiler() = default;

// The flag, not the text, records that a name was given: once this has been called, WriteHeader
// uses both strings even if they are empty, and no longer asks TSystemUtils for either.
void TFEADecompiler::SetApplication(std::u16string aName, std::u16string aVersion) {
    fAppName = std::move(aName);
    fAppVersion = std::move(aVersion);
    fAppSet = true;
}

// Makes a name usable as a feature file identifier. Keywords get a leading backslash, outer blanks
// are dropped and inner spaces become underscores, so " my name " gives "my_name". A name made
// only of blanks comes back empty.
std::u16string TFEADecompiler::EscapeName(std::u16string_view aName) {
    if (IsFeatureFileKeyword(aName)) {
        return u"\\" + std::u16string(aName);
    }
    size_t first = 0;
    size_t last = aName.size();
    // The comparison with the space also takes in tabs and other control characters. The bound on
    // last stops the scan on a name that is all blanks.
    while (first < last && aName[first] <= u' ') {
        ++first;
    }
    while (last > first && aName[last - 1] <= u' ') {
        --last;
    }
    std::u16string text(aName.substr(first, last - first));
    std::replace(text.begin(), text.end(), u' ', u'_');
    // A name that only its outer blanks kept from being a keyword is one once they are gone.
    if (IsFeatureFileKeyword(text)) {
        return u"\\" + text;
    }
    return text;
}

// Builds one languagesystem statement without writing it. The trailing comment names the script
// and language and is left out for the DFLT script.
std::u16string TFEADecompiler::LanguageSystemText(const TOpenTypeFeatureLanguage* aLanguage) {
    const uint32_t language = aLanguage->Tag().Signature;
    const bool isDefault = language == DefaultLanguageTag;
    const std::u16string languageText = isDefault ? u"dflt" : LanguageTagToTrimmedString(language);
    const std::u16string description = isDefault ? u"default" : GetLanguageDescription(language);
    std::u16string padded = languageText + u";";
    // Pads the tag with its semicolon to five characters so that the comments line up: "DEU;" gets
    // one blank, "dflt;" gets none.
    while (padded.size() < 5) {
        padded += u' ';
    }
    const TOpenTypeFeatureScript* script = aLanguage->Script();
    // A language without a script falls back to tag 0 instead of dereferencing null.
    const uint32_t scriptTag = script != nullptr ? script->Tag().Signature : 0;
    const std::u16string scriptText = EscapeName(TagText(scriptTag));
    std::u16string text = u"languagesystem " + scriptText + u" " + padded;
    if (TagText(scriptTag) != u"DFLT") {
        text += u" # " + ScriptCodeToName(scriptTag) + u" " + description;
    }
    return text;
}

// ---- document

void TFEADecompiler::DecompileDocument() {
    // Has to run before any output: the totals in the header, the language systems, the global
    // lookups and the feature blocks are all read from fAnalysis.
    fAnalysis.PrepareUsage(fFeatureSet);
    AssignNames();
    PrepareMarkSets();
    WriteHeader();
    WriteLocations(true);
    WriteLanguageSystems();
    // Classes, marks and shared lookups come before the features because a feature file must
    // define a name before it refers to it.
    WriteGlobalClasses();
    WriteGlobalMarks();
    WriteGlobalLookups();
    WriteFeatures();
    WriteFeatureVariations();
    WriteGDEFTable();
    WriteEmptyLine();
}

// The title is written exactly as passed, so callers must include the leading "# " themselves or
// the line would be read as feature code.
void TFEADecompiler::WriteBanner(std::u16string_view aTitle) {
    RequestEmptyLine();
    WriteLine(u"#");
    WriteLine(aTitle);
    WriteLine(u"#");
    RequestEmptyLine();
}

void TFEADecompiler::WriteHeader() {
    // Invariant settings with explicit separators keep the date line the same whatever the
    // regional settings of the machine.
    TFormatSettings settings = InvariantFormatSettings();
    settings.TimeSeparator = u':';
    settings.DateSeparator = u'-';
    const std::u16string name = fAppSet ? fAppName : TSystemUtils::AppName();
    const std::u16string version = fAppSet ? fAppVersion : TSystemUtils::AppVersion();
    WriteLine(u"###");
    WriteLine(u"# OpenType Layout feature definitions");
    WriteLine(u"# Format: OpenType feature file specification version 1.27");
    // In this format "mm" is the month and "nn" the minutes; the quoted dashes and colon are
    // copied literally.
    WriteLine(u"# Generated on: " + FormatDateTime(u"yyyy\"-\"mm\"-\"dd hh\":\"nn", fClock(), settings));
    WriteLine(u"# Generated by: " + name + u" " + version);
    WriteLine(u"# Font name: " + fFontName);
    WriteLine(u"# Font copyright: " + CollapseControlChars(fCopyright));
    WriteLine(u"#");
    WriteLine(u"# Totals:");
    WriteLine(u"# Language systems: %d", {fAnalysis.LanguageSystems().Count()});
    WriteTableTotals(u"GSUB", fAnalysis.FeaturesGSUB(), fAnalysis.LookupsGSUB());
    WriteTableTotals(u"GPOS", fAnalysis.FeaturesGPOS(), fAnalysis.LookupsGPOS());
    RequestEmptyLine();
}

// Writes two comment lines for one layout table. With two features the second reads like "# GSUB
// features: 2 (liga, smcp)"; with none, the parentheses are left out.
void TFEADecompiler::WriteTableTotals(std::u16string_view aTable, const TOpenTypeFeatureTagRecList& aFeatures,
                                      const TLookupList& aLookups) {
    WriteLine(u"# " + std::u16string(aTable) + Format(u" lookups: %d", {aLookups.Count()}));
    std::u16string line = u"# " + std::u16string(aTable) + Format(u" features: %d", {aFeatures.Count()});
    if (aFeatures.Count() > 0) {
        line += u" (";
        for (int32_t i = 0; i < aFeatures.Count(); ++i) {
            line += (i > 0 ? u", " : u"") + aFeatures.Items(i).ToWideString();
        }
        line += u")";
    }
    WriteLine(line);
}

// Writes a named location for each master of a variable font and does nothing for a static font or
// one without a master list.
void TFEADecompiler::WriteLocations(bool aBanner) {
    const TFontContainer* font = fFeatureSet->FontContainer();
    if (font == nullptr || !font->IsVariable() || font->FontMasters() == nullptr) {
        return;
    }
    if (aBanner) {
        WriteBanner(u"# Named locations");
    }
    // The list is built once and then kept, so a later call writes the same names again instead of
    // adding the masters a second time.
    if (fLocations.Count() == 0) {
        int32_t index = 0;
        for (TFontMaster* master : *font->FontMasters()) {
            // The index counts masters in the font's own order; it is handed over before
            // PrettySort and so does not depend on the sorted order.
            fLocations.AddMasterLocation(font, master, index++);
        }
        fLocations.PrettySort();
    }
    for (const TFontLocation* location : fLocations) {
        std::u16string line = u"locationDef " + location->Location() + u" @" + location->Name() + u";";
        // A location may have no master, so the pointer is tested before asking whether it is the
        // default one.
        if (location->Master() != nullptr && location->Master()->IsDefault()) {
            line += u" # Default";
        }
        WriteLine(line);
    }
    RequestEmptyLine();
}

void TFEADecompiler::WriteLanguageSystems() {
    WriteBanner(u"# Languagesystem definitions");
    for (const TOpenTypeFeatureLanguage* language : fAnalysis.LanguageSystems()) {
        WriteLine(LanguageSystemText(language));
    }
    RequestEmptyLine();
}

void TFEADecompiler::WriteGlobalClasses() {
    const TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    if (classes == nullptr || classes->Count() == 0) {
        return;
    }
    WriteBanner(u"# Global glyph class definitions");
    for (const TGlyphClass* glyphClass : *classes) {
        // Two kinds are passed over: classes whose source is gcsSingle, and classes for which
        // OwnMarkClass finds a match. The rest are defined under the name ClassName gives them,
        // the same call that builds references elsewhere.
        if (glyphClass->Source() != TGlyphClassSource::gcsSingle && OwnMarkClass(glyphClass) == nullptr) {
            WriteClassDefinition(u"@" + ClassName(glyphClass), glyphClass->Glyphs());
        }
    }
    RequestEmptyLine();
}

void TFEADecompiler::WriteGlobalMarks() {
    RequestEmptyLine();
    const TAnchorClassList* anchorClasses = fFeatureSet->AnchorClasses();
    if (anchorClasses != nullptr) {
        for (const TAnchorClass* anchorClass : *anchorClasses) {
            // Cursive attachment states its entry and exit anchors in the rule itself and needs no
            // markClass statement, so cursive classes are skipped.
            if (!anchorClass->IsCursive()) {
                WriteMarkClass(anchorClass);
            }
        }
    }
    // Stands outside the null test, so derived mark classes are written even when the feature set
    // has no anchor class list.
    WriteDerivedMarkClasses();
    RequestEmptyLine();
}

void TFEADecompiler::WriteGlobalLookups() {
    if (fAnalysis.GlobalSection().Count() == 0) {
        return;
    }
    WriteBanner(u"# Global lookup definitions");
    for (const TGlobalLookupEntry& entry : fAnalysis.GlobalSection()) {
        fInline = TLookupExposure::leStandalone;
        fCurrentIsCopy = entry.IsCopy;
        InternalDecompileLookup(entry.Lookup);
        fCurrentIsCopy = false;
    }
    RequestEmptyLine();
}

void TFEADecompiler::WriteFeatures() {
    WriteBanner(u"# Feature definitions");
    for (TFeatureUsage* usage : fAnalysis.FeaturesAll()) {
        WriteFeature(usage);
    }
}

// Wraps the body in "feature liga { ... } liga;". The tag is repeated after the closing brace
// because the feature file syntax demands it.
void TFEADecompiler::WriteFeature(TFeatureUsage* aUsage) {
    const uint32_t tag = aUsage->Feature().Signature;
    WriteLine(u"feature " + TagText(tag) + u" { # " + GetFeatureDescription(tag));
    Indent();
    WriteFeatureBody(aUsage);
    Unindent();
    // A body that ends with a script block leaves an empty line requested by CloseScriptBlock;
    // dropping it keeps the closing brace directly under the last statement.
    CancelEmptyLine();
    WriteLine(u"} " + TagText(tag) + u";");
    RequestEmptyLine();
}

// Must run before any lookup of the feature is written, since WriteLookupList reads fActiveFeature
// to recognise aalt.
void TFEADecompiler::SetActiveFeature(uint32_t aTag) {
    fActiveFeature = aTag;
    fIsVertical = IsVerticalFeature(aTag);
    ResetActiveFlags();
}

// Records that the flags are zero and that this is certain, which is the state at the start of a
// feature block. OpenScriptBlock withdraws the certainty again.
void TFEADecompiler::ResetActiveFlags() {
    fActiveFlags = 0;
    fActiveFilterClass = nullptr;
    fActiveFlagsKnown = true;
}

// Writes the parameters first, then the lookups shared by all language systems, then the script
// and language statements. The shared lookups must precede the first script statement, because
// rules placed there are registered for every language system of the feature.
void TFEADecompiler::WriteFeatureBody(TFeatureUsage* aUsage) {
    const uint32_t tag = aUsage->Feature().Signature;
    SetActiveFeature(tag);
    fScriptOpen = false;
    WriteFeatureParameters(tag);
    if (TagText(tag) == u"aalt") {
        // The compiler gathers the alternates of every rule in the block for every language system:
        // the block holds the lookups of all of them, not only the shared ones.
        TLookupList all;
        std::unordered_set<const TAbstractFeatureSetLookup*> seen;
        // Adds each lookup at its first appearance only, so one used by several languages is
        // written once and the order of discovery is kept.
        const auto gather = [&](const TLookupList& aLookups) {
            for (TAbstractFeatureSetLookup* lookup : aLookups) {
                if (seen.insert(lookup).second) {
                    all.Add(lookup);
                }
            }
        };
        gather(aUsage->MutualLookups());
        for (const TScriptLanguageUsage* entry : aUsage->UsageList()) {
            gather(entry->Lookups());
        }
        WriteLookupList(all);
        // Leaves before the script loop, so an aalt block never contains script or language
        // statements.
        return;
    }
    WriteLookupList(aUsage->MutualLookups());
    for (const TScriptLanguageUsage* entry : aUsage->UsageList()) {
        const bool required = IsRequiredFeature(entry, tag);
        // A script statement already selects the default language, so "language dflt" is spelled
        // out only to carry the required keyword. A default entry with no lookups of its own that
        // is not required needs no script block at all.
        if (entry->IsDefault()) {
            if (entry->Lookups().IsEmpty() && !required) {
                continue;
            }
            OpenScriptBlock(entry->Script());
            if (required) {
                WriteLine(u"language dflt required;");
            }
            WriteLookupList(entry->Lookups());
            continue;
        }
        // A compiler gives a language it meets no statement for only the lookups before the first
        // script statement: the analysis says which languages need one.
        if (!entry->NeedsStatement() && !required) {
            continue;
        }
        OpenScriptBlock(entry->Script());
        // The keywords are added independently, so a language that refuses the default lookups and
        // is required reads "language DEU exclude_dflt required;" followed by its description.
        WriteLine(u"language " + LanguageTagToTrimmedString(entry->Language()) +
                  (entry->IncludeDefault() ? u"" : u" exclude_dflt") + (required ? u" required" : u"") +
                  u"; # " + GetLanguageDescription(entry->Language()));
        Indent();
        // Where the analysis asks for it, the shared lookups are stated again under this language.
        // They go out as references by name, because their rules were already dealt with at the
        // top of the block.
        if (entry->RepeatsMutual()) {
            for (const TAbstractFeatureSetLookup* lookup : aUsage->MutualLookups()) {
                WriteLookupReferences(lookup);
            }
        }
        WriteLookupList(entry->Lookups());
        Unindent();
    }
    // Ends the last script block, if there is one, so that the indentation is back to what
    // WriteFeature expects.
    CloseScriptBlock();
}

// Finds the language system with the same language and script tags and looks at its required
// feature in both tables. One match in either GSUB or GPOS is enough, since the statement carries
// a single required keyword for both.
bool TFEADecompiler::IsRequiredFeature(const TScriptLanguageUsage* aEntry, uint32_t aTag) const {
    for (const TOpenTypeFeatureLanguage* language : fAnalysis.LanguageSystems()) {
        if (language->Tag().Signature != aEntry->Language() || language->Script() == nullptr ||
            language->Script()->Tag().Signature != aEntry->Script()) {
            continue;
        }
        for (const TLayoutTableKind table : {TLayoutTableKind::ltkGSUB, TLayoutTableKind::ltkGPOS}) {
            const TOpenTypeFeature* feature = language->RequiredFeature(table);
            if (feature != nullptr && feature->Tag().Signature == aTag) {
                return true;
            }
        }
    }
    return false;
}

// Does nothing when the script is already open, so neighbouring entries of one script share a
// block. A different script first closes the previous one, which keeps the indentation balanced.
void TFEADecompiler::OpenScriptBlock(uint32_t aScript) {
    if (fScriptOpen && fOpenScript == aScript) {
        return;
    }
    CloseScriptBlock();
    WriteLine(u"script " + TagText(aScript) + u"; # " + ScriptCodeToName(aScript));
    fOpenScript = aScript;
    fScriptOpen = true;
    Indent();
    // A compiler resets its flags at a script statement unless the statement changes nothing; the
    // next lookup states its own.
    ResetActiveFlags();
    // Has to follow ResetActiveFlags, which sets this to true; in the other order the zero flags
    // would count as certain.
    fActiveFlagsKnown = false;
}

// Can be called with no block open: the test prevents an Unindent without a matching Indent.
// fOpenScript keeps its old value, which is harmless because it is compared only while fScriptOpen
// is true.
void TFEADecompiler::CloseScriptBlock() {
    if (fScriptOpen) {
        Unindent();
        RequestEmptyLine();
        fScriptOpen = false;
    }
}

// One lookup can go by several names, and each gets its own reference so that no part is lost.
void TFEADecompiler::WriteLookupReferences(const TAbstractFeatureSetLookup* aLookup) {
    for (const std::u16string& name : LookupNames(aLookup, false)) {
        WriteLine(u"lookup " + name + u";");
    }
}

// Chooses for each lookup between a reference and rules written in place. Global lookups are only
// referenced. A lone lookup with fewer than two mark parts is written as leInlineSingle; two
// lookups in the list, or one lookup with two parts, switch to leInlineMultiple.
void TFEADecompiler::WriteLookupList(const TLookupList& aLookups) {
    const bool aalt = TagText(fActiveFeature) == u"aalt";
    for (TAbstractFeatureSetLookup* lookup : aLookups) {
        if (aalt) {
            fInline = TLookupExposure::leInlineSingle;
        } else if (fAnalysis.IsGlobal(lookup)) {
            fInline = TLookupExposure::leStandalone;
        } else if (aLookups.Count() < 2 && MarkLookupParts(lookup).size() < 2) {
            fInline = TLookupExposure::leInlineSingle;
        } else {
            fInline = TLookupExposure::leInlineMultiple;
        }
        if (fInline == TLookupExposure::leStandalone) {
            WriteLookupReferences(lookup);
        } else {
            InternalDecompileLookup(lookup);
        }
    }
}

// ---- feature parameters

void TFEADecompiler::WriteFeatureParameters(uint32_t aTag) {
    const std::u16string text = TagText(aTag);
    if (fFeatureSet->FeatureParams() == nullptr) {
        return;
    }
    // The ranges follow the registered tags: ss01 to ss20 and cv01 to cv99. A tag such as "ss21"
    // or "cv00" falls through and gets no parameters.
    if (text.starts_with(u"ss") && TagNumber(aTag) >= 1 && TagNumber(aTag) <= 20) {
        WriteFeatureNames(aTag);
    } else if (text.starts_with(u"cv") && TagNumber(aTag) >= 1) {
        WriteCvParameters(aTag);
    } else if (text == u"size") {
        WriteSizeParameters();
    }
}

void TFEADecompiler::WriteFeatureNames(uint32_t aTag) {
    const int32_t number = TagNumber(aTag);
    const TFeatureParamStylisticSets* sets = fFeatureSet->FeatureParams()->OTLFFeatureParamStylisticSets();
    if (!sets->IncludesStylisticSet(number)) {
        return;
    }
    TNameInfoList names;
    sets->GetNamesByStylisticSet(number, names);
    WriteLine(u"featureNames {");
    Indent();
    for (const TNameInfo* name : names) {
        WriteNameRecord(u"name", *name);
    }
    Unindent();
    WriteLine(u"};");
}

// Writes the names of a character variant as one block per name ID, followed by the characters it
// affects. Records with the same ID, usually one per language, share a block.
void TFEADecompiler::WriteCvParameters(uint32_t aTag) {
    const int32_t number = TagNumber(aTag);
    const TFeatureParamCharacterVariants* params =
        fFeatureSet->FeatureParams()->OTLFFeatureParamCharacterVariants();
    // The tag counts from 1 and the list from 0, so cv05 reads item 4. The second test keeps that
    // index inside the list.
    if (!params->IncludesCharacterVariant(number - 1) || number > params->Items()->Count()) {
        return;
    }
    const TCharacterVariant* variant = params->Items()->Items(number - 1);
    WriteLine(u"cvParameters {");
    Indent();
    TNameInfoList names;
    // The local list only borrows the records, so it must not delete them when it goes out of
    // scope. Sorting it also leaves the order in the variant untouched.
    names.SetOwnsObjects(false);
    for (TNameInfo* name : *variant->Names()) {
        names.Add(name);
    }
    // The loop below opens a new block whenever the ID changes, so equal IDs must be adjacent or
    // one label would be split over several blocks.
    names.SortByNameId();
    // -1 means that no block is open yet; it stops the first record from closing a block that was
    // never started.
    int32_t previous = -1;
    int32_t nextLabel = 100;
    for (const TNameInfo* name : names) {
        if (name->NameID != previous) {
            if (previous >= 0) {
                Unindent();
                WriteLine(u"};");
            }
            previous = name->NameID;
            if (previous == 1) {
                WriteLine(u"FeatUILabelNameID {");
            } else if (previous == 2) {
                WriteLine(u"FeatUITooltipTextNameID {");
            } else if (previous == 3) {
                WriteLine(u"SampleTextNameID {");
            } else {
                // Parameter labels count from 100: a missing one keeps its place with an empty name.
                for (; nextLabel < previous; ++nextLabel) {
                    WriteLine(u"ParamUILabelNameID {");
                    Indent();
                    WriteLine(u"name \"\"; # dummy");
                    Unindent();
                    WriteLine(u"};");
                }
                // With IDs 100 and 102, the first leaves nextLabel at 101, so the second writes
                // one dummy block for 101 before its own and moves nextLabel to 103.
                nextLabel = previous + 1;
                WriteLine(u"ParamUILabelNameID {");
            }
            Indent();
        }
        WriteNameRecord(u"name", *name);
    }
    // The loop closes a block only when the next one starts, so the last is closed here; a variant
    // without names has none to close.
    if (previous >= 0) {
        Unindent();
        WriteLine(u"};");
    }
    const TCharacterSelection* characters = variant->Characters();
    for (int32_t i = 0; i < characters->Count(); ++i) {
        WriteLine(u"Character %d;", {characters->Items(i)});
    }
    Unindent();
    WriteLine(u"};");
}

// Writes the optical size data. The size range belongs to a subfamily, so it is left out when the
// subfamily value is 0: "parameters 100 0;" against "parameters 100 3 80 139;".
void TFEADecompiler::WriteSizeParameters() {
    const TFeatureParamOpticalSize* size = fFeatureSet->FeatureParams()->OTLFFeatureParamOpticalSize();
    if (!size->IncludesContent()) {
        return;
    }
    std::u16string line = Format(u"parameters %d %d", {size->DesignSize, size->SubfamilyValue});
    if (size->SubfamilyValue != 0) {
        line += Format(u" %d %d", {size->RangeStartAfter, size->RangeEndAt});
    }
    WriteLine(line + u";");
    for (const TNameInfo* name : *size->Names()) {
        WriteNameRecord(u"sizemenuname", *name);
    }
}

void TFEADecompiler::WriteNameRecord(std::u16string_view aKeyword, const TNameInfo& aName) {
    std::u16string line(aKeyword);
    line += u' ';
    // 1033 (0x409) is US English on the Windows platform, which the feature file format assumes
    // when no IDs are given. Others are spelled out: 1031 becomes "3 1 0x0407".
    if (aName.LanguageID != 1033) {
        line += Format(u"3 1 0x%.4x ", {aName.LanguageID});
    }
    line += u'"';
    // A backslash starts a hexadecimal escape and a quote ends the string, so both are written as
    // their code: a"b becomes a\0022b. Working on the source characters in one pass keeps the
    // added backslashes from being escaped again.
    for (const char16_t c : aName.NameString) {
        if (c == u'\\') {
            line += u"\\005C";
        } else if (c == u'"') {
            line += u"\\0022";
        } else {
            line += c;
        }
    }
    line += u"\";";
    WriteLine(line);
    WriteLanguageIdComment(aName.LanguageID);
}

// ---- feature variations

void TFEADecompiler::WriteFeatureVariations() {
    const TOpenTypeFeatureVariationList* variations = fFeatureSet->Variations();
    if (variations == nullptr || variations->Count() == 0) {
        return;
    }
    WriteBanner(u"# Feature variations");
    for (int32_t v = 0; v < variations->Count(); ++v) {
        const TOpenTypeFeatureVariation* variation = variations->Items(v);
        // Numbered from 1 by position in the list; the same name ties the variation blocks below
        // to this condition set.
        const std::u16string name = Format(u"ConditionSet%d", {v + 1});
        WriteLine(u"conditionset " + name + u" {");
        Indent();
        for (const TVarCondition* condition : *variation->Conditions()) {
            const std::u16string axis =
                condition->Axis() != nullptr ? TagToString(condition->Axis()->AxisTag) : u"????";
            WriteLine(axis + u" " + FloatToStrInvariant(condition->Min()) + u" " +
                      FloatToStrInvariant(condition->Max()) + u";");
        }
        Unindent();
        WriteLine(u"} " + name + u";");
        RequestEmptyLine();

        uint32_t blockTag = 0;
        bool open = false;
        // Gathers the lookups of the block being built. They are written when the block closes, so
        // several substitutions for one feature can merge first.
        TLookupList collected;
        // Finishes the current variation block: references first, then the closing brace with the
        // tag. It returns at once if nothing is open, so it can be called before the first block
        // and after an empty list. Only names are written here, so the lookups must be defined by
        // the earlier sections.
        const auto close = [&] {
            if (!open) {
                return;
            }
            for (const TAbstractFeatureSetLookup* lookup : collected) {
                WriteLookupReferences(lookup);
            }
            collected.Clear();
            Unindent();
            WriteLine(u"} " + TagText(blockTag) + u";");
            RequestEmptyLine();
            open = false;
        };
        for (const TVarFeatureSubstitution* substitution : *variation->Substitutions()) {
            if (substitution->FeatureFrom() == nullptr) {
                continue;
            }
            const uint32_t tag = substitution->FeatureFrom()->Tag().Signature;
            // Only neighbouring substitutions with the same tag are merged: tags in the order A,
            // A, B give two blocks, while A, B, A give three.
            if (!open || tag != blockTag) {
                close();
                blockTag = tag;
                WriteLine(u"variation " + TagText(tag) + u" " + name + u" { # " + GetFeatureDescription(tag));
                Indent();
                open = true;
            }
            if (substitution->FeatureTo() != nullptr) {
                for (TAbstractFeatureSetLookup* lookup : *substitution->FeatureTo()->Lookups()) {
                    // Keeps the first occurrence of a lookup, so a block never references it twice
                    // and the order stays as found.
                    if (collected.IndexOf(lookup) < 0) {
                        collected.Add(lookup);
                    }
                }
            }
        }
        close();
    }
}

// ---- GDEF

void TFEADecompiler::WriteGDEFTable() {
    const TFontContainer* font = fFeatureSet->FontContainer();
    if (font == nullptr) {
        return;
    }
    static constexpr std::u16string_view kNames[4] = {u"BASE", u"LIGA", u"MARK", u"COMP"};
    TGlyphContainerList byType[4];
    for (TGlyphContainer* glyph : *font) {
        // Values 1 to 4 are the GDEF classes base, ligature, mark and component, and kNames
        // follows that order. A glyph with another value is left out of GlyphClassDef.
        const int32_t type = static_cast<int32_t>(glyph->OTType());
        if (type >= 1 && type <= 4) {
            byType[type - 1].Add(glyph);
        }
    }
    bool anyClass = false;
    std::u16string references[4];
    for (int32_t k = 0; k < 4; ++k) {
        if (byType[k].Count() == 0) {
            continue;
        }
        anyClass = true;
    }
    bool open = false;
    // Opens the table on first need, so a font with neither glyph classes nor carets gets no empty
    // GDEF block.
    const auto openBlock = [&] {
        if (!open) {
            RequestEmptyLine();
            WriteLine(u"table GDEF {");
            Indent();
            open = true;
        }
    };
    if (anyClass) {
        for (int32_t k = 0; k < 4; ++k) {
            if (byType[k].Count() == 0) {
                continue;
            }
            // A class of the feature set of that name stands for the type only when it holds exactly
            // the type's glyphs; otherwise the type gets a class of its own under a free name.
            const TGlyphClass* existing =
                fFeatureSet->GlyphClasses()->GetClassByName(std::u16string(kNames[k]));
            if (existing != nullptr && !existing->IsSingleClass()) {
                // Comparing sets makes the order of the glyphs and any repeats irrelevant; only
                // membership counts.
                std::unordered_set<const TGlyphContainer*> a(existing->Glyphs().begin(),
                                                             existing->Glyphs().end());
                std::unordered_set<const TGlyphContainer*> b(byType[k].begin(), byType[k].end());
                if (a == b) {
                    WriteLine(u"# Glyph class \"" + std::u16string(kNames[k]) + u"\" already defined");
                    references[k] = u"@" + ClassName(existing);
                    continue;
                }
            }
            // UniqueName works against the class names already taken, so the name may differ from
            // kNames[k]; the reference is stored because GlyphClassDef must use the same one.
            references[k] = u"@" + UniqueName(fClassNamesTaken, kNames[k], false);
            WriteClassDefinition(references[k], byType[k]);
        }
        // Opened only after the loop, so the class definitions stand before the table and not
        // inside it.
        openBlock();
        // The four places are positional, so the commas stay when a class is absent. With only
        // bases and marks the line is "GlyphClassDef @BASE,, @MARK,;".
        WriteLine(u"GlyphClassDef " + references[0] + u"," + (references[1].empty() ? u"" : u" ") +
                  references[1] + u"," + (references[2].empty() ? u"" : u" ") + references[2] + u"," +
                  (references[3].empty() ? u"" : u" ") + references[3] + u";");
    }
    const TAnchorClassList* anchorClasses = fFeatureSet->AnchorClasses();
    // Ligature carets are kept as anchors of a class named "caret"; without that class no caret
    // lines are written.
    const TAnchorClass* caret = anchorClasses != nullptr ? anchorClasses->FindClass(u"caret") : nullptr;
    if (caret != nullptr) {
        const TGlyphAnchors* anchors = fFeatureSet->Anchors();
        for (const TGlyphContainer* glyph : *font) {
            const TVarAnchorSet* set = anchors->FindAnchorSetBase(glyph, caret);
            if (set == nullptr) {
                continue;
            }
            openBlock();
            const TVarAnchorLayers& layers = *set->AnchorsLayers();
            // At least one position is written, because the statement needs a value after the
            // glyph name.
            const int32_t count = std::max(1, layers.MaxComponents());
            std::u16string line = u"LigatureCaretByPos " + GlyphName(glyph);
            for (int32_t i = 0; i < count; ++i) {
                int32_t x = 0;
                // A component without an anchor is written as 0, so the carets after it keep their
                // places in the list.
                if (!layers.ContainsAnchor(i)) {
                    line += u" 0";
                } else if (layers.SameX(i, x)) {
                    line += Format(u" %d", {x});
                } else {
                    line += u" " + VarAnchorText(layers, i, 0);
                }
            }
            WriteLine(line + u";");
        }
    }
    // Closes the table only if one of the two parts above opened it.
    if (open) {
        Unindent();
        WriteLine(u"} GDEF;");
    }
}

} // namespace qm
