#pragma once
// TFontLoadThread: the worker that opens a TrueType or OpenType font file. It runs one import of
// TOpenTypeImporter on its own thread while the main thread shows the progress dialog with its Cancel
// button.
//
// The importer's progress becomes the thread's throttled progress report (never forced); its abort query
// is the thread's (Cancel in the dialog sets the aborted flag, which the importer sees at its next check
// point, skipping its remaining steps). How the run ended is the base's finished state: tfCompleted,
// tfAbortedByUser (the container holds what was imported up to the check point) or tfError with the
// exception's message. After the end the caller reads the importer's findings (HasPostscriptNames,
// LegacyKern, FontWasCFF, the colour tables) for the document's export settings.

#include "fontio/sfnt_importer.h"
#include "ui/dialogs/progress_thread.h"

#include <memory>

namespace qm {

class TFontContainer;
class TStream;

class TFontLoadThread : public TProgressThreadEx {
    QM_CLASS(TFontLoadThread, TProgressThreadEx, .LogTagName = u"TFontLoadThread")
public:
    // aStream (not owned) holds the font at its position; the import fills aFontContainer (not owned).
    // Neither may be touched by anyone else until the thread has finished.
    TFontLoadThread(TStream* aStream, TFontContainer* aFontContainer, TFixGlyphNames aFixGlyphNames);
    TFontLoadThread(const TFontLoadThread&) = delete;
    TFontLoadThread& operator=(const TFontLoadThread&) = delete;
    // Joins the thread first: the importer may still be at work in it.
    ~TFontLoadThread() override;

    TOpenTypeImporter& OpenTypeImporter() const { return *fOpenTypeImporter; }

protected:
    void DoWork() override;

private:
    TStream* fStream;
    std::unique_ptr<TOpenTypeImporter> fOpenTypeImporter;
};

} // namespace qm
