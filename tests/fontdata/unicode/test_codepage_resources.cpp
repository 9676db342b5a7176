// The code-page tables of the global font-data module: one resource group, reachable through
// GlobalCodePageResources for exactly as long as the module lives.
#include "fontdata/unicode/global_font_data.h"
#include "foundation/inline_resource_group.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qm;

TEST(CodePageResources, GlobalFollowsTheModuleAndStartsEmpty) {
    ASSERT_EQ(GlobalCodePageResources, nullptr);
    auto module = std::make_unique<TdmGlobalNon>(std::vector<std::u16string>{});
    ASSERT_EQ(GlobalCodePageResources, &module->ztcrgiCodepages());
    EXPECT_EQ(GlobalCodePageResources->Resource().MemoryStream().Size(), 0);
    TMemoryStream table;
    try {
        GlobalCodePageResources->SaveResourceToStream(u"1252.dat", table);
        FAIL() << "an empty group has no entries";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Resource 1252.dat not found.");
    }
    module.reset();
    EXPECT_EQ(GlobalCodePageResources, nullptr);
}
