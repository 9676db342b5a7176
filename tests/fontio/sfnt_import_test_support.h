#pragma once
// Imports the small fonts of tests/data/gen/sfnt_import (made by make_sfnt_import_fixtures.py) and the
// installed fonts, and reads back the warnings an import gave.

#include "fontcontainer/font_container.h"
#include "fontdata/streams/warning_collector.h"
#include "fontio/sfnt_importer.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm::fontio_test {

inline std::string SfntFixturePath(const std::string& aName) {
    std::string path = QM_TEST_DATA;
    path.append("/gen/sfnt_import/");
    path.append(aName);
    return path;
}

// A font container and the importer that filled it.
struct TImportedFont {
    std::unique_ptr<TFontContainer> Font = std::make_unique<TFontContainer>();
    std::unique_ptr<TOpenTypeImporter> Importer = std::make_unique<TOpenTypeImporter>(Font.get());
};

inline std::unique_ptr<TMemoryStream> FileStream(const std::string& aPath) {
    auto stream = std::make_unique<TMemoryStream>();
    stream->LoadFromFile(Utf8ToUtf16(aPath));
    stream->SetPosition(0);
    return stream;
}

// Imports the file; aSetup may set the importer's options first.
template <class TSetup>
std::unique_ptr<TImportedFont> ImportFile(const std::string& aPath, TImportContext aContext, TSetup aSetup) {
    auto imported = std::make_unique<TImportedFont>();
    aSetup(*imported->Importer);
    auto stream = FileStream(aPath);
    imported->Importer->ImportFromStream(*stream, aContext);
    return imported;
}

inline std::unique_ptr<TImportedFont> ImportFile(const std::string& aPath,
                                                 TImportContext aContext = TImportContext::Normal) {
    return ImportFile(aPath, aContext, [](TOpenTypeImporter&) {});
}

inline std::vector<std::string> ImportWarnings() {
    const TStringList warnings = TWarningCollector::Warnings();
    std::vector<std::string> lines;
    for (int32_t i = 0; i < warnings.Count(); ++i) {
        lines.push_back(Utf16ToUtf8(warnings[i]));
    }
    return lines;
}

inline int CountOf(const std::vector<std::string>& aLines, const std::string& aLine) {
    int n = 0;
    for (const std::string& line : aLines) {
        n += line == aLine ? 1 : 0;
    }
    return n;
}

} // namespace qm::fontio_test
