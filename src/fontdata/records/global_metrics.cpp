/*
 * Holds the font-wide numbers, flags and names of a font and turns them into a binary record and
 * back. SaveToStream writes one layout, led by a generation number; LoadFromStream uses that
 * number to decide which fields are present, which bytes to pass over and which values to fill in.
 * Both walk the fields in the same fixed order, so a change to one needs the matching change in
 * the other. Equals compares two objects through the bytes SaveToStream produces, and the name
 * lists are reached by index through NameListAt.
 */
#include "fontdata/records/global_metrics.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

namespace qm {

namespace {

// Both the size of the table in NameListAt and the number of lists in a record. The record stores
// no count, so a changed value needs a new generation, or LoadFromStream would misread records
// saved before.
constexpr int kMetricsNameListCount = 14;
// The head flag of a last-resort font.
constexpr int32_t kHeadLastResortBit = 14;

// Passes over bytes that older generations stored and this one no longer uses.
void SkipRetiredBytes(TStream& aStream, int64_t aCount) {
    // Checked before the Seek, so a record cut short is reported here with the position unmoved.
    // With 12 bytes to skip and 5 left, the message gives both numbers.
    const int64_t remaining = aStream.Remaining();
    if (aCount > remaining) {
        throw EReadError(qm::Format(
            u"Global metrics: %d bytes to skip exceed the %d bytes left in the stream", {aCount, remaining}));
    }
    aStream.Seek(aCount, TSeekOrigin::soCurrent);
}

// Counterpart of the AsFixed write in SaveToStream. The cast keeps the bit pattern, so negative
// values survive: 0xFFFF0000 becomes -65536.
TFixedRec ReadFixedBigEndian(TStream& aStream) {
    return TFixedRec::FromFixed(static_cast<int32_t>(StreamReadULongBigEndian(aStream)));
}

} // namespace

// Every list exists from the start, because Assign, SaveToStream and LoadFromStream use the
// pointers from NameListAt without a null check.
TGlobalMetrics::TGlobalMetrics()
    : fFontName(std::make_unique<TSingleNameList>()), fNameCopyright(std::make_unique<TSingleNameList>()),
      fNameTrademark(std::make_unique<TSingleNameList>()),
      fNameDescription(std::make_unique<TSingleNameList>()),
      fNameLicense(std::make_unique<TSingleNameList>()), fNameLicenseURL(std::make_unique<TSingleNameList>()),
      fNameVendor(std::make_unique<TSingleNameList>()), fNameVendorURL(std::make_unique<TSingleNameList>()),
      fNameDesigner(std::make_unique<TSingleNameList>()),
      fNameDesignerURL(std::make_unique<TSingleNameList>()), fNameSample(std::make_unique<TSingleNameList>()),
      fNamePaletteBackgroundLight(std::make_unique<TSingleNameList>()),
      fNamePaletteBackgroundDark(std::make_unique<TSingleNameList>()),
      fNameVarPostScriptPrefix(std::make_unique<TSingleNameList>()) {}

// Defined here because deleting the lists through unique_ptr needs the complete TSingleNameList
// type.
TGlobalMetrics::~TGlobalMetrics() = default;

// The order of this table is the order of the lists in the stream, so moving an entry would load
// saved names into the wrong list. The index must be 0 to 13 and is not checked. The object keeps
// ownership of the list returned.
TSingleNameList* TGlobalMetrics::NameListAt(int i) const {
    TSingleNameList* const lists[kMetricsNameListCount] = {fFontName.get(),
                                                           fNameCopyright.get(),
                                                           fNameTrademark.get(),
                                                           fNameDescription.get(),
                                                           fNameLicense.get(),
                                                           fNameLicenseURL.get(),
                                                           fNameVendor.get(),
                                                           fNameVendorURL.get(),
                                                           fNameDesigner.get(),
                                                           fNameDesignerURL.get(),
                                                           fNameSample.get(),
                                                           fNamePaletteBackgroundLight.get(),
                                                           fNamePaletteBackgroundDark.get(),
                                                           fNameVarPostScriptPrefix.get()};
    return lists[i];
}

// Copies the contents of the name lists into this object's own lists, so the two objects share
// nothing through them. A new member has to be added here as well as in SaveToStream and
// LoadFromStream.
void TGlobalMetrics::Assign(const TGlobalMetrics& aSource) {
    if (&aSource == this) {
        return;
    }
    fFontRevision = aSource.fFontRevision;
    fUnitsPerEm = aSource.fUnitsPerEm;
    fCreated = aSource.fCreated;
    fModified = aSource.fModified;
    fLowestRecPPEM = aSource.fLowestRecPPEM;
    fFlags = aSource.fFlags;
    fDataDlng = aSource.fDataDlng;
    fDataSlng = aSource.fDataSlng;
    fMaxZones = aSource.fMaxZones;
    fMaxTwilightPoints = aSource.fMaxTwilightPoints;
    fMaxStorage = aSource.fMaxStorage;
    fMaxFunctionDefs = aSource.fMaxFunctionDefs;
    fMaxInstructionDefs = aSource.fMaxInstructionDefs;
    fMaxStackElements = aSource.fMaxStackElements;
    fMaxSizeOfInstructions = aSource.fMaxSizeOfInstructions;
    fFontEmbedding = aSource.fFontEmbedding;
    fCodePageRange1 = aSource.fCodePageRange1;
    fCodePageRange2 = aSource.fCodePageRange2;
    fUnicodeRange1 = aSource.fUnicodeRange1;
    fUnicodeRange2 = aSource.fUnicodeRange2;
    fUnicodeRange3 = aSource.fUnicodeRange3;
    fUnicodeRange4 = aSource.fUnicodeRange4;
    fVendID = aSource.fVendID;
    fUseTypoMetrics = aSource.fUseTypoMetrics;
    fLowerOpticalPointSize = aSource.fLowerOpticalPointSize;
    fUpperOpticalPointSize = aSource.fUpperOpticalPointSize;
    for (int i = 0; i < kMetricsNameListCount; ++i) {
        NameListAt(i)->Assign(*aSource.NameListAt(i));
    }
}

// A null pointer or an object of another class gives False. Otherwise both are saved to memory and
// the bytes compared, so exactly what SaveToStream writes counts: two objects that differ only in
// fModified are unequal.
bool TGlobalMetrics::Equals(const TObjectEx* aOther) const {
    const auto* other = dynamic_cast<const TGlobalMetrics*>(aOther);
    if (other == nullptr) {
        return false;
    }
    TMemoryStream theirs;
    other->SaveToStream(theirs);
    TMemoryStream ours;
    SaveToStream(ours);
    return SameMemoryStreams(ours, theirs);
}

// The flag lives inside fFlags, so it is copied, saved and compared with that field and has no
// stream entry of its own.
bool TGlobalMetrics::LastResort() const {
    return IsBitSet(static_cast<uint32_t>(fFlags), kHeadLastResortBit);
}

void TGlobalMetrics::SetLastResort(bool aValue) {
    fFlags = static_cast<int32_t>(ChangeBit(static_cast<uint32_t>(fFlags), kHeadLastResortBit, aValue));
}

// The generation goes first because LoadFromStream needs it before it can interpret the rest. What
// is written here must be read back with a container version outside 1 to 14, since for those
// LoadFromStream expects a double in this place.
void TGlobalMetrics::SaveToStream(TStream& aStream) const {
    StreamWriteInteger(aStream, kGlobalMetricsGeneration);
    StreamWriteULongBigEndian(aStream, static_cast<uint32_t>(fFontRevision.AsFixed()));
    StreamWriteInteger(aStream, fUnitsPerEm);
    StreamWriteInt64BigEndian(aStream, fCreated);
    StreamWriteInt64BigEndian(aStream, fModified);
    StreamWriteInteger(aStream, fLowestRecPPEM);
    StreamWriteInteger(aStream, fFlags);
    StreamWriteUnicodeStringBigEndian(aStream, fDataDlng);
    StreamWriteUnicodeStringBigEndian(aStream, fDataSlng);
    StreamWriteInteger(aStream, fMaxZones);
    StreamWriteInteger(aStream, fMaxTwilightPoints);
    StreamWriteInteger(aStream, fMaxStorage);
    StreamWriteInteger(aStream, fMaxFunctionDefs);
    StreamWriteInteger(aStream, fMaxInstructionDefs);
    StreamWriteInteger(aStream, fMaxStackElements);
    StreamWriteInteger(aStream, fMaxSizeOfInstructions);
    StreamWriteInteger(aStream, fFontEmbedding);
    StreamWriteLongWord(aStream, fCodePageRange1);
    StreamWriteLongWord(aStream, fCodePageRange2);
    StreamWriteLongWord(aStream, fUnicodeRange1);
    StreamWriteLongWord(aStream, fUnicodeRange2);
    StreamWriteLongWord(aStream, fUnicodeRange3);
    StreamWriteLongWord(aStream, fUnicodeRange4);
    StreamWriteTag(aStream, fVendID);
    StreamWriteBoolean(aStream, fUseTypoMetrics);
    StreamWriteInteger(aStream, fLowerOpticalPointSize);
    StreamWriteInteger(aStream, fUpperOpticalPointSize);
    for (int i = 0; i < kMetricsNameListCount; ++i) {
        NameListAt(i)->SaveToStream(aStream);
    }
}

// Container versions 1 to 14 leave generation at 0, which selects the oldest layout below. An
// exception part-way leaves the fields read so far already changed.
void TGlobalMetrics::LoadFromStream(TStream& aStream, int32_t aVersion) {
    int32_t generation = 0;
    // Container records before version 15 carry no generation and a double revision.
    if (aVersion >= 1 && aVersion <= 14) {
        const double revision = StreamReadDouble(aStream);
        // Only the conversion is guarded; a failure of the read above passes through unchanged.
        try {
            DoubleToFixedRec(fFontRevision, revision);
        } catch (const ERangeError& e) {
            // Damaged data, like any other field that cannot be read.
            throw EReadError(u"Global metrics: fontRevision: " + e.Message());
        }
    } else {
        generation = StreamReadInteger(aStream);
        // A generation above the known one has an unknown layout, so it is refused before any
        // field is overwritten.
        if (generation < 0 || generation > kGlobalMetricsGeneration) {
            throw EReadError(qm::Format(u"Global metrics: unknown generation %d", {generation}));
        }
        fFontRevision = ReadFixedBigEndian(aStream);
    }
    fUnitsPerEm = StreamReadInteger(aStream);
    fCreated = StreamReadInt64BigEndian(aStream);
    fModified = StreamReadInt64BigEndian(aStream);
    fLowestRecPPEM = StreamReadInteger(aStream);
    fFlags = StreamReadInteger(aStream);
    // The retired bytes sit between live fields, so each skip must stay at its place in the
    // sequence. Generations 0 and 1 pass over 12, 4, 18 and 4 bytes, 38 in all; generation 2
    // passes over 20.
    if (generation < 3) {
        SkipRetiredBytes(aStream, 12);
    }
    fDataDlng = StreamReadUnicodeStringBigEndian(aStream);
    fDataSlng = StreamReadUnicodeStringBigEndian(aStream);
    // Values filled in for an older record become ordinary ones: the next SaveToStream writes them
    // out like any others.
    if (generation >= 5) {
        fMaxZones = StreamReadInteger(aStream);
        fMaxTwilightPoints = StreamReadInteger(aStream);
        fMaxStorage = StreamReadInteger(aStream);
        fMaxFunctionDefs = StreamReadInteger(aStream);
        fMaxInstructionDefs = StreamReadInteger(aStream);
        fMaxStackElements = StreamReadInteger(aStream);
        fMaxSizeOfInstructions = StreamReadInteger(aStream);
    } else {
        // Older projects had no maxp values of their own: these generous limits stood in for them.
        fMaxZones = 2;
        fMaxTwilightPoints = 500;
        fMaxStorage = 1000;
        fMaxFunctionDefs = 300;
        fMaxInstructionDefs = 0;
        fMaxStackElements = 10000;
        fMaxSizeOfInstructions = 30000;
    }
    if (generation < 3) {
        SkipRetiredBytes(aStream, 4);
    }
    if (generation < 2) {
        SkipRetiredBytes(aStream, 18);
    }
    fFontEmbedding = StreamReadInteger(aStream);
    if (generation < 3) {
        SkipRetiredBytes(aStream, 4);
    }
    fCodePageRange1 = StreamReadLongWord(aStream);
    fCodePageRange2 = StreamReadLongWord(aStream);
    fUnicodeRange1 = StreamReadLongWord(aStream);
    fUnicodeRange2 = StreamReadLongWord(aStream);
    fUnicodeRange3 = StreamReadLongWord(aStream);
    fUnicodeRange4 = StreamReadLongWord(aStream);
    fVendID = StreamReadTag(aStream);
    // Earlier records hold no such flag, and the member then keeps the value it had before the
    // call.
    if (generation >= 4) {
        fUseTypoMetrics = StreamReadBoolean(aStream);
    }
    fLowerOpticalPointSize = StreamReadInteger(aStream);
    fUpperOpticalPointSize = StreamReadInteger(aStream);
    // Generations 0 and 1 end before the names, so reading on would take bytes that belong to
    // whatever follows the record. The lists then stay as they were.
    if (generation >= 2) {
        for (int i = 0; i < kMetricsNameListCount; ++i) {
            NameListAt(i)->LoadFromStream(aStream, false);
        }
    }
}

} // namespace qm
