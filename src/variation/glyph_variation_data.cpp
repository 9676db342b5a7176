// Reading and writing one glyph's block of gvar variation data, and the shared tuples.

#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"
#include "variation/glyph_variation_headers.h"
#include "variation/packed_data.h"
#include "variation/packed_data_optimizer.h"
#include "variation/variation_records.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

// The low 12 bits of the block's first field hold the header count, and the top bit says that
// shared point numbers precede the tuple data.
constexpr uint16_t kTupleCountMask = 0x0FFF;
constexpr uint16_t kSharedPointNumbers = 0x8000;
constexpr uint16_t kTupleIndexMask = 0x0FFF;
// Has the same value as kSharedPointNumbers but belongs to another field: this one is tested in a
// header's tupleIndex, that one in the block's tuple count.
constexpr uint16_t kEmbeddedPeakTuple = 0x8000;
constexpr uint16_t kIntermediateRegion = 0x4000;
constexpr uint16_t kPrivatePointNumbers = 0x2000;
// The largest number 12 bits can hold; one more would spill into the flag bits above the count.
constexpr int32_t kMaxTupleCount = 4095;
// Tuple coordinates are stored in steps of 1/16384, about 0.00006, so a difference of one step
// still counts as equal.
constexpr double kImplicitRegionTolerance = 1e-4;

int64_t BytesLeftIn(TStream& aStream) {
    // A position past the end gives a negative result, which the size checks below treat as too
    // few bytes.
    return aStream.Size() - aStream.Position();
}

// Without stored start and end tuples the region runs between 0 and the peak on each axis: a peak
// of 0.6 gives 0 to 0.6, a peak of -0.4 gives -0.4 to 0. The peak tuple must already be filled.
void ReadImplicitRegion(TVariationRegion& aRegion) {
    aRegion.fStartTuple.Clear();
    aRegion.fEndTuple.Clear();
    for (double x : aRegion.fPeakTuple) {
        aRegion.fStartTuple.Add(x > 0 ? 0 : x);
        aRegion.fEndTuple.Add(x > 0 ? x : 0);
    }
}

// True when the start and end tuples cannot be derived again from the peak and must be written. A
// peak of 1 with range 0 to 1 is implicit; starting at 0.5 instead makes it intermediate. One such
// axis decides for the whole region, since a header stores both full tuples or neither.
bool IsIntermediateRegion(const TVariationRegion& aRegion) {
    const TVarTuple& peak = aRegion.fPeakTuple;
    for (int32_t a = 0; a < peak.Count(); ++a) {
        const double p = peak[a];
        const double start = aRegion.fStartTuple[a];
        const double end = aRegion.fEndTuple[a];
        const bool implicit = p < 0 ? std::fabs(start - p) <= kImplicitRegionTolerance &&
                                          std::fabs(end) <= kImplicitRegionTolerance
                                    : std::fabs(end - p) <= kImplicitRegionTolerance &&
                                          std::fabs(start) <= kImplicitRegionTolerance;
        if (!implicit) {
            return true;
        }
    }
    return false;
}

// The phantom entries read in file form (pp1 .. pp4 movements) back to origin and advance changes.
void PhantomDeltasFromFileForm(TDeltaList& aDeltas) {
    const int32_t n = aDeltas.Count();
    if (n < 4) {
        return;
    }
    TVarDelta* items = aDeltas.Data();
    TVarDelta& origin = items[n - 4];
    TVarDelta& advance = items[n - 3];
    TVarDelta& vertical = items[n - 2];
    TVarDelta& height = items[n - 1];
    // The file moves both ends of the advance, and the advance change is their difference: 10 for
    // the origin and 35 for the far end leave 25.
    advance.delta.X -= origin.delta.X;
    // A listed origin alone also changes the advance, so either flag makes the result available.
    advance.available = advance.available || origin.available;
    // Vertical origin minus the lower end, as Y grows upwards: 5 and -15 give a height change of
    // 20.
    height.delta.Y = vertical.delta.Y - height.delta.Y;
    height.available = height.available || vertical.available;
}

// Reads the packed deltas of aTotal entries (the x packing, then the y packing) from aData, which holds
// aSize bytes, and adds them to the entries aPoints lists (all entries with fUseAll, else every listed
// entry lies in the list). Returns the bytes read, or -1 for data that ends early; a run past its
// packing's count raises FontException.
int32_t LoadPackedDeltasInto(const uint8_t* aData, int32_t aSize, int32_t aTotal,
                             const TPackedPointNumbers& aPoints, TDeltaList& aDeltas) {
    // A total of 0 reads nothing and returns 0, which is a valid result and not a failure.
    const int32_t total = std::max(aTotal, 0);
    TVarDelta* items = aDeltas.Data();
    const int32_t* indexes = aPoints.fUseAll ? nullptr : aPoints.Vector().data();
    int32_t pos = 0;
    // The read count restarts for Y while pos carries on, so a run must end within its own axis.
    for (int32_t axis = 0; axis < 2; ++axis) {
        int32_t read = 0;
        while (read < total) {
            // Entries filled before the data ran out keep their values, so a result of -1 means
            // the list is only partly loaded.
            if (pos >= aSize) {
                return -1;
            }
            const uint8_t control = aData[pos++];
            // The stored count is one less than the run's length, so a run has at least one value:
            // a control byte of 2 announces three.
            const int32_t runLength = (control & kDeltaRunCountMask) + 1;
            if (read + runLength > total) {
                RaiseFontExceptionFmt(u"Packed deltas: a run of %d values passes the %d values expected.",
                                      {runLength, total});
            }
            for (int32_t i = read; i < read + runLength; ++i) {
                int32_t value = 0;
                if ((control & kDeltaRunZeros) != 0) {
                    value = 0;
                } else if ((control & kDeltaRunWords) != 0) {
                    // Two bytes must remain for a word value; testing the remainder first keeps
                    // the load inside the buffer.
                    if (aSize - pos < 2) {
                        return -1;
                    }
                    value = LoadBigEndian<int16_t>(aData + pos);
                    pos += 2;
                } else {
                    if (pos >= aSize) {
                        return -1;
                    }
                    value = static_cast<int8_t>(aData[pos++]);
                }
                // The i-th value goes to the i-th listed entry. Values are added, so an entry
                // listed twice receives the sum of both.
                TVarDelta& item = items[indexes != nullptr ? indexes[i] : i];
                // Set for zero values too: a listed point with delta 0 is held in place, whereas
                // an unlisted one is inferred from its neighbours.
                item.available = true;
                (axis == 0 ? item.delta.X : item.delta.Y) += value;
            }
            read += runLength;
        }
    }
    return pos;
}

// Untouched points of every contour from their touched neighbours on the reference outline, in one walk
// over each contour: from a touched point to the next one, the points between are inferred.
void InferUntouchedDeltas(TDeltaList& aDeltas, const TGlyphDeltaReference& aReference) {
    // A composite's entries are component offsets with no contour to infer along. The count test
    // keeps each contour index below inside the delta list.
    if (aReference.GlyphType == TGlyphType::gtComposite || aReference.PointCount() > aDeltas.Count()) {
        return;
    }
    TVarDelta* items = aDeltas.Data();
    const TCoordinatePoint* points = aReference.Points.data();
    for (int32_t c = 0; c < aReference.ContourCount(); ++c) {
        const int32_t o = aReference.ContourStarts[static_cast<size_t>(c)];
        // ContourStarts has one more element than there are contours: starts of 0, 4 and 10 make
        // contour 1 begin at 4 with 6 points.
        const int32_t m = aReference.ContourStarts[static_cast<size_t>(c) + 1] - o;
        TVarDelta* contour = items + o;
        const TCoordinatePoint* coords = points + o;
        int32_t first = 0;
        while (first < m && !contour[first].available) {
            ++first;
        }
        // No touched point in this contour, or no points at all: its deltas stay as they are.
        if (first == m) {
            continue;
        }
        // The points after a touched one are still as read until the walk reaches them, so the next
        // touched point is found among the original flags.
        int32_t a = first;
        // The condition is tested at the end because the walk begins and finishes at the first
        // touched point.
        do {
            int32_t b = a + 1 == m ? 0 : a + 1;
            // The stop at first bounds the search. With a single touched point b comes back to a,
            // and the other points of the contour are then inferred from that one.
            while (b != first && !contour[b].available) {
                b = b + 1 == m ? 0 : b + 1;
            }
            if (b == (a + 1 == m ? 0 : a + 1)) {
                // Neighbours: nothing between them (the usual case when most points are listed).
                a = b;
                // In a do-while loop this jumps to the condition, so the walk still ends when a is
                // back at first, also for a contour of one point.
                continue;
            }
            const TCoordinatePoint& ca = coords[a];
            const TCoordinatePoint& cb = coords[b];
            // X and Y are inferred separately, each from the same pair of touched points and their
            // coordinates on the reference outline.
            const TGlyphDeltaInference x(ca.X, cb.X, contour[a].delta.X, contour[b].delta.X);
            const TGlyphDeltaInference y(ca.Y, cb.Y, contour[a].delta.Y, contour[b].delta.Y);
            auto infer = [&](int32_t aFrom, int32_t aTo) {
                for (int32_t i = aFrom; i < aTo; ++i) {
                    contour[i].ProcessInferredDelta(x.At(coords[i].X), y.At(coords[i].Y));
                }
            };
            // The points between, in order: after a up to b, wrapping past the contour's end.
            if (b > a) {
                infer(a + 1, b);
            } else {
                // With 6 points of which 1 and 4 are touched, the step from 4 to 1 infers point 5
                // here and point 0 in the next call.
                infer(a + 1, m);
                infer(0, b);
            }
            a = b;
        } while (a != first);
    }
}

} // namespace

TVarTuples::TVarTuples() : TObjectList<TVarTuple>(true) {}

TVarTuples::~TVarTuples() = default;

// Returns the index of an equal tuple, or appends a copy and returns its index. New tuples go at
// the end, so indexes already written into headers stay valid.
int32_t TVarTuples::Force(const TVarTuple& aVarTuple) {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->Equals(&aVarTuple)) {
            return i;
        }
    }
    auto copy = std::make_unique<TVarTuple>();
    copy->Assign(aVarTuple);
    Add(std::move(copy));
    return Count() - 1;
}

void TVarTuples::LoadFromStream(TStream& aStream, int32_t aTupleCount, int32_t aAxisCount) {
    if (aTupleCount <= 0) {
        return;
    }
    // Each axis value takes 2 bytes, so 3 tuples of 2 axes need 12. The 64-bit product avoids
    // overflow, and the test comes before any tuple is created.
    if (static_cast<int64_t>(aTupleCount) * std::max(aAxisCount, 0) * 2 > BytesLeftIn(aStream)) {
        RaiseFontExceptionFmt(u"Shared tuples: %d tuples of %d axes run past the end of the table.",
                              {aTupleCount, aAxisCount});
    }
    for (int32_t i = 0; i < aTupleCount; ++i) {
        auto tuple = std::make_unique<TVarTuple>();
        tuple->LoadFromStream(aStream, aAxisCount);
        Add(std::move(tuple));
    }
}

void TVarTuples::SaveToStream(TStream& aStream) const {
    // Neither the number of tuples nor the axis count is written; LoadFromStream takes both as
    // arguments.
    for (const TVarTuple* tuple : *this) {
        tuple->SaveToStream(aStream);
    }
}

void TTupleVariationHeader::LoadFromStream(TStream& aStream, int32_t aAxisCount,
                                           const TVarTuples& aSharedTuples) {
    TTupleVariationHeaderHead head;
    ReadUInt16RecordZeroPastEnd(aStream, kTupleVariationHeaderHeadLayout, head);
    fVariationDataSize = head.variationDataSize;
    const uint16_t tupleIndex = head.tupleIndex;
    fHasPrivatePointNumbers = (tupleIndex & kPrivatePointNumbers) != 0;
    // The optional tuples follow the head in a fixed order, peak, start, end, so each one present
    // must be read for the next to be found.
    if ((tupleIndex & kEmbeddedPeakTuple) != 0) {
        fPeakTuple.LoadFromStream(aStream, aAxisCount);
    } else {
        fPeakTuple.Assign(*aSharedTuples.Items(tupleIndex & kTupleIndexMask));
    }
    if ((tupleIndex & kIntermediateRegion) != 0) {
        fStartTuple.LoadFromStream(aStream, aAxisCount);
        fEndTuple.LoadFromStream(aStream, aAxisCount);
        return;
    }
    // Runs last because the implicit range is derived from the peak read above.
    ReadImplicitRegion(*this);
}

void TTupleVariationHeader::LoadVariationData(TStream& aStream,
                                              const TPackedPointNumbers& aSharedPointNumbers) {
    // Works out the reference for this one header; the list's loader computes it once and passes
    // it to each header.
    LoadVariationData(aStream, aSharedPointNumbers, GlyphDeltaReferenceOf(fLayers));
}

void TTupleVariationHeader::LoadVariationData(TStream& aStream,
                                              const TPackedPointNumbers& aSharedPointNumbers,
                                              const TGlyphDeltaReference& aReference) {
    const int32_t declared = fVariationDataSize;
    if (declared > BytesLeftIn(aStream)) {
        RaiseFontExceptionFmt(u"Tuple variation data of %d bytes runs past the end of the glyph's block.",
                              {declared});
    }
    // The header's data alone: what it holds is read within its declared size.
    TMemoryStream data;
    // Copying the declared bytes moves aStream on by exactly that amount, so the next header's
    // data begins in the right place however much of this copy is used.
    data.SetSize(declared);
    aStream.ReadBuffer(data.Memory(), declared);
    data.SetPosition(0);
    const TPackedPointNumbers* points = &aSharedPointNumbers;
    const TGlyphDeltaReference& reference = aReference;
    try {
        if (fHasPrivatePointNumbers) {
            fPrivatePointNumbers.Reset();
            fPrivatePointNumbers.LoadFromFontStream(data);
            points = &fPrivatePointNumbers;
        } else if (aSharedPointNumbers.IsEmpty()) {
            // A header without its own point numbers depends on the block's shared ones; an empty
            // shared set raises instead of meaning all points.
            StaticClass().RaiseError(u"No Point Numbers");
        }
        // The outline's entries plus the four phantom ones: 10 points give 14.
        const int32_t n = reference.BlockEntryCount() + 4;
        fDeltas.Init(n);
        const int32_t m = points->fUseAll ? n : points->Count();
        const auto inList = [n](int32_t aIndex) { return aIndex >= 0 && aIndex < n; };
        // LoadPackedDeltasInto indexes the list unchecked, so the listed indexes are all tested
        // here first.
        if (points->fUseAll || std::all_of(points->begin(), points->end(), inList)) {
            const auto position = static_cast<int32_t>(data.Position());
            const int32_t used =
                LoadPackedDeltasInto(data.Memory() + position, declared - position, m, *points, fDeltas);
            if (used < 0) {
                RaiseFontExceptionFmt(u"Tuple variation data ends inside its %d declared bytes.", {declared});
            }
            // The values were read straight from memory, so the stream position is moved by hand
            // for the size comparison at the end.
            data.SetPosition(position + used);
        } else {
            // A listed entry outside the block's entries: the values are read first (their own faults
            // come first), then the first such entry raises the list-index error.
            TPackedDeltas values;
            values.LoadFromStream(data, m);
            for (int32_t i = 0; i < m; ++i) {
                // The X values come first, then the Y values: with m = 3, entry 1 takes values 1
                // and 4.
                fDeltas.Items((*points)[i])->ProcessDelta(values[i], values[m + i]);
            }
        }
    } catch (const EReadError&) {
        // A short read while loading points or values surfaces as a font exception, like the other
        // malformed data here.
        RaiseFontExceptionFmt(u"Tuple variation data ends inside its %d declared bytes.", {declared});
    }
    // Has to wait until the packed values have been added, because it takes differences of the
    // finished sums.
    PhantomDeltasFromFileForm(fDeltas);
    if (!points->fUseAll) {
        InferUntouchedDeltas(fDeltas, reference);
    }
    const auto used = static_cast<int32_t>(data.Position());
    // A mismatch is only logged: the deltas read are kept and the surplus bytes ignored.
    if (used != declared) {
        StaticClass().LogWarning(u"Variation data size mismatch: fVariationDataSize: %d vDeterminedSize: %d",
                                 {declared, used});
    }
}

void TTupleVariationHeader::SaveToStreams(TStream& aStreamHeaders, TStream& aStreamData,
                                          TVarTuples& aSharedTuples,
                                          const TPackedPointNumbers& aSharedPointNumbers) {
    // There are two file values per entry, X and Y, so 10 entries need 20. The list's SaveToStream
    // prepares its headers beforehand; this serves a call made without that step.
    if (fFileDeltas.size() != 2 * static_cast<size_t>(fDeltas.Count())) {
        PrepareForSave();
    }
    std::vector<uint8_t> bytes;
    if (fHasPrivatePointNumbers) {
        fPrivatePointNumbers.AppendEncoded(bytes);
    }
    // The deltas must be packed for the same point set the reader will use, private or shared, and
    // follow the private numbers as LoadVariationData expects.
    AppendPackedGlyphDeltas(fFileDeltas, fHasPrivatePointNumbers ? fPrivatePointNumbers : aSharedPointNumbers,
                            bytes);
    // Tested before the cast below, which would turn 65536 into 0.
    if (bytes.size() > std::numeric_limits<uint16_t>::max()) {
        RaiseFontExceptionFmt(u"Tuple variation data of %d bytes does not fit its 16-bit size.",
                              {static_cast<int32_t>(bytes.size())});
    }
    fVariationDataSize = static_cast<uint16_t>(bytes.size());
    aStreamData.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));

    // The peak is written as an index into the shared tuples, never embedded, so saving a glyph
    // may extend aSharedTuples. That list has to be written after the glyphs that use it.
    const int32_t k = aSharedTuples.Force(fPeakTuple);
    if (aSharedTuples.Count() > kMaxTupleCount) {
        StaticClass().RaiseError(u"Too many shared tuples.");
    }
    const bool intermediate = IsIntermediateRegion(*this);
    // The index stays below 4096, so adding the flags cannot disturb it: index 3 with an
    // intermediate region and private points gives 0x6003.
    kTupleVariationHeaderHeadLayout.Write(
        aStreamHeaders,
        {fVariationDataSize, static_cast<uint16_t>(k + (intermediate ? kIntermediateRegion : 0) +
                                                   (fHasPrivatePointNumbers ? kPrivatePointNumbers : 0))});
    if (intermediate) {
        fStartTuple.SaveToStream(aStreamHeaders);
        fEndTuple.SaveToStream(aStreamHeaders);
    }
}

void TTupleVariationHeaders::LoadFromStream(TStream& aStream, const TVarTuples& aSharedTuples,
                                            int32_t aAxisCount) {
    // The data offset counts from the start of the block, not of the stream.
    const int64_t start = aStream.Position();
    TGlyphVariationDataHead head;
    ReadUInt16RecordZeroPastEnd(aStream, kGlyphVariationDataHeadLayout, head);
    const uint16_t tupleCount = head.tupleVariationCount;
    const uint16_t dataOffset = head.dataOffset;
    const int32_t count = tupleCount & kTupleCountMask;
    // Each header has at least its variationDataSize and tupleIndex.
    if (static_cast<int64_t>(count) * int64_t{kTupleVariationHeaderHeadLayout.Size} > BytesLeftIn(aStream) ||
        start + dataOffset > aStream.Size()) {
        RaiseFontExceptionFmt(
            u"Glyph variation data: %d tuple variation headers run past the end of the block.", {count});
    }
    // Headers already in the list are left alone; only those added from here on are given data.
    const int32_t first = Count();
    try {
        for (int32_t i = 0; i < count; ++i) {
            auto header = std::make_unique<TTupleVariationHeader>(fLayers);
            TTupleVariationHeader* added = header.get();
            Add(std::move(header));
            added->LoadFromStream(aStream, aAxisCount, aSharedTuples);
        }
        // The headers come first as a group, then the shared point numbers, then each header's
        // data in header order. The stored offset, not the end of the last header, says where that
        // part begins.
        aStream.SetPosition(start + dataOffset);
        TPackedPointNumbers shared;
        if ((tupleCount & kSharedPointNumbers) != 0) {
            shared.LoadFromFontStream(aStream);
        }
        const TGlyphDeltaReference reference = GlyphDeltaReferenceOf(fLayers);
        for (int32_t i = first; i < Count(); ++i) {
            Items(i)->LoadVariationData(aStream, shared, reference);
        }
    } catch (const EReadError&) {
        RaiseFontException(u"Glyph variation data ends inside a tuple variation header.");
    }
}

void TTupleVariationHeaders::ChooseSharedPointNumbers(TPackedPointNumbers& aShared) {
    aShared.Reset();
    TPackedOptimizer optimizer;
    for (TTupleVariationHeader* header : *this) {
        optimizer.AddItem(header);
    }
    TPackedSet* set = optimizer.CalcCandidate();
    // With no candidate aShared stays empty and the headers keep their flags.
    if (set == nullptr) {
        return;
    }
    // The first match supplies the point numbers for the whole set.
    aShared.AssignEx(*set->Items(0)->PackedPointNumbers);
    for (TPackedMatch* match : *set) {
        // Must go together with the shared list chosen above: SaveToStreams packs a header's
        // deltas against the shared points only when this flag is off.
        match->TupleVariationHeader->fHasPrivatePointNumbers = false;
    }
}

void TTupleVariationHeaders::SaveToStream(TStream& aStream, TVarTuples& aSharedTuples, int32_t aGlyphIndex) {
    // Nothing reaches the stream, so the glyph's block is empty, as it is when no header is left
    // below.
    if (!FullyCompatible()) {
        LogFontWarningFmt(
            u"Glyph %d is written without variations: a master is not compatible with the default "
            u"master.",
            {aGlyphIndex});
        return;
    }
    if (Count() > kMaxTupleCount) {
        RaiseFontExceptionFmt(u"Too many tuple variation headers (%d) for glyph %d", {Count(), aGlyphIndex});
    }
    const TGlyphDeltaReference reference = GlyphDeltaReferenceOf(fLayers);
    // Backwards, because Delete(i) shifts the headers after it. Saving therefore removes empty
    // headers from the list for good.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TTupleVariationHeader* header = Items(i);
        header->PrepareForSave(reference);
        if (header->fEmpty) {
            Delete(i);
        }
    }
    if (Count() == 0) {
        return;
    }
    TPackedPointNumbers shared;
    // Runs after the empty headers are gone, so they have no say in the choice of shared points.
    ChooseSharedPointNumbers(shared);
    // Headers and data grow side by side in two streams, since the data's offset is known only
    // once the last header is written.
    TMemoryStream headers;
    TMemoryStream data;
    for (TTupleVariationHeader* header : *this) {
        header->SaveToStreams(headers, data, aSharedTuples, shared);
    }
    // The 4-byte head plus the headers: 24 bytes of headers put the data at 28. The shared point
    // numbers begin at that offset and are not counted in it.
    const int64_t dataOffset = headers.Size() + int64_t{kGlyphVariationDataHeadLayout.Size};
    if (dataOffset > std::numeric_limits<uint16_t>::max()) {
        RaiseFontExceptionFmt(u"Tuple variation headers of %d bytes for glyph %d do not fit the block.",
                              {static_cast<int32_t>(headers.Size()), aGlyphIndex});
    }
    // The count fits the low 12 bits, so adding the flag leaves it intact: 5 headers with shared
    // points give 0x8005.
    kGlyphVariationDataHeadLayout.Write(
        aStream, {static_cast<uint16_t>(Count() + (shared.IsEmpty() ? 0 : kSharedPointNumbers)),
                  static_cast<uint16_t>(dataOffset)});
    // Writing left the position at the end, so the stream is rewound before it is copied.
    headers.SetPosition(0);
    aStream.CopyFrom(headers, headers.Size());
    // These must come right at the data offset, ahead of the first header's data, where
    // LoadFromStream looks for them.
    if (!shared.IsEmpty()) {
        shared.SaveToFontStream(aStream);
    }
    data.SetPosition(0);
    aStream.CopyFrom(data, data.Size());
}

} // namespace qm
