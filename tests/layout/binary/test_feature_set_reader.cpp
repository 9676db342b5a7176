// The GSUB and GPOS table reader on small hand-made tables: the structure it builds, two tables into one
// feature set, lookup flags, extensions, feature parameters and variations, and the warnings with which
// it ends a list of a damaged table.
#include "feature_set_reader_test_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/warning_collector.h"
#include "foundation/integer_list.h"
#include "layout/binary/feature_set_reader.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_params.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/layout_table_records.h"
#include "rtl/strings.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;
using Lines = std::vector<std::string>;

// A single substitution (format 1, delta 1) of glyph 1.
void WriteSingleSubst(TTableBytes& aTable) {
    // The words are format 1, coverage offset 6 and delta 1, then a format 1 coverage of one
    // glyph, glyph 1, so glyph 1 becomes glyph 2. The coverage fills the last six of the twelve
    // bytes; BasicGSUB counts on it starting at byte 6.
    aTable.W({1, 6, 1, 1, 1, 1});
}

// A lookup of type 1 with one single substitution subtable; returns where its subtable starts.
size_t WriteSingleLookup(TTableBytes& aTable, uint32_t aFlag = 0) {
    // The subtable offset counts from the start of the lookup, so that position is taken before
    // anything is written. Three words and one slot precede the subtable, which makes the stored
    // offset 8.
    const size_t lookup = aTable.Here();
    aTable.W({1, aFlag, 1});
    const size_t slot = aTable.Slot();
    aTable.Fill(slot, lookup);
    const size_t sub = aTable.Here();
    WriteSingleSubst(aTable);
    return sub;
}

// GSUB: latn with a default LangSys (required ccmp, then liga) and 'trk ' (ccmp, liga and a feature
// index beyond the list); liga uses lookup 0; ccmp uses lookup 1 (type 9, which GSUB does not know) and
// lookup 2 (lookup 0's table again); a third feature record of control bytes shares liga's table.
struct TBasicGSUB {
    // The size_t members are byte positions in Table, not values: LookupCount is where the count
    // word lies, and that word holds 3. A test breaks one thing by overwriting such a position
    // with Put16 and leaves the rest of the table intact.
    TTableBytes Table;
    size_t ScriptOffset = 0;
    size_t TrkFeatureCount = 0;
    size_t LookupCount = 0;
    size_t CoverageFormat = 0;
};

// Slot reserves an offset word, and Fill later stores the distance from the given base to the
// current end, so a Fill has to come right before its target is written. The resulting positions
// are: script list 10, script 18, default LangSys 28, 'trk ' LangSys 36, feature list 48, lookup
// list 82, subtable 98, and 116 bytes in all. Expected warnings quote some of these numbers, so a
// word added or moved here changes them.
TBasicGSUB BasicGSUB() {
    TBasicGSUB b;
    TTableBytes& t = b.Table;
    t.W({1, 0});
    const size_t scripts = t.Slot();
    const size_t features = t.Slot();
    const size_t lookups = t.Slot();

    const size_t scriptList = t.Here();
    t.Fill(scripts, 0);
    t.W({1}).T("latn");
    b.ScriptOffset = t.Slot();
    const size_t script = t.Here();
    t.Fill(b.ScriptOffset, scriptList);
    const size_t defaultLangSys = t.Slot();
    t.W({1}).T("trk ");
    const size_t trk = t.Slot();
    t.Fill(defaultLangSys, script);
    // Lookup order 0, required feature 1 (ccmp), then one feature index, 0 (liga). The required
    // feature is not repeated among the indices, so a reader has to put it in front itself to
    // arrive at "1 0".
    t.W({0, 1, 1, 0});
    t.Fill(trk, script);
    // 0xFFFF means that there is no required feature. The LangSys is written in two steps so that
    // the position of its count, byte 40, can be noted between them.
    t.W({0, 0xFFFF});
    b.TrkFeatureCount = t.Here();
    // Three indices follow the count: 1, 0 and 7. The feature list holds three records, so 7 names
    // none of them and has to disappear from the result.
    t.W({3, 1, 0, 7});

    const size_t featureList = t.Here();
    t.Fill(features, 0);
    t.W({3}).T("liga");
    const size_t liga = t.Slot();
    t.T("ccmp");
    const size_t ccmp = t.Slot();
    // These four bytes are the tag of the third record. They are appended raw because they are
    // control characters and not text.
    t.fBytes.insert(t.fBytes.end(), {1, 2, 3, 4});
    const size_t control = t.Slot();
    // Two slots filled at the same point get the same offset, here 68 - 48 = 20, which is how two
    // records come to share one feature table.
    t.Fill(liga, featureList);
    t.Fill(control, featureList);
    t.W({0, 1, 0});
    t.Fill(ccmp, featureList);
    t.W({0, 2, 1, 2});

    const size_t lookupList = t.Here();
    t.Fill(lookups, 0);
    b.LookupCount = t.Here();
    t.W({3});
    const size_t first = t.Slot();
    const size_t unknown = t.Slot();
    const size_t again = t.Slot();
    // The first and third records are filled together and point at the lookup at byte 90. The
    // second has to wait until that lookup is written, since its own table starts at byte 110.
    t.Fill(first, lookupList);
    t.Fill(again, lookupList);
    // WriteSingleLookup returns the subtable start, 98, and the coverage begins six bytes further
    // on, so this is byte 104.
    b.CoverageFormat = WriteSingleLookup(t) + 6;
    t.Fill(unknown, lookupList);
    // The lookup of type 9 has no subtables and is the last thing in the table, so its six bytes
    // are the first to go when a test shortens the table from the end.
    t.W({9, 0, 0});
    return b;
}

// A table whose lists are given by the callers: the header's three offsets, then aBody writes the lists
// and fills the slots (script list, feature list, lookup list; 0 stays for an absent list).
std::vector<uint8_t> TableOf(uint32_t aMinor,
                             const std::function<void(TTableBytes&, size_t, size_t, size_t)>& aBody) {
    TTableBytes t;
    t.W({1, aMinor});
    const size_t scripts = t.Slot();
    const size_t features = t.Slot();
    const size_t lookups = t.Slot();
    // The slots are header bytes 4, 6 and 8. A body for minor version 1 has to reserve the 32-bit
    // feature variations offset as its very first write, because the header continues at byte 10;
    // any other body can start with a list there.
    aBody(t, scripts, features, lookups);
    return t.fBytes;
}

// GPOS: latn with only a default LangSys whose required feature is kern (lookup 0, a pair lookup without
// subtables).
std::vector<uint8_t> BasicGPOS() {
    return TableOf(0, [](TTableBytes& t, size_t scripts, size_t features, size_t lookups) {
        const size_t scriptList = t.Here();
        t.Fill(scripts, 0);
        t.W({1}).T("latn");
        const size_t scriptOffset = t.Slot();
        const size_t script = t.Here();
        t.Fill(scriptOffset, scriptList);
        const size_t defaultLangSys = t.Slot();
        t.W({0});
        t.Fill(defaultLangSys, script);
        // Lookup order 0, required feature 0 and no further indices: kern can be reached only as
        // the required feature, so a reader that looked at the index list alone would lose it.
        t.W({0, 0, 0});
        const size_t featureList = t.Here();
        t.Fill(features, 0);
        t.W({1}).T("kern");
        const size_t kern = t.Slot();
        t.Fill(kern, featureList);
        t.W({0, 1, 0});
        const size_t lookupList = t.Here();
        t.Fill(lookups, 0);
        t.W({1});
        const size_t lookup = t.Slot();
        t.Fill(lookup, lookupList);
        t.W({2, 0, 0});
    });
}

// Fixture that holds one font and one feature set. Reads through the fixture go into that same
// set, so a second call adds to the result of the first; tests that need a fresh result per case
// build a set of their own on fFont.
class FeatureSetReader : public ::testing::Test {
protected:
    FeatureSetReader() {
        // Twelve glyphs, g0 to g11, cover the glyph numbers that the coverages in these tables
        // name, the highest being 11 in the shared-offset test.
        for (int i = 0; i < 12; ++i) {
            fFont.AddGlyph()->fName = u"g" + IntToStr(i);
        }
        // The collector is static and keeps what earlier tests left in it, so it is emptied before
        // a test looks for its own warnings.
        TWarningCollector::Clear();
    }

    // The reader type decides whether the bytes are taken as GSUB or GPOS. The callback is handed
    // over only when a test has set one, so the default behaviour of the reader stays under test
    // otherwise.
    template <class TReader> void Read(const std::vector<uint8_t>& aBytes) {
        TOpenTypeFeatureFontStream stream(aBytes);
        TReader reader(&fSet);
        if (fOnWarning) {
            reader.SetOnWarning(fOnWarning);
        }
        reader.LoadFromStream(stream);
    }
    void ReadGSUB(const std::vector<uint8_t>& aBytes) { Read<TGSUBOpenTypeFeatureSetReader>(aBytes); }
    void ReadGPOS(const std::vector<uint8_t>& aBytes) { Read<TGPOSOpenTypeFeatureSetReader>(aBytes); }

    Lines Structure() { return ReadStructureLines(fSet, fSet.Lookups()->Count()); }
    // Joins the collected warnings, one per line, so that a test can search for a part of a
    // message or compare with an empty string to show that nothing was reported.
    std::string Warnings() const {
        const TStringList warnings = TWarningCollector::Warnings();
        std::string text;
        for (int32_t i = 0; i < warnings.Count(); ++i) {
            text += Utf16ToUtf8(warnings[i]) + "\n";
        }
        return text;
    }

    // fSet is constructed with the address of fFont, so fFont has to be declared first: members
    // are built in this order and destroyed in the reverse one.
    TFontContainer fFont;
    TOpenTypeFeatureSet fSet{&fFont};
    TOnOTLFTableReaderWarning fOnWarning;
};

TEST_F(FeatureSetReader, ReadsScriptsFeaturesAndLookupsWithTheRequiredFeatureNamedAndFirst) {
    ReadGSUB(BasicGSUB().Table.fBytes);
    // Lookup 1 (type 9) is dropped and its references with it; lookup 2 is a lookup of its own; the
    // control-byte tag becomes its record index.
    EXPECT_EQ(Structure(), (Lines{"L 11 0 1 -", "L 11 0 1 -", "F liga 0", "F ccmp 1", "F ___2 0", "S latn",
                                  "D 1/-: 1 0", "G TRK  -/-: 1 0"}));
    // Both records hold the same offset, yet two separate lookup objects are expected, so changing
    // one of them would not change the other.
    EXPECT_NE(fSet.Lookups()->Items(0), fSet.Lookups()->Items(1));
    EXPECT_EQ(Warnings(), "");
}

TEST_F(FeatureSetReader, ASecondTableAppendsItsFeaturesAndMergesItsScripts) {
    // The order matters for the numbers below. GSUB leaves three features and two lookups, so GPOS
    // feature 0 becomes 3 and GPOS lookup 0 becomes 2. In the language system lines the required
    // feature of GSUB stands before the slash and that of GPOS after it, as in "1/3".
    ReadGSUB(BasicGSUB().Table.fBytes);
    ReadGPOS(BasicGPOS());
    // GPOS feature index 0 is the set's fourth feature; latn's GPOS default language system reaches the
    // language systems GSUB gave latn, and names its required feature in each of them.
    EXPECT_EQ(Structure(), (Lines{"L 11 0 1 -", "L 11 0 1 -", "L 2 0 0 -", "F liga 0", "F ccmp 1", "F ___2 0",
                                  "F kern 2", "S latn", "D 1/3: 1 0 3", "G TRK  -/3: 1 0 3"}));
}

TEST_F(FeatureSetReader, HeaderVersionsDecideWhatIsRead) {
    struct TCase {
        uint16_t Major, Minor;
        bool Read;
    };
    // The major version alone separates the accepted cases from the refused one. The bytes behind
    // the ten-byte header are the script list; taken as a 1.1 offset, bytes 10 to 13 would be
    // 0x00016C61 (93281), far outside the 116-byte table, so no variations can come from them.
    for (const TCase& c : {TCase{1, 0, true}, TCase{1, 2, true}, TCase{0, 9, true}, TCase{2, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.Major) + "." + std::to_string(c.Minor));
        TOpenTypeFeatureSet set(&fFont);
        TBasicGSUB b = BasicGSUB();
        b.Table.Put16(kLayoutTableHeaderLayout.OffsetOf(u"majorVersion"), c.Major);
        b.Table.Put16(kLayoutTableHeaderLayout.OffsetOf(u"minorVersion"), c.Minor);
        TOpenTypeFeatureFontStream stream(b.Table.fBytes);
        TGSUBOpenTypeFeatureSetReader(&set).LoadFromStream(stream);
        EXPECT_EQ(set.Features()->Count(), c.Read ? 3 : 0);
        EXPECT_EQ(set.Scripts()->Count(), c.Read ? 1 : 0);
        EXPECT_EQ(set.Variations()->Count(), 0);
    }
    // The collector is not cleared between the cases, so this looks through the warnings of all
    // four for the one that version 2.0 has to leave.
    EXPECT_NE(Warnings().find("Unsupported OpenType Header Version 2.0"), std::string::npos) << Warnings();
}

// The header is read as far as the table holds it: the version first, then the fields it needs, each
// cut with its own warning and nothing read past it.
TEST_F(FeatureSetReader, AHeaderCutShortIsReadAsFarAsItsVersionNeeds) {
    struct TCase {
        uint16_t Major, Minor;
        size_t Size;
        const char* Warning;
        int32_t Features;
    };
    // The version takes the first four bytes, so the sizes below are 3, 4, 9 and 12. With four
    // bytes and major version 2 the version is complete, and the complaint has to be about the
    // version and not about the length.
    const size_t versionEnd = kLayoutTableHeaderLayout.OffsetOf(u"scriptListOffset");
    const TCase cases[] = {
        {1, 0, versionEnd - 1, "Failed to read the layout table header: the table has 3 bytes", 0},
        {2, 0, versionEnd, "Unsupported OpenType Header Version 2.0", 0},
        {1, 0, kLayoutTableHeaderLayout.Size - 1,
         "Failed to read the layout table header: the table has 9 bytes", 0},
        {1, 1, kLayoutTableHeaderV11Layout.Size - 2,
         "Failed to read the layout table header: featureVariationsOffset; no feature variations are read",
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Warning);
        TWarningCollector::Clear();
        TBasicGSUB b = BasicGSUB();
        b.Table.Put16(kLayoutTableHeaderLayout.OffsetOf(u"majorVersion"), c.Major);
        b.Table.Put16(kLayoutTableHeaderLayout.OffsetOf(u"minorVersion"), c.Minor);
        // The cut comes after the version is patched, because Put16 needs both words in place;
        // with a size of 3 the cut then goes through the minor version.
        b.Table.fBytes.resize(c.Size);
        TOpenTypeFeatureSet set(&fFont);
        TOpenTypeFeatureFontStream stream(b.Table.fBytes);
        TGSUBOpenTypeFeatureSetReader(&set).LoadFromStream(stream);
        EXPECT_NE(Warnings().find(c.Warning), std::string::npos) << Warnings();
        EXPECT_EQ(set.Features()->Count(), c.Features);
        EXPECT_EQ(set.Variations()->Count(), 0);
    }
}

TEST_F(FeatureSetReader, DamagedTablesEndTheirListWithAWarning) {
    struct TCase {
        const char* Name;
        std::function<void(TBasicGSUB&)> Damage;
        const char* Warning;
        int32_t Features, Scripts, SubTables;
    };
    // The last three numbers are the features, the scripts and the subtables over all lookups that
    // must survive. An undamaged table gives 3, 1 and 2, the 2 because lookups 0 and 2 each read
    // the shared subtable. Damage to the coverage therefore costs both and gives 0, while a bad
    // script offset leaves them alone.
    const std::vector<TCase> cases{
        {"script offset outside", [](TBasicGSUB& b) { b.Table.Put16(b.ScriptOffset, 0xFFF0); },
         "ScriptList at 10, record 0: scriptOffset 65520 leads outside the table", 3, 0, 2},
        {"coverage of an unknown format", [](TBasicGSUB& b) { b.Table.Put16(b.CoverageFormat, 3); },
         "Failed to load subtable! \"Unsupported Coverage table format\"", 3, 1, 0},
        {"table cut inside the header", [](TBasicGSUB& b) { b.Table.fBytes.resize(8); },
         "Failed to read the layout table header: the table has 8 bytes", 0, 0, 0},
        {"lookupCount beyond the table", [](TBasicGSUB& b) { b.Table.Put16(b.LookupCount, 2000); },
         "lookupCount 2000 runs past the end of the table", 3, 1, -1},
        {"featureIndexCount beyond the table", [](TBasicGSUB& b) { b.Table.Put16(b.TrkFeatureCount, 9000); },
         "LangSys at 36: featureIndexCount 9000 runs past the end of the table", 3, 1, 2},
        {"table cut inside a subtable",
         [](TBasicGSUB& b) { b.Table.fBytes.resize(b.Table.fBytes.size() - 12); }, "Failed to load subtable!",
         3, 1, 0},
    };
    // Each case starts from a newly built table and an empty collector, so neither the damage nor
    // the warning of one case can satisfy the next.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWarningCollector::Clear();
        TBasicGSUB b = BasicGSUB();
        c.Damage(b);
        TOpenTypeFeatureSet set(&fFont);
        TOpenTypeFeatureFontStream stream(b.Table.fBytes);
        TGSUBOpenTypeFeatureSetReader(&set).LoadFromStream(stream);
        EXPECT_NE(Warnings().find(c.Warning), std::string::npos) << Warnings();
        EXPECT_EQ(set.Features()->Count(), c.Features);
        EXPECT_EQ(set.Scripts()->Count(), c.Scripts);
        // A negative number leaves the subtable count open. With lookupCount 2000 only 32 bytes
        // follow the count, room for 16 offsets, and from the fourth on they are words of the
        // lookup tables themselves, so the test does not fix how many subtables come out.
        if (c.SubTables >= 0) {
            int32_t subTables = 0;
            for (TAbstractFeatureSetLookup* lookup : *set.Lookups()) {
                subTables += lookup->SubTables().Count();
            }
            EXPECT_EQ(subTables, c.SubTables);
        }
    }
}

TEST_F(FeatureSetReader, AFeatureBeyondTheLookupsWarnsAndTheCallbackMayStopTheImport) {
    TBasicGSUB b = BasicGSUB();
    // Only the count changes; the three offsets and the lookups behind them stay in place. The
    // references to lookups 1 and 2 are now out of range because of the count alone.
    b.Table.Put16(b.LookupCount, 1);
    ReadGSUB(b.Table.fBytes);
    // ccmp's lookups 1 and 2 are beyond a list of one; reading goes on without a callback.
    EXPECT_EQ(fSet.Features()->Count(), 3);

    std::vector<std::u16string> seen;
    // Setting aContinue to false asks the reader to stop. The reader answers by throwing an
    // Exception that carries the text of the warning, which is checked below.
    fOnWarning = [&seen](const std::u16string& aMsg, bool& aContinue) {
        seen.push_back(aMsg);
        aContinue = false;
    };
    // A second set and reader are used here, so the features that the first read put into fSet do
    // not mix with the interrupted one.
    TOpenTypeFeatureSet set(&fFont);
    TOpenTypeFeatureFontStream stream(b.Table.fBytes);
    TGSUBOpenTypeFeatureSetReader reader(&set);
    reader.SetOnWarning(fOnWarning);
    try {
        reader.LoadFromStream(stream);
        ADD_FAILURE() << "the callback did not stop the reading";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Feature is referencing a lookuptable that is out of bounds");
    }
    // ccmp has two references out of range, but one message is expected: the reading ends at the
    // first, before the second can be reported.
    EXPECT_EQ(seen,
              std::vector<std::u16string>{u"Feature is referencing a lookuptable that is out of bounds"});
}

TEST_F(FeatureSetReader, LookupFlagsTakeTheMarkFilteringSetOrTheAttachmentClass) {
    // The reference list gets a plain pointer while GlyphClasses takes over the object. The order
    // matters: after std::move the local pointer is null, so glyphClass.get() has to be used
    // first.
    auto addClass = [this](TGlyphClassReferenceList* aList) {
        auto glyphClass = std::make_unique<TGlyphClass>(&fSet, TGlyphClassSource::gcsGDEF);
        aList->Add(glyphClass.get());
        fSet.GlyphClasses()->Add(std::move(glyphClass));
    };
    // One filter class makes 0 the only valid mark filtering set, and four attachment classes make
    // attachment type 3 a known one. Both have to exist before the table is read, since the lookup
    // flags are resolved against them.
    addClass(fSet.FilterClasses());
    for (int i = 0; i < 4; ++i) {
        addClass(fSet.AttachClasses());
    }
    // (lookupFlag, markFilteringSet): a set beyond the known one with attachment type 3, set 0, and set 0
    // under IgnoreMarks.
    ReadGSUB(TableOf(0, [](TTableBytes& t, size_t, size_t, size_t lookups) {
        const size_t list = t.Here();
        t.Fill(lookups, 0);
        t.W({3});
        const size_t slots = t.Here();
        t.W({0, 0, 0});
        // In 0x0310 the high byte is attachment type 3 and 0x10 announces a filtering set. Set 5
        // does not exist, so the attachment class is used, shown as "A3" with flag 784. In 0x0018
        // the bit 0x08, IgnoreMarks, is set as well, and then not even the valid set 0 is
        // attached.
        const uint32_t flags[3][2] = {{0x0310, 5}, {0x0010, 0}, {0x0018, 0}};
        for (int i = 0; i < 3; ++i) {
            t.Fill(slots + 2 * static_cast<size_t>(i), list);
            // The subtable count is 0, so the filtering set word follows it directly. It is
            // written for each of the three lookups because all of them have bit 0x10 set.
            t.W({1, flags[i][0], 0, flags[i][1]});
        }
    }));
    EXPECT_EQ(Structure(), (Lines{"L 11 784 0 A3", "L 11 16 0 M0", "L 11 24 0 -"}));
}

// Single substitution format 2 of glyphs 5 and 2 (coverage in that order) to 6 and 3.
void WriteUnsortedSingleSubst(TTableBytes& aTable) {
    // Format 2 with coverage offset 10 and two substitutes, 6 and 3, then a format 1 coverage of
    // glyphs 5 and 2. The pairs go by position, 5 to 6 and 2 to 3, so sorting has to move a glyph
    // and its substitute together.
    aTable.W({2, 10, 2, 6, 3, 1, 2, 5, 2});
}

TEST_F(FeatureSetReader, ExtensionsHandOverWhatTheyWrapSortedAndDropUnknownOrNestedTypes) {
    ReadGSUB(TableOf(0, [](TTableBytes& t, size_t, size_t features, size_t lookups) {
        const size_t featureList = t.Here();
        t.Fill(features, 0);
        t.W({1}).T("liga");
        const size_t liga = t.Slot();
        t.Fill(liga, featureList);
        // The feature parameters offset is 0, then come four lookup indices, 0 to 3. Lookups 1 and
        // 2 are dropped and lookup 3 moves up to index 1, which is why the feature line below
        // reads "0 1".
        t.W({0, 4, 0, 1, 2, 3});
        const size_t list = t.Here();
        t.Fill(lookups, 0);
        t.W({4});
        const size_t slots = t.Here();
        t.W({0, 0, 0, 0});
        // Lookup 0: two extension subtables of type 1 under IgnoreMarks; 1: type 9 wrapped; 2: an
        // extension wrapped in an extension; 3: the first wrapped subtable unwrapped.
        const uint32_t wrappedTypes[3] = {1, 9, 7};
        for (int i = 0; i < 3; ++i) {
            t.Fill(slots + 2 * static_cast<size_t>(i), list);
            const size_t lookup = t.Here();
            const int count = i == 0 ? 2 : 1;
            // Type 7 is the GSUB extension. Flag 8 belongs to the extension lookup and has to
            // reach the lookup that replaces it, as the "11 8 2" line below shows.
            t.W({7, i == 0 ? 8u : 0u, static_cast<uint32_t>(count)});
            std::vector<size_t> subSlots;
            for (int k = 0; k < count; ++k) {
                subSlots.push_back(t.Slot());
            }
            for (int k = 0; k < count; ++k) {
                t.Fill(subSlots[static_cast<size_t>(k)], lookup);
                const size_t extension = t.Here();
                t.W({1, wrappedTypes[i]});
                const size_t offset = t.Slot32();
                // The 32-bit offset counts from the extension subtable and not from the lookup.
                // Format, type and the offset itself take eight bytes, so the value stored is 8.
                t.Fill32(offset, extension);
                if (i == 2) {
                    // An inner extension: format 1, type 1 and the 32-bit offset 8, written as its
                    // high and low word. Nothing follows it, as the outer type 7 is already reason
                    // enough to drop the subtable.
                    t.W({1, 1, 0, 8});
                } else {
                    WriteUnsortedSingleSubst(t);
                }
            }
        }
        t.Fill(slots + 6, list);
        const size_t plain = t.Here();
        t.W({1, 0, 1});
        const size_t sub = t.Slot();
        t.Fill(sub, plain);
        WriteUnsortedSingleSubst(t);
    }));
    EXPECT_EQ(Structure(), (Lines{"L 11 8 2 -", "L 11 0 1 -", "F liga 0 1"}));
    EXPECT_NE(Warnings().find("an extension of lookupType 9, which the table does not know, is dropped"),
              std::string::npos)
        << Warnings();
    EXPECT_NE(Warnings().find("is the extension type itself"), std::string::npos) << Warnings();

    // The wrapped subtable is sorted like the unwrapped one, which sorting changes.
    auto projectBytes = [](TAbstractFeatureSetLookupSub* aSub) {
        // Compares subtables by their saved form, which shows the order of the entries without
        // reaching into the subtable class.
        TMemoryStream stream;
        aSub->SaveToProjectStreamQM14(stream);
        return stream.ToBytes();
    };
    TAbstractFeatureSetLookup* wrapped = fSet.Lookups()->Items(0);
    TAbstractFeatureSetLookup* plain = fSet.Lookups()->Items(1);
    EXPECT_EQ(projectBytes(wrapped->SubTables().Items(0)), projectBytes(plain->SubTables().Items(0)));
    TTableBytes unsorted;
    WriteUnsortedSingleSubst(unsorted);
    TOpenTypeFeatureFontStream stream(unsorted.fBytes);
    // Loading the same bytes straight into a subtable leaves out the reader and its sorting. The
    // difference found below proves that the input was really unsorted; without it the equality
    // above could hold even if nothing were sorted. The extra lookup is added after Structure()
    // has been compared.
    TAbstractFeatureSetLookupSub* direct = fSet.AddLookup(&TGSUBSingleLookup::Create)->AddSubTable();
    direct->LoadFromFontStream(stream);
    EXPECT_NE(projectBytes(direct), projectBytes(plain->SubTables().Items(0)));
}

TEST_F(FeatureSetReader, ACallOfALookupTheReaderDroppedIsDroppedToo) {
    // Lookup 0: a chained context (format 3, input [g1]) calling lookups 1 and 2 at position 0; lookup 1
    // is an extension wrapped in an extension, which is dropped; lookup 2 a single substitution.
    ReadGSUB(TableOf(0, [](TTableBytes& t, size_t, size_t features, size_t lookups) {
        const size_t featureList = t.Here();
        t.Fill(features, 0);
        t.W({1}).T("calt");
        const size_t calt = t.Slot();
        t.Fill(calt, featureList);
        t.W({0, 1, 0});
        const size_t list = t.Here();
        t.Fill(lookups, 0);
        t.W({3});
        const size_t first = t.Slot();
        const size_t nested = t.Slot();
        const size_t single = t.Slot();
        t.Fill(first, list);
        const size_t chain = t.Here();
        t.W({6, 0, 1});
        const size_t chainSub = t.Slot();
        t.Fill(chainSub, chain);
        const size_t sub = t.Here();
        t.W({3, 0, 1});
        const size_t coverage = t.Slot();
        // No lookahead glyphs and two records of position and lookup: (0, 1) and (0, 2). The
        // coverage offset before them is filled only after these words, since the coverage follows
        // them.
        t.W({0, 2, 0, 1, 0, 2});
        t.Fill(coverage, sub);
        t.W({1, 1, 1});
        t.Fill(nested, list);
        const size_t extension = t.Here();
        t.W({7, 0, 1});
        const size_t extensionSub = t.Slot();
        t.Fill(extensionSub, extension);
        const size_t wrapper = t.Here();
        t.W({1, 7});
        const size_t offset = t.Slot32();
        t.Fill32(offset, wrapper);
        t.W({1, 1, 0, 8});
        t.Fill(single, list);
        WriteSingleLookup(t);
    }));
    // The checks below use Items(0) and Items(1), so the test has to end here if fewer than two
    // lookups were kept.
    ASSERT_GE(fSet.Lookups()->Count(), 2);
    auto* context =
        dynamic_cast<TAbstractContextBaseLookupSub*>(fSet.Lookups()->Items(0)->SubTables().Items(0));
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->Rules().Count(), 1);
    const TContextSubstTableList& calls = context->Rules().Items(0)->SubstTables();
    // Table lookup 2 ends up at index 1, the same number that the dropped call used. The count of
    // one is therefore what shows that the first call went away and was not redirected to its
    // neighbour.
    ASSERT_EQ(calls.Count(), 1);
    EXPECT_EQ(calls.Items(0)->Table(), fSet.Lookups()->Items(1));
    EXPECT_EQ(calls.Items(0)->Sequence(), 0);
}

TEST_F(FeatureSetReader, FeatureParametersKeepTheFirstSetNameAndTheLastSize) {
    ReadGPOS(TableOf(0, [](TTableBytes& t, size_t, size_t features, size_t) {
        const size_t list = t.Here();
        t.Fill(features, 0);
        t.W({5});
        std::vector<size_t> slots;
        for (const char* tag : {"size", "size", "ss05", "ss05", "cv01"}) {
            t.fBytes.insert(t.fBytes.end(), tag, tag + 4);
            slots.push_back(t.Slot());
        }
        const std::vector<std::vector<uint32_t>> params{
            {100, 1, 256, 80, 120}, {120, 2, 257, 100, 140}, {0, 300}, {0, 301}, {0, 400, 0, 0, 0, 0, 0}};
        for (size_t i = 0; i < slots.size(); ++i) {
            t.Fill(slots[i], list);
            // The parameters offset 4 points just behind the offset and the lookup count, which is
            // where the loop writes the words. The features have no lookups.
            t.W({4, 0});
            for (uint32_t word : params[i]) {
                t.W({word});
            }
        }
    }));
    TFeatureParams* params = fSet.FeatureParams();
    // The second 'size' record replaces the first, 120 over 100, while for 'ss05' the first name,
    // 300, stays. Index 4 stands for ss05 and index 0 for cv01, as both lists count from zero.
    EXPECT_EQ(params->OTLFFeatureParamOpticalSize()->DesignSize, 120);
    EXPECT_EQ(params->OTLFFeatureParamOpticalSize()->UISubfamilyNameID, 257);
    EXPECT_EQ(params->OTLFFeatureParamStylisticSets()->Ids()->Items(4), 300);
    EXPECT_TRUE(params->OTLFFeatureParamCharacterVariants()->Items()->Items(0)->IsAvailable);
    EXPECT_EQ(params->OTLFFeatureParamCharacterVariants()->Items()->Items(0)->FeatUiLabelNameId, 400);
}

TEST_F(FeatureSetReader, FeatureVariationsReadConditionsAndSubstitutionsAndSkipWhatCannotApply) {
    // The font needs its axis before the table is read: conditions name an axis by index, and with
    // one axis index 0 can be resolved and index 5 cannot.
    TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis();
    axis->AxisTag = Tag("wght");
    axis->minValue = 100;
    axis->defaultValue = 400;
    axis->maxValue = 900;
    fFont.VariationAxes()->RebuildIds();
    ReadGSUB(TableOf(1, [](TTableBytes& t, size_t, size_t features, size_t lookups) {
        // This has to be the first write, because the 32-bit offset completes the version 1.1
        // header.
        const size_t variations = t.Slot32();
        const size_t featureList = t.Here();
        t.Fill(features, 0);
        t.W({1}).T("liga");
        const size_t liga = t.Slot();
        t.Fill(liga, featureList);
        t.W({0, 0});
        const size_t lookupList = t.Here();
        t.Fill(lookups, 0);
        t.W({1});
        const size_t lookup = t.Slot();
        t.Fill(lookup, lookupList);
        WriteSingleLookup(t);

        // Record 0: wght 0.5..1 (a format-2 condition and one of axis 5 are skipped); substitutions of
        // feature 0 and of feature 9, which the table lacks. Record 1: offsets 0. Record 2: conditions
        // outside the table.
        const size_t table = t.Here();
        t.Fill32(variations, 0);
        t.W({1, 0}).L(3);
        const size_t conditions0 = t.Slot32();
        const size_t substitutions0 = t.Slot32();
        t.L(0).L(0);
        // An offset of 16777200 is far beyond the end of the table. This record has to be left out
        // entirely, so three records give two "V" lines.
        t.L(0x00FFFFF0).L(0);
        t.Fill32(conditions0, table);
        const size_t set = t.Here();
        t.W({3});
        const size_t c0 = t.Slot32();
        const size_t c1 = t.Slot32();
        const size_t c2 = t.Slot32();
        t.Fill32(c0, set);
        // Condition format 1, axis 0, and the range in 2.14 fixed point: 0x2000 is 8192 / 16384 =
        // 0.5 and 0x4000 is 1.0. The structure line shows the raw numbers.
        t.W({1, 0, 0x2000, 0x4000});
        t.Fill32(c1, set);
        t.W({2, 0, 0, 0});
        t.Fill32(c2, set);
        t.W({1, 5, 0, 0x4000});
        t.Fill32(substitutions0, table);
        const size_t substitution = t.Here();
        // Version 1.0, two substitutions, and the first one's feature index 0. Its alternate
        // offset counts from the start of this substitution table: six bytes of header and two
        // records of six bytes make it 18.
        t.W({1, 0, 2, 0});
        const size_t alternate = t.Slot32();
        t.W({9});
        t.L(12);
        t.Fill32(alternate, substitution);
        t.W({0, 1, 0});
    }));
    // The alternate feature table becomes a feature of its own, the second "F liga", which takes
    // the tag of the feature it replaces. "0>1" says that feature 0 gives way to it; the bare "V
    // |" is record 1 with neither conditions nor substitutions.
    EXPECT_EQ(Structure(), (Lines{"L 11 0 1 -", "F liga", "F liga 0", "V 0:8192:16384 | 0>1", "V |"}));
    EXPECT_NE(Warnings().find("featureIndex 9 is not a feature of the table's 1; the record is skipped"),
              std::string::npos)
        << Warnings();
    EXPECT_NE(Warnings().find("conditionSetOffset 16777200 leads outside the table"), std::string::npos)
        << Warnings();
}

TEST_F(FeatureSetReader, SharedOffsetsAreReadAgainOnlyWithinWhatTheTableHolds) {
    // 2000 LookupList records of one Lookup table with 1000 offsets of one subtable covering all 12
    // glyphs, and 3000 FeatureList records of one Feature table with 500 lookup indices: read again
    // for every reference that would be millions of subtables and references.
    const std::vector<uint8_t> table =
        TableOf(0, [](TTableBytes& t, size_t, size_t features, size_t lookups) {
            t.Fill(features, 0);
            t.W({3000});
            for (int i = 0; i < 3000; ++i) {
                // Each record stores the same offset, 2 + 6 * 3000 = 18002, the first byte after
                // the record array. The lookup offsets, 2 + 2 * 2000 = 4002, and subtable offsets,
                // 6 + 2 * 1000 = 2006, are formed the same way.
                t.T("liga").W({static_cast<uint32_t>(2 + 6 * 3000)});
            }
            t.W({0, 500});
            for (int i = 0; i < 500; ++i) {
                t.W({static_cast<uint32_t>(i)});
            }
            t.Fill(lookups, 0);
            t.W({2000});
            for (int i = 0; i < 2000; ++i) {
                t.W({2 + 2 * 2000});
            }
            t.W({1, 0, 1000});
            for (int i = 0; i < 1000; ++i) {
                t.W({6 + 2 * 1000});
            }
            // Single substitution with delta 1 and a format 2 coverage: one range from glyph 0 to
            // glyph 11, starting at coverage index 0.
            t.W({1, 6, 1, 2, 1, 0, 11, 0});
        });
    const auto start = std::chrono::steady_clock::now();
    ReadGSUB(table);
    // The time limit backs up the counts below: work done and then thrown away would not show in
    // the counts, but it would show here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    int64_t subTables = 0;
    for (TAbstractFeatureSetLookup* lookup : *fSet.Lookups()) {
        subTables += lookup->SubTables().Count();
    }
    int64_t references = 0;
    for (TOpenTypeFeature* feature : *fSet.Features()) {
        references += feature->Lookups()->Count();
    }
    EXPECT_GT(subTables, 0);
    // The table has 25040 bytes, while following every reference would give 2000 * 1000 subtables
    // and 3000 * 500 feature references. The byte size is the upper bound for each sum, and the
    // check before it makes sure that the limit does not suppress everything.
    EXPECT_LE(subTables, static_cast<int64_t>(table.size()));
    EXPECT_LE(references, static_cast<int64_t>(table.size()));
    EXPECT_NE(Warnings().find("Lookup at "), std::string::npos) << Warnings();
    EXPECT_NE(Warnings().find("Feature at "), std::string::npos) << Warnings();
    EXPECT_NE(Warnings().find("would be read again beyond what a table of"), std::string::npos) << Warnings();
}

TEST(FeatureSetReaderTags, IndexToTagPadsWithUnderscoresAndCutsToFour) {
    struct TCase {
        int32_t Index;
        const char* Tag;
    };
    // Short numbers are padded on the left, so 12 gives "__12". Of longer ones the first four
    // digits stay, so 12345 and 12346 would give the same tag.
    for (const TCase& c : {TCase{0, "___0"}, TCase{3, "___3"}, TCase{12, "__12"}, TCase{12345, "1234"}}) {
        EXPECT_EQ(ReaderTagText(TOpenTypeFeatureSetReader::IndexToTag(c.Index)), c.Tag);
    }
}

TEST_F(FeatureSetReader, BlankAndEmptyScriptTagsBecomeDefaultAndIndexTags) {
    ReadGSUB(TableOf(0, [](TTableBytes& t, size_t scripts, size_t, size_t) {
        const size_t list = t.Here();
        t.Fill(scripts, 0);
        t.W({2}).T("    ");
        const size_t blank = t.Slot();
        t.fBytes.insert(t.fBytes.end(), {0x20, 0x01, 0x02, 0x20});
        const size_t control = t.Slot();
        // Both records point at one script table, so the two scripts differ by tag alone. Four
        // blanks become DFLT; the second tag has blanks only around control bytes, and its record
        // index 1 gives "___1".
        t.Fill(blank, list);
        t.Fill(control, list);
        // The default LangSys offset is 4, just behind the script's two words, and there are no
        // further language systems. The LangSys has no required feature (0xFFFF) and no indices,
        // yet it still has to appear, as the line "D -/-:".
        t.W({4, 0, 0, 0xFFFF, 0});
    }));
    EXPECT_EQ(Structure(), (Lines{"S DFLT", "D -/-:", "S ___1", "D -/-:"}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
