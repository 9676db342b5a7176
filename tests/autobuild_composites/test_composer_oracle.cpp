// The composer on real fonts: every glyph with a recipe that the font has as a composite is rebuilt in
// one run (existing anchors overridden), the font written again, and fontTools compares the components
// with the font's own: the same base glyph, and the marks' ink box centred and spaced as the font's
// designer placed them (within a few hundredths of an em for most glyphs; fonts place marks by hand).
// The font written passes ots-sanitize.

#include "autobuild/composites/glyph_composer.h"
#include "autobuild/composites/glyph_composer_manager.h"

#include "autobuild/composites/common_composites.h"
#include "composer_test_font.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/records/font_data_types.h"
#include "fontio/sfnt_import_test_support.h"
#include "rtl/strings.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

const std::filesystem::path kJudge =
    std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "composite_marks_judge.py";

double Quantile(std::vector<double> aValues, double aFraction) {
    if (aValues.empty()) {
        return 0;
    }
    std::sort(aValues.begin(), aValues.end());
    const size_t index = static_cast<size_t>(std::ceil(aFraction * static_cast<double>(aValues.size()))) - 1;
    return aValues[std::min(index, aValues.size() - 1)];
}

class ComposerOracle : public ::testing::Test {
protected:
    ComposerOracle() {
        std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "composer_oracle_XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    ~ComposerOracle() override {
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }

    // Rebuilds the font's composites and returns the judge's lines.
    void RebuildAndJudge(const std::string& aSource, int32_t& aRequested, std::vector<std::string>& aLines) {
        auto imported = fontio_test::ImportFile(aSource);
        TFontContainer& font = *imported->Font;
        // The anchors stand on the master's x-height and cap height; an OS/2 table of version 1
        // (DejaVuSans) has neither, and the import's stand-ins are not the letters' heights. The test
        // takes them from "x" and "H", as the designer drew them.
        TFontMaster* master = font.FontMasters()->DefaultMaster();
        TGlyphContainer* x = nullptr;
        TGlyphContainer* h = nullptr;
        ASSERT_TRUE(font.GlyphByName(u"x", x) && font.GlyphByName(u"H", h));
        master->Metrics()->f_xhgt = RoundToInt(x->MainOutline()->BoundingBoxInk().Bottom);
        master->Metrics()->f_cpht = RoundToInt(h->MainOutline()->BoundingBoxInk().Bottom);
        TSelectedGlyphList request;
        std::string requests;
        for (int32_t i = 0; i < font.Count(); ++i) {
            TGlyphContainer* glyph = font.Items(i);
            if (glyph->MainOutline() == nullptr || !glyph->MainOutline()->HasComposites()) {
                continue;
            }
            TGlyphComposer composer(&font, -1);
            composer.ComposeByGlyph(i);
            if (composer.CommonComposite() == nullptr) {
                continue;
            }
            TGlyphContainer* base = nullptr;
            const int32_t baseCodePoint = composer.CommonComposite()->Get(0)->FirstCodePoint();
            const bool hasBase = baseCodePoint >= 0 && font.GlyphByCodepoint(baseCodePoint, base);
            request.fIntegerList.Add(i);
            requests += std::to_string(i) + " " + std::to_string(hasBase ? base->GlyphIndex() : -1) + " " +
                        Utf16ToUtf8(glyph->Name()) + "\n";
        }
        aRequested = request.Count();
        font.BeginUpdate();
        TGlyphComposerManager manager(&font);
        manager.ProcessGlyphs(request, true);
        font.EndUpdate(true);
        const std::vector<uint8_t> bytes = qm::testing::ExportImportedFont(*imported->Importer, font);
        const std::filesystem::path ours = fDir / "ours.ttf";
        std::ofstream(ours, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(fDir / "requests.txt") << requests;
        const std::filesystem::path log = fDir / "ots.txt";
        const std::string ots = "ots-sanitize " + testing::ShellQuotedOracleWord(ours.string()) + " " +
                                testing::ShellQuotedOracleWord((fDir / "ots_out.ttf").string()) + " > " +
                                testing::ShellQuotedOracleWord(log.string()) + " 2>&1";
        EXPECT_EQ(std::system(ots.c_str()), 0) << testing::ReadOracleFile(log);
        aLines = testing::OracleOutputLines(
            testing::RunPythonFile(kJudge, {aSource, ours.string(), (fDir / "requests.txt").string()}));
    }

    // Judges the lines: the base glyph kept wherever the font uses the recipe's base, and, over the
    // glyphs made of the same marks as the font's own, the marks' centre and gap within the limits for
    // the median and the 90th percentile (the figures with the other glyphs too are printed). Glyphs
    // beyond 0.06 em are printed with the reason.
    void Expect(const std::vector<std::string>& aLines, int32_t aRequested, const std::string& aFont,
                int32_t aMostOtherBases, int32_t aMostOtherMarks) {
        EXPECT_EQ(static_cast<int32_t>(aLines.size()), aRequested);
        std::vector<double> dxs;
        std::vector<double> dys;
        std::vector<double> allDx;
        std::vector<double> allDy;
        int32_t baseChecked = 0;
        int32_t otherBases = 0;
        int32_t otherMarks = 0;
        for (const std::string& line : aLines) {
            std::istringstream in(line);
            std::string name;
            std::string same;
            std::string dxText;
            std::string dyText;
            std::string components;
            in >> name >> same >> dxText >> dyText >> components;
            baseChecked += same == "1" ? 1 : 0;
            if (same == "0") {
                ++otherBases;
                std::cout << aFont
                          << " precomposed base (the font puts the plain letter under its own stacked "
                          << "mark or under both marks): " << line << '\n';
                continue;
            }
            const double dx = std::strtod(dxText.c_str(), nullptr);
            const double dy = std::strtod(dyText.c_str(), nullptr);
            if (std::isnan(dx) || std::isnan(dy)) {
                continue;
            }
            allDx.push_back(std::abs(dx));
            allDy.push_back(std::abs(dy));
            if (!SameMarks(components)) {
                ++otherMarks;
                if (std::abs(dx) > 0.06 || std::abs(dy) > 0.06) {
                    std::cout << aFont
                              << " other mark glyphs (the font composes with glyphs of its own, such "
                              << "as spacing accents, drawn elsewhere than its combining marks): " << line
                              << '\n';
                }
                continue;
            }
            dxs.push_back(std::abs(dx));
            dys.push_back(std::abs(dy));
            if (std::abs(dx) > 0.06 || std::abs(dy) > 0.06) {
                std::cout << aFont << " beyond 0.06 em (placed by hand): " << line << '\n';
            }
        }
        const double medianX = Quantile(dxs, 0.5);
        const double medianY = Quantile(dys, 0.5);
        const double p90X = Quantile(dxs, 0.9);
        const double p90Y = Quantile(dys, 0.9);
        std::cout << aFont << ": " << aRequested << " composites, " << baseChecked << " bases checked, "
                  << otherBases << " precomposed bases, " << otherMarks << " with other mark glyphs, "
                  << dxs.size() << " measured; centre dx median " << medianX << " p90 " << p90X
                  << " em; gap dy median " << medianY << " p90 " << p90Y
                  << " em; with other mark glyphs too: dx " << Quantile(allDx, 0.5) << " / "
                  << Quantile(allDx, 0.9) << ", dy " << Quantile(allDy, 0.5) << " / " << Quantile(allDy, 0.9)
                  << " em\n";
        EXPECT_LE(otherBases, aMostOtherBases);
        EXPECT_LE(otherMarks, aMostOtherMarks);
        EXPECT_GT(baseChecked, aRequested / 2);
        EXPECT_GE(dxs.size(), 100u);
        EXPECT_LE(medianX, 0.02);
        EXPECT_LE(medianY, 0.02);
        EXPECT_LE(p90X, 0.06);
        EXPECT_LE(p90Y, 0.06);
    }

    // "ours|theirs" component ids, base first: both have the same marks (in any order).
    static bool SameMarks(const std::string& aComponents) {
        const size_t bar = aComponents.find('|');
        auto marks = [](std::string aList) {
            std::vector<std::string> ids;
            std::istringstream in(aList);
            std::string id;
            while (std::getline(in, id, ',')) {
                ids.push_back(id);
            }
            if (!ids.empty()) {
                ids.erase(ids.begin());
            }
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        return bar != std::string::npos &&
               marks(aComponents.substr(0, bar)) == marks(aComponents.substr(bar + 1));
    }

    std::filesystem::path fDir;
    layout_test::TShapingUnicodeScope fUnicode;
    composer_test::TGlyphNamesScope fNames;
};

TEST_F(ComposerOracle, DejaVuSansMarksSitWhereTheFontPutsThem) {
    const std::string source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(std::filesystem::exists(source)) << source;
    int32_t requested = 0;
    std::vector<std::string> lines;
    RebuildAndJudge(source, requested, lines);
    EXPECT_GT(requested, 300);
    Expect(lines, requested, "DejaVuSans", 70, 360);
}

TEST_F(ComposerOracle, NotoSansMarksSitWhereTheFontPutsThem) {
    const std::string source = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
    ASSERT_TRUE(std::filesystem::exists(source)) << source;
    int32_t requested = 0;
    std::vector<std::string> lines;
    RebuildAndJudge(source, requested, lines);
    EXPECT_GT(requested, 300);
    Expect(lines, requested, "NotoSans-Regular", 25, 400);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
