// The main window's document tab strip as the glyph windows use it: a docked panel gets its tab at a
// given position (clamped to the strip), the tab's data is the panel, and a glyph window opens right after
// its font's tab.

#include "app/main_form.h"

#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"

#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "foundation/application_settings.h"
#include "ui/glyphedit/glyph_window.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtWidgets/QTabBar>

#include <memory>
#include <string>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::unique_ptr<TTrueTypeFontManager> MakeFont(const std::u16string& aFileName) {
    auto manager = std::make_unique<TTrueTypeFontManager>();
    TFontContainer& font = *manager->FontContainer();
    font.Init(false, 0);
    while (font.Count() < 3) {
        font.AddGlyph();
    }
    for (int32_t i = 0; i < font.Count(); ++i) {
        font.Items(i)->SetName(std::u16string(1, char16_t(u'a' + i)));
    }
    manager->SelectedLayerInstance()->SetLayer(font.FontMasters()->DefaultMaster());
    manager->SetFilename(aFileName);
    manager->Project()->SetState(TQMProjectState::psProjectFromFont);
    return manager;
}

QStringList TabTexts(const QTabBar& aTabs) {
    QStringList texts;
    for (int i = 0; i < aTabs.count(); ++i) {
        texts << aTabs.tabText(i);
    }
    return texts;
}

class MainWindowTabs : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        qm::testing::TTempHomeFolderTest::SetUp();
        qm::testing::TestApplication();
        fSettings.FactoryDefaults = true;
        fForm = CreateZtForm<TMainFormQuillmoor>(fSettings);
        fForm->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        fForm.reset();
        qm::testing::TTempHomeFolderTest::TearDown();
    }

    TAppSettings fSettings;
    std::unique_ptr<TMainFormQuillmoor> fForm;
};

TEST_F(MainWindowTabs, DockedPanelsTakeTheirTabAtThePositionAsked) {
    TDockPanelFont* first = fForm->AddFontPanel(MakeFont(u"/fonts/A.ttf"), false);
    fForm->AddFontPanel(MakeFont(u"/fonts/B.ttf"), false);
    QTabBar& tabs = *fForm->DocumentTabs();
    const QString a = tabs.tabText(0);
    const QString b = tabs.tabText(1);

    // A glyph window opens right after its font's tab.
    TDockPanelGlyph* glyph = fForm->OpenGlyphWindow(first->FrameFont(), 1);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(TabTexts(tabs), (QStringList{a, QStringLiteral("b - A.ttf"), b}));
    EXPECT_EQ(tabs.tabData(1).value<QWidget*>(), glyph);

    // Positions in the strip, before the first and beyond the last.
    struct TCase {
        int32_t Position;
        const char* Caption;
        int32_t Tab;
    };
    for (const TCase& c : {TCase{1, "right of A", 1}, TCase{-4, "first", 0}, TCase{99, "last", 5}}) {
        auto* page = new QWidget;
        fForm->DockAsTabbedDoc(page);
        EXPECT_EQ(page->parentWidget() != nullptr, true);
        EXPECT_EQ(fForm->InsertDocumentTab(c.Position, page, QString::fromLatin1(c.Caption)), c.Tab);
        EXPECT_EQ(tabs.tabData(c.Tab).value<QWidget*>(), page);
    }
    EXPECT_EQ(TabTexts(tabs), (QStringList{QStringLiteral("first"), a, QStringLiteral("right of A"),
                                           QStringLiteral("b - A.ttf"), b, QStringLiteral("last")}));
    EXPECT_TRUE(tabs.updatesEnabled());

    // Docking a panel twice keeps one page of it.
    auto* page = tabs.tabData(5).value<QWidget*>();
    QWidget* area = page->parentWidget();
    const int pages = area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size();
    fForm->DockAsTabbedDoc(page);
    EXPECT_EQ(area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), pages);
}

} // namespace
} // namespace QM_UNITY_ID
