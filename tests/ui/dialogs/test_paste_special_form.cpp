// The Paste Special dialog as a user meets it: it opens on the stored choice (the selected glyphs and no
// boxes the first time), the dependent boxes follow the boxes they depend on, the four answers follow
// the boxes, and OK stores the choice.

#include "ui/dialogs/paste_special_form.h"

#include "ui/shell/qt_test_application.h"

#include "document/dialog_requests.h"
#include "foundation/application_settings.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRadioButton>

#include <memory>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Drives a TPasteSpecialForm through its widgets, which are found by object name, and compares the
// four getters with the state of those widgets. Two tests initialize the fixture's own form from
// default settings and read it directly. The third goes through ShowPasteSpecialForm, where a
// timer queued beforehand works the modal dialog, and then opens a fresh form on the settings that
// OK has written.
class PasteSpecialFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt allows no widget before the application object exists, so this call comes before the
        // form is created.
        qm::testing::TestApplication();
        fForm = CreateZtForm<TPasteSpecialForm>();
    }
    template <class T> T& Control(const char* aName) {
        // The lookup goes by type and object name, so renaming a control in the form breaks these
        // tests. ASSERT can't be used here because the function returns a value; EXPECT at least
        // puts the missing name in the output.
        T* control = fForm->findChild<T*>(QString::fromLatin1(aName));
        EXPECT_NE(control, nullptr) << aName;
        return *control;
    }
    QCheckBox& Box(const char* aName) { return Control<QCheckBox>(aName); }
    // On the indicator, at the button's left: a wide button's middle may be outside its text.
    void Click(QAbstractButton& aButton) {
        QTest::mouseClick(&aButton, Qt::LeftButton, Qt::NoModifier, QPoint(6, aButton.height() / 2));
    }

    std::unique_ptr<TPasteSpecialForm> fForm;
};

TEST_F(PasteSpecialFormTest, TheFirstUseOpensOnTheSelectedGlyphsWithEveryBoxCleared) {
    fForm->Initialize(TAppSettings(), false);
    EXPECT_TRUE(Control<QRadioButton>("rbSelectedGlyphs").isChecked());
    for (QCheckBox* box : fForm->findChildren<QCheckBox*>()) {
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    }
    EXPECT_EQ(fForm->GetPasteDestination(), TPasteDestination::pdSelection);
    // With no box set the glyph option is still not empty: a clear cbAllLayers answers
    // gpActiveLayer, and a set one answers gpAllLayers in its place.
    EXPECT_EQ(fForm->GetPasteGlyphOption(), TGlyphPropertyFlags{TGlyphPropertyFlag::gpActiveLayer});
    EXPECT_TRUE(fForm->GetPasteMetricsOption().IsEmpty());
    EXPECT_EQ(fForm->GetPasteCharacterOption(), TCharacterPropertyFlag::cpfNone);
    // The dependent boxes wait for theirs.
    for (const char* name : {"cbAddNonMatching", "cbIgnoreMatching", "cbDecompose", "cbLSB", "cbAH"}) {
        EXPECT_FALSE(Box(name).isEnabled()) << name;
    }
    EXPECT_FALSE(Control<QRadioButton>("rbAddCodepoints").isEnabled());
    // isHidden() tells that this box itself was hidden. isVisible() would be false for every
    // control here, since the test has not shown the form.
    EXPECT_TRUE(Box("cbORG").isHidden());
}

TEST_F(PasteSpecialFormTest, TheAnswersFollowTheBoxesTheyDependOn) {
    fForm->Initialize(TAppSettings(), true);
    fForm->show();
    // cbLSB and cbAH start disabled and a disabled button ignores clicks, so cbMetrics has to be
    // clicked before them.
    Click(Box("cbMetrics"));
    EXPECT_TRUE(Box("cbLSB").isEnabled());
    Click(Box("cbLSB"));
    Click(Box("cbAH"));
    EXPECT_EQ(fForm->GetPasteMetricsOption(),
              (TMetricsPropertyFlags{TMetricsPropertyFlag::mpLSB, TMetricsPropertyFlag::mpAH}));
    // Metrics cleared: no metric, whatever the metric boxes show.
    Click(Box("cbMetrics"));
    EXPECT_TRUE(Box("cbLSB").isChecked());
    EXPECT_TRUE(fForm->GetPasteMetricsOption().IsEmpty());

    // cbDecompose waits for cbOutline, hence the order. cbMetrics is clear again by now, so
    // gpMetrics is absent from the expected set.
    Click(Box("cbOutline"));
    Click(Box("cbDecompose"));
    Click(Box("cbAllLayers"));
    EXPECT_EQ(fForm->GetPasteGlyphOption(),
              (TGlyphPropertyFlags{TGlyphPropertyFlag::gpAllLayers, TGlyphPropertyFlag::gpOutline,
                                   TGlyphPropertyFlag::gpOutlineDecomposed}));

    // Each of the two radios has one box that modifies it, which makes four destinations:
    // rbNewGlyphs gives pdNewGlyphs while cbIgnoreMatching is clear and
    // pdNewGlyphsAndIgnoreMatching once it is set.
    const struct {
        const char* Radio;
        const char* Box;
        bool Checked;
        TPasteDestination Destination;
    } destinations[] = {
        {"rbSameName", "cbAddNonMatching", false, TPasteDestination::pdGlyphsSameName},
        {"rbSameName", "cbAddNonMatching", true, TPasteDestination::pdGlyphsSameNameAndNonMatching},
        {"rbNewGlyphs", "cbIgnoreMatching", false, TPasteDestination::pdNewGlyphs},
        {"rbNewGlyphs", "cbIgnoreMatching", true, TPasteDestination::pdNewGlyphsAndIgnoreMatching},
    };
    for (const auto& d : destinations) {
        Click(Control<QRadioButton>(d.Radio));
        EXPECT_TRUE(Box(d.Box).isEnabled()) << d.Box;
        // The state is set, not toggled, so a row does not depend on what the row before it left
        // in the box.
        Box(d.Box).setChecked(d.Checked);
        EXPECT_EQ(fForm->GetPasteDestination(), d.Destination) << d.Radio << d.Checked;
    }

    // No codepoint radio has been clicked yet, so cpfKeep is the answer that the default settings
    // give once the box is set.
    Click(Box("cbCodepoints"));
    EXPECT_EQ(fForm->GetPasteCharacterOption(), TCharacterPropertyFlag::cpfKeep);
    Click(Control<QRadioButton>("rbOverruleCodepoints"));
    EXPECT_EQ(fForm->GetPasteCharacterOption(), TCharacterPropertyFlag::cpfOverrule);
    Click(Control<QRadioButton>("rbAddCodepoints"));
    EXPECT_EQ(fForm->GetPasteCharacterOption(), TCharacterPropertyFlag::cpfAdd);
}

TEST_F(PasteSpecialFormTest, OkStoresTheChoiceAndTheNextDialogOpensOnIt) {
    TAppSettings settings;
    TPasteSpecialRequest request;
    request.Settings = &settings;
    // ShowPasteSpecialForm does not return until the dialog closes, so the steps must be queued
    // before the call. The timer fires inside the modal loop, when the dialog is the active modal
    // widget.
    QTimer::singleShot(0, [this] {
        auto* form = dynamic_cast<TPasteSpecialForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        QTest::mouseClick(form->findChild<QRadioButton*>(QStringLiteral("rbSameName")), Qt::LeftButton);
        form->findChild<QCheckBox*>(QStringLiteral("cbAddNonMatching"))->setChecked(true);
        form->findChild<QCheckBox*>(QStringLiteral("cbGlyphName"))->setChecked(true);
        form->findChild<QCheckBox*>(QStringLiteral("cbCodepoints"))->setChecked(true);
        form->findChild<QRadioButton*>(QStringLiteral("rbAddCodepoints"))->setChecked(true);
        form->findChild<QCheckBox*>(QStringLiteral("cbMetrics"))->setChecked(true);
        form->findChild<QCheckBox*>(QStringLiteral("cbRSB"))->setChecked(true);
        form->accept();
    });
    ASSERT_EQ(ShowPasteSpecialForm(request, nullptr), mrOk);
    EXPECT_EQ(request.Destination, TPasteDestination::pdGlyphsSameNameAndNonMatching);
    // cbGlyphName and cbMetrics each add a flag here. cbCodepoints adds none; it shows only in
    // CharacterOption.
    EXPECT_EQ(request.GlyphOptions,
              (TGlyphPropertyFlags{TGlyphPropertyFlag::gpActiveLayer, TGlyphPropertyFlag::gpfName,
                                   TGlyphPropertyFlag::gpMetrics}));
    EXPECT_EQ(request.MetricsOptions, TMetricsPropertyFlags{TMetricsPropertyFlag::mpRSB});
    EXPECT_EQ(request.CharacterOption, TCharacterPropertyFlag::cpfAdd);
    // The settings keep plain numbers instead of the enum values: here 2 stands for rbSameName
    // together with cbAddNonMatching.
    EXPECT_EQ(settings.PasteSpecialDestination, 2);
    EXPECT_TRUE(settings.PasteSpecialGlyphName);
    EXPECT_TRUE(settings.PasteSpecialCodepoints);
    EXPECT_EQ(settings.PasteSpecialCodepointsOption, 2);
    EXPECT_EQ(settings.PasteSpecialMetricsOption, 2);

    // A new form shares nothing with the closed one but the settings, so equal answers show that
    // the stored numbers are read back as the choices they were written for.
    auto again = CreateZtForm<TPasteSpecialForm>();
    again->Initialize(settings, false);
    EXPECT_TRUE(again->findChild<QRadioButton*>(QStringLiteral("rbSameName"))->isChecked());
    EXPECT_EQ(again->GetPasteDestination(), TPasteDestination::pdGlyphsSameNameAndNonMatching);
    EXPECT_EQ(again->GetPasteCharacterOption(), TCharacterPropertyFlag::cpfAdd);
    EXPECT_EQ(again->GetPasteMetricsOption(), TMetricsPropertyFlags{TMetricsPropertyFlag::mpRSB});

    // Cancel stores nothing.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    // Closing the window counts as a cancel. A separate settings object keeps this run apart from
    // the choice stored above.
    TAppSettings untouched;
    request.Settings = &untouched;
    EXPECT_EQ(ShowPasteSpecialForm(request, nullptr), mrCancel);
    EXPECT_EQ(untouched.PasteSpecialDestination, 0);
}

} // namespace
} // namespace QM_UNITY_ID
