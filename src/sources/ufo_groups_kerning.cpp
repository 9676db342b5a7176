/*
 * Turns the groups, kerning and lib entries of a UFO package into glyph classes, a
 * pair-positioning lookup and glyph properties. The importer calls in with one key and value at a
 * time, and a nested dict goes to a small handler object that reaches the font through the
 * importer. Names are resolved against the font as it stands at that moment, so the order of calls
 * matters: glyphs first, then the lib with its glyph order, then groups, then kerning, and the
 * stripping of name prefixes last. The kerning handler takes its first side and its subtables from
 * importer fields, which must be set before it runs. Names that match nothing in the font are
 * skipped without an error.
 */
#include "sources/ufo_groups_kerning.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/kinds/view_states.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/warning_collector.h"
#include "fontdata/unicode/script_tags.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/gpos_values.h"
#include "rtl/strings.h"
#include "sources/ufo_importer.h"
#include "variation/font_masters.h"

#include <limits>
#include <set>

namespace qm {

namespace {

constexpr char16_t kKerningLookupName[] = u"Kerning";

// Gives nullptr for an unknown name, so a caller can test the result and pass over names the font
// does not hold.
TGlyphContainer* GlyphNamed(TFontContainer* aFont, const std::u16string& aName) {
    TGlyphContainer* glyph = nullptr;
    return aFont->GlyphByName(aName, glyph) ? glyph : nullptr;
}

// The class of a kerning side: a group of that name, else the one-glyph class of the glyph of that name;
// nullptr when the name is neither.
TGlyphClass* KerningSide(TOpenTypeFeatureSet* aFeatureSet, const std::u16string& aName) {
    TGlyphClassList* classes = aFeatureSet->GlyphClasses();
    if (TGlyphClass* group = classes->GetClassByName(aName)) {
        return group;
    }
    TGlyphClass* single = nullptr;
    return classes->ForceByGlyphName(aName, single) ? single : nullptr;
}

// substr cuts at the end of the text, so a text shorter than the prefix compares unequal instead
// of failing. The comparison is case-sensitive.
bool StartsWith(std::u16string_view aText, std::u16string_view aPrefix) {
    return aText.substr(0, aPrefix.size()) == aPrefix;
}

} // namespace

// ---- groups and kerning

void TUFOImporter::ProcessGroupsEntry(const TXmlNode& key, const TXmlNode& value) {
    if (!value.NameIs("array")) {
        RaiseAt(value, u"Expecting an array: %s", {value.NodeName()});
    }
    // The class is made before its items are read, so a group with no known glyphs still exists
    // under its name, with a glyph count of 0. Kerning that names it finds this empty class and
    // skips the entry.
    TGlyphClass* group = fFontContainer->FeatureSet()->GlyphClasses()->ForceByName(key.Text());
    for (TXmlNode item = value.FirstChild(); item; item = item.NextSibling()) {
        if (TGlyphContainer* glyph = GlyphNamed(fFontContainer, ReadString(item))) {
            // The index is the one the glyph has now. The import reads the lib first, so a glyph
            // order given there has already been applied.
            group->AddGlyphByID(glyph->GlyphIndex());
        }
    }
}

// Builds the lookup on the first kerning entry and returns at once on later ones, so a package
// without kerning entries gets no lookup from here.
void TUFOImporter::ForceKerningLookup() {
    if (fKerning != nullptr) {
        return;
    }
    TOpenTypeFeatureSet* featureSet = fFontContainer->FeatureSet();
    fKerning = static_cast<TGPOSPairLookup*>(featureSet->AddLookup(&TGPOSPairLookup::Create));
    fKerning->SetName(kKerningLookupName);
    // The order of the two subtables counts: OpenType shaping stops at the first subtable that
    // matches a pair, so the glyph pairs (format 1) must stand before the class pairs (format 2).
    fKerningSub1 = static_cast<TGPOSPairLookupSub*>(fKerning->AddSubTable(u"Subtable 1"));
    fKerningSub1->SetPairPosFormat1(true);
    fKerningSub2 = static_cast<TGPOSPairLookupSub*>(fKerning->AddSubTable(u"Subtable 2"));
    fKerningSub2->SetPairPosFormat1(false);
    const TOpenTypeFeatureTagRec kern(FeatureTag("kern"));
    featureSet->AddLookupToFeature(TOpenTypeScriptTag(ScriptTag("latn")), kern, fKerning, false);
    // Kerning applies to text of every script the font's glyphs serve, not to Latin text alone.
    std::set<uint32_t> scripts;
    for (TGlyphContainer* glyph : *fFontContainer) {
        const uint32_t script = static_cast<uint32_t>(glyph->GetScriptEnum());
        // Latin was registered above whatever glyphs the font has, so it is left out here and not
        // added twice.
        if (!IsUndeterminedScriptCode(script) && IsKnownScriptCode(script) && script != ScriptTag("latn")) {
            scripts.insert(script);
            // OpenType gives some scripts a second, newer tag, as dev2 beside deva; kerning is
            // registered under both. Where the two are equal the set keeps one.
            scripts.insert(ScriptTagToVersion2(script));
        }
    }
    for (uint32_t script : scripts) {
        featureSet->AddLookupToFeature(TOpenTypeScriptTag(script), kern, fKerning, false);
    }
}

void TUFOImporter::ProcessKerningEntry(const TXmlNode& key, const TXmlNode& value) {
    ForceKerningLookup();
    // The first side travels to TDictKerning in this field, so it must be set before Process.
    // Groups have to be read by now, or a group name would be looked up as a glyph name.
    fKerningClassLeft = KerningSide(fFontContainer->FeatureSet(), key.Text());
    if (fKerningClassLeft != nullptr && fKerningClassLeft->GlyphCount() > 0) {
        TDictKerning kerning(this);
        kerning.Process(value);
    }
}

void TDictKerning::ProcessKey(const TXmlNode& key, const TXmlNode& value) {
    TUFOImporter* importer = fUFOImporter;
    TOpenTypeFeatureSet* featureSet = importer->fFontContainer->FeatureSet();
    TGlyphClass* left = importer->fKerningClassLeft;
    TGlyphClass* right = KerningSide(featureSet, key.Text());
    if (right == nullptr || right->GlyphCount() == 0) {
        return;
    }
    // Rounding comes before the range test: 32767.4 becomes 32767 and passes, while 32768.2
    // becomes 32768 and is clamped. Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives
    // 4.
    const double number = RoundHalfEvenToDouble(ReadNumber(value));
    int16_t amount = 0;
    if (number < std::numeric_limits<int16_t>::min() || number > std::numeric_limits<int16_t>::max()) {
        amount = number < 0 ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int16_t>::max();
        const std::u16string_view format =
            u"Kerning of '%s' with '%s' (%s) lies outside the 16-bit range and was clamped to %d";
        // The message carries the value as the file wrote it, not the rounded number.
        LogWarning(format, {left->Name(), right->Name(), value.Text(), amount});
        TWarningCollector::AddFmt(format, {left->Name(), right->Name(), value.Text(), amount});
    } else {
        amount = static_cast<int16_t>(number);
    }
    auto pair = std::make_unique<TGPOSPair>(featureSet, left, right);
    TFontMaster* master = importer->fFontContainer->FontMasters()->DefaultMaster();
    // The adjustment is the advance of the first glyph, in the default master. The second side
    // gets an entry for the same master, with no value set here.
    pair->fLayersFirst->ForceMaster(master, false)->fValue->fXAdvance = amount;
    pair->fLayersSecond->ForceMaster(master, false);
    // Group against group goes to the class subtable, after the glyph pairs, so a pair naming a glyph
    // (an exception) wins over the groups holding it whatever the file order. UFO 3 names its kerning
    // groups public.kern1/public.kern2; UFO 2 kerns with any group (@MMK_L_/@MMK_R_ and the like).
    const bool classPair = importer->fUFOVersion >= 3 ? StartsWith(left->Name(), u"public.kern1") &&
                                                            StartsWith(right->Name(), u"public.kern2")
                                                      : !left->IsSingleClass() && !right->IsSingleClass();
    (classPair ? importer->fKerningSub2 : importer->fKerningSub1)->Items().Add(std::move(pair));
}

// Must run after the kerning is read, because both the kerning keys and the class-pair test use
// the full names. Seven characters are cut, so public.kern1.O becomes kern1.O.
void TUFOImporter::StripPublicPrefixes() {
    for (TGlyphClass* glyphClass : *fFontContainer->FeatureSet()->GlyphClasses()) {
        const std::u16string& name = glyphClass->Name();
        if (StartsText(u"public.", name)) {
            glyphClass->SetName(name.substr(7));
        }
    }
}

// ---- lib keys

void TUFOImporter::ProcessLibKey(const TXmlNode& key, const TXmlNode& value) {
    const std::string name = key.TextUtf8();
    if (name == "public.glyphOrder") {
        CheckNodeName(value, "array");
        fFontContainer->InitGlyphReordering();
        // The position also counts names the font lacks: for A, a missing name and B, the glyphs
        // get 0 and 2. A gap does not disturb the sort, and a name listed twice keeps its later
        // position.
        int32_t position = 0;
        for (TXmlNode item = value.FirstChild(); item; item = item.NextSibling(), ++position) {
            if (TGlyphContainer* glyph = GlyphNamed(fFontContainer, ReadString(item))) {
                glyph->fGlyphReorderIndex = position;
            }
        }
        fFontContainer->SortGlyphs(TGlyphSortBy::gsbGlyphReorderIndex);
        return;
    }
    // Reading a plist just to reorder glyphs clears fFullImport, so such a call ends here with
    // nothing but the glyph order handled.
    if (!fFullImport) {
        return;
    }
    if (name == "public.openTypeMeta") {
        TDictOpenTypeMeta meta(this);
        meta.Process(value);
    } else if (name == "public.openTypeCategories") {
        TDictOpenTypeCategories categories(this);
        categories.Process(value);
    } else if (name == "public.skipExportGlyphs") {
        if (!fDesignSpace) {
            TSkipExportGlyphs skip(fFontContainer);
            skip.Process(value);
        }
    } else if (name == "public.unicodeVariationSequences") {
        TDictUnicodeVariationSequences sequences(this);
        sequences.Process(value);
    }
}

void TDictOpenTypeMeta::ProcessKey(const TXmlNode& key, const TXmlNode& value) {
    const std::string name = key.TextUtf8();
    if (name != "dlng" && name != "slng") {
        return;
    }
    // An array of en and de gives "en, de". A value that is not an array leaves the string empty,
    // and that empty string still replaces the field.
    std::u16string tags;
    if (value.NameIs("array")) {
        for (TXmlNode item = value.FirstChild(); item; item = item.NextSibling()) {
            if (!tags.empty()) {
                tags += u", ";
            }
            tags += ReadString(item);
        }
    }
    (name == "dlng" ? fUFOImporter->fGlobalMetrics->fDataDlng : fUFOImporter->fGlobalMetrics->fDataSlng) =
        tags;
}

void TDictOpenTypeCategories::ProcessKey(const TXmlNode& key, const TXmlNode& value) {
    TGlyphContainer* glyph = GlyphNamed(fUFOImporter->fFontContainer, key.Text());
    if (glyph == nullptr) {
        return;
    }
    // A category other than these four leaves the glyph's type as it was.
    const std::string category = value.TextUtf8();
    if (category == "base") {
        glyph->SetOTType(TGlyphOpenTypeType::gotBase);
    } else if (category == "ligature") {
        glyph->SetOTType(TGlyphOpenTypeType::gotLigature);
    } else if (category == "mark") {
        glyph->SetOTType(TGlyphOpenTypeType::gotMark);
    } else if (category == "component") {
        glyph->SetOTType(TGlyphOpenTypeType::gotComponent);
    }
}

void TDictUnicodeVariationSequences::ProcessKey(const TXmlNode& key, const TXmlNode& value) {
    // The outer key is the selector in hexadecimal, so FE00 is read as 0xFE00. Each selector gets
    // its own handler, which keeps it while the inner dict supplies base code points.
    TDictSequence sequence(fUFOImporter, ParseHex(key, key.Text()));
    sequence.Process(value);
}

void TDictSequence::ProcessKey(const TXmlNode& key, const TXmlNode& value) {
    fBase = ParseHex(key, key.Text());
    fGlyph = GlyphNamed(fUFOImporter->fFontContainer, ReadString(value));
    if (fGlyph != nullptr) {
        fUFOImporter->fFontContainer->UniVarSequences()->AddSequence(fBase, Selector, fGlyph);
    }
}

void TSkipExportGlyphs::Process(const TXmlNode& array) {
    if (!array.NameIs("array")) {
        RaiseAt(array, u"Expecting an array: %s", {array.NodeName()});
    }
    fFontContainer->BeginUpdate();
    // Reading an item may throw, and BeginUpdate needs its EndUpdate on that path too, so the
    // handler closes the update and passes the exception on.
    try {
        for (TXmlNode item = array.FirstChild(); item; item = item.NextSibling()) {
            if (TGlyphContainer* glyph = GlyphNamed(fFontContainer, ReadString(item))) {
                glyph->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoNone});
            }
        }
    } catch (...) {
        fFontContainer->EndUpdate();
        throw;
    }
    fFontContainer->EndUpdate();
}

} // namespace qm
