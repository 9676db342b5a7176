#pragma once
// The transformation undo record, and TTransformRecordingThread, the base of the worker that runs a
// transformation program over a font and records beforehand everything the run may change.
//
// Record (one stream; integers little-endian signed 32-bit, offsets from the record's first byte):
//   header, 33 bytes: appended-present flag (byte: 1 the glyphs the run appended are at the end of the
//     font, 0 they are stored in the record), then the offsets of the masters section, the touched-glyph
//     list, the appended count, the offsets of the glyph data, the stored appended glyphs (0: none), the
//     character map (0: unchanged), the selection to restore and the other selection;
//   masters section: integer list of master indexes, each listed master's undo record, then every
//     named instance's style names;
//   touched-glyph list: integer list of glyph indexes;
//   glyph data, per touched glyph: index, auto-attach flag (byte), the layers of listed masters in layer
//     order, the glyph's anchors;
//   stored appended glyphs: the glyph records;
//   character map: the font's character stream;
//   two glyph selections (integer lists).
// An integer list is a count followed by that many values.
//
// The font manager applies a record only after checking it whole against itself and the font (sizes,
// offsets, counts, glyph and master indexes), so a damaged record is refused before anything changes.
//
// The worker's contract: the font's update bracket is open for the worker's whole life (constructor to
// destructor, which closes it with dispatch); the masters, the instances' style names, the characters
// and the glyph range are recorded before the program runs; every glyph is saved (SaveGlyphForUndo)
// before its first change; glyphs appended by the run are not saved but counted; and the record is
// assembled whether the program ends, stops on request or raises, so the font manager can always roll a
// run back.

#include "fontdata/kinds/selection_modes.h"
#include "foundation/integer_list.h"
#include "rtl/streams.h"
#include "ui/dialogs/progress_thread.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace qm {

class TBaseLayer;
class TFontContainer;
class TSelectedGlyphList;
class TTrueTypeFontManager;

struct TTransformRecordHeader {
    static constexpr int64_t kSize = 33;

    bool AppendedPresent = false;
    int32_t MastersOffset = 0;
    int32_t GlyphListOffset = 0;
    int32_t AppendedCount = 0;
    int32_t GlyphDataOffset = 0;
    int32_t StoredGlyphsOffset = 0;
    int32_t CharacterMapOffset = 0;
    int32_t SelectionOffset = 0;
    int32_t OtherSelectionOffset = 0;

    void LoadFromStream(TStream& aStream);
    void SaveToStream(TStream& aStream) const;
};

class TTransformRecordingThread : public TProgressThreadEx {
    QM_CLASS(TTransformRecordingThread, TProgressThreadEx)
public:
    TTransformRecordingThread(const TTransformRecordingThread&) = delete;
    TTransformRecordingThread& operator=(const TTransformRecordingThread&) = delete;
    // Closes the font's update bracket, with dispatch.
    ~TTransformRecordingThread() override;

    // The glyph range: filled by the caller, changed by the program, read back as the new selection.
    TSelectedGlyphList& SelectedGlyphList() const { return *fSelectedGlyphList; }
    // The assembled record, after the run.
    TMemoryStream& Stream() const { return *fStream; }
    TTrueTypeFontManager& FontManager() const { return fFontManager; }
    const TIntegerList& Masters() const { return fMasters; }
    // The program ran to its end without a stop request.
    bool Success() const { return fSuccess; }

    // True: the program runs over SelectedGlyphList; false: over every glyph.
    bool UseRangeSelection = false;
    TSelectionTarget Target = TSelectionTarget::stAllLayers;
    // The active layer, which names the master for stActiveLayer; not owned.
    TBaseLayer* Layer = nullptr;

protected:
    // Opens the font's update bracket.
    TTransformRecordingThread(std::u16string_view aName, TTrueTypeFontManager& aFontManager);

    // Records, runs the program and assembles the record (also when the program raises).
    void DoWork() final;
    // The program's work over the range. The base raises "Implement me in ancestor".
    virtual void RunProgram();
    // Saves the glyph's state before its first change; nothing for a glyph saved already or one the
    // run appended.
    void SaveGlyphForUndo(int32_t aGlyphIndex);
    TFontContainer& Font() const;

private:
    void CollectMasters();
    void AssembleRecord();
    bool MasterListed(int32_t aMasterIndex) const;

    TTrueTypeFontManager& fFontManager;
    bool fSuccess = false;
    int32_t fGlyphCountBefore = 0;
    TIntegerList fMasters;
    std::unique_ptr<TSelectedGlyphList> fSelectedGlyphList;
    TIntegerList fTouchedGlyphs;
    std::unique_ptr<TMemoryStream> fStreamMasters;
    std::unique_ptr<TMemoryStream> fStreamGlyphLayers;
    std::unique_ptr<TMemoryStream> fStreamCharacters;
    std::unique_ptr<TMemoryStream> fStreamSelInitial;
    std::unique_ptr<TMemoryStream> fStream;
};

} // namespace qm
