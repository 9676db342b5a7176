/*
 * Gives the classes that hold a table's bytes as they are their loading, saving and copying, and
 * ties the specific ones to one tag each. TTableOTBase owns a memory stream that a load replaces
 * as a whole, and CopyFrom reaches the same load through a window onto part of a larger stream.
 * The other classes here contribute a constructor that lets only their own tag through.
 */
#include "sfnt/raw_table_holders.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/bounded_streams.h"
#include "rtl/streams.h"

#include <limits>

namespace qm {

// ---------------------------------------------------------------------------------------------------
// TTableOTBase

TTableOTBase::TTableOTBase(const TTag& TheTableTag)
    : TFontTable(TheTableTag), fData(std::make_unique<TMemoryStream>()) {}

// Defined here, where TMemoryStream is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
TTableOTBase::~TTableOTBase() = default;

void TTableOTBase::LoadFromStream(TStream& StreamData) {
    // Replacing, not appending: Assign loads into a table that already holds bytes.
    fData->LoadFromStream(StreamData);
}

void TTableOTBase::SaveToStream(TStream& StreamData) {
    fData->SaveToStream(StreamData);
}

bool TTableOTBase::IsEmpty() {
    return fData->Size() == 0;
}

void TTableOTBase::CopyFrom(TStream& StreamData, int64_t aLength) {
    const int64_t position = StreamData.Position();
    // TSubStream is given 32-bit values, so both are tested before the casts; a position of 2^32 +
    // 8 would otherwise be narrowed to 8 and select the wrong bytes.
    if (position > std::numeric_limits<int32_t>::max() || aLength < 0 ||
        aLength > std::numeric_limits<int32_t>::max()) {
        throw Exception(u"Substream offset is out of range");
    }
    // LoadFromStream takes a stream from its beginning to its end, so the window has to cover
    // exactly the wanted bytes. The call is virtual: a derived class that overrides it loads the
    // window in its own way.
    TSubStream window(StreamData, static_cast<int32_t>(position), static_cast<int32_t>(aLength));
    LoadFromStream(window);
}

// ---------------------------------------------------------------------------------------------------
// The layout and CFF2 holders

TTableGSUB::TTableGSUB(const TTag& TheTableTag) : TTableOTBase(TheTableTag) {
    // Needed because TTableOTBase takes any tag. When the check raises, the base already built is
    // destroyed and no object comes into being; the constructors below work alike.
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableGPOS::TTableGPOS(const TTag& TheTableTag) : TTableOTBase(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableGDEF::TTableGDEF(const TTag& TheTableTag) : TTableOTBase(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableCFF2::TTableCFF2(const TTag& TheTableTag) : TTableOTBase(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

// ---------------------------------------------------------------------------------------------------
// The TStreamTable holders

TTableGlyf::TTableGlyf(const TTag& TheTableTag) : TStreamTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableSTAT::TTableSTAT(const TTag& TheTableTag) : TStreamTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableAvar::TTableAvar(const TTag& TheTableTag) : TStreamTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableFvar::TTableFvar(const TTag& TheTableTag) : TStreamTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableGvar::TTableGvar(const TTag& TheTableTag) : TStreamTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableMVAR::TTableMVAR(const TTag& TheTableTag) : TStreamTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableHVAR::TTableHVAR(const TTag& TheTableTag) : TStreamTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableVVAR::TTableVVAR(const TTag& TheTableTag) : TStreamTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

TTableVORG::TTableVORG(const TTag& TheTableTag) : TStreamTable(TheTableTag) {
    CheckTableTag(TheTableTag, kTableTag, StaticClass().ClassName());
}

} // namespace qm
