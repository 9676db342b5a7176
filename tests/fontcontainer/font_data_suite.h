#pragma once
// A test suite that runs with the program's own Unicode and glyph-name data (resources/data of the
// source tree) loaded, as the editor has it after start-up; the data goes again after the suite.

#include "fontdata/unicode/global_font_data.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qm::testing {

class FontDataSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::u16string folder = Utf8ToUtf16(QM_TEST_DATA) + u"/../../resources/data";
        fModule = std::make_unique<TdmGlobalNon>(std::vector<std::u16string>{folder});
        fModule->InitFontData();
    }
    static void TearDownTestSuite() { fModule.reset(); }

    static inline std::unique_ptr<TdmGlobalNon> fModule;
};

} // namespace qm::testing
