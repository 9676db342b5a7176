// The table list of a font file, its preferred data order, and the raw table holders.

#include "sfnt/font_table_list.h"
#include "sfnt/raw_table_holders.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::unique_ptr<TFontTable> Holder(const TTag& tag) {
    return std::make_unique<TTableOTBase>(tag);
}

std::vector<std::u16string> TagsInOrder(const TFontTables& tables) {
    std::vector<std::u16string> tags;
    for (int32_t i = 0; i < tables.Count(); ++i) {
        tags.push_back(TagToString(tables.Get(i)->TableTag()));
    }
    return tags;
}

TFontTables& TablesOf(TFontTables& tables, std::initializer_list<TTag> tags) {
    for (const TTag& tag : tags) {
        tables.Add(Holder(tag));
    }
    return tables;
}

// The data order as "tag:slot" texts.
std::vector<std::u16string> DataOrder(const TFontTables& tables) {
    std::vector<std::u16string> order;
    const TPreferredTableOffsetOrder& o = *tables.PreferredTableOffsetOrder;
    for (int32_t i = 0; i < o.Count(); ++i) {
        order.push_back(TagToString(o.Get(i)->FontTable->TableTag()) + u":" +
                        std::u16string(1, char16_t(u'0' + o.Get(i)->OffsetTableIndex)));
    }
    return order;
}

} // namespace

TEST(FontTables, KeepsTagOrderByBytesAndRefusesASecondTag) {
    TFontTables tables;
    TablesOf(tables,
             {Tag("head"), Tag("cmap"), Tag("OS/2"), Tag("CFF "), Tag("GSUB"), Tag("DSIG"), Tag("glyf")});
    EXPECT_EQ(TagsInOrder(tables),
              (std::vector<std::u16string>{u"CFF ", u"DSIG", u"GSUB", u"OS/2", u"cmap", u"glyf", u"head"}));
    auto second = Holder(Tag("head"));
    try {
        tables.Add(std::move(second));
        FAIL() << "a second head was added";
    } catch (const FontException& e) {
        EXPECT_EQ(e.Message(), u"Table head already exists!");
    }
    EXPECT_NE(second, nullptr) << "the caller keeps the refused table";
    EXPECT_EQ(tables.Count(), 7);
}

TEST(FontTables, FindsDeletesAndExtractsByTag) {
    TFontTables tables;
    TablesOf(tables, {Tag("cmap"), Tag("head"), Tag("GSUB")});
    EXPECT_EQ(tables.TableByName(Tag("maxp")), nullptr);
    tables.DeleteTableByName(Tag("maxp"));
    EXPECT_EQ(tables.Count(), 3);
    EXPECT_EQ(tables.Get(0)->TableTag(), Tag("GSUB"));
    std::unique_ptr<TFontTable> head = tables.ExtractTableByName(Tag("head"));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(tables.TableByName(Tag("head")), nullptr);
    tables.DeleteTableByName(Tag("cmap"));
    EXPECT_EQ(TagsInOrder(tables), std::vector<std::u16string>{u"GSUB"});
    EXPECT_THROW(tables.Delete(1), EArgumentOutOfRangeException);
    EXPECT_THROW(tables.Extract(-1), EArgumentOutOfRangeException);
}

TEST(FontTables, PreferredOrderPlacesListedTablesFirst) {
    struct TCase {
        std::vector<std::u16string> list;
        std::vector<std::u16string> order;
    };
    const TCase cases[] = {
        {{}, {u"GSUB:0", u"OS/2:1", u"cmap:2", u"head:3", u"hhea:4", u"hmtx:5", u"maxp:6"}},
        {{u"head", u"hhea", u"maxp", u"OS/2", u"hmtx"},
         {u"head:3", u"hhea:4", u"maxp:6", u"OS/2:1", u"hmtx:5", u"GSUB:0", u"cmap:2"}},
        // A tag named twice counts at its first place; other lengths and cases name nothing.
        {{u"cmap", u"head", u"cmap", u"HEAD", u"hmt", u"hmtx ", u"none"},
         {u"cmap:2", u"head:3", u"GSUB:0", u"OS/2:1", u"hhea:4", u"hmtx:5", u"maxp:6"}},
    };
    for (const TCase& c : cases) {
        TFontTables tables;
        TablesOf(tables,
                 {Tag("GSUB"), Tag("OS/2"), Tag("cmap"), Tag("head"), Tag("hhea"), Tag("hmtx"), Tag("maxp")});
        tables.InitialisePreferredTableOffsetOrder(c.list);
        EXPECT_EQ(DataOrder(tables), c.order);
        tables.Clear();
        EXPECT_EQ(tables.PreferredTableOffsetOrder->Count(), 0);
    }
}

TEST(FontTables, RemoveEmptyTablesDropsEmptyHoldersOnly) {
    TFontTables tables;
    TablesOf(tables, {Tag("GDEF"), Tag("GPOS"), Tag("GSUB")});
    tables.Add(std::make_unique<TTableGlyf>(Tag("glyf")));
    const std::vector<uint8_t> bytes{1, 2, 3};
    TBytesStream source(bytes);
    tables.Get(1)->LoadFromStream(source);
    tables.RemoveEmptyTables();
    EXPECT_EQ(TagsInOrder(tables), (std::vector<std::u16string>{u"GPOS", u"glyf"}));
}

TEST(RawTableHolders, CheckTheirTag) {
    const auto raised = [](auto make) -> std::u16string {
        try {
            make();
        } catch (const FontException& e) {
            return e.Message();
        }
        return u"";
    };
    EXPECT_EQ(raised([] { TTableGSUB t(Tag("GPOS")); }), u"Creating Fonttable TTableGSUB with tag GPOS");
    EXPECT_EQ(raised([] { TTableHVAR t(Tag("VVAR")); }), u"Creating Fonttable TTableHVAR with tag VVAR");
    EXPECT_EQ(raised([] { TTableCFF2 t(Tag("CFF")); }), u"Creating Fonttable TTableCFF2 with tag CFF ");
    EXPECT_EQ(raised([] { TTableGDEF t(Tag("GDEF")); }), u"");
    EXPECT_EQ(raised([] { TTableOTBase t(Tag("zzzz")); }), u"");
}

TEST(RawTableHolders, LoadReplacesSaveWritesTheBytesAndCopyFromTakesAWindow) {
    std::vector<uint8_t> file(200);
    for (size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<uint8_t>(i);
    }
    TBytesStream stream(file);
    TTableGSUB gsub(Tag("GSUB"));
    stream.SetPosition(100);
    gsub.CopyFrom(stream, 20);
    EXPECT_EQ(gsub.Data().ToBytes(), std::vector<uint8_t>(file.begin() + 100, file.begin() + 120));
    // Loading again replaces; Assign therefore copies exactly.
    TTableGSUB copy(Tag("GSUB"));
    copy.Assign(gsub);
    copy.Assign(gsub);
    EXPECT_EQ(copy.Data().ToBytes(), gsub.Data().ToBytes());
    EXPECT_TRUE(copy.Equals(&gsub));
    TMemoryStream out;
    WriteUInt16BE(out, 0xABCD);
    copy.SaveToStream(out);
    EXPECT_EQ(out.Size(), 22);
    stream.SetPosition(190);
    EXPECT_THROW(gsub.CopyFrom(stream, 20), Exception);
    EXPECT_EQ(gsub.Data().Size(), 20);
    TTableGPOS empty(Tag("GPOS"));
    TBytesStream nothing(std::vector<uint8_t>{});
    empty.LoadFromStream(nothing);
    EXPECT_TRUE(empty.IsEmpty());
}

} // namespace QM_UNITY_ID
