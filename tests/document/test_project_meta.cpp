// The meta block and the export-settings store of a project.

#include "document/project_meta.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// The two sides of the round trip show when each section appears: the new object already lists
// "initial" before any save, while "current" is there only after a save and a load.
TEST(TQuillmoorProjectMetaTest, ANewProjectSavedOnceHasInitialAndCurrent) {
    TQuillmoorProjectMeta meta;
    EXPECT_EQ(meta.Data().ReadSections(), std::vector<std::u16string>{u"initial"});
    TMemoryStream stream;
    meta.SaveToStream(stream);
    stream.SetPosition(0);
    TQuillmoorProjectMeta loaded;
    loaded.LoadFromStream(stream);
    EXPECT_EQ(loaded.Data().ReadSections(), (std::vector<std::u16string>{u"initial", u"current"}));
    for (const char16_t* section : {u"initial", u"current"}) {
        // The vectors are compared element by element, so the order of the keys is checked as well
        // as their names.
        EXPECT_EQ(loaded.Data().ReadSection(section),
                  (std::vector<std::u16string>{u"metaversion", u"qmversion", u"saved"}));
        EXPECT_EQ(loaded.Data().ReadInteger(section, u"metaversion", 0), 1);
        EXPECT_EQ(loaded.Data().ReadString(section, u"qmversion", u""), TQuillmoorProjectMeta::VersionText());
    }
}

// The hand-written block carries version texts unlike the running one, so a value carried through
// can be told from a freshly stamped one. Saving must keep "initial" as it was loaded and write
// "current" anew.
TEST(TQuillmoorProjectMetaTest, LoadingAndSavingAgainKeepsTheInitialSectionOfAnotherVersion) {
    TMemIniFile other;
    other.SetText(u"[initial]\r\nmetaversion=1\r\nqmversion=9.1.2.3\r\nsaved=2001-02-03 04:05:06\r\n\r\n"
                  u"[current]\r\nmetaversion=1\r\nqmversion=9.1.2.4\r\nsaved=2002-02-03 04:05:06\r\n\r\n");
    TMemoryStream block;
    other.SaveToStream(block);
    block.SetPosition(0);
    TQuillmoorProjectMeta meta;
    meta.LoadFromStream(block);
    TMemoryStream saved;
    meta.SaveToStream(saved);
    saved.SetPosition(0);
    TMemIniFile back;
    back.LoadFromStream(saved);
    EXPECT_EQ(back.ReadString(u"initial", u"qmversion", u""), u"9.1.2.3");
    EXPECT_EQ(back.ReadString(u"initial", u"saved", u""), u"2001-02-03 04:05:06");
    EXPECT_EQ(back.ReadString(u"current", u"qmversion", u""), TQuillmoorProjectMeta::VersionText());
    // The moment of saving is not known in advance, so the check is only that the loaded stamp has
    // been replaced.
    EXPECT_NE(back.ReadString(u"current", u"saved", u""), u"2002-02-03 04:05:06");
}

TEST(TMemIniFileExTest, WritesNotifyExceptInTempAndInsideABracket) {
    TMemIniFileEx settings;
    int changes = 0;
    settings.SetOnChange([&](TMemIniFileEx* sender) {
        EXPECT_EQ(sender, &settings);
        ++changes;
    });
    settings.WriteString(u"temp", u"k", u"v");
    EXPECT_EQ(changes, 0);
    // The silent section is matched by case: "temp" raised nothing above, while "Temp" counts as
    // an ordinary section and notifies.
    settings.WriteString(u"Temp", u"k", u"v");
    EXPECT_EQ(changes, 1);
    settings.WriteInteger(u"options.ttf", u"hinting", 2);
    settings.WriteBool(u"options", u"autocalc", true);
    EXPECT_EQ(changes, 3);
    settings.BeginUpdate();
    settings.WriteString(u"options.ttf", u"a", u"1");
    settings.BeginUpdate();
    settings.WriteString(u"options.ttf", u"b", u"2");
    // Brackets nest. This call closes only the inner one, so the count stays at 3; the outer
    // EndUpdate then reports both writes with a single call, giving 4.
    settings.EndUpdate();
    EXPECT_EQ(changes, 3);
    settings.EndUpdate();
    EXPECT_EQ(changes, 4);
    // EndUpdate notifies even when nothing was written inside the bracket.
    settings.BeginUpdate();
    settings.EndUpdate();
    EXPECT_EQ(changes, 5);
    settings.BeginUpdate();
    settings.WriteString(u"options", u"c", u"3");
    // The bracket ends with a write inside it, yet the count stays at 5 because this variant drops
    // the pending notification.
    settings.EndUpdateNoNotify();
    EXPECT_EQ(changes, 5);
    // Erasing and replacing the content are silent.
    settings.DeleteKey(u"options", u"c");
    settings.EraseSection(u"options");
    settings.SetText(u"[options.woff]\r\nx=1\r\n");
    EXPECT_EQ(changes, 5);
}

TEST(TMemIniFileExTest, ExportOptionsReadTheirSettingsThroughTheStore) {
    TMemIniFileEx settings;
    settings.WriteInteger(u"options.ttf", u"hinting", 1);
    const TExportSettingsReader& reader = settings;
    EXPECT_EQ(reader.ReadInteger(u"options.ttf", u"hinting", 0), 1);
    EXPECT_EQ(reader.ReadInteger(u"options.ttf", u"missing", 7), 7);
    // The value was written as an integer and comes back as the text "1" and as true, so one
    // stored entry serves all three typed reads.
    EXPECT_EQ(reader.ReadString(u"options.ttf", u"hinting", u""), u"1");
    EXPECT_TRUE(reader.ReadBool(u"options.ttf", u"hinting", false));
    // The options object takes its values from the store under the section name it is given; the
    // stored hinting value 1 becomes tsvAlways.
    const TIniFileTTFExportOptions options(settings, u"options.ttf");
    EXPECT_EQ(options.IncludeHinting, TTTFETriStateValue::tsvAlways);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
