#pragma once
// The small test fonts of tests/support/context_lookup_fonts.py in the layout model, without a test
// framework, so that a benchmark can use them too: the dump the script's build mode prints, parsed, and a
// model of the font's glyphs and lookups made from it (see context_font_fixture.h for the modes).

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/unicode/script_tags.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/strings.h"
#include "test_lookups.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qm::layout_test {

inline std::vector<uint8_t> ContextHexBytes(const std::string& aHex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < aHex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(aHex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

inline std::string ContextBytesHex(const std::vector<uint8_t>& aBytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : aBytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// One GSUB lookup of the font as fontTools saved it.
struct TContextFontLookup {
    int32_t Index = 0;
    int32_t Type = 0;
    uint16_t Flag = 0;
    int32_t MarkSet = -1;
    // Types 5 and 6: each subtable's bytes as OTTableWriter compiles it alone.
    std::vector<std::vector<uint8_t>> SubTables;
    // Type 1: input and output glyph ids.
    std::vector<std::pair<int32_t, int32_t>> Singles;
    // Type 4: the component ids and the ligature id.
    std::vector<std::pair<std::vector<int32_t>, int32_t>> Ligatures;
};

struct TContextFontDump {
    std::filesystem::path FontPath;
    std::vector<std::string> GlyphNames;
    // Code point to glyph id, as the font's cmap maps them.
    std::map<int32_t, int32_t> Cmap;
    std::map<int32_t, int32_t> GdefClasses;
    std::vector<std::vector<int32_t>> MarkSets;
    std::vector<TContextFontLookup> Lookups;
    // The feature records: tag and lookup indexes.
    std::vector<std::pair<std::string, std::vector<int32_t>>> Features;
};

// The dump that context_lookup_fonts.py build printed for the font at aFontPath.
inline TContextFontDump ParseContextFontDump(const std::string& aOut,
                                             const std::filesystem::path& aFontPath) {
    TContextFontDump dump;
    dump.FontPath = aFontPath;
    std::istringstream lines(aOut);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "glyph") {
            int32_t id = 0;
            std::string name;
            words >> id >> name;
            dump.GlyphNames.push_back(name);
        } else if (kind == "cmap") {
            int32_t code = 0, id = 0;
            words >> code >> id;
            dump.Cmap[code] = id;
        } else if (kind == "gdef") {
            int32_t id = 0, cls = 0;
            words >> id >> cls;
            dump.GdefClasses[id] = cls;
        } else if (kind == "markset") {
            int32_t index = 0;
            words >> index;
            std::vector<int32_t> ids;
            for (int32_t id; words >> id;) {
                ids.push_back(id);
            }
            dump.MarkSets.push_back(ids);
        } else if (kind == "feature") {
            std::string tag;
            words >> tag;
            std::vector<int32_t> indexes;
            for (int32_t index; words >> index;) {
                indexes.push_back(index);
            }
            dump.Features.emplace_back(tag, indexes);
        } else if (kind == "lookup") {
            TContextFontLookup lookup;
            int32_t flag = 0;
            words >> lookup.Index >> lookup.Type >> flag >> lookup.MarkSet;
            lookup.Flag = static_cast<uint16_t>(flag);
            dump.Lookups.push_back(lookup);
        } else if (kind == "single" && !dump.Lookups.empty()) {
            int32_t in = 0, out = 0;
            words >> in >> out;
            dump.Lookups.back().Singles.emplace_back(in, out);
        } else if (kind == "ligature" && !dump.Lookups.empty()) {
            int32_t ligature = 0;
            words >> ligature;
            std::vector<int32_t> components;
            for (int32_t id; words >> id;) {
                components.push_back(id);
            }
            dump.Lookups.back().Ligatures.emplace_back(components, ligature);
        } else if (kind == "subtable" && !dump.Lookups.empty()) {
            std::string hex;
            words >> hex;
            dump.Lookups.back().SubTables.push_back(ContextHexBytes(hex));
        }
    }
    return dump;
}

// The font's glyphs and lookups in the layout model.
class TContextFontModel {
public:
    explicit TContextFontModel(const TContextFontDump& aDump) : fCmap(aDump.Cmap) {
        for (size_t i = 0; i < aDump.GlyphNames.size(); ++i) {
            TGlyphContainer* glyph = Font.AddGlyph();
            glyph->fName = Utf8ToUtf16(aDump.GlyphNames[i]);
            const auto gdef = aDump.GdefClasses.find(static_cast<int32_t>(i));
            const int32_t cls = gdef != aDump.GdefClasses.end() ? gdef->second : 0;
            glyph->SetOTType(cls == 1   ? TGlyphOpenTypeType::gotBase
                             : cls == 2 ? TGlyphOpenTypeType::gotLigature
                             : cls == 3 ? TGlyphOpenTypeType::gotMark
                             : cls == 4 ? TGlyphOpenTypeType::gotComponent
                                        : TGlyphOpenTypeType::gotUnassigned);
        }
        Set = std::make_unique<TOpenTypeFeatureSet>(&Font);
        for (const std::vector<int32_t>& ids : aDump.MarkSets) {
            auto markSet = std::make_unique<TGlyphClass>(Set.get(), TGlyphClassSource::gcsGDEF);
            for (int32_t id : ids) {
                markSet->AddGlyphByID(id);
            }
            TGlyphClass* added = markSet.get();
            Set->GlyphClasses()->Add(std::move(markSet));
            Set->GlyphClasses()->CreateUniqueClassName(added, u"MarkSet_");
            Set->FilterClasses()->Add(added);
        }
        for (const TContextFontLookup& source : aDump.Lookups) {
            AddLookup(source);
        }
        Set->Lookups()->ResolveLookupReferences(nullptr);
        // The features switch on in the default language system of DFLT, as feaLib puts them, so what
        // they reach stays when unreferenced lookups are dropped before splitting.
        TOpenTypeFeatureLanguage* language =
            Set->AddScript(TOpenTypeScriptTag(ScriptTag("DFLT")))->ForceLanguage(DefaultLanguageTag);
        for (const auto& [tag, indexes] : aDump.Features) {
            uint32_t value = 0;
            for (size_t i = 0; i < 4; ++i) {
                value |= static_cast<uint32_t>(static_cast<uint8_t>(i < tag.size() ? tag[i] : ' '))
                         << (8 * i);
            }
            TOpenTypeFeature* feature = Set->AddFeature(TOpenTypeFeatureTagRec(value));
            for (int32_t index : indexes) {
                if (index >= 0 && index < Set->Lookups()->Count()) {
                    feature->Lookups()->Add(Set->Lookups()->Items(index));
                }
            }
            language->Features()->Add(feature);
        }
    }

    TGlyphContainer* Glyph(int32_t aId) { return Font.Items(aId); }

    // A segment of the text's glyphs through the font's cmap (.notdef for a character it lacks), in
    // script latn, which the fonts have no script of: shaping falls back to DFLT as a shaper does.
    std::unique_ptr<TScriptSegment> Segment(const std::string& aUtf8Text) {
        auto segment = std::make_unique<TScriptSegment>(TOpenTypeScriptTag(ScriptTag("latn")));
        for (char16_t c : Utf8ToUtf16(aUtf8Text)) {
            const auto mapped = fCmap.find(static_cast<int32_t>(c));
            segment->AddGlyph(Glyph(mapped != fCmap.end() ? mapped->second : 0));
        }
        return segment;
    }

    // The segment's glyph ids as hb-shape prints them with --no-glyph-names --no-positions
    // --no-clusters: "[3|7|1]".
    static std::string GlyphIdsText(const TScriptSegment& aSegment) {
        std::string text = "[";
        for (int32_t i = 0; i < aSegment.Count(); ++i) {
            text += (i > 0 ? "|" : "") + std::to_string(aSegment.Items(i)->fGlyph->GlyphIndex());
        }
        return text + "]";
    }

    // The text shaped by the feature set with ss01 switched on, in the plain order or (aLayoutMode) the
    // staged one, with the trace recording or not; hb-shape's form of the glyph ids.
    std::string Shape(const std::string& aUtf8Text, bool aLayoutMode, bool aRecording) {
        std::unique_ptr<TScriptSegment> segment = Segment(aUtf8Text);
        segment->DebugData()->SetRecordsEnabled(aRecording);
        TOpenTypeFeatureTagRecList tags;
        tags.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("ss01")));
        Set->ApplyToRun(segment.get(), tags, 0, aLayoutMode);
        return GlyphIdsText(*segment);
    }

    // PrepareBeforeSplit, then every chained context lookup (all plain ones have become chained) is
    // prepared and split as before a table is written, and each subtable written alone (its own stream
    // and optimizer); by lookup index.
    std::map<int32_t, std::vector<std::vector<uint8_t>>> WriteContextLookups() {
        Set->PrepareBeforeSplit();
        Set->RebuildIds();
        std::map<int32_t, std::vector<std::vector<uint8_t>>> written;
        for (int32_t i = 0; i < Set->Lookups()->Count(); ++i) {
            TAbstractFeatureSetLookup* lookup = Set->Lookups()->Items(i);
            if (lookup->GetLookupType() != 15) {
                continue;
            }
            lookup->PrepareForFontSave();
            lookup->SplitOversizedSubTables();
            lookup->RemoveEmptySubTables();
            for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables()) {
                TMemoryStream bytes;
                TTableOptimizer optimizer(&bytes, 0);
                sub->SaveToFontStream(bytes, &optimizer);
                optimizer.ProcessAll(bytes, 0);
                written[i].push_back(bytes.ToBytes());
            }
        }
        return written;
    }

    TFontContainer Font;
    std::unique_ptr<TOpenTypeFeatureSet> Set;
    // The messages of the subtables whose reading failed (the table reader drops them).
    std::vector<std::string> ReadErrors;

private:
    std::map<int32_t, int32_t> fCmap;

    void AddLookup(const TContextFontLookup& aSource) {
        TGlyphClass* markSet = aSource.MarkSet >= 0 && aSource.MarkSet < Set->FilterClasses()->Count()
                                   ? Set->FilterClasses()->Items(aSource.MarkSet)
                                   : nullptr;
        if (aSource.Type == 1) {
            auto* lookup = static_cast<TTestSingleLookup*>(Set->AddLookup(&TTestSingleLookup::Create));
            for (const auto& [in, out] : aSource.Singles) {
                lookup->Sub().Items.emplace_back(Glyph(in), Glyph(out));
            }
            lookup->LoadFontLookupFlag(aSource.Flag, markSet, nullptr);
            return;
        }
        if (aSource.Type == 4) {
            auto* lookup = static_cast<TTestLigatureLookup*>(Set->AddLookup(&TTestLigatureLookup::Create));
            for (const auto& [components, ligature] : aSource.Ligatures) {
                std::vector<TGlyphContainer*> glyphs;
                for (int32_t id : components) {
                    glyphs.push_back(Glyph(id));
                }
                lookup->Sub().Items.emplace_back(glyphs, Glyph(ligature));
            }
            lookup->LoadFontLookupFlag(aSource.Flag, markSet, nullptr);
            return;
        }
        TAbstractFeatureSetLookup* lookup = Set->AddLookup(
            aSource.Type == 5 ? &TGSUBContextLookup::Create : &TGSUBChainedContextLookup::Create);
        lookup->LoadFontLookupFlag(aSource.Flag, markSet, nullptr);
        Set->GlyphClasses()->BeginFastGlyphId();
        for (const std::vector<uint8_t>& bytes : aSource.SubTables) {
            TOpenTypeFeatureFontStream stream(bytes);
            TAbstractFeatureSetLookupSub* sub = lookup->AddSubTable();
            try {
                sub->LoadFromFontStream(stream);
            } catch (const Exception& e) {
                ReadErrors.push_back(e.what());
                lookup->SubTables().Delete(lookup->SubTables().Count() - 1);
            }
        }
        Set->GlyphClasses()->EndFastGlyphId();
    }
};

} // namespace qm::layout_test
