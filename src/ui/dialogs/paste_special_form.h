#pragma once
// TPasteSpecialForm: which parts of the glyphs on the clipboard Paste Special pastes (layers, name, note,
// type, outline, metrics, anchors, code points ...) and onto which glyphs (the selected ones, those of
// the same name, or new ones). It starts from the settings' last choice and stores the new one on OK.

#include "fontdata/kinds/glyph_command_options.h"
#include "platform/dialog_hooks.h"
#include "ui/shell/base_form.h"

#include <QtWidgets/QDialog>

class QCheckBox;
class QRadioButton;

namespace qm {

class TAppSettings;

class TPasteSpecialForm : public TZtBaseForm<QDialog> {
public:
    explicit TPasteSpecialForm(QWidget* aParent = nullptr);

    // Sets every control from the settings and applies the enabling rules. The choices do not depend on
    // whether the copied font is variable.
    void Initialize(const TAppSettings& aSettings, bool aIsVariable);
    // After OK: every control back into the settings.
    void Finalize(TAppSettings& aSettings) const;

    TPasteDestination GetPasteDestination() const;
    TGlyphPropertyFlags GetPasteGlyphOption() const;
    TMetricsPropertyFlags GetPasteMetricsOption() const;
    TCharacterPropertyFlag GetPasteCharacterOption() const;

private:
    void UpdateEnabling();

    QRadioButton* rbSelectedGlyphs = nullptr;
    QRadioButton* rbSameName = nullptr;
    QCheckBox* cbAddNonMatching = nullptr;
    QRadioButton* rbNewGlyphs = nullptr;
    QCheckBox* cbIgnoreMatching = nullptr;
    QCheckBox* cbAllLayers = nullptr;
    QCheckBox* cbGlyphName = nullptr;
    QCheckBox* cbNoteTagExport = nullptr;
    QCheckBox* cbGlyphOTType = nullptr;
    QCheckBox* cbColorOutlines = nullptr;
    QCheckBox* cbExpressions = nullptr;
    QCheckBox* cbOutline = nullptr;
    QCheckBox* cbDecompose = nullptr;
    QCheckBox* cbMask = nullptr;
    QCheckBox* cbAnchors = nullptr;
    QCheckBox* cbMetrics = nullptr;
    // LSB, RSB, AW, TSB, BSB, AH and the hidden ORG, in the order of TMetricsPropertyFlag.
    QCheckBox* cbMetric[7] = {};
    QCheckBox* cbCodepoints = nullptr;
    QRadioButton* rbKeepCodepoints = nullptr;
    QRadioButton* rbOverruleCodepoints = nullptr;
    QRadioButton* rbAddCodepoints = nullptr;
};

// Shows the form for a TPasteSpecialRequest (the dialog hook's "TPasteSpecialForm"): on OK the settings
// and the request's results hold the choice.
TModalResult ShowPasteSpecialForm(TDialogRequest& aRequest, QWidget* aParent);

} // namespace qm
