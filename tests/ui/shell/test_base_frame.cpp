// The base frame: its after-construction step runs once the most derived constructor is done, translates
// the frame's components once under "Frames", subscribes it to language switches, and its destruction
// takes it off the language manager's lists.

#include "ui/shell/base_frame.h"

#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"

#include "rtl/strings.h"
#include "shell/language_manager.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Two small frame classes and a fixture with an English and a German language file take frames
// through creation, translation, language switches and destruction. The frames write their steps
// into this shared list, so a test compares an order of calls as plain strings. The language
// manager is shared as well: SetUp loads the files into it, the tests look frames up in it by
// address, and TearDown returns it to English before the folder is given up.
std::vector<std::string> gEvents;

class TInnerFrame : public TZtBaseFrame {
public:
    explicit TInnerFrame(QWidget* aParent) : TZtBaseFrame(aParent) {
        setObjectName(QStringLiteral("InnerFrame"));
    }
};

class TTestFrame : public TZtBaseFrame {
public:
    explicit TTestFrame(QWidget* aParent) : TZtBaseFrame(aParent) {
        setObjectName(QStringLiteral("TestFrame"));
        // The logged text depends on Constructed() at this moment, so a plain "constructor" in the
        // expected list also proves that the flag is still false while this body runs.
        gEvents.push_back(Constructed() ? "constructor after construction" : "constructor");
        fLabel = new QLabel(QStringLiteral("Title"), this);
        fLabel->setObjectName(QStringLiteral("lblTitle"));
        fButton = new QPushButton(QStringLiteral("Go"), this);
        fButton->setObjectName(QStringLiteral("btnGo"));
        // This widget gets no object name. The German file does have an entry for lblHidden, so a
        // label that still reads "Hidden" shows that translation stopped at the unnamed parent,
        // not that a text was lacking.
        auto* unnamed = new QWidget(this);
        fHidden = new QLabel(QStringLiteral("Hidden"), unnamed);
        fHidden->setObjectName(QStringLiteral("lblHidden"));
        // CreateZtFrame completes the inner frame before it returns, so the label added next
        // misses that frame's first translation. Creating the label inside TInnerFrame's
        // constructor would break the check for "Inner".
        fInner = CreateZtFrame<TInnerFrame>(this);
        fInnerLabel = new QLabel(QStringLiteral("Inner"), fInner);
        fInnerLabel->setObjectName(QStringLiteral("lblInner"));
    }
    ~TTestFrame() override { gEvents.push_back("destructor"); }

    void AfterConstruction() override {
        gEvents.push_back("after construction");
        TZtBaseFrame::AfterConstruction();
    }
    // Counts the notifications, so that a test can tell one from two, and translates again, since
    // new texts reach the components only through this call.
    void LanguageChanged() override {
        ++fLanguageChanges;
        PerformLocalization(*this);
    }

    // Qt's parent chain owns these widgets and deletes them with the frame, so the pointers are
    // valid only as long as the frame is.
    QLabel* fLabel = nullptr;
    QPushButton* fButton = nullptr;
    QLabel* fHidden = nullptr;
    TInnerFrame* fInner = nullptr;
    QLabel* fInnerLabel = nullptr;
    int fLanguageChanges = 0;
};

class BaseFrameTest : public qm::testing::TTempFolderTest {
protected:
    void SetUp() override {
        qm::testing::TTempFolderTest::SetUp();
        qm::testing::TestApplication();
        // The list is global and would otherwise carry the events of the previous test into this
        // one.
        gEvents.clear();
        // English holds no frame texts at all, which lets a test see what a switch does to
        // components without an entry.
        Write("lang.en", "_meta.locale = \"en\";\n_meta.language = \"English\";\n");
        // A key is "Frames", the frame's object name and the component's object name; ".Hint"
        // addresses the tool tip. The inner frame's label is listed under InnerFrame, not under
        // the frame that contains it.
        Write("lang.de", "_meta.locale = \"de\";\n_meta.language = \"Deutsch\";\n"
                         "Frames.TestFrame.lblTitle = \"Titel\";\n"
                         "Frames.TestFrame.btnGo = \"Los\";\n"
                         "Frames.TestFrame.btnGo.Hint = \"Jetzt starten\";\n"
                         "Frames.TestFrame.lblHidden = \"Versteckt\";\n"
                         "Frames.InnerFrame.lblInner = \"Innen\";\n");
        LanguageManager().Load(Utf8ToUtf16(fRoot.string()));
    }
    void TearDown() override {
        LanguageManager().TrySetLang(u"en", false);
        qm::testing::TTempFolderTest::TearDown();
    }
    void Write(const std::string& aName, const std::string& aText) const {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before Load reads it.
        std::ofstream(fRoot / aName, std::ios::binary) << aText;
    }
};

TEST_F(BaseFrameTest, AfterConstructionRunsOnceTheMostDerivedConstructorIsDone) {
    std::unique_ptr<TTestFrame> frame(CreateZtFrame<TTestFrame>(nullptr));
    EXPECT_EQ(gEvents, (std::vector<std::string>{"constructor", "after construction"}));
    EXPECT_TRUE(frame->Constructed());
    EXPECT_TRUE(LanguageManager().IsSubscribed(frame.get()));
    EXPECT_TRUE(LanguageManager().IsLocalized(frame.get()));
    EXPECT_TRUE(LanguageManager().IsSubscribed(frame->fInner));

    // The addresses are copied while the objects live. After reset() the test uses them only as
    // values to look up and does not dereference them.
    const TTestFrame* address = frame.get();
    const TInnerFrame* inner = frame->fInner;
    frame.reset();
    EXPECT_EQ(gEvents.back(), "destructor");
    EXPECT_FALSE(LanguageManager().IsSubscribed(address));
    EXPECT_FALSE(LanguageManager().IsLocalized(address));
    EXPECT_FALSE(LanguageManager().IsSubscribed(inner));
    EXPECT_FALSE(LanguageManager().IsLocalized(inner));
    // A language switch after the destruction reaches no frame.
    ASSERT_TRUE(LanguageManager().TrySetLang(u"de", false));
}

TEST_F(BaseFrameTest, FrameWithoutItsCreationFunctionIsNeitherTranslatedNorSubscribed) {
    // Built directly, the frame never gets its after-construction step: a virtual call made during
    // the base constructor would not reach TTestFrame's override, so the step is left to
    // CreateZtFrame.
    TTestFrame frame(nullptr);
    EXPECT_FALSE(frame.Constructed());
    EXPECT_FALSE(LanguageManager().IsSubscribed(&frame));
    EXPECT_FALSE(LanguageManager().IsLocalized(&frame));
}

TEST_F(BaseFrameTest, ComponentsAreTranslatedUnderFramesOnceAndAgainAfterASwitch) {
    // German is chosen before the frame exists, so the translation at creation already finds its
    // texts and this switch is not counted by the frame.
    ASSERT_TRUE(LanguageManager().TrySetLang(u"de", false));
    std::unique_ptr<TTestFrame> frame(CreateZtFrame<TTestFrame>(nullptr));
    // The inner frame was made before its label: its components are its own business.
    EXPECT_EQ(frame->fLabel->text(), QStringLiteral("Titel"));
    EXPECT_EQ(frame->fButton->text(), QStringLiteral("Los"));
    EXPECT_EQ(frame->fButton->toolTip(), QStringLiteral("Jetzt starten"));
    // An unnamed component and what it holds stay as they are.
    EXPECT_EQ(frame->fHidden->text(), QStringLiteral("Hidden"));
    EXPECT_EQ(frame->fInnerLabel->text(), QStringLiteral("Inner"));

    // Listed frames are not translated again.
    frame->fLabel->setText(QStringLiteral("changed"));
    PerformLocalization(*frame);
    EXPECT_EQ(frame->fLabel->text(), QStringLiteral("changed"));

    // A switch tells the frame once; its LanguageChanged translates it afresh, the inner frame with it.
    ASSERT_TRUE(LanguageManager().TrySetLang(u"de", false));
    // One, although German was chosen twice: only the second call found the frame subscribed.
    // Choosing the current language again still notifies.
    EXPECT_EQ(frame->fLanguageChanges, 1);
    EXPECT_EQ(frame->fLabel->text(), QStringLiteral("Titel"));
    EXPECT_EQ(frame->fInnerLabel->text(), QStringLiteral("Innen"));

    // A text the language lacks stays as it is.
    ASSERT_TRUE(LanguageManager().TrySetLang(u"en", false));
    EXPECT_EQ(frame->fLanguageChanges, 2);
    EXPECT_EQ(frame->fLabel->text(), QStringLiteral("Titel"));
}

} // namespace
} // namespace QM_UNITY_ID
