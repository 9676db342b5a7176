// The otlfd writer and compiler against each other on real fonts: the imported layout written as otlfd
// text (T1) compiles to a set (B) whose text (T2) is T1 byte for byte; T2 compiles to a set equal to B;
// the GSUB and GPOS tables written from B are those written from the import; and every lookup written
// alone and compiled as the lookup being edited keeps its project stream.

#include "languages/writers/otlfd_writer.h"

#include "sfnt/sfnt_test_fonts.h"

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "languages/fea/compiler_front.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_lists.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include "support/export_imported_font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// The front with dcOTLFD on aFont's set; its errors, "LINE:COL message", go to aErrors.
class TOTLFDFront {
public:
    TOTLFDFront(TFontContainer& aFont, std::vector<std::string>& aErrors) : fFront(aFont.FeatureSet()) {
        fFront.fFontContainer = &aFont;
        fFront.Output()->SetOnMessage([&aErrors](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                                 int32_t aLine, int32_t aCol, const std::u16string&) {
            if (aLevel == TCompilerMessageLevel::cmlError && aErrors.size() < 20) {
                aErrors.push_back(std::to_string(aLine) + ":" + std::to_string(aCol) + " " +
                                  Utf16ToUtf8(aMessage));
            }
        });
    }

    std::unique_ptr<TOpenTypeFeatureSet> CompileSet(const std::u16string& aText) {
        std::unique_ptr<TOpenTypeFeatureSet> compiled;
        fFront.CompileFeatureSet(TOpenTypeCompilerType::dcOTLFD, aText, compiled);
        if (fFront.CompileStatus() != TCompileStatus::csSucceeded) {
            compiled.reset();
        }
        return compiled;
    }

    TOpenTypeCompiler& Front() { return fFront; }

private:
    TOpenTypeCompiler fFront;
};

std::string Text(const std::u16string& aText) {
    return Utf16ToUtf8(aText);
}

std::string FirstDifferentLine(const std::string& aA, const std::string& aB) {
    size_t atA = 0;
    size_t atB = 0;
    int32_t line = 1;
    while (atA < aA.size() && atB < aB.size()) {
        const size_t endA = aA.find("\r\n", atA);
        const size_t endB = aB.find("\r\n", atB);
        const std::string a = aA.substr(atA, endA == std::string::npos ? std::string::npos : endA - atA);
        const std::string b = aB.substr(atB, endB == std::string::npos ? std::string::npos : endB - atB);
        if (a != b || endA == std::string::npos || endB == std::string::npos) {
            return std::to_string(line) + ": " + a.substr(0, 200) + " | " + b.substr(0, 200);
        }
        atA = endA + 2;
        atB = endB + 2;
        ++line;
    }
    return std::to_string(line) + ": one text ends";
}

// The project blocks of the set as its stream holds them, by their place in the offset table (empty
// where the set writes none).
std::vector<std::vector<uint8_t>> ProjectBlocks(TOpenTypeFeatureSet& aSet) {
    TMemoryStream stream;
    aSet.SaveToProjectStreamRecent(stream);
    const std::vector<uint8_t> bytes = stream.ToBytes();
    std::vector<size_t> offsets;
    for (int32_t i = 0; i < TOpenTypeFeatureSet::ProjectBlockCount; ++i) {
        offsets.push_back(static_cast<size_t>(bytes[i * 4]) | static_cast<size_t>(bytes[i * 4 + 1]) << 8 |
                          static_cast<size_t>(bytes[i * 4 + 2]) << 16 |
                          static_cast<size_t>(bytes[i * 4 + 3]) << 24);
    }
    std::vector<std::vector<uint8_t>> blocks(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i] == 0) {
            continue;
        }
        size_t end = bytes.size();
        for (size_t j = i + 1; j < offsets.size(); ++j) {
            if (offsets[j] != 0) {
                end = offsets[j];
                break;
            }
        }
        blocks[i].assign(bytes.begin() + static_cast<std::ptrdiff_t>(offsets[i]),
                         bytes.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return blocks;
}

// The first project block in which the two sets differ; "none" if they agree.
std::string FirstDifferentBlock(TOpenTypeFeatureSet& aA, TOpenTypeFeatureSet& aB) {
    static const char* const kNames[] = {"anchor classes", "anchors", "glyph classes",      "lookups",
                                         "features",       "scripts", "feature parameters", "variations"};
    const std::vector<std::vector<uint8_t>> a = ProjectBlocks(aA);
    const std::vector<std::vector<uint8_t>> b = ProjectBlocks(aB);
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return kNames[i];
        }
    }
    return "none";
}

std::vector<uint8_t> LookupStream(TAbstractFeatureSetLookup* aLookup) {
    TMemoryStream stream;
    aLookup->SaveToProjectStreamQM14(stream);
    return stream.ToBytes();
}

uint16_t BE16(const std::vector<uint8_t>& aBytes, size_t aAt) {
    return aAt + 2 <= aBytes.size() ? static_cast<uint16_t>(aBytes[aAt] << 8 | aBytes[aAt + 1]) : 0;
}

// The glyph ids of each mark glyph set of a GDEF table, in set order.
std::vector<std::vector<uint16_t>> MarkGlyphSets(const std::vector<uint8_t>& aGDEF) {
    std::vector<std::vector<uint16_t>> result;
    if (BE16(aGDEF, 0) != 1 || BE16(aGDEF, 2) < 2) {
        return result;
    }
    const size_t list = BE16(aGDEF, 12);
    if (list == 0) {
        return result;
    }
    const uint16_t count = BE16(aGDEF, list + 2);
    for (uint16_t i = 0; i < count; ++i) {
        const size_t coverage = list + (static_cast<size_t>(aGDEF[list + 4 + 4 * i]) << 24 |
                                        static_cast<size_t>(aGDEF[list + 5 + 4 * i]) << 16 |
                                        static_cast<size_t>(BE16(aGDEF, list + 6 + 4 * i)));
        std::vector<uint16_t> glyphs;
        const uint16_t n = BE16(aGDEF, coverage + 2);
        for (uint16_t k = 0; k < n; ++k) {
            if (BE16(aGDEF, coverage) == 1) {
                glyphs.push_back(BE16(aGDEF, coverage + 4 + 2 * k));
            } else {
                for (uint32_t g = BE16(aGDEF, coverage + 4 + 6 * k); g <= BE16(aGDEF, coverage + 6 + 6 * k);
                     ++g) {
                    glyphs.push_back(static_cast<uint16_t>(g));
                }
            }
        }
        result.push_back(std::move(glyphs));
    }
    return result;
}

// A GSUB or GPOS table whose lookups' mark filtering sets are renumbered from the sets of aGDEF to the
// equal sets of aReferenceGDEF: the numbering of the font's mark glyph sets is not part of a layout
// text, so two tables that differ only in it are the same rules. A set with no equal one stays.
std::vector<uint8_t> WithReferenceSetNumbers(std::vector<uint8_t> aTable, const std::vector<uint8_t>& aGDEF,
                                             const std::vector<uint8_t>& aReferenceGDEF) {
    const std::vector<std::vector<uint16_t>> sets = MarkGlyphSets(aGDEF);
    const std::vector<std::vector<uint16_t>> reference = MarkGlyphSets(aReferenceGDEF);
    const size_t lookupList = BE16(aTable, 8);
    const uint16_t lookups = BE16(aTable, lookupList);
    for (uint16_t i = 0; i < lookups; ++i) {
        const size_t lookup = lookupList + BE16(aTable, lookupList + 2 + 2 * i);
        if ((BE16(aTable, lookup + 2) & 0x10) == 0) {
            continue;
        }
        const size_t at = lookup + 6 + 2 * static_cast<size_t>(BE16(aTable, lookup + 4));
        const uint16_t set = BE16(aTable, at);
        if (set >= sets.size() || at + 2 > aTable.size()) {
            continue;
        }
        for (size_t k = 0; k < reference.size(); ++k) {
            if (reference[k] == sets[set]) {
                aTable[at] = static_cast<uint8_t>(k >> 8);
                aTable[at + 1] = static_cast<uint8_t>(k);
                break;
            }
        }
    }
    return aTable;
}

// The font exported with the container's set.
std::vector<uint8_t> Exported(TOpenTypeImporter& aImporter, TFontContainer& aFont) {
    return qm::testing::ExportImportedFont(aImporter, aFont);
}

// A font and what its round trip keeps; each "false" is a known difference, explained at its font.
struct TOTLFDRoundTripCase {
    const char* Name;
    const char* Path;
    // T2 = T1; where not, T2 is the fixed point (C written again gives T2).
    bool SameText = true;
    bool SameContent = true;
    bool SameGSUB = true;
    bool SameGPOS = true;
};

const TOTLFDRoundTripCase kOTLFDRoundTripCases[] = {
    // The required feature's tag " RQD" begins with a blank: an otlfd feature tag is a word, so the
    // text says "RQD", which reads back as "RQD " (the feature list of GSUB differs in that tag only).
    {"DejaVuSans", qm::testing::kDejaVuSansPath, true, true, false, true},
    // Noto's ccmp features name one lookup twice (ccmp2: Ligature1 ChainingContext1 Ligature2
    // ChainingContext1; Arabic's: Ligature1 Ligature1). The compiler keeps a lookup once per feature
    // (a warning), which leaves the feature equal to another ccmp feature, and the two are merged: the
    // text loses the feature, the tables are the same bytes.
    {"NotoSans", qm::testing::kNotoSansPath, false},
    {"NotoSansArabic", "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", false},
    // The text's cursive runs make classes of their entry and exit glyphs (M2B_M_3, M2B_B_5, ...) that
    // the binary reader does not make, and no rule names them: the compiled set holds more classes, its
    // text lists them (a fixed point from then on), and the set compiled from that text holds them where
    // the text declares them, before the lookups (the same content in another class order). The text does not
    // carry the numbering of the
    // font's mark glyph sets: the compiled set numbers them by first use, the import as GDEF listed
    // them (the mark attachment class joining them at the end), so the tables are compared with the
    // sets renumbered to the original's.
    {"GentiumPlus", "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf", false, false},
};

class OTLFDRoundTrip : public ::testing::TestWithParam<TOTLFDRoundTripCase> {};

TEST_P(OTLFDRoundTrip, OurTextCompilesToASetThatWritesTheSameTextAndTables) {
    const TOTLFDRoundTripCase& c = GetParam();
    const std::string path = c.Path;
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is missing";
    }
    // The import's tables, from a font of its own (the exporter takes the importer's tables).
    std::vector<uint8_t> original;
    {
        TFontContainer font;
        TOpenTypeImporter importer(&font);
        importer.ImportFromFile(Utf8ToUtf16(path));
        original = Exported(importer, font);
    }

    TFontContainer font;
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(path));
    const std::string t1 = Text(TOTLFDDecompiler(font.FeatureSet(), u"", u"").DecompileAll());
    std::vector<std::string> errors;
    TOTLFDFront front(font, errors);
    std::unique_ptr<TOpenTypeFeatureSet> b = front.CompileSet(Utf8ToUtf16(t1));
    // QM_KEEP_FONTS names a folder for a look at the texts of a failing font.
    const char* keep = std::getenv("QM_KEEP_FONTS");
    const std::string stem =
        keep ? (std::filesystem::path(keep) / std::filesystem::path(path).stem()).string() : std::string();
    if (keep) {
        std::ofstream(stem + ".t1.otlfd", std::ios::binary) << t1;
    }
    ASSERT_NE(b, nullptr) << ::testing::PrintToString(errors);
    const std::string t2 = Text(TOTLFDDecompiler(b.get(), u"", u"").DecompileAll());
    if (keep) {
        std::ofstream(stem + ".t2.otlfd", std::ios::binary) << t2;
    }
    EXPECT_EQ(t2 == t1, c.SameText) << FirstDifferentLine(t1, t2);
    std::unique_ptr<TOpenTypeFeatureSet> cSet = front.CompileSet(Utf8ToUtf16(t2));
    ASSERT_NE(cSet, nullptr) << ::testing::PrintToString(errors);
    EXPECT_EQ(b->EqualContent(cSet.get()), c.SameContent)
        << "project block " << FirstDifferentBlock(*b, *cSet);
    if (!c.SameText) {
        const std::string t3 = Text(TOTLFDDecompiler(cSet.get(), u"", u"").DecompileAll());
        EXPECT_TRUE(t3 == t2) << FirstDifferentLine(t2, t3);
    }

    font.FeatureSet()->AssignQM14(b.get());
    // Each lookup of the compiled set, written alone and compiled as the lookup being edited.
    TOpenTypeFeatureSet* set = font.FeatureSet();
    set->RebuildIds();
    std::vector<TAbstractFeatureSetLookup*> lookups(set->Lookups()->begin(), set->Lookups()->end());
    int32_t kept = 0;
    for (TAbstractFeatureSetLookup* lookup : lookups) {
        const std::u16string source = TOTLFDDecompiler(set, u"", u"").DecompileLookup(lookup);
        TAbstractFeatureSetLookup* made =
            front.Front().CompileLookup(TOpenTypeCompilerType::dcOTLFD, lookup, source);
        ASSERT_NE(made, nullptr) << ::testing::PrintToString(errors) << Text(source).substr(0, 300);
        set->RebuildIds();
        const bool same = LookupStream(made) == LookupStream(lookup);
        EXPECT_TRUE(same) << Text(source).substr(0, 300);
        kept += same ? 1 : 0;
        set->DeleteLookup(made);
    }
    EXPECT_EQ(kept, static_cast<int32_t>(lookups.size()));

    const std::vector<uint8_t> written = Exported(importer, font);
    if (keep) {
        std::ofstream(stem + ".a.ttf", std::ios::binary)
            .write(reinterpret_cast<const char*>(original.data()),
                   static_cast<std::streamsize>(original.size()));
        std::ofstream(stem + ".b.ttf", std::ios::binary)
            .write(reinterpret_cast<const char*>(written.data()),
                   static_cast<std::streamsize>(written.size()));
    }
    const std::vector<uint8_t> gsub = qm::testing::FontTableBytes(original, "GSUB");
    const std::vector<uint8_t> gpos = qm::testing::FontTableBytes(original, "GPOS");
    EXPECT_FALSE(gsub.empty());
    EXPECT_FALSE(gpos.empty());
    const std::vector<uint8_t> gdef = qm::testing::FontTableBytes(original, "GDEF");
    const std::vector<uint8_t> writtenGDEF = qm::testing::FontTableBytes(written, "GDEF");
    EXPECT_EQ(WithReferenceSetNumbers(qm::testing::FontTableBytes(written, "GSUB"), writtenGDEF, gdef) ==
                  gsub,
              c.SameGSUB);
    EXPECT_EQ(WithReferenceSetNumbers(qm::testing::FontTableBytes(written, "GPOS"), writtenGDEF, gdef) ==
                  gpos,
              c.SameGPOS);
}

INSTANTIATE_TEST_SUITE_P(Fonts, OTLFDRoundTrip, ::testing::ValuesIn(kOTLFDRoundTripCases),
                         [](const ::testing::TestParamInfo<TOTLFDRoundTripCase>& aInfo) {
                             return aInfo.param.Name;
                         });

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
