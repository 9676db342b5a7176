#pragma once
// TCFFFont: the content of a CFF table, a font set of font entries with the String INDEX of custom
// strings and the Global Subr INDEX. Reading takes the header, Name INDEX, Top DICT INDEX, String INDEX
// and Global Subr INDEX, then the first font's structures (a CID-keyed font with its FDArray, FDSelect
// and per-font local subroutines); further fonts of a set are not read.
//
// Writing lays out one font entry: header, Name INDEX, Top DICT INDEX, String INDEX, an empty Global
// Subr INDEX, zero bytes up to the charset (its offset is reserved before the Top DICT's length is
// known), then for a name-keyed entry the format 0 charset, the CharStrings INDEX and the Private DICT;
// for a CID-keyed entry the charset of CIDs, FDSelect, the CharStrings INDEX, the FDArray and each Font
// DICT's Private DICT. A dry run of the Top DICT (and of the Font DICTs) into a TDevNullStream registers
// its strings first. Top DICT strings keep what CleanPrintableText leaves; only the font and glyph
// names are reduced to PostScript name characters.
//
// An entry that holds the DICT values a font read (KeepDictValuesOf) writes its Top DICT and Private
// DICT with those values; one filled by a conversion alone writes its own fields.

#include "sfnt/cff/cff_data_structures.h"

#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_record_layout.h"
#include "rtl/streams.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

// The CFF header; hdrSize counts it with any bytes a later version adds to it.
struct TCFFHeader {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t hdrSize = 0;
    uint8_t offSize = 0;
};
constexpr TRecordLayout kCFFHeaderLayout{
    TRecordField{u"major", &TCFFHeader::major},
    TRecordField{u"minor", &TCFFHeader::minor},
    TRecordField{u"hdrSize", &TCFFHeader::hdrSize},
    TRecordField{u"offSize", &TCFFHeader::offSize},
};
static_assert(kCFFHeaderLayout.Size == 4);

class TBaseGlyphLayer;
class TBaseLayerInstance;
class TCFFCharStrings;
class TFontContainer;
class TTableCmap;

// Swallows what is written and counts it: its size and position are the bytes written so far.
class TDevNullStream : public TStream {
public:
    // 0: nothing to read.
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return fCount; }

private:
    int64_t fCount = 0;
};

struct TCFFFontEntrySaveStreams {
    TMemoryStream Charset;
    TMemoryStream CharStrings;
    TMemoryStream Encoding;
    TMemoryStream Subroutines;
    TMemoryStream PrivateDict;
    TMemoryStream FDSelect;
    TMemoryStream FDArray;
};

struct TCFFFontSaveStreams {
    TMemoryStream Strings;
    TMemoryStream GlobalSubroutines;
};

class TCFFFontEntry : public TCFFObject {
    QM_CLASS(TCFFFontEntry, TCFFObject)
public:
    explicit TCFFFontEntry(TCFFFont* aParent);
    ~TCFFFontEntry() override;

    int32_t GlyphCount() const;
    // The Top DICT (aDictStream) with every structure it names in aFontStream.
    void LoadFromStream(TStream& aFontStream, TStream& aDictStream);
    using TCFFObject::LoadFromStream;
    // Draws glyph aIndex into aLayer through the charstring interpreter (type2_charstrings.h).
    void GetGlyphOutline(int32_t aIndex, const TTableCmap* aCMAPTable, TBaseGlyphLayer* aLayer);
    // The local subroutines of the Font DICT that FDSelect names for the glyph.
    TCFFSubroutines* GetCIDSubroutines(int32_t aIndex) const;
    void PrepareForSave();
    void SaveDictToStream(TStream& aStream, int32_t aAssumedOffset);
    void SavePrivateDict(TStream& aStream);
    // The charset, CharStrings and Private DICT at the offsets of the last SaveDictToStream.
    void SaveToStream(TStream& aStream) override;
    void SetFullFontName(std::u16string_view aValue) { fFullFontName = aValue; }
    // Written CID-keyed: a CID-keyed entry with its Font DICTs.
    bool WritesCIDKeyed() const { return fIsCID && fFDArray->Count() > 0; }
    // The Font DICT that FDSelect names for glyph aIndex; raises FontException where there is none.
    TCFFFontEntry* GetCIDFontDict(int32_t aIndex) const;
    // Takes the Top DICT and Private DICT values aRead read, with its widths; of a CID-keyed aRead also
    // the CIDs of its charset, its FDSelect and a copy of each Font DICT. The glyphs already added to the
    // charset must be as many as aRead has, or FontException is raised.
    void KeepDictValuesOf(const TCFFFontEntry& aRead);
    // Whether a name-keyed entry's String INDEX can hold its glyph names beside the Top DICT's strings:
    // every glyph name that is no standard string takes a SID of its own, and SIDs are 16 bits wide.
    bool GlyphNamesFitStrings() const;
    // Makes a name-keyed entry CID-keyed under the ordering Adobe-Identity-0: glyph i gets CID i, and one
    // Font DICT, with the entry's own Private DICT values and widths, serves every glyph. The Top DICT
    // written from the entry's fields then starts with ROS and gives CIDCount; no glyph name is stored.
    void MakeIdentityCIDKeyed();

    std::u16string fFontName;
    std::u16string fVersion;
    std::u16string fCopyright;
    std::u16string fFullFontName;
    std::u16string fFamilyName;
    std::u16string fWeight;
    bool fIsFixedPitch = false;
    double fItalicAngle = 0;
    int32_t fUnderlinePosition = -100;
    int32_t fUnderlineThickness = 50;
    TRect fFontBBox;
    TCM Matrix2;
    int32_t fCharStringType = 2;
    bool fIsCID = false;
    double fBlueScale = 0.039625;
    double fBlueShift = 7;
    double fBlueFuzz = 1;
    double fExpansionFactor = 0.06;
    bool fForceBold = false;
    int32_t fDefaultWidthX = 0;
    int32_t fNominalWidthX = 0;
    // As read, in file order, without offsets; empty where nothing was read.
    std::vector<TCFFDictValue> fTopDictValues;
    std::vector<TCFFDictValue> fPrivateDictValues;
    std::unique_ptr<TCFFCharset> fCharSet;
    std::unique_ptr<TCFFCharStrings> fCharStrings;
    std::unique_ptr<TCFFSubroutines> fSubr;
    std::unique_ptr<TCFFEncoding> fEncoding;
    std::unique_ptr<TCFFFDSelect> fFDSelect;
    std::unique_ptr<TCFFFDArray> fFDArray;
    TFontContainer* fFontContainer = nullptr;
    std::unique_ptr<TCFFFontEntrySaveStreams> fSaveStreams;
    int32_t fOffsetCharset = 0;
    int32_t fOffsetCharStrings = 0;
    int32_t fOffsetPrivate = 0;
    int32_t fOffsetFDSelect = 0;
    int32_t fOffsetFDArray = 0;
    int32_t fOffsetFDPrivates = 0;

private:
    void PrepareCIDStreams();
    void SaveFDArray(TStream& aStream);
};

class TCFFFont : public TObjectEx {
    QM_CLASS(TCFFFont, TObjectEx, .LogTagName = u"CFF")
public:
    TCFFFont();
    ~TCFFFont() override;

    int32_t Count() const { return fFonts.Count(); }
    TCFFFontEntry* GetItem(int32_t aIndex) const { return fFonts.Items(aIndex); }
    TCFFFontEntry* AddEntry();
    void Clear();
    // aStream positioned at the table start; offsets count from there.
    void LoadFromStream(TStream& aStream);
    // Into an empty stream whose position 0 is the table start.
    void SaveToStream(TStream& aStream);
    // A standard string's SID, or 391 plus the custom string's index. Glyph and font names are sanitised
    // (aSanitize); Top DICT strings are stored as given.
    int32_t SetStringBySID(std::u16string_view aString, bool aSanitize = true);
    std::u16string GetStringBySID(int32_t aSID) const;

    TObjectList<TCFFFontEntry> fFonts;
    std::unique_ptr<TCFFStringIndex> fNonStdStrings;
    std::unique_ptr<TCFFSubroutines> fSubrsGlobal;
    std::unique_ptr<TCFFFontSaveStreams> fSaveStreams;
    int32_t fUnitsPerEm = 1000;
    std::unique_ptr<TBaseLayerInstance> fLayerInstance;

private:
    void PrepareGlobalStreams();
};

} // namespace qm
