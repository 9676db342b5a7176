#pragma once
// What the font manager asks of the font tools' windows and of the system's font list: the font test
// window, font resources (a font file made usable by the program's own text without installing it),
// the font installation wizard, and the transformation dialog with the worker that runs its program.
//
// The editor installs its own functions at start-up (the Qt side adds font files with
// QFontDatabase::addApplicationFont). Without them the headless defaults answer: the test window and the
// wizard show nothing; a font resource is added when its file exists and removed when it was added, in
// a list of this process; the transformation dialog is cancelled (no worker, nothing runs).
//
// The hooks may be installed from any thread but are called on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TQuillmoorProject;
class TTransformRecordingThread;
class TTrueTypeFontManager;

// Shows the font test window (caption, the family name the font is known by, whether to warn that the
// colour layers are not shown) modally.
using TShowFontTestFormHook =
    std::function<void(const std::u16string& aCaption, const std::u16string& aFontName, bool aColorWarning)>;
void SetShowFontTestFormHook(TShowFontTestFormHook aHook);
void ShowFontTestFormWindow(const std::u16string& aCaption, const std::u16string& aFontName,
                            bool aColorWarning);

// Adds (aAdd) or removes a font file as a font resource; true when done.
using TToggleFontResourceHook = std::function<bool(const std::u16string& aFileName, bool aAdd)>;
void SetToggleFontResourceHook(TToggleFontResourceHook aHook);
bool ToggleFontResource(const std::u16string& aFileName, bool aAdd);
// The files the headless default holds as font resources, in the order added.
std::vector<std::u16string> HeadlessFontResources();

// Shows the font installation wizard for the project's font, modally.
using TShowFontInstallWizardHook = std::function<void(TQuillmoorProject* aProject)>;
void SetShowFontInstallWizardHook(TShowFontInstallWizardHook aHook);
void ShowFontInstallWizard(TQuillmoorProject* aProject);

// Shows the transformation dialog for the manager's font (with the number of selected glyphs) and, when
// the user accepts it, returns the worker for that font with the dialog's program, glyph range choice
// and layer target set; null when the dialog is cancelled.
using TTransformationDialogHook = std::function<std::unique_ptr<TTransformRecordingThread>(
    TTrueTypeFontManager& aManager, int32_t aSelectedGlyphCount)>;
void SetTransformationDialogHook(TTransformationDialogHook aHook);
// The installed hook; empty headless.
const TTransformationDialogHook& TransformationDialogHook();

} // namespace qm
