// Global metrics: the project-stream record written at generation 5 and read back, and the older
// generations 0 to 4 and the generation-less record of container versions 1 to 14, read from small
// fixtures made here.

#include "fontdata/records/global_metrics.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Gives fields values that differ from a new record's, so a field that is not written, read,
// copied or compared shows up in the tests. Several sit at edges: fCreated is above the signed
// 32-bit range, fModified is negative, and fCodePageRange1 and fUnicodeRange2 have their top bit
// set. fUseTypoMetrics is set to false because a new record already holds true.
void GlobalMetricsFill(TGlobalMetrics& m) {
    m.fFontRevision = TFixedRec::FromFixed(0x00028000);
    m.fUnitsPerEm = 2048;
    m.fCreated = 3600000000LL;
    m.fModified = -5;
    m.fLowestRecPPEM = 9;
    m.fFlags = 0x000B;
    m.fDataDlng = u"Latn, Cyrl";
    m.fDataSlng = u"Grek";
    m.fMaxZones = 2;
    m.fMaxTwilightPoints = 16;
    m.fMaxStorage = 47;
    m.fMaxFunctionDefs = 89;
    m.fMaxInstructionDefs = 1;
    m.fMaxStackElements = 1234;
    m.fMaxSizeOfInstructions = 4321;
    m.fFontEmbedding = 4;
    m.fCodePageRange1 = 0x80000001u;
    m.fCodePageRange2 = 2;
    m.fUnicodeRange1 = 3;
    m.fUnicodeRange2 = 0xFFFFFFFFu;
    m.fUnicodeRange3 = 5;
    m.fUnicodeRange4 = 6;
    m.fVendID = Tag("QMFT");
    m.fUseTypoMetrics = false;
    m.fLowerOpticalPointSize = 160;
    m.fUpperOpticalPointSize = 1440;
    m.FontName().AddName(1033, u"Quill Sans");
    m.FontName().AddName(1036, u"Quill Sans FR");
    m.NameCopyright().AddName(1033, u"(c) 2024");
    m.NameVarPostScriptPrefix().AddName(1033, u"QuillSans");
}

// Returns the whole record as bytes, so tests can check its length, look at one offset or cut it
// short.
std::vector<uint8_t> GlobalMetricsSaved(const TGlobalMetrics& m) {
    TMemoryStream s;
    m.SaveToStream(s);
    return s.ToBytes();
}

// An older record: generation (or, without one, a double revision), then the fields of that
// generation, with 0xEE in every byte that the reader must pass over.
std::vector<uint8_t> GlobalMetricsOldRecord(int32_t generation, bool withGeneration) {
    TMemoryStream s;
    // The filler is 0xEE rather than zero: a reader that took these bytes for a field, or skipped
    // too few, would return a visibly wrong value instead of a plausible 0.
    auto skip = [&](int n) {
        for (int i = 0; i < n; ++i) {
            WriteUInt8(s, 0xEE);
        }
    };
    // Both headers are 8 bytes long, a 4-byte generation with a 4-byte revision or one double. The
    // fields after them therefore start at the same offset, which the version 15 check on a
    // generation-less record relies on. Without a header generation, the argument still selects
    // the field layout below.
    if (withGeneration) {
        StreamWriteInteger(s, generation);
        StreamWriteULongBigEndian(s, 0x00018000); // 1.5
    } else {
        StreamWriteDouble(s, 1.25);
    }
    // The values from here on are distinct small numbers, so two fields read in the wrong order
    // cannot pass for each other.
    StreamWriteInteger(s, 1000);
    StreamWriteInt64BigEndian(s, 111);
    StreamWriteInt64BigEndian(s, 222);
    StreamWriteInteger(s, 6);
    StreamWriteInteger(s, 0x4001);
    if (generation < 3) {
        skip(12);
    }
    StreamWriteUnicodeStringBigEndian(s, u"Arab");
    StreamWriteUnicodeStringBigEndian(s, u"");
    // The seven values 1 to 7 exist from generation 5 on. The tests use this branch as a
    // well-formed body under a generation number that the reader must refuse.
    if (generation >= 5) {
        for (int32_t v : {1, 2, 3, 4, 5, 6, 7}) {
            StreamWriteInteger(s, v);
        }
    }
    if (generation < 3) {
        skip(4);
    }
    if (generation < 2) {
        skip(18);
    }
    StreamWriteInteger(s, 2);
    if (generation < 3) {
        skip(4);
    }
    for (uint32_t v : {11u, 12u, 13u, 14u, 15u, 16u}) {
        StreamWriteLongWord(s, v);
    }
    StreamWriteTag(s, Tag("ABCD"));
    if (generation >= 4) {
        StreamWriteBoolean(s, false);
    }
    StreamWriteInteger(s, 80);
    StreamWriteInteger(s, 120);
    // Name lists come as a fixed run of 14 without a count in front: the family list first, then
    // 13 empty ones. A reader that took fewer would leave bytes behind and fail the position
    // checks.
    if (generation >= 2) {
        TSingleNameList family;
        family.AddName(1033, u"Old Family");
        TSingleNameList empty;
        family.SaveToStream(s);
        for (int i = 1; i < 14; ++i) {
            empty.SaveToStream(s);
        }
    }
    return s.ToBytes();
}

} // namespace

TEST(GlobalMetrics, CreateDefaultsAndLastResort) {
    TGlobalMetrics m;
    EXPECT_EQ(m.fLowestRecPPEM, 7);
    EXPECT_EQ(m.fFontEmbedding, 8);
    EXPECT_TRUE(m.fUseTypoMetrics);
    EXPECT_EQ(m.fMaxZones, 0);
    EXPECT_EQ(m.fVendID.Length, 0);
    EXPECT_EQ(m.FontName().Count(), 0);
    EXPECT_FALSE(m.LastResort());

    m.fFlags = 0x0003;
    // The last-resort state is kept in fFlags itself as the bit 0x4000. Setting it turns 0x0003
    // into 0x4003, and clearing it must give back 0x0003 with the two low bits untouched.
    m.SetLastResort(true);
    EXPECT_EQ(m.fFlags, 0x4003);
    EXPECT_TRUE(m.LastResort());
    m.SetLastResort(false);
    EXPECT_EQ(m.fFlags, 0x0003);
}

TEST(GlobalMetrics, Generation5RoundTripAssignAndEquals) {
    TGlobalMetrics fresh;
    // generation, revision, upem, two dates, ppem, flags, two empty strings, 7 maxp values, fsType,
    // 6 ranges, tag, flag byte, 2 sizes, 14 empty name lists
    EXPECT_EQ(GlobalMetricsSaved(fresh).size(), 4u + 4 + 4 + 16 + 4 + 4 + 4 + 28 + 4 + 24 + 4 + 1 + 8 + 56);
    {
        TMemoryStream s;
        fresh.SaveToStream(s);
        s.SetPosition(0);
        TGlobalMetrics back;
        back.LoadFromStream(s, 0);
        EXPECT_TRUE(back.Equals(&fresh));
        EXPECT_EQ(back.fMaxZones, 0); // generation 5 carries its own maxp values
    }

    TGlobalMetrics full;
    GlobalMetricsFill(full);
    EXPECT_FALSE(full.Equals(&fresh));
    // Container versions below 1 and from 15 up lead to a record that starts with its generation.
    // The values 0 and 15 sit right at the borders of the range 1 to 14, which is read without
    // one.
    for (int32_t version : {0, -3, 15, 40}) {
        TMemoryStream s;
        full.SaveToStream(s);
        s.SetPosition(0);
        TGlobalMetrics back;
        back.LoadFromStream(s, version);
        // Ending exactly at the end of the stream matters because the record carries no length of
        // its own: data stored behind it would be read from the wrong place.
        EXPECT_EQ(s.Position(), s.Size()) << version;
        EXPECT_TRUE(back.Equals(&full)) << version;
        EXPECT_EQ(back.fDataDlng, u"Latn, Cyrl");
        EXPECT_EQ(back.FontName().NameByLanguage(1036), u"Quill Sans FR");
        EXPECT_EQ(back.fModified, -5);
        EXPECT_FALSE(back.fUseTypoMetrics);
    }

    TGlobalMetrics copy;
    copy.Assign(full);
    EXPECT_TRUE(copy.Equals(&full));
    // Assign has to copy the contents of the name lists, not share the list objects. The next step
    // depends on it: a name added to the copy makes the two records differ, which a shared list
    // would not.
    EXPECT_NE(&copy.FontName(), &full.FontName());
    copy.NameSample().AddName(1033, u"Sample");
    EXPECT_FALSE(copy.Equals(&full));
    const TObjectEx other;
    EXPECT_FALSE(full.Equals(&other));
    EXPECT_FALSE(full.Equals(nullptr));

    // A short vendor tag is written as four characters.
    TGlobalMetrics shortTag;
    shortTag.fVendID = Tag("AB");
    const std::vector<uint8_t> bytes = GlobalMetricsSaved(shortTag);
    // The sum is 96, the offset of the tag in a record whose strings are empty. It holds for this
    // record because no text was set; a longer string would move the tag.
    const size_t tagAt = 4 + 4 + 4 + 16 + 4 + 4 + 4 + 28 + 4 + 24;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + tagAt, bytes.begin() + tagAt + 4),
              (std::vector<uint8_t>{'A', 'B', ' ', ' '}));
}

TEST(GlobalMetrics, OlderGenerationsFromFixtures) {
    for (int32_t generation = 0; generation <= 4; ++generation) {
        TBytesStream s(GlobalMetricsOldRecord(generation, true));
        TGlobalMetrics m;
        m.fUseTypoMetrics = false;
        m.NameCopyright().AddName(1033, u"kept");
        m.LoadFromStream(s, 0);
        // Reaching the end shows that the skipped runs have the right length for this generation.
        // Generation 0 skips 12, 4, 18 and 4 bytes, generation 2 leaves out the 18, and
        // generations 3 and 4 skip nothing.
        EXPECT_EQ(s.Position(), s.Size()) << generation;
        EXPECT_EQ(m.fFontRevision.AsFixed(), 0x00018000) << generation;
        EXPECT_EQ(m.fUnitsPerEm, 1000);
        EXPECT_EQ(m.fCreated, 111);
        EXPECT_EQ(m.fModified, 222);
        EXPECT_EQ(m.fLowestRecPPEM, 6);
        EXPECT_TRUE(m.LastResort());
        EXPECT_EQ(m.fDataDlng, u"Arab");
        EXPECT_EQ(m.fDataSlng, u"");
        // No maxp values before generation 5: the defaults stand in.
        EXPECT_EQ(m.fMaxZones, 2);
        EXPECT_EQ(m.fMaxTwilightPoints, 500);
        EXPECT_EQ(m.fMaxStorage, 1000);
        EXPECT_EQ(m.fMaxFunctionDefs, 300);
        EXPECT_EQ(m.fMaxInstructionDefs, 0);
        EXPECT_EQ(m.fMaxStackElements, 10000);
        EXPECT_EQ(m.fMaxSizeOfInstructions, 30000);
        EXPECT_EQ(m.fFontEmbedding, 2) << generation;
        EXPECT_EQ(m.fCodePageRange1, 11u) << generation;
        EXPECT_EQ(m.fUnicodeRange4, 16u);
        EXPECT_EQ(m.fVendID, Tag("ABCD"));
        // The typographic-metrics flag exists from generation 4 (stored False); before, it is kept.
        EXPECT_FALSE(m.fUseTypoMetrics) << generation;
        EXPECT_EQ(m.fLowerOpticalPointSize, 80);
        EXPECT_EQ(m.fUpperOpticalPointSize, 120);
        // Name lists from generation 2; before, they keep their contents.
        EXPECT_EQ(m.FontName().DefaultName(), generation >= 2 ? u"Old Family" : u"") << generation;
        EXPECT_EQ(m.NameCopyright().DefaultName(), generation >= 2 ? u"" : u"kept") << generation;
    }

    // The flag keeps a True as well before generation 4.
    TBytesStream g3(GlobalMetricsOldRecord(3, true));
    TGlobalMetrics m3;
    // A new record starts with the flag true and a generation 3 record has no byte for it, so true
    // must survive the load. Together with the false case above, this shows that the old value is
    // kept rather than a constant put in.
    m3.LoadFromStream(g3, 0);
    EXPECT_TRUE(m3.fUseTypoMetrics);
}

TEST(GlobalMetrics, ContainerVersionsBelow15HaveNoGeneration) {
    // The argument 0 gives the oldest field layout, and the header is the double alone.
    const std::vector<uint8_t> record = GlobalMetricsOldRecord(0, false);
    for (int32_t version : {1, 14}) {
        TBytesStream s(record);
        TGlobalMetrics m;
        m.LoadFromStream(s, version);
        EXPECT_EQ(s.Position(), s.Size()) << version;
        EXPECT_EQ(m.fFontRevision.AsFixed(), 0x00014000) << version; // the double 1.25
        EXPECT_EQ(m.fUnitsPerEm, 1000);
        EXPECT_EQ(m.fMaxStackElements, 10000);
        EXPECT_EQ(m.fUnicodeRange1, 13u);
        EXPECT_EQ(m.fVendID, Tag("ABCD"));
    }
    // The same bytes under version 15 start with a generation: the double's low half reads as generation
    // 0 and its high half as the revision.
    TBytesStream s(record);
    TGlobalMetrics m;
    m.LoadFromStream(s, 15);
    EXPECT_EQ(s.Position(), s.Size());
    // The double 1.25 is stored as 00 00 00 00 00 00 F4 3F. The first four bytes give generation
    // 0, and the next four, read big-endian, give 0x0000F43F.
    EXPECT_EQ(static_cast<uint32_t>(m.fFontRevision.AsFixed()), 0x0000F43Fu);
    EXPECT_EQ(m.fUnitsPerEm, 1000);
}

TEST(GlobalMetrics, UnknownGenerationsAndTruncatedRecordsRaise) {
    // The number 6 is the first above the newest generation, 100 is far above it and -1 is below
    // the oldest. The body stays a valid generation 5 record, so the generation is the one thing
    // to refuse.
    for (int32_t generation : {6, 100, -1}) {
        std::vector<uint8_t> record = GlobalMetricsOldRecord(5, true);
        TMemoryStream head;
        StreamWriteInteger(head, generation);
        // Replaces the first four bytes with a generation written by the same stream function, so
        // the byte order matches what the reader expects.
        std::copy(head.Memory(), head.Memory() + 4, record.begin());
        TBytesStream s(record);
        TGlobalMetrics m;
        EXPECT_THROW(m.LoadFromStream(s, 0), EReadError) << generation;
        TBytesStream again(record);
        try {
            m.LoadFromStream(again, 0);
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), u"Global metrics: unknown generation " + IntToStr(generation));
        }
    }

    TGlobalMetrics full;
    GlobalMetricsFill(full);
    const std::vector<uint8_t> bytes = GlobalMetricsSaved(full);
    // Tries each proper prefix, from no bytes to all but the last. A record that ends early must
    // raise at whatever field the cut falls in and not leave the rest at defaults.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TBytesStream s(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut)));
        TGlobalMetrics m;
        EXPECT_THROW(m.LoadFromStream(s, 0), EReadError) << cut;
    }
    // A generation-1 record cut inside the bytes it skips.
    const std::vector<uint8_t> old = GlobalMetricsOldRecord(1, true);
    for (size_t cut : {size_t{40}, size_t{60}, old.size() - 1}) {
        TBytesStream s(std::vector<uint8_t>(old.begin(), old.begin() + static_cast<ptrdiff_t>(cut)));
        TGlobalMetrics m;
        EXPECT_THROW(m.LoadFromStream(s, 0), EReadError) << cut;
    }
    // The generation, revision, units per em, two dates, ppem and flags take 4 + 4 + 4 + 16 + 4 +
    // 4 = 36 bytes. A cut at 40 leaves 4 of the 12 bytes to skip, which are the two numbers in the
    // message.
    TBytesStream inSkip(std::vector<uint8_t>(old.begin(), old.begin() + 40));
    TGlobalMetrics m;
    try {
        m.LoadFromStream(inSkip, 0);
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), u"Global metrics: 12 bytes to skip exceed the 4 bytes left in the stream");
    }
}

} // namespace QM_UNITY_ID
