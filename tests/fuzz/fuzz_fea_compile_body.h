// One fuzz input through the feature-file compiler, against a small font of letters, small caps, a
// ligature, a hyphenated name, "uni" names and marks.
//
// Input: UTF-8 text, cut at NUL bytes. The first part is the main source; parts 2 to 4 become the files
// "1.fea" to "3.fea" of the main source's folder (a private temporary folder), so that include
// statements reach text of the input (and everything else they can name, which they only read).
//
// A compile ends normally, succeeded with a feature set or failed without one; every message with a
// position names line and column 1 or more. A finding is any exception, a crash or hang, or a broken
// rule above.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/fea/fea_compiler.h"
#include "layout/model/feature_set.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm::fuzz {

namespace fea_compile {

// A private folder made for the process and removed with it; without one, the temporary folder itself
// (never removed).
struct TFolder {
    std::filesystem::path fPath;
    bool fMade = false;
    TFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm_fuzz_fea_XXXXXX").string();
        fMade = ::mkdtemp(pattern.data()) != nullptr;
        fPath = fMade ? std::filesystem::path(pattern) : std::filesystem::temp_directory_path();
    }
    ~TFolder() {
        if (fMade) {
            std::error_code ec;
            std::filesystem::remove_all(fPath, ec);
        }
    }
};

inline const std::filesystem::path& Folder() {
    static const TFolder folder;
    return folder.fPath;
}

inline std::string Judge(std::string_view aInput) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = aInput.find('\0', start);
        parts.push_back(
            aInput.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos || parts.size() == 4) {
            break;
        }
        start = end + 1;
    }
    for (size_t i = 1; i < 4; ++i) {
        std::ofstream file(Folder() / (std::to_string(i) + ".fea"), std::ios::binary | std::ios::trunc);
        if (i < parts.size()) {
            file << parts[i];
        }
    }
    TFontContainer font;
    for (const char* name : {".notdef", "a", "b", "c", "a.sc", "b.sc", "c.sc", "f_i", "x", "y", "x-y",
                             "uni0041", "uni0042", "acutecomb", "gravecomb", ".null", "1x"}) {
        font.AddGlyph()->fName = Utf8ToUtf16(name);
    }
    font.FontMasters()->AddDefault();
    TFEACompiler compiler(font.FeatureSet());
    compiler.fFEAPath = Utf8ToUtf16((Folder() / "main.fea").string());
    compiler.fFontContainer = &font;
    compiler.fApplyTableEdits = false;
    std::string problem;
    compiler.Output()->SetOnMessage([&](TCompilerMessageLevel, const std::u16string&, int32_t aLine,
                                        int32_t aCol, const std::u16string&) {
        if ((aLine != 0 || aCol != 0) && (aLine < 1 || aCol < 1) && problem.empty()) {
            problem = "a message at " + std::to_string(aLine) + ":" + std::to_string(aCol);
        }
    });
    std::unique_ptr<TOpenTypeFeatureSet> result;
    compiler.CompileFeatureSet(Utf8ToUtf16(parts[0]), result);
    if (!problem.empty()) {
        return problem;
    }
    const TCompileStatus status = compiler.Status();
    if (status != TCompileStatus::csSucceeded && status != TCompileStatus::csFailed) {
        return "the compile ended neither succeeded nor failed";
    }
    if ((status == TCompileStatus::csSucceeded) != (result != nullptr)) {
        return "the feature set does not match the status";
    }
    return {};
}

} // namespace fea_compile

inline std::string FuzzFEACompileInput(const uint8_t* data, size_t size) {
    try {
        return fea_compile::Judge(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
