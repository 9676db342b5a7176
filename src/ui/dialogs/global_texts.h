/*
 * Pairs keys with English texts as compile-time constants. A plain record holds one text, a number
 * record a singular and a plural form. Being inline, each constant is one object however many
 * sources include it, and the registration function passes them on by key and text together.
 */
#pragma once
// The texts the whole program shares: progress steps, undo and redo captions, wizard buttons, counts of
// glyphs and items, and a few texts of the font tools. Declared once to the translation core.

#include "platform/snippets.h"

namespace qm {

inline constexpr TSnippetRec kGlobalTextCancelling{u"GlobalText.Cancelling", u"Cancelling..."};
inline constexpr TSnippetRec kGlobalTextLoadingData{u"GlobalText.LoadingData", u"Loading data"};
inline constexpr TSnippetRec kGlobalTextDone{u"GlobalText.Done", u"Done"};
inline constexpr TSnippetRec kGlobalTextOperationFailed{u"GlobalText.OperationFailed", u"Operation failed."};
inline constexpr TSnippetRec kGlobalTextError{u"GlobalText.Error", u"An error occured"};
inline constexpr TSnippetRec kGlobalTextExport{u"GlobalText.Export", u"Export"};
// The ampersand marks the shortcut letter in a Qt caption, here U, and R for the redo text. Where
// a text is shown without shortcut handling, the ampersand would appear as a character.
inline constexpr TSnippetRec kGlobalTextUndo{u"GlobalText.Undo", u"&Undo"};
inline constexpr TSnippetRec kGlobalTextRedo{u"GlobalText.Redo", u"&Redo"};
// Both forms carry the %d placeholder, so the count is filled in either way: "Undo 1 action",
// "Undo 3 actions". A changed or translated text has to keep it.
inline constexpr TNumberSnippetRec kGlobalTextUndoNumber{u"GlobalText.UndoNumber", u"Undo %d action",
                                                         u"Undo %d actions"};
inline constexpr TNumberSnippetRec kGlobalTextRedoNumber{u"GlobalText.RedoNumber", u"Redo %d action",
                                                         u"Redo %d actions"};
inline constexpr TNumberSnippetRec kGlobalTextGlyphsNumber{u"GlobalText.GlyphsNumber", u"%d glyph",
                                                           u"%d glyphs"};
inline constexpr TNumberSnippetRec kGlobalTextItemsSelected{u"GlobalText.ItemsSelected", u"%d item selected",
                                                            u"%d items selected"};
inline constexpr TSnippetRec kGlobalTextNext{u"GlobalText.Next", u"&Next"};
inline constexpr TSnippetRec kGlobalTextFinish{u"GlobalText.Finish", u"&Finish"};
inline constexpr TSnippetRec kImportFromImage{u"Import.FromImage", u"Import from image"};
inline constexpr TSnippetRec kMetricsGeneratingMetrics{u"Metrics.GeneratingMetrics", u"Generating metrics"};
inline constexpr TSnippetRec kMetricsGeneratingKerning{u"Metrics.GeneratingKerning", u"Generating kerning"};
// A plain record in spite of its %d: the number is a factor and not a count, so no plural form is
// needed.
inline constexpr TSnippetRec kMetricsPreviewBasedOn{u"Metrics.PreviewBasedOn",
                                                    u"Preview based on glyph spacing factor: %d"};
// The two placeholders are filled by position, the glyph's index first and the total second, as in
// "Validating glyph with index 4 out of 120 glyphs".
inline constexpr TSnippetRec kValidationProgress{u"Validation.Progress",
                                                 u"Validating glyph with index %d out of %d glyphs"};
inline constexpr TSnippetRec kValidationNoProblems{u"Validation.NoProblems", u"No problems detected."};
inline constexpr TSnippetRec kValidationNotValidated{u"Validation.NotValidated", u"Click Auto or Refresh."};
// This placeholder is %s, so it takes text, unlike the numeric %d of the other texts.
inline constexpr TSnippetRec kMetricsAnalyzingProgress{u"Metrics.AnalyzingProgress",
                                                       u"Analyzing character: %s"};

// Declares the texts above to the translation core; only the first call of a run does.
void RegisterGlobalTexts();

} // namespace qm
