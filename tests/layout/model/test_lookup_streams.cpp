// Project streams of the lookup lists, with the test lookup and subtable classes: models built through
// the API survive write -> read -> write byte for byte, and streams of every older version, made here
// field by field, read into the fields that version has.

#include "layout/registered_test_lookups.h"

#include "fontcontainer/font_container.h"
#include "layout/model/glyph_class_reference_list.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

struct SynthSubTable {
    std::u16string Name;
    uint16_t InternalFlags = 0;
    std::vector<uint8_t> Extra; // written with its size when bit 0 of InternalFlags is set
    int32_t Value = 0;
    int32_t ClassId = -1;
    int32_t NestedId = -1;
};

struct SynthLookup {
    int32_t Kind = 11;
    std::u16string Name;
    std::u16string Comment;
    uint16_t Flags = 0;
    int32_t FilterFirst = -1;
    int32_t FilterSecond = -1;
    std::vector<SynthSubTable> SubTables;
};

// One lookup entry of a lookup list stream as a project of that version holds it.
void AppendLookupEntry(TProjectBytes& aOut, int32_t aVersion, const SynthLookup& aLookup) {
    aOut.Int(aLookup.Kind).Text(aLookup.Name).Text(aLookup.Comment);
    if (aVersion >= 3) {
        aOut.Word(aLookup.Flags);
    }
    if (aVersion >= 7) {
        aOut.Int(aLookup.FilterFirst).Int(aLookup.FilterSecond);
    }
    aOut.Int(static_cast<int32_t>(aLookup.SubTables.size()));
    for (const SynthSubTable& sub : aLookup.SubTables) {
        aOut.Text(sub.Name).Text(u"");
        if (aVersion >= 10) {
            aOut.Word(sub.InternalFlags);
            if ((sub.InternalFlags & 1) != 0) {
                aOut.Int(static_cast<int32_t>(sub.Extra.size()));
                for (uint8_t b : sub.Extra) {
                    aOut.Raw({b});
                }
            }
        }
        aOut.Int(sub.Value).Int(sub.ClassId).Int(sub.NestedId);
    }
}

std::vector<uint8_t> LookupListStream(int32_t aVersion, const std::vector<SynthLookup>& aLookups) {
    TProjectBytes out;
    out.Int(static_cast<int32_t>(aLookups.size()));
    for (const SynthLookup& lookup : aLookups) {
        AppendLookupEntry(out, aVersion, lookup);
    }
    return out.Bytes();
}

class LookupStreams : public ::testing::Test {
protected:
    LookupStreams() {
        for (const char16_t* name : {u"A", u"B", u"C", u"D"}) {
            fFont.AddGlyph()->fName = name;
        }
    }

    // A glyph class of the set, made through the API.
    TGlyphClass* AddClass(TOpenTypeFeatureSet& aSet, const std::u16string& aName,
                          std::initializer_list<int32_t> aGlyphs) {
        return AddFontGlyphClass(aSet, aName, aGlyphs);
    }

    // The model's project form: the glyph class block, then the lookup block, numbered first.
    std::vector<uint8_t> WriteModel(TOpenTypeFeatureSet& aSet) {
        aSet.RebuildIds();
        TMemoryStream stream;
        aSet.GlyphClasses()->SaveToProjectStream(stream);
        aSet.Lookups()->SaveToProjectStream(stream);
        return stream.ToBytes();
    }

    void ReadModel(TOpenTypeFeatureSet& aSet, const std::vector<uint8_t>& aBytes, int32_t aVersion = 12) {
        TBytesStream stream(aBytes);
        aSet.GlyphClasses()->LoadFromProjectStream(stream, aVersion);
        aSet.Lookups()->LoadFromProjectStream(stream, aVersion);
        EXPECT_EQ(stream.Position(), stream.Size());
    }

    void ReadLookups(TOpenTypeFeatureSet& aSet, const std::vector<uint8_t>& aBytes, int32_t aVersion) {
        TBytesStream stream(aBytes);
        aSet.Lookups()->LoadFromProjectStream(stream, aVersion);
        EXPECT_EQ(stream.Position(), stream.Size()) << "version " << aVersion;
    }

    TTestLookupRegistration fRegistration;
    TFontContainer fFont;
};

TEST_F(LookupStreams, ApiBuiltModelsWriteReadWriteByteIdentical) {
    TOpenTypeFeatureSet set(&fFont);
    TGlyphClass* marks = AddClass(set, u"Marks", {1, 2});
    TGlyphClass* caps = AddClass(set, u"Caps", {0, 3});

    auto* single = AsTestLookup(set.AddLookup(11));
    single->SetName(u"Single \u00E9");
    single->SetComment(u"first lookup");
    single->SetFlags(lfIgnoreBaseGlyphs | 0x0300);
    single->SetFilterClass(marks);
    auto* sub = static_cast<TStreamTestSubTable*>(single->AddSubTable());
    sub->fValue = 7;
    sub->fClass = caps;
    auto* extra = static_cast<TStreamTestSubTable*>(single->AddSubTable(u"with extra block"));
    extra->fValue = 1234; // writes an extra block, which the reader skips by its size

    auto* pair = AsTestLookup(set.AddLookup(2));
    pair->SetName(u"Kern");
    pair->SetFlags(lfRightToLeft);

    auto* context = AsTestLookup(set.AddLookup(15));
    context->SetName(u"Context");
    auto* contextSub = static_cast<TStreamTestSubTable*>(context->AddSubTable());
    contextSub->fValue = 3;
    contextSub->fNested = single; // nested lookup, written as its id
    auto* forward = static_cast<TStreamTestSubTable*>(context->AddSubTable());
    forward->fNested = context; // a reference to itself resolves after the whole list is read

    const std::vector<uint8_t> first = WriteModel(set);

    TOpenTypeFeatureSet copy(&fFont);
    ReadModel(copy, first);
    EXPECT_EQ(WriteModel(copy), first);

    // What was read is the model, not only its bytes.
    ASSERT_EQ(copy.Lookups()->Count(), 3);
    auto* singleCopy = AsTestLookup(copy.Lookups()->Items(0));
    EXPECT_EQ(singleCopy->GetLookupType(), 11);
    EXPECT_EQ(singleCopy->Name(), u"Single \u00E9");
    EXPECT_EQ(singleCopy->Comment(), u"first lookup");
    EXPECT_EQ(singleCopy->Flags(), lfIgnoreBaseGlyphs | lfUseMarkFilteringSet | 0x0300);
    ASSERT_EQ(copy.GlyphClasses()->Count(), 2);
    EXPECT_EQ(singleCopy->FilterClass(), copy.GlyphClasses()->Items(0));
    ASSERT_EQ(singleCopy->SubTables().Count(), 2);
    EXPECT_EQ(singleCopy->Sub(0)->fValue, 7);
    EXPECT_EQ(singleCopy->Sub(0)->fClass, copy.GlyphClasses()->Items(1));
    EXPECT_EQ(singleCopy->Sub(1)->Name(), u"with extra block");
    EXPECT_EQ(singleCopy->Sub(1)->fValue, 1234);
    EXPECT_EQ(copy.Lookups()->Items(1)->GetLookupType(), 2);
    EXPECT_EQ(copy.Lookups()->Items(1)->Flags(), lfRightToLeft);
    auto* contextCopy = AsTestLookup(copy.Lookups()->Items(2));
    EXPECT_EQ(contextCopy->Sub(0)->fNested, singleCopy);
    EXPECT_EQ(contextCopy->Sub(1)->fNested, contextCopy);
}

TEST_F(LookupStreams, EmptyAndMinimalModelsWriteReadWriteByteIdentical) {
    // An empty model, a lookup without subtables, and one empty subtable with empty names.
    for (int shape = 0; shape < 3; ++shape) {
        TOpenTypeFeatureSet set(&fFont);
        if (shape >= 1) {
            set.AddLookup(5);
        }
        if (shape >= 2) {
            set.Lookups()->Items(0)->AddSubTable(u"");
        }
        const std::vector<uint8_t> first = WriteModel(set);
        TOpenTypeFeatureSet copy(&fFont);
        ReadModel(copy, first);
        EXPECT_EQ(WriteModel(copy), first) << "shape " << shape;
        EXPECT_EQ(copy.Lookups()->Count(), shape >= 1 ? 1 : 0);
    }
}

TEST_F(LookupStreams, ListFormWritesTheKindBeforeEachLookup) {
    TOpenTypeFeatureSet set(&fFont);
    set.AddLookup(15)->SetName(u"L");
    TMemoryStream stream;
    set.Lookups()->SaveToProjectStream(stream);
    const std::vector<uint8_t> expected = TProjectBytes()
                                              .Int(1)
                                              .Int(15) // the kind, upper bytes 0
                                              .Text(u"L")
                                              .Text(u"")
                                              .Word(0) // Flags
                                              .Int(-1) // filter pair: reserved
                                              .Int(-1) // no filter class
                                              .Int(0)  // no subtables
                                              .Bytes();
    EXPECT_EQ(stream.ToBytes(), expected);
}

// Versions 2 to 12: the Flags from version 3, the filter-class pair from version 7, the subtables'
// InternalFlags (and their extra block, skipped by its size) from version 10.
TEST_F(LookupStreams, ReadsEveryVersionFromSynthesisedBytes) {
    const std::vector<SynthLookup> lookups = {
        {11,
         u"Single",
         u"note",
         lfIgnoreBaseGlyphs | 0x0100,
         -1,
         1,
         {{u"Subtable 1", 0x0001, {9, 9, 9, 9, 9, 9}, 42, 0, 1}, {u"Subtable 2", 0x0002, {}, 5, -1, -1}}},
        // Both values of the pair are valid class indexes: the second wins.
        {2, u"Pair", u"", lfRightToLeft, 0, 1, {}},
        // IgnoreMarks drops the filter class when it is read (the flag bit stays).
        {15, u"Context", u"", lfIgnoreMarks | lfUseMarkFilteringSet, -1, 0, {{u"", 0, {}, 8, 1, 0}}},
        // An index outside the classes selects none.
        {5, u"Outside", u"", 0, 99, -5, {}},
    };
    for (int32_t version = 2; version <= 12; ++version) {
        SCOPED_TRACE(::testing::Message() << "version " << version);
        TOpenTypeFeatureSet set(&fFont);
        TGlyphClass* first = AddClass(set, u"First", {0});
        TGlyphClass* second = AddClass(set, u"Second", {1, 2});
        ReadLookups(set, LookupListStream(version, lookups), version);

        ASSERT_EQ(set.Lookups()->Count(), 4);
        auto* single = AsTestLookup(set.Lookups()->Items(0));
        auto* pair = AsTestLookup(set.Lookups()->Items(1));
        auto* context = AsTestLookup(set.Lookups()->Items(2));
        auto* outside = AsTestLookup(set.Lookups()->Items(3));
        const bool hasFlags = version >= 3;
        const bool hasFilter = version >= 7;
        const bool hasInternalFlags = version >= 10;

        EXPECT_EQ(single->GetLookupType(), 11);
        EXPECT_EQ(single->Name(), u"Single");
        EXPECT_EQ(single->Comment(), u"note");
        EXPECT_EQ(single->Flags(), hasFlags ? lfIgnoreBaseGlyphs | 0x0100 : 0);
        EXPECT_EQ(single->FilterClass(), hasFilter ? second : nullptr);
        ASSERT_EQ(single->SubTables().Count(), 2);
        EXPECT_EQ(single->Sub(0)->Name(), u"Subtable 1");
        EXPECT_EQ(single->Sub(0)->fValue, 42); // the extra block was skipped, not read as data
        EXPECT_EQ(single->Sub(0)->fClass, first);
        EXPECT_EQ(single->Sub(0)->fNested, pair);
        EXPECT_EQ(single->Sub(1)->fValue, 5);
        EXPECT_EQ(single->Sub(1)->InternalFlags() & ilsfPairPosFormat1,
                  hasInternalFlags ? ilsfPairPosFormat1 : 0);

        EXPECT_EQ(pair->GetLookupType(), 2);
        EXPECT_EQ(pair->Flags(), hasFlags ? lfRightToLeft : 0);
        EXPECT_EQ(pair->FilterClass(), hasFilter ? second : nullptr);
        EXPECT_EQ(pair->SubTables().Count(), 0);

        EXPECT_EQ(context->Flags(), hasFlags ? lfIgnoreMarks | lfUseMarkFilteringSet : 0);
        EXPECT_EQ(context->FilterClass(), nullptr);
        ASSERT_EQ(context->SubTables().Count(), 1);
        EXPECT_EQ(context->Sub(0)->fValue, 8);
        EXPECT_EQ(context->Sub(0)->fClass, second);
        EXPECT_EQ(context->Sub(0)->fNested, single);

        EXPECT_EQ(outside->GetLookupType(), 5);
        EXPECT_EQ(outside->FilterClass(), nullptr);
    }
}

TEST_F(LookupStreams, AnUnsupportedKindInAStreamRaisesTheFeatureSetError) {
    for (int32_t kind : {0, 8, 16, 255, 0x10B, -1}) {
        TOpenTypeFeatureSet set(&fFont);
        SynthLookup lookup;
        lookup.Kind = kind;
        TBytesStream stream(LookupListStream(12, {lookup}));
        try {
            set.Lookups()->LoadFromProjectStream(stream, 12);
            ADD_FAILURE() << "kind " << kind << " was accepted";
        } catch (const EFeatureSetException& e) {
            EXPECT_EQ(e.Message(), Format(u"Unsupported Lookup type \"%d\"", {kind}));
        }
        EXPECT_EQ(set.Lookups()->Count(), 0);
    }
}

// Every cut of a valid stream fails with a read error: no crash, no read past the end.
TEST_F(LookupStreams, TruncatedStreamsRaiseAReadError) {
    const std::vector<SynthLookup> lookups = {
        {11, u"Single", u"c", 1, -1, 0, {{u"Subtable 1", 0x0001, {1, 2, 3}, 1, 0, -1}}},
        {2, u"Pair", u"", 0, -1, -1, {{u"S", 0, {}, 2, -1, 0}}},
    };
    for (int32_t version : {2, 3, 7, 9, 10, 12}) {
        const std::vector<uint8_t> whole = LookupListStream(version, lookups);
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            TOpenTypeFeatureSet set(&fFont);
            AddClass(set, u"First", {0});
            TBytesStream stream(
                std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
            EXPECT_THROW(set.Lookups()->LoadFromProjectStream(stream, version), EReadError)
                << "version " << version << ", " << cut << " of " << whole.size() << " bytes";
        }
    }
}

// Counts read from a stream are checked against the bytes left before anything is made for them.
TEST_F(LookupStreams, HostileCountsFailBeforeAllocating) {
    struct HostileCase {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t version;
        // The field the read error names ("" for a count checked by the subtable or base readers).
        const char16_t* field;
    };
    const std::vector<HostileCase> cases = {
        {"lookup count", TProjectBytes().Int(0x7FFFFFFF).Int(11).Bytes(), 12, u"lookup count"},
        {"lookup count, version 2", TProjectBytes().Int(0x10000000).Bytes(), 2, u"lookup count"},
        {"two lookups announced, one entry's bytes",
         TProjectBytes().Int(2).Int(11).Text(u"").Text(u"").Word(0).Int(-1).Int(-1).Int(0).Bytes(), 12,
         u"lookup count"},
        {"subtable count",
         TProjectBytes().Int(1).Int(11).Text(u"").Text(u"").Word(0).Int(-1).Int(-1).Int(0x7FFFFFFF).Bytes(),
         12, u""},
        {"name length", TProjectBytes().Int(1).Int(11).Int(0x40000000).Bytes(), 12, u""},
        {"extra block size",
         TProjectBytes()
             .Int(1)
             .Int(11)
             .Text(u"")
             .Text(u"")
             .Word(0)
             .Int(-1)
             .Int(-1)
             .Int(1)
             .Text(u"")
             .Text(u"")
             .Word(1)
             .Int(0x7FFFFFF0)
             .Bytes(),
         12, u""},
    };
    for (const HostileCase& c : cases) {
        TOpenTypeFeatureSet set(&fFont);
        TBytesStream stream(c.bytes);
        try {
            set.Lookups()->LoadFromProjectStream(stream, c.version);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const EReadError& e) {
            EXPECT_NE(e.Message().find(c.field), std::u16string::npos)
                << c.what << ": " << Utf16ToUtf8(e.Message());
        }
        if (std::u16string_view(c.field) == u"lookup count") {
            EXPECT_EQ(set.Lookups()->Count(), 0) << c.what; // refused before any lookup was made
        }
    }
}

TEST_F(LookupStreams, ANegativeLookupCountReadsAnEmptyList) {
    TOpenTypeFeatureSet set(&fFont);
    set.AddLookup(11);
    TBytesStream stream(TProjectBytes().Int(-3).Bytes());
    set.Lookups()->LoadFromProjectStream(stream, 12);
    EXPECT_EQ(set.Lookups()->Count(), 0);
}

// The reference list: ids against the set's lookups, appended to what the list holds.
TEST_F(LookupStreams, ReferenceListsReadIdsAndRefuseIndexesOutsideTheLookups) {
    TOpenTypeFeatureSet set(&fFont);
    TAbstractFeatureSetLookup* l0 = set.AddLookup(11);
    TAbstractFeatureSetLookup* l1 = set.AddLookup(2);
    TAbstractFeatureSetLookup* l2 = set.AddLookup(15);
    set.RebuildIds();

    TFeatureSetLookupReferenceList refs(&set);
    refs.Add(l2);
    refs.Add(l0);
    refs.Add(l2);
    TMemoryStream written;
    refs.SaveToProjectStream(written);
    EXPECT_EQ(written.ToBytes(), TProjectBytes().Int(3).Int(2).Int(0).Int(2).Bytes());

    TFeatureSetLookupReferenceList read(&set);
    read.Add(l1); // reading appends
    TBytesStream again(written.ToBytes());
    read.LoadFromProjectStream(again, 12);
    ASSERT_EQ(read.Count(), 4);
    EXPECT_EQ(read.Items(0), l1);
    EXPECT_EQ(read.Items(1), l2);
    EXPECT_EQ(read.Items(2), l0);
    EXPECT_EQ(read.Items(3), l2);

    for (int32_t bad : {3, -1, 0x7FFFFFFF}) {
        TFeatureSetLookupReferenceList hostile(&set);
        TBytesStream stream(TProjectBytes().Int(3).Int(1).Int(bad).Int(0).Bytes());
        try {
            hostile.LoadFromProjectStream(stream, 12);
            ADD_FAILURE() << "index " << bad << " was accepted";
        } catch (const EFeatureSetException& e) {
            EXPECT_EQ(e.Message(), Format(u"Lookup index out of bounds (%d)", {bad}));
        }
        ASSERT_EQ(hostile.Count(), 1); // the entries before it stay
        EXPECT_EQ(hostile.Items(0), l1);
    }

    TFeatureSetLookupReferenceList counted(&set);
    TBytesStream tooMany(TProjectBytes().Int(0x7FFFFFFF).Int(0).Bytes());
    EXPECT_THROW(counted.LoadFromProjectStream(tooMany, 12), EReadError);
    EXPECT_EQ(counted.Count(), 0);

    TFeatureSetLookupReferenceList empty(&set);
    TMemoryStream emptyForm;
    empty.SaveToProjectStream(emptyForm);
    EXPECT_EQ(emptyForm.ToBytes(), TProjectBytes().Int(0).Bytes());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
