// The importer's steps that give every glyph its outline, name and metrics, and the default master its
// font-wide metrics.

#include "fontio/sfnt_importer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/table_list_items.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "foundation/debug_logging.h"
#include "foundation/exception_handler.h"
#include "foundation/performance_manager.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/cff/cff_table.h"
#include "sfnt/cff2/cff2_importer.h"
#include "sfnt/cmap/cmap_table.h"
#include "sfnt/font_header_tables.h"
#include "sfnt/gasp_table.h"
#include "sfnt/metrics_tables.h"
#include "sfnt/os2_table.h"
#include "sfnt/post_table.h"
#include "sfnt/raw_table_holders.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr uint32_t kTrueTypeVersion = 0x00010000;
constexpr uint32_t kVersionOTTO = 0x4F54544F;
constexpr uint32_t kVersionTOOT = 0x544F4F54;
constexpr uint32_t kVersionTrue = 0x74727565; // Apple's 'true'
// head.flags bit 1: the left side bearing point is at x = 0, so hmtx's side bearings say nothing new.
constexpr uint16_t kHeadFlagLsbAtZero = 1 << 1;
// Glyph loading takes the progress bar from 20 to 100; the first 20 percent are left to the steps
// before it.
constexpr int32_t kOutlineProgressStart = 20;
constexpr int32_t kOutlineProgressShare = 80;

// The index is cast to double before the division, because an integer division would give 0 for
// every glyph. Glyph 50 of 200 gives 20 + 0.25 * 80 = 40, and glyph 199 gives 20 + 79.6 rounded =
// 100. aCount must not be zero; the callers ask only from inside a loop bounded by that same
// count.
int32_t OutlineProgress(int32_t aIndex, int32_t aCount) {
    return kOutlineProgressStart +
           TOpenTypeImporter::RoundEven(static_cast<double>(aIndex) / aCount * kOutlineProgressShare);
}

// The glyph's default-master layer (every glyph gets one before the outlines are read).
TGlyphLayerMaster* DefaultLayer(TGlyphContainer& aGlyph) {
    return aGlyph.Layers()->DefaultMaster();
}

// A glyph whose outline data cannot be read keeps its name and metrics with an empty outline.
void DropUnreadableOutline(TGlyphContainer& aGlyph, int32_t aIndex, const std::exception& aError) {
    // The reader may have thrown halfway through a glyph, so contours it had already added are
    // removed rather than kept as a broken shape.
    if (TGlyphLayerMaster* layer = DefaultLayer(aGlyph)) {
        layer->Outline()->Clear();
    }
    TWarningCollector::AddFmt(u"Glyph %d could not be read and is left empty: %s",
                              {aIndex, Utf8ToUtf16(aError.what())});
}

} // namespace

// Gives each glyph its default-master layer, picks the reader by the tables present, then finishes
// the outlines in a pass over the whole font. It has to run before ImportGlyphMetrics, which uses
// both the layers and fFontWasCFF.
void TOpenTypeImporter::RetrieveOutlines() {
    TFontMaster* defaultMaster = fFontContainer->FontMasters()->DefaultMaster();
    for (int32_t i = 0; i < fFontContainer->Count(); ++i) {
        TGlyphContainer* glyph = fFontContainer->Items(i);
        // Both readers write into this layer through DefaultLayer, so it must exist on every glyph
        // before the first outline is read.
        glyph->Layers()->AddMaster(defaultMaster);
        glyph->DoStateChange({TGlyphContainerState::gsLoading}, {});
    }
    // Both halves are taken before fVersion is changed below, so the messages show the version as
    // the font had it. 0x00010000 reads as 1.0; the high word is signed, so one from 0x8000 up
    // shows as a negative major number.
    const int32_t major = static_cast<int16_t>(fVersion >> 16);
    const int32_t minor = static_cast<int32_t>(fVersion & 0xFFFF);
    if (FontTableLoca() != nullptr && FontTableGlyf() != nullptr) {
        if (fVersion != kTrueTypeVersion) {
            TWarningCollector::AddFmt(u"Unknown font format (version number %d.%d).", {major, minor});
            // Only the major word is replaced: 0x00020005 becomes 0x00010005.
            fVersion = kTrueTypeVersion | static_cast<uint32_t>(minor);
        }
        fOutlinesTag = TTableGlyf::kTableTag;
        RetrieveOutlinesFromGlyfTable();
    } else {
        // The outline tables decide the format: CFF outlines under the TrueType version read as under 'OTTO'.
        const bool cffOutlines = FontTableCFF() != nullptr || FontTableCFF2() != nullptr;
        // A font that claims a CFF version but has neither CFF table still passes this test and
        // goes to the CFF reader, which raises the error naming the missing tables.
        const bool cffVersion = fVersion == kVersionOTTO || fVersion == kVersionTOOT;
        if (!cffOutlines && !cffVersion) {
            // With a known TrueType version the missing outlines are the real problem, so that is
            // reported; for other values the version itself is reported.
            if (fVersion == kTrueTypeVersion || fVersion == kVersionTrue) {
                RaiseFontException(u"The font is not valid, as it has no outlines: the glyf and loca, CFF or "
                                   u"CFF2 table(s) are missing.");
            }
            RaiseFontExceptionFmt(u"The font contains an unknown sfnt version (version number %d.%d).",
                                  {major, minor});
        }
        if (!cffVersion) {
            TWarningCollector::AddFmt(
                u"The sfnt version %d.%d does not match the CFF outlines; the font is read as 'OTTO'.",
                {major, minor});
        }
        fVersion = kVersionOTTO;
        // Tells ImportGlyphMetrics to take only the advance widths from hmtx.
        fFontWasCFF = true;
        RetrieveOutlinesFromCFFTable();
    }
    // This waits until the readers are done, since a composite glyph may refer to a component with
    // a higher index than its own.
    fFontContainer->InitCompositeConnections();
    for (int32_t i = 0; i < fFontContainer->Count(); ++i) {
        if (TOutlineBase* outline = fFontContainer->Items(i)->Layers()->MainOutline()) {
            outline->FixAllNotAreXYValues();
        }
    }
}

// Each pair of neighbouring loca offsets marks one glyph's bytes in glyf. A bad pair or an
// unreadable glyph costs only that glyph its outline; the loop goes on, and the glyph still gets
// its name.
void TOpenTypeImporter::RetrieveOutlinesFromGlyfTable() {
    TExceptionHandler::StoreInfo(u"RetrieveOutlines", u"GLYF");
    TTableLoca* loca = FontTableLoca();
    TTableGlyf* glyf = FontTableGlyf();
    TTableMaxp* maxp = FontTableMaxp();
    // hmtx is not read here, but checking it now stops the import before any outline work is done.
    // A missing post is accepted, and the glyph names are then left as they are.
    if (loca == nullptr || glyf == nullptr || maxp == nullptr || FontTableHmtx() == nullptr) {
        RaiseFontException(
            u"The font is not valid, as maxp, glyf, loca, post and/ or hmtx table(s) are missing!");
    }
    const TTablePost* post = FontTablePost();
    TMemoryStream& glyfData = glyf->MemoryStream();
    const int64_t glyfSize = glyfData.Size();
    // The smaller count keeps Items(i) in range when maxp and the container disagree.
    const int32_t numGlyphs = std::min<int32_t>(maxp->NumGlyphs(), fFontContainer->Count());
    // loca holds NumGlyphs + 1 offsets when it read fully; a shorter list leaves the rest empty.
    const int32_t locaGlyphs = std::min<int32_t>(loca->NumGlyphs, loca->Count() - 1);
    for (int32_t i = 0; i < numGlyphs; ++i) {
        TGlyphContainer* glyph = fFontContainer->Items(i);
        int64_t begin = 0;
        int64_t end = 0;
        // Entry i + 1 must exist too. A loca list of 11 entries serves glyphs 0 to 9; from glyph
        // 10 on both offsets stay 0, which reads as an empty glyph. An empty list gives a limit of
        // -1, so no glyph looks into it.
        if (i < locaGlyphs) {
            begin = loca->Get(i)->Offset;
            end = loca->Get(i + 1)->Offset;
        }
        // Equal offsets are the format's normal way to store a glyph without an outline, such as a
        // space, so they give no warning.
        if (begin != end) {
            // Once begin is known not to exceed end, testing end against the table size bounds
            // both. In a table of 1000 bytes, offsets 900 and 1040 are refused, and so are 900 and
            // 800.
            if (end >= begin && end <= glyfSize) {
                try {
                    DefaultLayer(*glyph)->Outline()->LoadFromGlyfStream(
                        glyfData, i, static_cast<int32_t>(begin), static_cast<int32_t>(end));
                } catch (const std::exception& e) {
                    DropUnreadableOutline(*glyph, i, e);
                }
            } else {
                TWarningCollector::AddFmt(
                    u"[fixed] Glyph index %d offsets not correct: GlyphOffsetBegin %d GlyphOffsetEnd %d",
                    {i, begin, end});
            }
        }
        if (post != nullptr) {
            glyph->SetName(post->GetPostScriptName(i));
        }
        DoProgress(OutlineProgress(i, numGlyphs));
    }
}

// CFF is used when cmap, post and hmtx are there as well; otherwise the method goes on to CFF2. A
// font holding both tables is therefore read from CFF if those three are present.
void TOpenTypeImporter::RetrieveOutlinesFromCFFTable() {
    TExceptionHandler::StoreInfo(u"RetrieveOutlines", u"CFF");
    TLogCollector::LogWarning(u"TFontOutlines.RetrieveOutlinesFromCFFTable");
    TTableCFF* cff = FontTableCFF();
    const TTablePost* post = FontTablePost();
    const TTableCmap* cmap = FontTableCmap();
    if (cmap != nullptr && cff != nullptr && post != nullptr && FontTableHmtx() != nullptr) {
        fOutlinesTag = TTableCFF::kTableTag;
        fFontContainer->BeginUpdate();
        // The destructor closes the update bracket on every way out of this block, including an
        // exception, so BeginUpdate never stays unmatched.
        struct TUpdateEnd {
            TFontContainer& Font;
            ~TUpdateEnd() { Font.EndUpdate(true); }
        } updateEnd{*fFontContainer};
        const int32_t n = std::min(fFontContainer->Count(), cff->GlyphCount());
        for (int32_t i = 0; i < n; ++i) {
            TGlyphContainer* glyph = fFontContainer->Items(i);
            {
                TPerformanceTimerScope timer(u"TFontOutlines.RetrieveOutlinesFromCFFTable");
                try {
                    cff->GetGlyphOutlines(i, cmap, DefaultLayer(*glyph));
                } catch (const std::exception& e) {
                    DropUnreadableOutline(*glyph, i, e);
                }
            }
            // The post name wins. A post table may carry no names at all (format 3 does not), and
            // then the name stored in the CFF table is used.
            std::u16string name = post->GetPostScriptName(i);
            if (name.empty()) {
                name = cff->GetGlyphName(i);
            }
            glyph->SetName(name);
            DoProgress(OutlineProgress(i, n));
        }
        return;
    }
    TTableCFF2* cff2 = FontTableCFF2();
    if (cff2 == nullptr || post == nullptr) {
        RaiseFontException(
            u"The font is not valid, as maxp, CFF, CFF2, post and/ or hmtx table(s) are missing!");
    }
    fOutlinesTag = TTableCFF2::kTableTag;
    // This importer fills the whole container in one call. An exception from it is not caught
    // here, so it ends the step, unlike an unreadable glyph in the CFF loop above.
    TCFF2Importer importer(fFontContainer);
    cff2->Data().SetPosition(0);
    importer.LoadFromCFF2Table(cff2->Data());
    // Names come from post alone here; there is no second source as there is for CFF.
    for (int32_t i = 0; i < fFontContainer->Count(); ++i) {
        fFontContainer->Items(i)->SetName(post->GetPostScriptName(i));
    }
}

// Copies hmtx and, if present, vmtx into each glyph's default layer. Glyphs past the end of either
// table keep the metrics they already have for that direction.
void TOpenTypeImporter::ImportGlyphMetrics() {
    const TTableHmtx* hmtx = FontTableHmtx();
    if (hmtx == nullptr) {
        RaiseFontException(u"The font is not valid, as the hmtx table is missing.");
    }
    const TTableHead* head = FontTableHead();
    if (head == nullptr) {
        RaiseFontException(u"The font is not valid, as the head table is missing.");
    }
    const TTableVmtx* vmtx = FontTableVmtx();
    // In these two cases the stored side bearing is ignored and only the width is used. Flags of
    // 0x000B have bit 1 set (0x000B & 0x0002 = 2), so such a font takes this path.
    const bool advanceOnly = fFontWasCFF || (head->Flags() & kHeadFlagLsbAtZero) != 0;
    const int32_t count = fFontContainer->Count();
    for (int32_t i = 0; i < count; ++i) {
        TGlyphLayerMaster* layer = DefaultLayer(*fFontContainer->Items(i));
        if (layer == nullptr) {
            continue;
        }
        TOutlineMetrics* metrics = layer->Metrics();
        if (i < hmtx->Count()) {
            if (advanceOnly) {
                metrics->InitAW(hmtx->GetHorizontalMetricsWidth(i));
            } else {
                metrics->InitHmtxMetrics(hmtx->GetHorizontalMetricsLeftSide(i),
                                         hmtx->GetHorizontalMetricsWidth(i));
            }
        }
        if (vmtx != nullptr && i < vmtx->Count()) {
            metrics->InitVerticalMetrics(vmtx->GetVerticalMetricsTopSide(i),
                                         vmtx->GetVerticalMetricsHeight(i));
        }
    }
    if (advanceOnly) {
        return;
    }
    // A second loop, so that every glyph has its hmtx values before the first difference is
    // processed. It is skipped when no side bearings were imported.
    for (int32_t i = 0; i < count; ++i) {
        if (TGlyphLayerMaster* layer = DefaultLayer(*fFontContainer->Items(i))) {
            layer->ProcessHorDiff();
        }
    }
}

// Unlike ImportGlyphMetrics, this needs no head table: it passes the side bearing whatever the
// outline format or head flags, and has no closing ProcessHorDiff pass.
void TOpenTypeImporter::ImportLegacyGlyphMetrics() {
    const TTableHmtx* hmtx = FontTableHmtx();
    if (hmtx == nullptr) {
        RaiseFontException(u"The font is not valid, as the hmtx table is missing.");
    }
    const TTableVmtx* vmtx = FontTableVmtx();
    for (int32_t i = 0; i < fFontContainer->Count(); ++i) {
        TGlyphLayerMaster* layer = DefaultLayer(*fFontContainer->Items(i));
        if (layer == nullptr) {
            continue;
        }
        if (i < hmtx->Count()) {
            layer->Metrics()->InitMetricsQM13(hmtx->GetHorizontalMetricsLeftSide(i),
                                              hmtx->GetHorizontalMetricsWidth(i));
        }
        if (vmtx != nullptr && i < vmtx->Count()) {
            layer->Metrics()->InitVerticalMetrics(vmtx->GetVerticalMetricsTopSide(i),
                                                  vmtx->GetVerticalMetricsHeight(i));
        }
    }
}

// The order matters: tables are read first and gaps filled after, and the OS/2 fallbacks read the
// ascender, descender and line gap from x. The global units per em must already be set, as the
// default values scale with it.
void TOpenTypeImporter::ImportMasterMetrics() {
    TFontMaster* master = fFontContainer->FontMasters()->DefaultMaster();
    TVariationMetrics& m = *master->Metrics();
    TMetricsExtended& x = *master->MetricsEx();
    const double unitsPerEm = fFontContainer->GlobalMetrics()->fUnitsPerEm;
    FontTableHhea()->VariationMetricsImport(m, x);
    const TTablePost* post = FontTablePost();
    if (post != nullptr) {
        post->GlobalMetricsImport(x);
    }
    if (const TTableVhea* vhea = FontTableVhea()) {
        fFontContainer->SetIncludesVertical(true);
        vhea->VariationMetricsImport(m);
    } else {
        // Zero counts as not set, so a value already there is kept. With 1000 units per em the
        // defaults are 500 and -500.
        if (m.f_vasc == 0) {
            m.f_vasc = TOpenTypeImporter::RoundEven(unitsPerEm * 0.5);
        }
        if (m.f_vdsc == 0) {
            m.f_vdsc = -TOpenTypeImporter::RoundEven(unitsPerEm * 0.5);
        }
    }
    if (const TTableOS_2* os2 = FontTableOS_2()) {
        os2->VariationMetricsImport(m);
    } else {
        m.f_hasc = x.fAscender;
        m.f_hdsc = x.fDescender;
        m.f_hlgp = x.fLineGap;
        m.f_hcla = x.fAscender;
        m.f_hcld = x.fDescender;
    }
    // Replaced only when both are zero; a font with just one of them at zero keeps its pair.
    if (m.f_hcla == 0 && m.f_hcld == 0) {
        m.f_hcla = x.fAscender;
        m.f_hcld = x.fDescender;
    }
    // Tested after the OS/2 import because OS/2 tables below version 2 have no x-height or cap
    // height. For 2048 units per em the defaults are 1024 and 1434 (1433.6 rounded).
    if (m.f_xhgt == 0) {
        m.f_xhgt = TOpenTypeImporter::RoundEven(unitsPerEm * 0.5);
    }
    if (m.f_cpht == 0) {
        m.f_cpht = TOpenTypeImporter::RoundEven(unitsPerEm * 0.7);
    }
    if (post != nullptr) {
        post->VariationMetricsImport(m);
    }
    if (const TTableGasp* gasp = FontTableGasp()) {
        gasp->VariationMetricsImport(m);
    }
}

void TOpenTypeImporter::ImportInstanceAttributes() {
    TVarInstances& instances = *fFontContainer->VarInstances();
    TVarInstance* defaultInstance = fFontContainer->GetDefaultVarInstance();
    // The default instance is the source for all the others, so nothing is done unless it exists
    // and belongs to the list.
    if (defaultInstance == nullptr || instances.IndexOf(defaultInstance) < 0) {
        return;
    }
    if (const TTableOS_2* os2 = FontTableOS_2()) {
        os2->VarInstanceImport(*defaultInstance);
    }
    // OS/2 describes only the default instance, so its classes and Panose are spread to the rest
    // as starting values. Without OS/2, the values the default instance already has are spread
    // instead.
    for (int32_t i = 0; i < instances.Count(); ++i) {
        TVarInstance* instance = instances.Items(i);
        instance->fWeightClass = defaultInstance->fWeightClass;
        instance->fWidthClass = defaultInstance->fWidthClass;
        instance->fFamilyClass = defaultInstance->fFamilyClass;
        instance->fPanose = defaultInstance->fPanose;
    }
    // Must follow the copying loop, which would otherwise overwrite class values that this call
    // may set from an instance's axis position.
    for (int32_t i = 0; i < instances.Count(); ++i) {
        fFontContainer->UpdateAxisValues(*instances.Items(i));
    }
}

// For each primary master with coordinates, its position on a used slnt axis replaces its italic
// angle: a master at -12 gets an angle of -12. Other masters, and fonts without that axis, keep
// the angle they have.
void TOpenTypeImporter::ImportItalicAngles() {
    TFontMasters& masters = *fFontContainer->FontMasters();
    TVariationAxes& axes = *fFontContainer->VariationAxes();
    for (int32_t m = 0; m < masters.Count(); ++m) {
        TFontMaster* master = masters.Items(m);
        if (!master->IsPrimary() || master->Coordinates() == nullptr) {
            continue;
        }
        for (int32_t a = 0; a < axes.Count(); ++a) {
            const TVariationAxis* axis = axes.Axes(a);
            // Axes and coordinates share the index a; ValidIndex covers a master whose coordinate
            // list is shorter than the axis list.
            if (axis->axisUsed && axis->AxisTag == Tag("slnt") && master->Coordinates()->ValidIndex(a)) {
                master->MetricsEx()->fItalicAngle = master->Coordinates()->Items(a);
            }
        }
    }
    // Comes last so that the caret offsets are worked out with the final angles, and runs even
    // when no angle was changed.
    fFontContainer->CalcCaretOffsets();
}

} // namespace qm
