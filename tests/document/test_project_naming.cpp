// The naming block of older projects: which groups each version holds and how name records override them.

#include "document/project_naming.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"
#include "variation/named_instances.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

struct TNamed {
    TGlobalMetrics Metrics;
    TVarInstance Instance;
};

// A block of the version with the records given (from version 3) and the strings "s1", "s2", ... of the
// groups the version holds.
std::unique_ptr<TMemoryStream>
Block(int32_t aVersion, const std::vector<std::tuple<int32_t, int32_t, std::u16string>>& aRecords) {
    auto owned = std::make_unique<TMemoryStream>();
    TMemoryStream& s = *owned;
    StreamWriteInteger(s, aVersion);
    // Versions below 3 have no record list, so aRecords is ignored for them.
    if (aVersion >= 3) {
        StreamWriteInteger(s, static_cast<int32_t>(aRecords.size()));
        for (const auto& [language, id, text] : aRecords) {
            StreamWriteInteger(s, language);
            StreamWriteInteger(s, id);
            StreamWriteUnicodeString(s, text);
        }
    }
    // From version 4 a single byte stands between the records and the strings. If the reader did
    // not step over it, the strings after it would be misread.
    if (aVersion >= 4) {
        WriteUInt8(s, 0xEE);
    }
    // The groups add up with the version: 3 strings for version 1, 22 for versions 2 to 6 and 25
    // from version 7 on.
    const int32_t count = (aVersion >= 1 ? 3 : 0) + (aVersion >= 2 ? 19 : 0) + (aVersion >= 7 ? 3 : 0);
    for (int32_t i = 1; i <= count; ++i) {
        // The suffix is a letter, not a number: i = 1 gives "sa", i = 4 gives "sd" and i = 25
        // gives "sy". A test can thus tell from a name which position in the block it was read
        // from.
        StreamWriteUnicodeString(s, u"s" + std::u16string(1, char16_t(u'a' + i - 1)));
    }
    s.SetPosition(0);
    return owned;
}

void Load(TMemoryStream& aBlock, TNamed& aNamed) {
    TFontNaming naming;
    naming.LoadFromStream(aBlock, aNamed.Metrics, aNamed.Instance);
    // Ending exactly at the block's size shows that the reader took the same groups that Block
    // wrote for this version; a group too many or too few would leave the position elsewhere.
    EXPECT_EQ(aBlock.Position(), aBlock.Size());
}

TEST(TFontNamingTest, EachVersionReadsItsGroups) {
    {
        TNamed named;
        // Version 0 holds no strings at all, so a name set beforehand must survive the load.
        named.Instance.fNameFontFamily.SetDefaultName(u"kept");
        auto block = Block(0, {});
        Load(*block, named);
        EXPECT_EQ(named.Instance.fNameFontFamily.DefaultName(), u"kept");
    }
    {
        TNamed named;
        auto block = Block(1, {});
        Load(*block, named);
        EXPECT_EQ(named.Instance.fNameFullFontName.DefaultName(), u"sa");
        EXPECT_EQ(named.Instance.fNameFontFamily.DefaultName(), u"sb");
        EXPECT_EQ(named.Metrics.NameCopyright().DefaultName(), u"sc");
        EXPECT_EQ(named.Instance.fNameFontSubfamily.Count(), 0);
    }
    {
        TNamed named;
        // With 22 strings the last is "sv". The German record (language 1031) for id 1 adds a name
        // to the family, whose default still comes from the second string.
        auto block = Block(6, {{1031, 1, u"Familie"}});
        Load(*block, named);
        EXPECT_EQ(named.Instance.fNameFontSubfamily.DefaultName(), u"sd");
        EXPECT_EQ(named.Metrics.FontName().DefaultName(), u"se");
        EXPECT_EQ(named.Instance.fNamePostScript.DefaultName(), u"sk");
        EXPECT_EQ(named.Metrics.NameDescription().DefaultName(), u"sv");
        EXPECT_EQ(named.Instance.fNameFontFamily.NameByLanguage(1031), u"Familie");
        // The prefix belongs to the group of three that starts with version 7, so here it has no
        // entry at all.
        EXPECT_EQ(named.Metrics.NameVarPostScriptPrefix().Count(), 0);
    }
    {
        TNamed named;
        auto block = Block(7, {});
        Load(*block, named);
        EXPECT_EQ(named.Metrics.NamePaletteBackgroundLight().DefaultName(), u"sw");
        EXPECT_EQ(named.Metrics.NamePaletteBackgroundDark().DefaultName(), u"sx");
        EXPECT_EQ(named.Metrics.NameVarPostScriptPrefix().DefaultName(), u"sy");
    }
}

TEST(TFontNamingTest, RecordsOverrideTheStringsAndTheLastOfAPairWins) {
    TNamed named;
    // Both records for the pair 1033 and 1 compete with the string "sb", and the later record,
    // "second", is what remains. Ids 15 and 26 must be read past without an error. Id 25 fills the
    // prefix, which the strings of version 5 do not supply.
    auto block = Block(5, {{1033, 1, u"first"},
                           {1033, 1, u"second"},
                           {1036, 9, u"Dessinateur"},
                           {1033, 15, u"unused"},
                           {1033, 26, u"unused"},
                           {1033, 25, u"Prefix"}});
    Load(*block, named);
    EXPECT_EQ(named.Instance.fNameFontFamily.DefaultName(), u"second");
    EXPECT_EQ(named.Metrics.NameDesigner().NameByLanguage(1036), u"Dessinateur");
    EXPECT_EQ(named.Metrics.NameVarPostScriptPrefix().DefaultName(), u"Prefix");
}

TEST(TFontNamingTest, OlderRecordsGetTheCurrentPlaceholders) {
    TNamed named;
    // Both placeholders change their spelling: "<Font Family>" becomes "<Font Family Localized>",
    // and "<Font Subfamily Not Localized>" becomes "<Font Subfamily>".
    auto block = Block(3, {{1033, 4, u"<Font Family> <Font Subfamily Not Localized>"}});
    Load(*block, named);
    EXPECT_EQ(named.Instance.fNameFullFontName.DefaultName(), u"<Font Family Localized> <Font Subfamily>");
}

TEST(TFontNamingTest, ABlockCutShortRaises) {
    auto block = Block(7, {{1033, 1, u"family"}});
    // Two bytes are too few even for the version, ten end long before the strings, and the last
    // size lacks one byte of the final string.
    for (int64_t size : {int64_t(2), int64_t(10), block->Size() - 1}) {
        SCOPED_TRACE(size);
        TMemoryStream cut;
        cut.WriteBuffer(block->Memory(), size);
        cut.SetPosition(0);
        TNamed named;
        TFontNaming naming;
        EXPECT_THROW(naming.LoadFromStream(cut, named.Metrics, named.Instance), Exception);
    }
    // A record count no block could hold.
    TMemoryStream huge;
    StreamWriteInteger(huge, 3);
    // Nothing follows the count, so the load has to fail with the library's own Exception; an
    // error of another type, such as a failed allocation, would not satisfy the check below.
    StreamWriteInteger(huge, 0x7FFFFFFF);
    huge.SetPosition(0);
    TNamed named;
    TFontNaming naming;
    EXPECT_THROW(naming.LoadFromStream(huge, named.Metrics, named.Instance), Exception);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
