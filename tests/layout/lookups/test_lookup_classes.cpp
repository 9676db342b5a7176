// The concrete lookup classes: their kinds and subtable classes, the classes the feature set creates by
// kind and by GSUB/GPOS lookup type, and that whole-set passes run over their subtables.

#include "fontcontainer/font_container.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/lookup_classes.h"
#include "layout/model/extension_lookup.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Builds a feature set over a three-glyph font and checks the concrete lookup classes against
// tables of expected values. One table, with a factory per class, feeds two tests: the first
// creates lookups that the test itself holds and inspects them one at a time, the last adds them
// all to the set and runs whole-set class operations. The tests between reach the classes by kind
// number, by GSUB or GPOS type number, by mark type and by cloning. GoogleTest constructs a new
// fixture for each test, so what one test adds to fSet doesn't reach another.
class LookupClasses : public ::testing::Test {
protected:
    LookupClasses() {
        for (const char16_t* name : {u"a", u"b", u"c"}) {
            fFont.AddGlyph()->fName = name;
        }
    }
    // Declared before fSet, which is given its address: members are destroyed in reverse order, so
    // the font outlives the set.
    TFontContainer fFont;
    TOpenTypeFeatureSet fSet{&fFont};
};

struct TLookupClassCase {
    // A factory that takes the feature set and returns an owning pointer; AddLookup accepts it as
    // well.
    TFeatureSetLookupClass Class;
    const char16_t* ClassName;
    // What GetLookupType returns, which is neither unique nor the type number in the font table.
    // Context and chained context lookups share 5 or 15, and the cursive lookup is kind 7 here but
    // GPOS type 3.
    uint8_t Kind;
    // Not always the lookup's name plus "Sub": mark-to-mark uses the subtable class of
    // TGPOSMarkToXXXLookup, and both extension lookups share one.
    const char16_t* SubTableClassName;
    // GPOS and GSUB are both false for the extension lookups, so one being false doesn't imply the
    // other.
    bool GPOS;
    bool GSUB;
    bool Reverse;
};

// Every lookup class with its kind, its subtable class and how it classifies itself.
const TLookupClassCase kLookupClassCases[] = {
    {&TGPOSSingleLookup::Create, u"TGPOSSingleLookup", 1, u"TGPOSSingleLookupSub", true, false, false},
    {&TGPOSPairLookup::Create, u"TGPOSPairLookup", 2, u"TGPOSPairLookupSub", true, false, false},
    {&TGPOSCursiveLookup::Create, u"TGPOSCursiveLookup", 7, u"TGPOSCursiveLookupSub", true, false, false},
    {&TGPOSMarkToXXXLookup::Create, u"TGPOSMarkToXXXLookup", 3, u"TGPOSMarkToXXXLookupSub", true, false,
     false},
    {&TGPOSMarkToLigatureLookup::Create, u"TGPOSMarkToLigatureLookup", 6, u"TGPOSMarkToLigatureLookupSub",
     true, false, false},
    {&TGPOSMarkToMarkLookup::Create, u"TGPOSMarkToMarkLookup", 4, u"TGPOSMarkToXXXLookupSub", true, false,
     false},
    {&TGPOSContextLookup::Create, u"TGPOSContextLookup", 5, u"TGPOSContextLookupSub", true, false, false},
    {&TGPOSChainedContextLookup::Create, u"TGPOSChainedContextLookup", 5, u"TGPOSChainedContextLookupSub",
     true, false, false},
    {&TGPOSExtensionLookup::Create, u"TGPOSExtensionLookup", 255, u"TAbstractExtensionLookupSub", false,
     false, false},
    {&TGPOSUnknownLookup::Create, u"TGPOSUnknownLookup", 0, u"TGPOSUnknownLookupSub", true, false, false},
    {&TGSUBSingleLookup::Create, u"TGSUBSingleLookup", 11, u"TGSUBSingleLookupSub", false, true, false},
    {&TGSUBMultipleLookup::Create, u"TGSUBMultipleLookup", 12, u"TGSUBMultipleLookupSub", false, true, false},
    {&TGSUBAlternateLookup::Create, u"TGSUBAlternateLookup", 13, u"TGSUBAlternateLookupSub", false, true,
     false},
    {&TGSUBLigatureLookup::Create, u"TGSUBLigatureLookup", 14, u"TGSUBLigatureLookupSub", false, true, false},
    {&TGSUBContextLookup::Create, u"TGSUBContextLookup", 15, u"TGSUBContextLookupSub", false, true, false},
    {&TGSUBChainedContextLookup::Create, u"TGSUBChainedContextLookup", 15, u"TGSUBChainedContextLookupSub",
     false, true, false},
    {&TGSUBExtensionLookup::Create, u"TGSUBExtensionLookup", 255, u"TAbstractExtensionLookupSub", false,
     false, false},
    {&TGSUBRevChainingContextLookup::Create, u"TGSUBRevChainingContextLookup", 17,
     u"TGSUBRevChainingContextLookupSub", false, true, true},
    {&TGSUBUnknownLookup::Create, u"TGSUBUnknownLookup", 0, u"TGSUBUnknownLookupSub", false, true, false},
};

TEST_F(LookupClasses, EveryClassHasItsKindAndSubTableClass) {
    // A row added or removed changes this count and the final lookup count of the last test.
    ASSERT_EQ(std::size(kLookupClassCases), 19u);
    // Never added to the set's class list, and declared outside the loop so that it outlives each
    // lookup it is passed to.
    auto glyphClass = std::make_unique<TGlyphClass>(&fSet, TGlyphClassSource::gcsUser);
    for (const TLookupClassCase& c : kLookupClassCases) {
        SCOPED_TRACE(Utf16ToUtf8(c.ClassName));
        std::unique_ptr<TAbstractFeatureSetLookup> lookup = c.Class(&fSet);
        EXPECT_EQ(lookup->ClassName(), c.ClassName);
        EXPECT_EQ(lookup->FeatureSet(), &fSet);
        EXPECT_EQ(lookup->GetLookupType(), c.Kind);
        EXPECT_EQ(lookup->IsGPOS(), c.GPOS);
        EXPECT_EQ(lookup->IsGSUB(), c.GSUB);
        EXPECT_EQ(lookup->IsReverse(), c.Reverse);
        EXPECT_EQ(lookup->IsUnknown(), c.Kind == 0);

        TAbstractFeatureSetLookupSub* sub = lookup->AddSubTable();
        EXPECT_EQ(sub->ClassName(), c.SubTableClassName);
        EXPECT_EQ(sub->Parent(), lookup.get());
        EXPECT_EQ(sub->FeatureSet(), &fSet);
        // No name was passed, so this is the default for a lookup's first subtable.
        EXPECT_EQ(sub->Name(), u"Subtable 1");
        // The operations every concrete subtable supplies run on the shells.
        EXPECT_NO_THROW(sub->BreakClass(glyphClass.get()));
        EXPECT_NO_THROW(sub->RemoveClass(glyphClass.get()));
        // The first two arguments are null, which every subtable class has to accept while it is
        // empty.
        EXPECT_NO_THROW(sub->BuildExplorer(nullptr, nullptr, glyphClass.get()));
    }
}

TEST_F(LookupClasses, TheMarkTypeDecidesTheMarkLookupsKind) {
    TGPOSMarkToXXXLookup lookup(&fSet);
    EXPECT_EQ(lookup.MarkType(), TMarkType::mtMarkToBase);
    const std::pair<TMarkType, uint8_t> cases[] = {
        {TMarkType::mtMarkToBase, 3}, {TMarkType::mtMarkToMark, 4}, {TMarkType::mtMarkToLigature, 6}};
    for (auto [type, kind] : cases) {
        // The kind follows the mark type on the same object, going 3, 4, 6 as the loop runs.
        lookup.SetMarkType(type);
        EXPECT_EQ(lookup.GetLookupType(), kind);
    }
    EXPECT_EQ(TGPOSMarkToMarkLookup(&fSet).MarkType(), TMarkType::mtMarkToMark);
    EXPECT_EQ(TGPOSMarkToLigatureLookup(&fSet).MarkType(), TMarkType::mtMarkToLigature);
}

TEST_F(LookupClasses, TheFeatureSetCreatesByKindAndByTableType) {
    struct KindCase {
        int32_t Kind;
        const char16_t* ClassName;
    };
    // Where two classes share a kind, creation by kind gives the chained one: 5 and 15 never yield
    // a plain context lookup.
    const KindCase byKind[] = {
        {1, u"TGPOSSingleLookup"},
        {2, u"TGPOSPairLookup"},
        {3, u"TGPOSMarkToXXXLookup"},
        {4, u"TGPOSMarkToMarkLookup"},
        {5, u"TGPOSChainedContextLookup"},
        {6, u"TGPOSMarkToLigatureLookup"},
        {7, u"TGPOSCursiveLookup"},
        {11, u"TGSUBSingleLookup"},
        {12, u"TGSUBMultipleLookup"},
        {13, u"TGSUBAlternateLookup"},
        {14, u"TGSUBLigatureLookup"},
        {15, u"TGSUBChainedContextLookup"},
        {17, u"TGSUBRevChainingContextLookup"},
    };
    // Catches a kind registered without a row here, which the loop below would miss.
    ASSERT_EQ(StandardLookupClassesByKind().size(), std::size(byKind));
    for (const KindCase& c : byKind) {
        SCOPED_TRACE(c.Kind);
        TAbstractFeatureSetLookup* lookup = fSet.AddLookup(c.Kind);
        EXPECT_EQ(lookup->ClassName(), c.ClassName);
        EXPECT_EQ(lookup->GetLookupType(), c.Kind);
    }
    // Lookups do report kinds 0 and 255, yet they can't be created by kind, only through their
    // factories.
    for (int32_t kind : {0, 8, 16, 255}) {
        EXPECT_THROW(fSet.AddLookup(kind), EFeatureSetException) << kind;
    }

    struct TypeCase {
        int32_t Type;
        const char16_t* GSUB;
        const char16_t* GPOS;
    };
    // The same number means different things in the two tables: 7 is the extension type in GSUB
    // but context in GPOS. Numbers outside a table's range, negative ones included, give the
    // unknown lookup instead of an exception.
    const TypeCase byType[] = {
        {0, u"TGSUBUnknownLookup", u"TGPOSUnknownLookup"},
        {1, u"TGSUBSingleLookup", u"TGPOSSingleLookup"},
        {2, u"TGSUBMultipleLookup", u"TGPOSPairLookup"},
        {3, u"TGSUBAlternateLookup", u"TGPOSCursiveLookup"},
        {4, u"TGSUBLigatureLookup", u"TGPOSMarkToXXXLookup"},
        {5, u"TGSUBContextLookup", u"TGPOSMarkToLigatureLookup"},
        {6, u"TGSUBChainedContextLookup", u"TGPOSMarkToMarkLookup"},
        {7, u"TGSUBExtensionLookup", u"TGPOSContextLookup"},
        {8, u"TGSUBRevChainingContextLookup", u"TGPOSChainedContextLookup"},
        {9, u"TGSUBUnknownLookup", u"TGPOSExtensionLookup"},
        {10, u"TGSUBUnknownLookup", u"TGPOSUnknownLookup"},
        {-1, u"TGSUBUnknownLookup", u"TGPOSUnknownLookup"},
        {65535, u"TGSUBUnknownLookup", u"TGPOSUnknownLookup"},
    };
    for (const TypeCase& c : byType) {
        SCOPED_TRACE(c.Type);
        // The returned factory is called at once, and the temporary lookup lives until the end of
        // the statement, long enough for the comparison.
        EXPECT_EQ(TOpenTypeFeatureSet::GetGSUBLookupType(c.Type)(&fSet)->ClassName(), c.GSUB);
        EXPECT_EQ(TOpenTypeFeatureSet::GetGPOSLookupType(c.Type)(&fSet)->ClassName(), c.GPOS);
    }
}

TEST_F(LookupClasses, AContextLookupIsClonedAsAChainedContextLookup) {
    for (TFeatureSetLookupClass contextClass : {&TGSUBContextLookup::Create, &TGPOSContextLookup::Create}) {
        TAbstractFeatureSetLookup* first = fSet.AddLookup(contextClass);
        first->SetName(u"ctx");
        first->AddSubTable(u"rules");
        // With a lookup behind the source, the position check tells insertion right after the
        // source from appending at the end. In the first pass the source is at 0, and the clone at
        // 1 pushes this one to 2.
        fSet.AddLookup(11)->SetName(u"after");
        TAbstractFeatureSetLookup* clone = fSet.CloneLookup(first);
        const int32_t at = fSet.Lookups()->IndexOf(first);
        EXPECT_EQ(fSet.Lookups()->Items(at + 1), clone);
        // Holds although the class changes, because plain and chained context lookups share their
        // kind.
        EXPECT_EQ(clone->GetLookupType(), first->GetLookupType());
        EXPECT_EQ(clone->ClassName(), contextClass == &TGSUBContextLookup::Create
                                          ? u"TGSUBChainedContextLookup"
                                          : u"TGPOSChainedContextLookup");
        ASSERT_EQ(clone->SubTables().Count(), 1);
        EXPECT_EQ(clone->SubTables().Items(0)->Name(), u"rules");
        // The clone gets a name of its own, while its subtable keeps the source's.
        EXPECT_NE(clone->Name(), first->Name());
    }
}

TEST_F(LookupClasses, WholeSetClassPassesRunOverEveryKindOfSubTable) {
    auto owned = std::make_unique<TGlyphClass>(&fSet, TGlyphClassSource::gcsUser);
    owned->AddGlyphByID(1);
    owned->AddGlyphByID(2);
    // Taken before the move below, which leaves owned null.
    TGlyphClass* glyphClass = owned.get();
    fSet.GlyphClasses()->Add(std::move(owned));
    for (const TLookupClassCase& c : kLookupClassCases) {
        fSet.AddLookup(c.Class)->AddSubTable();
    }
    // Both breaking passes run while the class is still in the set's list; removal comes last.
    fSet.BreakClass(glyphClass);
    fSet.BreakReferencedClasses();
    fSet.RemoveClass(glyphClass);
    EXPECT_EQ(fSet.GlyphClasses()->Count(), 0);
    // Removing the class drops no lookup, even though their subtables are all empty.
    EXPECT_EQ(fSet.Lookups()->Count(), 19);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
