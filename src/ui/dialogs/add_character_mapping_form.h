#pragma once
// TAddCharacterToGlyphIndexMappingForm ("Select Character"): picks one character for a glyph's
// character mapping, by Unicode block, then by character; each character row shows the glyph the font
// maps to it already. It opens on the glyph's current code point.

#include "ui/shell/base_form.h"

#include <QtWidgets/QDialog>

#include <cstdint>

class QPushButton;
class QShowEvent;
class QTreeWidget;

namespace qm {

class TFontContainer;

class TAddCharacterToGlyphIndexMappingForm : public TZtBaseForm<QDialog> {
public:
    explicit TAddCharacterToGlyphIndexMappingForm(QWidget* aParent = nullptr);

    void Initialize(TFontContainer* aFontContainer);
    // After OK: the code point of the selected character row, -1 when none is selected.
    void Finalize();

    // Fills the block list, selects the first block, then the block and the row of SelectedCharacter.
    // Runs when the form is first shown.
    void FormShow();

    // The code point shown on opening, and the one chosen; -1 for none.
    int32_t SelectedCharacter = -1;

    QTreeWidget* lvBlocks = nullptr;
    QTreeWidget* lvCharacters = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    // Esc: Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* aEvent) override;

private:
    void FillCharacters();
    void CharacterDoubleClicked();

    TFontContainer* fFontContainer = nullptr;
    bool fShown = false;
};

} // namespace qm
