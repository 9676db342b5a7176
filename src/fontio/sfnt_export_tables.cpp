// TOpenTypeExporter: building the table objects of the prepared working copy.

#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/kern_table.h"
#include "fontcontainer/table_stream.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/names/name_table.h"
#include "fontdata/records/font_properties.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "fontio/export_options.h"
#include "fontio/feature_splitter.h"
#include "fontio/kern_conversion.h"
#include "fontio/sfnt_exporter.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "layout/binary/gdef_writer.h"
#include "layout/model/feature_params.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/virtual_feature_set.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "sfnt/cff/cff_font.h"
#include "sfnt/cff/cff_table.h"
#include "sfnt/cff/true_type_to_cff_converter.h"
#include "sfnt/cmap/cmap_table.h"
#include "sfnt/colour_tables.h"
#include "sfnt/font_header_tables.h"
#include "sfnt/font_table_list.h"
#include "sfnt/gasp_table.h"
#include "sfnt/meta_table.h"
#include "sfnt/metrics_tables.h"
#include "sfnt/os2_table.h"
#include "sfnt/post_table.h"
#include "sfnt/raw_table_holders.h"
#include "sfnt/signature_table.h"
#include "sfnt/svg_table.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/variation_axes.h"

#include <algorithm>

namespace qm {

namespace {

// While the padded glyph data stays below this, odd records are padded so that loca can use its short
// form (offsets halved in 16 bits).
constexpr int64_t kShortLocaLimit = 0x20000;

// fsSelection bits.
constexpr uint32_t kSelectionItalic = 1u << 0;
constexpr uint32_t kSelectionBold = 1u << 5;
constexpr uint32_t kSelectionRegular = 1u << 6;
constexpr uint32_t kSelectionUseTypoMetrics = 1u << 7;
constexpr uint32_t kSelectionWWS = 1u << 8;
constexpr uint32_t kSelectionOblique = 1u << 9;

// Decides whether BuildGlyphTables fills COLR. The palettes have a rule of their own in
// RemoveUnusedColorTables, since cfSVGCPAL needs them without COLR.
bool WritesCOLR(TColorFormat aFormat) {
    return aFormat == TColorFormat::cfBoth || aFormat == TColorFormat::cfCOLR;
}

bool WritesSVG(TColorFormat aFormat) {
    return aFormat == TColorFormat::cfBoth || aFormat == TColorFormat::cfSVGCPAL ||
           aFormat == TColorFormat::cfSVG;
}

// A copy of a table the font keeps as bytes; a tag already in the list raises the list's error.
void AddTableCopy(TFontTables& aTables, TTableStream& aSource) {
    auto copy = std::make_unique<TTableUnknown>(aSource.TableTag());
    // Copies the whole block whatever position an earlier reader left. The source's position is
    // moved, so callers must not depend on it afterwards.
    aSource.Stream().SetPosition(0);
    copy->Stream().CopyFrom(aSource.Stream(), aSource.Stream().Size());
    aTables.Add(std::move(copy));
}

// aResult becomes the name list without its empty entries.
void NonEmpty(const TSingleNameList& aList, TSingleNameList& aResult) {
    // Works on a copy, so the font's own list keeps its empty entries.
    aResult.Assign(aList);
    aResult.ClearEmpty();
}

// A list holding nothing but empty texts counts as having no names.
bool HasNames(const TSingleNameList& aList) {
    TSingleNameList list;
    NonEmpty(aList, list);
    return list.Count() > 0;
}

} // namespace

// Null has two meanings here: the tag is not in the list, or the table under it is of another
// class, such as a TTableUnknown holding copied bytes.
template <class T> T* TOpenTypeExporter::Table() const {
    return dynamic_cast<T*>(fFontTables->TableByName(T::kTableTag));
}

// For tables that an earlier step must have created. A wrong order of steps thus ends in an
// exception naming the tag instead of a null access.
template <class T> T& TOpenTypeExporter::NeededTable() const {
    T* table = Table<T>();
    if (table == nullptr) {
        RaiseFontExceptionFmt(u"The export has no %s table", {TagToString(T::kTableTag)});
    }
    return *table;
}

bool TOpenTypeExporter::OutlinesAreCFF() const {
    // The entry points give a variable export TrueType outlines.
    return Options().ExportAsCFF;
}

// The steps depend on their order: PrepareForSave creates and fills the base tables, BuildTables
// adds names, layout and variations, and only then are unneeded colour tables removed. Tables kept
// as bytes come last, and CopyAsReadTables leaves alone a tag that is already in the list.
void TOpenTypeExporter::BuildFontTables() {
    if (fMasterDst == nullptr) {
        // Written without a preparation of its own: the source at its layer's location.
        PrepareSingleInstance();
    }
    fFontContainer->RunInsideUpdate(false, [&] { PrepareForSave(); });
    BuildTables();
    RemoveUnusedColorTables();
    CopyUnknownTables();
    CopyAsReadTables();
}

void TOpenTypeExporter::PrepareForSave() {
    TFontContainer& font = *fFontContainer;
    CheckAbort();
    DoProgress(u"Prepare for save", 10, true);
    // The tables must exist before the steps below: ConvertOutlines writes into the CFF table, and
    // the builders fetch theirs through NeededTable, which raises when one is missing.
    CreateBaseTables();
    const bool asCFF = OutlinesAreCFF();
    // CFF outlines need valid names whatever the option says, because a name-keyed CFF font stores
    // them in its charset.
    if (Options().IncludeGlyphNames == TGlyphNameStyle::gnsRelease || asCFF) {
        font.ForceValidPostScriptNames(asCFF);
    }
    ConvertOutlines();
    font.ProcessElementsOutOfBounds();
    if (Options().ExportVar == TExportVar::evVariable) {
        font.ConvertVariableComposites();
    }
    // Has to come before ExportMetrics, which hands the default instance with its style bits to
    // head, OS/2 and post.
    UpdateStyleFlags();
    CheckAbort();
    BuildCPAL();
    *fCalculatedProperties = font.CalcCalculatedProperties(fMasterDst);
    BuildGlyphTables();
    CheckAbort();
    BuildCmap();
    BuildGasp();
    // Last of the builders, because it reads their results: the offsets in loca decide the format
    // noted in head, the rows of hmtx decide the count in hhea, and gasp receives its metrics only
    // if BuildGasp has added it.
    ExportMetrics();
    DoProgressPercent(20);
}

void TOpenTypeExporter::CreateBaseTables() {
    TFontContainer& font = *fFontContainer;
    TFontTables& tables = *fFontTables;
    // Outlines go either into CFF or into the pair glyf and loca; later code relies on exactly one
    // of the two being there.
    if (OutlinesAreCFF()) {
        tables.Add(std::make_unique<TTableCFF>(TTableCFF::kTableTag));
    } else {
        tables.Add(std::make_unique<TTableGlyf>(TTableGlyf::kTableTag));
        auto loca = std::make_unique<TTableLoca>(TTableLoca::kTableTag);
        // The cast loses nothing, as PrepareFont has refused fonts of more than 65,535 glyphs.
        loca->NumGlyphs = static_cast<uint16_t>(font.Count());
        tables.Add(std::move(loca));
    }
    tables.Add(std::make_unique<TTableCmap>(TTableCmap::kTableTag));
    // The three colour tables are created for each export, so that the builders need no special
    // case. RemoveUnusedColorTables later deletes those that the format or the content does not
    // call for.
    tables.Add(std::make_unique<TTableCOLR>(TTableCOLR::kTableTag));
    tables.Add(std::make_unique<TTableCPAL>(TTableCPAL::kTableTag));
    tables.Add(std::make_unique<TTableSVG>(TTableSVG::kTableTag));
    tables.Add(std::make_unique<TTableHead>(TTableHead::kTableTag));
    tables.Add(std::make_unique<TTableHhea>(TTableHhea::kTableTag));
    tables.Add(std::make_unique<TTableHmtx>(TTableHmtx::kTableTag));
    tables.Add(std::make_unique<TTableMaxp>(TTableMaxp::kTableTag));
    tables.Add(std::make_unique<TTableOS_2>(TTableOS_2::kTableTag));
    tables.Add(std::make_unique<TTablePost>(TTablePost::kTableTag));
    // Present only for a font with vertical data; later steps therefore fetch vhea and vmtx
    // through Table and accept null.
    if (font.IncludesVertical()) {
        tables.Add(std::make_unique<TTableVhea>(TTableVhea::kTableTag));
        tables.Add(std::make_unique<TTableVmtx>(TTableVmtx::kTableTag));
    }
    const TGlobalMetrics& global = *font.GlobalMetrics();
    if (!global.fDataDlng.empty() || !global.fDataSlng.empty()) {
        tables.Add(std::make_unique<TTableMeta>(TTableMeta::kTableTag));
    }
}

void TOpenTypeExporter::ConvertOutlines() {
    TFontContainer& font = *fFontContainer;
    font.DecomposeHybrids();
    if (OutlinesAreCFF()) {
        DoProgress(u"Force cubic bezier curves", 15, true);
        font.ForceCubicBezierCurves();
        // Calculated after the change to cubic curves, so that the converter gets values for the
        // outlines it writes. PrepareForSave calculates the properties again once the outlines are
        // final.
        const TCalculatedProperties properties = font.CalcCalculatedProperties(fMasterDst);
        TTrueTypeToCFFConverter(&font, fMasterDst, properties, &NeededTable<TTableCFF>()).Convert();
        // Must follow Convert, since it alters the font entry that the converter has filled.
        KeepCFFDictValues();
    } else {
        DoProgress(u"Force quadratic bezier curves", 15, true);
        font.ForceQuadraticBezierCurves();
    }
}

// Gate for data carried over from the font as read: CFF dictionary values, OS/2 values and tables
// that index glyphs. If the source has 500 glyphs and the export leaves out two, 498 differs from
// 500 and the answer is false.
bool TOpenTypeExporter::GlyphsAsRead() const {
    // The working copy holds the source's glyphs in the source's order unless the preparation removed or
    // added some: the count tells.
    return fFontContainerOrg != nullptr && fFontContainerOrg->GlyphsAsRead() &&
           fFontContainer->Count() == fFontContainerOrg->Count();
}

// The table returned still belongs to the source font and its stream stands at an unknown
// position, so the callers rewind it before reading. Null when there is no source.
TTableUnknown* TOpenTypeExporter::AsReadTable(const TTag& aTag) const {
    return fFontContainerOrg != nullptr ? fFontContainerOrg->AsReadTables()->TableByTag(aTag) : nullptr;
}

// Ends in one of three ways. With the glyphs as read, the dictionary values of the source are
// taken over. If that is not possible and the source was CID-keyed, or the names do not fit, the
// entry becomes CID-keyed with identity CIDs. Otherwise it stays as the converter made it.
void TOpenTypeExporter::KeepCFFDictValues() {
    TCFFFontEntry& entry = *NeededTable<TTableCFF>().CFFFont().GetItem(0);
    std::unique_ptr<TTableCFF> read;
    if (TTableUnknown* bytes = AsReadTable(TTableCFF::kTableTag)) {
        read = std::make_unique<TTableCFF>(TTableCFF::kTableTag);
        read->fUnitsPerEm = fFontContainer->GlobalMetrics()->fUnitsPerEm;
        // Bytes that cannot be parsed count as no source at all: the export goes on with the
        // values the converter wrote.
        try {
            bytes->Stream().SetPosition(0);
            read->LoadFromStream(bytes->Stream());
        } catch (const Exception&) {
            read.reset(); // read once already; what the import could use of it is in the glyphs
        }
    }
    const TCFFFontEntry* source = read != nullptr ? read->fFirstFont : nullptr;
    // The glyph count of the source is also held against the new charset, as the values taken over
    // may be laid out per glyph. A CID-keyed source passes without the test of names, since its
    // glyphs are known by CID.
    if (source != nullptr && GlyphsAsRead() && source->GlyphCount() == entry.fCharSet->Count() &&
        (source->fIsCID || entry.GlyphNamesFitStrings())) {
        // The font as read: its Top DICT and Private DICT values, and a CID-keyed font's ROS, CIDs,
        // FDSelect and Font DICTs; only the charstrings are new.
        entry.KeepDictValuesOf(*source);
        return;
    }
    if ((source != nullptr && source->fIsCID) || !entry.GlyphNamesFitStrings()) {
        // CID-keyed, its CIDs the glyph indexes: the CIDs read no longer name these glyphs, or the glyph
        // names do not fit the String INDEX.
        entry.MakeIdentityCIDKeyed();
    }
}

void TOpenTypeExporter::CopyAsReadTables() {
    // Tables of other programs that index the glyphs hold while the glyphs are those read; cvar holds
    // beside the cvt it varies, in a variable font; VORG beside CFF outlines.
    if (fFontContainerOrg == nullptr) {
        return;
    }
    const bool glyphsAsRead = GlyphsAsRead();
    // The option alone is not enough: the working copy must still have variations, or cvar would
    // have nothing to vary.
    const bool variable = Options().ExportVar == TExportVar::evVariable && fFontContainer->IsVariable();
    std::vector<std::u16string> dropped;
    for (TTableUnknown* table : *fFontContainerOrg->AsReadTables()) {
        const TTag tag = table->TableTag();
        // Handled apart from the rest, because kern is parsed and written anew instead of being
        // copied as bytes.
        if (SameTag(tag, TTableKern::kTableTag)) {
            CopyKernTable(*table, glyphsAsRead);
            continue;
        }
        const bool vorg = SameTag(tag, Tag("VORG"));
        // A table this export has built takes precedence over the bytes read under the same tag;
        // it is skipped without a warning.
        if ((!TOpenTypeImporter::IsAsReadTable(tag) && !vorg) || fFontTables->TableByName(tag) != nullptr) {
            continue;
        }
        // The common rule is that unchanged glyphs keep the table. cvar replaces this rule with
        // its own, as it indexes control values and not glyphs, and needs 'cvt ' to be in the list
        // by now. VORG adds the demand for CFF outlines.
        bool keep = glyphsAsRead;
        if (SameTag(tag, Tag("cvar"))) {
            keep = variable && fFontTables->TableByName(Tag("cvt ")) != nullptr;
        } else if (vorg) {
            keep = glyphsAsRead && OutlinesAreCFF();
        }
        if (keep) {
            AddTableCopy(*fFontTables, *table);
        } else if (!vorg || OutlinesAreCFF()) {
            dropped.push_back(TagToString(tag));
        }
    }
    if (!dropped.empty()) {
        // Sorted by tag, so that the message does not depend on the order in which the source
        // lists its tables.
        std::sort(dropped.begin(), dropped.end());
        std::u16string list;
        for (const std::u16string& tag : dropped) {
            list += (list.empty() ? u"" : u", ") + tag;
        }
        LogFontWarningFmt(u"Tables left out, as the font's glyphs or cvt are no longer those read: %s",
                          {list});
    }
}

// Called after ExportData has filled the table. If there are no bytes, the glyphs have changed or
// the bytes cannot be parsed, the calculated values simply stand. usMaxContext is set after this,
// by FinishLayoutTables.
void TOpenTypeExporter::KeepOS2AsRead(TTableOS_2& aOS2) {
    TTableUnknown* bytes = AsReadTable(TTableOS_2::kTableTag);
    if (bytes == nullptr || !GlyphsAsRead()) {
        return;
    }
    TTableOS_2 read(TTableOS_2::kTableTag);
    try {
        bytes->Stream().SetPosition(0);
        read.LoadFromStream(bytes->Stream());
    } catch (const Exception&) {
        return;
    }
    aOS2.KeepAsRead(read);
}

void TOpenTypeExporter::CopyKernTable(TTableUnknown& aRead, bool aGlyphsAsRead) {
    // A kern table the import turned into the lookup "KerningFromKernTable" is carried by GPOS; one kept
    // beside the GPOS kerning is written again, its pairs in subtables of the size a reader keeps.
    if (!aGlyphsAsRead || fFontTables->TableByName(TTableKern::kTableTag) != nullptr ||
        fFontContainer->FeatureSet()->Lookups()->FindByName(TKerningConverter::kKernTableLookupName) !=
            nullptr) {
        return;
    }
    auto kern = std::make_unique<TTableKern>(TTableKern::kTableTag);
    try {
        aRead.Stream().SetPosition(0);
        kern->LoadFromStream(aRead.Stream());
    } catch (const Exception&) {
        return; // read once already: its pairs reached the layout model if they could
    }
    // A kern table without subtables is not worth writing, so the export then has none.
    if (kern->Count() > 0) {
        fFontTables->Add(std::move(kern));
    }
}

void TOpenTypeExporter::UpdateStyleFlags() {
    TFontContainer& font = *fFontContainer;
    TVarInstance* instance = font.GetDefaultVarInstance();
    if (instance == nullptr) {
        return;
    }
    // The blanks at both ends make the searches match whole words: " SemiBold " does not contain "
    // Bold ", while " Bold Italic " contains both " Bold " and " Italic ".
    const std::u16string style = u" " + instance->fStyleName.DefaultName() + u" ";
    bool italic = false;
    bool bold = false;
    bool regular = false;
    // Only a style named exactly "Regular" can set the regular bit, and only when the typographic
    // family is empty or equal to the legacy family. With legacy family "Sample Light" and
    // typographic family "Sample" the bit stays clear.
    if (style != u" Regular ") {
        italic = style.find(u" Italic ") != std::u16string::npos;
        bold = style.find(u" Bold ") != std::u16string::npos;
    } else {
        TSingleNameList typographic;
        TSingleNameList family;
        NonEmpty(instance->fNameTypographicFamily, typographic);
        NonEmpty(instance->fNameFontFamily, family);
        regular = typographic.Count() == 0 || typographic.Same(family);
    }
    // The style decides the style bits; USE_TYPO_METRICS and OBLIQUE are not a matter of the style
    // name, so the font keeps them.
    uint32_t selection = instance->fSelection & (kSelectionUseTypoMetrics | kSelectionOblique);
    // For the style "Bold Italic" this adds 0x20 and 0x01, together 0x21. In a static, non-symbol
    // font without WWS names the step below makes it 0x121.
    selection |=
        (italic ? kSelectionItalic : 0) | (bold ? kSelectionBold : 0) | (regular ? kSelectionRegular : 0);
    // The bit says that the ordinary names already follow the weight, width and slope model, so it
    // is not set when separate WWS names are given.
    if (!font.IsSymbol() && !HasNames(instance->fNameWWSFamily) && !HasNames(instance->fNameWWSSubfamily) &&
        !font.IsVariable()) {
        selection |= kSelectionWWS;
    }
    instance->fSelection = selection;
    font.GlobalMetrics()->fFlags |= 3;
}

void TOpenTypeExporter::BuildCPAL() {
    TTableCPAL& cpal = NeededTable<TTableCPAL>();
    cpal.Clear();
    const TPalettesList& palettes = *fFontContainer->Palettes();
    // Without palettes the table stays empty, which is how RemoveUnusedColorTables may find it.
    if (palettes.Count() == 0) {
        return;
    }
    // The entry count comes from the first palette and holds for the whole table, so the palettes
    // must have equal lengths.
    cpal.NumPaletteEntries = static_cast<uint16_t>(palettes.Items(0)->Count());
    for (const TFontPalette* palette : palettes) {
        // A palette notes the index of its first colour, which is the number of colours added so
        // far. Three palettes of four colours begin at 0, 4 and 8 in a list of 12.
        cpal.Palettes.Add(std::make_unique<TCPALPalette>(cpal.Colors.Count()));
        for (const TFontColor* color : *palette) {
            cpal.Colors.Add(std::make_unique<TCPALColor>(color->Color()));
        }
    }
}

// Walks the glyphs once and fills COLR, SVG, glyf, hmtx, vmtx and post side by side, so that row n
// of each per-glyph table belongs to glyph n. The offsets of loca are worked out afterwards, when
// the size of the glyph data is known.
void TOpenTypeExporter::BuildGlyphTables() {
    TFontContainer& font = *fFontContainer;
    const TAbstractTTFExportOptions& options = Options();
    const bool trueType = !OutlinesAreCFF();
    const bool includeHinting = options.IncludeHinting == TTTFETriStateValue::tsvDefault;
    // Names go into post only beside TrueType outlines; a CFF font carries its glyph names, if it
    // has them, in the CFF table.
    const bool postNames = trueType && options.IncludeGlyphNames != TGlyphNameStyle::gnsNone;
    TTableCOLR& colr = NeededTable<TTableCOLR>();
    TTableSVG& svg = NeededTable<TTableSVG>();
    TTableHmtx& hmtx = NeededTable<TTableHmtx>();
    TTableVmtx* vmtx = Table<TTableVmtx>();
    TTablePost& post = NeededTable<TTablePost>();
    if (trueType) {
        // Done for the whole font before the first record is written, because the flag is part of
        // a composite's record.
        for (TGlyphContainer* glyph : font) {
            glyph->UpdateUseMyMetrics();
        }
    }
    // The records go straight into glyf; only a font small enough for padded records to keep short loca
    // offsets is laid out again, padded, below.
    TMemoryStream* glyfStream = trueType ? &NeededTable<TTableGlyf>().MemoryStream() : nullptr;
    if (glyfStream != nullptr) {
        glyfStream->SetSize(0);
    }
    // Entry i is the position just after the record of glyph i, so its length is ends[i] - ends[i
    // - 1]. A glyph without an outline repeats the end of the one before and has length 0.
    std::vector<int64_t> ends;
    ends.reserve(static_cast<size_t>(font.Count()));
    for (int32_t index = 0; index < font.Count(); ++index) {
        TGlyphContainer* glyph = font.Items(index);
        if (WritesCOLR(options.ColorFormat) && glyph->ColorGlyphs()->Count() > 0) {
            const TColorGlyphs& layers = *glyph->ColorGlyphs();
            // The base record points to the first of its layers by the number of layers added so
            // far: if the first colour glyph has three layers and the second two, they start at 0
            // and 3. The records come out ascending by glyph index, as COLR requires.
            colr.BaseGlyphs.Add(
                std::make_unique<TColrBaseGlyph>(index, colr.GlyphLayers.Count(), layers.Count()));
            for (int32_t k = 0; k < layers.Count(); ++k) {
                const TColorGlyph* layer = layers.GetItem(k);
                colr.GlyphLayers.Add(std::make_unique<TColrGlyphLayer>(
                    layer->Glyph() != nullptr ? layer->Glyph()->GlyphIndex() : 0,
                    layer->PaletteEntryIndex()));
            }
        }
        if (WritesSVG(options.ColorFormat) && glyph->SVGDocument().Size() > 0) {
            glyph->SVGDocument().SetPosition(0);
            svg.AddDocument(index, glyph->SVGDocument());
        }
        TGlyphLayerMaster* layer = glyph->Layers()->FindByMaster(fMasterDst);
        // A glyph without a layer at the destination is exported with its default outline and
        // metrics.
        if (layer == nullptr) {
            layer = glyph->Layers()->DefaultMaster();
        }
        if (trueType && layer != nullptr && layer->Outline() != nullptr) {
            layer->Outline()->SaveToStreamTTF(*glyfStream, false, includeHinting, false);
        }
        const TOutlineMetrics* metrics = layer != nullptr ? layer->Metrics() : nullptr;
        // A row is added even for a glyph without a layer, with zeros. Leaving it out would shift
        // the metrics of the glyphs that follow.
        hmtx.AddHorizontalMetrics(metrics != nullptr ? metrics->IntValueHmxtLSB() : 0,
                                  metrics != nullptr ? metrics->IntValueAW() : 0);
        if (vmtx != nullptr) {
            vmtx->AddVerticalMetrics(metrics != nullptr ? metrics->IntValueHmxtTSB() : 0,
                                     metrics != nullptr ? metrics->IntValueAH() : 0);
        }
        ends.push_back(glyfStream != nullptr ? glyfStream->Position() : 0);
        if (postNames) {
            post.AddPostScriptName(glyph->Name());
        }
    }
    // How many names need storing is known only after the loop. The entries are then dropped
    // together, since a partial list would no longer correspond to the glyphs.
    if (postNames && !post.StoredNamesFit()) {
        LogFontWarningFmt(u"The font \"%s\" has %d glyph names that a 'post' table must store, more than "
                          u"the %d it can; it is written without glyph names (version 3.0)",
                          {font.GlobalMetrics()->FontName().DefaultName(), post.StoredNameCount(),
                           TTablePost::kMaxNameIndex - TTablePost::kFirstStoredNameIndex + 1});
        post.PostScriptNameEntries.Clear();
    }
    if (!trueType) {
        return;
    }
    // The size glyf would have if records of odd length got one zero byte: lengths 11, 0 and 7 add
    // up to 12 + 0 + 8 = 20.
    int64_t padded = 0;
    for (size_t i = 0; i < ends.size(); ++i) {
        const int64_t length = ends[i] - (i == 0 ? 0 : ends[i - 1]);
        padded += length + (length % 2);
    }
    // The limit is 131,072. The padded sum is even, so a sum below the limit is at most 131,070,
    // whose half, 65,535, is the largest value a short offset can hold.
    const bool padOdd = padded < kShortLocaLimit;
    TTableLoca& loca = NeededTable<TTableLoca>();
    TMemoryStream& glyf = *glyfStream;
    static constexpr uint8_t kZero = 0;
    if (padOdd) {
        const auto* bytes = static_cast<const uint8_t*>(glyf.Memory());
        // The records are copied out first because glyf is then emptied and written again in the
        // same stream.
        const std::vector<uint8_t> unpadded(bytes, bytes + glyf.Size());
        glyf.SetSize(0);
        for (size_t i = 0; i < ends.size(); ++i) {
            const int64_t start = i == 0 ? 0 : ends[i - 1];
            const int64_t length = ends[i] - start;
            // The offset is noted before the record is written. With ends 11, 11 and 18 the glyphs
            // start at 0, 12 and 12, and the closing offset is 20; the equal pair marks the second
            // glyph as empty.
            loca.AddOffset(static_cast<uint32_t>(glyf.Size()));
            if (length > 0) {
                glyf.WriteBuffer(unpadded.data() + start, length);
                if (length % 2 != 0) {
                    glyf.WriteBuffer(&kZero, 1);
                }
            }
        }
    } else {
        // Too large for short offsets, so the records stay where they are and the ends already
        // collected serve as the start of the next glyph.
        for (size_t i = 0; i < ends.size(); ++i) {
            loca.AddOffset(static_cast<uint32_t>(i == 0 ? 0 : ends[i - 1]));
        }
    }
    // loca needs one offset more than there are glyphs, since the length of the last record is the
    // difference to this one.
    loca.AddOffset(static_cast<uint32_t>(glyf.Size()));
    // With only empty glyphs, glyf gets a single zero byte so that the table is not of length
    // zero. It is written after the closing offset, so the offsets in loca all stay 0.
    if (glyf.Size() == 0) {
        glyf.WriteBuffer(&kZero, 1);
    }
}

void TOpenTypeExporter::BuildCmap() {
    TFontContainer& font = *fFontContainer;
    const bool excludeLegacy = Options().ExcludeLegacyFontData;
    TTableCmap& cmap = NeededTable<TTableCmap>();
    cmap.Clear();
    TCharacterList& characters = *font.Characters();
    // A font without characters gets a cmap without subtables, and variation sequences are not
    // written either.
    if (characters.Count() == 0) {
        return;
    }
    const bool symbol = font.IsSymbol();
    const bool lastResort = !symbol && font.GlobalMetrics()->LastResort();
    int64_t highest = 0;
    for (int32_t i = 0; i < characters.Count(); ++i) {
        const TCharacterContainer* character = characters.Items(i);
        highest = std::max(highest, character->Codepoint());
    }
    // The subtables are chosen before characters are added. A symbol font gets the Windows symbol
    // encoding, a last resort font a form of its own, and other fonts the Unicode encodings; the
    // Macintosh subtable is left out along with other legacy data.
    if (symbol) {
        if (!excludeLegacy) {
            cmap.AddNewPlatform(1, 0);
        }
        cmap.AddNewPlatform(3, 0);
    } else if (lastResort) {
        cmap.AddForLastResort();
    } else {
        if (!excludeLegacy) {
            cmap.AddNewPlatform(1, 0);
        }
        cmap.AddNewPlatform(3, 1);
        cmap.AddNewPlatform(0, 3);
        // The encodings (3, 1) and (0, 3) reach only to U+FFFF. A font whose highest character is
        // U+1F600 therefore gets the two full-repertoire subtables as well.
        if (highest > 0xFFFF) {
            cmap.AddNewPlatform(3, 10);
            cmap.AddNewPlatform(0, 4);
        }
    }
    for (int32_t i = 0; i < characters.Count(); ++i) {
        const TCharacterContainer* character = characters.Items(i);
        // Characters without a glyph and negative code points have nothing to map and are passed
        // over.
        if (character->Glyph() != nullptr && character->Codepoint() >= 0) {
            cmap.AddCharacterEx(character->Glyph()->GlyphIndex(),
                                static_cast<uint32_t>(character->Codepoint()), !symbol);
        }
    }
    // Known only after the characters are in. When the highest character lies above 0xFFFF, the
    // full-repertoire subtables are already there and this is not needed.
    if (!symbol && !lastResort && highest <= 0xFFFF && cmap.Format4SubtablesCut()) {
        // A format 4 subtable holds at most 65,535 bytes: the characters it must leave out stay
        // reachable through format 12 subtables of the whole repertoire.
        cmap.AddNewPlatform(3, 10);
        cmap.AddNewPlatform(0, 4);
        // Only the two new subtables are filled; the others received their characters in the loop
        // above.
        for (int32_t i = 0; i < characters.Count(); ++i) {
            const TCharacterContainer* character = characters.Items(i);
            if (character->Glyph() != nullptr && character->Codepoint() >= 0) {
                const auto codepoint = static_cast<int32_t>(character->Codepoint());
                cmap.Add(3, 10, character->Glyph()->GlyphIndex(), codepoint);
                cmap.Add(0, 4, character->Glyph()->GlyphIndex(), codepoint);
            }
        }
    }
    TUniVarSequences& sequences = *font.UniVarSequences();
    if (sequences.Count() == 0) {
        return;
    }
    cmap.AddNewPlatform(0, 5);
    TCmapEncodingSubTable* uvs = cmap.GetCmapEncodingSubTable(0, 5);
    if (uvs == nullptr) {
        return;
    }
    for (const TUniVarSequence* sequence : sequences) {
        if (sequence->Glyph == nullptr) {
            continue;
        }
        // If the base character already maps to this glyph, the sequence is the default one and is
        // passed as the negated code point: for U+845B that is -33883. Otherwise the glyph index
        // itself is passed, so the sign tells the two kinds apart.
        if (sequence->Glyph->Codepoints().Contains(sequence->Base)) {
            uvs->fUnicodeVariationSequences.AddSequence(sequence->Base, sequence->Selector, -sequence->Base);
        } else {
            uvs->fUnicodeVariationSequences.AddSequence(sequence->Base, sequence->Selector,
                                                        sequence->Glyph->GlyphIndex());
        }
    }
}

void TOpenTypeExporter::BuildGasp() {
    const TGaspRanges& ranges = *fFontContainer->GaspRanges();
    // Without ranges no gasp table is made, and ExportMetrics skips it when Table yields null.
    if (ranges.Count() == 0) {
        return;
    }
    auto gasp = std::make_unique<TTableGasp>(TTableGasp::kTableTag);
    for (const TGaspRange* range : ranges) {
        gasp->AddRange(range->RangeMaxPPEM, range->RangeGaspBehavior);
    }
    fFontTables->Add(std::move(gasp));
}

void TOpenTypeExporter::ExportMetrics() {
    TFontContainer& font = *fFontContainer;
    const bool asCFF = OutlinesAreCFF();
    TTableHead& head = NeededTable<TTableHead>();
    if (asCFF) {
        fVersion = kVersionCFF;
    } else {
        fVersion = kVersionTrueType;
        TTableLoca& loca = NeededTable<TTableLoca>();
        // Can be settled only now that loca holds its last offset. head must name the same format,
        // or readers would take the offsets for the wrong size.
        loca.UpdateIndexToLocFormat();
        head.IndexToLocFormat = loca.indexToLocFormat;
    }
    const TGlobalMetrics& global = *font.GlobalMetrics();
    const TVarInstance& instance = *font.GetDefaultVarInstance();
    // The metrics object is owned by this pointer, and the two references below point into it, so
    // it has to live until the last table has been filled.
    const std::unique_ptr<TMetricsInstance> metrics = font.FontMasters()->MetricsNeeded(fMasterDst);
    const TVariationMetrics& variation = *metrics->Metrics();
    const TMetricsExtended& extended = *metrics->MetricsEx();
    const TCalculatedProperties& properties = *fCalculatedProperties;
    head.MetricsExport(global, instance, properties);
    TTableHmtx& hmtx = NeededTable<TTableHmtx>();
    // The count is settled before hhea is filled. Readers use the number in hhea to find where the
    // full rows of hmtx end, so the two must agree.
    hmtx.UpdateNumberOfHMetrics();
    TTableHhea& hhea = NeededTable<TTableHhea>();
    hhea.MetricsExport(global, variation, extended, properties, hmtx.numberOfHMetrics());
    hhea.NumberOfHMetrics = hmtx.numberOfHMetrics();
    NeededTable<TTableMaxp>().ExportData(global, properties, font.Count(), asCFF,
                                         Options().IncludeHinting == TTTFETriStateValue::tsvDefault);
    NeededTable<TTableOS_2>().ExportData(global, variation, instance, properties, font.IsSymbol());
    // Runs on the finished table, because it puts values of the font as read in place of
    // calculated ones.
    KeepOS2AsRead(NeededTable<TTableOS_2>());
    NeededTable<TTablePost>().ExportData(variation, extended, instance);
    if (TTableGasp* gasp = Table<TTableGasp>()) {
        gasp->MetricsExport(variation);
    }
    if (TTableVhea* vhea = Table<TTableVhea>()) {
        vhea->MetricsExport(variation, properties);
        if (TTableVmtx* vmtx = Table<TTableVmtx>()) {
            // Same rule as for hhea and hmtx: the count is updated in vmtx first and then handed
            // to vhea.
            vmtx->UpdateNumberOfVMetrics();
            vhea->NumOfLongVerMetrics = vmtx->NumOfLongVerMetrics();
        }
    }
    if (TTableMeta* meta = Table<TTableMeta>()) {
        meta->GlobalMetricsExport(global);
    }
}

void TOpenTypeExporter::BuildTables() {
    TFontContainer& font = *fFontContainer;
    CheckAbort();
    DoProgressPercent(21);
    // Hinting programs act on TrueType outlines, so they are not copied beside CFF ones.
    if (Options().IncludeHinting == TTTFETriStateValue::tsvDefault && !OutlinesAreCFF()) {
        CopyHintingTables();
    }
    BuildNameTable();
    CheckAbort();
    // Feature parameters refer to their texts by name id, so the texts enter the name table before
    // the layout tables are written.
    if (TFeatureParams* params = font.FeatureSet()->FeatureParams()) {
        params->AddToName(NeededTable<TTableName>().NameList(), font.FeatureSet()->Features());
    }
    BuildLayoutTables();
    CheckAbort();
    BuildVariationTables();
    // Comes last because it judges the layout tables by their written bytes and deletes empty
    // ones.
    FinishLayoutTables();
    DoProgressPercent(66);
}

void TOpenTypeExporter::CopyHintingTables() {
    THintingTables& hinting = *fFontContainer->HintingTables();
    for (TTableHinting* table : hinting) {
        AddTableCopy(*fFontTables, *table);
    }
}

void TOpenTypeExporter::BuildNameTable() {
    TFontContainer& font = *fFontContainer;
    fFontTables->Add(std::make_unique<TTableName>(TTableName::kTableTag));
    TTableName& name = NeededTable<TTableName>();
    name.Clear();
    if (!Options().ExcludeLegacyFontData) {
        name.AddPlatform(1, 0);
    }
    // Symbol fonts use the Windows symbol encoding for their names too, matching the subtable
    // chosen in BuildCmap.
    name.AddPlatform(3, font.IsSymbol() ? 0 : 1);
    const TGlobalMetrics& global = *font.GlobalMetrics();
    const TVarInstance& instance = *font.GetDefaultVarInstance();
    // Empty texts are dropped here, so a name the font does not have leaves no blank record.
    const auto write = [&](const TSingleNameList& aList, uint16_t aNameID) {
        TSingleNameList list;
        NonEmpty(aList, list);
        if (list.Count() > 0) {
            name.FromSingleNameList(list, aNameID);
        }
    };
    // The legacy family and subfamily (1, 2) when the instance has them, with the typographic names
    // (16, 17) beside them when those differ; otherwise the typographic names are the legacy ones.
    const auto writePair = [&](const TSingleNameList& aLegacy, const TSingleNameList& aTypographic,
                               uint16_t aLegacyID, uint16_t aTypographicID) {
        TSingleNameList legacy;
        TSingleNameList typographic;
        NonEmpty(aLegacy, legacy);
        NonEmpty(aTypographic, typographic);
        // Legacy "Sample Light" with typographic "Sample" gives id 1 "Sample Light" and id 16
        // "Sample". If both are "Sample", or the legacy name is missing, only id 1 is written.
        if (legacy.Count() > 0) {
            write(legacy, aLegacyID);
            if (!legacy.Same(typographic)) {
                write(typographic, aTypographicID);
            }
        } else {
            write(typographic, aLegacyID);
        }
    };
    write(global.NameCopyright(), 0);
    writePair(instance.fNameFontFamily, global.FontName(), 1, 16);
    writePair(instance.fNameFontSubfamily, instance.fStyleName, 2, 17);
    write(instance.fNameUniqueFontID, 3);
    write(instance.fNameFullFontName, 4);
    write(instance.fNameVersion, 5);
    write(instance.fNamePostScript, 6);
    write(global.NameTrademark(), 7);
    write(global.NameVendor(), 8);
    write(global.NameDesigner(), 9);
    write(global.NameDescription(), 10);
    write(global.NameVendorURL(), 11);
    write(global.NameDesignerURL(), 12);
    write(global.NameLicense(), 13);
    write(global.NameLicenseURL(), 14);
    write(instance.fNameCompatibleFull, 18);
    write(global.NameSample(), 19);
    write(instance.fNamePostScriptCIDFindfontName, 20);
    write(instance.fNameWWSFamily, 21);
    write(instance.fNameWWSSubfamily, 22);
    write(global.NamePaletteBackgroundLight(), 23);
    write(global.NamePaletteBackgroundDark(), 24);
    // The PostScript name prefix serves to build names for the instances of a variable font, so a
    // static one goes without it.
    if (font.IsVariable()) {
        write(global.NameVarPostScriptPrefix(), 25);
    }
}

void TOpenTypeExporter::BuildLayoutTables() {
    TOpenTypeFeatureSet& layout = *fFontContainer->FeatureSet();
    const bool compress = AppSettings().FontExportCompressOTLF;
    CheckAbort();
    DoProgress(u"Collecting OpenType layout features", 22, true);
    layout.PrepareBeforeSplit();
    DoProgressPercent(23);
    // The splitter hands out the GSUB and GPOS sets used down to the end of this method, so it
    // must stay alive that long.
    TOpenTypeFeatureSplitter splitter(&layout);
    splitter.Split();
    TVirtualOpenTypeFeatureSet& gsubSet = *splitter.GSUBSet();
    TVirtualOpenTypeFeatureSet& gposSet = *splitter.GPOSSet();
    // A layout table the font read had is written, even empty (HarfBuzz, for one, positions marks by its
    // own fallback when a font has no GPOS at all), with the DFLT script it listed; one it did not have
    // only when the split gives it content.
    const TTableUnknown* readGSUB = AsReadTable(TTableGSUB::kTableTag);
    const TTableUnknown* readGPOS = AsReadTable(TTableGPOS::kTableTag);
    const TTableUnknown* readGDEF = AsReadTable(TTableGDEF::kTableTag);
    // A null stream says that the font read had no such table. This runs before the tests on
    // script counts below, which then see a script added here.
    KeepDefaultScript(gsubSet, readGSUB != nullptr ? &readGSUB->Stream() : nullptr);
    KeepDefaultScript(gposSet, readGPOS != nullptr ? &readGPOS->Stream() : nullptr);
    CheckAbort();
    if (readGSUB != nullptr || gsubSet.Scripts()->Count() > 0) {
        fFontTables->Add(std::make_unique<TTableGSUB>(TTableGSUB::kTableTag));
        TTableGSUB& gsub = NeededTable<TTableGSUB>();
        // A provisional value from the model; FinishLayoutTables replaces it with one worked out
        // from the written bytes.
        gsub.SetMaxContext(gsubSet.GetMaxContext());
        DoProgressPercent(25);
        gsubSet.SaveToFontStream(gsub.Data(), compress);
    }
    CheckAbort();
    if (readGPOS != nullptr || gposSet.Scripts()->Count() > 0) {
        fFontTables->Add(std::make_unique<TTableGPOS>(TTableGPOS::kTableTag));
        TTableGPOS& gpos = NeededTable<TTableGPOS>();
        gpos.SetMaxContext(gposSet.GetMaxContext());
        DoProgressPercent(35);
        gposSet.SaveToFontStream(gpos.Data(), compress);
    }
    CheckAbort();
    {
        // After GSUB and GPOS, which add the filter classes and variation deltas GDEF holds.
        DoProgressPercent(45);
        auto gdef = std::make_unique<TTableGDEF>(TTableGDEF::kTableTag);
        TGDEFOpenTypeFeatureSetWriter writer(&layout);
        writer.SetCompressOTLF(compress);
        writer.SaveToStream(gdef->Data());
        // Whether GDEF has content shows only after writing, so the table is built on its own
        // first and joins the list only if it is wanted.
        if (readGDEF != nullptr || writer.WroteContent()) {
            fFontTables->Add(std::move(gdef));
        }
    }
    for (TVirtualOpenTypeFeatureSet* set : {&gsubSet, &gposSet}) {
        for (const TOpenTypeFeature* feature : *set->Features()) {
            fFeatureTags->AddFeature(feature->Tag());
        }
    }
    // Ordered by the four tag characters, so "kern" comes before "liga" whichever of the two sets
    // it came from.
    fFeatureTags->Sort([](const TOpenTypeFeatureTagRec& aLeft, const TOpenTypeFeatureTagRec& aRight) {
        const std::array<char, 4> left = aLeft.Tag();
        const std::array<char, 4> right = aRight.Tag();
        return left < right ? -1 : (right < left ? 1 : 0);
    });
    DoProgressPercent(46);
}

void TOpenTypeExporter::FinishLayoutTables() {
    int32_t maxContext = 0;
    bool layoutKept = false;
    // A table that was added but received no bytes is taken out again, and does not count as kept
    // for the signature below.
    if (TTableGPOS* gpos = Table<TTableGPOS>(); gpos == nullptr || gpos->Data().Size() == 0) {
        fFontTables->DeleteTableByName(TTableGPOS::kTableTag);
    } else {
        gpos->SetMaxContext(WrittenLayoutMaxContext(gpos->Data(), true));
        // Starts the maximum at 0 even if the GPOS value is negative; GSUB can then only raise it.
        // With 2 from GPOS and 5 from GSUB the result is 5.
        maxContext = std::max(gpos->MaxContext(), 0);
        layoutKept = true;
    }
    if (TTableGSUB* gsub = Table<TTableGSUB>(); gsub == nullptr || gsub->Data().Size() == 0) {
        fFontTables->DeleteTableByName(TTableGSUB::kTableTag);
    } else {
        gsub->SetMaxContext(WrittenLayoutMaxContext(gsub->Data(), false));
        maxContext = std::max(maxContext, gsub->MaxContext());
        layoutKept = true;
    }
    // The signature table is added only when a layout table remains and neither option rules it
    // out.
    if (!Options().ExcludeLegacyFontData && !Options().ExcludeDSIG && layoutKept) {
        fFontTables->Add(std::make_unique<TTableDSIG>(TTableDSIG::kTableTag));
    }
    // Overrides what ExportMetrics left in OS/2. The field has 16 bits, so a larger context is
    // capped: 70,000 becomes 65,535.
    NeededTable<TTableOS_2>().usMaxContext = static_cast<uint16_t>(std::min(maxContext, 0xFFFF));
}

void TOpenTypeExporter::RemoveUnusedColorTables() {
    TTableCOLR* colr = Table<TTableCOLR>();
    TTableSVG* svg = Table<TTableSVG>();
    const bool noCOLR = colr == nullptr || colr->IsEmpty();
    const bool noSVG = svg == nullptr || svg->IsEmpty();
    bool keepCOLR = false;
    bool keepCPAL = false;
    bool keepSVG = false;
    // If neither COLR nor SVG has content the flags stay false, and the palettes go too, since
    // nothing is left to use them.
    if (!noCOLR || !noSVG) {
        switch (Options().ColorFormat) {
        case TColorFormat::cfBoth:
            keepCOLR = keepCPAL = keepSVG = true;
            break;
        case TColorFormat::cfCOLR:
            keepCOLR = keepCPAL = true;
            break;
        case TColorFormat::cfSVGCPAL:
            keepCPAL = keepSVG = true;
            break;
        case TColorFormat::cfSVG:
            keepSVG = true;
            break;
        case TColorFormat::cfNone:
            break;
        }
    }
    if (!keepCOLR) {
        fFontTables->DeleteTableByName(TTableCOLR::kTableTag);
    }
    if (!keepCPAL) {
        fFontTables->DeleteTableByName(TTableCPAL::kTableTag);
    }
    if (!keepSVG) {
        fFontTables->DeleteTableByName(TTableSVG::kTableTag);
    }
}

// Two steps ask this: RemoveExcludedGlyphs, to hold back the removal of unused glyphs, and
// CopyUnknownTables, to decide whether such a table can still be written.
bool TOpenTypeExporter::IndexesGlyphs(const TTag& aTag) {
    return SameTag(aTag, Tag("MATH")) || SameTag(aTag, Tag("JSTF"));
}

// Guards only against the removal of unused glyphs. Glyphs excluded by their own export options go
// all the same, and CopyUnknownTables then leaves the table out.
bool TOpenTypeExporter::HasGlyphIndexingRawTable(const TFontContainer& aFont) {
    for (const TTableUnknown* table : *aFont.UnknownTables()) {
        if (IndexesGlyphs(table->TableTag())) {
            return true;
        }
    }
    return false;
}

void TOpenTypeExporter::CopyUnknownTables() {
    // The export's own preparation removed glyphs (ones excluded from this export): a table that names
    // glyphs by index would name others now, so it is left out, with a warning.
    const bool glyphsRemoved =
        fFontContainerOrg != nullptr && fFontContainer->Count() != fFontContainerOrg->Count();
    std::u16string dropped;
    for (TTableUnknown* table : *fFontContainer->UnknownTables()) {
        // A differing count in either direction counts: an inserted .notdef moves the other glyphs
        // up by one just as a removal moves later ones down. Tables that do not index glyphs are
        // copied in both cases.
        if (glyphsRemoved && IndexesGlyphs(table->TableTag())) {
            dropped += (dropped.empty() ? u"" : u", ") + TagToString(table->TableTag());
            continue;
        }
        AddTableCopy(*fFontTables, *table);
    }
    if (!dropped.empty()) {
        LogFontWarningFmt(u"Tables left out, as glyphs they name by index are not exported: %s", {dropped});
    }
}

} // namespace qm
