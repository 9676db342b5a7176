/*
 * Derives substitution and positioning lookups from glyph names, code points and anchors. The
 * helpers look up glyphs, fill substitution items and renew lookups and classes by name; the
 * positioning builders go through the font's scripts one at a time and attach what they make to a
 * feature of that script. Names are formed from the script tag and the anchor class, so building
 * again replaces the earlier lookup instead of adding a second one. A lookup from RenewLookup
 * starts empty: the caller has to fill it and pass it to AttachLookup. The script list, the suffix
 * index and the narrow width are kept for the life of the builder.
 */
#include "autobuild/features/feature_builder.h"

#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/script_tags.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/mark_anchor_pairs.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/outline_base.h"

#include <cmath>
#include <unordered_set>

namespace qm {

namespace {

// Bit n of the mask stands for category number n, so a mask of 6 accepts categories 1 and 2. An
// unassigned category fails even if its bit is set. The glyph must not be null.
bool IsCategoryInMask(TGlyphContainer* aGlyph, uint32_t aMask) {
    if (aGlyph->PreferredCodePoint() < 0) {
        return false;
    }
    const TGeneralCategory category = aGlyph->GeneralCategory();
    if (category == TGeneralCategory::gcUnassigned) {
        return false;
    }
    const auto bit = static_cast<uint32_t>(category);
    // Shifting a 32-bit value by 32 or more is undefined, hence the range test before the shift.
    return bit < 32 && (aMask & (uint32_t{1} << bit)) != 0;
}

bool IsMarkGlyph(const TGlyphContainer* aGlyph) {
    return aGlyph != nullptr && aGlyph->IsMarkEx();
}

} // namespace

// Besides creating the helpers, measures the widest mark that has a ".narrow" variant. The
// composition step starts out as a call to BuildComposition; it is held as a function object that
// AddAnchorBased tests before calling.
TOpenTypeFeatureBuilder::TOpenTypeFeatureBuilder(TFontContainer* aFontContainer)
    : fFontContainer(aFontContainer), fFeatureSet(aFontContainer->FeatureSet()),
      fCompositionStep(
          [](TOpenTypeFeatureBuilder& aBuilder, uint32_t aScript) { aBuilder.BuildComposition(aScript); }) {
    fFastNames.emplace(*fFontContainer);
    fScripts = std::make_unique<TOpenTypeScripts>(fFontContainer);

    // Goes from each variant back to its mark, for example from "acutecomb.narrow" to "acutecomb",
    // and measures the ink of the plain mark. Marks 210 and 260 units wide give 260.
    int32_t widest = -1;
    for (TGlyphContainer* glyph : *fFontContainer) {
        const TComplexGlyphName name(glyph->Name());
        if (!name.LastSuffixEquals(u"narrow")) {
            continue;
        }
        TGlyphContainer* mark = GlyphNamed(name.GlyphNameWithoutSuffix());
        if (mark == nullptr || !mark->IsMarkEx() || mark->MainOutline() == nullptr) {
            continue;
        }
        const TDoubleRect ink = mark->MainOutline()->BoundingBoxInk();
        const double width = std::nearbyint(ink.Right - ink.Left);
        // Converting a NaN or infinite width to an integer is undefined, so such a box is left
        // out.
        if (std::isfinite(width) && width > widest) {
            widest = static_cast<int32_t>(width);
        }
    }
    // A widest ink of 0 counts as no narrow width, the same as finding no mark.
    fNarrowWidth = widest > 0 ? widest : -1;
}

// Holds the distinct suffixes found in the font, so that one question costs a hash lookup and not
// a walk through the glyphs.
struct TOpenTypeFeatureBuilder::TSuffixIndex {
    std::unordered_set<std::u16string> Suffixes;
};

// The index is filled by the first call and not refreshed afterwards, so a suffix that comes in
// later through a new or renamed glyph is not seen.
bool TOpenTypeFeatureBuilder::SuffixOccurs(std::u16string_view aSuffix) {
    if (fSuffixIndex == nullptr) {
        fSuffixIndex = std::make_unique<TSuffixIndex>();
        for (TGlyphContainer* glyph : *fFontContainer) {
            // Names without a dot have no suffix, and skipping them saves parsing most plain
            // names.
            if (glyph->Name().find(u'.') == std::u16string::npos) {
                continue;
            }
            const TComplexGlyphName name(glyph->Name());
            // Every suffix of a name gets its own entry, so one in the middle of a name is found
            // as well as the last one.
            for (int32_t i = 0; i < name.SuffixList().Count(); ++i) {
                fSuffixIndex->Suffixes.insert(name.SuffixList()[i]);
            }
        }
    }
    return fSuffixIndex->Suffixes.count(std::u16string(aSuffix)) > 0;
}

// Releases the two helpers in the reverse order of their creation.
TOpenTypeFeatureBuilder::~TOpenTypeFeatureBuilder() {
    fScripts.reset();
    fFastNames.reset();
}

// Gives null for an empty name as well as for an unknown one, so callers can pass on the result of
// splitting a name without testing it first.
TGlyphContainer* TOpenTypeFeatureBuilder::GlyphNamed(const std::u16string& aName) {
    TGlyphContainer* glyph = nullptr;
    if (aName.empty() || !fFontContainer->GlyphByName(aName, glyph)) {
        return nullptr;
    }
    return glyph;
}

TGlyphContainer* TOpenTypeFeatureBuilder::GlyphOfCodePoint(int64_t aCodePoint) {
    TGlyphContainer* glyph = nullptr;
    if (!fFontContainer->GlyphByCodepoint(aCodePoint, glyph)) {
        return nullptr;
    }
    return glyph;
}

// Gives a fresh lookup under the name, taking the place of an existing one. Settings and subtables
// of the old lookup are not carried over by this method.
TAbstractFeatureSetLookup* TOpenTypeFeatureBuilder::RenewLookup(TFeatureSetLookupClass aLookupClass,
                                                                const std::u16string& aName) {
    // Searched before the new lookup is given the same name; afterwards the search could find the
    // new one.
    TAbstractFeatureSetLookup* old = fFeatureSet->Lookups()->FindByName(aName);
    TAbstractFeatureSetLookup* lookup = fFeatureSet->AddLookup(aLookupClass);
    lookup->SetName(aName);
    if (old != nullptr) {
        // The replacement needs the old lookup still in place, so deleting it comes last.
        fFeatureSet->ReplaceLookup(old, lookup, true, true);
        fFeatureSet->DeleteLookup(old);
    }
    return lookup;
}

void TOpenTypeFeatureBuilder::DeleteLookupByName(std::u16string_view aName) {
    fFeatureSet->DeleteLookup(aName);
}

// Gives an empty class under the name. The old class is removed first, because forcing the name
// while it exists would hand back the old class with its members. Pointers to the old class must
// not be used after this call.
TGlyphClass* TOpenTypeFeatureBuilder::RenewClass(const std::u16string& aName) {
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    if (TGlyphClass* old = classes->GetClassByName(aName); old != nullptr) {
        fFeatureSet->RemoveClass(old);
    }
    return classes->ForceByName(aName);
}

// Appends to two parallel lists: aBases[i] belongs to aVariants[i], the pairing
// FillSingleSubstitution depends on. With suffix "sc", the glyph "a.sc" is paired with "a". A
// variant whose base is missing from the font is skipped.
void TOpenTypeFeatureBuilder::CollectSuffixVariants(TGlyphContainerList& aBases,
                                                    TGlyphContainerList& aVariants,
                                                    std::u16string_view aSuffix, uint32_t aCategoryMask) {
    for (TGlyphContainer* glyph : *fFontContainer) {
        const TComplexGlyphName name(glyph->Name());
        if (!name.LastSuffixEquals(aSuffix)) {
            continue;
        }
        TGlyphContainer* base = GlyphNamed(name.GlyphNameWithoutLastSuffix());
        // The first pair for a base wins, and that includes pairs the caller had in the lists
        // beforehand; a second entry would give one input two outputs.
        if (base == nullptr || aBases.Contains(base)) {
            continue;
        }
        // The category is tested on the base, not on the variant, which often has no code point. A
        // mask of 0 accepts every base.
        if (aCategoryMask != 0 && !IsCategoryInMask(base, aCategoryMask)) {
            continue;
        }
        aBases.Add(base);
        aVariants.Add(glyph);
    }
}

// Turns each pair into an item with one input and one output glyph. Lists of different length add
// nothing at all, since the pairing by position would be meaningless.
void TOpenTypeFeatureBuilder::FillSingleSubstitution(TAbstractGSUBSimpleLookupSub* aSubTable,
                                                     const TGlyphContainerList& aInputs,
                                                     const TGlyphContainerList& aOutputs) {
    if (aInputs.Count() != aOutputs.Count()) {
        return;
    }
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    for (int32_t i = 0; i < aInputs.Count(); ++i) {
        TGSUBSimpleItem* item = aSubTable->Items().AddItem();
        item->Input().Add(classes->ForceByGlyph(aInputs[i]));
        item->Output().Add(classes->ForceByGlyph(aOutputs[i]));
    }
}

// Tries three spellings of one part of a ligature name: with the ligature's suffix, without it,
// then the part as written. For the first part of "f_i.sc" that means "f.sc", then "f".
TGlyphContainer* TOpenTypeFeatureBuilder::FindComponentGlyph(const TComplexGlyphName& aName, int32_t aIndex) {
    if (TGlyphContainer* suffixed = GlyphNamed(aName.LigatureWithSuffix(aIndex)); suffixed != nullptr) {
        return suffixed;
    }
    if (TGlyphContainer* plain = GlyphNamed(aName.LigatureWithoutSuffix(aIndex)); plain != nullptr) {
        // A plain glyph is accepted only if it is a mark. A plain letter ends the search with null
        // instead of going on to the third spelling, so a suffixed ligature is not made from
        // unsuffixed letters.
        return plain->IsMarkEx() ? plain : nullptr;
    }
    return GlyphNamed(aName.Ligatures()[aIndex]);
}

bool TOpenTypeFeatureBuilder::AddLigatureFromName(TAbstractGSUBSimpleLookupSub* aSubTable,
                                                  TGlyphContainer* aGlyph, const TComplexGlyphName& aName,
                                                  int32_t aCount, bool aExact) {
    return AddLigatureFromName(aSubTable->Items(), aGlyph, aName, aCount, aExact);
}

// Adds one item that turns the parts of the name into aGlyph. The list is touched only after all
// tests have passed, so a false result leaves it unchanged.
bool TOpenTypeFeatureBuilder::AddLigatureFromName(TGSUBSimpleList& aItems, TGlyphContainer* aGlyph,
                                                  const TComplexGlyphName& aName, int32_t aCount,
                                                  bool aExact) {
    const int32_t count = aName.Ligatures().Count();
    TGlyphContainerList components;
    for (int32_t i = 0; i < count; ++i) {
        TGlyphContainer* component = FindComponentGlyph(aName, i);
        // One missing part rejects the ligature, and so does a mark in first position; marks in
        // later positions are allowed.
        if (component == nullptr || (i == 0 && IsMarkGlyph(component))) {
            return false;
        }
        components.Add(component);
    }
    // With aExact the number of parts has to equal aCount, otherwise aCount is the minimum. A name
    // of 3 parts with aCount 2 fails when exact and passes when not.
    if (aExact ? count != aCount : count < aCount) {
        return false;
    }
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    TGSUBSimpleItem* item = aItems.AddItem();
    for (TGlyphContainer* component : components) {
        item->Input().Add(classes->ForceByGlyph(component));
    }
    item->Output().Add(classes->ForceByGlyph(aGlyph));
    return true;
}

// Adds an item that turns the glyphs of the given code points, in that order, into aGlyph. aDone
// is shared between calls: without aRepeat a glyph listed there is refused, so it gets no second
// composition, while aRepeat allows further ones.
bool TOpenTypeFeatureBuilder::AddComposition(TAbstractGSUBSimpleLookupSub* aSubTable,
                                             TGlyphContainerList& aDone, bool aRepeat,
                                             TGlyphContainer* aGlyph,
                                             std::initializer_list<int64_t> aComponents) {
    if (aGlyph == nullptr || aComponents.size() == 0 || (!aRepeat && aDone.Contains(aGlyph))) {
        return false;
    }
    // All components are resolved before the item is created, so a code point the font lacks
    // cannot leave a half-filled item behind.
    TGlyphContainerList components;
    for (int64_t codePoint : aComponents) {
        TGlyphContainer* component = nullptr;
        if (!fFontContainer->GlyphByCodepoint(codePoint, component) || component == nullptr) {
            return false;
        }
        components.Add(component);
    }
    // Recorded only on success, so after a failed attempt the caller can still try another
    // sequence for the same glyph.
    aDone.AddUnique(aGlyph);
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    TGSUBSimpleItem* item = aSubTable->Items().AddItem();
    for (TGlyphContainer* component : components) {
        item->Input().Add(classes->ForceByGlyph(component));
    }
    item->Output().Add(classes->ForceByGlyph(aGlyph));
    return true;
}

bool TOpenTypeFeatureBuilder::AddCompositionByName(TAbstractGSUBSimpleLookupSub* aSubTable,
                                                   TGlyphContainerList& aDone, bool aRepeat,
                                                   const std::u16string& aName,
                                                   std::initializer_list<int64_t> aComponents) {
    // An unknown name arrives as null, which AddComposition answers with false.
    return AddComposition(aSubTable, aDone, aRepeat, GlyphNamed(aName), aComponents);
}

bool TOpenTypeFeatureBuilder::AddCompositionByCodePoint(TAbstractGSUBSimpleLookupSub* aSubTable,
                                                        TGlyphContainerList& aDone, bool aRepeat,
                                                        int64_t aCodePoint,
                                                        std::initializer_list<int64_t> aComponents) {
    TGlyphContainer* glyph = nullptr;
    if (!fFontContainer->GlyphByCodepoint(aCodePoint, glyph)) {
        return false;
    }
    return AddComposition(aSubTable, aDone, aRepeat, glyph, aComponents);
}

// Returns the first item in list order that has exactly one input matching the class. Items with
// several inputs are passed over even if one of them matches, and null means there is none.
TGSUBSimpleItem* TOpenTypeFeatureBuilder::FindItemBySingleInput(const TAbstractGSUBSimpleLookupSub* aSubTable,
                                                                const TGlyphClass* aClass) {
    for (TGSUBSimpleItem* item : aSubTable->Items()) {
        if (item->Input().Count() == 1 && item->Input()[0] != nullptr && item->Input()[0]->Matches(aClass)) {
            return item;
        }
    }
    return nullptr;
}

// Only adds flags: those already set on the lookup stay, and the right-to-left flag is not cleared
// for other scripts.
void TOpenTypeFeatureBuilder::SetIgnoreMarksAndDirection(TAbstractFeatureSetLookup* aLookup,
                                                         uint32_t aScript) {
    TOTLFLookupFlags flags = aLookup->Flags() | lfIgnoreMarks;
    if (IsRightToLeftScript(aScript)) {
        flags |= lfRightToLeft;
    }
    aLookup->SetFlags(flags);
}

// The array reference of 5 characters takes only literals of four letters plus the terminating
// zero, so a tag of the wrong length does not compile.
void TOpenTypeFeatureBuilder::AttachLookup(uint32_t aScript, const char (&aFeature)[5],
                                           TAbstractFeatureSetLookup* aLookup) {
    AttachLookup(aScript, FeatureTag(aFeature), aLookup);
}

void TOpenTypeFeatureBuilder::AttachLookup(uint32_t aScript, uint32_t aFeatureTag,
                                           TAbstractFeatureSetLookup* aLookup) {
    fFeatureSet->AddLookupToFeature(TOpenTypeScriptTag(aScript), TOpenTypeFeatureTagRec(aFeatureTag), aLookup,
                                    false);
}

// ---- anchor-based positioning

void TOpenTypeFeatureBuilder::AddAnchorBased() {
    // Scripts without a known code are skipped, since lookup names and script tags are formed from
    // it.
    for (TOpenTypeScript* script : *fScripts) {
        const uint32_t code = script->OpenTypeScriptEnum();
        if (!IsKnownScriptCode(code)) {
            continue;
        }
        // Determined once per script and handed to each anchor class, where it decides about
        // classes that only marks carry. One glyph with anchors is enough.
        bool hasAnchors = false;
        for (TGlyphContainer* glyph : *fFontContainer) {
            if (static_cast<uint32_t>(glyph->GetScriptEnum()) == code &&
                fFeatureSet->Anchors()->ByGlyph(glyph) != nullptr) {
                hasAnchors = true;
                break;
            }
        }
        TAnchorClassList* anchorClasses = fFeatureSet->AnchorClasses();
        for (int32_t i = 0; i < anchorClasses->Count(); ++i) {
            BuildAnchorClass(code, anchorClasses->Items(i), hasAnchors);
        }
        // Runs once per script, after all its anchor classes have been built; an empty step is
        // skipped.
        if (fCompositionStep != nullptr) {
            fCompositionStep(*this, code);
        }
    }
}

// Sorts the glyphs that carry the anchor class into five glyph classes, then makes up to three
// lookups from them: mark to base, mark to ligature and mark to mark. Classes that end up in no
// lookup are offered for removal.
void TOpenTypeFeatureBuilder::BuildAnchorClass(uint32_t aScript, TAnchorClass* aAnchorClass,
                                               bool aScriptHasAnchors) {
    const std::u16string& anchorName = aAnchorClass->Name();
    // Anchor classes whose name starts with "#" are left out before anything is renewed, so
    // nothing is built or replaced for them.
    if (!anchorName.empty() && anchorName[0] == u'#') {
        return;
    }
    // References are counted afresh, because RemoveUnreferenced further down depends on them.
    fFeatureSet->ClearReferences();
    fFeatureSet->Lookups()->ReferenceClasses(true);

    // For Latin and the anchor class "top" the names are "latn_base_top", "latn_liga_top",
    // "latn_mark_top" and so on. The mark-to-base lookup below uses the same name as the class of
    // marks.
    const std::u16string prefix = TOpenTypeScriptTag(aScript).ToString();
    TGlyphClass* bases = RenewClass(prefix + u"_base_" + anchorName);
    TGlyphClass* ligatures = RenewClass(prefix + u"_liga_" + anchorName);
    TGlyphClass* marks = RenewClass(prefix + u"_mark_" + anchorName);
    TGlyphClass* mkmkBases = RenewClass(prefix + u"_mkmk_base_" + anchorName);
    TGlyphClass* mkmkMarks = RenewClass(prefix + u"_mkmk_mark_" + anchorName);

    TGlyphAnchors* anchors = fFeatureSet->Anchors();
    for (TGlyphContainer* glyph : *fFontContainer) {
        // Common and Inherited glyphs (a dotted circle, the combining marks) serve every script.
        const auto glyphScript = static_cast<uint32_t>(glyph->GetScriptEnum());
        if (glyphScript != ScriptCodeCommon && glyphScript != ScriptCodeInherited && glyphScript != aScript) {
            continue;
        }
        const TGlyphOpenTypeType type = glyph->OTTypeUsed();
        // The last argument selects the side of the anchor: true is the mark side, false the base
        // side. A mark with both goes into marks, mkmkMarks and mkmkBases, so it can attach to a
        // letter and carry another mark itself.
        if (type == TGlyphOpenTypeType::gotMark &&
            anchors->FindAnchorSet(glyph, aAnchorClass, true) != nullptr) {
            marks->AddUniqueByGlyph(glyph);
            mkmkMarks->AddUniqueByGlyph(glyph);
        }
        if (anchors->FindAnchorSet(glyph, aAnchorClass, false) != nullptr) {
            if (type == TGlyphOpenTypeType::gotBase) {
                bases->AddUniqueByGlyph(glyph);
            } else if (type == TGlyphOpenTypeType::gotLigature) {
                ligatures->AddUniqueByGlyph(glyph);
            } else if (type == TGlyphOpenTypeType::gotMark) {
                mkmkBases->AddUniqueByGlyph(glyph);
            }
        }
    }

    // A script gets no mark lookups from script-neutral glyphs alone. A class only marks carry (the
    // stacking of marks) is judged by whether the script has glyphs with anchors at all.
    const bool stackingOnly = bases->GlyphCount() == 0 && ligatures->GlyphCount() == 0;
    // Counts only glyphs of the script itself. If a dotted circle and the combining marks are all
    // that was found, the sum is 0 although bases and marks both have members.
    const int32_t ownGlyphs = bases->Glyphs().ByScript(aScript) + ligatures->Glyphs().ByScript(aScript) +
                              marks->Glyphs().ByScript(aScript);
    if (ownGlyphs == 0 && !(stackingOnly && aScriptHasAnchors)) {
        // An empty coverage leaves the class of marks without glyphs. Both the base and ligature
        // branch and the mark-to-mark test require marks, so this one step turns off all three
        // lookups.
        marks->BuildFromCoverageTable(TOpenTypeCoverageTable(fFeatureSet));
    }

    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    const bool rightToLeft = IsRightToLeftScript(aScript);
    // Mark to mark needs no base of its anchor class: fonts keep the stacking of marks in anchor
    // classes of their own, which no base carries.
    const bool withMkmk =
        marks->GlyphCount() > 0 && mkmkBases->GlyphCount() > 0 && mkmkMarks->GlyphCount() > 0;
    // One attachment lookup of one subtable: these bases take these marks at the anchor class.
    const auto attach = [&](TAbstractFeatureSetLookup* aLookup, bool aRightToLeft, const char(&aFeature)[5],
                            TGlyphClass* aBases, TGlyphClass* aMarks) {
        // The flag is added to the flags the lookup was created with.
        if (aRightToLeft) {
            aLookup->SetFlags(aLookup->Flags() | lfRightToLeft);
        }
        AttachLookup(aScript, aFeature, aLookup);
        // The cast requires a lookup whose subtables derive from TGPOSMarkToXXXLookupSub, so only
        // the mark attachment lookups may be passed in.
        auto* subTable = static_cast<TGPOSMarkToXXXLookupSub*>(aLookup->AddSubTable());
        subTable->Bases().Add(aBases);
        subTable->Marks().Add(aMarks);
        // Ties this class of marks to the anchor class; without the pair the subtable would list
        // bases and marks but not the anchor they meet at.
        subTable->Pairs().ForceAnchor(aMarks, aAnchorClass);
    };
    if ((bases->GlyphCount() > 0 || ligatures->GlyphCount() > 0) && marks->GlyphCount() > 0) {
        // Only the marks of the Latin "top" class are remembered in fClassMarkTop, and only when
        // there is something for them to attach to.
        if (aScript == ScriptTag("latn") && fFeatureSet->AnchorClasses()->FindClass(u"top") == aAnchorClass) {
            fClassMarkTop = marks;
        }
        if (bases->GlyphCount() > 0) {
            // The lookup is renewed inside the branch, so no empty lookup is created when there
            // are no bases.
            attach(RenewLookup(&TGPOSMarkToXXXLookup::Create, prefix + u"_mark_" + anchorName), rightToLeft,
                   "mark", bases, marks);
        } else {
            classes->RemoveUnreferenced(bases);
        }
        if (ligatures->GlyphCount() > 0) {
            // Here the right-to-left flag is given for Arabic only, while the other two lookups
            // take it for every right-to-left script.
            attach(RenewLookup(&TGPOSMarkToLigatureLookup::Create, prefix + u"_mklg_" + anchorName),
                   aScript == ScriptTag("arab"), "mark", ligatures, marks);
        } else {
            classes->RemoveUnreferenced(ligatures);
        }
    } else {
        // Mark to mark can still be built after this: mkmkMarks is a class of its own with the
        // same glyphs, so letting go of marks does not affect it.
        classes->RemoveUnreferenced(bases);
        classes->RemoveUnreferenced(ligatures);
        classes->RemoveUnreferenced(marks);
    }
    if (withMkmk) {
        attach(RenewLookup(&TGPOSMarkToMarkLookup::Create, prefix + u"_mkmk_" + anchorName), rightToLeft,
               "mkmk", mkmkBases, mkmkMarks);
    } else {
        classes->RemoveUnreferenced(mkmkBases);
        classes->RemoveUnreferenced(mkmkMarks);
    }
}

// ---- cursive attachment

void TOpenTypeFeatureBuilder::AddCursivePositioning() {
    for (TOpenTypeScript* script : *fScripts) {
        const uint32_t code = script->OpenTypeScriptEnum();
        if (IsKnownScriptCode(code)) {
            BuildCursive(code);
        }
    }
}

// Collects glyphs with exit or entry anchors into one cursive lookup for the script. The lookup is
// created before it is known whether any glyph qualifies and deleted again if none does; as
// RenewLookup has by then replaced an earlier one of that name, a script that lost its cursive
// anchors also loses the old lookup.
void TOpenTypeFeatureBuilder::BuildCursive(uint32_t aScript) {
    TAbstractFeatureSetLookup* lookup =
        RenewLookup(&TGPOSCursiveLookup::Create, TOpenTypeScriptTag(aScript).ToString() + u"_curs");
    SetIgnoreMarksAndDirection(lookup, aScript);
    auto* subTable = static_cast<TGPOSCursiveLookupSub*>(lookup->AddSubTable());

    TGlyphAnchors* anchors = fFeatureSet->Anchors();
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    for (TGlyphContainer* glyph : *fFontContainer) {
        // Uses the shaping filter instead of comparing script codes directly as BuildAnchorClass
        // does.
        if (!ScriptMatchesShapingFilter(static_cast<uint32_t>(glyph->GetScriptEnum()), aScript)) {
            continue;
        }
        // The subtable's Bases take the glyphs with an exit and its Marks those with an entry,
        // because the exit of one glyph joins the entry of the next. A glyph with both, such as a
        // medial letter form, is added to both lists.
        const bool exit = anchors->FindAnchorSetExit(glyph) != nullptr;
        const bool entry = anchors->FindAnchorSetEntry(glyph) != nullptr;
        if (!exit && !entry) {
            continue;
        }
        TGlyphClass* glyphClass = classes->ForceByGlyph(glyph);
        // The position test keeps a class from being listed twice.
        if (exit && subTable->Bases().IndexOf(glyphClass) < 0) {
            subTable->Bases().Add(glyphClass);
        }
        if (entry && subTable->Marks().IndexOf(glyphClass) < 0) {
            subTable->Marks().Add(glyphClass);
        }
    }
    // Attached only when filled, so the "curs" feature does not come to refer to a lookup that is
    // about to be deleted.
    if (subTable->Empty()) {
        fFeatureSet->DeleteLookup(lookup);
    } else {
        AttachLookup(aScript, "curs", lookup);
    }
}

} // namespace qm
