// Extension lookups read from GSUB and GPOS bytes: the wrapped lookup's class is fixed by the first
// extension subtable, unknown wrapped types give an unknown lookup without subtables, and bad extension
// records (another type later, an offset outside the table or into the record itself, an extension in
// an extension, a truncated record, a wrapped subtable that fails) are refused with the reader's
// exception, leaving nothing half-read behind.

#include "layout/layout_test_bytes.h"

#include "fontcontainer/font_container.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/extension_lookup.h"
#include "layout/model/feature_set.h"
#include "layout/model/layout_table_records.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using layout_test::Words;

// A wrapped subtable that notes where it was read and consumes the byte count its first word gives
// (at least that word); a count beyond the table fails as a real subtable's reading would.
class TRecordingSubTable : public TAbstractFeatureSetLookupSub {
    QM_CLASS(TRecordingSubTable, TAbstractFeatureSetLookupSub)
public:
    using TAbstractFeatureSetLookupSub::TAbstractFeatureSetLookupSub;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aSet,
                                                                TAbstractFeatureSetLookup* aParent) {
        return std::make_unique<TRecordingSubTable>(aSet, aParent);
    }
    void LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) override {
        fStart = aStream.Position();
        std::span<const uint8_t> bytes = aStream.RemainingBytes();
        const uint32_t length = bytes.size() >= 2 ? LoadBigEndian<uint16_t>(bytes.data()) : 0;
        if (bytes.size() < 2 || length > bytes.size()) {
            throw EOTLFTableReaderException(u"recording subtable: length");
        }
        aStream.SetPosition(fStart + std::max<uint32_t>(length, 2));
    }
    void BreakClass(TGlyphClass*) override {}
    void RemoveClass(TGlyphClass*) override {}
    void BuildExplorer(TOTLFExplorerGroup*, TGlyphContainer*, TGlyphClass*) override {}

    int64_t fStart = -1;
};

// A lookup of the kind the real class of an OpenType type reports, with recording subtables.
class TRecordingLookup : public TAbstractFeatureSetLookup {
    QM_CLASS(TRecordingLookup, TAbstractFeatureSetLookup)
public:
    TRecordingLookup(TOpenTypeFeatureSet* aSet, uint8_t aKind)
        : TAbstractFeatureSetLookup(aSet), fKind(aKind) {}
    uint8_t GetLookupType() const override { return fKind; }
    TFeatureSetLookupSubClass GetSubTableClass() const override { return &TRecordingSubTable::Create; }

private:
    uint8_t fKind;
};

template <bool GSUB, int Type>
std::unique_ptr<TAbstractFeatureSetLookup> CreateRecordingLookup(TOpenTypeFeatureSet* aSet) {
    TFeatureSetLookupClass real =
        GSUB ? TOpenTypeFeatureSet::GetGSUBLookupType(Type) : TOpenTypeFeatureSet::GetGPOSLookupType(Type);
    return std::make_unique<TRecordingLookup>(aSet, real(aSet)->GetLookupType());
}

template <bool GSUB, size_t... Types>
constexpr std::array<TFeatureSetLookupClass, sizeof...(Types)>
RecordingLookupClasses(std::index_sequence<Types...>) {
    return {&CreateRecordingLookup<GSUB, static_cast<int>(Types)>...};
}

// The extension lookups of both tables with the recording lookups in place of the real ones (types 0
// to 15; 7 and 9 keep their extension classes, so that nesting is still seen).
template <class Base, bool GSUB> class TRecordingExtension : public Base {
public:
    using Base::Base;
    TFeatureSetLookupClass GetLookupClass(int32_t aType) const override {
        static constexpr auto kClasses = RecordingLookupClasses<GSUB>(std::make_index_sequence<16>());
        if ((GSUB && aType == 7) || (!GSUB && aType == 9)) {
            return Base::GetLookupClass(aType);
        }
        return aType >= 0 && aType < 16 ? kClasses[static_cast<size_t>(aType)] : Base::GetLookupClass(aType);
    }
};
using TRecordingGPOSExtension = TRecordingExtension<TGPOSExtensionLookup, false>;
using TRecordingGSUBExtension = TRecordingExtension<TGSUBExtensionLookup, true>;

// One extension record: format 1, the wrapped type, the 32-bit offset.
std::vector<uint8_t> ExtensionRecord(uint16_t aType, uint32_t aOffset) {
    return Words({1, aType, aOffset >> 16, aOffset & 0xFFFF});
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> aParts) {
    std::vector<uint8_t> out;
    for (const auto& part : aParts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

class ExtensionLookups : public ::testing::Test {
protected:
    // Reads one extension subtable of aLookup at aAt.
    void ReadSubTable(TAbstractFeatureSetLookup& aLookup, TOpenTypeFeatureFontStream& aStream, int64_t aAt) {
        aStream.SetPosition(aAt);
        aLookup.AddSubTable()->LoadFromFontStream(aStream);
    }
    static int64_t RecordedStart(TAbstractFeatureSetLookup* aLookup, int32_t aIndex) {
        return static_cast<TRecordingSubTable*>(aLookup->SubTables().Items(aIndex))->fStart;
    }

    TFontContainer fFont;
    TOpenTypeFeatureSet fSet{&fFont};
};

TEST_F(ExtensionLookups, SubTablesOfOneWrappedTypeBecomeOneLookupWithTheirSizes) {
    // Two records at 0 and 8 wrap pair adjustment subtables of 20 bytes (at 16) and 6 bytes (at 36).
    std::vector<uint8_t> wrappedA = Words({20, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    std::vector<uint8_t> wrappedB = Words({6, 0, 0});
    TOpenTypeFeatureFontStream stream(
        Concat({ExtensionRecord(2, 16), ExtensionRecord(2, 28), wrappedA, wrappedB}));
    TRecordingGPOSExtension extension(&fSet);
    EXPECT_EQ(extension.GetLookupType(), 255);
    EXPECT_EQ(extension.TableLookupType(), -1);
    ReadSubTable(extension, stream, 0);
    ReadSubTable(extension, stream, 8);

    TAbstractFeatureSetLookup* table = extension.Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetLookupType(), 2);
    ASSERT_EQ(table->SubTables().Count(), 2);
    EXPECT_EQ(RecordedStart(table, 0), 16);
    EXPECT_EQ(RecordedStart(table, 1), 36);
    EXPECT_EQ(extension.InfoOrgStreamSize(), 26);
    EXPECT_EQ(extension.TableLookupType(), 2);
    // The extension subtables themselves keep nothing.
    EXPECT_EQ(extension.SubTables().Count(), 2);
    EXPECT_TRUE(extension.SubTables().Items(0)->Empty());

    std::unique_ptr<TAbstractFeatureSetLookup> taken = extension.TakeTable();
    EXPECT_EQ(taken.get(), table);
    EXPECT_EQ(extension.Table(), nullptr);
}

TEST_F(ExtensionLookups, TheRealClassesWrapTheirTypesAndUnknownTypesGiveKindZero) {
    struct Case {
        bool GSUB;
        uint16_t Type;
        const char16_t* ClassName;
        uint8_t Kind;
        int32_t SubTables;
        int32_t ReadBytes = 0;
    };
    // The single substitution reads its 10 bytes of each wrapped subtable, the cursive reader its 6 bytes
    // up to its record count; the shells read nothing of their own.
    const Case cases[] = {
        {false, 2, u"TGPOSPairLookup", 2, 2},     {false, 3, u"TGPOSCursiveLookup", 7, 2, 12},
        {false, 12, u"TGPOSUnknownLookup", 0, 0}, {true, 1, u"TGSUBSingleLookup", 11, 2, 20},
        {true, 9, u"TGSUBUnknownLookup", 0, 0},   {true, 40, u"TGSUBUnknownLookup", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type);
        // Both records wrap the subtable at 16: a single substitution of an empty coverage.
        TOpenTypeFeatureFontStream stream(
            Concat({ExtensionRecord(c.Type, 16), ExtensionRecord(c.Type, 8), Words({1, 6, 0, 1, 0})}));
        std::unique_ptr<TAbstractExtensionLookup> extension;
        if (c.GSUB) {
            extension = std::make_unique<TGSUBExtensionLookup>(&fSet);
        } else {
            extension = std::make_unique<TGPOSExtensionLookup>(&fSet);
        }
        ReadSubTable(*extension, stream, 0);
        ReadSubTable(*extension, stream, 8);
        ASSERT_NE(extension->Table(), nullptr);
        EXPECT_EQ(extension->Table()->ClassName(), c.ClassName);
        EXPECT_EQ(extension->Table()->GetLookupType(), c.Kind);
        EXPECT_EQ(extension->Table()->IsUnknown(), c.Kind == 0);
        EXPECT_EQ(extension->Table()->SubTables().Count(), c.SubTables);
        EXPECT_EQ(extension->InfoOrgStreamSize(), c.ReadBytes);
    }
}

TEST_F(ExtensionLookups, BadRecordsAreRefusedAndLeaveNothingHalfRead) {
    // A 42-byte table: at 0 a good record wrapping type 2 at 40; at 8 the case's record; at 24 a
    // wrapped subtable that claims 256 bytes; at 40 a good wrapped subtable of 2 bytes. The good record
    // is read first, then the one at ReadAt.
    struct Case {
        const char* What;
        std::vector<uint8_t> Record;
        int64_t ReadAt;
        const char16_t* MessagePart;
    };
    const Case cases[] = {
        {"another type", ExtensionRecord(4, 32), 8, u"extensionLookupType 4 differs from the lookup's first"},
        {"offset past the end", ExtensionRecord(2, 1000), 8, u"offset 1000 from 8 lies outside the table"},
        {"offset to the very end", ExtensionRecord(2, 34), 8, u"offset 34 from 8 lies outside the table"},
        {"offset 0", ExtensionRecord(2, 0), 8, u"extensionOffset 0 points into the extension subtable"},
        {"offset 7", ExtensionRecord(2, 7), 8, u"extensionOffset 7 points into the extension subtable"},
        {"wrapped subtable fails", ExtensionRecord(2, 16), 8, u"recording subtable: length"},
        {"record cut in its offset", ExtensionRecord(2, 32), 37, u"at 37: extensionOffset"},
        {"record cut in its type", ExtensionRecord(2, 32), 39, u"at 39: extensionLookupType"},
        {"nothing left", ExtensionRecord(2, 32), 42, u"at 42: format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<uint8_t> bytes = Concat({ExtensionRecord(2, 40), c.Record});
        bytes.resize(42, 0);
        bytes[24] = 0x01;
        bytes[41] = 0x02;
        TOpenTypeFeatureFontStream stream(bytes);
        TRecordingGPOSExtension extension(&fSet);
        ReadSubTable(extension, stream, 0);
        try {
            ReadSubTable(extension, stream, c.ReadAt);
            ADD_FAILURE() << "accepted";
        } catch (const EOTLFTableReaderException& e) {
            EXPECT_NE(e.Message().find(c.MessagePart), std::u16string::npos) << Utf16ToUtf8(e.Message());
        }
        ASSERT_NE(extension.Table(), nullptr);
        EXPECT_EQ(extension.Table()->GetLookupType(), 2);
        ASSERT_EQ(extension.Table()->SubTables().Count(), 1);
        EXPECT_EQ(RecordedStart(extension.Table(), 0), 40);
        EXPECT_EQ(extension.InfoOrgStreamSize(), 2);
    }
}

TEST_F(ExtensionLookups, AnExtensionCannotWrapAnExtension) {
    for (bool gsub : {true, false}) {
        SCOPED_TRACE(gsub);
        TOpenTypeFeatureFontStream stream(Concat({ExtensionRecord(gsub ? 7 : 9, 8), ExtensionRecord(1, 8)}));
        std::unique_ptr<TAbstractExtensionLookup> extension;
        if (gsub) {
            extension = std::make_unique<TGSUBExtensionLookup>(&fSet);
        } else {
            extension = std::make_unique<TGPOSExtensionLookup>(&fSet);
        }
        EXPECT_THROW(ReadSubTable(*extension, stream, 0), EOTLFTableReaderException);
        EXPECT_EQ(extension->Table(), nullptr);
    }
}

// fontTools' own walk of the font's LookupList (its lazy readers know where each table starts): per
// extension subtable the lookup index, the subtable index, the extension subtable's offset in the
// table, the wrapped type and the wrapped subtable's offset. The first line is the table's bytes.
constexpr const char* kExtensionOracle = R"(
import sys
from fontTools.ttLib import TTFont
path, tag = sys.argv[1], sys.argv[2]
font = TTFont(path, lazy=True)
print(font.reader[tag].hex())
extension_type = 7 if tag == "GSUB" else 9
for i, lookup in enumerate(font[tag].table.LookupList.Lookup):
    if lookup.LookupType != extension_type:
        continue
    for j, sub in enumerate(lookup.SubTable):
        outer = sub.__dict__["reader"].offset
        wrapped = sub.ExtSubTable.__dict__["reader"].offset
        print(i, j, outer, sub.ExtensionLookupType, wrapped)
)";

std::vector<uint8_t> BytesFromHex(const std::string& aHex) {
    std::vector<uint8_t> bytes;
    bytes.reserve(aHex.size() / 2);
    for (size_t i = 0; i + 1 < aHex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(aHex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The kind of the lookup the model makes for an OpenType type of the table.
int KindOfTableType(bool aGSUB, int aType) {
    static constexpr std::array<int, 10> kGSUB{0, 11, 12, 13, 14, 15, 15, 255, 17, 0};
    static constexpr std::array<int, 10> kGPOS{0, 1, 2, 7, 3, 6, 4, 5, 5, 255};
    return aType >= 0 && aType < 10 ? (aGSUB ? kGSUB : kGPOS)[static_cast<size_t>(aType)] : 0;
}

struct TExtensionOracleCase {
    const char* Font;
    const char* Tag;
    size_t ExtensionLookups;
};

class ExtensionLookupsOracle : public ExtensionLookups,
                               public ::testing::WithParamInterface<TExtensionOracleCase> {};

TEST_P(ExtensionLookupsOracle, WrappedKindsAndSubTableOffsetsEqualFontTools) {
    const TExtensionOracleCase& c = GetParam();
    const bool gsub = std::string(c.Tag) == "GSUB";
    const std::string path = std::string("/usr/share/fonts/truetype/noto/") + c.Font;
    const std::vector<std::string> lines =
        testing::OracleOutputLines(testing::RunPythonScript(kExtensionOracle, {path, c.Tag}));
    ASSERT_FALSE(lines.empty());
    const std::vector<uint8_t> table = BytesFromHex(lines[0]);
    std::vector<std::string> expected;
    std::vector<int> lookupsSeen;
    for (size_t k = 1; k < lines.size(); ++k) {
        std::istringstream in(lines[k]);
        int lookup = 0, sub = 0, outer = 0, type = 0, wrapped = 0;
        in >> lookup >> sub >> outer >> type >> wrapped;
        expected.push_back(std::to_string(lookup) + " " + std::to_string(sub) + " " + std::to_string(outer) +
                           " " + std::to_string(KindOfTableType(gsub, type)) + " " + std::to_string(wrapped));
        if (lookupsSeen.empty() || lookupsSeen.back() != lookup) {
            lookupsSeen.push_back(lookup);
        }
    }
    EXPECT_EQ(lookupsSeen.size(), c.ExtensionLookups);

    // Our walk: the header's lookupListOffset, per lookup its type and subtable offsets; every extension
    // subtable is read by an extension lookup whose wrapped subtables note where they were read.
    TOpenTypeFeatureFontStream stream(table);
    const TBoundedReader bytes(stream.Bytes());
    TLayoutTableHeader header;
    bytes.ReadRecord(0, kLayoutTableHeaderLayout, header);
    const int64_t lookupList = header.lookupListOffset;
    TLayoutListHead list;
    bytes.ReadRecord(lookupList, kLookupListHeadLayout, list);
    std::vector<std::string> ours;
    for (uint16_t i = 0; i < list.count; ++i) {
        const int64_t lookupAt =
            lookupList +
            bytes.Read<uint16_t>(lookupList + kLookupListHeadLayout.Size + 2 * i, u"lookupOffset");
        TLookupTableHead lookup;
        bytes.ReadRecord(lookupAt, kLookupTableHeadLayout, lookup);
        if (lookup.lookupType != (gsub ? 7 : 9)) {
            continue;
        }
        std::unique_ptr<TAbstractExtensionLookup> extension;
        if (gsub) {
            extension = std::make_unique<TRecordingGSUBExtension>(&fSet);
        } else {
            extension = std::make_unique<TRecordingGPOSExtension>(&fSet);
        }
        for (uint16_t j = 0; j < lookup.subTableCount; ++j) {
            const int64_t outer =
                lookupAt +
                bytes.Read<uint16_t>(lookupAt + kLookupTableHeadLayout.Size + 2 * j, u"subtableOffset");
            ReadSubTable(*extension, stream, static_cast<int64_t>(outer));
            TAbstractFeatureSetLookup* wrapped = extension->Table();
            ASSERT_NE(wrapped, nullptr);
            ours.push_back(std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(outer) + " " +
                           std::to_string(wrapped->GetLookupType()) + " " +
                           std::to_string(RecordedStart(wrapped, wrapped->SubTables().Count() - 1)));
        }
    }
    EXPECT_EQ(ours, expected);
}

INSTANTIATE_TEST_SUITE_P(NotoFonts, ExtensionLookupsOracle,
                         ::testing::Values(TExtensionOracleCase{"NotoSans-Regular.ttf", "GPOS", 1},
                                           TExtensionOracleCase{"NotoNastaliqUrdu-Regular.ttf", "GSUB",
                                                                131}));

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
