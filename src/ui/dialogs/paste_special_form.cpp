/*
 * Builds a modal dialog of radio buttons and check boxes and translates its state two ways: to and
 * from the numeric choices kept in the application settings, and into the typed options a paste
 * request carries. ShowPasteSpecialForm drives the sequence: construct, Initialize from the
 * settings, run the modal loop, then Finalize and the four getters once OK was pressed. The
 * widgets are the sole state; nothing is cached beside them. Finalize stores the raw ticks, while
 * the getters take the governing box or radio button into account, so a tick under a switched-off
 * heading is remembered but not acted on.
 */
#include "ui/dialogs/paste_special_form.h"

#include "document/dialog_requests.h"
#include "foundation/application_settings.h"
#include "platform/snippets.h"
#include "ui/shell/qt_text.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace qm {

namespace {

constexpr TSnippetRec kCaption{u"Forms.PasteSpecialForm.Caption", u"Paste Special"};

// Creates a button of either kind as a child of aParent, which then owns and deletes it. The
// object name is read as Latin-1 and the caption as null-terminated UTF-16, where an ampersand
// marks the shortcut letter.
template <class TButton> TButton* MakeButton(QWidget* aParent, const char* aName, const char16_t* aCaption) {
    auto* button = new TButton(QString::fromUtf16(aCaption), aParent);
    button->setObjectName(QString::fromLatin1(aName));
    return button;
}

} // namespace

TPasteSpecialForm::TPasteSpecialForm(QWidget* aParent) : TZtBaseForm<QDialog>(aParent) {
    setObjectName(QStringLiteral("PasteSpecialForm"));
    setWindowTitle(ToQString(SnippetText(kCaption)));
    setModal(true);

    auto* destination = new QGroupBox(QStringLiteral("Paste to"), this);
    destination->setObjectName(QStringLiteral("gbDestination"));
    rbSelectedGlyphs = MakeButton<QRadioButton>(destination, "rbSelectedGlyphs", u"&Selected glyphs");
    rbSameName = MakeButton<QRadioButton>(destination, "rbSameName", u"&Glyphs with same name");
    cbAddNonMatching = MakeButton<QCheckBox>(destination, "cbAddNonMatching", u"Add non-matching");
    rbNewGlyphs = MakeButton<QRadioButton>(destination, "rbNewGlyphs", u"Ne&w glyphs");
    cbIgnoreMatching = MakeButton<QCheckBox>(destination, "cbIgnoreMatching", u"Ignore matching");
    auto* destinations = new QButtonGroup(this);
    // The group makes the three radio buttons mutually exclusive. The two check boxes beside them
    // stay out of it, since they refine a choice rather than compete with it.
    for (QRadioButton* button : {rbSelectedGlyphs, rbSameName, rbNewGlyphs}) {
        destinations->addButton(button);
    }
    auto* destinationLayout = new QGridLayout(destination);
    destinationLayout->addWidget(rbSelectedGlyphs, 0, 0);
    destinationLayout->addWidget(rbSameName, 1, 0);
    destinationLayout->addWidget(cbAddNonMatching, 1, 1);
    destinationLayout->addWidget(rbNewGlyphs, 2, 0);
    destinationLayout->addWidget(cbIgnoreMatching, 2, 1);

    auto* parts = new QGroupBox(QStringLiteral("Paste"), this);
    parts->setObjectName(QStringLiteral("gbParts"));
    cbAllLayers = MakeButton<QCheckBox>(parts, "cbAllLayers", u"All &layers");
    cbGlyphName = MakeButton<QCheckBox>(parts, "cbGlyphName", u"Glyph &name");
    cbNoteTagExport = MakeButton<QCheckBox>(parts, "cbNoteTagExport", u"Note, tag, and &export");
    cbGlyphOTType = MakeButton<QCheckBox>(parts, "cbGlyphOTType", u"O&T Class (base, ligature, mark)");
    cbColorOutlines = MakeButton<QCheckBox>(parts, "cbColorOutlines", u"&Color (COLR, SVG)");
    cbExpressions = MakeButton<QCheckBox>(parts, "cbExpressions", u"E&xpressions");
    cbOutline = MakeButton<QCheckBox>(parts, "cbOutline", u"&Outline");
    cbDecompose = MakeButton<QCheckBox>(parts, "cbDecompose", u"Decompose composites");
    cbMask = MakeButton<QCheckBox>(parts, "cbMask", u"Mas&k");
    cbAnchors = MakeButton<QCheckBox>(parts, "cbAnchors", u"&Anchors");
    cbMetrics = MakeButton<QCheckBox>(parts, "cbMetrics", u"&Metrics");
    // The position in this table is the metric's number: the other methods cast the index straight
    // to TMetricsPropertyFlag. AW, for instance, sits at index 2 and is read and reported as flag
    // value 2, so reordering the entries would attach captions to the wrong metrics.
    const struct {
        const char* Name;
        const char16_t* Caption;
    } metrics[] = {{"cbLSB", u"LSB"}, {"cbRSB", u"RSB"}, {"cbAW", u"AW"},  {"cbTSB", u"TSB"},
                   {"cbBSB", u"BSB"}, {"cbAH", u"AH"},   {"cbORG", u"ORG"}};
    for (int i = 0; i < 7; ++i) {
        cbMetric[i] = MakeButton<QCheckBox>(parts, metrics[i].Name, metrics[i].Caption);
    }
    // ORG is out of the user's reach but still takes part in the loops over cbMetric. A value
    // loaded from the settings is therefore written back unchanged by Finalize, and
    // GetPasteMetricsOption reports it too when Metrics is ticked.
    cbMetric[6]->hide();
    cbCodepoints = MakeButton<QCheckBox>(parts, "cbCodepoints", u"Co&de-points");
    rbKeepCodepoints = MakeButton<QRadioButton>(parts, "rbKeepCodepoints", u"Keep same code-points");
    rbOverruleCodepoints =
        MakeButton<QRadioButton>(parts, "rbOverruleCodepoints", u"Overrule same code-points");
    rbAddCodepoints = MakeButton<QRadioButton>(parts, "rbAddCodepoints", u"Add code-points");
    auto* codepoints = new QButtonGroup(this);
    for (QRadioButton* button : {rbKeepCodepoints, rbOverruleCodepoints, rbAddCodepoints}) {
        codepoints->addButton(button);
    }
    auto* partsLayout = new QGridLayout(parts);
    int row = 0;
    // The eight boxes take rows 0 to 7 across both columns. Outline and Decompose then share row
    // 8, so the counter advances after the second of them; Metrics gets row 9, its boxes row 10,
    // Code-points row 11 and its radio buttons rows 12 to 14. Column 1 serves as the indent for
    // dependent controls.
    for (QCheckBox* box : {cbAllLayers, cbGlyphName, cbNoteTagExport, cbGlyphOTType, cbColorOutlines,
                           cbExpressions, cbMask, cbAnchors}) {
        partsLayout->addWidget(box, row++, 0, 1, 2);
    }
    partsLayout->addWidget(cbOutline, row, 0);
    partsLayout->addWidget(cbDecompose, row++, 1);
    partsLayout->addWidget(cbMetrics, row++, 0, 1, 2);
    auto* metricRow = new QHBoxLayout;
    for (QCheckBox* box : cbMetric) {
        metricRow->addWidget(box);
    }
    // The nested layout was created without a parent; adding it here hands it to partsLayout.
    partsLayout->addLayout(metricRow, row++, 1);
    partsLayout->addWidget(cbCodepoints, row++, 0, 1, 2);
    for (QRadioButton* button : {rbKeepCodepoints, rbOverruleCodepoints, rbAddCodepoints}) {
        partsLayout->addWidget(button, row++, 1);
    }

    // The help file is not shipped: no Help button.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(destination);
    layout->addWidget(parts);
    layout->addWidget(buttons);
    adjustSize();

    // These are the buttons UpdateEnabling reads. The connections come after all controls exist
    // because the handler dereferences the dependent ones as well. The list type is spelled out
    // since radio buttons and check boxes have no common type to deduce. Switching a radio button
    // fires toggled for both the old and the new one, which does no harm as the handler recomputes
    // everything from the current state.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             rbSelectedGlyphs, rbSameName, rbNewGlyphs, cbOutline, cbMetrics, cbCodepoints}) {
        QObject::connect(button, &QAbstractButton::toggled, this, [this] { UpdateEnabling(); });
    }
    // Gives both radio groups a selection from the start, matching the defaults that Initialize
    // falls back to.
    rbSelectedGlyphs->setChecked(true);
    rbKeepCodepoints->setChecked(true);
    UpdateEnabling();
}

// Changes whether dependent controls can be used, never whether they are ticked. Unticking Metrics
// while LSB is ticked greys LSB out, and ticking Metrics again brings the same selection back.
void TPasteSpecialForm::UpdateEnabling() {
    for (QRadioButton* button : {rbKeepCodepoints, rbOverruleCodepoints, rbAddCodepoints}) {
        button->setEnabled(cbCodepoints->isChecked());
    }
    for (QCheckBox* box : cbMetric) {
        box->setEnabled(cbMetrics->isChecked());
    }
    cbDecompose->setEnabled(cbOutline->isChecked());
    cbAddNonMatching->setEnabled(rbSameName->isChecked());
    cbIgnoreMatching->setEnabled(rbNewGlyphs->isChecked());
}

void TPasteSpecialForm::Initialize(const TAppSettings& aSettings, bool aIsVariable) {
    (void)aIsVariable;
    // One number encodes the radio button together with its check box: 0 is selected glyphs, 1
    // same name, 2 same name plus adding non-matching, 3 new glyphs, 4 new glyphs ignoring
    // matching. Any other value falls back to selected glyphs. Finalize writes the same codes, so
    // the two must change together.
    switch (aSettings.PasteSpecialDestination) {
    case 1:
    case 2:
        rbSameName->setChecked(true);
        cbAddNonMatching->setChecked(aSettings.PasteSpecialDestination == 2);
        break;
    case 3:
    case 4:
        rbNewGlyphs->setChecked(true);
        cbIgnoreMatching->setChecked(aSettings.PasteSpecialDestination == 4);
        break;
    default:
        rbSelectedGlyphs->setChecked(true);
        break;
    }
    cbGlyphName->setChecked(aSettings.PasteSpecialGlyphName);
    cbNoteTagExport->setChecked(aSettings.PasteSpecialNoteTagExport);
    cbGlyphOTType->setChecked(aSettings.PasteSpecialGlyphOTType);
    cbExpressions->setChecked(aSettings.PasteSpecialExpressions);
    cbColorOutlines->setChecked(aSettings.PasteSpecialColorOutlines);
    cbCodepoints->setChecked(aSettings.PasteSpecialCodepoints);
    cbAllLayers->setChecked(aSettings.PasteSpecialAllLayers);
    cbOutline->setChecked(aSettings.PasteSpecialOutlineData);
    cbDecompose->setChecked(aSettings.PasteSpecialOutlineDecompose);
    cbMetrics->setChecked(aSettings.PasteSpecialMetrics);
    cbAnchors->setChecked(aSettings.PasteSpecialAnchors);
    cbMask->setChecked(aSettings.PasteSpecialMask);
    // 1 means overrule, 2 means add; 0 and unknown values mean keep.
    switch (aSettings.PasteSpecialCodepointsOption) {
    case 1:
        rbOverruleCodepoints->setChecked(true);
        break;
    case 2:
        rbAddCodepoints->setChecked(true);
        break;
    default:
        rbKeepCodepoints->setChecked(true);
        break;
    }
    // The setting is a signed integer holding a bit mask, hence the cast here and the opposite one
    // in Finalize.
    const TMetricsPropertyFlags metrics =
        TMetricsPropertyFlags::FromMask(static_cast<uint32_t>(aSettings.PasteSpecialMetricsOption));
    for (int i = 0; i < 7; ++i) {
        cbMetric[i]->setChecked(metrics.Contains(static_cast<TMetricsPropertyFlag>(i)));
    }
    // The toggled signal fires only on an actual change, so settings that match the current state
    // would trigger nothing; the direct call makes the enabling right in that case too.
    UpdateEnabling();
}

// The counterpart of Initialize. Ticks are saved even where their control is disabled, so the next
// dialog opens with the same sub-choices. The exception is the check box of a destination that is
// not chosen: with New glyphs selected and Add non-matching ticked, 3 is stored and that tick is
// lost.
void TPasteSpecialForm::Finalize(TAppSettings& aSettings) const {
    int32_t destination = 0;
    if (rbSameName->isChecked()) {
        destination = cbAddNonMatching->isChecked() ? 2 : 1;
    } else if (rbNewGlyphs->isChecked()) {
        destination = cbIgnoreMatching->isChecked() ? 4 : 3;
    }
    aSettings.PasteSpecialDestination = destination;
    aSettings.PasteSpecialGlyphName = cbGlyphName->isChecked();
    aSettings.PasteSpecialNoteTagExport = cbNoteTagExport->isChecked();
    aSettings.PasteSpecialGlyphOTType = cbGlyphOTType->isChecked();
    aSettings.PasteSpecialExpressions = cbExpressions->isChecked();
    aSettings.PasteSpecialColorOutlines = cbColorOutlines->isChecked();
    aSettings.PasteSpecialCodepoints = cbCodepoints->isChecked();
    aSettings.PasteSpecialAllLayers = cbAllLayers->isChecked();
    aSettings.PasteSpecialOutlineData = cbOutline->isChecked();
    aSettings.PasteSpecialOutlineDecompose = cbDecompose->isChecked();
    aSettings.PasteSpecialMetrics = cbMetrics->isChecked();
    aSettings.PasteSpecialAnchors = cbAnchors->isChecked();
    aSettings.PasteSpecialMask = cbMask->isChecked();
    aSettings.PasteSpecialCodepointsOption =
        rbOverruleCodepoints->isChecked() ? 1 : (rbAddCodepoints->isChecked() ? 2 : 0);
    TMetricsPropertyFlags metrics;
    for (int i = 0; i < 7; ++i) {
        if (cbMetric[i]->isChecked()) {
            metrics.Include(static_cast<TMetricsPropertyFlag>(i));
        }
    }
    // Built from the boxes alone, whether or not Metrics is ticked; that box has its own setting.
    aSettings.PasteSpecialMetricsOption = static_cast<int32_t>(metrics.ToMask());
}

// Makes the same distinctions as the destination codes in Finalize, but as the enumeration the
// request uses. A new destination has to be added in both places and in Initialize.
TPasteDestination TPasteSpecialForm::GetPasteDestination() const {
    if (rbSameName->isChecked()) {
        return cbAddNonMatching->isChecked() ? TPasteDestination::pdGlyphsSameNameAndNonMatching
                                             : TPasteDestination::pdGlyphsSameName;
    }
    if (rbNewGlyphs->isChecked()) {
        return cbIgnoreMatching->isChecked() ? TPasteDestination::pdNewGlyphsAndIgnoreMatching
                                             : TPasteDestination::pdNewGlyphs;
    }
    return TPasteDestination::pdSelection;
}

TGlyphPropertyFlags TPasteSpecialForm::GetPasteGlyphOption() const {
    TGlyphPropertyFlags flags;
    // Exactly one of the two layer flags is included, so the result is never empty, even with no
    // box ticked.
    flags.Include(cbAllLayers->isChecked() ? TGlyphPropertyFlag::gpAllLayers
                                           : TGlyphPropertyFlag::gpActiveLayer);
    const struct {
        const QCheckBox* Box;
        TGlyphPropertyFlag Flag;
    } boxes[] = {
        {cbGlyphName, TGlyphPropertyFlag::gpfName},
        {cbNoteTagExport, TGlyphPropertyFlag::gpNoteTagExport},
        {cbGlyphOTType, TGlyphPropertyFlag::gpType},
        {cbColorOutlines, TGlyphPropertyFlag::gpOutlineColor},
        {cbExpressions, TGlyphPropertyFlag::gpExpressions},
        {cbOutline, TGlyphPropertyFlag::gpOutline},
        {cbMetrics, TGlyphPropertyFlag::gpMetrics},
        {cbMask, TGlyphPropertyFlag::gpMask},
        {cbAnchors, TGlyphPropertyFlag::gpAnchors},
    };
    for (const auto& box : boxes) {
        if (box.Box->isChecked()) {
            flags.Include(box.Flag);
        }
    }
    // Decomposing is a way of pasting the outline: without the outline it asks for nothing.
    if (cbOutline->isChecked() && cbDecompose->isChecked()) {
        flags.Include(TGlyphPropertyFlag::gpOutlineDecomposed);
    }
    return flags;
}

// With Metrics unticked the result is empty, whatever the individual boxes say. If LSB and AW are
// ticked, the result is those two flags with Metrics on and nothing with it off.
TMetricsPropertyFlags TPasteSpecialForm::GetPasteMetricsOption() const {
    TMetricsPropertyFlags flags;
    if (!cbMetrics->isChecked()) {
        return flags;
    }
    for (int i = 0; i < 7; ++i) {
        if (cbMetric[i]->isChecked()) {
            flags.Include(static_cast<TMetricsPropertyFlag>(i));
        }
    }
    return flags;
}

// Code-points unticked gives cpfNone, which is distinct from cpfKeep, the result when the box is
// ticked and neither Add nor Overrule is chosen.
TCharacterPropertyFlag TPasteSpecialForm::GetPasteCharacterOption() const {
    if (!cbCodepoints->isChecked()) {
        return TCharacterPropertyFlag::cpfNone;
    }
    if (rbAddCodepoints->isChecked()) {
        return TCharacterPropertyFlag::cpfAdd;
    }
    if (rbOverruleCodepoints->isChecked()) {
        return TCharacterPropertyFlag::cpfOverrule;
    }
    return TCharacterPropertyFlag::cpfKeep;
}

TModalResult ShowPasteSpecialForm(TDialogRequest& aRequest, QWidget* aParent) {
    // The cast is unchecked: the caller must pass a request that really is a TPasteSpecialRequest.
    auto& request = static_cast<TPasteSpecialRequest&>(aRequest);
    // Without settings there is nothing to load from or store to, so the request counts as
    // cancelled before a form is created.
    if (request.Settings == nullptr) {
        return mrCancel;
    }
    auto form = CreateZtForm<TPasteSpecialForm>(aParent);
    form->Initialize(*request.Settings, request.IsVariable);
    // Leaving here on Cancel keeps both the settings and the request's result fields as they were.
    if (form->exec() != QDialog::Accepted) {
        return mrCancel;
    }
    // The modal loop has ended, so the stored settings and the four results below are read from
    // the same control state. The form has to stay alive until the last getter has run.
    form->Finalize(*request.Settings);
    request.Destination = form->GetPasteDestination();
    request.GlyphOptions = form->GetPasteGlyphOption();
    request.MetricsOptions = form->GetPasteMetricsOption();
    request.CharacterOption = form->GetPasteCharacterOption();
    return mrOk;
}

} // namespace qm
