/*
 * Copies and compares tables through their saved bytes, so a table class gets both by overriding
 * the load and save pair. Assign and Equals write into temporary memory streams and work on those.
 * The raw-byte table holds its content in one memory stream, created with the table and refilled
 * by each load or copy.
 */
#include "fontdata/records/table_base.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <algorithm>

namespace qm {

namespace {

TTag TagOfAtMostFourChars(const TTag& tag) {
    TTag result;
    result.Length = tag.Count();
    std::copy_n(tag.Chars, result.Length, result.Chars);
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TFontTable

TFontTable::TFontTable(const TTag& aTableTag) : fTableTag(TagOfAtMostFourChars(aTableTag)) {}

TFontTable::~TFontTable() = default;

void TFontTable::LoadFromStream(TStream& aStream) {
    (void)aStream;
    AbstractError();
}

void TFontTable::SaveToStream(TStream& aStream) {
    (void)aStream;
    AbstractError();
}

void TFontTable::CheckTableTag(const TTag& aGiven, const TTag& aExpected, std::u16string_view aClassName) {
    if (aGiven.Length != aExpected.Length || !(aGiven == aExpected)) {
        RaiseFontExceptionFmt(u"Creating Fonttable %s with tag %s", {aClassName, TagToString(aGiven)});
    }
}

void TFontTable::Assign(TFontTable& aSource) {
    TMemoryStream buffer;
    aSource.SaveToStream(buffer);
    // Saving leaves the buffer at its end; without the rewind, a table that reads from the current
    // position would find no bytes.
    buffer.SetPosition(0);
    LoadFromStream(buffer);
}

bool TFontTable::Equals(const TObjectEx* other) const {
    const auto* table = dynamic_cast<const TFontTable*>(other);
    if (!table) {
        // A null pointer also ends here and gives false, since this is never null.
        return other == this;
    }
    // Saving is not const (see SaveToStream); the bytes written are all that is compared.
    TMemoryStream otherBytes;
    const_cast<TFontTable*>(table)->SaveToStream(otherBytes);
    TMemoryStream ownBytes;
    const_cast<TFontTable*>(this)->SaveToStream(ownBytes);
    return SameMemoryStreams(otherBytes, ownBytes);
}

// ---------------------------------------------------------------------------------------------------
// TStreamTable

TStreamTable::TStreamTable(const TTag& aTableTag)
    : TFontTable(aTableTag), fStream(std::make_unique<TMemoryStream>()) {}

// Defined here because the header only declares TMemoryStream, and deleting it through the
// unique_ptr needs the complete type.
TStreamTable::~TStreamTable() = default;

void TStreamTable::LoadFromStream(TStream& aStream) {
    fStream->LoadFromStream(aStream);
}

void TStreamTable::SaveToStream(TStream& aStream) {
    fStream->SaveToStream(aStream);
}

void TStreamTable::CopyFrom(TStream& aStream, int64_t aCount) {
    if (aCount <= 0) {
        fStream->Clear();
        // A count of 0 makes the stream copy its whole source from the beginning, so negative
        // counts are passed on as 0.
        fStream->CopyFrom(aStream, 0);
        return;
    }
    int64_t remaining = aStream.Remaining();
    if (aCount > remaining) {
        throw EReadError(std::u16string(SReadError) + u": table " + TagToString(fTableTag) + u" needs " +
                         IntToStr(aCount) + u" bytes, " + IntToStr(remaining) + u" left");
    }
    // Clearing has to wait until the length check has passed, as the old content could not be
    // brought back afterwards.
    fStream->Clear();
    fStream->CopyFrom(aStream, aCount);
}

void TStreamTable::Clear() {
    fStream->Clear();
}

} // namespace qm
