/*
 * Trims a feature set's layout model and merges its duplicates, working directly on the lists the
 * feature set owns. Each public pass chains small steps whose order matters, because removing one
 * object can empty or release the object that held it. Reference counts are snapshots: a step that
 * trusts RefCount first asks for a recount, and its deletions may make the counts stale again. The
 * anchor part indexes which glyph containers use each anchor class, decides merges from that
 * index, then renames classes through a callback that tells whether a code point's glyph carries
 * the class as a mark.
 */
#include "layout/model/feature_set_optimizer.h"

#include "fontcontainer/font_container.h"
#include "layout/model/feature_params.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"

#include <initializer_list>
#include <vector>

namespace qm {

namespace {

// The lookup kind of the reverse chaining contextual single substitution.
constexpr uint8_t kReverseChainingLookupKind = 17;

// One test of a naming rule: the name a class gets when it is the mark anchor of the glyph of one of
// the code points.
struct TAnchorNameTest {
    // An initializer_list does not own its elements. The tables below live at namespace scope, so
    // their arrays last as long as the tables do; an entry built inside a function must not be
    // kept after it returns.
    std::initializer_list<int32_t> CodePoints;
    const char16_t* Name;
};

// OptimizeAnchorClasses compares class names with the literals "top" and "bottom" to decide which
// classes skip the second rule, so a name changed here has to change there too.
const std::initializer_list<TAnchorNameTest> kFirstRuleTests = {
    {{0x0301, 0x030C, 0x030F, 0x0312}, u"top"},
    {{0x0323, 0x0347, 0x035F}, u"bottom"},
};

// "topright" shares the test of "caronslovak", which comes after it and so always decides; the marks
// that are to select "topright" have not been chosen.
const std::initializer_list<TAnchorNameTest> kSecondRuleTests = {
    {{0x0326}, u"bottom"},
    {{0x031B}, u"horn"},
    {{0x0327}, u"cedilla"},
    {{0x0328}, u"ogonek"},
    {{0x0315}, u"topright"},
    {{0x0315}, u"caronslovak"},
    {{0x0309}, u"hook"},
    {{0x0338}, u"center"},
    {{0x0335}, u"stroke"},
    {{0x0653, 0x0654}, u"top-arab"},
    {{0x064D, 0x0650, 0x0655, 0x0656}, u"bottom-arab"},
    {{0x05BF}, u"top-hebr"},
    {{0x05B9, 0x05BA, 0x05C2}, u"topleft-hebr"},
    {{0x05C1}, u"topright-hebr"},
    {{0x05BC}, u"center-hebr"},
    {{0x05B0, 0x05C7}, u"bottom-hebr"},
    {{0x0591, 0x05AD}, u"bottomleft-hebr"},
    {{0x0B82, 0x0BCD}, u"top-tml2"},
    {{0x10EAB, 0x10EAC}, u"top-yezi"},
};

// Narrower than the first rule. A merged class that is the mark anchor of U+030C but of neither
// code point here gets no name from this table; the first rule, run after all merges, can still
// name it "top".
const std::initializer_list<TAnchorNameTest> kMergedClassTests = {
    {{0x0301}, u"top"},
    {{0x0323}, u"bottom"},
};

// Each test that holds replaces the name the tests before it gave.
std::u16string NameByTests(const std::initializer_list<TAnchorNameTest>& aTests,
                           const TMarkAnchorTest& aIsMarkAnchorOf) {
    // Stays empty when no test holds, which TakeAnchorClassName reads as "keep the present name".
    std::u16string name;
    for (const TAnchorNameTest& test : aTests) {
        for (int32_t codePoint : test.CodePoints) {
            if (aIsMarkAnchorOf(codePoint)) {
                name = test.Name;
                // Leaves only the loop over this test's code points; the later tests still run.
                // With the first rule, a class that is the mark anchor of both U+0301 and U+0323
                // is first named "top" and then "bottom", and "bottom" is returned.
                break;
            }
        }
    }
    return name;
}

} // namespace

TOpenTypeFeatureSetOptimizer::TOpenTypeFeatureSetOptimizer(TOpenTypeFeatureSet* aFeatureSet)
    : fFeatureSet(aFeatureSet) {}

TOpenTypeFeatureSetOptimizer::~TOpenTypeFeatureSetOptimizer() = default;

// ---------------------------------------------------------------------------------------------------
// Passes

void TOpenTypeFeatureSetOptimizer::OptimizeAfterFontLoad() {
    TFeatureSetUpdateGuard batch(*fFeatureSet);
    DeleteNumberedTags();
    // The deletions go from content to holder: a removed lookup can leave a feature empty, a
    // removed feature can leave a language empty, and a removed language can leave a script empty.
    // In the reverse order, holders emptied by a later step would remain.
    DeleteEmptyLookups();
    DeleteEmptyFeatures();
    DeleteEmptyLanguages();
    DeleteEmptyScripts();
    OptimizeDuplicateFeatures();
    PrepareVariations();
    OptimizeAnchorClasses();
    fFeatureSet->CreatePrettyNamesEx(false, false);
    fFeatureSet->GlyphClasses()->CleanClasses(
        TGlyphClassCleanFlags{TGlyphClassCleanFlag::gcfSingleOnly, TGlyphClassCleanFlag::gcfEmpty});
    fFeatureSet->DeleteEmptyGlyphClasses();
}

// Unlike the pass after loading, this one calls neither DeleteEmptyLanguages nor
// DeleteEmptyScripts, and it compacts the anchors without merging or renaming anchor classes, so
// the class names the compiled source gave are not replaced by the naming rules.
void TOpenTypeFeatureSetOptimizer::OptimizeAfterFontCompile() {
    TFeatureSetUpdateGuard batch(*fFeatureSet);
    DeleteNumberedTags();
    DeleteEmptyLookups();
    DeleteEmptyFeatures();
    OptimizeDuplicateFeatures();
    PrepareVariations();
    CompactAnchors();
    fFeatureSet->CreatePrettyNamesEx(false, false);
    fFeatureSet->GlyphClasses()->CleanClasses(
        TGlyphClassCleanFlags{TGlyphClassCleanFlag::gcfSingleOnly, TGlyphClassCleanFlag::gcfEmpty});
    fFeatureSet->DeleteEmptyGlyphClasses();
}

void TOpenTypeFeatureSetOptimizer::OptimizeBeforeSplit() {
    TFeatureSetUpdateGuard batch(*fFeatureSet);
    PrepareReverseLookups();
    OptimizeDuplicateFeatures();
    DeleteUnreferenced();
}

// Lookups, glyph classes and anchor classes are not cleaned by this pass; its steps go through the
// feature list alone. Empty features go first, so the recount in DeleteUnusedFeatures already sees
// the list without them.
void TOpenTypeFeatureSetOptimizer::OptimizeForSave() {
    TFeatureSetUpdateGuard batch(*fFeatureSet);
    DeleteEmptyFeatures();
    DeleteUnusedFeatures();
    OptimizeDuplicateFeatures();
}

void TOpenTypeFeatureSetOptimizer::OptimizeGeneric() {
    DeleteUnreferenced();
}

// ---------------------------------------------------------------------------------------------------
// Steps

void TOpenTypeFeatureSetOptimizer::DeleteNumberedTags() {
    TFeatureSetUpdateGuard batch(*fFeatureSet);
    TOpenTypeFeatureScriptList* scripts = fFeatureSet->Scripts();
    // Both levels run from the end, so deleting entry l or i does not shift the entries still to
    // be visited. Only the listed languages are tested by tag; a script's DefaultLanguage is not
    // looked at.
    for (int32_t s = scripts->Count() - 1; s >= 0; --s) {
        TOpenTypeFeatureLanguageList* languages = scripts->Items(s)->Languages();
        for (int32_t l = languages->Count() - 1; l >= 0; --l) {
            if (IsNumberedFeatureTag(languages->Items(l)->Tag().Signature)) {
                languages->Delete(l);
            }
        }
    }
    TOpenTypeFeatureList* features = fFeatureSet->Features();
    for (int32_t i = features->Count() - 1; i >= 0; --i) {
        TOpenTypeFeature* feature = features->Items(i);
        if (IsNumberedFeatureTag(feature->Tag().Signature)) {
            fFeatureSet->DeleteFeature(feature);
        }
    }
}

void TOpenTypeFeatureSetOptimizer::DeleteEmptyLookups() {
    fFeatureSet->Lookups()->DeleteEmptyLookups();
}

void TOpenTypeFeatureSetOptimizer::DeleteEmptySubTables() {
    fFeatureSet->Lookups()->DeleteEmptySubTables();
}

void TOpenTypeFeatureSetOptimizer::DeleteEmptyFeatures() {
    TFeatureSetUpdateGuard batch(*fFeatureSet);
    TOpenTypeFeatureList* features = fFeatureSet->Features();
    // Read once before the loop, since the answer does not depend on which feature is being looked
    // at.
    const bool opticalSizeHasContent =
        fFeatureSet->FeatureParams()->OTLFFeatureParamOpticalSize()->IncludesContent();
    for (int32_t i = features->Count() - 1; i >= 0; --i) {
        TOpenTypeFeature* feature = features->Items(i);
        if (!feature->Empty()) {
            continue;
        }
        const bool keptBySize =
            feature->Tag().FeatureParamGroup() == TFeatureParamGroup::fpgOpticalSize && opticalSizeHasContent;
        // An empty feature can still matter: a variation may refer to it, and the size feature
        // carries its data in the feature parameters instead of in lookups. Dropping this test
        // would lose both kinds.
        if (keptBySize || fFeatureSet->Variations()->FeatureInUse(feature)) {
            continue;
        }
        fFeatureSet->DeleteFeature(feature);
    }
}

void TOpenTypeFeatureSetOptimizer::DeleteEmptyLanguages() {
    fFeatureSet->Scripts()->DeleteEmptyLanguages();
}

void TOpenTypeFeatureSetOptimizer::DeleteEmptyScripts() {
    fFeatureSet->Scripts()->DeleteEmptyScripts();
}

void TOpenTypeFeatureSetOptimizer::DeleteUnusedFeatures() {
    // RefCount holds whatever the last recount left, so it must be refreshed here. The loop then
    // works from this one snapshot; a feature that loses its last reference through a deletion
    // below is not sure to be caught in this run.
    fFeatureSet->UpdateReferenceCounters();
    TOpenTypeFeatureList* features = fFeatureSet->Features();
    for (int32_t i = features->Count() - 1; i >= 0; --i) {
        TOpenTypeFeature* feature = features->Items(i);
        if (feature->RefCount() == 0) {
            fFeatureSet->DeleteFeature(feature);
        }
    }
}

void TOpenTypeFeatureSetOptimizer::DeleteUselessVariations() {
    TOpenTypeFeatureVariationList* variations = fFeatureSet->Variations();
    for (int32_t i = variations->Count() - 1; i >= 0; --i) {
        if (variations->Items(i)->Substitutions()->Useless()) {
            variations->Delete(i);
        }
    }
}

void TOpenTypeFeatureSetOptimizer::DeleteUnreferenced() {
    // Emptying a script or dropping a useless variation can leave a feature, and with it its lookups,
    // used by nothing: those would be written into the table although no feature reaches them, and read
    // back they would be dropped. So the pass repeats until a round removes nothing.
    const auto objectCount = [this] {
        // Counts the objects whose removal can release others. A default language is held apart
        // from Languages and may be null, so it is added separately. Subtables and glyph classes
        // are not part of the sum, so removing only those does not start another round.
        int64_t count = fFeatureSet->Features()->Count() + fFeatureSet->Lookups()->Count() +
                        fFeatureSet->Variations()->Count();
        for (TOpenTypeFeatureScript* script : *fFeatureSet->Scripts()) {
            count += 1 + (script->DefaultLanguage() != nullptr ? 1 : 0) + script->Languages()->Count();
        }
        return count;
    };
    // The start value -1 can never equal a count, so at least one round runs. If the sum is 40 and
    // a round leaves 37, then 40 differs from 37 and a second round starts; if that one leaves 37
    // as well, the loop ends.
    for (int64_t before = -1; before != objectCount();) {
        before = objectCount();
        fFeatureSet->UpdateReferenceCounters();

        TOpenTypeFeatureList* features = fFeatureSet->Features();
        for (int32_t i = features->Count() - 1; i >= 0; --i) {
            TOpenTypeFeature* feature = features->Items(i);
            if (feature->RefCount() == 0) {
                // The variations let go of the feature before the list destroys it, because a
                // destroyed feature set object does not remove itself from the places that refer
                // to it.
                fFeatureSet->Variations()->DeleteFeature(feature);
                features->Delete(i);
            }
        }

        TFeatureSetLookupList* lookups = fFeatureSet->Lookups();
        for (int32_t i = lookups->Count() - 1; i >= 0; --i) {
            TAbstractFeatureSetLookup* lookup = lookups->Items(i);
            // These counts come from the recount at the start of the round, before the features
            // above were deleted. A lookup whose count still includes such a feature stays for now
            // and is judged again after the next recount.
            if (lookup->RefCount() == 0) {
                LogText(u"DeleteUnreferenced Lookups found, removing %d %s", {i, lookup->Name()});
                lookups->Delete(i);
            }
        }

        // Runs ahead of DeleteEmptyLookups so that a lookup left without subtables can go in the
        // same round.
        DeleteEmptySubTables();
        OptimizeFeatureSet();
        DeleteEmptyLookups();
        // Must come before DeleteEmptyFeatures, which keeps an empty feature as long as a
        // variation uses it. With the useless variation gone, that feature can be deleted in the
        // same round.
        DeleteUselessVariations();
        DeleteEmptyFeatures();
        DeleteEmptyLanguages();
        DeleteEmptyScripts();
    }

    // Glyph classes wait until the rounds are over, since by then the lookups that nothing uses no
    // longer hold any. The counts are cleared first and then built up from every kind of holder; a
    // holder left out here would have its classes deleted under it.
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    classes->ClearReferences();
    fFeatureSet->Lookups()->ReferenceClasses(true);
    // A class that another class names as nested, or that the GDEF mark attachment classes and mark
    // glyph sets hold, is still referred to: freeing it would leave those lists pointing at freed memory.
    for (TGlyphClass* glyphClass : *classes) {
        // The list can contain null entries, so both loops test for them. Every class counts its
        // nested classes, even one that is itself unreferenced, so a class nested in a class
        // deleted below survives this run.
        if (glyphClass != nullptr) {
            glyphClass->SubClasses()->ReferenceItems();
        }
    }
    fFeatureSet->AttachClasses()->ReferenceItems();
    fFeatureSet->FilterClasses()->ReferenceItems();
    for (int32_t i = classes->Count() - 1; i >= 0; --i) {
        TGlyphClass* glyphClass = classes->Items(i);
        if (glyphClass != nullptr && glyphClass->RefCount() == 0) {
            classes->Delete(i);
        }
    }
}

void TOpenTypeFeatureSetOptimizer::OptimizeDuplicateFeatures() {
    TFeatureSetUpdateGuard batch(*fFeatureSet);
    TOpenTypeFeatureList* features = fFeatureSet->Features();
    // Each feature is compared with those before it, nearest first. If features 0, 2 and 5 all
    // match and may be replaced, 5 is replaced by 2, and later 2 by 0, so only 0 remains. Since j
    // is less than k, deleting entry k does not shift the entries still to be visited.
    for (int32_t k = features->Count() - 1; k >= 1; --k) {
        TOpenTypeFeature* oldFeature = features->Items(k);
        for (int32_t j = k - 1; j >= 0; --j) {
            TOpenTypeFeature* newFeature = features->Items(j);
            if (oldFeature->Matches(newFeature) &&
                fFeatureSet->Variations()->CanReplaceFeature(oldFeature, newFeature)) {
                LogText(u"OptimizeDuplicateFeatures found, removing %s", {oldFeature->Name()});
                // References move to the surviving feature before the old one is deleted; the
                // other way round, they would be removed with it instead of moved.
                fFeatureSet->ReplaceFeature(oldFeature, newFeature);
                fFeatureSet->DeleteFeature(oldFeature);
                // oldFeature no longer exists at this point, so the inner loop must not go on
                // comparing it.
                break;
            }
        }
    }
}

void TOpenTypeFeatureSetOptimizer::OptimizeAnchorClasses() {
    CompactAnchors();
    TAnchorClassList* anchorClasses = fFeatureSet->AnchorClasses();
    // Only the glyphs carrying class B decide a merge into B, so each class's glyphs are found once
    // instead of searching every glyph for every pair of classes; a merge moves anchors between
    // classes, so the index is made again after one.
    TAnchorHolders holders = AnchorHoldersByClass();
    // A class that absorbed the one before it moves down one place and is examined again there, so one
    // class can absorb several.
    for (int32_t a = anchorClasses->Count() - 1; a >= 1; --a) {
        for (int32_t i = a - 1; i >= 0; --i) {
            TAnchorClass* classA = anchorClasses->Items(i);
            TAnchorClass* classB = anchorClasses->Items(a);
            const auto found = holders.find(classB);
            if (found == holders.end()) {
                // No glyph carries classB, so no classA could be merged into it, and the remaining
                // candidates need no test.
                break;
            }
            if (CanMergeAnchorClasses(classA, classB, found->second)) {
                // CanMergeAnchorClasses has already moved the anchors. The assignment invalidates
                // found, which points into the old map, so it must not be used again before the
                // next lookup; the break below sees to that.
                holders = AnchorHoldersByClass();
                // The feature set's references to classA go over to classB while both classes
                // exist; only then can classA be deleted.
                fFeatureSet->ReplaceAnchorClass(classA, classB);
                TakeAnchorClassName(classB, MergedAnchorClassName(MarkAnchorTestOf(classB)));
                fFeatureSet->DeleteAnchorClass(classA);
                break;
            }
        }
    }
    // The first rule goes through all classes before the second starts. If two classes both
    // qualify for "top", the earlier one in the list takes it, the other keeps its name, and
    // unless that name is "top" or "bottom" it goes on to the second rule.
    for (int32_t i = 0; i < anchorClasses->Count(); ++i) {
        TAnchorClass* anchorClass = anchorClasses->Items(i);
        TakeAnchorClassName(anchorClass, FirstRuleAnchorClassName(MarkAnchorTestOf(anchorClass)));
    }
    for (int32_t i = 0; i < anchorClasses->Count(); ++i) {
        TAnchorClass* anchorClass = anchorClasses->Items(i);
        // A class named by the first rule keeps that name. One that is the mark anchor of both
        // U+030C and U+0327 and became "top" is not renamed to "cedilla".
        if (anchorClass->Name() != u"top" && anchorClass->Name() != u"bottom") {
            TakeAnchorClassName(anchorClass, SecondRuleAnchorClassName(MarkAnchorTestOf(anchorClass)));
        }
    }
}

void TOpenTypeFeatureSetOptimizer::PrepareVariations() {
    fFeatureSet->Variations()->PrepareForFontSave();
}

void TOpenTypeFeatureSetOptimizer::PrepareReverseLookups() {
    for (TAbstractFeatureSetLookup* lookup : *fFeatureSet->Lookups()) {
        if (lookup->GetLookupType() == kReverseChainingLookupKind) {
            lookup->SaveToInternalStream();
        }
    }
}

void TOpenTypeFeatureSetOptimizer::CompactAnchors() {
    fFeatureSet->Anchors()->CompactAll();
}

void TOpenTypeFeatureSetOptimizer::OptimizeFeatureSet() {
    fFeatureSet->Optimize();
}

// ---------------------------------------------------------------------------------------------------
// Anchor classes

TOpenTypeFeatureSetOptimizer::TAnchorHolders TOpenTypeFeatureSetOptimizer::AnchorHoldersByClass() const {
    TAnchorHolders holders;
    for (const TAnchorContainer* container : *fFeatureSet->Anchors()) {
        for (const TVarAnchorSet* set : *container->AnchorSets()) {
            // The lookup creates the entry and the container is then added, so a class present in
            // the map has at least one container. A class that is absent is on no glyph.
            std::vector<const TAnchorContainer*>& list = holders[set->AnchorClass()];
            // Containers are visited one after another, so comparing with the last entry is enough
            // to keep a container with several sets of one class, such as a base and a mark set,
            // from being listed twice.
            if (list.empty() || list.back() != container) {
                list.push_back(container);
            }
        }
    }
    return holders;
}

// Despite its name this changes the model when it returns true. It builds the whole index for a
// single question, so a loop over many pairs should use the overload that is given the holders.
// When no glyph carries aB the list is empty and the answer is false.
bool TOpenTypeFeatureSetOptimizer::CanMergeAnchorClasses(TAnchorClass* aA, TAnchorClass* aB) {
    const TAnchorHolders holders = AnchorHoldersByClass();
    const auto found = holders.find(aB);
    return CanMergeAnchorClasses(
        aA, aB, found != holders.end() ? found->second : std::vector<const TAnchorContainer*>{});
}

// A glyph without class B counts on neither side of AnchorClassMergeAllowed, so aHoldersOfB (the
// glyphs with an anchor set of B) decide as every glyph would.
bool TOpenTypeFeatureSetOptimizer::CanMergeAnchorClasses(
    TAnchorClass* aA, TAnchorClass* aB, std::span<const TAnchorContainer* const> aHoldersOfB) {
    if (aA == nullptr || aB == nullptr || aA == aB) {
        return false;
    }
    // Both classes are known to be non-null here, so a null EntryExitClass would match neither of
    // them.
    const TAnchorClass* cursive = fFeatureSet->AnchorClasses()->EntryExitClass();
    if (aA == cursive || aB == cursive || aA->IsCursive() || aB->IsCursive()) {
        return false;
    }
    std::vector<TGlyphAnchorClassPair> glyphs;
    glyphs.reserve(aHoldersOfB.size());
    for (const TAnchorContainer* container : aHoldersOfB) {
        TGlyphAnchorClassPair pair;
        // One walk over the glyph's sets tells which of the four (class, side) sets it has.
        for (const TVarAnchorSet* set : *container->AnchorSets()) {
            TAnchorClassSidePair& side = set->Mark() ? pair.Mark : pair.Base;
            // The flags accumulate because a glyph can have several sets on one side; a later set
            // of another class must not reset what an earlier one found.
            side.HasA = side.HasA || set->AnchorClass() == aA;
            side.HasB = side.HasB || set->AnchorClass() == aB;
        }
        for (bool mark : {false, true}) {
            TAnchorClassSidePair& side = mark ? pair.Mark : pair.Base;
            // The positions are compared only when the glyph has both classes on this side.
            // SameDefault is therefore false as well when one is missing, and
            // AnchorClassMergeAllowed reads it only after checking both flags.
            side.SameDefault = side.HasA && side.HasB && container->DefaultAnchorsMatch(aA, aB, mark);
        }
        glyphs.push_back(pair);
    }
    if (!AnchorClassMergeAllowed(glyphs)) {
        return false;
    }
    // Only the anchors are moved here. Replacing aA elsewhere in the feature set, deleting it and
    // rebuilding any index of holders are left to the caller.
    fFeatureSet->Anchors()->ReplaceAnchorClass(aA, aB);
    return true;
}

bool TOpenTypeFeatureSetOptimizer::AnchorClassMergeAllowed(std::span<const TGlyphAnchorClassPair> aGlyphs) {
    int32_t baseB = 0;
    int32_t baseSame = 0;
    int32_t markB = 0;
    int32_t markSame = 0;
    for (const TGlyphAnchorClassPair& glyph : aGlyphs) {
        if (glyph.Base.HasB) {
            ++baseB;
            if (glyph.Base.HasA) {
                // One glyph with differing positions forbids the merge, however many others agree,
                // because its two anchors could not both be kept under one class.
                if (!glyph.Base.SameDefault) {
                    return false;
                }
                ++baseSame;
            }
        }
        if (glyph.Mark.HasB) {
            ++markB;
            if (glyph.Mark.HasA) {
                if (!glyph.Mark.SameDefault) {
                    return false;
                }
                ++markSame;
            }
        }
    }
    // Also catches an empty list. Without this test, all counts would be 0, and 0 >= 0.1 * 0 would
    // allow a merge that no glyph supports.
    if (baseSame == 0 && markSame == 0) {
        return false;
    }
    return static_cast<double>(baseSame) >= 0.1 * static_cast<double>(baseB) ||
           static_cast<double>(markSame) >= 0.1 * static_cast<double>(markB);
}

std::u16string TOpenTypeFeatureSetOptimizer::MergedAnchorClassName(const TMarkAnchorTest& aIsMarkAnchorOf) {
    return NameByTests(kMergedClassTests, aIsMarkAnchorOf);
}

std::u16string
TOpenTypeFeatureSetOptimizer::FirstRuleAnchorClassName(const TMarkAnchorTest& aIsMarkAnchorOf) {
    return NameByTests(kFirstRuleTests, aIsMarkAnchorOf);
}

std::u16string
TOpenTypeFeatureSetOptimizer::SecondRuleAnchorClassName(const TMarkAnchorTest& aIsMarkAnchorOf) {
    return NameByTests(kSecondRuleTests, aIsMarkAnchorOf);
}

TMarkAnchorTest TOpenTypeFeatureSetOptimizer::MarkAnchorTestOf(TAnchorClass* aClass) const {
    TFontContainer* font = fFeatureSet->FontContainer();
    TGlyphAnchors* anchors = fFeatureSet->Anchors();
    // The function holds plain pointers, so it may be called only while the font, the anchors and
    // the class exist. With no font, or no glyph for the code point, the test is false, and a
    // class for which every test is false keeps its name.
    return [font, anchors, aClass](int32_t aCodePoint) {
        TGlyphContainer* glyph = nullptr;
        return font != nullptr && font->GlyphByCodepoint(aCodePoint, glyph) && glyph != nullptr &&
               anchors->FindAnchor(glyph, aClass, true);
    };
}

void TOpenTypeFeatureSetOptimizer::TakeAnchorClassName(TAnchorClass* aClass,
                                                       const std::u16string& aName) const {
    // Checking for an existing class keeps these renames from giving two classes the same name. It
    // also makes the call do nothing when the class already has aName.
    if (!aName.empty() && fFeatureSet->AnchorClasses()->FindClass(aName) == nullptr) {
        aClass->SetName(aName);
    }
}

} // namespace qm
