#pragma once
// TGlobalMetrics: the font-wide values that do not vary per master (what head, maxp, OS/2 and meta carry
// for the whole font) and the localised names that belong to the font rather than to an instance. The
// font container owns one; it is saved in the project file and in undo snapshots.
//
// Project-stream record, written at generation 5 (little-endian unless marked):
//   int32 generation; fontRevision 16.16 (4 bytes big-endian); int32 unitsPerEm; created and modified
//   (8 bytes big-endian each); int32 lowestRecPPEM; int32 flags; dlng and slng (uint16 big-endian byte
//   count, UTF-16BE); seven int32 maxp values; int32 fsType; six uint32 code-page and Unicode ranges;
//   achVendID (4 bytes); USE_TYPO_METRICS (1 byte); two int32 optical point sizes; the fourteen name
//   lists in field order.
// The reader takes every generation from 0 to 5 and the form of container versions 1 to 14, which has no
// generation number and stores the revision as a double.

#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TStream;
class TSingleNameList;

class TGlobalMetrics : public TObjectEx {
    QM_CLASS(TGlobalMetrics, TObjectEx)
public:
    // The latest generation of the project-stream record, the one SaveToStream writes.
    static constexpr int32_t kGlobalMetricsGeneration = 5;

    TGlobalMetrics();
    TGlobalMetrics(const TGlobalMetrics&) = delete;
    TGlobalMetrics& operator=(const TGlobalMetrics&) = delete;
    ~TGlobalMetrics() override;

    // Copies every field and every name list.
    void Assign(const TGlobalMetrics& aSource);
    // Another TGlobalMetrics whose project-stream record has the same bytes.
    bool Equals(const TObjectEx* aOther) const override;

    void SaveToStream(TStream& aStream) const;
    // aVersion is the version of the enclosing font-container record (undo snapshots pass 0). Raises
    // EReadError for a stream that ends early, for a generation this reader does not know and for an old
    // revision outside the range of a 16.16 Fixed.
    void LoadFromStream(TStream& aStream, int32_t aVersion);

    // Bit 14 of the head flags: a last-resort font.
    bool LastResort() const;
    void SetLastResort(bool aValue);

    TSingleNameList& FontName() const { return *fFontName; }                                     // name ID 16
    TSingleNameList& NameCopyright() const { return *fNameCopyright; }                           // 0
    TSingleNameList& NameTrademark() const { return *fNameTrademark; }                           // 7
    TSingleNameList& NameDescription() const { return *fNameDescription; }                       // 10
    TSingleNameList& NameLicense() const { return *fNameLicense; }                               // 13
    TSingleNameList& NameLicenseURL() const { return *fNameLicenseURL; }                         // 14
    TSingleNameList& NameVendor() const { return *fNameVendor; }                                 // 8
    TSingleNameList& NameVendorURL() const { return *fNameVendorURL; }                           // 11
    TSingleNameList& NameDesigner() const { return *fNameDesigner; }                             // 9
    TSingleNameList& NameDesignerURL() const { return *fNameDesignerURL; }                       // 12
    TSingleNameList& NameSample() const { return *fNameSample; }                                 // 19
    TSingleNameList& NamePaletteBackgroundLight() const { return *fNamePaletteBackgroundLight; } // 23
    TSingleNameList& NamePaletteBackgroundDark() const { return *fNamePaletteBackgroundDark; }   // 24
    TSingleNameList& NameVarPostScriptPrefix() const { return *fNameVarPostScriptPrefix; }       // 25

    TFixedRec fFontRevision;
    int32_t fUnitsPerEm = 0;
    int64_t fCreated = 0; // seconds since 1904-01-01
    int64_t fModified = 0;
    int32_t fLowestRecPPEM = 7;
    int32_t fFlags = 0;
    std::u16string fDataDlng;
    std::u16string fDataSlng;
    int32_t fMaxZones = 0;
    int32_t fMaxTwilightPoints = 0;
    int32_t fMaxStorage = 0;
    int32_t fMaxFunctionDefs = 0;
    int32_t fMaxInstructionDefs = 0;
    int32_t fMaxStackElements = 0;
    int32_t fMaxSizeOfInstructions = 0;
    int32_t fFontEmbedding = 8; // OS/2 fsType
    uint32_t fCodePageRange1 = 0;
    uint32_t fCodePageRange2 = 0;
    uint32_t fUnicodeRange1 = 0;
    uint32_t fUnicodeRange2 = 0;
    uint32_t fUnicodeRange3 = 0;
    uint32_t fUnicodeRange4 = 0;
    TTag fVendID;
    bool fUseTypoMetrics = true;
    int32_t fLowerOpticalPointSize = 0;
    int32_t fUpperOpticalPointSize = 0;

private:
    // The fourteen name lists in stream order.
    TSingleNameList* NameListAt(int i) const;

    std::unique_ptr<TSingleNameList> fFontName;
    std::unique_ptr<TSingleNameList> fNameCopyright;
    std::unique_ptr<TSingleNameList> fNameTrademark;
    std::unique_ptr<TSingleNameList> fNameDescription;
    std::unique_ptr<TSingleNameList> fNameLicense;
    std::unique_ptr<TSingleNameList> fNameLicenseURL;
    std::unique_ptr<TSingleNameList> fNameVendor;
    std::unique_ptr<TSingleNameList> fNameVendorURL;
    std::unique_ptr<TSingleNameList> fNameDesigner;
    std::unique_ptr<TSingleNameList> fNameDesignerURL;
    std::unique_ptr<TSingleNameList> fNameSample;
    std::unique_ptr<TSingleNameList> fNamePaletteBackgroundLight;
    std::unique_ptr<TSingleNameList> fNamePaletteBackgroundDark;
    std::unique_ptr<TSingleNameList> fNameVarPostScriptPrefix;
};

} // namespace qm
