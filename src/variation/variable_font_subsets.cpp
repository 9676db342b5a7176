/*
 * Stores, copies and searches variable-font definitions, and gathers and orders references to
 * masters. Saving and loading both descend from the list to a font to its subsets, and each level
 * reads its fields in exactly the order it writes them, because the stream has no field markers to
 * recover by. The small readers at the top turn a short stream into an EReadError that names the
 * field. Loading fills a record while a unique_ptr holds it and adds it to its list only when
 * complete, so a failure drops the unfinished record but leaves the earlier ones in the list.
 */
#include "variation/variable_font_subsets.h"

#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/base_layers.h"

#include <algorithm>

namespace qm {

namespace {

// The smallest records: a subset is an empty name, four doubles and the includes; a font two empty
// names and a subset count.
constexpr int64_t kMinVFSubsetRecordSize = 4 + 4 * 8 + 4;
// 12 bytes. The subsets are not counted here; TVFVariableFont::LoadFromStream checks their own
// count when it reaches them.
constexpr int64_t kMinVFVariableFontRecordSize = 4 + 4 + 4;

// Reads the int32 count of a list of records and checks that the stream holds that many records of at
// least aMinRecordSize bytes; a negative count reads as 0.
int32_t ReadVFRecordCount(TStream& aStream, int64_t aMinRecordSize, const char16_t* aField) {
    if (aStream.Remaining() < 4) {
        throw EReadError(Format(u"Failed to read variable fonts: %s", {aField}));
    }
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return 0;
    }
    const int64_t remaining = aStream.Remaining();
    // Dividing the bytes left avoids a product that could overflow. With 100 bytes left and subset
    // records of at least 40 bytes, 100 / 40 gives 2, so a count of 2 passes and 3 raises. Passing
    // does not prove that the records fit, since names may be longer; the field readers still
    // check.
    if (count > remaining / aMinRecordSize) {
        throw EReadError(
            Format(u"Failed to read variable fonts: %s %d exceeds the %d bytes left in the stream",
                   {aField, count, remaining}));
    }
    return count;
}

std::u16string ReadVFText(TStream& aStream, const char16_t* aField) {
    try {
        return StreamReadUnicodeString(aStream);
    } catch (const EReadError& e) {
        // Raised again with the field name in front and the original message kept in brackets;
        // exceptions of other types pass through unchanged.
        throw EReadError(Format(u"Failed to read variable fonts: %s (%s)", {aField, e.Message()}));
    }
}

double ReadVFDouble(TStream& aStream, const char16_t* aField) {
    if (aStream.Remaining() < 8) {
        throw EReadError(Format(u"Failed to read variable fonts: %s", {aField}));
    }
    return StreamReadDouble(aStream);
}

} // namespace

// The enumerator's position is its bit number, so reordering TVFSubsetInclude would change the
// meaning of stored projects. Minimum and maximum together give 2 | 4 = 6.
int32_t VFSubsetIncludesToBits(const TVFSubsetIncludes& aIncludes) {
    int32_t bits = 0;
    for (uint8_t i = 0; i < 4; ++i) {
        if (aIncludes.Contains(static_cast<TVFSubsetInclude>(i))) {
            bits |= 1 << i;
        }
    }
    return bits;
}

// Inverse of VFSubsetIncludesToBits. A stored 22 (16 + 4 + 2) yields minimum and maximum, and bit
// 16 is ignored.
TVFSubsetIncludes VFSubsetIncludesFromBits(int32_t aBits) {
    TVFSubsetIncludes includes;
    for (uint8_t i = 0; i < 4; ++i) {
        if ((aBits & (1 << i)) != 0) {
            includes.Include(static_cast<TVFSubsetInclude>(i));
        }
    }
    return includes;
}

// ---------------------------------------------------------------------------------------------------
// TVFSubset

TVFSubset::~TVFSubset() = default;

// Copies the fields directly: going through the setters would mark all four values as present,
// even those the source leaves out.
void TVFSubset::Assign(const TVFSubset& aSource) {
    fName = aSource.fName;
    fUserValue = aSource.fUserValue;
    fUserMinimum = aSource.fUserMinimum;
    fUserMaximum = aSource.fUserMaximum;
    fUserDefault = aSource.fUserDefault;
    fIncludes = aSource.fIncludes;
}

// Storing 0 also counts as setting the value, because presence is kept in fIncludes and not
// deduced from the number.
void TVFSubset::SetUserValue(double aValue) {
    fUserValue = aValue;
    fIncludes.Include(TVFSubsetInclude::siUserValue);
}

void TVFSubset::SetUserMinimum(double aValue) {
    fUserMinimum = aValue;
    fIncludes.Include(TVFSubsetInclude::siUserMinimum);
}

void TVFSubset::SetUserMaximum(double aValue) {
    fUserMaximum = aValue;
    fIncludes.Include(TVFSubsetInclude::siUserMaximum);
}

void TVFSubset::SetUserDefault(double aValue) {
    fUserDefault = aValue;
    fIncludes.Include(TVFSubsetInclude::siUserDefault);
}

// All four values are written whether or not they are present, which keeps the part after the name
// at a fixed 36 bytes; the includes tell the reader which values count.
void TVFSubset::SaveToStream(TStream& aStream) const {
    StreamWriteUnicodeString(aStream, fName);
    StreamWriteDouble(aStream, fUserValue);
    StreamWriteDouble(aStream, fUserMinimum);
    StreamWriteDouble(aStream, fUserMaximum);
    StreamWriteDouble(aStream, fUserDefault);
    StreamWriteInteger(aStream, VFSubsetIncludesToBits(fIncludes));
}

void TVFSubset::LoadFromStream(TStream& aStream) {
    fName = ReadVFText(aStream, u"subset name");
    fUserValue = ReadVFDouble(aStream, u"subset user value");
    fUserMinimum = ReadVFDouble(aStream, u"subset user minimum");
    fUserMaximum = ReadVFDouble(aStream, u"subset user maximum");
    fUserDefault = ReadVFDouble(aStream, u"subset user default");
    if (aStream.Remaining() < 4) {
        throw EReadError(u"Failed to read variable fonts: subset includes");
    }
    // Comes last, as in SaveToStream, and replaces the whole set, so members from before the load
    // do not survive.
    fIncludes = VFSubsetIncludesFromBits(StreamReadInteger(aStream));
}

// ---------------------------------------------------------------------------------------------------
// TVFVariableFont

TVFVariableFont::~TVFVariableFont() = default;

// The list owns the subset; the returned pointer is only for filling it in and is valid as long as
// the list keeps the subset.
TVFSubset* TVFVariableFont::AddSubset() {
    auto subset = std::make_unique<TVFSubset>();
    TVFSubset* result = subset.get();
    Add(std::move(subset));
    return result;
}

TVFSubset* TVFVariableFont::FindSubset(std::u16string_view aName) const {
    // Searching from the end makes a later subset win over an earlier one of the same name.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->fName == aName) {
            return Items(i);
        }
    }
    return nullptr;
}

void TVFVariableFont::Assign(const TVFVariableFont& aSource) {
    // Clear would otherwise destroy the very subsets that are about to be copied.
    if (&aSource == this) {
        return;
    }
    Clear();
    fName = aSource.fName;
    fFileName = aSource.fFileName;
    for (const TVFSubset* subset : aSource) {
        AddSubset()->Assign(*subset);
    }
}

void TVFVariableFont::SaveToStream(TStream& aStream) const {
    StreamWriteUnicodeString(aStream, fName);
    StreamWriteUnicodeString(aStream, fFileName);
    StreamWriteInteger(aStream, Count());
    for (const TVFSubset* subset : *this) {
        subset->SaveToStream(aStream);
    }
}

void TVFVariableFont::LoadFromStream(TStream& aStream) {
    fName = ReadVFText(aStream, u"font name");
    fFileName = ReadVFText(aStream, u"font file name");
    const int32_t count = ReadVFRecordCount(aStream, kMinVFSubsetRecordSize, u"subset count");
    for (int32_t i = 0; i < count; ++i) {
        // The subset joins the list only after its whole record has been read.
        auto subset = std::make_unique<TVFSubset>();
        subset->LoadFromStream(aStream);
        Add(std::move(subset));
    }
}

// ---------------------------------------------------------------------------------------------------
// TVFVariableFonts

TVFVariableFonts::~TVFVariableFonts() = default;

void TVFVariableFonts::Assign(const TVFVariableFonts& aSource) {
    if (&aSource == this) {
        return;
    }
    Clear();
    for (const TVFVariableFont* font : aSource) {
        // The copy is filled before it is added, so an exception while copying leaves no
        // half-copied definition in the list.
        auto copy = std::make_unique<TVFVariableFont>();
        copy->Assign(*font);
        Add(std::move(copy));
    }
}

void TVFVariableFonts::SaveToStream(TStream& aStream) const {
    StreamWriteInteger(aStream, kStreamVersion);
    StreamWriteInteger(aStream, Count());
    for (const TVFVariableFont* font : *this) {
        font->SaveToStream(aStream);
    }
}

void TVFVariableFonts::LoadFromStream(TStream& aStream) {
    if (aStream.Remaining() < 4) {
        throw EReadError(u"Failed to read variable fonts: version");
    }
    const int32_t version = StreamReadInteger(aStream);
    // Checked before the font count, since nothing after the version can be relied on when the
    // form is newer.
    if (version > kStreamVersion) {
        throw EReadError(
            Format(u"Failed to read variable fonts: version %d is newer than %d", {version, kStreamVersion}));
    }
    const int32_t count = ReadVFRecordCount(aStream, kMinVFVariableFontRecordSize, u"font count");
    for (int32_t i = 0; i < count; ++i) {
        auto font = std::make_unique<TVFVariableFont>();
        font->LoadFromStream(aStream);
        Add(std::move(font));
    }
}

// ---------------------------------------------------------------------------------------------------
// TFontMasterReferenceList

void TFontMasterReferenceList::AddUnique(TFontMaster* aFontMaster) {
    // Compares pointers, so two different masters with equal tuples are both kept.
    if (!Contains(aFontMaster)) {
        Add(aFontMaster);
    }
}

TFontMaster* TFontMasterReferenceList::FindByTuple(const TVarTuple& aTuple) const {
    for (TFontMaster* master : *this) {
        // Every entry is dereferenced, so the list must hold no null master and each master needs
        // a tuple.
        if (master->Tuple()->Equals(&aTuple)) {
            return master;
        }
    }
    return nullptr;
}

void TFontMasterReferenceList::SortByOrigin(const TBaseLayer& aOrigin) {
    const TVarTuple& origin = *aOrigin.Tuple();
    // Stability is what keeps ties in order: masters at distances 0.5, 0 and 0.5 end up as second,
    // first, third. Only the sign of the difference is used. The distances are computed anew in
    // each comparison, so the tuples must not change during the sort.
    StableSort([&origin](TFontMaster* const& a, TFontMaster* const& b) {
        const double difference = origin.Distance(*a->Tuple()) - origin.Distance(*b->Tuple());
        return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
    });
}

} // namespace qm
