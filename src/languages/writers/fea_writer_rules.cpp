#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_container_list.h"
#include "languages/framework/glyph_range_text.h"
#include "languages/writers/fea_names.h"
#include "languages/writers/fea_writer.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "layout/model/mark_anchor_pairs.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "outline/var_anchor_layers.h"
#include "variation/font_masters.h"

#include <algorithm>
#include <utility>

namespace qm {

namespace {

// One past the field indexes 0 to 3 that FieldOf takes; VarValueText then prints all four fields
// of each master as one record.
constexpr int32_t kWholeRecord = 4;

// Index order is the order in a value record: x placement, y placement, x advance, y advance.
// Anything other than 0, 1 or 2 reads the y advance, so kWholeRecord must not be passed here.
int32_t FieldOf(const TOTGPOSValue& aValue, int32_t aField) {
    switch (aField) {
    case 0:
        return aValue.fXPlacement.Get();
    case 1:
        return aValue.fYPlacement.Get();
    case 2:
        return aValue.fXAdvance.Get();
    default:
        return aValue.fYAdvance.Get();
    }
}

// A missing layer or value counts as zero. ValueRecordText therefore sees a field that is 10 in
// one master and absent in another as varying, not as a constant 10. The reference stays valid
// because the zero value is static.
const TOTGPOSValue& ValueOf(const TGPOSValueLayerMasterPrimary* aLayer) {
    static const TOTGPOSValue zero;
    return aLayer != nullptr && aLayer->Value() != nullptr ? *aLayer->Value() : zero;
}

bool IsMarkKind(uint8_t aKind) {
    return aKind == 3 || aKind == 4 || aKind == 6;
}

// A character that may stand in a feature-file name at that position.
bool IsNameCharacter(char16_t aChar, bool aFirst) {
    if ((aChar >= u'A' && aChar <= u'Z') || (aChar >= u'a' && aChar <= u'z') || aChar == u'_' ||
        aChar == u'.') {
        return true;
    }
    // Digits and these signs may not begin a name, but may follow its first character.
    return !aFirst && ((aChar >= u'0' && aChar <= u'9') ||
                       std::u16string_view(u"*+-^|~").find(aChar) != std::u16string_view::npos);
}

} // namespace

// ---- names

std::u16string TFEADecompiler::UniqueName(std::unordered_set<std::u16string>& aTaken,
                                          std::u16string_view aName, bool aLookup) {
    // Returns a name that is not yet in aTaken and records it there, so each call claims a new
    // name even for the same input. Callers that need a stable name must keep the result, as
    // ClassName and LookupNames do.
    std::u16string text;
    bool valid;
    if (aLookup) {
        text = EscapeName(aName);
        // Escaping may put a backslash before a lookup name; it is not part of the name, so the
        // validity test skips it while the returned text keeps it.
        valid = IsValidFeatureFileName(!text.empty() && text[0] == u'\\' ? std::u16string_view(text).substr(1)
                                                                         : std::u16string_view(text));
    } else {
        // Class names are escaped with their @ in front, so that they are treated as class names,
        // and the @ is then removed. Names are stored without it and each writer adds it back.
        text = EscapeName(u"@" + std::u16string(aName)).substr(1);
        valid = IsValidFeatureFileName(text);
    }
    if (!valid) {
        // What no compiler reads as a name becomes one: other characters are "_", and the suffix below
        // keeps it apart from a name that was spelt so.
        std::u16string mended;
        // If "1st caps" is refused, the leading 1 and the space are replaced, giving "_st_caps".
        // mended.empty() tells whether the character would stand first.
        for (const char16_t c : text) {
            mended += IsNameCharacter(c, mended.empty()) ? c : u'_';
        }
        if (mended.empty()) {
            mended = u"_";
        }
        // Shortened before the suffix is added, so the number at the end is not cut off.
        text = mended.substr(0, 56);
    }
    // A mended name never returns here, even when it is free: "_st_caps" becomes "_st_caps_1".
    if (valid && !aTaken.contains(text)) {
        aTaken.insert(text);
        return text;
    }
    // Counts up from 1 until a name is free. With "kern" and "kern_1" taken, the next request for
    // "kern" gives "kern_2".
    for (int32_t k = 1;; ++k) {
        std::u16string candidate = text + Format(u"_%d", {k});
        if (!aTaken.contains(candidate)) {
            aTaken.insert(candidate);
            return candidate;
        }
    }
}

// Glyph classes and anchor classes share fClassNames and fClassNamesTaken, because both are
// written as @name and must not collide. The first request fixes the name, so the order of first
// requests decides which class keeps the plain spelling.
std::u16string TFEADecompiler::ClassName(const TGlyphClass* aClass) {
    const auto found = fClassNames.find(aClass);
    if (found != fClassNames.end()) {
        return found->second;
    }
    if (const TAnchorClass* marks = OwnMarkClass(aClass)) {
        // Referred to by the mark class's name, which its markClass lines define.
        return fClassNames[aClass] = AnchorClassName(marks);
    }
    return fClassNames[aClass] = UniqueName(fClassNamesTaken, aClass->Name(), false);
}

// Finds the mark class that a glyph class merely repeats: same name, not cursive, and exactly the
// same glyphs. Such a class needs no definition of its own. A null answer is stored as well, so
// the search through the font runs once per class.
const TAnchorClass* TFEADecompiler::OwnMarkClass(const TGlyphClass* aClass) {
    const auto found = fOwnMarkClasses.find(aClass);
    if (found != fOwnMarkClasses.end()) {
        return found->second;
    }
    const TAnchorClass* result = nullptr;
    const TAnchorClassList* anchorClasses = fFeatureSet->AnchorClasses();
    const TAnchorClass* named = anchorClasses != nullptr ? anchorClasses->FindClass(aClass->Name()) : nullptr;
    if (named != nullptr && !named->IsCursive() && !aClass->IsSingleClass() &&
        !named->Name().starts_with(u"#") && fFeatureSet->FontContainer() != nullptr) {
        // The marks as GlobalMarkSet gathers them, without naming the anchor class yet.
        std::vector<const TGlyphContainer*> marks;
        const TGlyphAnchors* anchors = fFeatureSet->Anchors();
        for (const TGlyphContainer* glyph : *fFeatureSet->FontContainer()) {
            if (anchors->FindAnchorSetMark(glyph, named) != nullptr) {
                marks.push_back(glyph);
            }
        }
        // The class's glyphs are sorted by index and stripped of duplicates before the comparison,
        // so their order in the class does not matter. The marks are taken in font container
        // order, so the match relies on the container running in glyph index order.
        std::vector<const TGlyphContainer*> glyphs(aClass->Glyphs().begin(), aClass->Glyphs().end());
        std::sort(glyphs.begin(), glyphs.end(), [](const TGlyphContainer* a, const TGlyphContainer* b) {
            return a->GlyphIndex() < b->GlyphIndex();
        });
        glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
        if (!marks.empty() && glyphs == marks) {
            result = named;
        }
    }
    return fOwnMarkClasses[aClass] = result;
}

// Gives the bare name used by the markClass lines and by references to them. Sets derived for
// single subtables get names of their own in SubTableMarkSets.
std::u16string TFEADecompiler::AnchorClassName(const TAnchorClass* aClass) {
    const auto found = fClassNames.find(aClass);
    if (found != fClassNames.end()) {
        return found->second;
    }
    return fClassNames[aClass] = UniqueName(fClassNamesTaken, aClass->Name(), false);
}

// For a lookup split into parts this is the first part's name; a caller that must reach all of its
// rules needs LookupNames.
std::u16string TFEADecompiler::LookupName(const TAbstractFeatureSetLookup* aLookup) {
    return LookupNames(aLookup, false).front();
}

// Returns one name per part, in part order, and at least one name. Originals and copies are kept
// in separate maps, since a lookup can be written under both sets of names.
std::vector<std::u16string> TFEADecompiler::LookupNames(const TAbstractFeatureSetLookup* aLookup,
                                                        bool aCopy) {
    auto& names = aCopy ? fCopyNames : fPartNames;
    const auto found = names.find(aLookup);
    if (found != names.end()) {
        return found->second;
    }
    // The original claims its names before the copy. For a lookup "mark" in two parts, with no
    // other claims, the original gets "mark" and "mark_1", and the copy "mark_2" and "mark_3".
    if (aCopy) {
        LookupNames(aLookup, false);
    }
    std::vector<std::u16string> result;
    const size_t parts = std::max<size_t>(1, MarkLookupParts(aLookup).size());
    for (size_t k = 0; k < parts; ++k) {
        result.push_back(UniqueName(fLookupNamesTaken, aLookup->Name(), true));
    }
    return names[aLookup] = std::move(result);
}

// The order decides who keeps an unsuffixed name. Glyph classes come first, then anchor classes.
// Lookups come last because LookupNames splits mark lookups, which can create derived mark sets
// that draw on the same pool of class names.
void TFEADecompiler::AssignNames() {
    for (const TGlyphClass* glyphClass : *fFeatureSet->GlyphClasses()) {
        // One-glyph classes are normally written as the bare glyph, so they claim no name here;
        // ClassName still gives them one if a reference asks for it.
        if (!glyphClass->IsSingleClass()) {
            ClassName(glyphClass);
        }
    }
    if (const TAnchorClassList* anchorClasses = fFeatureSet->AnchorClasses()) {
        for (const TAnchorClass* anchorClass : *anchorClasses) {
            if (!anchorClass->IsCursive()) {
                AnchorClassName(anchorClass);
            }
        }
    }
    for (const TAbstractFeatureSetLookup* lookup : *fFeatureSet->Lookups()) {
        LookupNames(lookup, false);
    }
}

// ---- mark classes

const TFEADecompiler::TMarkSet* TFEADecompiler::GlobalMarkSet(const TAnchorClass* aClass) {
    const auto found = fGlobalMarkSets.find(aClass);
    if (found != fGlobalMarkSets.end()) {
        return found->second;
    }
    // Gathers every glyph of the font that has a mark anchor in this class, in container order. An
    // anchor class whose name starts with # yields an empty set, which WriteMarkClass then leaves
    // out.
    auto set = std::make_unique<TMarkSet>();
    set->AnchorClass = aClass;
    set->Name = AnchorClassName(aClass);
    set->IsGlobal = true;
    if (!aClass->Name().starts_with(u"#") && fFeatureSet->FontContainer() != nullptr) {
        const TGlyphAnchors* anchors = fFeatureSet->Anchors();
        for (const TGlyphContainer* glyph : *fFeatureSet->FontContainer()) {
            if (anchors->FindAnchorSetMark(glyph, aClass) != nullptr) {
                set->Glyphs.push_back(glyph);
            }
        }
    }
    const TMarkSet* result = set.get();
    fGlobalMarkSets[aClass] = result;
    // fMarkSets owns the sets. The maps and result lists hold plain pointers, which stay valid
    // while the vector grows because each set is allocated separately.
    fMarkSets.push_back(std::move(set));
    return result;
}

// Lists the mark sets a subtable attaches, one per anchor class, in the order in which the pairs
// first name the classes. A subtable that uses all marks of a class shares the global set; one
// that uses a part of them gets a derived set with its own name, so that it does not attach marks
// it never held.
const std::vector<const TFEADecompiler::TMarkSet*>&
TFEADecompiler::SubTableMarkSets(TAbstractFeatureSetLookupSub* aSubTable) {
    const auto found = fSubTableMarks.find(aSubTable);
    if (found != fSubTableMarks.end()) {
        return found->second;
    }
    std::vector<const TMarkSet*> result;
    const auto* subTable = CheckedCast<TGPOSMarkToXXXLookupSub>(aSubTable);
    const TMarkBaseSetAnchorPairList& pairs = subTable->Pairs();
    const TGlyphAnchors* anchors = fFeatureSet->Anchors();
    std::unordered_set<const TAnchorClass*> seen;
    // Several pairs may name the same anchor class. The first one gathers the marks of them all,
    // and seen skips the rest.
    for (const TMarkBaseSetAnchorPair* pair : pairs) {
        const TAnchorClass* anchorClass = pair->AnchorClass();
        if (anchorClass == nullptr || anchorClass->IsCursive() || anchorClass->Name().starts_with(u"#") ||
            !seen.insert(anchorClass).second) {
            continue;
        }
        // The marks this subtable attaches with the class: the first pair holding a glyph decides.
        std::vector<const TGlyphContainer*> glyphs;
        std::unordered_set<const TGlyphContainer*> taken;
        for (const TMarkBaseSetAnchorPair* other : pairs) {
            if (other->AnchorClass() != anchorClass || other->MarkClass() == nullptr) {
                continue;
            }
            for (const TGlyphContainer* glyph : other->MarkClass()->Glyphs()) {
                // A glyph is taken only under the class its first pair gives it, so it stands in
                // at most one set of the subtable. It must also have a mark anchor, since the
                // markClass line prints one.
                if (pairs.AnchorClassByGlyph(glyph) == anchorClass &&
                    anchors->FindAnchorSetMark(glyph, anchorClass) != nullptr && taken.insert(glyph).second) {
                    glyphs.push_back(glyph);
                }
            }
        }
        if (glyphs.empty()) {
            continue;
        }
        // Sorting by glyph index makes equal sets compare equal, whatever the order of pairs and
        // classes they came from.
        std::sort(glyphs.begin(), glyphs.end(), [](const TGlyphContainer* a, const TGlyphContainer* b) {
            return a->GlyphIndex() < b->GlyphIndex();
        });
        const TMarkSet* global = GlobalMarkSet(anchorClass);
        if (global->Glyphs == glyphs) {
            result.push_back(global);
            continue;
        }
        const TMarkSet* derived = nullptr;
        // Subtables with the same class and the same marks share one derived set. Without this
        // search, each would define a further class with the same content.
        for (const auto& set : fMarkSets) {
            if (!set->IsGlobal && set->AnchorClass == anchorClass && set->Glyphs == glyphs) {
                derived = set.get();
                break;
            }
        }
        if (derived == nullptr) {
            auto set = std::make_unique<TMarkSet>();
            set->AnchorClass = anchorClass;
            set->Glyphs = std::move(glyphs);
            set->Name = UniqueName(fClassNamesTaken, anchorClass->Name(), false);
            derived = set.get();
            fMarkSets.push_back(std::move(set));
        }
        result.push_back(derived);
    }
    return fSubTableMarks[aSubTable] = std::move(result);
}

// Splits a mark lookup into runs of subtables, each an inclusive index range, so that no mark
// glyph occurs twice within a run. A feature file does not allow a glyph in two mark classes of
// one lookup. Lookups of other types, and those without subtables, give an empty list, which
// LookupNames counts as one part.
const std::vector<std::pair<int32_t, int32_t>>&
TFEADecompiler::MarkLookupParts(const TAbstractFeatureSetLookup* aLookup) {
    const auto found = fParts.find(aLookup);
    if (found != fParts.end()) {
        return found->second;
    }
    std::vector<std::pair<int32_t, int32_t>> parts;
    if (IsMarkKind(aLookup->GetLookupType())) {
        const TFeatureSetLookupSubList& subTables = aLookup->SubTables();
        std::unordered_set<const TGlyphContainer*> running;
        for (int32_t i = 0; i < subTables.Count(); ++i) {
            const std::vector<const TMarkSet*>& sets = SubTableMarkSets(subTables.Items(i));
            bool shares = false;
            for (const TMarkSet* set : sets) {
                for (const TGlyphContainer* glyph : set->Glyphs) {
                    shares = shares || running.contains(glyph);
                }
            }
            // With marks {acute}, {grave} and {acute, tilde} in subtables 0 to 2, subtable 1
            // shares nothing and extends the first run. Subtable 2 meets acute again and starts a
            // new one: (0,1) and (2,2). The glyphs met so far are cleared, as the rule holds
            // within one run.
            if (parts.empty() || shares) {
                parts.emplace_back(i, i);
                running.clear();
            } else {
                parts.back().second = i;
            }
            for (const TMarkSet* set : sets) {
                running.insert(set->Glyphs.begin(), set->Glyphs.end());
            }
        }
    }
    return fParts[aLookup] = std::move(parts);
}

// Builds all derived mark sets before any text is written. WriteDerivedMarkClasses goes through
// fMarkSets and would miss a set created later, while the lookups are being written.
void TFEADecompiler::PrepareMarkSets() {
    for (const TAbstractFeatureSetLookup* lookup : *fFeatureSet->Lookups()) {
        if (IsMarkKind(lookup->GetLookupType())) {
            MarkLookupParts(lookup);
            LookupNames(lookup, false);
        }
    }
}

void TFEADecompiler::WriteMarkSet(const TMarkSet* aSet) {
    if (!fWrittenMarkSets.insert(aSet).second) {
        return;
    }
    const TGlyphAnchors* anchors = fFeatureSet->Anchors();
    for (const TGlyphContainer* glyph : aSet->Glyphs) {
        const TVarAnchorSet* set = anchors->FindAnchorSetMark(glyph, aSet->AnchorClass);
        // A mark has a single attachment point, so its component is 0.
        WriteLine(u"markClass " + GlyphName(glyph) + u" " +
                  AnchorText(set != nullptr ? set->AnchorsLayers() : nullptr, 0) + u" @" + aSet->Name + u";");
    }
    RequestEmptyLine();
}

// A class without marks is neither written nor entered as active.
void TFEADecompiler::WriteMarkClass(const TAnchorClass* aClass) {
    const TMarkSet* set = GlobalMarkSet(aClass);
    if (set->Glyphs.empty()) {
        return;
    }
    WriteMarkSet(set);
    fActiveMarkClasses.insert(aClass);
}

void TFEADecompiler::WriteDerivedMarkClasses() {
    for (const auto& set : fMarkSets) {
        if (!set->IsGlobal) {
            WriteMarkSet(set.get());
        }
    }
}

// ---- references and values

std::u16string TFEADecompiler::GlyphName(const TGlyphContainer* aGlyph) const {
    return EscapeName(aGlyph->Name());
}

// A null class becomes the word NULL and a one-glyph class its bare glyph name. Passing aNamed
// forces the @ form for a one-glyph class too. A class flagged as single but holding no glyph also
// falls through to its name.
std::u16string TFEADecompiler::GlyphClassReference(const TGlyphClass* aClass, bool aNamed) {
    if (aClass == nullptr) {
        return u"NULL";
    }
    if (!aNamed && aClass->IsSingleClass() && aClass->GlyphCount() > 0) {
        return GlyphName(aClass->Glyphs().Items(0));
    }
    return u"@" + ClassName(aClass);
}

std::u16string TFEADecompiler::ClassGlyphsText(const TGlyphContainerList& aGlyphs) const {
    std::u16string text;
    for (int32_t i = 0; i < aGlyphs.Count(); ++i) {
        if (i > 0) {
            text += u' ';
        }
        int32_t end = 0;
        // For a range found from item 0 to item 2, the first and last names are joined by a hyphen
        // and i jumps to 2, so the loop goes on with item 3. Names inside the range are not
        // written.
        if (FindGlyphRangeEnd(aGlyphs, i, end) == TLoopType::ltChar) {
            text += GlyphName(aGlyphs.Items(i)) + u"-" + GlyphName(aGlyphs.Items(end));
            i = end;
        } else {
            text += GlyphName(aGlyphs.Items(i));
        }
    }
    return text;
}

void TFEADecompiler::WriteClassDefinition(std::u16string_view aReference,
                                          const TGlyphContainerList& aGlyphs) {
    WriteLine(std::u16string(aReference) + u" = [" + ClassGlyphsText(aGlyphs) + u"];");
}

// The default master has no location name; its value is written without one.
std::u16string TFEADecompiler::MasterLocationName(const TFontMaster* aMaster) const {
    if (aMaster == nullptr || aMaster->IsDefault()) {
        return u"";
    }
    return fLocations.ByMaster(aMaster);
}

// Builds the variable form of one field, or of the whole record. If the default master has 10 and
// a master at location L has 20, the text is "(10 @L:20)".
std::u16string TFEADecompiler::VarValueText(const TGPOSValueLayers& aLayers, int32_t aField) const {
    std::u16string text;
    for (const TGPOSValueLayerMasterPrimary* layer : aLayers) {
        const TOTGPOSValue& value = ValueOf(layer);
        const std::u16string item =
            aField == kWholeRecord
                ? Format(u"<%d %d %d %d>", {value.fXPlacement.Get(), value.fYPlacement.Get(),
                                            value.fXAdvance.Get(), value.fYAdvance.Get()})
                : Format(u"%d", {FieldOf(value, aField)});
        if (layer->fMaster == nullptr || layer->fMaster->IsDefault()) {
            // The default value goes to the front whatever its place in the layer list, while the
            // other masters keep their order behind it.
            text = item + u" " + text;
        } else {
            text += u" @" + MasterLocationName(layer->fMaster) + u":" + item;
        }
        // Trimming after each layer keeps single spaces between items: putting a default value
        // before empty text leaves a space at the end, and adding a located value to empty text
        // leaves one at the start.
        while (!text.empty() && text.back() == u' ') {
            text.pop_back();
        }
        while (!text.empty() && text.front() == u' ') {
            text.erase(text.begin());
        }
    }
    return u"(" + text + u")";
}

// Chooses the shortest form that holds the value. Each field is checked for being equal in all
// layers, and a field counts as zero only if it is zero in all of them, so a varying field is
// never dropped.
std::u16string TFEADecompiler::ValueRecordText(const TGPOSValueLayers& aLayers) const {
    bool constant[4] = {true, true, true, true};
    bool zero[4] = {true, true, true, true};
    int32_t values[4] = {0, 0, 0, 0};
    // A value without layers is no value: it reads as zero, so that the statement stays one the
    // compiler takes.
    if (aLayers.Count() > 0) {
        // The first layer is just the yardstick for equality; it need not be the default master.
        const TOTGPOSValue& first = ValueOf(aLayers.Items(0));
        for (int32_t f = 0; f < 4; ++f) {
            values[f] = FieldOf(first, f);
            for (const TGPOSValueLayerMasterPrimary* layer : aLayers) {
                constant[f] = constant[f] && FieldOf(ValueOf(layer), f) == values[f];
            }
            zero[f] = constant[f] && values[f] == 0;
        }
    }
    const auto field = [&](int32_t f) {
        return constant[f] ? Format(u"%d", {values[f]}) : VarValueText(aLayers, f);
    };
    if (fIsVertical && zero[0] && zero[1] && zero[2]) {
        return field(3);
    }
    // A lone number means the advance along the writing direction. In horizontal text, an x
    // advance of -20 with the rest zero gives "-20", and if it varies it gives "(-20 @L:-30)".
    // Without layers, all fields keep their initial zero and the result is "0".
    if (!fIsVertical && zero[0] && zero[1] && zero[3]) {
        return field(2);
    }
    // The flags add up as 0 or 1. With two or more varying fields the whole record is repeated per
    // master, as in "(<0 0 10 0> @L:<5 0 20 0>)"; with one, just that field is put in parentheses,
    // as in "<5 0 (10 @L:20) 0>".
    if (constant[0] + constant[1] + constant[2] + constant[3] < 3) {
        return VarValueText(aLayers, kWholeRecord);
    }
    return u"<" + field(0) + u" " + field(1) + u" " + field(2) + u" " + field(3) + u">";
}

// The counterpart of VarValueText for anchors: aPart 0 gives x, 1 gives y and any other value
// gives both as a pair. Masters without a valid anchor for the component are passed over, not
// written as zero.
std::u16string TFEADecompiler::VarAnchorText(const TVarAnchorLayers& aLayers, int32_t aComponent,
                                             int32_t aPart) const {
    std::u16string text;
    for (const TVarAnchorLayerPrimary* layer : aLayers) {
        TOTGPOSAnchor* anchor = nullptr;
        if (!layer->Anchors()->ValidAnchor(aComponent, anchor)) {
            continue;
        }
        const std::u16string item = aPart == 0   ? Format(u"%d", {anchor->fXCoord})
                                    : aPart == 1 ? Format(u"%d", {anchor->fYCoord})
                                                 : Format(u"<%d %d>", {anchor->fXCoord, anchor->fYCoord});
        if (layer->fMaster == nullptr || layer->fMaster->IsDefault()) {
            text = item + u" " + text;
        } else {
            text += u" @" + MasterLocationName(layer->fMaster) + u":" + item;
        }
        while (!text.empty() && text.back() == u' ') {
            text.pop_back();
        }
    }
    return u"(" + text + u")";
}

// An absent anchor becomes "<anchor NULL>", so the statements around it keep their shape. Just the
// coordinate that varies gets the variable form: x 120 everywhere, with y 500 at the default and
// 520 at L, gives "<anchor 120 (500 @L:520)>".
std::u16string TFEADecompiler::AnchorText(const TVarAnchorLayers* aLayers, int32_t aComponent) const {
    if (aLayers == nullptr || !aLayers->ContainsAnchor(aComponent)) {
        return u"<anchor NULL>";
    }
    int32_t x = 0;
    int32_t y = 0;
    const bool sameX = aLayers->SameX(aComponent, x);
    const bool sameY = aLayers->SameY(aComponent, y);
    if (sameX && sameY) {
        return Format(u"<anchor %d %d>", {x, y});
    }
    if (sameX) {
        return Format(u"<anchor %d ", {x}) + VarAnchorText(*aLayers, aComponent, 1) + u">";
    }
    if (sameY) {
        return u"<anchor " + VarAnchorText(*aLayers, aComponent, 0) + Format(u" %d>", {y});
    }
    return u"<anchor " + VarAnchorText(*aLayers, aComponent, 2) + u">";
}

// ---- lookup blocks

void TFEADecompiler::WriteLookupFlag(const TAbstractFeatureSetLookup* aLookup) {
    // Nothing is written or recorded inside aalt, so the known flag state stays as it was.
    if (TOpenTypeFeatureTagRec(fActiveFeature).ToWideString() == u"aalt") {
        return;
    }
    // Keeps the four flag bits that have keywords below. The mark filtering set is taken from
    // FilterClass and not from a bit.
    const uint16_t flags = aLookup->Flags() & 0x000F;
    const TGlyphClass* filter = aLookup->FilterClass();
    // Flags stay in force until changed, so a lookup with the same flags and filter as the last
    // one needs no line. While the state is unknown, the line is written even for plain flags, as
    // "lookupflag 0;".
    if (fActiveFlagsKnown && flags == fActiveFlags && filter == fActiveFilterClass) {
        return;
    }
    std::u16string line = u"lookupflag";
    static constexpr std::u16string_view kBits[4] = {u" RightToLeft", u" IgnoreBaseGlyphs",
                                                     u" IgnoreLigatures", u" IgnoreMarks"};
    // Flags 0x0009 have bits 0 and 3 set and give "lookupflag RightToLeft IgnoreMarks;".
    for (int32_t bit = 0; bit < 4; ++bit) {
        if ((flags & (1 << bit)) != 0) {
            line += kBits[bit];
        }
    }
    if (filter != nullptr) {
        // A one-glyph class has no definition of its own: its glyph stands in brackets.
        line += u" UseMarkFilteringSet " + (filter->IsSingleClass() && filter->GlyphCount() > 0
                                                ? u"[" + GlyphName(filter->Glyphs().Items(0)) + u"]"
                                                : u"@" + ClassName(filter));
    }
    if (flags == 0 && filter == nullptr) {
        line += u" 0";
    }
    WriteLine(line + u";");
    fActiveFlags = flags;
    fActiveFilterClass = filter;
    fActiveFlagsKnown = true;
}

void TFEADecompiler::OpenLookupBlock(const TAbstractFeatureSetLookup* aLookup, const std::u16string& aName) {
    if (fActiveFeature != 0 && fInline == TLookupExposure::leInlineMultiple) {
        // Inside a feature a compiler carries the flags in force into a named block.
        fActiveFlagsKnown = false;
    } else {
        ResetActiveFlags();
    }
    WriteLine(u"lookup " + aName + u" { # " + (aLookup->IsGPOS() ? u"GPOS" : u"GSUB") + u" lookup type " +
              aLookup->LookupTypeDescription());
    Indent();
}

// Resets the state that belongs to one lookup, then opens its block. The flags have to follow the
// opening, which changes what is known of the flags in force. A lookup of the leInlineSingle kind
// gets no block, so its rules stand directly in the surrounding text.
void TFEADecompiler::BeginLookup(TAbstractFeatureSetLookup* aLookup) {
    fCurrentLookup = aLookup;
    fCurrentPart = 0;
    fClassPairsWritten = false;
    if (fInline != TLookupExposure::leInlineSingle) {
        OpenLookupBlock(aLookup, LookupNames(aLookup, fCurrentIsCopy).front());
    }
    WriteLookupFlag(aLookup);
    // A lookup written alone has no preceding prefix, so the locations its variable values may
    // name are written here, for lookups that are not GSUB.
    if (fDecompilerMode == TDecompilerMode::dmLookup && !aLookup->IsGSUB()) {
        WriteLocations(false);
    }
}

// The closing name must match the block that is open now. After a split lookup, fCurrentPart
// points at its last part; otherwise it is still 0 from BeginLookup.
void TFEADecompiler::EndLookup(TAbstractFeatureSetLookup* aLookup) {
    if (fInline != TLookupExposure::leInlineSingle) {
        Unindent();
        WriteLine(u"} " + LookupNames(aLookup, fCurrentIsCopy)[fCurrentPart] + u";");
    }
    RequestEmptyLine();
}

void TFEADecompiler::BeginSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub*,
                                   int32_t aIndex) {
    // feaLib puts every glyph pair of a lookup into one subtable before the class pairs, and a break
    // before the lookup's first class pair would cut that pair off into a subtable of its own: a break
    // is written only once class pairs precede it.
    if (aLookup->GetLookupType() == 2 && aIndex > 0 && fClassPairsWritten) {
        WriteLine(u"subtable;");
    }
}

// Writes a mark lookup of two or more parts as that many lookup blocks. False means nothing was
// written and the usual path applies, which includes leInlineSingle, where there is no block to
// split.
bool TFEADecompiler::DecompileLookupDirect(TAbstractFeatureSetLookup* aLookup) {
    const std::vector<std::pair<int32_t, int32_t>> parts = MarkLookupParts(aLookup);
    if (parts.size() < 2 || fInline == TLookupExposure::leInlineSingle) {
        return false;
    }
    const std::vector<std::u16string> names = LookupNames(aLookup, fCurrentIsCopy);
    for (size_t part = 0; part < parts.size(); ++part) {
        // BeginLookup has already opened the first block and EndLookup closes the last, so this
        // step handles just the boundaries between. For parts "mark" and "mark_1" it closes "mark"
        // and opens "mark_1". The flags are requested again, because each block needs those of the
        // same lookup.
        if (part > 0) {
            Unindent();
            WriteLine(u"} " + names[part - 1] + u";");
            RequestEmptyLine();
            OpenLookupBlock(aLookup, names[part]);
            WriteLookupFlag(aLookup);
        }
        for (int32_t i = parts[part].first; i <= parts[part].second; ++i) {
            DecompileGPOSMarkToXXX(aLookup->SubTables().Items(i), i);
        }
        fCurrentPart = static_cast<int32_t>(part);
    }
    return true;
}

// ---- positioning

void TFEADecompiler::DecompileGPOSSingle(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    // Each item becomes one statement; a class as target applies the same value to all its glyphs.
    const auto* subTable = CheckedCast<TGPOSSingleLookupSub>(aSubTable);
    for (const TGPOSSingle* item : subTable->Items()) {
        WriteLine(u"pos " + GlyphClassReference(item->GlyphClass()) + u" " + ValueRecordText(item->Layers()) +
                  u";");
    }
}

void TFEADecompiler::DecompileGPOSPair(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TGPOSPairLookupSub>(aSubTable);
    for (const TGPOSPair* pair : subTable->Items()) {
        std::u16string line;
        // Format 1 holds glyph pairs, so a class on either side needs "enum", which makes the
        // compiler expand it into single pairs. Without it, the statement would be read as a class
        // pair.
        if (subTable->PairPosFormat1() &&
            !(pair->ClassFirst() != nullptr && pair->ClassFirst()->IsSingleClass() &&
              pair->ClassSecond() != nullptr && pair->ClassSecond()->IsSingleClass())) {
            line = u"enum ";
        }
        // Reached without "enum" when the subtable holds class pairs. Two one-glyph classes are
        // written as a plain glyph pair and do not count, since BeginSubTable must not write a
        // break on their account.
        if (line.empty() && !(pair->ClassFirst() != nullptr && pair->ClassFirst()->IsSingleClass() &&
                              pair->ClassSecond() != nullptr && pair->ClassSecond()->IsSingleClass())) {
            fClassPairsWritten = true;
        }
        line += u"pos " + GlyphClassReference(pair->ClassFirst()) + u" ";
        const TGPOSValueLayerMasterPrimary* second = pair->fLayersSecond->DefaultMaster();
        // The second value at the default master selects the form. If it is empty, one record
        // follows both glyphs, as in "pos A V -40;". Otherwise each glyph is followed by its own
        // record, as in "pos A -40 V 10;".
        if (ValueOf(second).Empty()) {
            line += GlyphClassReference(pair->ClassSecond()) + u" " + ValueRecordText(*pair->fLayersFirst);
        } else {
            line += ValueRecordText(*pair->fLayersFirst) + u" " + GlyphClassReference(pair->ClassSecond()) +
                    u" " + ValueRecordText(*pair->fLayersSecond);
        }
        WriteLine(line + u";");
    }
}

// The subtable's bases carry the exit anchors and its marks the entry anchors. A glyph in both
// must get a single statement, so the two groups are merged first, bases in front, keeping the
// order in which glyphs are met.
void TFEADecompiler::DecompileGPOSCursive(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TGPOSCursiveLookupSub>(aSubTable);
    const TGlyphAnchors* anchors = fFeatureSet->Anchors();
    const TAnchorClass* anchorClass = subTable->AnchorClass();
    std::unordered_set<const TGlyphContainer*> exits;
    std::unordered_set<const TGlyphContainer*> entries;
    std::vector<const TGlyphContainer*> order;
    std::unordered_set<const TGlyphContainer*> met;
    for (const TGlyphClass* glyphClass : subTable->Bases()) {
        for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
            exits.insert(glyph);
            if (met.insert(glyph).second) {
                order.push_back(glyph);
            }
        }
    }
    for (const TGlyphClass* glyphClass : subTable->Marks()) {
        for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
            entries.insert(glyph);
            if (met.insert(glyph).second) {
                order.push_back(glyph);
            }
        }
    }
    for (const TGlyphContainer* glyph : order) {
        // The last argument picks the entry anchor when true and the exit anchor when false. A
        // glyph found just among the bases gives "pos cursive g <anchor NULL> <anchor 300 0>;",
        // with its entry left empty.
        const TVarAnchorSet* entry = entries.contains(glyph) && anchorClass != nullptr
                                         ? anchors->FindAnchorSet(glyph, anchorClass, true)
                                         : nullptr;
        const TVarAnchorSet* exit = exits.contains(glyph) && anchorClass != nullptr
                                        ? anchors->FindAnchorSet(glyph, anchorClass, false)
                                        : nullptr;
        WriteLine(u"pos cursive " + GlyphName(glyph) + u" " +
                  AnchorText(entry != nullptr ? entry->AnchorsLayers() : nullptr, 0) + u" " +
                  AnchorText(exit != nullptr ? exit->AnchorsLayers() : nullptr, 0) + u";");
    }
}

void TFEADecompiler::DecompileGPOSMarkToXXX(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TGPOSMarkToXXXLookupSub>(aSubTable);
    // A subtable without a parent lookup is written as base attachment.
    const uint8_t kind = subTable->Parent() != nullptr ? subTable->Parent()->GetLookupType() : 3;
    const std::vector<const TMarkSet*>& sets = SubTableMarkSets(aSubTable);
    // A lookup written alone must bring the markClass lines it refers to. In other modes they are
    // expected to be written already.
    if (fDecompilerMode == TDecompilerMode::dmLookup) {
        for (const TMarkSet* set : sets) {
            WriteMarkSet(set);
        }
    }
    std::vector<const TMarkSet*> written;
    for (const TMarkSet* set : sets) {
        // A statement may name just the mark classes that have been defined, so sets not written
        // are left out, and with none left the subtable gives no text.
        if (fWrittenMarkSets.contains(set)) {
            written.push_back(set);
        }
    }
    if (written.empty()) {
        return;
    }
    const TGlyphAnchors* anchors = fFeatureSet->Anchors();
    const std::u16string_view word = kind == 4 ? u"mark" : (kind == 6 ? u"ligature" : u"base");
    if (kind != 6) {
        // Per mark class, each base glyph once.
        for (const TMarkSet* set : written) {
            // The list of finished glyphs starts anew for each mark set, because a base needs one
            // statement per mark class but may occur in several base classes.
            std::unordered_set<const TGlyphContainer*> done;
            for (const TGlyphClass* baseClass : subTable->Bases()) {
                for (const TGlyphContainer* glyph : baseClass->Glyphs()) {
                    if (!done.insert(glyph).second) {
                        continue;
                    }
                    const TVarAnchorSet* base = anchors->FindAnchorSetBase(glyph, set->AnchorClass);
                    WriteLine(u"pos " + std::u16string(word) + u" " + GlyphName(glyph) + u" " +
                              AnchorText(base != nullptr ? base->AnchorsLayers() : nullptr, 0) + u" mark @" +
                              set->Name + u";");
                }
            }
        }
        return;
    }
    std::unordered_set<const TGlyphContainer*> done;
    for (const TGlyphClass* baseClass : subTable->Bases()) {
        for (const TGlyphContainer* glyph : baseClass->Glyphs()) {
            if (!done.insert(glyph).second) {
                continue;
            }
            const std::u16string start = u"pos " + std::u16string(word) + u" " + GlyphName(glyph);
            // A compiler keeps one statement per ligature: every mark class of a component stands in it.
            int32_t components = 1;
            // The ligature gets as many components as its longest anchor set. A mark class with
            // fewer gets "<anchor NULL>" in the rest, so the components of all classes stay lined
            // up.
            for (const TMarkSet* set : written) {
                if (const TVarAnchorSet* base = anchors->FindAnchorSetBase(glyph, set->AnchorClass)) {
                    components = std::max(components, base->AnchorsLayers()->MaxComponents());
                }
            }
            WriteLine(start);
            Indent();
            for (int32_t c = 0; c < components; ++c) {
                if (c > 0) {
                    WriteLine(u"ligComponent");
                }
                std::u16string line;
                // With two mark classes TOP and BOT, a component where BOT has no anchor reads
                // "<anchor 100 600> mark @TOP <anchor NULL> mark @BOT". Components are separated
                // by "ligComponent", and the semicolon comes once, after the last.
                for (const TMarkSet* set : written) {
                    const TVarAnchorSet* base = anchors->FindAnchorSetBase(glyph, set->AnchorClass);
                    line += (line.empty() ? u"" : u" ") +
                            AnchorText(base != nullptr ? base->AnchorsLayers() : nullptr, c) + u" mark @" +
                            set->Name;
                }
                WriteLine(line);
            }
            WriteFormat(u";");
            Unindent();
        }
    }
}

// Writes one contextual rule for either table; the keyword is "pos" or "sub". With backtrack items
// b, a, input c, d, lookahead e and lookup L called at position 1, the text is "sub a b c' d'
// lookup L e;". Without any call it is "ignore sub a b c' d' e;". A rule without input writes
// nothing.
void TFEADecompiler::WriteContextRule(std::u16string_view aKeyword, const TContextRule& aRule) {
    const TGlyphClassReferenceList& input = aRule.Input();
    if (input.Count() == 0) {
        return;
    }
    std::u16string body;
    bool anyLookup = false;
    // Backtrack is stored from the glyph nearest the input outwards, while the feature file is
    // written in reading order, so it is walked from the end.
    for (int32_t i = aRule.BackTrack().Count() - 1; i >= 0; --i) {
        body += u" " + GlyphClassReference(aRule.BackTrack().Items(i));
    }
    for (int32_t i = 0; i < input.Count(); ++i) {
        body += u" " + GlyphClassReference(input.Items(i)) + u"'";
        // Calls at the same position are written in the order of the records, right behind the
        // glyph they apply to.
        for (const TContextSubstTable* record : aRule.SubstTables()) {
            if (record->Sequence() != i || record->Table() == nullptr) {
                continue;
            }
            // The usage analysis decides whether the rule calls the original lookup or its copy,
            // depending on the lookup being written. A split mark lookup has several names, and
            // all of them are called so that none of its parts is lost.
            const bool copy = fAnalysis.CallsCopy(fCurrentLookup, fCurrentIsCopy, record->Table());
            for (const std::u16string& name : LookupNames(record->Table(), copy)) {
                body += u" lookup " + name;
            }
            anyLookup = true;
        }
    }
    for (int32_t i = 0; i < aRule.LookAhead().Count(); ++i) {
        body += u" " + GlyphClassReference(aRule.LookAhead().Items(i));
    }
    // A call past the input would read as a glyph named NULL: it is left out, with a note.
    for (const TContextSubstTable* record : aRule.SubstTables()) {
        if (record->Table() != nullptr && record->Sequence() >= input.Count()) {
            WriteLine(Format(u"# lookup %s at position %d lies past the input: left out",
                             {LookupName(record->Table()), record->Sequence()}));
        }
    }
    WriteLine((anyLookup ? u"" : u"ignore ") + std::u16string(aKeyword) + body + u";");
}

void TFEADecompiler::DecompileGPOSContext(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TAbstractContextBaseLookupSub>(aSubTable);
    for (const TContextRule* rule : subTable->Rules()) {
        WriteContextRule(u"pos", *rule);
    }
}

// ---- substitution

void TFEADecompiler::DecompileGSUBSimple(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    // One loop serves all substitutions of the "sub ... by ..." form: inputs and outputs are
    // written in sequence, so f and i to f_i gives "sub f i by f_i;". An item without output
    // deletes its input and ends in "by NULL"; an item without input is skipped.
    const auto* subTable = CheckedCast<TAbstractGSUBSimpleLookupSub>(aSubTable);
    for (const TGSUBSimpleItem* item : subTable->Items()) {
        if (item->Input().Count() == 0) {
            continue;
        }
        std::u16string line = u"sub";
        for (const TGlyphClass* input : item->Input()) {
            line += u" " + GlyphClassReference(input);
        }
        line += u" by";
        if (item->Output().Count() == 0) {
            line += u" NULL";
        }
        for (const TGlyphClass* output : item->Output()) {
            line += u" " + GlyphClassReference(output);
        }
        WriteLine(line + u";");
    }
}

// The first input item is the glyph to replace; all outputs stand in one bracket in stored order,
// which is the order in which alternates are offered. An item lacking either side is skipped.
void TFEADecompiler::DecompileGSUBAlternate(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TAbstractGSUBSimpleLookupSub>(aSubTable);
    for (const TGSUBSimpleItem* item : subTable->Items()) {
        if (item->Input().Count() == 0 || item->Output().Count() == 0) {
            continue;
        }
        std::u16string line = u"sub " + GlyphClassReference(item->Input().Items(0)) + u" from [";
        for (int32_t i = 0; i < item->Output().Count(); ++i) {
            line += (i > 0 ? u" " : u"") + GlyphClassReference(item->Output().Items(i));
        }
        WriteLine(line + u"];");
    }
}

void TFEADecompiler::DecompileGSUBContext(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TAbstractContextBaseLookupSub>(aSubTable);
    for (const TContextRule* rule : subTable->Rules()) {
        WriteContextRule(u"sub", *rule);
    }
}

// An rsub statement holds its replacement itself and calls no lookup. The single substitutions of
// each called lookup are therefore written out here, every one with the full context of the rule.
void TFEADecompiler::DecompileGSUBReverseChaining(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TGSUBRevChainingContextLookupSub>(aSubTable);
    const TContextRule& rule = subTable->Rule();
    std::u16string backtrack;
    // Reversed into reading order, as in WriteContextRule; the lookahead is already stored that
    // way.
    for (int32_t i = rule.BackTrack().Count() - 1; i >= 0; --i) {
        backtrack += u" " + GlyphClassReference(rule.BackTrack().Items(i));
    }
    std::u16string lookahead;
    for (const TGlyphClass* glyphClass : rule.LookAhead()) {
        lookahead += u" " + GlyphClassReference(glyphClass);
    }
    for (const TContextSubstTable* record : rule.SubstTables()) {
        // The cast gives null both for a missing lookup and for one that is not a single
        // substitution; either is passed over.
        const auto* single = dynamic_cast<const TGSUBSingleLookup*>(record->Table());
        if (single == nullptr) {
            continue;
        }
        for (const TAbstractFeatureSetLookupSub* sub : single->SubTables()) {
            const auto* simple = CheckedCast<const TAbstractGSUBSimpleLookupSub>(sub);
            for (const TGSUBSimpleItem* item : simple->Items()) {
                if (item->Input().Count() == 0 || item->Output().Count() == 0) {
                    continue;
                }
                // With backtrack b, a, lookahead c and a substitution of x by y, this gives "rsub
                // a b x' c by y;". Only the first input and first output are used, as a single
                // substitution has one of each.
                WriteLine(u"rsub" + backtrack + u" " + GlyphClassReference(item->Input().Items(0)) + u"'" +
                          lookahead + u" by " + GlyphClassReference(item->Output().Items(0)) + u";");
            }
        }
    }
}

} // namespace qm
