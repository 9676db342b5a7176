#pragma once
// Glyph range lists and the OpenType Coverage table.
//
// The range lists turn a list of glyph ids into runs of consecutive ids; the Coverage and the ClassDef
// writers both build their format 2 records from them. TGlyphClassEntryList pairs glyphs with class
// values for the ClassDef format 1 form. TOpenTypeCoverageTable holds a Coverage table as the ids in
// coverage order (an id's coverage index is its position) and reads and writes both OpenType formats.

#include "layout/model/glyph_id_list.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>

namespace qm {

class TStream;
class TOpenTypeFeatureSet;
class TLayoutTableBodyReader;

// One run of consecutive glyph ids, StartGlyph to EndGlyph inclusive, with the value its list kind
// attaches to it (0, a class value or a start coverage index).
struct TGlyphRangeEntry {
    int32_t StartGlyph = 0;
    int32_t EndGlyph = 0;
    int32_t Data = 0;

    friend bool operator==(const TGlyphRangeEntry&, const TGlyphRangeEntry&) = default;
};

class TAbstractGlyphRangeList : public TList<TGlyphRangeEntry> {
public:
    ~TAbstractGlyphRangeList() override;

    // Appends the runs of the ids in input order, without clearing the list. An id that is not the
    // previous one plus one (as integers: 65535 is not followed by 0) starts a new run, so unsorted
    // input gives runs out of order and a repeated id a second run at the same id.
    void Assign(const TGlyphIdList& aIds);
    // Called once for every finished run to fill its Data.
    virtual void SetEntryData(TGlyphRangeEntry& aEntry);
    // Sorts the runs by StartGlyph, ascending; runs with the same start keep their order.
    virtual void SortByRange();
};

// Runs of one class: every run carries the class value set before Assign.
class TClassRangeList : public TAbstractGlyphRangeList {
public:
    int32_t ClassId() const { return fClassId; }
    void SetClassId(int32_t aClassId) { fClassId = aClassId; }
    void SetEntryData(TGlyphRangeEntry& aEntry) override;

private:
    int32_t fClassId = 0;
};

// Runs of a coverage: every run carries the coverage index of its first glyph.
class TCoverageRangeList : public TAbstractGlyphRangeList {
public:
    int32_t CoverageIndex() const { return fCoverageIndex; }
    void SetEntryData(TGlyphRangeEntry& aEntry) override;
    void SortByRange() override;
    // Sets each run's Data to the number of glyphs in the runs before it, in list order.
    void RenumberCoverageIndexes();

private:
    int32_t fCoverageIndex = 0;
};

struct TGlyphClassEntry {
    int32_t GlyphId = 0;
    int32_t ClassId = 0;

    friend bool operator==(const TGlyphClassEntry&, const TGlyphClassEntry&) = default;
};

class TGlyphClassEntryList : public TList<TGlyphClassEntry> {
public:
    ~TGlyphClassEntryList() override;

    // Appends one entry per id, in order.
    void AddGlyphList(const TGlyphIdList& aIds, int32_t aClassId);
    // The ClassId of the first entry with that glyph, 0 when there is none (a linear walk).
    int32_t GlyphClass(int32_t aGlyphId) const;
    // Sorts by GlyphId, ascending; entries of one glyph keep their order, so after entries were added
    // class by class the lowest class value comes first.
    void SortByGlyphId();
};

class TOpenTypeCoverageTable;
// The coverage classes' virtual constructor (the pair kerning coverage derives from this class).
using TOpenTypeCoverageTableClass = std::unique_ptr<TOpenTypeCoverageTable> (*)(TOpenTypeFeatureSet*);

class TOpenTypeCoverageTable : public TGlyphIdList {
public:
    explicit TOpenTypeCoverageTable(TOpenTypeFeatureSet* aFeatureSet);
    ~TOpenTypeCoverageTable() override;
    static std::unique_ptr<TOpenTypeCoverageTable> Create(TOpenTypeFeatureSet* aFeatureSet);

    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }

    // Appends the id unless the table already holds it.
    void AddUnique(uint16_t aGlyphIndex);
    // Ascending as unsigned 16-bit ids; repeats stay.
    void SortByGlyphIndex();

    // Clears the table and reads a Coverage table of either format. An unknown format raises
    // EOTLFTableReaderException "Unsupported Coverage table format" and leaves the table empty; so does
    // a table that would list more than 65,536 ids. A truncated body adds nothing.
    void LoadFromStream(TStream& aStream);
    // A format 1 body (no format field), appended in stored order without clearing. With
    // aStartWithSecondGlyph and a count above 0 one id fewer than the count is read: the count of the
    // input sequence of a context rule includes a first glyph that is stored elsewhere.
    void LoadFromStreamFormat1(TStream& aStream, bool aStartWithSecondGlyph);
    // A format 2 body (no format field), appended; records whose end lies below their start add nothing.
    void LoadFromStreamFormat2(TStream& aStream);

    // Writes format 1 when it is strictly smaller than format 2, otherwise format 2 (a tie and an
    // empty table give format 2). A form whose count would exceed 65,535 cannot be written; when neither
    // form can, Exception is raised and nothing is written.
    void SaveToStream(TStream& aStream) const;
    void SaveToStreamFormat1(TStream& aStream) const;
    void SaveToStreamFormat2(TStream& aStream) const;

    // The sizes in bytes of the two forms: 4 + 2 * ids, and 4 + 6 * runs.
    int64_t Format1Size() const;
    int64_t Format2Size() const;
    // The number of runs of consecutive ids, as the format 2 writer builds them.
    int32_t RunCount() const;

private:
    // aCount glyph ids, or aRangeCount RangeRecords, from the body's position, appended; a body cut short
    // adds nothing.
    void LoadGlyphArray(TLayoutTableBodyReader& aBody, size_t aCount);
    void LoadRangeRecords(TLayoutTableBodyReader& aBody, uint16_t aRangeCount);

    TOpenTypeFeatureSet* fFeatureSet;
};

} // namespace qm
