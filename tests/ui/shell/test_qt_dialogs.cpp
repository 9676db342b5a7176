// The forms the core opens by class name: a registered form is shown with the request and answers for
// it, a class without a form answers as headless runs do, and a registration for a test's lifetime
// puts back the one before it.

#include "ui/shell/qt_dialogs.h"

#include "ui/shell/qt_platform_hooks.h"
#include "ui/shell/qt_test_application.h"

#include "platform/dialog_hooks.h"

#include <gtest/gtest.h>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

struct TNameRequest : TDialogRequest {
    std::u16string Name;
};

TEST(QtDialogs, ReachTheFormRegisteredForTheClass) {
    qm::testing::TestApplication();
    InstallQtPlatformHooks();
    TNameRequest request;
    request.Name = u"A";
    EXPECT_FALSE(IsQtDialogRegistered(u"TGlyphNameForm"));
    EXPECT_EQ(ShowDialog(u"TGlyphNameForm", request), mrCancel);
    EXPECT_EQ(request.Name, u"A");
    {
        const TQtDialogRegistration form(u"TGlyphNameForm", [](TDialogRequest& r, QWidget*) {
            dynamic_cast<TNameRequest&>(r).Name += u"dieresis";
            return mrOk;
        });
        EXPECT_TRUE(IsQtDialogRegistered(u"TGlyphNameForm"));
        EXPECT_EQ(ShowDialog(u"TGlyphNameForm", request), mrOk);
        EXPECT_EQ(request.Name, u"Adieresis");
        {
            const TQtDialogRegistration other(u"TGlyphNameForm",
                                              [](TDialogRequest&, QWidget*) { return mrAbort; });
            EXPECT_EQ(ShowDialog(u"TGlyphNameForm", request), mrAbort);
        }
        EXPECT_EQ(ShowDialog(u"TGlyphNameForm", request), mrOk);
        EXPECT_EQ(ShowDialog(u"TOtherForm", request), mrCancel);
    }
    EXPECT_FALSE(IsQtDialogRegistered(u"TGlyphNameForm"));
    EXPECT_EQ(ShowDialog(u"TGlyphNameForm", request), mrCancel);
    RemoveQtPlatformHooks();
}

} // namespace
} // namespace QM_UNITY_ID
