/*
 * Checks the behaviour that lookups share, using test lookups whose kind is a constructor argument
 * and subtables whose own content is a single integer. The fixture holds one feature set; tests
 * add glyph classes to it, build lookups that point at it and fill them through AddPayload.
 * Expected, older and damaged project data is written by hand, field by field, so the layout is
 * compared as bytes and not just by a round trip. A filter class is saved as its position in the
 * class list, so ids have to be rebuilt after that list changes and before saving.
 */
#include "layout/model/feature_set_lookup.h"

#include "layout/registered_test_lookups.h"

#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Runs on across tests and is not reset, so a test notes the value beforehand and compares the
// difference.
int gDestroyedTestSubTables = 0;

// A subtable whose own project data is one int32 payload; an empty subtable has payload 0.
class TPayloadSubTable : public TAbstractFeatureSetLookupSub {
    QM_CLASS(TPayloadSubTable, TAbstractFeatureSetLookupSub)
public:
    using TAbstractFeatureSetLookupSub::TAbstractFeatureSetLookupSub;
    ~TPayloadSubTable() override { ++gDestroyedTestSubTables; }

    bool Empty() const override { return Payload == 0; }
    // Item count and maximum context both echo the payload, so a sum and a maximum over the same
    // subtables can be told apart: payloads 2 and 5 give 7 items but a context of 5.
    int32_t ItemCount() const override { return Payload; }
    int32_t ContextInputCount() const override { return InputCount; }
    int32_t GetMaxContext() const override { return Payload; }
    bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override {
        // The dynamic_cast yields null both for a null argument and for a subtable of another
        // class, so either case ends as no match.
        auto* other = dynamic_cast<const TPayloadSubTable*>(aSubTable);
        return other != nullptr && other->Payload == Payload;
    }
    void BreakClass(TGlyphClass* aClass) override { BrokenClasses.push_back(aClass); }
    void RemoveClass(TGlyphClass* aClass) override { RemovedClasses.push_back(aClass); }
    // Adds one reference per entry of UsedClasses, which is how the lookup learns which classes
    // its subtables use. The flag has no effect here, and an entry listed twice would count twice.
    void ReferenceClasses(bool) override {
        for (TGlyphClass* glyphClass : UsedClasses) {
            glyphClass->Reference();
        }
    }
    void SortItems() override { ++SortCount; }
    void AssignQM14(TAbstractFeatureSetObject* aSource) override {
        TAbstractFeatureSetLookupSub::AssignQM14(aSource);
        Payload = static_cast<TPayloadSubTable*>(aSource)->Payload;
    }
    void SaveInternalData(TStream& aStream) override {
        TAbstractFeatureSetLookupSub::SaveInternalData(aStream);
        // Appends raw bytes after whatever the base writes. This class has no matching reader, so
        // a loaded subtable gets its payload back but leaves InternalData empty.
        if (!InternalData.empty()) {
            aStream.WriteBuffer(InternalData.data(), static_cast<int64_t>(InternalData.size()));
        }
    }
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override {
        TAbstractFeatureSetLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
        Payload = StreamReadInteger(aStream);
    }
    void SaveToProjectStreamQM14(TStream& aStream) override {
        TAbstractFeatureSetLookupSub::SaveToProjectStreamQM14(aStream);
        StreamWriteInteger(aStream, Payload);
    }

    int32_t Payload = 0;
    int32_t InputCount = 1;
    std::vector<uint8_t> InternalData;
    std::vector<TGlyphClass*> UsedClasses;
    std::vector<TGlyphClass*> BrokenClasses;
    std::vector<TGlyphClass*> RemovedClasses;
    int32_t SortCount = 0;
};

std::unique_ptr<TAbstractFeatureSetLookupSub> CreatePayloadSubTable(TOpenTypeFeatureSet* aFeatureSet,
                                                                    TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TPayloadSubTable>(aFeatureSet, aParent);
}

// A lookup of any kind with payload subtables.
class TKindLookup : public TAbstractFeatureSetLookup {
    QM_CLASS(TKindLookup, TAbstractFeatureSetLookup)
public:
    TKindLookup(TOpenTypeFeatureSet* aFeatureSet, uint8_t aKind)
        : TAbstractFeatureSetLookup(aFeatureSet), fKind(aKind) {}
    uint8_t GetLookupType() const override { return fKind; }
    TFeatureSetLookupSubClass GetSubTableClass() const override { return &CreatePayloadSubTable; }

private:
    uint8_t fKind;
};

// A plain (not chained) context lookup of a table: it reports the chained kind of that table.
class TPlainContextLookup : public TAbstractFeatureSetLookup {
    QM_CLASS(TPlainContextLookup, TAbstractFeatureSetLookup)
public:
    TPlainContextLookup(TOpenTypeFeatureSet* aFeatureSet, TLookupType aTable)
        : TAbstractFeatureSetLookup(aFeatureSet), fTable(aTable) {}
    // Reports 15 for the GSUB table and 5 for GPOS, the same numbers as the chained classes, so
    // neither a comparison of kinds nor a stored kind can tell a plain context lookup from a
    // chained one.
    uint8_t GetLookupType() const override { return ChainedContextLookupKind(fTable); }
    TFeatureSetLookupSubClass GetSubTableClass() const override { return &CreatePayloadSubTable; }

private:
    TLookupType fTable;
};

layout_test::TRecordingCheckHooks gRecordingCheckHooks;

// A lookup class that forgot its subtable class.
class TNoSubTableLookup : public TAbstractFeatureSetLookup {
    QM_CLASS(TNoSubTableLookup, TAbstractFeatureSetLookup, .Hooks = &gRecordingCheckHooks)
public:
    using TAbstractFeatureSetLookup::TAbstractFeatureSetLookup;
    uint8_t GetLookupType() const override { return 11; }
};

class TNotALookup : public TAbstractFeatureSetObject {
    QM_CLASS(TNotALookup, TAbstractFeatureSetObject)
public:
    using TAbstractFeatureSetObject::TAbstractFeatureSetObject;
};

TPayloadSubTable* Payload(TAbstractFeatureSetLookup& aLookup, int32_t aIndex) {
    return static_cast<TPayloadSubTable*>(aLookup.SubTables().Items(aIndex));
}

// An empty name selects the AddSubTable overload that numbers the new subtable itself, for example
// "Subtable 3" for the third. The lookup owns the result; the returned pointer is valid while the
// lookup keeps the subtable.
TPayloadSubTable* AddPayload(TAbstractFeatureSetLookup& aLookup, int32_t aPayload,
                             const std::u16string& aName = u"") {
    auto* subTable =
        static_cast<TPayloadSubTable*>(aName.empty() ? aLookup.AddSubTable() : aLookup.AddSubTable(aName));
    subTable->Payload = aPayload;
    return subTable;
}

std::vector<uint8_t> ProjectBytes(TAbstractFeatureSetObject& aObject) {
    TMemoryStream stream;
    aObject.SaveToProjectStreamQM14(stream);
    return stream.ToBytes();
}

// Little-endian project bytes, written field by field.
class TProjectBytes {
public:
    TProjectBytes& Int(int32_t aValue) {
        StreamWriteInteger(fStream, aValue);
        return *this;
    }
    TProjectBytes& Word(uint16_t aValue) {
        StreamWriteWord(fStream, aValue);
        return *this;
    }
    // The length prefix counts UTF-16 units, not bytes: u"L" becomes 4 bytes holding 1 and then 2
    // bytes for the unit, and an empty text is 4 zero bytes.
    TProjectBytes& Text(const std::u16string& aText) {
        StreamWriteInteger(fStream, static_cast<int32_t>(aText.size()));
        for (char16_t c : aText) {
            StreamWriteWord(fStream, c);
        }
        return *this;
    }
    TProjectBytes& Bytes(const std::vector<uint8_t>& aBytes) {
        fStream.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
        return *this;
    }
    // Rewinds before handing the stream out, so it is called after the last field is written; the
    // reference is valid while this builder lives.
    TMemoryStream& Stream() {
        fStream.SetPosition(0);
        return fStream;
    }

private:
    TMemoryStream fStream;
};

class FeatureSetLookupTest : public ::testing::Test {
protected:
    FeatureSetLookupTest() : fFeatureSet(nullptr) {}

    // The list takes ownership by move, so the raw pointer is fetched before that. Rebuilding ids
    // makes the class's id its position, the number a filter class is saved as: the second class
    // added has index 1.
    TGlyphClass* AddClass(const std::u16string& aName) {
        auto glyphClass = std::make_unique<TGlyphClass>(&fFeatureSet, TGlyphClassSource::gcsUser);
        glyphClass->SetName(aName);
        TGlyphClass* result = glyphClass.get();
        fFeatureSet.GlyphClasses()->Add(std::move(glyphClass));
        fFeatureSet.RebuildIds();
        return result;
    }

    TOpenTypeFeatureSet fFeatureSet;
};

// ---------------------------------------------------------------------------------------------------
// Kinds

TEST_F(FeatureSetLookupTest, KindsClassifyAndNameThemselves) {
    struct Row {
        uint8_t Kind;
        bool Gpos, Gsub, ChainedContext, Unknown;
        const char16_t* Name;
    };
    // Kind 0 is the one row that is unknown; 255 belongs to neither table, yet it has a name and
    // does not count as unknown. Kinds 8 and 16 are plain contexts by their description but are
    // classed as chained context as well.
    const Row rows[] = {
        {0, false, false, false, true, u"Unknown"},
        {1, true, false, false, false, u"SingleAdjustment"},
        {5, true, false, true, false, u"ChainedContextPositioning"},
        {7, true, false, false, false, u"CursiveAttachment"},
        {8, true, false, true, false, u"ContextPositioning"},
        {11, false, true, false, false, u"SingleSubstitution"},
        {15, false, true, true, false, u"ChainingContext"},
        {16, false, true, true, false, u"Context"},
        {17, false, true, true, false, u"ReverseChainingContext"},
        {255, false, false, false, false, u"Extension"},
    };
    for (const Row& row : rows) {
        TKindLookup lookup(&fFeatureSet, row.Kind);
        SCOPED_TRACE(row.Kind);
        EXPECT_EQ(lookup.IsGPOS(), row.Gpos);
        EXPECT_EQ(lookup.IsGSUB(), row.Gsub);
        EXPECT_EQ(lookup.IsChainedContext(), row.ChainedContext);
        EXPECT_EQ(lookup.IsUnknown(), row.Unknown);
        EXPECT_EQ(lookup.LookupTypeDescription(), row.Name);
    }
}

TEST_F(FeatureSetLookupTest, PlainContextLookupsReportTheChainedKinds) {
    EXPECT_EQ(ChainedContextLookupKind(TLookupType::ltGSUB), 15);
    EXPECT_EQ(ChainedContextLookupKind(TLookupType::ltGPOS), 5);
    TPlainContextLookup gsub(&fFeatureSet, TLookupType::ltGSUB);
    TPlainContextLookup gpos(&fFeatureSet, TLookupType::ltGPOS);
    EXPECT_EQ(gsub.GetLookupType(), 15);
    EXPECT_EQ(gsub.LookupTypeDescription(), u"ChainingContext");
    EXPECT_TRUE(gsub.IsGSUB());
    EXPECT_EQ(gpos.GetLookupType(), 5);
    EXPECT_EQ(gpos.LookupTypeDescription(), u"ChainedContextPositioning");
    EXPECT_TRUE(gpos.IsGPOS());
    // A clone into a chained lookup of the same table is a clone of the same kind.
    TKindLookup chained(&fFeatureSet, 15);
    AddPayload(gsub, 3);
    // Clone compares the reported kinds, not the C++ classes: a TKindLookup accepts a
    // TPlainContextLookup because both say 15. With different numbers it would raise, as a later
    // test shows.
    chained.Clone(&gsub);
    EXPECT_EQ(Payload(chained, 0)->Payload, 3);
}

std::unique_ptr<TAbstractFeatureSetLookup> CreateChainedGsubTestLookup(TOpenTypeFeatureSet* aFeatureSet) {
    return std::make_unique<TKindLookup>(aFeatureSet, 15);
}

TEST_F(FeatureSetLookupTest, APlainContextLookupReadBackByKindIsTheChainedClass) {
    TFeatureSetLookupClass previous =
        TOpenTypeFeatureSet::RegisterLookupClass(15, &CreateChainedGsubTestLookup);
    auto plain = std::make_unique<TPlainContextLookup>(&fFeatureSet, TLookupType::ltGSUB);
    plain->SetName(u"ctx");
    AddPayload(*plain, 4);
    fFeatureSet.Lookups()->Add(std::move(plain));
    fFeatureSet.RebuildIds();
    TMemoryStream stream;
    fFeatureSet.Lookups()->SaveToProjectStream(stream);

    TOpenTypeFeatureSet target(nullptr);
    stream.SetPosition(0);
    target.Lookups()->LoadFromProjectStream(stream, 12);
    // Restored before the first ASSERT, since a failing ASSERT leaves the test body at once and
    // would otherwise keep the test class registered for later tests.
    TOpenTypeFeatureSet::RegisterLookupClass(15, previous);
    ASSERT_EQ(target.Lookups()->Count(), 1);
    TAbstractFeatureSetLookup* read = target.Lookups()->Items(0);
    // The kind, 15, is what decides the class on reading, so a lookup saved as TPlainContextLookup
    // comes back as the class that was registered for 15 during the load.
    EXPECT_NE(dynamic_cast<TKindLookup*>(read), nullptr);
    EXPECT_EQ(read->GetLookupType(), 15);
    EXPECT_EQ(read->Name(), u"ctx");
    EXPECT_EQ(Payload(*read, 0)->Payload, 4);
}

// ---------------------------------------------------------------------------------------------------
// Flags and the filter class

TEST_F(FeatureSetLookupTest, FilterClassAndTheMarkFilteringSetBitAgree) {
    TGlyphClass* marks = AddClass(u"marks");
    TKindLookup lookup(&fFeatureSet, 11);

    lookup.SetFilterClass(marks);
    EXPECT_EQ(lookup.Flags(), lfUseMarkFilteringSet);
    lookup.SetFilterClass(nullptr);
    EXPECT_EQ(lookup.Flags(), 0);

    // The Flags writer stores the word as it is; UpdateFlags brings the bit back in line.
    lookup.SetFlags(lfUseMarkFilteringSet | lfIgnoreLigatures);
    EXPECT_EQ(lookup.Flags(), lfUseMarkFilteringSet | lfIgnoreLigatures);
    lookup.UpdateFlags();
    EXPECT_EQ(lookup.Flags(), lfIgnoreLigatures);

    // NormalizeMarks drops the class under IgnoreMarks and leaves the bit to UpdateFlags.
    lookup.SetFlags(lfIgnoreMarks);
    // The order matters: SetFlags replaces the word and SetFilterClass then adds its bit, giving
    // 0x0008 | 0x0010 = 0x0018 before the class is dropped.
    lookup.SetFilterClass(marks);
    lookup.NormalizeMarks();
    EXPECT_EQ(lookup.FilterClass(), nullptr);
    EXPECT_EQ(lookup.Flags(), lfIgnoreMarks | lfUseMarkFilteringSet);
    lookup.UpdateFlags();
    EXPECT_EQ(lookup.Flags(), lfIgnoreMarks);

    // Without IgnoreMarks the class stays.
    lookup.SetFlags(0);
    lookup.SetFilterClass(marks);
    lookup.NormalizeMarks();
    EXPECT_EQ(lookup.FilterClass(), marks);
}

TEST_F(FeatureSetLookupTest, FontLookupFlagsAreReadWithTheirClassAndWrittenAsTheLowByte) {
    TGlyphClass* filterSet = AddClass(u"filterSet");
    TGlyphClass* attachClass = AddClass(u"attachClass");
    struct Row {
        uint16_t LookupFlag;
        TGlyphClass* MarkFilteringSet;
        TGlyphClass* MarkAttachmentClass;
        TGlyphClass* FilterClass;
        uint16_t Flags;
        uint16_t Written;
    };
    // Traced for the first row: 0x0300 gains the filter bit 0x0010 when the class is set, giving
    // 0x0310, and the writer keeps the low byte, 0x0010. For 0x0308 the class first gives 0x0318;
    // IgnoreMarks then leaves no class, so the writer ends at 0x0008.
    const Row rows[] = {
        // MarkAttachmentType 3 becomes the filter class and is written as a mark filtering set.
        {0x0300, nullptr, attachClass, attachClass, 0x0310, 0x0010},
        // The mark filtering set wins over the attachment class.
        {0x0310, filterSet, attachClass, filterSet, 0x0310, 0x0010},
        {0x0010, filterSet, nullptr, filterSet, 0x0010, 0x0010},
        // IgnoreMarks drops the class; the writer clears the bit again.
        {0x0308, nullptr, attachClass, nullptr, 0x0318, 0x0008},
        // A mark filtering set that could not be found leaves neither class nor bit.
        {0x0011, nullptr, nullptr, nullptr, 0x0001, 0x0001},
        {0x000E, nullptr, nullptr, nullptr, 0x000E, 0x000E},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.LookupFlag);
        TKindLookup lookup(&fFeatureSet, 1);
        lookup.LoadFontLookupFlag(row.LookupFlag, row.MarkFilteringSet, row.MarkAttachmentClass);
        EXPECT_EQ(lookup.FilterClass(), row.FilterClass);
        EXPECT_EQ(lookup.Flags(), row.Flags);
        EXPECT_EQ(lookup.FontLookupFlag(), row.Written);
    }
}

// ---------------------------------------------------------------------------------------------------
// Project streams

TEST_F(FeatureSetLookupTest, ProjectFormIsTheDocumentedFieldsAndReadsBackByteIdentical) {
    // Takes position 0, so marks gets index 1 and a reader that fell back to a zero index would
    // pick the wrong class.
    AddClass(u"a");
    TGlyphClass* marks = AddClass(u"marks");
    TKindLookup lookup(&fFeatureSet, 11);
    lookup.SetName(u"L");
    lookup.SetComment(u"c");
    lookup.SetFlags(lfIgnoreLigatures);
    lookup.SetFilterClass(marks);
    AddPayload(lookup, 7, u"S");
    fFeatureSet.RebuildIds();

    std::vector<uint8_t> expected = [] {
        TProjectBytes bytes;
        // The flags word is 0x0004 for ligatures plus 0x0010 for the filter class, 0x0014. The
        // class follows as the pair -1, 1, with its position in the second place. This part is 22
        // bytes long.
        bytes.Text(u"L").Text(u"c").Word(0x0014).Int(-1).Int(1);
        // The subtable count, then the one subtable: name, empty comment, internal flags word and
        // the payload that the test class adds. These 20 bytes bring the form to 42.
        bytes.Int(1).Text(u"S").Text(u"").Word(0).Int(7);
        return bytes.Stream().ToBytes();
    }();
    EXPECT_EQ(ProjectBytes(lookup), expected);

    TKindLookup read(&fFeatureSet, 11);
    TProjectBytes bytes;
    bytes.Bytes(expected);
    read.LoadFromProjectStreamQM13(bytes.Stream(), 12);
    EXPECT_EQ(read.Name(), u"L");
    EXPECT_EQ(read.Comment(), u"c");
    EXPECT_EQ(read.FilterClass(), marks);
    ASSERT_EQ(read.SubTables().Count(), 1);
    EXPECT_EQ(Payload(read, 0)->Payload, 7);
    EXPECT_EQ(Payload(read, 0)->Parent(), &read);
    EXPECT_EQ(ProjectBytes(read), expected);
}

// The flags word is present from version 3, the filter pair from 7 and the subtable's flags word
// from 10; the rows sit on both sides of each step.
TEST_F(FeatureSetLookupTest, OlderProjectVersionsReadWhatTheyHold) {
    AddClass(u"a");
    TGlyphClass* marks = AddClass(u"marks");
    struct Row {
        int32_t Version;
        uint16_t Flags;
        TGlyphClass* FilterClass;
    };
    // For versions 3 and 6 the filter bit stays in 0x0012 although no class was read: loading
    // keeps the stored word and leaves it to UpdateFlags to bring the two in line.
    const Row rows[] = {{2, 0, nullptr},    {3, 0x0012, nullptr}, {6, 0x0012, nullptr},
                        {7, 0x0012, marks}, {9, 0x0012, marks},   {10, 0x0012, marks}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Version);
        TProjectBytes bytes;
        bytes.Text(u"L").Text(u"");
        if (row.Version >= 3) {
            bytes.Word(0x0012);
        }
        if (row.Version >= 7) {
            bytes.Int(-1).Int(1);
        }
        bytes.Int(2);
        for (int32_t payload : {4, 5}) {
            bytes.Text(u"S").Text(u"");
            if (row.Version >= 10) {
                bytes.Word(0);
            }
            bytes.Int(payload);
        }
        bytes.Int(0x7EADBEEF); // what follows the lookup
        TKindLookup lookup(&fFeatureSet, 11);
        TMemoryStream& stream = bytes.Stream();
        lookup.LoadFromProjectStreamQM13(stream, row.Version);
        EXPECT_EQ(lookup.Flags(), row.Flags);
        EXPECT_EQ(lookup.FilterClass(), row.FilterClass);
        ASSERT_EQ(lookup.SubTables().Count(), 2);
        EXPECT_EQ(Payload(lookup, 0)->Payload, 4);
        EXPECT_EQ(Payload(lookup, 1)->Payload, 5);
        // Finding the marker at the current position shows that the loader consumed its fields
        // exactly; one word too many or too few would garble this value.
        EXPECT_EQ(StreamReadInteger(stream), 0x7EADBEEF);
    }
}

// The rule behind the rows: start with no class, let the first index set it if valid, then let the
// second replace it if valid. So 0, 1 gives class1, 1, 99 keeps class1 and -1, 99 ends with none.
// Under IgnoreMarks the class is dropped even when the index is valid.
TEST_F(FeatureSetLookupTest, FilterPairSelectsTheLastValidClassIndex) {
    TGlyphClass* class0 = AddClass(u"c0");
    TGlyphClass* class1 = AddClass(u"c1");
    struct Row {
        int32_t First, Second;
        uint16_t Flags;
        TGlyphClass* Expected;
    };
    const Row rows[] = {
        {-1, 1, 0, class1},
        {-1, 99, 0, nullptr},
        {-1, -1, 0, nullptr},
        {0, -1, 0, class0},
        {0, 1, 0, class1},
        {1, 99, 0, class1},
        {-1, 1, lfIgnoreMarks, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.First << ", " << row.Second);
        TKindLookup lookup(&fFeatureSet, 11);
        lookup.SetFlags(row.Flags);
        // Starting from class0 gives the rows that expect null a meaning: the loader has to clear
        // the old class, not just leave the field alone. SetFlags comes first because it replaces
        // the whole word and would wipe the filter bit.
        lookup.SetFilterClass(class0);
        TProjectBytes bytes;
        bytes.Int(row.First).Int(row.Second);
        lookup.LoadFilterClass(bytes.Stream());
        EXPECT_EQ(lookup.FilterClass(), row.Expected);
    }
}

TEST_F(FeatureSetLookupTest, UndoFormHoldsTheFilterPairAndTheSubTablesOnly) {
    TGlyphClass* marks = AddClass(u"marks");
    TKindLookup lookup(&fFeatureSet, 11);
    lookup.SetName(u"L");
    lookup.SetFilterClass(marks);
    AddPayload(lookup, 3);
    TMemoryStream stream;
    // Two int32 values for the class pair and one for the count make 12 bytes. Name, comment and
    // flags are not among them, which is why the target's name is still empty after loading.
    lookup.SaveToUndoStream(stream);
    // Pair, then the subtable count and the subtable's (empty) undo form.
    EXPECT_EQ(stream.Size(), 12);

    TKindLookup target(&fFeatureSet, 11);
    AddPayload(target, 9);
    stream.SetPosition(0);
    target.LoadFromUndoStream(stream);
    EXPECT_EQ(target.FilterClass(), marks);
    EXPECT_EQ(target.Name(), u"");
}

TEST_F(FeatureSetLookupTest, HostileSubTableCountFailsBeforeAnythingIsMade) {
    TKindLookup lookup(&fFeatureSet, 11);
    int destroyedBefore = gDestroyedTestSubTables;
    TProjectBytes bytes;
    // The count 0x3FFFFFFF stands in front of 4 remaining bytes, far too few for that many
    // records. The unchanged destruction counter shows that no subtable was made and thrown away
    // again.
    bytes.Text(u"L").Text(u"").Word(0).Int(-1).Int(-1).Int(0x3FFFFFFF).Int(0);
    EXPECT_THROW(lookup.LoadFromProjectStreamQM13(bytes.Stream(), 12), EReadError);
    EXPECT_EQ(lookup.SubTables().Count(), 0);
    EXPECT_EQ(gDestroyedTestSubTables, destroyedBefore);
}

// ---------------------------------------------------------------------------------------------------
// Clone and the assignments

TEST_F(FeatureSetLookupTest, CloneCopiesNameFlagsFilterAndSubTablesThroughTheProjectForm) {
    TGlyphClass* marks = AddClass(u"marks");
    TKindLookup source(&fFeatureSet, 11);
    source.SetName(u"Source");
    source.SetComment(u"not copied");
    source.SetFlags(lfIgnoreBaseGlyphs);
    source.SetFilterClass(marks);
    AddPayload(source, 4, u"A");
    // The three bytes make the writer mark this subtable with ilsfHasExtraData. The reader has no
    // use for them and must skip exactly that much, or the payload 6 would be read from the wrong
    // place.
    AddPayload(source, 6, u"B")->InternalData = {1, 2, 3};

    TKindLookup target(&fFeatureSet, 11);
    // Clone does not carry the comment over, so the target keeps its own, while the subtable with
    // payload 99 is replaced and not appended to.
    target.SetComment(u"kept");
    AddPayload(target, 99);
    target.Clone(&source);
    EXPECT_EQ(target.Name(), u"Source");
    EXPECT_EQ(target.Comment(), u"kept");
    EXPECT_EQ(target.Flags(), lfIgnoreBaseGlyphs | lfUseMarkFilteringSet);
    EXPECT_EQ(target.FilterClass(), marks);
    ASSERT_EQ(target.SubTables().Count(), 2);
    EXPECT_EQ(target.SubTables().Items(0)->Name(), u"A");
    EXPECT_EQ(Payload(target, 1)->Payload, 6);
    // The extra block was written and skipped: the flag it set came through the round trip.
    EXPECT_EQ(Payload(target, 1)->InternalFlags(), ilsfHasExtraData);
    EXPECT_NE(target.SubTables().Items(0), source.SubTables().Items(0));
    EXPECT_EQ(target.SubTables().Items(0)->Parent(), &target);
}

TEST_F(FeatureSetLookupTest, CloneOfAnotherKindRaisesAndChangesNothing) {
    TKindLookup source(&fFeatureSet, 2);
    AddPayload(source, 1);
    TKindLookup target(&fFeatureSet, 11);
    target.SetName(u"T");
    AddPayload(target, 5);
    try {
        // The kinds are compared before the target is touched, which is why its name and subtable
        // are checked after the exception.
        target.Clone(&source);
        FAIL() << "no exception";
    } catch (const EFeatureSetException& e) {
        EXPECT_EQ(e.Message(), u"Lookup type mismatch");
    }
    EXPECT_EQ(target.Name(), u"T");
    ASSERT_EQ(target.SubTables().Count(), 1);
    EXPECT_EQ(Payload(target, 0)->Payload, 5);
}

TEST_F(FeatureSetLookupTest, CloneOfItselfKeepsItsSubTables) {
    TKindLookup lookup(&fFeatureSet, 11);
    lookup.SetName(u"Self");
    AddPayload(lookup, 2);
    AddPayload(lookup, 3);
    // Source and target share one subtable list, so clearing the target before the source is
    // written out would lose both subtables; that two remain shows that this order is avoided.
    lookup.Clone(&lookup);
    EXPECT_EQ(lookup.Name(), u"Self");
    ASSERT_EQ(lookup.SubTables().Count(), 2);
    EXPECT_EQ(Payload(lookup, 1)->Payload, 3);
}

TEST_F(FeatureSetLookupTest, AssignCopiesContentAndMapsTheFilterClassByPosition) {
    TOpenTypeFeatureSet other(nullptr);
    for (const char16_t* name : {u"x", u"y"}) {
        auto glyphClass = std::make_unique<TGlyphClass>(&other, TGlyphClassSource::gcsUser);
        glyphClass->SetName(name);
        other.GlyphClasses()->Add(std::move(glyphClass));
    }
    other.RebuildIds();
    AddClass(u"a");
    TGlyphClass* second = AddClass(u"b");

    TKindLookup source(&other, 11);
    source.SetName(u"S");
    source.SetFlags(lfIgnoreLigatures);
    // This is y, at position 1 of the other feature set. The target looks up position 1 in its own
    // list and gets b although the names differ, so it does not end up pointing at a class of
    // another feature set.
    source.SetFilterClass(other.GlyphClasses()->Items(1));
    AddPayload(source, 8);

    TKindLookup target(&fFeatureSet, 11);
    target.Assign(&source);
    EXPECT_EQ(target.Name(), u"S");
    EXPECT_EQ(target.Flags(), lfIgnoreLigatures | lfUseMarkFilteringSet);
    EXPECT_EQ(target.FilterClass(), second);
    ASSERT_EQ(target.SubTables().Count(), 1);
    EXPECT_EQ(Payload(target, 0)->Payload, 8);
    EXPECT_EQ(Payload(target, 0)->FeatureSet(), &fFeatureSet);
}

TEST_F(FeatureSetLookupTest, AssignFromASourceWithoutFilterClassLeavesNone) {
    TGlyphClass* marks = AddClass(u"marks");
    TKindLookup source(&fFeatureSet, 11);
    TKindLookup target(&fFeatureSet, 11);
    target.SetFilterClass(marks);
    target.Assign(&source);
    EXPECT_EQ(target.FilterClass(), nullptr);
    EXPECT_EQ(target.Flags(), 0);
}

TEST_F(FeatureSetLookupTest, AssignFromAnotherClassOrNilFails) {
    TKindLookup target(&fFeatureSet, 11);
    TNotALookup notALookup(&fFeatureSet);
    EXPECT_THROW(target.Assign(&notALookup), EInvalidCast);
    EXPECT_THROW(target.Assign(nullptr), Exception);
}

TEST_F(FeatureSetLookupTest, AssignByRefCopiesNameAndFlagsOnly) {
    TGlyphClass* marks = AddClass(u"marks");
    TKindLookup source(&fFeatureSet, 11);
    source.SetName(u"S");
    source.SetFilterClass(marks);
    AddPayload(source, 1);
    TKindLookup target(&fFeatureSet, 11);
    // The flags word is taken over as it stands but the class is not, so the target has the bit
    // set with no class behind it until UpdateFlags or SetFilterClass runs.
    target.AssignByRef(&source);
    EXPECT_EQ(target.Name(), u"S");
    EXPECT_EQ(target.Flags(), lfUseMarkFilteringSet);
    EXPECT_EQ(target.FilterClass(), nullptr);
    EXPECT_EQ(target.SubTables().Count(), 0);
}

// ---------------------------------------------------------------------------------------------------
// Subtables of a lookup

TEST_F(FeatureSetLookupTest, ALookupWithoutSubTables) {
    TKindLookup lookup(&fFeatureSet, 11);
    lookup.SetName(u"L");
    EXPECT_TRUE(lookup.Empty());
    // With nothing to aggregate the results differ: 1 for the input count, -1 for the full item
    // count and 0 for the context, so no single value marks a lookup without subtables.
    EXPECT_EQ(lookup.ContextInputCount(), 1);
    EXPECT_EQ(lookup.FullItemCount(), -1);
    EXPECT_EQ(lookup.GetMaxContext(), 0);
    EXPECT_EQ(lookup.DisplayNameEx(), u"L (0) <- not used!");
    lookup.Reference();
    EXPECT_EQ(lookup.DisplayNameEx(), u"L (0)");
}

TEST_F(FeatureSetLookupTest, SubTablesAreNamedCountedAndAggregated) {
    TKindLookup lookup(&fFeatureSet, 11);
    // Input counts 3, 1 and 1 give 3, the largest and not the sum. Items are summed, 2 + 5 + 0 =
    // 7, and the context is the largest payload, 5.
    AddPayload(lookup, 2)->InputCount = 3;
    AddPayload(lookup, 5);
    TAbstractFeatureSetLookupSub* third = lookup.AddSubTable();
    EXPECT_EQ(third->Name(), u"Subtable 3");
    EXPECT_EQ(third->Parent(), &lookup);
    EXPECT_EQ(lookup.ItemCount(), 7);
    EXPECT_EQ(lookup.ContextInputCount(), 3);
    EXPECT_EQ(lookup.GetMaxContext(), 5);
    lookup.RemoveEmptySubTables();
    EXPECT_EQ(lookup.SubTables().Count(), 2);

    // A name made of blanks counts as missing and is replaced even when false is passed; a name
    // with content gives way when true is passed.
    lookup.SubTables().Items(0)->SetName(u"  ");
    lookup.SubTables().Items(1)->SetName(u"kept");
    lookup.CreatePrettySubTableNames(false);
    EXPECT_EQ(lookup.SubTables().Items(0)->Name(), u"Subtable 1");
    EXPECT_EQ(lookup.SubTables().Items(1)->Name(), u"kept");
    lookup.CreatePrettySubTableNames(true);
    EXPECT_EQ(lookup.SubTables().Items(1)->Name(), u"Subtable 2");
}

TEST_F(FeatureSetLookupTest, CreateSubTableWithoutASubTableClassRaisesAfterTheCheckHook) {
    TNoSubTableLookup lookup(&fFeatureSet);
    gRecordingCheckHooks.FailedChecks.clear();
    const std::u16string message =
        u"Implement me in ancestor, and DO NOT call inherited!! \"TNoSubTableLookup\"";
    try {
        // The check hook records the message first and returns, then the exception carries the
        // same text; no half-made subtable is left in the list.
        lookup.AddSubTable();
        FAIL() << "no exception";
    } catch (const EFeatureSetException& e) {
        EXPECT_EQ(e.Message(), message);
    }
    EXPECT_EQ(gRecordingCheckHooks.FailedChecks, std::vector<std::u16string>{message});
    EXPECT_EQ(lookup.SubTables().Count(), 0);
    EXPECT_EQ(lookup.GetSubTableClass(), nullptr);
}

TEST_F(FeatureSetLookupTest, DestroyingALookupFreesItsSubTablesAtOnce) {
    auto lookup = std::make_unique<TKindLookup>(&fFeatureSet, 11);
    AddPayload(*lookup, 1);
    AddPayload(*lookup, 2);
    int before = gDestroyedTestSubTables;
    lookup.reset();
    EXPECT_EQ(gDestroyedTestSubTables, before + 2);
}

TEST_F(FeatureSetLookupTest, MergeWithRenamesAndMovesTheSubTables) {
    TKindLookup target(&fFeatureSet, 11);
    AddPayload(target, 1, u"own");
    TKindLookup one(&fFeatureSet, 11);
    one.SetName(u"One");
    AddPayload(one, 2);
    TKindLookup three(&fFeatureSet, 11);
    three.SetName(u"Three");
    for (int32_t payload : {3, 4, 5}) {
        AddPayload(three, payload);
    }
    // Moved subtables take the source's name: a single one becomes "One", several get a running
    // number, "Three_1" to "Three_3". Payloads 1 to 5 in order show that they are appended behind
    // the existing one.
    target.MergeWith(&one);
    target.MergeWith(&three);
    ASSERT_EQ(target.SubTables().Count(), 5);
    const std::u16string names[] = {u"own", u"One", u"Three_1", u"Three_2", u"Three_3"};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(target.SubTables().Items(i)->Name(), names[i]);
        EXPECT_EQ(target.SubTables().Items(i)->Parent(), &target);
        EXPECT_EQ(Payload(target, i)->Payload, i + 1);
    }
    // The subtables were moved, not copied, so the source must give them up without destroying
    // them, or both lookups would own the same objects.
    EXPECT_EQ(three.SubTables().Count(), 0);
    // The emptied list still owns what it is given later.
    EXPECT_TRUE(three.SubTables().OwnsObjects());

    target.SetName(u"T");
    // Here one list is both source and target, and subtables must be neither doubled nor lost.
    // What changes is the names: the fifth becomes "T_5".
    target.MergeWith(&target);
    EXPECT_EQ(target.SubTables().Count(), 5);
    EXPECT_EQ(target.SubTables().Items(4)->Name(), u"T_5");
}

TEST_F(FeatureSetLookupTest, MatchesComparesKindFlagsFilterObjectAndSubTables) {
    TGlyphClass* first = AddClass(u"m1");
    TGlyphClass* second = AddClass(u"m2");
    auto make = [&](uint8_t kind, uint16_t flags, TGlyphClass* filter, int32_t payload) {
        auto lookup = std::make_unique<TKindLookup>(&fFeatureSet, kind);
        lookup->SetFlags(flags);
        lookup->SetFilterClass(filter);
        AddPayload(*lookup, payload);
        return lookup;
    };
    auto base = make(11, 2, first, 1);
    EXPECT_TRUE(base->Matches(make(11, 2, first, 1).get()));
    EXPECT_FALSE(base->Matches(make(12, 2, first, 1).get()));
    EXPECT_FALSE(base->Matches(make(11, 4, first, 1).get()));
    EXPECT_FALSE(base->Matches(make(11, 2, second, 1).get()));
    EXPECT_FALSE(base->Matches(make(11, 2, first, 2).get()));
    EXPECT_FALSE(base->Matches(nullptr));
}

TEST_F(FeatureSetLookupTest, FilterClassTakesPartInClassReferencesRemovalAndDeletion) {
    TGlyphClass* marks = AddClass(u"marks");
    TGlyphClass* used = AddClass(u"used");
    TKindLookup lookup(&fFeatureSet, 11);
    lookup.SetFilterClass(marks);
    TPayloadSubTable* subTable = AddPayload(lookup, 1);
    subTable->UsedClasses = {used};

    fFeatureSet.GlyphClasses()->ClearReferences();
    lookup.ReferenceClasses(false);
    EXPECT_EQ(marks->RefCount(), 1);
    EXPECT_EQ(used->RefCount(), 1);

    lookup.RemoveClass(used);
    EXPECT_EQ(subTable->RemovedClasses, std::vector<TGlyphClass*>{used});
    EXPECT_EQ(lookup.FilterClass(), marks);
    // Here the filter class and its bit go together, unlike the deletion further down, which
    // leaves the bit for UpdateFlags to clear.
    lookup.RemoveClass(marks);
    EXPECT_EQ(lookup.FilterClass(), nullptr);
    EXPECT_EQ(lookup.Flags(), 0);

    lookup.SetFilterClass(marks);
    lookup.DeleteMarkedItems();
    EXPECT_EQ(lookup.FilterClass(), marks);
    marks->SetFlags(TGlyphClassFlags{TGlyphClassFlag::kgfMarkedForDeletion});
    // The mark on the class decides: the same call above left the unmarked filter in place. Now
    // the class is dropped.
    lookup.DeleteMarkedItems();
    EXPECT_EQ(lookup.FilterClass(), nullptr);
    EXPECT_EQ(lookup.Flags(), lfUseMarkFilteringSet);
}

TEST_F(FeatureSetLookupTest, BreakReferencedClassesBreaksTheUsedGroupClassesThenSorts) {
    TGlyphClass* group = AddClass(u"group");
    TGlyphClass* unused = AddClass(u"unused");
    auto single = std::make_unique<TGlyphClass>(&fFeatureSet, TGlyphClassSource::gcsSingle);
    // The subtable uses this class as well, yet it is left whole because its source is gcsSingle;
    // of the three classes, group alone is both used and breakable.
    TGlyphClass* singleClass = single.get();
    fFeatureSet.GlyphClasses()->Add(std::move(single));
    TKindLookup lookup(&fFeatureSet, 11);
    TPayloadSubTable* subTable = AddPayload(lookup, 1);
    subTable->UsedClasses = {singleClass, group};
    // Usage is found through the references that the subtable adds in ReferenceClasses; unused
    // gets none and is skipped. The subtable is sorted once for the whole call.
    lookup.BreakReferencedClasses();
    EXPECT_EQ(subTable->BrokenClasses, std::vector<TGlyphClass*>{group});
    EXPECT_EQ(subTable->SortCount, 1);
    (void)unused;
}

} // namespace

} // namespace QM_UNITY_ID
