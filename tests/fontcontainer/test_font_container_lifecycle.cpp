// The font document's life: what a new container holds, its identity, clearing and emptying, its
// names, drawing options and progress, the default instance, and the end of an update that takes the
// deleted glyphs out and hands them to the garbage collector.
#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_container_events.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_dict_by_name.h"
#include "fontcontainer/glyph_lists.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/var_tuples.h"
#include "foundation/garbage_collector.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_layers.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/item_variation_store.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Back pointers are compared by address with this very container, since a part wired to another
// font would still pass a null check. The values here are also the baseline for the tests of
// ClearAll and of the end of an update, which expect several of them to come back.
TEST(FontContainerLifecycle, ANewContainerHoldsEveryPartEmpty) {
    TFontContainer font;
    EXPECT_EQ(font.Count(), 0);
    ASSERT_NE(font.Events(), nullptr);
    EXPECT_EQ(font.Events()->FontContainer(), &font);
    EXPECT_EQ(font.Characters()->FontContainer(), &font);
    EXPECT_EQ(font.UniVarSequences()->FontContainer(), &font);
    EXPECT_EQ(font.FeatureSet()->FontContainer(), &font);
    EXPECT_EQ(font.FontMasters()->Count(), 0);
    EXPECT_EQ(font.VariationAxes()->Count(), 0);
    // The instances and the style attribute values hold the address of the font's one axis list
    // rather than a list of their own, so an axis added later is there for both without being
    // copied.
    EXPECT_EQ(font.VarInstances()->fVariationAxes, font.VariationAxes());
    EXPECT_EQ(font.StyleAttributes()->StatAxisValues.fVariationAxes, font.VariationAxes());
    EXPECT_TRUE(font.ItemVariationStore()->IsEmpty());
    EXPECT_EQ(font.VariableFonts()->Count(), 0);
    // Not every list starts empty: a new font already has five tags, and ClearAll is expected to
    // return to these five, not to zero.
    EXPECT_EQ(font.Tags()->Count(), 5);
    // Null holds only until a layer is first set. After ClearAll the shown layer is an
    // interpolated one with an empty tuple instead.
    EXPECT_EQ(font.LayerInstance()->Layer(), nullptr);
    EXPECT_TRUE(font.GlyphNameSearcher2()->empty());
    EXPECT_NE(font.GlobalMetrics(), nullptr);
    EXPECT_EQ(font.GaspRanges()->Count(), 0);
    EXPECT_EQ(font.UnknownTables()->Count(), 0);
    EXPECT_EQ(font.HintingTables()->Count(), 0);
    EXPECT_TRUE(font.AutoUpdateLinkedMetrics());
    EXPECT_FALSE(font.IsUpdating());
    EXPECT_EQ(font.UpdateCount(), 0u);
    // The two lists of deleted items exist only while an update is open, so code outside an update
    // must expect null from both accessors.
    EXPECT_EQ(font.DeletedGlyphList(), nullptr);
    EXPECT_EQ(font.DeletedCharacters(), nullptr);
    EXPECT_FALSE(font.IsVariable());
    EXPECT_FALSE(font.IsSymbol());
}

// Each container dies at the end of its pass, so successive fonts may well get the same address.
// The id has to differ all the same, which makes it usable where a pointer is not.
TEST(FontContainerLifecycle, FontsCreatedInOneTickStillGetDistinctRisingIds) {
    std::vector<uint32_t> ids;
    for (int i = 0; i < 200; ++i) {
        TFontContainer font;
        ids.push_back(font.FontId());
    }
    const std::set<uint32_t> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());
    for (size_t i = 1; i < ids.size(); ++i) {
        // The difference is taken unsigned and then read as signed, so the check also holds when
        // the 32-bit value wraps: from 0xFFFFFFFF to 0 the step is 1 and still counts as rising,
        // where a plain comparison would fail.
        EXPECT_GT(static_cast<int32_t>(ids[i] - ids[i - 1]), 0) << i;
    }
    // A direct call draws from the same sequence as the containers, so its value has to lie above
    // the id of the last font.
    EXPECT_GT(static_cast<int32_t>(NextFontId() - ids.back()), 0);
}

// A font with something in every part that ClearAll empties, shown at its default master.
struct TFilledFont {
    TFontContainer font;
    // Points into the master list of the font, which owns the object. It dangles after ClearAll,
    // so only a test that keeps the masters may compare with it.
    TFontMaster* def = nullptr;

    // The order counts: the axis has its range and ids before masters are placed along it, the
    // shown layer needs a master, and the characters and the variation sequence need glyphs 0 and
    // 1 to lead to.
    TFilledFont() {
        TVariationAxis* axis = font.VariationAxes()->AddVariationAxis();
        axis->InitByTag(Tag("wght"));
        axis->minValue = 100;
        axis->defaultValue = 400;
        axis->maxValue = 900;
        font.VariationAxes()->RebuildIds();
        def = font.FontMasters()->AddDefault();
        // One value for the one axis. With the default master this makes two masters, the count
        // that Empty has to leave alone.
        font.FontMasters()->AddMaster(TVarTuple{1.0});
        // Makes the layer instance point at a master owned by the font. Without this line ClearAll
        // would never meet a shown layer that it is about to free.
        font.LayerInstance()->SetLayer(def);
        font.VarInstances()->AddInstance();
        font.StyleAttributes()->StatAxisValues.AddStatAxisValue();
        // Ownership moves into the lists with the unique pointers here and below, so the fixture
        // has nothing to free itself.
        font.VariableFonts()->Add(std::make_unique<TVFVariableFont>());
        font.GaspRanges()->AddGaspRange(0xFFFF, 10);
        font.UnknownTables()->Add(std::make_unique<TTableUnknown>(Tag("ABCD")));
        font.HintingTables()->Add(std::make_unique<TTableHinting>(Tag("fpgm")));
        font.Tags()->AddTag();
        font.Palettes()->AddDefaultPalette();
        font.ItemVariationStore()->AddDataSubtable();
        font.ItemVariationStore()->fVariationRegionList.Add(std::make_unique<TVariationRegion>());
        font.AddGlyph()->fName = u"A";
        font.AddGlyph()->fName = u"B";
        font.BeginUpdate();
        font.AddCharacter(0x41, 0);
        font.AddCharacter(0x42, 1);
        // Passing false closes the update without telling listeners; the characters are in the map
        // either way.
        font.EndUpdate(false);
        // The base character 0x41 followed by the variation selector 0xFE00 leads to glyph 0, the
        // glyph that 0x41 reaches on its own as well.
        font.UniVarSequences()->AddSequence(0x41, 0xFE00, font.Items(0));
    }
};

TEST(FontContainerLifecycle, ClearAllEmptiesEveryPartAndLetsGoOfTheShownMasterFirst) {
    TFilledFont filled;
    TFontContainer& font = filled.font;
    // Checked before the call, so that the false expected from IsVariable afterwards is known to
    // be the work of ClearAll.
    ASSERT_TRUE(font.IsVariable());
    font.ClearAll();
    EXPECT_EQ(font.Count(), 0);
    EXPECT_EQ(font.Characters()->Count(), 0);
    EXPECT_EQ(font.Palettes()->Count(), 0);
    EXPECT_EQ(font.UniVarSequences()->Count(), 0);
    EXPECT_EQ(font.GaspRanges()->Count(), 0);
    EXPECT_EQ(font.UnknownTables()->Count(), 0);
    EXPECT_EQ(font.HintingTables()->Count(), 0);
    EXPECT_EQ(font.VariationAxes()->Count(), 0);
    EXPECT_EQ(font.FontMasters()->Count(), 0);
    EXPECT_EQ(font.FontMasters()->DefaultMaster(), nullptr);
    EXPECT_EQ(font.VarInstances()->Count(), 0);
    EXPECT_EQ(font.StyleAttributes()->StatAxisValues.Count(), 0);
    EXPECT_EQ(font.VariableFonts()->Count(), 0);
    // The fixture added a tag to the five of a new font, so five here means that the tag list was
    // reset to its starting set and not just emptied.
    EXPECT_EQ(font.Tags()->Count(), 5);
    EXPECT_TRUE(font.ItemVariationStore()->IsEmpty());
    EXPECT_EQ(font.ItemVariationStore()->fVariationRegionList.Count(), 0);
    EXPECT_TRUE(font.FeatureSet()->IsEmpty());
    EXPECT_FALSE(font.IsVariable());
    // The freed default master is no longer what the font is shown at (the sanitizer build catches a
    // touch): the location is the empty one of no axes.
    TBaseLayer* shown = font.LayerInstance()->Layer();
    // Layer() is not null after the clear, unlike in a new font, so the checks go by the kind and
    // the tuple of the layer and never compare with the freed master.
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->LayerType(), TLayerType::ltInterpolated);
    EXPECT_EQ(shown->Tuple()->Count(), 0);
}

// Empty drops what leads to glyphs or colours them (characters, variation sequences, palettes) and
// keeps the glyphs themselves. A caller that wants the masters and tables gone as well needs
// ClearAll.
TEST(FontContainerLifecycle, EmptyKeepsGlyphsMetricsAndVariationData) {
    TFilledFont filled;
    TFontContainer& font = filled.font;
    font.GlobalMetrics()->fUnitsPerEm = 1000;
    font.Empty();
    EXPECT_EQ(font.Count(), 2);
    EXPECT_EQ(font.Characters()->Count(), 0);
    EXPECT_EQ(font.Palettes()->Count(), 0);
    EXPECT_EQ(font.Items(0)->fCodepoints.Count(), 0); // the entries left their glyphs
    EXPECT_EQ(font.UniVarSequences()->Count(), 0);
    EXPECT_EQ(font.FontMasters()->Count(), 2);
    EXPECT_EQ(font.GaspRanges()->Count(), 1);
    EXPECT_EQ(font.GlobalMetrics()->fUnitsPerEm, 1000);
    // The same address as before the call: the default master was neither freed nor replaced, so
    // the shown layer can stay as it is.
    EXPECT_EQ(font.LayerInstance()->Layer(), filled.def);
}

TEST(FontContainerLifecycle, AFilledFontIsFreedWithListenersStillRegistered) {
    class TQuietListener : public IFontContainerEventListener {
    public:
        // All the overrides count into one number, so the single check of Calls at the end covers
        // every kind of event listed here.
        void BeginDispatch(TFontContainerEventManager*) override { ++Calls; }
        void EndDispatch(TFontContainerEventManager*) override { ++Calls; }
        void FontChanged(TFontContainerEventManager*, TFontChangeStates) override { ++Calls; }
        void GlyphsInserted(TFontContainerEventManager*, TGlyphListEx*) override { ++Calls; }
        void GlyphsChanged(TFontContainerEventManager*, TGlyphListEx*) override { ++Calls; }
        void GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx*) override { ++Calls; }
        void GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx*) override { ++Calls; }
        void GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx*) override { ++Calls; }
        void GlyphSyncSelection(TFontContainerEventManager*) override { ++Calls; }
        int Calls = 0;
    };
    // Declared outside the inner block so that the font dies first, while the listener is still
    // registered with it. The other order would test a different case.
    TQuietListener listener;
    {
        TFilledFont filled;
        filled.font.AddListener(&listener);
        // Registrations are counted, not merged: two added and one removed leave one. If the
        // second call were ignored, the removal would leave none and the font would be freed
        // without a listener.
        filled.font.AddListener(&listener);
        filled.font.RemoveListener(&listener);
        EXPECT_EQ(filled.font.Events()->Listeners().Count(), 1);
    }
    // Freeing the font told the listener nothing; the listener's own end leaves the shared list.
    EXPECT_EQ(listener.Calls, 0);
}

TEST(FontContainerLifecycle, CreateTempGlyphBelongsToTheFontButNotToItsList) {
    TFontContainer font;
    // The caller owns the temporary glyph through the unique pointer. It is declared after the
    // font and therefore freed before it, which matters because the glyph keeps the address of its
    // font.
    std::unique_ptr<TGlyphContainer> temp = font.CreateTempGlyph();
    EXPECT_EQ(temp->FontContainer(), &font);
    EXPECT_EQ(font.Count(), 0);
    // Glyphs from AddGlyph stay new until an update ends and are then reported as inserted. A
    // temporary glyph does not carry that state.
    EXPECT_FALSE(temp->fStates.Contains(TGlyphContainerState::gsNew));
}

// A static font (no used axis) named aFamily with a default instance styled aStyle; aVariable adds a
// used axis.
struct TNamedFont {
    TFontContainer font;

    // A null aStyle and an empty one are different cases: null creates no instance at all, so the
    // stand-by instance answers, while an empty string creates an instance whose style name is
    // empty.
    TNamedFont(const std::u16string& aFamily, const std::u16string* aStyle, bool aVariable = false) {
        if (aVariable) {
            TVariationAxis* axis = font.VariationAxes()->AddVariationAxis();
            axis->InitByTag(Tag("wght"));
            font.VariationAxes()->RebuildIds();
        }
        TFontMaster* master = font.FontMasters()->AddDefault();
        font.GlobalMetrics()->FontName().SetDefaultName(aFamily);
        if (aStyle != nullptr) {
            // The instance is requested at the coordinates of the default master, because
            // GetDefaultVarInstance looks for one at that location. An instance anywhere else
            // would leave the style out of both names.
            font.VarInstances()->ForceInstance(*master->Coordinates())->fStyleName.SetDefaultName(*aStyle);
        }
    }
};

// The display name adds the style unless the font is variable or the style is empty or exactly
// "Regular". That comparison comes before blanks are trimmed, so "Regular " gives "Sans Regular"
// and "regular" gives "Sans regular". The file name adds any style that is not empty, also for a
// variable font, and leaves an empty family empty where the display name says "Font": "" with
// "Regular" becomes "-Regular".
TEST(FontContainerLifecycle, DisplayNameAndFileName) {
    const std::u16string bold = u"Bold", regular = u"Regular", spaced = u" Bold ", lower = u"regular",
                         empty = u"", paddedRegular = u"Regular ";
    struct Case {
        std::u16string Family;
        // Points at one of the named strings above, which outlive the table. Null stands for a
        // font without an instance at its default master.
        const std::u16string* Style;
        bool Variable;
        std::u16string Expected;
        std::u16string FileName;
    };
    const Case cases[] = {
        {u"Sans", &bold, false, u"Sans Bold", u"Sans-Bold"},
        {u"Sans", &regular, false, u"Sans", u"Sans-Regular"},
        {u"", &regular, false, u"Font", u"-Regular"},
        {u"Sans", &bold, true, u"Sans", u"Sans-Bold"},
        {u"  Sans ", &spaced, false, u"Sans Bold", u"Sans-Bold"},
        {u"Sans", &lower, false, u"Sans regular", u"Sans-regular"},
        {u"Sans", &paddedRegular, false, u"Sans Regular", u"Sans-Regular"},
        // No instance lies at the default master: the stand-by instance has no style.
        {u"Sans", nullptr, false, u"Sans", u"Sans"},
        // An empty style leaves no trailing blank.
        {u"Sans", &empty, false, u"Sans", u"Sans"},
        {u"", nullptr, false, u"Font", u""},
    };
    for (const Case& c : cases) {
        TNamedFont named(c.Family, c.Style, c.Variable);
        const std::string label = Utf16ToUtf8(c.Family) + "/" + (c.Style ? Utf16ToUtf8(*c.Style) : "none");
        EXPECT_EQ(named.font.DisplayName(), c.Expected) << label;
        EXPECT_EQ(named.font.CalcFileName(), c.FileName) << label;
    }
}

TEST(FontContainerLifecycle, GetDefaultVarInstanceIsNeverNull) {
    TFontContainer font;
    // The stand-by instance is returned by address, so a caller can read names from the result
    // without a null check, but what it gets then is not an entry of the instance list.
    EXPECT_EQ(font.GetDefaultVarInstance(), font.VarInstances()->fDummy.get()); // no master at all
    TFontMaster* master = font.FontMasters()->AddDefault();
    EXPECT_EQ(font.GetDefaultVarInstance(), font.VarInstances()->fDummy.get());
    TVarInstance* elsewhere = font.VarInstances()->AddInstance();
    // This font has no axis, so a single coordinate of 5 is enough to put the instance somewhere
    // else than the default master. Being the only instance in the list does not make it the
    // default one.
    elsewhere->fCoordinates.Add(5);
    EXPECT_EQ(font.GetDefaultVarInstance(), font.VarInstances()->fDummy.get());
    TVarInstance* atDefault = font.VarInstances()->ForceInstance(*master->Coordinates());
    EXPECT_EQ(font.GetDefaultVarInstance(), atDefault);
}

TEST(FontContainerLifecycle, ResetPaletteSelectionPicksTheEntryNearestToBlue) {
    TFontContainer font;
    EXPECT_EQ(font.PaletteColorsCount(), 0);
    // Without a palette there is no entry to choose, and the call raises instead of leaving an old
    // selection in place. Callers have to make sure of a palette first.
    EXPECT_THROW(font.ResetPaletteSelection(), EArgumentOutOfRangeException);
    font.Palettes()->AddDefaultPalette();
    // The setter takes 4 although just one palette was added, so the 0 read after the reset can
    // only come from the reset itself.
    font.SetColorPaletteIndex(4);
    font.ResetPaletteSelection();
    EXPECT_EQ(font.ColorPaletteIndex(), 0);
    // Measured as the sum of the squared channel differences from 0x0000FF, this entry is off by
    // 0x40 = 64 in green alone, which gives 4096. No other of the 19 entries is nearer.
    EXPECT_EQ(font.ColorPaletteEntryIndex(), 14); // 0xFF0040FF
    EXPECT_EQ(font.PaletteColorsCount(), 19);

    struct Case {
        std::vector<TAlphaColor> Colors;
        int32_t Expected;
    };
    // Second row in numbers: 0x000080 is 127 short in blue, 16129 when squared; 0x0000F0 is 15
    // short, 225; 0x1010FF is 16 too high in red and in green, 256 + 256 = 512. The entry with 225
    // wins.
    const Case cases[] = {
        {{0xFFFF0000, 0x000000FF, 0xFF0000FF}, 1}, // alpha is ignored, the first of equals wins
        {{0xFF000080, 0xFF0000F0, 0xFF1010FF}, 1}, // 15 squared beats 16 squared twice
        {{0xFFFFFFFF}, 0},
    };
    for (const Case& c : cases) {
        TFontContainer other;
        TFontPalette* palette = other.Palettes()->AddDefaultPalette();
        // The default palette comes with its own 19 entries. They have to go, or the expected
        // index would not count within the colours of the case.
        palette->Clear();
        for (TAlphaColor color : c.Colors) {
            palette->AddColor(color);
        }
        other.ResetPaletteSelection();
        EXPECT_EQ(other.ColorPaletteEntryIndex(), c.Expected) << c.Colors.size();
    }
}

TEST(FontContainerLifecycle, IsVariableCountsUsedAxesOnly) {
    TFontContainer font;
    EXPECT_FALSE(font.IsVariable());
    TVariationAxis* axis = font.VariationAxes()->AddVariationAxis();
    font.VariationAxes()->RebuildIds();
    EXPECT_TRUE(font.IsVariable());
    // The axis stays in the list and only its flag changes, so a count of the list alone would
    // still call the font variable. The ids are rebuilt after the change and before the question
    // is asked.
    axis->axisUsed = false;
    font.VariationAxes()->RebuildIds();
    EXPECT_FALSE(font.IsVariable());
}

// The stroke settings for open contours win over the fill mode, whatever its value. For the others
// the fill mode is read as zero or not zero, so -3 gives alternate filling just as 1 does.
TEST(FontContainerLifecycle, OutlineMode) {
    struct Case {
        TOpenContours Contours;
        int32_t FillMode;
        TGlyphOutlineMode Expected;
    };
    const Case cases[] = {
        {TOpenContours::ocExclude, 1, TGlyphOutlineMode::gomFMX_Alternate},
        {TOpenContours::ocExclude, 0, TGlyphOutlineMode::gomFMX_Winding},
        {TOpenContours::ocClose, -3, TGlyphOutlineMode::gomFMX_Alternate},
        {TOpenContours::ocDoubleStroke, 0, TGlyphOutlineMode::gomFMX_OpenContours},
        {TOpenContours::ocSingleStroke, 1, TGlyphOutlineMode::gomFMX_OpenContours},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TFontContainer::OutlineMode(c.Contours, c.FillMode), c.Expected)
            << static_cast<int>(c.Contours) << " " << c.FillMode;
    }
}

// The expected widths fit a whole-number division of the units per em, by 128 in the editor and by
// 256 elsewhere, then scaled by PPI / 96 and rounded. For 1000 units at 120 PPI in the editor:
// 1000 / 128 = 7, times 1.25 = 8.75, so 9. For 100 units the division gives 0 and the lower limit
// of 1 applies.
TEST(FontContainerLifecycle, InitOutlineDrawOptionsScalesTheOpenContourStroke) {
    struct Case {
        int32_t UnitsPerEm;
        int32_t PPI;
        bool InEditor;
        TGlyphOutlineMode Mode;
        // A negative value stands for "the stroke width of freshly initialised options", used
        // where the outline mode is not the one for open contours and no scaling takes place.
        float Expected;
    };
    const Case cases[] = {
        {2048, 96, true, TGlyphOutlineMode::gomFMX_OpenContours, 16},
        {2048, 96, false, TGlyphOutlineMode::gomFMX_OpenContours, 8},
        {2048, 144, true, TGlyphOutlineMode::gomFMX_OpenContours, 24},
        {1000, 120, true, TGlyphOutlineMode::gomFMX_OpenContours, 9},  // 7 x 1.25 = 8.75
        {1000, 108, false, TGlyphOutlineMode::gomFMX_OpenContours, 3}, // 3 x 1.125 = 3.375
        {1000, 80, false, TGlyphOutlineMode::gomFMX_OpenContours, 3},  // 3 x 0.8333 = 2.5, away from 0
        {100, 96, true, TGlyphOutlineMode::gomFMX_OpenContours, 1},    // 0, at least 1
        {2048, 96, true, TGlyphOutlineMode::gomFMX_Winding, -1},       // left at the defaults
    };
    for (const Case& c : cases) {
        TFontContainer font;
        font.GlobalMetrics()->fUnitsPerEm = c.UnitsPerEm;
        font.SetColorPaletteIndex(3);
        TOutlineDrawOptions options;
        // An odd value put in beforehand: it must be gone afterwards, which shows that options
        // reused from an earlier drawing do not leak into this one.
        options.PenWidth = -5;
        font.InitOutlineDrawOptions(options, c.PPI, TGlyphDrawMode::gdmColorIfAvailable, c.Mode, false,
                                    c.InEditor);
        TOutlineDrawOptions defaults;
        // The reference is initialised with the same PPI as the case, so a default that depends on
        // the resolution compares equal.
        defaults.InitEx(c.PPI);
        EXPECT_EQ(options.StrokeWidth, c.Expected < 0 ? defaults.StrokeWidth : c.Expected)
            << c.UnitsPerEm << " " << c.PPI << " " << c.InEditor;
        EXPECT_EQ(options.PenWidth, defaults.PenWidth); // reset first
        EXPECT_EQ(options.GlyphDrawMode, TGlyphDrawMode::gdmColorIfAvailable);
        EXPECT_EQ(options.GlyphOutlineMode, c.Mode);
        EXPECT_FALSE(options.FillOutline);
        EXPECT_EQ(options.PaletteIndex, 3);
    }
}

TEST(FontContainerLifecycle, DoProgressForwardsOnlyWhenAssigned) {
    TFontContainer font;
    // No handler is assigned yet, so the call has to return without calling through the empty one.
    font.DoProgress(u"nobody listens", 5);
    std::vector<std::tuple<TObjectEx*, std::u16string, int32_t, bool>> calls;
    font.fOnProgress = [&calls](TObjectEx* aSender, const std::u16string& aActivity, int32_t aPercentage,
                                bool aForced) {
        calls.emplace_back(aSender, aActivity, aPercentage, aForced);
    };
    font.DoProgress(u"Saving", 40);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<0>(calls[0]), &font);
    EXPECT_EQ(std::get<1>(calls[0]), u"Saving");
    EXPECT_EQ(std::get<2>(calls[0]), 40);
    // DoProgress was called with a text and a percentage only; the handler still gets a fourth
    // argument, and it is false.
    EXPECT_FALSE(std::get<3>(calls[0]));
}

// ---- the end of an update: deleted glyphs

// Records what the deleted glyphs look like when GlyphsDeleted arrives.
class TDeletionWatcher : public IFontContainerEventListener {
public:
    // Keeps a reference to the font for the lookups in GlyphsDeleted. The tests declare the font
    // before the watcher, so the watcher is destroyed first and the reference holds for its whole
    // life.
    explicit TDeletionWatcher(TFontContainer& aFont) : fFont(aFont) {}

    void BeginDispatch(TFontContainerEventManager*) override { Log.push_back("Begin"); }
    void EndDispatch(TFontContainerEventManager*) override { Log.push_back("End"); }
    void FontChanged(TFontContainerEventManager*, TFontChangeStates aStates) override {
        Log.push_back("FontChanged");
        States = aStates;
    }
    void GlyphsInserted(TFontContainerEventManager*, TGlyphListEx*) override { Log.push_back("Inserted"); }
    void GlyphsChanged(TFontContainerEventManager*, TGlyphListEx*) override { Log.push_back("Changed"); }
    // Everything is copied out of the glyphs during the event. They go to the garbage collector
    // when the update ends, so a pointer kept for later could lead to freed memory.
    void GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        Log.push_back("Deleted");
        for (TGlyphContainer* glyph : *aGlyphs) {
            Names.push_back(Utf16ToUtf8(glyph->fName));
            Indexes.push_back(glyph->GlyphIndex());
            // A negative index means that the font no longer lists the glyph. This sum and the two
            // below are expected to be 0: by the time the event arrives, the glyph is already cut
            // off from the list, its code points and the character map.
            InFont += fFont.IndexOf(glyph) >= 0 ? 1 : 0;
            CodePoints += glyph->fCodepoints.Count();
            for (int32_t i = 0; i < fFont.Characters()->Count(); ++i) {
                InCharacterMap += fFont.Characters()->Items(i)->fGlyph == glyph ? 1 : 0;
            }
        }
    }
    // This event and the next leave no trace in Log, so the tests that compare the whole log say
    // nothing about them.
    void GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx*) override {}
    void GlyphSyncSelection(TFontContainerEventManager*) override { Log.push_back("Sync"); }

    // The names of the events in order of arrival. Tests compare it as a whole, so an additional
    // event fails them just as a missing one does.
    std::vector<std::string> Log;
    std::vector<std::string> Names;
    std::vector<int32_t> Indexes;
    // Holds the set of the latest FontChanged only; each such event overwrites the one before.
    TFontChangeStates States;
    int InFont = 0;
    int CodePoints = 0;
    int InCharacterMap = 0;

private:
    TFontContainer& fFont;
};

TEST(FontContainerLifecycle, TheEndOfAnUpdateTakesDeletedGlyphsOutOfTheListAndTheCharacterMap) {
    TFontContainer font;
    font.FontMasters()->AddDefault();
    for (int i = 0; i < 10; ++i) {
        font.AddGlyph()->fName = u"g" + Utf8ToUtf16(std::to_string(i));
    }
    TDeletionWatcher watcher(font);
    font.AddListener(&watcher);

    font.BeginUpdate();
    // Brackets nest by counting. The second begin makes the first EndUpdate an inner one, which
    // must neither remove glyphs nor send events.
    font.BeginUpdate();
    ASSERT_NE(font.DeletedGlyphList(), nullptr);
    font.AddCharacter(0x32, 2);
    font.AddCharacter(0x35, 5);
    // Glyph 5 gets a second code point, so its removal has to take two entries out of the map. Of
    // the four entries added, 0x32, 0x35 and 0x2005 go and only 0x37 is left.
    font.AddCharacter(0x2005, 5);
    font.AddCharacter(0x37, 7);
    font.UniVarSequences()->AddSequence(0x35, 0xFE00, font.Items(5));
    font.UniVarSequences()->AddSequence(0x37, 0xFE00, font.Items(7));
    for (int index : {2, 5}) {
        // The first set is added to the states and the second one taken away. Marking is all that
        // happens here: the glyph keeps its place and its index until the outer update ends, which
        // is why the count is still 10 after the inner end.
        font.Items(index)->DoStateChange({TGlyphContainerState::gsDeletePending}, {});
    }
    font.EndUpdate(); // inner: nothing happens
    EXPECT_EQ(font.Count(), 10);
    EXPECT_TRUE(watcher.Log.empty());
    font.EndUpdate();

    // The glyphs were added outside any bracket: they are still new at this first end.
    EXPECT_EQ(watcher.Log, std::vector<std::string>({"Begin", "Deleted", "Inserted", "End"}));
    // The deleted glyphs are reported from the highest index down, so listeners must not expect
    // them in ascending order.
    EXPECT_EQ(watcher.Names, std::vector<std::string>({"g5", "g2"}));
    EXPECT_EQ(watcher.Indexes, std::vector<int32_t>({5, 2})); // as last numbered
    EXPECT_EQ(watcher.InFont, 0);
    EXPECT_EQ(watcher.CodePoints, 0);
    EXPECT_EQ(watcher.InCharacterMap, 0);
    ASSERT_EQ(font.Count(), 8);
    for (int32_t i = 0; i < font.Count(); ++i) {
        // Ten glyphs less two leave eight, numbered without gaps again. The former glyph 7 had
        // both deleted ones before it and moves to 7 - 2 = 5, and the surviving character and
        // variation sequence follow it there.
        EXPECT_EQ(font.Items(i)->GlyphIndex(), i);
        EXPECT_TRUE(font.Items(i)->fStates.IsEmpty()) << i;
    }
    EXPECT_EQ(font.Items(5)->fName, u"g7");
    ASSERT_EQ(font.Characters()->Count(), 1);
    EXPECT_EQ(font.Characters()->Items(0)->fGlyph, font.Items(5));
    ASSERT_EQ(font.UniVarSequences()->Count(), 1);
    EXPECT_EQ(font.UniVarSequences()->Items(0)->Glyph, font.Items(5));
    EXPECT_EQ(font.DeletedGlyphList(), nullptr);
    EXPECT_EQ(font.DeletedCharacters(), nullptr);
    EXPECT_FALSE(font.IsUpdating());
    SetGarbageCollectorActive(false); // waits until the collector freed the glyphs
    // The collector is shared by the tests of the program, so it is switched on again for those
    // that follow.
    SetGarbageCollectorActive(true);
}

TEST(FontContainerLifecycle, FontChangeFlagsBecomeOneFontChangedEvent) {
    struct Case {
        // A pointer to a member lets one loop set, dispatch and read back each flag. Changed
        // masters and changed axes also report fsSettings, so a listener that watches settings
        // alone hears of them too.
        bool TFontContainer::*Flag;
        TFontChangeStates Expected;
    };
    const Case cases[] = {
        {&TFontContainer::fHaveMastersChanged, {TFontChangeState::fsMasters, TFontChangeState::fsSettings}},
        {&TFontContainer::fHaveAxesChanged, {TFontChangeState::fsAxes, TFontChangeState::fsSettings}},
        {&TFontContainer::fHaveOptionsChanged, {TFontChangeState::fsOptions}},
        {&TFontContainer::fHaveEncodingChanged, {TFontChangeState::fsEncoding}},
        {&TFontContainer::fHaveValidationChanged, {TFontChangeState::fsValidation}},
        {&TFontContainer::fHaveOpenTypeFeaturesChanged, {TFontChangeState::fsOpenTypeFeatures}},
        {&TFontContainer::fHaveGlyphIndexesChanged, {TFontChangeState::fsIndexes}},
    };
    for (const Case& c : cases) {
        TFontContainer font;
        TDeletionWatcher watcher(font);
        font.AddListener(&watcher);
        font.BeginUpdate();
        font.*c.Flag = true;
        font.EndUpdate(false); // no dispatch: the flag waits for the next dispatching end
        EXPECT_TRUE(watcher.Log.empty());
        font.BeginUpdate();
        // The second update changes nothing itself. The event it sends comes from the flag that
        // the silent end left standing, and only this dispatch clears the flag.
        font.EndUpdate();
        EXPECT_EQ(watcher.Log, std::vector<std::string>({"Begin", "FontChanged", "End"}));
        EXPECT_EQ(watcher.States, c.Expected);
        EXPECT_FALSE(font.*c.Flag);
    }
    TFontContainer font;
    TDeletionWatcher watcher(font);
    font.AddListener(&watcher);
    font.BeginUpdate();
    // A changed glyph selection has an event of its own and sends no FontChanged, so it does not
    // fit the table above.
    font.fHaveGlyphSelectionChanged = true;
    font.EndUpdate();
    EXPECT_EQ(watcher.Log, std::vector<std::string>({"Begin", "Sync", "End"}));
    EXPECT_FALSE(font.fHaveGlyphSelectionChanged);
}

TEST(FontContainerLifecycle, DirtyIndexesOutsideAnUpdateRenumberAndTellAtOnce) {
    TFontContainer font;
    for (int i = 0; i < 3; ++i) {
        font.AddGlyph();
    }
    // Puts a wrong number on the glyph at position 2, so that the renumbering has something to
    // repair and its effect can be seen.
    font.Items(2)->SetGlyphIndex(7);
    TDeletionWatcher watcher(font);
    font.AddListener(&watcher);
    font.SetDirtyGlyphIndexes();
    EXPECT_EQ(font.Items(2)->GlyphIndex(), 2);
    // The glyphs were added outside any bracket and stay new until an update ends.
    EXPECT_EQ(watcher.Log, std::vector<std::string>({"Begin", "FontChanged", "Inserted", "End"}));
    EXPECT_EQ(watcher.States, TFontChangeStates({TFontChangeState::fsIndexes}));
    EXPECT_FALSE(font.fHaveGlyphIndexesChanged);

    watcher.Log.clear();
    font.BeginUpdate();
    font.SetDirtyGlyphIndexes(); // inside an update it only records
    EXPECT_TRUE(watcher.Log.empty());
    font.EndUpdate();
    // The insertion is reported a second time: the call outside an update told the listener about
    // the new glyphs but left their state as it was. Only the end of an update resets it.
    EXPECT_EQ(watcher.Log, std::vector<std::string>({"Begin", "FontChanged", "Inserted", "End"}));

    // That end reset the states: now only the indexes are news.
    watcher.Log.clear();
    font.SetDirtyGlyphIndexes();
    EXPECT_EQ(watcher.Log, std::vector<std::string>({"Begin", "FontChanged", "End"}));
}

TEST(FontContainerLifecycle, AListenerRaisingAtTheEndOfAnUpdateStillClosesTheDispatch) {
    class TRaisingWatcher : public TDeletionWatcher {
    public:
        using TDeletionWatcher::TDeletionWatcher;
        void GlyphsDeleted(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) override {
            // The base class records the event before the exception leaves, so the log shows how
            // far the dispatch got.
            TDeletionWatcher::GlyphsDeleted(aSender, aGlyphs);
            throw EInvalidOperation(u"view failed");
        }
    };
    TFontContainer font;
    font.AddGlyph();
    font.AddGlyph();
    TRaisingWatcher watcher(font);
    font.AddListener(&watcher);
    font.BeginUpdate();
    font.Items(0)->DoStateChange({TGlyphContainerState::gsDeletePending}, {});
    EXPECT_THROW(font.EndUpdate(), EInvalidOperation);
    // Glyph 1 is still new here, yet no "Inserted" appears: the exception skips the events that
    // remain, while the closing "End" is sent all the same. Listeners can therefore rely on a
    // matching pair.
    EXPECT_EQ(watcher.Log, std::vector<std::string>({"Begin", "Deleted", "End"}));
    EXPECT_EQ(font.Events()->UpdateCount(), 0);
    EXPECT_EQ(font.UpdateCount(), 0u);
    // The marked glyph had left the list before the listeners were called, so a listener that
    // raises cannot bring it back: 2 - 1 = 1.
    EXPECT_EQ(font.Count(), 1);
    // The failed end still closed the update and handed the deleted glyph to the collector.
    EXPECT_FALSE(font.IsUpdating());
    EXPECT_EQ(font.DeletedGlyphList(), nullptr);
    // The next update starts afresh: a bracket with nothing to tell.
    watcher.Log.clear();
    font.BeginUpdate();
    font.EndUpdate();
    // The glyph that is left no longer counts as new, although its insertion was never announced.
    // A view that missed events because of an exception has to refresh itself.
    EXPECT_EQ(watcher.Log, std::vector<std::string>({"Begin", "End"}));
}

TEST(FontContainerLifecycle, AnEndWithoutABracketDoesNothing) {
    TFontContainer font;
    TDeletionWatcher watcher(font);
    font.AddListener(&watcher);
    font.fHaveSettingsChanged = true;
    font.EndUpdate();
    EXPECT_TRUE(watcher.Log.empty());
    // The counter is unsigned. Counting down from 0 would wrap to a huge value and leave the font
    // updating for good, so an unmatched end has to return before it touches the count.
    EXPECT_EQ(font.UpdateCount(), 0u);
    // The flag is still pending, so the change is not lost and can be told by the next matched
    // end.
    EXPECT_TRUE(font.fHaveSettingsChanged);
}

TEST(FontContainerLifecycle, RemoveCharacterNeedsAnUpdateAndDetachesAtOnce) {
    TFontContainer font;
    font.AddGlyph();
    font.BeginUpdate();
    font.AddCharacter(0x20, 0);
    font.AddCharacter(0xA0, 0);
    font.EndUpdate();
    // The map is sorted by code point, so 0x20 comes before 0xA0 and is entry 0.
    TCharacterContainer* space = font.Characters()->Items(0);
    // Outside an update there is no list to take the removed entry, and the call raises before it
    // changes anything: both entries are still there.
    EXPECT_THROW(font.RemoveCharacter(space), Exception);
    EXPECT_EQ(font.Characters()->Count(), 2);

    font.BeginUpdate();
    font.RemoveCharacter(space);
    EXPECT_EQ(font.Items(0)->fCodepoints.Count(), 1);
    EXPECT_EQ(font.Items(0)->fCodepoints.Items(0), 0xA0);
    ASSERT_EQ(font.Characters()->Count(), 1);
    ASSERT_EQ(font.DeletedCharacters()->Count(), 1);
    // A code point of -1 marks the entry as detached. The object itself lives on in the list of
    // deleted characters while the update is open, and the pointer to it must not be used after
    // the end.
    EXPECT_EQ(font.DeletedCharacters()->Items(0)->fCodepoint, -1);
    font.EndUpdate();
    EXPECT_EQ(font.DeletedCharacters(), nullptr);
}

TEST(FontContainerLifecycle, CharacterMapStaysSortedAndRejectsBadGlyphIndexes) {
    TFontContainer font;
    font.AddGlyph();
    font.AddGlyph();
    font.BeginUpdate();
    // Added out of order on purpose, with 0x20 after 0x41, so the order checked below cannot come
    // from the order of the calls.
    for (int32_t cp : {0x41, 0x20, 0x42}) {
        font.AddCharacter(cp, 0);
    }
    // With two glyphs the valid indexes are 0 and 1, so 2 is the first one too high. Neither
    // refused call leaves an entry behind, as the count of 3 shows.
    EXPECT_THROW(font.AddCharacter(0x43, 2), EArgumentOutOfRangeException);
    EXPECT_THROW(font.AddCharacter(0x43, -1), EArgumentOutOfRangeException);
    font.EndUpdate();
    TCharacterList& map = *font.Characters();
    ASSERT_EQ(map.Count(), 3);
    EXPECT_EQ(map.Items(0)->fCodepoint, 0x20);
    EXPECT_EQ(map.Items(1)->fCodepoint, 0x41);
    EXPECT_EQ(map.Items(2)->fCodepoint, 0x42);
    int32_t index = -1;
    EXPECT_FALSE(map.Find(0x30, index));
    // On a miss, Find still sets the index, to the place where the code point would have to be
    // inserted: 0x30 lies between 0x20 at 0 and 0x41 at 1, so 1. The return value has to be
    // checked before the index is used as a hit.
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(map.Find(0x42, index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(font.Items(0)->fCodepoints.Count(), 3);
    EXPECT_EQ(font.Items(1)->fCodepoints.Count(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
