#pragma once
// Font collection files (TrueType Collection, tag 'ttcf'): TTrueTypeCollection tests such a file, lists
// the name information of every member and writes chosen members out as standalone font files;
// TTrueTypeCollectionFont is one member.
//
// Collection header, big-endian: 'ttcf', version (1.0 or 2.0 as 16.16), numFonts, then one 32-bit offset
// per member to its table directory, counted from the start of the file (the fields that version 2.0
// adds after the offsets are not read). A member's table directory has the sfnt layout, with table
// offsets counted from the start of the collection.
//
// A member written out is a complete sfnt font: its tables in tag order in the directory, their data in
// the built-in TrueType order (whatever the member's outlines), each padded to four bytes, checksums over
// the padded data and head's checkSumAdjustment for the whole file.

#include "fontdata/records/font_data_types.h"
#include "fontdata/records/general_font_info.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TFontTable;
class TFontTables;
class TProgressThreadEx;
class TStream;

class TTrueTypeCollectionFont {
public:
    TTrueTypeCollectionFont();
    TTrueTypeCollectionFont(const TTrueTypeCollectionFont&) = delete;
    TTrueTypeCollectionFont& operator=(const TTrueTypeCollectionFont&) = delete;
    ~TTrueTypeCollectionFont();

    // Reads the member whose table directory starts at the stream's position: head and name as table
    // objects, every other table as its raw bytes. A table that reaches beyond the stream raises
    // FontException "This is not a valid font file."; a second table of a tag raises the table list's
    // "Table %s already exists!".
    void LoadFromStream(TStream& fsFont);
    // Reads only what the member's entry in the font list needs (name, OS/2 and whether it has glyf) and
    // appends one item to the list. Raises as LoadFromStream.
    void ExtractFontNameFromStream(TStream& fsFont, TGeneralFontInfoList& TheGeneralFontInfoList);
    // Writes the member as a standalone font at the stream's position, which is left after its data.
    void SaveToStream(TStream& sTrueTypeFont);
    // The same into a file, which is replaced as a whole (readers never see a part of it).
    void SaveToFile(const std::u16string& Filename);

    int32_t NumberOfTables() const;
    TFontTable* FontTableHead() const;
    TFontTable* FontTableName() const;
    TFontTable* FontTableOS_2() const;

    uint32_t FVersion = 0;
    std::unique_ptr<TFontTables> FontTables;
    // The order in which SaveToStream lays out the table data.
    std::vector<std::u16string> PreferredTableOffsetOrderStringList;
    bool fTrueTypeBasedOutlines = false;
};

class TTrueTypeCollection {
public:
    // Sender, activity text, percentage.
    using TProgressEvent =
        std::function<void(TTrueTypeCollection& aSender, const std::u16string& aText, int32_t aPercentage)>;

    TTrueTypeCollection();
    TTrueTypeCollection(const TTrueTypeCollection&) = delete;
    TTrueTypeCollection& operator=(const TTrueTypeCollection&) = delete;
    ~TTrueTypeCollection();

    // Whether the file is a collection: at least 200 bytes, 'ttcf', version 1.0 or 2.0, and every member
    // offset present and inside the file. aNumFonts is the header's count whenever the header could be
    // read (also when an offset or the offsets themselves lie beyond the end), else 0. Never raises.
    static bool IsValidTrueTypeCollection(const std::u16string& aFilename, uint32_t& aNumFonts);

    // Fill TheGeneralFontInfoList with one item per member, in collection order, each with the registry
    // name of the whole collection ("A & B (TrueType)"). A stream that is not a collection leaves the list
    // empty. A header whose numFonts offsets do not fit the stream raises FontException naming numFonts
    // (and the file); a member table beyond the end raises "This is not a valid font file.".
    void ExtractFontInfoFromFile(const std::u16string& aFilename);
    void ExtractFontInfoFromStream(TStream& fsFont);

    // Write every member whose item is Selected as aDestFolder + aDestPrefixFilename + index + ".ttf",
    // index counted from 0 in collection order. The list must have been filled from the same collection.
    // Nothing is written for a stream that is not a collection; errors while writing a member propagate,
    // members written before stay.
    void SaveExtractedTrueTypeFontsToFileFromFile(const std::u16string& aFilename,
                                                  const std::u16string& aDestFolder,
                                                  const std::u16string& aDestPrefixFilename);
    void SaveExtractedTrueTypeFontsToFileFromStream(TStream& fsFont, const std::u16string& aDestFolder,
                                                    const std::u16string& aDestPrefixFilename);

    int32_t FontDataSize() const { return FFontDataSize; }

    TProgressEvent FOnProgress;
    int32_t FFontDataSize = 0;
    TGeneralFontInfoList TheGeneralFontInfoList;
    // The thread whose termination stops an extraction between steps; not owned, may be null.
    TProgressThreadEx* CallingThread = nullptr;

private:
    void ExtractFontInfo(TStream& fsFont, const std::u16string& aFilename);
    void SaveExtracted(TStream& fsFont, const std::u16string& aDestFolder,
                       const std::u16string& aDestPrefixFilename, const std::u16string& aFilename);
    bool CallingThreadTerminated() const;
    void DoProgress(const std::u16string& aText, int32_t aPercentage);
};

} // namespace qm
