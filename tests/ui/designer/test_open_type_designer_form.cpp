// The OpenType designer window, offscreen, opened by the font manager on DejaVu Sans as the user opens it:
// the pair page and caption for a pair lookup, the zoom box, the close question, Apply with its undo
// group, the font written afterwards judged by fontTools and ots-sanitize, undo back to the font's own
// layout; the modal tools' bracket that leaves no freed subtable under edit; the exported source in the
// language of its extension; a dropped file opened in the code editor. On DejaVu Sans, Noto Sans Arabic
// and Gentium Plus: the exported feature file, built by feaLib into the font in place of its own layout,
// and the otlfd export, imported again through the code editor and applied, shape a table of strings
// as the font does (hb-shape).

#include "ui/designer/open_type_designer_form.h"

#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "platform/dialog_hooks.h"
#include "platform/shell_services.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "ui/designer/codeeditor/code_editor_form.h"
#include "ui/designer/designer_preview.h"
#include "ui/designer/designer_window_fixture.h"
#include "ui/designer/features_frame.h"
#include "ui/designer/featuresettree/feature_tree.h"
#include "ui/designer/list_managers.h"
#include "ui/designer/proof/proof_preview.h"
#include "ui/dialogs/wide_warning_form.h"
#include "ui/shell/qt_test_application.h"
#include "ui/shell/qt_text.h"

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFeatureRecords = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
for tag in ("GSUB", "GPOS"):
    if tag in font and font[tag].table.FeatureList:
        print(tag, " ".join(sorted({r.FeatureTag for r in font[tag].table.FeatureList.FeatureRecord})))
)PY";

using designer_test::OnWindow;
using designer_test::ShownWindow;

class OpenTypeDesigner : public testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        testing::TestApplication();
        if (!TMainThreadQueue::HasMainThread()) {
            TMainThreadQueue::InitMainThread();
        }
        fManager.SetAppSettings(&fSettings);
        ASSERT_TRUE(fManager.LoadFontFromFileEx(Utf8ToUtf16(FontPath())).Succeeded());
        SetShowMessageDialogHook([this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(aText);
            return fAnswer;
        });
    }
    void TearDown() override {
        SetShowMessageDialogHook({});
        TTempHomeFolderTest::TearDown();
    }
    virtual const char* FontPath() const { return testing::kDejaVuSansPath; }
    TFontContainer* Font() { return fManager.FontContainer(); }

    // The designer as the font manager opens it; aScenario runs while it is shown.
    void RunDesigner(const std::function<void(TOpenTypeDesignerForm&)>& aScenario) {
        designer_test::RunDesigner(fManager, aScenario);
    }

    static TAbstractFeatureSetLookup* FirstLookupOfKind(TOpenTypeFeatureSet* aSet, uint8_t aKind) {
        for (int32_t i = 0; i < aSet->Lookups()->Count(); ++i) {
            TAbstractFeatureSetLookup* lookup = aSet->Lookups()->Items(i);
            if (lookup->GetLookupType() == aKind && lookup->SubTables().Count() > 0) {
                return lookup;
            }
        }
        return nullptr;
    }

    // A feature whose tag no other feature of the set has.
    static TOpenTypeFeature* FeatureWithUniqueTag(TOpenTypeFeatureSet* aSet) {
        TOpenTypeFeatureList* features = aSet->Features();
        for (int32_t i = 0; i < features->Count(); ++i) {
            int32_t same = 0;
            for (int32_t j = 0; j < features->Count(); ++j) {
                same += features->Items(j)->Tag().Signature == features->Items(i)->Tag().Signature ? 1 : 0;
            }
            if (same == 1) {
                return features->Items(i);
            }
        }
        return nullptr;
    }

    fs::path ExportFont(const char* aName) {
        const fs::path written = fRoot / aName;
        const std::vector<uint8_t> bytes = testing::ExportFontAsSaved(*Font());
        std::ofstream(written, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return written;
    }

    static bool OtsPasses(const fs::path& aFont) {
        return std::system(("ots-sanitize '" + aFont.string() + "' > /dev/null 2>&1").c_str()) == 0;
    }

    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    std::vector<std::u16string> fMessages;
    TModalResult fAnswer = mrYes;
};

TEST_F(OpenTypeDesigner, PairPageZoomCloseQuestionApplyAndUndo) {
    TOpenTypeFeatureSet original(Font());
    original.AssignQM14(Font()->FeatureSet());
    std::string deletedTag;
    bool closeAsked = false;
    bool askedOnCancel = false;
    int result = -1;
    RunDesigner([&](TOpenTypeDesignerForm& aForm) {
        // A pair lookup: the pair page, the caption naming it and its kind.
        TAbstractFeatureSetLookup* pair = FirstLookupOfKind(aForm.FeatureSet(), 2);
        ASSERT_NE(pair, nullptr);
        aForm.FeaturesFrame1->Tree().SetActiveLookupInLookupsCategory(pair);
        EXPECT_EQ(aForm.ActiveLookup(), pair);
        EXPECT_EQ(aForm.pcMain->currentIndex(), kMainPageDesign);
        EXPECT_EQ(aForm.pcEditor->currentIndex(), kEditorPagePair);
        EXPECT_EQ(aForm.pnlVisual->parentWidget(), aForm.tsPair);
        EXPECT_EQ(aForm.ActiveLookupSub(), pair->SubTables().Items(0));
        EXPECT_EQ(FromQString(aForm.windowTitle()), u"OpenType Designer - " + fManager.Project()->Name() +
                                                        u" : " + pair->Name() + u" (PairAdjustment)");

        // "250%" and Enter.
        QLineEdit* zoom = aForm.edZoomFactor->lineEdit();
        zoom->setText(QStringLiteral("250%"));
        QTest::keyClick(zoom, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(aForm.ZoomFactor(), 2.5);
        EXPECT_EQ(aForm.edZoomFactor->currentText(), QStringLiteral("250.00%"));
        zoom->setText(QStringLiteral("-3"));
        QTest::keyClick(zoom, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(aForm.ZoomFactor(), 2.5);
        EXPECT_EQ(aForm.edZoomFactor->currentText(), QStringLiteral("250.00%"));
        EXPECT_TRUE(aForm.isVisible());

        // A feature deleted from the tree's features view.
        TOpenTypeFeature* feature = FeatureWithUniqueTag(aForm.FeatureSet());
        ASSERT_NE(feature, nullptr);
        deletedTag = Utf16ToUtf8(Trim(feature->Tag().ToWideString()));
        TVirtualKerningFeatureTree& tree = aForm.FeaturesFrame1->Tree();
        tree.SetActiveFeatureInFeaturesCategory(feature);
        tree.fDeleteQuestions.AskDeleteFeature = [](bool) { return 2; };
        aForm.FeaturesFrame1->acDelete->trigger();
        EXPECT_EQ(aForm.FeatureSet()->Features()->IndexOf(feature), -1);

        // Ctrl+W asks; No keeps the window and the setting.
        OnWindow<TWideWarningForm>([&](TWideWarningForm& aWarning) {
            closeAsked = true;
            EXPECT_EQ(aWarning.windowTitle(), QStringLiteral("Confirm close"));
            aWarning.btnNo->click();
        });
        aForm.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&aForm));
        QTest::keyClick(&aForm, Qt::Key_W, Qt::ControlModifier);
        EXPECT_TRUE(closeAsked);
        EXPECT_TRUE(aForm.isVisible());
        EXPECT_TRUE(fSettings.WarnBeforeCloseOpenTypeDesigner);

        // Apply: one undo group; Cancel then asks nothing.
        fMessages.clear();
        aForm.btnApply->click();
        EXPECT_EQ(fMessages, std::vector<std::u16string>{u"The changes have been applied."});
        EXPECT_EQ(fManager.UndoRedoRepeat()->GetCurrentUndoName(), u"OpenType Designer Changes");
        EXPECT_FALSE(aForm.CloseNeedsConfirmation());
        OnWindow<TWideWarningForm>([&](TWideWarningForm& aWarning) {
            askedOnCancel = true;
            aWarning.btnYes->click();
        });
        aForm.btnCancel->click();
        result = aForm.result();
    });
    EXPECT_FALSE(askedOnCancel);
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_FALSE(deletedTag.empty());

    // The font written now has no FeatureRecord of the deleted feature, and OTS passes it.
    const fs::path written = ExportFont("applied.ttf");
    const std::string records = testing::RunPythonScript(kFeatureRecords, {written.string()});
    EXPECT_EQ(records.find(" " + deletedTag + " "), std::string::npos) << records;
    EXPECT_EQ(records.find(" " + deletedTag + "\n"), std::string::npos) << records;
    EXPECT_TRUE(OtsPasses(written));
    const std::string before = testing::RunPythonScript(kFeatureRecords, {testing::kDejaVuSansPath});
    EXPECT_NE(before.find(deletedTag), std::string::npos) << before;

    fManager.PerformUndo();
    EXPECT_TRUE(Font()->FeatureSet()->EqualContent(&original));
}

TEST_F(OpenTypeDesigner, ModalToolsLeaveNoFreedSubtableUnderEdit) {
    RunDesigner([&](TOpenTypeDesignerForm& aForm) {
        TAbstractFeatureSetLookup* ligatures = FirstLookupOfKind(aForm.FeatureSet(), 14);
        ASSERT_NE(ligatures, nullptr);
        // A manager that replaces every subtable: nothing is drawn from the lookup meanwhile, and the
        // window edits the new subtable afterwards.
        bool availableInside = true;
        SetDesignerSubTableManager([&](QWidget*, TAbstractFeatureSetLookup* aLookup) {
            availableInside = aForm.ListObjectsAvailable();
            aLookup->SubTables().Clear();
            aLookup->AddSubTable();
            return true;
        });
        aForm.FeaturesFrame1->Tree().SetActiveLookupInLookupsCategory(ligatures);
        EXPECT_EQ(aForm.pcEditor->currentIndex(), kEditorPageSimple);
        EXPECT_EQ(aForm.pnlVisual->parentWidget(), aForm.tsSimple);
        EXPECT_TRUE(aForm.ListObjectsAvailable());
        ASSERT_NE(aForm.ActiveLookupSub(), nullptr);
        EXPECT_TRUE(aForm.btnSubTableManager->isEnabled());
        aForm.btnSubTableManager->click();
        SetDesignerSubTableManager({});
        EXPECT_FALSE(availableInside);
        EXPECT_EQ(aForm.ActiveLookup(), ligatures);
        EXPECT_EQ(aForm.ActiveLookupSub(), ligatures->SubTables().Items(0));
        EXPECT_EQ(aForm.cmbSubTable->count(), 1);
        EXPECT_TRUE(aForm.ListObjectsAvailable());
        EXPECT_EQ(aForm.Brackets().LookupChangeCount(), 0);
        EXPECT_EQ(aForm.Brackets().UpdateCount(), 0);
        aForm.done(QDialog::Accepted);
    });
}

// Without a tool of its own the designer opens the program's subtable manager on the lookup under edit;
// closed, it leaves the same subtable under edit.
TEST_F(OpenTypeDesigner, TheSubtableManagerOfTheProgramOpensOnTheLookupUnderEdit) {
    RunDesigner([&](TOpenTypeDesignerForm& aForm) {
        TAbstractFeatureSetLookup* ligatures = FirstLookupOfKind(aForm.FeatureSet(), 14);
        ASSERT_NE(ligatures, nullptr);
        aForm.FeaturesFrame1->Tree().SetActiveLookupInLookupsCategory(ligatures);
        TAbstractFeatureSetLookupSub* before = aForm.ActiveLookupSub();
        ASSERT_NE(before, nullptr);
        ASSERT_TRUE(aForm.btnSubTableManager->isEnabled());
        int32_t rows = -1;
        QTimer::singleShot(0, [&rows] {
            auto* manager = dynamic_cast<TSubLookupMgr*>(QApplication::activeModalWidget());
            if (manager != nullptr) {
                rows = manager->lbLookups->count();
                manager->btnClose->click();
            }
        });
        aForm.btnSubTableManager->click();
        EXPECT_EQ(rows, ligatures->SubTables().Count());
        EXPECT_EQ(aForm.ActiveLookup(), ligatures);
        EXPECT_EQ(aForm.ActiveLookupSub(), before);
        EXPECT_TRUE(aForm.ListObjectsAvailable());
        aForm.done(QDialog::Accepted);
    });
}

// The preview pane under the pages shapes its text with the working copy: "office" takes the ffi
// ligature, and once the working copy's liga feature is deleted the preview shapes it again without it.
TEST_F(OpenTypeDesigner, ThePreviewShapesWithTheWorkingCopy) {
    RunDesigner([&](TOpenTypeDesignerForm& aForm) {
        TDesignerPreviewPane* preview = aForm.Preview();
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(aForm.pnlPreview->isAncestorOf(preview));
        preview->SetPreviewText(u"office");
        preview->FlushPreview();
        EXPECT_EQ(ProofOutputText(*preview->GlyphRunComplete()), u"/o/uniFB03/c/e");
        TOpenTypeFeature* liga = nullptr;
        for (int32_t i = 0; i < aForm.FeatureSet()->Features()->Count(); ++i) {
            TOpenTypeFeature* feature = aForm.FeatureSet()->Features()->Items(i);
            if (Trim(feature->Tag().ToWideString()) == u"liga") {
                liga = feature;
            }
        }
        ASSERT_NE(liga, nullptr);
        TVirtualKerningFeatureTree& tree = aForm.FeaturesFrame1->Tree();
        tree.SetActiveFeatureInFeaturesCategory(liga);
        tree.fDeleteQuestions.AskDeleteFeature = [](bool) { return 2; };
        aForm.FeaturesFrame1->acDelete->trigger();
        preview->FlushPreview();
        EXPECT_EQ(ProofOutputText(*preview->GlyphRunComplete()), u"/o/f/f/i/c/e");
        // Cancel asks whether to drop the deletion: yes.
        OnWindow<TWideWarningForm>([](TWideWarningForm& aWarning) { aWarning.btnYes->click(); });
        aForm.btnCancel->click();
    });
}

TEST_F(OpenTypeDesigner, ClearAndImportReplaceTheCopyAndLeaveNoLookupUnderEdit) {
    const fs::path file = fRoot / "imported.fea";
    std::ofstream(file) << "languagesystem DFLT dflt;\nfeature liga { sub f i by fi; } liga;\n";
    RunDesigner([&](TOpenTypeDesignerForm& aForm) {
        TOpenTypeFeatureSet* copy = aForm.FeatureSet();
        aForm.FeaturesFrame1->Tree().SetActiveLookupInLookupsCategory(FirstLookupOfKind(copy, 2));
        ASSERT_NE(aForm.ActiveLookup(), nullptr);

        // Clear, answered No: the layout goes, the anchors stay; nothing is under edit.
        fMessages.clear();
        fAnswer = mrNo;
        aForm.btnClear->click();
        EXPECT_EQ(fMessages.size(), 1u);
        EXPECT_EQ(copy->Lookups()->Count(), 0);
        EXPECT_EQ(aForm.ActiveLookup(), nullptr);
        EXPECT_EQ(aForm.ActiveLookupSub(), nullptr);
        EXPECT_EQ(aForm.pcEditor->currentIndex(), kEditorPageNone);
        EXPECT_EQ(FromQString(aForm.windowTitle()), aForm.fCaptionOrg);
        EXPECT_EQ(aForm.Brackets().LookupChangeCount(), 0);

        // A file imported through the code editor, accepted there: its one ligature lookup replaces the copy.
        OnWindow<TCodeEditorForm>([](TCodeEditorForm& aEditor) { aEditor.done(QDialog::Accepted); });
        EXPECT_TRUE(aForm.ImportFile(Utf8ToUtf16(file.string())));
        ASSERT_EQ(copy->Lookups()->Count(), 1);
        EXPECT_EQ(copy->Lookups()->Items(0)->GetLookupType(), 14);
        EXPECT_EQ(aForm.Brackets().LookupChangeCount(), 0);
        EXPECT_EQ(aForm.Brackets().UpdateCount(), 0);

        // A cancelled import changes nothing.
        OnWindow<TCodeEditorForm>([](TCodeEditorForm& aEditor) { aEditor.done(QDialog::Rejected); });
        EXPECT_FALSE(aForm.ImportFile(Utf8ToUtf16(file.string())));
        EXPECT_EQ(copy->Lookups()->Count(), 1);
        fSettings.WarnBeforeCloseOpenTypeDesigner = false;
        aForm.done(QDialog::Rejected);
    });
}

TEST_F(OpenTypeDesigner, StoredSizesCtrlLAndTheAutomaticKerningStartOnceShown) {
    fSettings.OpenTypeDesignerPreviewHeight = 150;
    fSettings.OpenTypeDesignerTreeWidth = 300;
    int32_t starts = 0;
    bool visibleAtStart = false;
    SetDesignerAutoKernStart([&](QWidget* aOwner) {
        ++starts;
        visibleAtStart = aOwner->isVisible();
    });
    const TShowDialogHookScope hook([&](std::u16string_view aClass, TDialogRequest& aRequest) {
        if (aClass != TOpenTypeDesignerRequest::kDialogClass) {
            return mrCancel;
        }
        OnWindow<TOpenTypeDesignerForm>([&](TOpenTypeDesignerForm& aForm) {
            EXPECT_TRUE(aForm.fStartAutoKern);
            EXPECT_EQ(aForm.splContent->sizes().value(1), 150);
            EXPECT_EQ(aForm.splTop->sizes().value(0), 300);
            aForm.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&aForm));
            QTest::keyClick(&aForm, Qt::Key_L, Qt::ControlModifier);
            EXPECT_EQ(aForm.splTop->sizes().value(0), 0);
            QTest::keyClick(&aForm, Qt::Key_L, Qt::ControlModifier);
            EXPECT_EQ(aForm.splTop->sizes().value(0), 300);
            aForm.done(QDialog::Accepted);
        });
        return ShowOpenTypeDesignerForm(aRequest, nullptr);
    });
    fManager.ShowAutoKern();
    SetDesignerAutoKernStart({});
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(visibleAtStart);
}

TEST_F(OpenTypeDesigner, ExportWritesTheLanguageOfTheExtension) {
    const fs::path fea = fRoot / "layout.txt";
    const fs::path otlfd = fRoot / "layout.OtLfD";
    const fs::path volt = fRoot / "layout.VTP";
    RunDesigner([&](TOpenTypeDesignerForm& aForm) {
        aForm.ExportToFile(Utf8ToUtf16(fea.string()));
        aForm.ExportToFile(Utf8ToUtf16(otlfd.string()));
        aForm.ExportToFile(Utf8ToUtf16(volt.string()));
        // Writing a source leaves the copy under edit as it was: closing asks nothing.
        EXPECT_FALSE(aForm.CloseNeedsConfirmation());
        aForm.done(QDialog::Accepted);
    });
    const auto read = [](const fs::path& aPath) {
        std::ifstream in(aPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string otlfdText = read(otlfd);
    ASSERT_GE(otlfdText.size(), 3u);
    EXPECT_EQ(otlfdText.substr(0, 3), "\xEF\xBB\xBF");
    const std::string voltText = read(volt);
    ASSERT_FALSE(voltText.empty());
    EXPECT_EQ(voltText.find_first_of(std::string("\x80\xFF", 1) + "\xBB\xBF\xEF"), std::string::npos);
    EXPECT_NE(voltText.find("DEF_GLYPH"), std::string::npos);
    // A feature file has no byte-order mark, which feaLib refuses.
    EXPECT_NE(read(fea).substr(0, 3), "\xEF\xBB\xBF");
}

TEST_F(OpenTypeDesigner, ADroppedFileOpensInTheCodeEditorAfterTheTimer) {
    const fs::path file = fRoot / "dropped.fea";
    std::ofstream(file) << "feature liga { sub f i by fi; } liga;\n";
    std::u16string editorFile;
    bool timerWaited = false;
    RunDesigner([&](TOpenTypeDesignerForm& aForm) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window's handler: the offscreen platform has no drag in progress to route it.
        static_cast<QObject&>(aForm).event(&drop);
        EXPECT_EQ(aForm.FileToBeOpened, Utf8ToUtf16(file.string()));
        EXPECT_TRUE(aForm.tmrOpenFiles->isActive());
        EXPECT_EQ(aForm.tmrOpenFiles->interval(), 400);
        timerWaited = ShownWindow<TCodeEditorForm>() == nullptr;
        OnWindow<TCodeEditorForm>([&](TCodeEditorForm& aEditor) {
            editorFile = aEditor.fFilename;
            aEditor.done(QDialog::Rejected);
            QTimer::singleShot(0, &aForm, [&aForm] { aForm.done(QDialog::Accepted); });
        });
    });
    EXPECT_TRUE(timerWaited);
    EXPECT_EQ(editorFile, Utf8ToUtf16(file.string()));
}

// A font and strings that reach its layout: joining, ligatures, kerning, marks on bases, on marks and
// on ligatures, features beyond the defaults and language systems; a string may start with hb-shape's
// options and "|".
struct TExportOracleCase {
    const char* Name;
    const char* Path;
    std::vector<std::string> Strings;
};

const TExportOracleCase kExportOracleCases[] = {
    {"DejaVuSans",
     testing::kDejaVuSansPath,
     {"AVAT office", "Wa To", "x\xCC\x81", "fi ffl", "a\xCC\xA3\xCC\x82 q\xCC\x83",
      "\xD0\x92\xD0\xB0\xCC\x81\xD0\xBD\xD1\x8F", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD9\x84\xD8\xA7"}},
    {"NotoSansArabic",
     testing::kNotoSansArabicPath,
     {"بِسْمِ", "محمد بيت كتب", "لا لأ لإ لآ", "لَا لُأ", "لِلّٰهِ الله", "ٱلْإِسْلَام", "ـبـ سْتَطِيعُ", "كَلِمَةٌ فِي وَا", "بٖ يٰ",
      "١٢٣٤ ٥٦", "--features=dlig|بسم الله", "--language=ur|۴۶۷ ٤٦٧"}},
    {"GentiumPlus",
     testing::kGentiumPlusPath,
     {"AVAT Tyo Wa LT", "fi fl ffi ffl", "a\xCC\x81 e\xCC\xA3\xCC\x82 o\xCC\x88\xCC\x84 q\xCC\x83",
      "x\xCC\x88\xCC\x81 i\xCC\x81 j\xCC\x88",
      "q\xCC\xA3\xCC\x82 b\xCC\xB0\xCC\x83 x\xCC\x84\xCC\x81\xCC\x80", "\xC4\xB1\xCC\x81 \xD3\x97\xCC\x81",
      "--features=smcp|Small Caps", "--features=c2sc,smcp|NATO Summit", "--features=ss01|agy",
      "--features=ss05|afi", "--features=cv43=2,cv13|\xC5\x8A \xC6\x81", "--language=sr|бгдпт",
      "--language=vi|\xE1\xBA\xA8 \xE1\xBA\xA9"}},
};

void PrintTo(const TExportOracleCase& aCase, std::ostream* aOut) {
    *aOut << aCase.Name;
}

// The designer opened on one of the fonts of the table.
class DesignerExportOracle : public OpenTypeDesigner,
                             public ::testing::WithParamInterface<TExportOracleCase> {
protected:
    const char* FontPath() const override { return GetParam().Path; }

    // hb-shape's verdict on the strings of the font in aOurs against the original.
    std::string ShapingVerdict(const fs::path& aOurs) {
        std::vector<std::string> args = {"shape", GetParam().Path, aOurs.string()};
        args.insert(args.end(), GetParam().Strings.begin(), GetParam().Strings.end());
        return testing::RunPythonFile(Oracle(), args);
    }
    std::string SameVerdict() const { return "same " + std::to_string(GetParam().Strings.size()) + "\n"; }
    static fs::path Oracle() {
        return fs::path(QM_TEST_DATA) / ".." / "support" / "layout_source_shaping_oracle.py";
    }
};

TEST_P(DesignerExportOracle, ExportsLeaveTheCopyUnderEditAsItWas) {
    RunDesigner([&](TOpenTypeDesignerForm& aForm) {
        TOpenTypeFeatureSet before(Font());
        before.AssignQM14(aForm.FeatureSet());
        for (const char* name : {"layout.fea", "layout.otlfd", "layout.vtp"}) {
            aForm.ExportToFile(Utf8ToUtf16((fRoot / name).string()));
            EXPECT_TRUE(before.EqualContent(aForm.FeatureSet())) << name;
        }
        aForm.done(QDialog::Rejected);
    });
    // Nothing was edited: closing asked nothing, whatever order the font keeps its lookups in.
    EXPECT_TRUE(fMessages.empty());
}

TEST_P(DesignerExportOracle, TheFeatureFileBuiltByFeaLibIntoTheFontShapesAsTheFont) {
    const fs::path fea = fRoot / "layout.fea";
    RunDesigner([&](TOpenTypeDesignerForm& aForm) {
        aForm.ExportToFile(Utf8ToUtf16(fea.string()));
        // Gentium's ccmp features list their lookups out of lookup-list order, which the tree puts
        // them in: that alone is no change, so closing asks nothing.
        aForm.done(QDialog::Rejected);
    });
    // feaLib builds GDEF, GSUB and GPOS from the text alone: the font's own are deleted first.
    const fs::path built = fRoot / "fealib.ttf";
    ASSERT_EQ(testing::RunPythonFile(Oracle(), {"fea", GetParam().Path, fea.string(), built.string()}),
              "GDEF GSUB GPOS\n");
    EXPECT_EQ(ShapingVerdict(built), SameVerdict());
}

TEST_P(DesignerExportOracle, TheOtlfdExportImportedIntoTheClearedCopyShapesAsTheFont) {
    const fs::path otlfd = fRoot / "layout.otlfd";
    int32_t lookupsAfterClear = -1;
    bool imported = false;
    RunDesigner([&](TOpenTypeDesignerForm& aForm) {
        aForm.ExportToFile(Utf8ToUtf16(otlfd.string()));
        // Cleared with its anchors: every lookup and anchor applied afterwards comes from the text.
        fAnswer = mrYes;
        aForm.btnClear->click();
        lookupsAfterClear = aForm.FeatureSet()->Lookups()->Count();
        OnWindow<TCodeEditorForm>([](TCodeEditorForm& aEditor) { aEditor.done(QDialog::Accepted); });
        imported = aForm.ImportFile(Utf8ToUtf16(otlfd.string()));
        aForm.done(QDialog::Accepted);
    });
    EXPECT_EQ(lookupsAfterClear, 0);
    ASSERT_TRUE(imported);
    EXPECT_EQ(ShapingVerdict(ExportFont("imported.ttf")), SameVerdict());
}

INSTANTIATE_TEST_SUITE_P(Fonts, DesignerExportOracle, ::testing::ValuesIn(kExportOracleCases),
                         [](const ::testing::TestParamInfo<TExportOracleCase>& aInfo) {
                             return std::string(aInfo.param.Name);
                         });

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
