#pragma once
// What the export tests share: small source fonts (a static one and a variable one with two masters),
// an exporter that writes the tables of a font file as they stand, a folder of fake programs put first
// on PATH (an autohinter, xdg-open), and the table tags of a written font.

#include "fontcontainer/font_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/table_base.h"
#include "fontio/sfnt_exporter.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/font_table_list.h"
#include "support/temp_folder.h"
#include "support/whole_file.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace qm::fontexport_test {

inline constexpr char kOghamPath[] = "/usr/share/fonts/truetype/noto/NotoSansOgham-Regular.ttf";
inline constexpr char kDejaVuPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline std::string U8(std::u16string_view aText) {
    return Utf16ToUtf8(aText);
}
inline std::u16string U16(const std::filesystem::path& aPath) {
    return Utf8ToUtf16(aPath.string());
}

inline uint32_t U32(const std::string& b, size_t at) {
    const auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])); };
    return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
}

// The tables of an sfnt font: tag and data.
inline std::vector<std::pair<std::string, std::string>> SfntTables(const std::string& aFont) {
    std::vector<std::pair<std::string, std::string>> tables;
    if (aFont.size() < 12) {
        return tables;
    }
    const size_t count = (static_cast<uint8_t>(aFont[4]) << 8) | static_cast<uint8_t>(aFont[5]);
    for (size_t i = 0; i < count && 12 + 16 * i + 16 <= aFont.size(); ++i) {
        const size_t at = 12 + 16 * i;
        const uint32_t offset = U32(aFont, at + 8);
        const uint32_t length = U32(aFont, at + 12);
        if (offset + static_cast<uint64_t>(length) <= aFont.size()) {
            tables.emplace_back(aFont.substr(at, 4), aFont.substr(offset, length));
        }
    }
    return tables;
}

inline std::set<std::string> SfntTags(const std::string& aFont) {
    std::set<std::string> tags;
    for (const auto& table : SfntTables(aFont)) {
        tags.insert(table.first);
    }
    return tags;
}

// Writes the tables of a font file as they stand, in place of the tables built from the working copy.
class TFileTablesExporter : public TOpenTypeExporter {
public:
    TFileTablesExporter(TFontContainer& aFont, TAbstractTTFExportOptions& aOptions, const char* aFontFile)
        : TOpenTypeExporter(&aFont, &aOptions, aFont.FontMasters()->DefaultMaster()),
          fTables(SfntTables(qm::testing::ReadWholeFile(aFontFile))) {
        SetTableOrderFolder(u"");
    }

    // The table building raises FontException.
    bool Fail = false;

protected:
    void BuildFontTables() override {
        if (Fail) {
            throw FontException(u"The tables cannot be built");
        }
        for (const auto& [tag, data] : fTables) {
            auto table = std::make_unique<TStreamTable>(TTag::FromBytes(tag.c_str()));
            TBytesStream bytes(std::vector<uint8_t>(data.begin(), data.end()));
            table->CopyFrom(bytes, 0);
            FontTables().Add(std::move(table));
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> fTables;
};

// A static font: .notdef and space, no "o", family aFamily, style "Regular".
inline std::unique_ptr<TFontContainer> StaticFont(const std::u16string& aFamily = u"My Font") {
    auto font = std::make_unique<TFontContainer>();
    font->Init(false, 0);
    font->GlobalMetrics()->FontName().SetDefaultName(aFamily);
    return font;
}

// A variable font of one weight axis (300 .. 400 .. 700) with the masters "Light Master" at its default
// and "Black Master" at 700, and the named instances "Semi Bold" at the default (included) and "Bold" at
// 700 (not included), Bold first.
inline std::unique_ptr<TFontContainer> VariableFont(const std::u16string& aFamily = u"My Font") {
    auto font = StaticFont(aFamily);
    TVariationAxis* axis = font->AddVariationAxis(-1, false);
    axis->InitByTag(TTag::FromBytes("wght"));
    axis->minValue = 300;
    axis->defaultValue = 400;
    axis->maxValue = 700;
    font->VariationAxes()->RebuildIds();
    TFontMaster* light = font->FontMasters()->DefaultMaster();
    if (light == nullptr) {
        light = font->FontMasters()->AddDefault();
    }
    light->SetName(u"Light Master");
    TFontMaster* black = font->FontMasters()->AddMaster(TVarTuple{1.0});
    black->SetName(u"Black Master");
    TVarInstances& instances = *font->VarInstances();
    while (instances.Count() > 0) {
        instances.DeleteInstance(0);
    }
    TVarInstance* bold = instances.AddInstance();
    bold->fCoordinates.Assign(TVarCoordinates{700});
    bold->fStyleName.SetDefaultName(u"Bold");
    bold->fInclude = false;
    TVarInstance* semiBold = instances.AddInstance();
    semiBold->fCoordinates.Assign(light->Coordinates() != nullptr ? *light->Coordinates()
                                                                  : TVarCoordinates{400});
    semiBold->fStyleName.SetDefaultName(u"Semi Bold");
    semiBold->fInclude = true;
    return font;
}

// A fresh QM_HOME and a folder "bin" first on PATH for fake programs.
class TFakeProgramsTest : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        const char* path = std::getenv("PATH");
        fOldPath = path != nullptr ? path : "";
        std::filesystem::create_directories(fRoot / "bin");
        std::filesystem::create_directories(fRoot / "out");
        ::setenv("PATH", ((fRoot / "bin").string() + ":" + fOldPath).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", fOldPath.c_str(), 1);
        TTempHomeFolderTest::TearDown();
    }

    // A program on PATH that notes its arguments, one a line, in "<name>.args", then runs aBody; the
    // last two arguments are in $in and $out.
    void FakeProgram(const std::string& aName, const std::string& aBody) {
        const std::filesystem::path path = fRoot / "bin" / aName;
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                            << (fRoot / (aName + ".args")).string() << "'\n"
                            << "for a in \"$@\"; do in=$out; out=$a; done\n"
                            << aBody << "\n";
        ::chmod(path.c_str(), 0755);
    }
    std::vector<std::string> Arguments(const std::string& aName) {
        std::ifstream in(fRoot / (aName + ".args"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    bool Ran(const std::string& aName) { return std::filesystem::exists(fRoot / (aName + ".args")); }

    std::filesystem::path Out() const { return fRoot / "out"; }

    std::string fOldPath;
};

} // namespace qm::fontexport_test
