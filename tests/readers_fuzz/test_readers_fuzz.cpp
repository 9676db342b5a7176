// The fuzz bodies of the readers of outside bytes in the normal build: each target's committed corpus
// (inputs libFuzzer found interesting, and those of past findings) replayed, then a short run of inputs
// made from a fixed seed. What an input must do is in its body, tests/fuzz/fuzz_<target>_body.h.
#include "fuzz/fuzz_anchor_streams_body.h"
#include "fuzz/fuzz_cff2_table_body.h"
#include "fuzz/fuzz_cff_table_body.h"
#include "fuzz/fuzz_clipboard_records_body.h"
#include "fuzz/fuzz_cmap_table_body.h"
#include "fuzz/fuzz_colour_tables_body.h"
#include "fuzz/fuzz_composite_data_body.h"
#include "fuzz/fuzz_content_stream_body.h"
#include "fuzz/fuzz_context_lookups_body.h"
#include "fuzz/fuzz_designspace_body.h"
#include "fuzz/fuzz_eps_document_body.h"
#include "fuzz/fuzz_fea_compile_body.h"
#include "fuzz/fuzz_fea_tokenizer_body.h"
#include "fuzz/fuzz_feature_set_streams_body.h"
#include "fuzz/fuzz_font_collection_body.h"
#include "fuzz/fuzz_font_project_stream_body.h"
#include "fuzz/fuzz_font_tables_body.h"
#include "fuzz/fuzz_gdef_table_body.h"
#include "fuzz/fuzz_glif_body.h"
#include "fuzz/fuzz_global_metrics_body.h"
#include "fuzz/fuzz_glyf_records_body.h"
#include "fuzz/fuzz_glyph_range_text_body.h"
#include "fuzz/fuzz_glyph_streams_body.h"
#include "fuzz/fuzz_glyph_variation_data_body.h"
#include "fuzz/fuzz_glyphs_body.h"
#include "fuzz/fuzz_gpos_mark_attachment_body.h"
#include "fuzz/fuzz_gpos_pair_body.h"
#include "fuzz/fuzz_gpos_single_body.h"
#include "fuzz/fuzz_gsub_gpos_tables_body.h"
#include "fuzz/fuzz_gsub_subtables_body.h"
#include "fuzz/fuzz_inline_resource_group_body.h"
#include "fuzz/fuzz_item_variation_store_body.h"
#include "fuzz/fuzz_kern_table_body.h"
#include "fuzz/fuzz_layout_tables_body.h"
#include "fuzz/fuzz_loca_offsets_body.h"
#include "fuzz/fuzz_name_table_body.h"
#include "fuzz/fuzz_open_container_body.h"
#include "fuzz/fuzz_otlfd_compile_body.h"
#include "fuzz/fuzz_otlfd_tokenizer_body.h"
#include "fuzz/fuzz_outline_streams_body.h"
#include "fuzz/fuzz_palette_file_body.h"
#include "fuzz/fuzz_pdf_document_body.h"
#include "fuzz/fuzz_pictures_body.h"
#include "fuzz/fuzz_project_container_body.h"
#include "fuzz/fuzz_project_file_body.h"
#include "fuzz/fuzz_project_settings_body.h"
#include "fuzz/fuzz_quick_font_info_body.h"
#include "fuzz/fuzz_raw_table_directory_body.h"
#include "fuzz/fuzz_recent_files_body.h"
#include "fuzz/fuzz_registry_body.h"
#include "fuzz/fuzz_settings_body.h"
#include "fuzz/fuzz_sfnt_import_body.h"
#include "fuzz/fuzz_small_tables_body.h"
#include "fuzz/fuzz_stream_reads_body.h"
#include "fuzz/fuzz_svg_converter_body.h"
#include "fuzz/fuzz_ufo_plist_body.h"
#include "fuzz/fuzz_undo_snapshots_body.h"
#include "fuzz/fuzz_variation_import_body.h"
#include "fuzz/fuzz_variation_streams_body.h"
#include "fuzz/fuzz_volt_compile_body.h"
#include "fuzz/fuzz_woff_reader_body.h"
#include "support/fuzz_replay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace QM_UNITY_ID {
namespace {

using qm::testing::TFuzzTarget;

// The length of the seeded run for one target, given as a time and not as a number of inputs, so
// how far the run gets depends on the speed of the machine and the build. The cost adds up over
// the table below: 61 targets at 600 milliseconds are about 37 seconds when they run one after
// another.
constexpr auto kSeededRun = std::chrono::milliseconds(600);
// Every committed corpus holds at least this many inputs.
constexpr size_t kMinCorpusFiles = 5;

// Holds no state of its own. Everything a test needs comes from its parameter, one row of the
// table below, so each test written here runs once for each target.
class ReadersFuzz : public ::testing::TestWithParam<TFuzzTarget> {};

// Inputs that once led to a finding stay in the corpus, so replaying it keeps those cases covered
// in builds that do not use libFuzzer.
TEST_P(ReadersFuzz, CommittedCorpusReplays) {
    // The minimum guards against an empty success: with a missing, misplaced or nearly empty
    // corpus folder there would be little or nothing to replay, and the test would still pass. A
    // new target therefore needs at least five committed inputs before its row can pass.
    qm::testing::FuzzReplayCorpus(GetParam(), kMinCorpusFiles);
}

// Complements the corpus with inputs nobody has picked. They are not guided by coverage as
// libFuzzer's are, so this is a quick check of each body and does not replace a fuzzing run.
TEST_P(ReadersFuzz, InputsFromFixedSeed) {
    // The seed is the same for each target and each run, so a failure can be met again by running
    // the same test. Another seed would give other inputs, and a failure seen with this one might
    // then no longer appear.
    qm::testing::FuzzReplaySeeded(GetParam(), 0x51u, kSeededRun);
}

// Each row joins a target's name to the function from its body header. Including a header is not
// enough to have its body run here: without a row neither test sees it. The lambda at the end
// turns the name into the last part of the test's name, as in
// Targets/ReadersFuzz.CommittedCorpusReplays/registry, so that one target can be picked with a
// filter. GoogleTest therefore wants the names to be unique, not empty, and made of ASCII letters,
// digits and underscores only; a hyphen or a repeated name would stop the test program as it
// registers its tests.
INSTANTIATE_TEST_SUITE_P(
    Targets, ReadersFuzz,
    ::testing::Values(TFuzzTarget{"stream_reads", qm::fuzz::FuzzStreamReadsInput, 2048},
                      TFuzzTarget{"global_metrics", qm::fuzz::FuzzGlobalMetricsInput, 2048},
                      TFuzzTarget{"loca_offsets", qm::fuzz::FuzzLocaOffsetsInput, 2048},
                      TFuzzTarget{"settings", qm::fuzz::FuzzSettingsInput, 16384},
                      TFuzzTarget{"registry", qm::fuzz::FuzzRegistryInput, 4096},
                      TFuzzTarget{"recent_files", qm::fuzz::FuzzRecentFilesInput, 2048},
                      TFuzzTarget{"palette_file", qm::fuzz::FuzzPaletteFileInput, 2048},
                      TFuzzTarget{"inline_resource_group", qm::fuzz::FuzzInlineResourceGroupInput, 4096},
                      TFuzzTarget{"undo_snapshots", qm::fuzz::FuzzUndoSnapshotsInput, 4096},
                      TFuzzTarget{"name_table", qm::fuzz::FuzzNameTableInput, 4096},
                      TFuzzTarget{"variation_streams", qm::fuzz::FuzzVariationStreamsInput, 4096},
                      TFuzzTarget{"layout_tables", qm::fuzz::FuzzLayoutTablesInput, 4096},
                      TFuzzTarget{"feature_set_streams", qm::fuzz::FuzzFeatureSetStreamsInput, 4096},
                      TFuzzTarget{"font_tables", qm::fuzz::FuzzFontTablesInput, 2048},
                      TFuzzTarget{"glyf_records", qm::fuzz::FuzzGlyfRecordsInput, 4096},
                      TFuzzTarget{"outline_streams", qm::fuzz::FuzzOutlineStreamsInput, 4096},
                      TFuzzTarget{"font_project_stream", qm::fuzz::FuzzFontProjectStreamInput, 8192},
                      TFuzzTarget{"project_container", qm::fuzz::FuzzProjectContainerInput, 8192},
                      TFuzzTarget{"glyph_streams", qm::fuzz::FuzzGlyphStreamsInput, 4096},
                      TFuzzTarget{"context_lookups", qm::fuzz::FuzzContextLookupsInput, 4096},
                      TFuzzTarget{"cmap_table", qm::fuzz::FuzzCmapTableInput, 4096},
                      TFuzzTarget{"anchor_streams", qm::fuzz::FuzzAnchorStreamsInput, 4096},
                      TFuzzTarget{"glyph_variation_data", qm::fuzz::FuzzGlyphVariationDataInput, 2048},
                      TFuzzTarget{"item_variation_store", qm::fuzz::FuzzItemVariationStoreInput, 2048},
                      TFuzzTarget{"variation_import", qm::fuzz::FuzzVariationImportInput, 2048},
                      TFuzzTarget{"cff2_table", qm::fuzz::FuzzCFF2TableInput, 4096},
                      TFuzzTarget{"cff_table", qm::fuzz::FuzzCFFTableInput, 4096},
                      TFuzzTarget{"gsub_subtables", qm::fuzz::FuzzGSUBSubTablesInput, 4096},
                      TFuzzTarget{"gpos_single", qm::fuzz::FuzzGPOSSingleInput, 2048},
                      TFuzzTarget{"small_tables", qm::fuzz::FuzzSmallTablesInput, 2048},
                      TFuzzTarget{"gpos_mark_attachment", qm::fuzz::FuzzGPOSMarkAttachmentInput, 2048},
                      TFuzzTarget{"gsub_gpos_tables", qm::fuzz::FuzzGSUBGPOSTablesInput, 8192},
                      TFuzzTarget{"gdef_table", qm::fuzz::FuzzGDEFTableInput, 4096},
                      TFuzzTarget{"gpos_pair", qm::fuzz::FuzzGPOSPairInput, 2048},
                      TFuzzTarget{"kern_table", qm::fuzz::FuzzKernTableInput, 2048},
                      TFuzzTarget{"colour_tables", qm::fuzz::FuzzColourTablesInput, 4096},
                      TFuzzTarget{"sfnt_import", qm::fuzz::FuzzSfntImportInput, 16384},
                      TFuzzTarget{"font_collection", qm::fuzz::FuzzFontCollectionInput, 4096},
                      TFuzzTarget{"quick_font_info", qm::fuzz::FuzzQuickFontInfoInput, 4096},
                      TFuzzTarget{"fea_tokenizer", qm::fuzz::FuzzFEATokenizerInput, 4096},
                      TFuzzTarget{"otlfd_tokenizer", qm::fuzz::FuzzOTLFDTokenizerInput, 4096},
                      TFuzzTarget{"fea_compile", qm::fuzz::FuzzFEACompileInput, 4096},
                      TFuzzTarget{"otlfd_compile", qm::fuzz::FuzzOTLFDCompileInput, 4096},
                      TFuzzTarget{"volt_compile", qm::fuzz::FuzzVOLTCompileInput, 4096},
                      TFuzzTarget{"raw_table_directory", qm::fuzz::FuzzRawTableDirectoryInput, 4096},
                      TFuzzTarget{"woff_reader", qm::fuzz::FuzzWOFFReaderInput, 8192},
                      TFuzzTarget{"glyph_range_text", qm::fuzz::FuzzGlyphRangeTextInput, 2048},
                      TFuzzTarget{"project_settings", qm::fuzz::FuzzProjectSettingsInput, 4096},
                      TFuzzTarget{"project_file", qm::fuzz::FuzzProjectFileInput, 8192},
                      TFuzzTarget{"ufo_plist", qm::fuzz::FuzzUFOPlistInput, 4096},
                      TFuzzTarget{"glif", qm::fuzz::FuzzGlifInput, 4096},
                      TFuzzTarget{"designspace", qm::fuzz::FuzzDesignspaceInput, 4096},
                      TFuzzTarget{"composite_data", qm::fuzz::FuzzCompositeDataInput, 4096},
                      TFuzzTarget{"glyphs", qm::fuzz::FuzzGlyphsInput, 4096},
                      TFuzzTarget{"svg_converter", qm::fuzz::FuzzSVGConverterInput, 4096},
                      TFuzzTarget{"content_stream", qm::fuzz::FuzzContentStreamInput, 4096},
                      TFuzzTarget{"pdf_document", qm::fuzz::FuzzPdfDocumentInput, 8192},
                      TFuzzTarget{"eps_document", qm::fuzz::FuzzEpsDocumentInput, 4096},
                      TFuzzTarget{"clipboard_records", qm::fuzz::FuzzClipboardRecordsInput, 4096},
                      TFuzzTarget{"pictures", qm::fuzz::FuzzPicturesInput, 4096},
                      TFuzzTarget{"open_container", qm::fuzz::FuzzOpenContainerInput, 4096}),
    [](const ::testing::TestParamInfo<TFuzzTarget>& aInfo) { return std::string(aInfo.param.Name); });

} // namespace
} // namespace QM_UNITY_ID
