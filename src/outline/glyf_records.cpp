// One glyph outline as a TrueType glyf record, and the component records of a composite for the
// composite stream of a WOFF2 transformed glyf table.
//
// Reading decodes the record from the bytes between StartPos and EndPos (or the stream's end) in memory,
// with every read checked against them, into plain arrays first; the elements are made only when the
// whole record was there. A read that would pass the end stops the decoding: the outline then gets no
// elements (only the instructions, when they were read) and the warning that the record exceeds its
// boundary, so a record never reads its neighbour's bytes and a hostile count never allocates more than
// the bytes can describe.
//
// Writing builds the whole record in memory and hands it to the stream in one write, after every check:
// a value the record cannot hold raises FontException naming the glyph before any byte is written.

#include "outline/glyf_records.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/composite_member.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/streams.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

namespace qm {

namespace {

namespace glyf_pf = glyf_point_flags;
namespace glyf_cf = glyf_component_flags;

// What a read was reading, for the message when it would pass the end of the record: a field of the
// record, and the point, contour or component it belongs to (Owner null: the record's own field). An
// array read at once (ItemSize above 0) counts the entry that does not fit from Index.
struct TGlyfField {
    std::u16string_view Name;
    const char16_t* Owner = nullptr;
    int32_t Index = 0;
    int32_t ItemSize = 0;
};

// A read that would pass the end of the record's bytes; Position is where that read would have ended.
struct TGlyfRecordOverrun {
    int64_t Position = 0;
    TGlyfField Field;
};

// "flags of point 12", "endPtsOfContours of contour 2", "instructionLength".
std::u16string GlyfFieldText(const TGlyfField& aField) {
    if (aField.Owner == nullptr) {
        return std::u16string(aField.Name);
    }
    return Format(u"%s of %s %d", {aField.Name, aField.Owner, aField.Index});
}

// Checked big-endian reads over the record's bytes; positions are the stream's. The bytes are a memory
// stream's own, or copied from another stream as far as the reads need them (never more than the limit),
// so a far EndPos does not make every record read the rest of a file. A read may move the bytes: keep
// offsets (Offset, At), not pointers, across reads.
class TGlyfRecordBytes {
public:
    // The bytes of a memory stream: aSize of them at aData.
    TGlyfRecordBytes(const uint8_t* aData, int64_t aSize, int64_t aBase)
        : fData(aData), fSize(aSize), fLimit(aSize), fBase(aBase) {}
    // The bytes of aSource from aBase on, at most aLimit of them, fetched into aBuffer.
    TGlyfRecordBytes(TStream& aSource, std::vector<uint8_t>& aBuffer, int64_t aLimit, int64_t aBase)
        : fLimit(aLimit), fBase(aBase), fSource(&aSource), fBuffer(&aBuffer) {
        fBuffer->clear();
    }

    int64_t Position() const { return fBase + fAt; }
    int64_t Offset() const { return fAt; }
    const uint8_t* At(int64_t aOffset) const { return fData + aOffset; }

    const uint8_t* Take(int64_t aCount, const TGlyfField& aField) {
        if (aCount > fSize - fAt) [[unlikely]] {
            FetchOrThrow(aCount, aField);
        }
        const uint8_t* p = fData + fAt;
        fAt += aCount;
        return p;
    }
    // Whether aCount more bytes can be taken.
    bool Has(int64_t aCount) { return aCount <= fSize - fAt || Fetch(fAt + aCount); }
    uint8_t UInt8(const TGlyfField& aField) { return *Take(1, aField); }
    uint16_t UInt16(const TGlyfField& aField) { return LoadBigEndian<uint16_t>(Take(2, aField)); }
    int16_t Int16(const TGlyfField& aField) { return static_cast<int16_t>(UInt16(aField)); }
    // A record of aLayout whose first aTaken bytes were taken already; the overrun names the first of its
    // fields that does not fit, as a field of aOwner aIndex when aOwner is given.
    template <class Layout, class Record>
    void ReadRecord(const Layout& aLayout, Record& aRecord, const char16_t* aOwner = nullptr,
                    int32_t aIndex = 0, int64_t aTaken = 0) {
        const int64_t count = static_cast<int64_t>(aLayout.Size) - aTaken;
        if (count > fSize - fAt) [[unlikely]] {
            FetchRecordOrThrow(aLayout, aOwner, aIndex, aTaken);
        }
        aLayout.Load(std::span<const uint8_t>(fData + fAt - aTaken, aLayout.Size), aRecord);
        fAt += count;
    }

private:
    // Kept out of line, so that the reads of bytes already there stay short.
    [[gnu::noinline]] void FetchOrThrow(int64_t aCount, const TGlyfField& aField) {
        if (!Fetch(fAt + aCount)) {
            TGlyfField field = aField;
            if (field.ItemSize > 0) {
                field.Index += static_cast<int32_t>(AvailableAfterOverrun() / field.ItemSize);
            }
            throw TGlyfRecordOverrun{fBase + fAt + aCount, field};
        }
    }
    template <class Layout>
    [[gnu::noinline]] void FetchRecordOrThrow(const Layout& aLayout, const char16_t* aOwner, int32_t aIndex,
                                              int64_t aTaken) {
        const int64_t count = static_cast<int64_t>(aLayout.Size) - aTaken;
        if (!Fetch(fAt + count)) {
            const auto failedAt = static_cast<size_t>(aTaken + AvailableAfterOverrun());
            throw TGlyfRecordOverrun{fBase + fAt + count, {aLayout.FieldAt(failedAt), aOwner, aIndex}};
        }
    }
    // The bytes from the read position to the end of the record's bytes, once a read did not fit: all
    // the limit allows are fetched, which is less than that read asked for.
    int64_t AvailableAfterOverrun() {
        Fetch(fLimit);
        return fSize - fAt;
    }
    // At least aNeeded bytes from the source (doubling what is there, within the limit); false when the
    // limit or the stream's end comes first.
    bool Fetch(int64_t aNeeded) {
        if (fSource == nullptr || aNeeded > fLimit) {
            return false;
        }
        const int64_t have = fSize;
        const int64_t target = std::min(fLimit, std::max({aNeeded, 2 * have, int64_t{4096}}));
        fBuffer->resize(static_cast<size_t>(target));
        fSource->SetPosition(fBase + have);
        int64_t got = 0;
        while (have + got < target) {
            const int64_t n = fSource->Read(fBuffer->data() + have + got, target - have - got);
            if (n <= 0) {
                break;
            }
            got += n;
        }
        fSize = have + got;
        fBuffer->resize(static_cast<size_t>(fSize));
        fData = fBuffer->data();
        if (fSize < target) {
            fLimit = fSize; // the stream ended before its size said
        }
        return aNeeded <= fSize;
    }

    const uint8_t* fData = nullptr;
    int64_t fSize = 0;
    int64_t fLimit = 0;
    int64_t fBase = 0;
    int64_t fAt = 0;
    TStream* fSource = nullptr;
    std::vector<uint8_t>* fBuffer = nullptr;
};

// The fields of one component record as read.
struct TGlyfComponentFields {
    uint16_t GlyphIndexOrg = 0;
    bool AreXYValues = false;
    double offsetX = 0;
    double offsetY = 0;
    int32_t Match1 = 0;
    int32_t Match2 = 0;
    double xScale = 1;
    double yScale = 1;
    double scale01 = 0;
    double scale10 = 0;
    bool UseRound = false;
    bool UseMetrics = false;
    bool OverlapCompound = false;
    bool ScaledComponentOffset = false;
    bool UnscaledComponentOffset = false;
};

// What a record decodes to before it becomes elements. The arrays are kept per thread and reused, so
// that reading a font allocates for its points only what the contours themselves need.
struct TGlyfDecodedRecord {
    TGlyfRecordHeader Header;
    bool Simple = false;
    bool Composite = false;
    // Where the instructions are, once reached (they are kept even when a later read stops the
    // decoding); -1 before.
    int64_t InstructionOffset = -1;
    int64_t InstructionLength = 0;
    std::vector<uint16_t> EndPoints;
    std::vector<int32_t> X;
    std::vector<int32_t> Y;
    std::vector<uint8_t> OnCurve;
    std::vector<TGlyfComponentFields> Components;

    void Reset() {
        Header = {};
        Simple = false;
        Composite = false;
        InstructionOffset = -1;
        InstructionLength = 0;
        EndPoints.clear();
        Components.clear();
    }
};

// The delta of one coordinate of a point with this flag: a byte signed by the same-or-positive bit, no
// delta for "same", else an int16.
inline int32_t ReadGlyfDelta(TGlyfRecordBytes& aBytes, uint8_t aFlag, uint8_t aShortBit, uint8_t aSameBit,
                             const TGlyfField& aField) {
    if (aFlag & aShortBit) {
        const int32_t v = aBytes.UInt8(aField);
        return (aFlag & aSameBit) ? v : -v;
    }
    if (aFlag & aSameBit) {
        return 0;
    }
    return aBytes.Int16(aField);
}

// One pass over the flags (from aFlagsOffset) and the coordinate data of one axis, aCoordinates (the
// array's name). A run that would go past the last point is cut there; with aWarn the x pass reports it.
void DecodeGlyfAxis(TGlyfRecordBytes& aBytes, int64_t aFlagsOffset, int32_t aPointCount, uint8_t aShortBit,
                    uint8_t aSameBit, std::u16string_view aCoordinates, bool aWarn,
                    std::vector<int32_t>& aValues, std::vector<uint8_t>* aOnCurve) {
    int64_t flagAt = aFlagsOffset;
    int32_t value = 0;
    int32_t i = 0;
    while (i < aPointCount) {
        const uint8_t flag = *aBytes.At(flagAt++);
        int32_t run = 1;
        if (flag & glyf_pf::REPEAT_FLAG) {
            run += *aBytes.At(flagAt++);
        }
        if (run > aPointCount - i) {
            if (aWarn) {
                TWarningCollector::AddFmt(u"Invalid repeat count in glyf data! Pos %d", {aBytes.Position()});
            }
            run = aPointCount - i;
        }
        const uint8_t onCurve = flag & glyf_pf::ON_CURVE_POINT;
        for (const int32_t end = i + run; i < end; ++i) {
            // At most 65535 deltas of at most 32768 each: the sum stays within 32 bits.
            value += ReadGlyfDelta(aBytes, flag, aShortBit, aSameBit, {aCoordinates, u"point", i});
            aValues[i] = value;
            if (aOnCurve != nullptr) {
                (*aOnCurve)[i] = onCurve;
            }
        }
    }
}

// The bytes one point's coordinate of that axis takes with this flag.
inline int32_t GlyfDeltaSize(uint8_t aFlag, uint8_t aShortBit, uint8_t aSameBit) {
    return (aFlag & aShortBit) ? 1 : ((aFlag & aSameBit) ? 0 : 2);
}

// The next delta of the axis at aAt, whose bytes are known to be there.
inline int32_t TakeGlyfDelta(const uint8_t*& aAt, uint8_t aFlag, uint8_t aShortBit, uint8_t aSameBit) {
    if (aFlag & aShortBit) {
        const int32_t v = *aAt++;
        return (aFlag & aSameBit) ? v : -v;
    }
    if (aFlag & aSameBit) {
        return 0;
    }
    const int32_t v = LoadBigEndian<int16_t>(aAt);
    aAt += 2;
    return v;
}

// Both axes of a record's points and their on-curve marks. In the usual record the runs end within the
// points and all coordinates are there: the bytes of each axis, counted from the flags, are taken at once
// and both axes are read in one pass over the flags. Otherwise each axis is read by itself with a check
// per delta, so that a cut run warns and a short record stops where it ends.
void DecodeGlyfCoordinates(TGlyfRecordBytes& aBytes, int64_t aFlagsOffset, int32_t aPointCount,
                           TGlyfDecodedRecord& aRecord) {
    constexpr uint8_t kXShort = glyf_pf::X_SHORT_VECTOR;
    constexpr uint8_t kXSame = glyf_pf::X_IS_SAME_OR_POSITIVE_X_SHORT_VECTOR;
    constexpr uint8_t kYShort = glyf_pf::Y_SHORT_VECTOR;
    constexpr uint8_t kYSame = glyf_pf::Y_IS_SAME_OR_POSITIVE_Y_SHORT_VECTOR;
    int64_t xBytes = 0;
    int64_t yBytes = 0;
    bool runsFit = true;
    int64_t flagAt = aFlagsOffset;
    for (int32_t counted = 0; counted < aPointCount;) {
        const uint8_t flag = *aBytes.At(flagAt++);
        int32_t run = 1;
        if (flag & glyf_pf::REPEAT_FLAG) {
            run += *aBytes.At(flagAt++);
        }
        if (run > aPointCount - counted) {
            runsFit = false;
            break;
        }
        xBytes += int64_t{run} * GlyfDeltaSize(flag, kXShort, kXSame);
        yBytes += int64_t{run} * GlyfDeltaSize(flag, kYShort, kYSame);
        counted += run;
    }
    if (!runsFit || !aBytes.Has(xBytes + yBytes)) {
        DecodeGlyfAxis(aBytes, aFlagsOffset, aPointCount, kXShort, kXSame, u"xCoordinates", true, aRecord.X,
                       &aRecord.OnCurve);
        DecodeGlyfAxis(aBytes, aFlagsOffset, aPointCount, kYShort, kYSame, u"yCoordinates", false, aRecord.Y,
                       nullptr);
        return;
    }
    const uint8_t* xAt = aBytes.Take(xBytes, {u"xCoordinates"});
    const uint8_t* yAt = aBytes.Take(yBytes, {u"yCoordinates"});
    int32_t* xs = aRecord.X.data();
    int32_t* ys = aRecord.Y.data();
    uint8_t* marks = aRecord.OnCurve.data();
    // At most 65535 deltas of at most 32768 each: the sums stay within 32 bits.
    int32_t x = 0;
    int32_t y = 0;
    flagAt = aFlagsOffset;
    for (int32_t i = 0; i < aPointCount;) {
        const uint8_t flag = *aBytes.At(flagAt++);
        int32_t run = 1;
        if (flag & glyf_pf::REPEAT_FLAG) {
            run += *aBytes.At(flagAt++);
        }
        const uint8_t onCurve = flag & glyf_pf::ON_CURVE_POINT;
        for (const int32_t end = i + run; i < end; ++i) {
            x += TakeGlyfDelta(xAt, flag, kXShort, kXSame);
            y += TakeGlyfDelta(yAt, flag, kYShort, kYSame);
            xs[i] = x;
            ys[i] = y;
            marks[i] = onCurve;
        }
    }
}

// The simple record after its header. False when the end points are unusable (warned; nothing read).
bool DecodeSimpleGlyfRecord(TGlyfRecordBytes& aBytes, int32_t aGlyphId, TGlyfDecodedRecord& aRecord) {
    const int32_t contours = aRecord.Header.numberOfContours;
    const uint8_t* ends = aBytes.Take(2 * int64_t{contours}, {u"endPtsOfContours", u"contour", 0, 2});
    aRecord.EndPoints.resize(static_cast<size_t>(contours));
    for (int32_t k = 0; k < contours; ++k) {
        aRecord.EndPoints[k] = LoadBigEndian<uint16_t>(ends + 2 * k);
    }
    const uint16_t pointCount = static_cast<uint16_t>(aRecord.EndPoints[contours - 1] + 1);
    if (pointCount == 0) {
        RaiseFontExceptionFmt(u"Simple Glyph with %d number of points", {0});
    }
    // Each contour must end after the previous one: otherwise contours would be empty or overlap and
    // the points could not be given to them.
    for (int32_t k = 1; k < contours; ++k) {
        if (aRecord.EndPoints[k] <= aRecord.EndPoints[k - 1]) {
            TWarningCollector::AddFmt(
                u"Invalid endPtsOfContours in glyph %d: contour %d ends at point %d, not after point %d",
                {aGlyphId, k, int32_t{aRecord.EndPoints[k]}, int32_t{aRecord.EndPoints[k - 1]}});
            return false;
        }
    }
    const uint16_t instructionLength = aBytes.UInt16({u"instructionLength"});
    aBytes.Take(instructionLength, {u"instructions"});
    aRecord.InstructionOffset = aBytes.Offset() - instructionLength;
    aRecord.InstructionLength = instructionLength;

    // The flags are counted first, so that the arrays are sized only once the flag bytes are there.
    const int64_t flagsOffset = aBytes.Offset();
    int32_t counted = 0;
    while (counted < pointCount) {
        const TGlyfField field{u"flags", u"point", counted};
        const uint8_t flag = aBytes.UInt8(field);
        counted += (flag & glyf_pf::REPEAT_FLAG) ? 1 + aBytes.UInt8(field) : 1;
    }
    aRecord.X.resize(pointCount);
    aRecord.Y.resize(pointCount);
    aRecord.OnCurve.resize(pointCount);
    DecodeGlyfCoordinates(aBytes, flagsOffset, pointCount, aRecord);
    return true;
}

void DecodeCompositeGlyfRecord(TGlyfRecordBytes& aBytes, TGlyfDecodedRecord& aRecord) {
    uint16_t flags = 0;
    do {
        const auto member = static_cast<int32_t>(aRecord.Components.size());
        TGlyfComponentHead head;
        aBytes.ReadRecord(kGlyfComponentHeadLayout, head, u"component", member);
        flags = head.flags;
        TGlyfComponentFields c;
        c.GlyphIndexOrg = head.glyphIndex;
        const bool xyValues = flags & glyf_cf::ARGS_ARE_XY_VALUES;
        if (!xyValues) {
            TWarningCollector::Add(u"no flagXYValues");
        }
        // Offsets are signed, point numbers unsigned (the 32-bit match fields keep them whole).
        int32_t argument1 = 0;
        int32_t argument2 = 0;
        if (flags & glyf_cf::ARG_1_AND_2_ARE_WORDS) {
            TGlyfComponentArguments<uint16_t> words;
            aBytes.ReadRecord(kGlyfComponentWordArgumentsLayout, words, u"component", member);
            argument1 = xyValues ? static_cast<int16_t>(words.argument1) : words.argument1;
            argument2 = xyValues ? static_cast<int16_t>(words.argument2) : words.argument2;
        } else {
            TGlyfComponentArguments<uint8_t> bytes;
            aBytes.ReadRecord(kGlyfComponentByteArgumentsLayout, bytes, u"component", member);
            argument1 = xyValues ? static_cast<int8_t>(bytes.argument1) : bytes.argument1;
            argument2 = xyValues ? static_cast<int8_t>(bytes.argument2) : bytes.argument2;
        }
        if (xyValues) {
            c.AreXYValues = true;
            c.offsetX = argument1;
            c.offsetY = argument2;
        } else {
            c.Match1 = argument1;
            c.Match2 = argument2;
        }
        TGlyfComponentTransform transform;
        if (flags & glyf_cf::WE_HAVE_A_SCALE) {
            aBytes.ReadRecord(kGlyfComponentScaleLayout, transform, u"component", member);
            c.xScale = c.yScale = F2Dot14ToDouble(transform.xScale);
        } else if (flags & glyf_cf::WE_HAVE_AN_X_AND_Y_SCALE) {
            aBytes.ReadRecord(kGlyfComponentXYScaleLayout, transform, u"component", member);
            c.xScale = F2Dot14ToDouble(transform.xScale);
            c.yScale = F2Dot14ToDouble(transform.yScale);
        } else if (flags & glyf_cf::WE_HAVE_A_TWO_BY_TWO) {
            aBytes.ReadRecord(kGlyfComponentTwoByTwoLayout, transform, u"component", member);
            c.xScale = F2Dot14ToDouble(transform.xScale);
            c.scale01 = F2Dot14ToDouble(transform.scale01);
            c.scale10 = F2Dot14ToDouble(transform.scale10);
            c.yScale = F2Dot14ToDouble(transform.yScale);
            if (!(std::fabs(c.scale01) == 1 && std::fabs(c.scale10) == 1)) {
                TWarningCollector::AddFmt(u"Composite glyph member with rare scale (%.2f, %.2f)",
                                          {c.scale01, c.scale10});
            }
        }
        c.UseRound = flags & glyf_cf::ROUND_XY_TO_GRID;
        c.UseMetrics = flags & glyf_cf::USE_MY_METRICS;
        c.OverlapCompound = flags & glyf_cf::OVERLAP_COMPOUND;
        c.ScaledComponentOffset = flags & glyf_cf::SCALED_COMPONENT_OFFSET;
        c.UnscaledComponentOffset = flags & glyf_cf::UNSCALED_COMPONENT_OFFSET;
        aRecord.Components.push_back(c);
    } while (flags & glyf_cf::MORE_COMPONENTS);
    if (flags & glyf_cf::WE_HAVE_INSTRUCTIONS) {
        const uint16_t instructionLength = aBytes.UInt16({u"instructionLength"});
        aBytes.Take(instructionLength, {u"instructions"});
        aRecord.InstructionOffset = aBytes.Offset() - instructionLength;
        aRecord.InstructionLength = instructionLength;
    }
}

// -----------------------------------------------------------------------------------------------------
// Writing

// The record being built, kept per thread and reused.
struct TGlyfRecordBuffer {
    std::vector<uint8_t> Bytes;
    std::vector<uint8_t> Flags;
    std::vector<uint8_t> XData;
    std::vector<uint8_t> YData;

    void Clear() {
        Bytes.clear();
        Flags.clear();
        XData.clear();
        YData.clear();
    }
};

inline void PutGlyfBytes(std::vector<uint8_t>& aBytes, const uint8_t* aData, size_t aCount) {
    if (aCount > 0) {
        aBytes.insert(aBytes.end(), aData, aData + aCount);
    }
}

// A box side made an int16: NaN gives 0.
inline int16_t GlyfBoxValue(double aValue) {
    if (std::isnan(aValue)) {
        return 0;
    }
    return static_cast<int16_t>(std::clamp(aValue, -32768.0, 32767.0));
}

// RoundToInt of the coordinate clamped to the int16 range (ties to even); NaN raises RoundToInt's
// ERangeError.
inline int32_t GlyfCoordinate(double aValue) {
    const double clamped = std::clamp(aValue, -32768.0, 32767.0);
    if (clamped != clamped) {
        return RoundToInt(clamped);
    }
    // Adding and removing 1.5 * 2^52 leaves no fraction bits: the FPU's round-to-nearest-even rounds.
    constexpr double kMagic = 6755399441055744.0;
    return static_cast<int32_t>((clamped + kMagic) - kMagic);
}

void PutGlyfHeader(std::vector<uint8_t>& aBytes, int16_t aNumberOfContours, const TDoubleRect& aBox) {
    TGlyfRecordHeader header;
    header.numberOfContours = aNumberOfContours;
    header.xMin = GlyfBoxValue(std::floor(aBox.Left));
    header.yMin = GlyfBoxValue(std::floor(aBox.Top));
    header.xMax = GlyfBoxValue(std::ceil(aBox.Right));
    header.yMax = GlyfBoxValue(std::ceil(aBox.Bottom));
    kGlyfRecordHeaderLayout.Append(aBytes, header);
}

std::u16string GlyfGlyphName(const TOutlineBase& aOutline) {
    const TGlyphContainer* glyph = aOutline.Glyph();
    return glyph != nullptr ? glyph->fName : std::u16string();
}

// The flag bits of one coordinate's delta, its bytes appended to aData.
inline uint8_t PutGlyfDelta(std::vector<uint8_t>& aData, int32_t aDelta, uint8_t aShortBit,
                            uint8_t aSameBit) {
    if (aDelta == 0) {
        return aSameBit;
    }
    if (aDelta >= -255 && aDelta <= 255) {
        aData.push_back(static_cast<uint8_t>(aDelta > 0 ? aDelta : -aDelta));
        return aDelta > 0 ? static_cast<uint8_t>(aShortBit | aSameBit) : aShortBit;
    }
    AppendBigEndian(aData, static_cast<int16_t>(aDelta));
    return 0;
}

// Runs of equal flags as the flag with REPEAT_FLAG and the count of further points, at most 255 of them.
void PutGlyfFlagRuns(std::vector<uint8_t>& aBytes, const std::vector<uint8_t>& aFlags) {
    const size_t count = aFlags.size();
    size_t i = 0;
    while (i < count) {
        const uint8_t flag = aFlags[i];
        size_t run = 1;
        while (run < 256 && i + run < count && aFlags[i + run] == flag) {
            ++run;
        }
        if (run == 1) {
            aBytes.push_back(flag);
        } else {
            aBytes.push_back(static_cast<uint8_t>(flag | glyf_pf::REPEAT_FLAG));
            aBytes.push_back(static_cast<uint8_t>(run - 1));
        }
        i += run;
    }
}

thread_local TGlyfDecodedRecord tGlyfDecoded;
thread_local TGlyfRecordBuffer tGlyfBuffer;
thread_local std::vector<uint8_t> tGlyfStreamBytes;
thread_local std::vector<std::unique_ptr<TOutlineElement>> tGlyfElements;

} // namespace

uint16_t CalcCompositeFlags(const TCompositeMember& aMember, int32_t aOffsetX, int32_t aOffsetY,
                            const TCompositeFlagsContext& aContext) {
    uint16_t flags = glyf_cf::ARGS_ARE_XY_VALUES;
    if (!IsInt8(aOffsetX) || !IsInt8(aOffsetY)) {
        flags |= glyf_cf::ARG_1_AND_2_ARE_WORDS;
    }
    if (aMember.UseRound) {
        flags |= glyf_cf::ROUND_XY_TO_GRID;
    }
    if (!SameValueFine(aMember.scale01, 0) || !SameValueFine(aMember.scale10, 0)) {
        flags |= glyf_cf::WE_HAVE_A_TWO_BY_TWO;
    } else if (!SameValueFine(aMember.xScale, 1) || !SameValueFine(aMember.yScale, 1)) {
        flags |= SameValueFine(aMember.xScale, aMember.yScale) ? glyf_cf::WE_HAVE_A_SCALE
                                                               : glyf_cf::WE_HAVE_AN_X_AND_Y_SCALE;
    }
    if (!aContext.Last) {
        flags |= glyf_cf::MORE_COMPONENTS;
    } else if (aContext.HasInstructions) {
        flags |= glyf_cf::WE_HAVE_INSTRUCTIONS;
    }
    if (aMember.UseMetrics) {
        flags |= glyf_cf::USE_MY_METRICS;
    }
    if (aContext.First && aContext.HasOverlap) {
        flags |= glyf_cf::OVERLAP_COMPOUND;
    }
    if (aMember.ScaledComponentOffset) {
        flags |= glyf_cf::SCALED_COMPONENT_OFFSET;
    }
    if (aMember.UnscaledComponentOffset) {
        flags |= glyf_cf::UNSCALED_COMPONENT_OFFSET;
    }
    return flags;
}

// -----------------------------------------------------------------------------------------------------
// Reading

void TOutlineBase::LoadFromGlyfStream(TStream& StreamData, int32_t aGlyphId, int32_t StartPos,
                                      int32_t EndPos) {
    // The elements are replaced at the end, all at once (one change notification for the whole outline).
    fInstructionStream.Clear();
    std::vector<std::unique_ptr<TOutlineElement>>& built = tGlyfElements;
    built.clear();
    // The record's bytes run from StartPos to EndPos, or to the stream's end when that comes first; a
    // StartPos outside the stream has none.
    const int64_t streamSize = StreamData.Size();
    int64_t size = 0;
    if (StartPos >= 0 && StartPos < streamSize) {
        size = std::max<int64_t>(std::min<int64_t>(EndPos, streamSize) - StartPos, 0);
    }
    auto* memory = dynamic_cast<TMemoryStream*>(&StreamData);
    TGlyfRecordBytes bytes =
        memory != nullptr || size == 0
            ? TGlyfRecordBytes(size > 0 ? memory->Memory() + StartPos : nullptr, size, StartPos)
            : TGlyfRecordBytes(StreamData, tGlyfStreamBytes, size, StartPos);
    TGlyfDecodedRecord& record = tGlyfDecoded;
    record.Reset();
    bool headerRead = false;
    bool complete = false;
    try {
        record.Header.numberOfContours = bytes.Int16({u"numberOfContours"});
        const int16_t contours = record.Header.numberOfContours;
        if (contours > 0 || contours == -1) {
            bytes.ReadRecord(kGlyfRecordHeaderLayout, record.Header, nullptr, 0,
                             kGlyfRecordHeaderLayout.OffsetOf(u"xMin"));
            headerRead = true;
            if (contours > 0) {
                record.Simple = DecodeSimpleGlyfRecord(bytes, aGlyphId, record);
            } else {
                record.Composite = true;
                DecodeCompositeGlyfRecord(bytes, record);
            }
        } else {
            TWarningCollector::AddFmt(u"Unexpected number of contours %d in glyph %d",
                                      {int32_t{contours}, aGlyphId});
        }
        complete = true;
    } catch (const TGlyfRecordOverrun& overrun) {
        TWarningCollector::AddFmt(u"Invalid outline data: reading %s exceeds boundary %d, %d",
                                  {GlyfFieldText(overrun.Field), overrun.Position, EndPos});
    } catch (...) {
        fElements->ReplaceAllElements(built);
        throw;
    }
    if (headerRead) {
        fBoundingBoxPoint.Left = record.Header.xMin;
        fBoundingBoxPoint.Top = record.Header.yMin;
        fBoundingBoxPoint.Right = record.Header.xMax;
        fBoundingBoxPoint.Bottom = record.Header.yMax;
    }
    if (record.InstructionOffset >= 0 && record.InstructionLength > 0) {
        fInstructionStream.WriteBuffer(bytes.At(record.InstructionOffset), record.InstructionLength);
    }
    if (complete && record.Simple) {
        const int32_t contours = record.Header.numberOfContours;
        built.reserve(static_cast<size_t>(contours));
        int32_t first = 0;
        for (int32_t k = 0; k < contours; ++k) {
            const int32_t last = record.EndPoints[k];
            auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
            contour->SetCapacity(last - first + 1);
            // Each point goes straight into the list reserved for the contour: every point of a read font
            // passes here.
            for (int32_t i = first; i <= last; ++i) {
                contour->AppendNewPoint(
                    CoordinatePoint(static_cast<double>(record.X[i]), static_cast<double>(record.Y[i])),
                    record.OnCurve[i] != 0);
            }
            built.push_back(std::make_unique<TOutlinePath>(fElements.get(), std::move(contour)));
            first = last + 1;
        }
    } else if (complete && record.Composite) {
        built.reserve(record.Components.size());
        for (const TGlyfComponentFields& c : record.Components) {
            auto component = std::make_unique<TOutlineComponent>(fElements.get());
            TCompositeMember& member = component->CompositeMember();
            member.GlyphIndexOrg = c.GlyphIndexOrg;
            member.AreXYValues = c.AreXYValues;
            member.offsetX = c.offsetX;
            member.offsetY = c.offsetY;
            member.Match1 = c.Match1;
            member.Match2 = c.Match2;
            member.xScale = c.xScale;
            member.yScale = c.yScale;
            member.scale01 = c.scale01;
            member.scale10 = c.scale10;
            member.UseRound = c.UseRound;
            member.UseMetrics = c.UseMetrics;
            member.OverlapCompound = c.OverlapCompound;
            member.ScaledComponentOffset = c.ScaledComponentOffset;
            member.UnscaledComponentOffset = c.UnscaledComponentOffset;
            built.push_back(std::move(component));
        }
    }
    fElements->ReplaceAllElements(built);
    StreamData.SetPosition(bytes.Position());
}

// -----------------------------------------------------------------------------------------------------
// Writing

namespace {

void BuildSimpleGlyfRecord(TOutlineBase& aOutline, bool aHasOverlap, bool aIncludeHinting,
                           TGlyfRecordBuffer& aBuffer) {
    // A contour without points has no last point for endPtsOfContours: written, it would repeat the
    // previous end point (or give 65535 when first), which readers refuse. Such contours stay out.
    TOutlineContours& allContours = aOutline.Elements().OutlineContours();
    std::vector<const TContour*> contours;
    contours.reserve(static_cast<size_t>(allContours.Count()));
    for (int32_t k = 0; k < allContours.Count(); ++k) {
        if (allContours.Items(k)->Count() > 0) {
            contours.push_back(allContours.Items(k));
        }
    }
    if (contours.empty()) {
        return; // nothing to draw: a zero-length record, as an empty glyph
    }
    const int32_t contourCount = static_cast<int32_t>(contours.size());
    if (contourCount > 32767) {
        RaiseFontExceptionFmt(u"Glyph \"%s\" has %d contours; a glyf record holds at most 32767",
                              {GlyfGlyphName(aOutline), contourCount});
    }
    int64_t pointCount = 0;
    for (const TContour* contour : contours) {
        pointCount += contour->Count();
    }
    if (pointCount > 65535) {
        RaiseFontExceptionFmt(u"Glyph \"%s\" has %d points; a glyf record holds at most 65535",
                              {GlyfGlyphName(aOutline), pointCount});
    }
    TMemoryStream& instructions = aOutline.InstructionStream();
    const int64_t instructionLength = aIncludeHinting ? instructions.Size() : 0;
    if (instructionLength > 65535) {
        RaiseFontExceptionFmt(u"Glyph \"%s\" has %d bytes of instructions; a glyf record holds at most 65535",
                              {GlyfGlyphName(aOutline), instructionLength});
    }

    std::vector<uint8_t>& out = aBuffer.Bytes;
    out.reserve(static_cast<size_t>(12 + 2 * contourCount + instructionLength + 5 * pointCount));
    PutGlyfHeader(out, static_cast<int16_t>(contourCount), aOutline.BoundingBox());
    int64_t total = 0;
    for (const TContour* contour : contours) {
        total += contour->Count();
        AppendBigEndian(out, static_cast<uint16_t>(total - 1));
    }
    AppendBigEndian(out, static_cast<uint16_t>(instructionLength));
    PutGlyfBytes(out, instructions.Memory(), static_cast<size_t>(instructionLength));

    aBuffer.Flags.reserve(static_cast<size_t>(pointCount));
    aBuffer.XData.reserve(static_cast<size_t>(2 * pointCount));
    aBuffer.YData.reserve(static_cast<size_t>(2 * pointCount));
    int32_t previousX = 0;
    int32_t previousY = 0;
    int32_t pointIndex = 0;
    for (const TContour* contourPtr : contours) {
        const TContour& contour = *contourPtr;
        for (int32_t i = 0; i < contour.Count(); ++i, ++pointIndex) {
            const TTrueTypePoint& point = *contour.Items(i);
            const int32_t x = GlyfCoordinate(point.Coordinate.X);
            const int32_t y = GlyfCoordinate(point.Coordinate.Y);
            const int32_t dx = x - previousX;
            const int32_t dy = y - previousY;
            // Two coordinates 32767 and -32768 apart need a delta no int16 holds: refused rather than
            // written wrapped round.
            if (!IsInt16(dx) || !IsInt16(dy)) {
                RaiseFontExceptionFmt(u"Glyph \"%s\": point %d at (%d, %d) lies %d, %d units from the "
                                      u"previous point; a glyf record holds distances of -32768 to 32767",
                                      {GlyfGlyphName(aOutline), pointIndex, x, y, dx, dy});
            }
            uint8_t flag = point.OnCurve ? glyf_pf::ON_CURVE_POINT : 0;
            if (pointIndex == 0 && aHasOverlap) {
                flag |= glyf_pf::OVERLAP_SIMPLE;
            }
            flag |= PutGlyfDelta(aBuffer.XData, dx, glyf_pf::X_SHORT_VECTOR,
                                 glyf_pf::X_IS_SAME_OR_POSITIVE_X_SHORT_VECTOR);
            flag |= PutGlyfDelta(aBuffer.YData, dy, glyf_pf::Y_SHORT_VECTOR,
                                 glyf_pf::Y_IS_SAME_OR_POSITIVE_Y_SHORT_VECTOR);
            aBuffer.Flags.push_back(flag);
            previousX = x;
            previousY = y;
        }
    }
    PutGlyfFlagRuns(out, aBuffer.Flags);
    PutGlyfBytes(out, aBuffer.XData.data(), aBuffer.XData.size());
    PutGlyfBytes(out, aBuffer.YData.data(), aBuffer.YData.size());
}

// The component records, with the header and the instructions when aHeader (a glyf record), else alone
// (the WOFF2 composite stream).
void BuildComponentGlyfRecords(TOutlineBase& aOutline, bool aHeader, bool aHasOverlap, bool aIncludeHinting,
                               TGlyfRecordBuffer& aBuffer) {
    TOutlineComponents& members = aOutline.Elements().OutlineComponents();
    TMemoryStream& instructions = aOutline.InstructionStream();
    const bool hasInstructions = aIncludeHinting && instructions.Size() > 0;
    if (aHeader && hasInstructions && instructions.Size() > 65535) {
        RaiseFontExceptionFmt(u"Glyph \"%s\" has %d bytes of instructions; a glyf record holds at most 65535",
                              {GlyfGlyphName(aOutline), instructions.Size()});
    }
    std::vector<uint8_t>& out = aBuffer.Bytes;
    if (aHeader) {
        PutGlyfHeader(out, -1, aOutline.BoundingBox());
    }
    const int32_t count = members.Count();
    for (int32_t i = 0; i < count; ++i) {
        const TCompositeMember& member = *members.Items(i);
        const int32_t ox = RoundToInt(member.offsetX);
        const int32_t oy = RoundToInt(member.offsetY);
        // An offset beyond the int16 arguments would be written wrapped round.
        if (!IsInt16(ox) || !IsInt16(oy)) {
            RaiseFontExceptionFmt(u"Glyph \"%s\": component %d has the offset (%d, %d); a glyf record holds "
                                  u"offsets of -32768 to 32767",
                                  {GlyfGlyphName(aOutline), i, ox, oy});
        }
        const uint16_t flags =
            CalcCompositeFlags(member, ox, oy, {i == 0, i == count - 1, aHasOverlap, hasInstructions});
        const uint16_t glyphIndex = member.fGlyph != nullptr
                                        ? static_cast<uint16_t>(member.fGlyph->GlyphIndex())
                                        : member.GlyphIndexOrg;
        kGlyfComponentHeadLayout.Append(out, {flags, glyphIndex});
        if (flags & glyf_cf::ARG_1_AND_2_ARE_WORDS) {
            kGlyfComponentWordArgumentsLayout.Append(out,
                                                     {static_cast<uint16_t>(ox), static_cast<uint16_t>(oy)});
        } else {
            kGlyfComponentByteArgumentsLayout.Append(out,
                                                     {static_cast<uint8_t>(ox), static_cast<uint8_t>(oy)});
        }
        const TGlyfComponentTransform transform{
            DoubleToF2Dot14(member.xScale), DoubleToF2Dot14(member.scale01), DoubleToF2Dot14(member.scale10),
            DoubleToF2Dot14(member.yScale)};
        if (flags & glyf_cf::WE_HAVE_A_SCALE) {
            kGlyfComponentScaleLayout.Append(out, transform);
        } else if (flags & glyf_cf::WE_HAVE_AN_X_AND_Y_SCALE) {
            kGlyfComponentXYScaleLayout.Append(out, transform);
        } else if (flags & glyf_cf::WE_HAVE_A_TWO_BY_TWO) {
            kGlyfComponentTwoByTwoLayout.Append(out, transform);
        }
    }
    if (aHeader && hasInstructions) {
        AppendBigEndian(out, static_cast<uint16_t>(instructions.Size()));
        PutGlyfBytes(out, instructions.Memory(), static_cast<size_t>(instructions.Size()));
    }
}

} // namespace

void TOutlineBase::SaveToStreamTTF(TStream& StreamData, bool aHasOverlap, bool aIncludeHinting,
                                   bool /*aInternal*/) {
    TGlyfRecordBuffer& buffer = tGlyfBuffer;
    buffer.Clear();
    switch (GlyphType()) {
    case TGlyphType::gtEmpty:
        return;
    case TGlyphType::gtHybrid:
        RaiseFontException(u"Glyph with both contours and composite glyph members not supported");
    case TGlyphType::gtSimple:
        BuildSimpleGlyfRecord(*this, aHasOverlap, aIncludeHinting, buffer);
        break;
    case TGlyphType::gtComposite:
        BuildComponentGlyfRecords(*this, true, aHasOverlap, aIncludeHinting, buffer);
        break;
    }
    StreamData.WriteBuffer(buffer.Bytes.data(), static_cast<int64_t>(buffer.Bytes.size()));
}

void TOutlineBase::SaveToStreamWoffComposite(TStream& StreamData) {
    TGlyfRecordBuffer& buffer = tGlyfBuffer;
    buffer.Clear();
    BuildComponentGlyfRecords(*this, false, false, true, buffer);
    StreamData.WriteBuffer(buffer.Bytes.data(), static_cast<int64_t>(buffer.Bytes.size()));
}

} // namespace qm
