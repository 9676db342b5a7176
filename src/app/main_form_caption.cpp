// The main window's caption names the active document: the glyph a glyph window shows, the font and its
// project file.

#include "app/main_form.h"

#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "ui/glyphedit/glyph_window.h"
#include "ui/shell/qt_text.h"

namespace qm {

namespace {

QString DocumentCaption(const QString& aBase, const std::u16string& aGlyphName,
                        const std::u16string& aFontName, const std::u16string& aProjectFile) {
    QString caption = aBase + QStringLiteral(" - [");
    if (!aGlyphName.empty()) {
        caption += ToQString(aGlyphName) + QStringLiteral(" - ");
    }
    caption += ToQString(aFontName) + QStringLiteral(" - ") + ToQString(aProjectFile) + QStringLiteral("]");
    return caption;
}

} // namespace

void TMainFormQuillmoor::UpdateCaption() {
    TTrueTypeFontManager* manager = fActiveFormInfo.FontManager();
    const bool document = fActiveFormInfo.IsAvailable() && manager != nullptr &&
                          manager->FontContainer() != nullptr &&
                          (fActiveFormInfo.IsFont() || fActiveFormInfo.IsGlyph());
    if (!document) {
        setWindowTitle(fCaptionBase);
        return;
    }
    TFontContainer& font = *manager->FontContainer();
    std::u16string glyphName;
    if (fActiveFormInfo.IsGlyph()) {
        const TFrameGlyph* glyph = fActiveFormInfo.FrameGlyph();
        if (glyph != nullptr && glyph->GetValidGlyph() && glyph->GetGlyphIndex() < font.Count()) {
            glyphName = font.Items(glyph->GetGlyphIndex())->Name();
        }
    }
    const TQuillmoorProject* project = manager->Project();
    std::u16string projectFile;
    if (project != nullptr) {
        projectFile = project->FileName().empty() ? project->Name() : project->FileName();
    }
    // A document whose project has neither file nor name yet is known by its font file.
    if (projectFile.empty()) {
        projectFile = manager->Filename();
    }
    setWindowTitle(DocumentCaption(fCaptionBase, glyphName, font.DisplayName(), projectFile));
}

} // namespace qm
