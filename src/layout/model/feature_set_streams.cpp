// The feature set's project streams (the versioned body and its three generations), its undo records
// and the whole-set comparison built on the project blocks.
#include "layout/model/feature_set.h"

#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "layout/model/feature_params.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "rtl/streams.h"

#include <array>
#include <climits>
#include <cstring>
#include <vector>

namespace qm {

namespace {

// The blocks of the current body, in the order of its offset table and of the QM14 body.
enum class TFeatureSetBlock : uint8_t {
    // The enumerator's value is what travels as the int32_t block argument of HasProjectBlock,
    // SaveProjectBlock and LoadProjectBlock. It is not written to a stream: a block's slot in the
    // offset table is its index in kFeatureSetBlocksInStreamOrder.
    AnchorClasses,
    Anchors,
    GlyphClasses,
    Lookups,
    Features,
    Scripts,
    FeatureParams,
    Variations
};

// The index in this array is the slot in the offset table, and the QM14 body has nothing but this
// order to tell its blocks apart. Moving an entry would make existing streams hand one block's
// bytes to another block's reader.
constexpr std::array<TFeatureSetBlock, TOpenTypeFeatureSet::ProjectBlockCount> kFeatureSetBlocksInStreamOrder{
    TFeatureSetBlock::AnchorClasses, TFeatureSetBlock::Anchors,   TFeatureSetBlock::GlyphClasses,
    TFeatureSetBlock::Lookups,       TFeatureSetBlock::Features,  TFeatureSetBlock::Scripts,
    TFeatureSetBlock::FeatureParams, TFeatureSetBlock::Variations};

// EqualContent compares the lookups last: the cheap lists decide most differences first.
constexpr std::array<TFeatureSetBlock, TOpenTypeFeatureSet::ProjectBlockCount>
    kFeatureSetBlocksInCompareOrder{TFeatureSetBlock::AnchorClasses, TFeatureSetBlock::Anchors,
                                    TFeatureSetBlock::GlyphClasses,  TFeatureSetBlock::Features,
                                    TFeatureSetBlock::Scripts,       TFeatureSetBlock::FeatureParams,
                                    TFeatureSetBlock::Variations,    TFeatureSetBlock::Lookups};

// Names a block for the error texts of the save and load paths. The return after the switch is
// reached just for a value outside the enum.
const char16_t* FeatureSetBlockName(TFeatureSetBlock aBlock) {
    switch (aBlock) {
    case TFeatureSetBlock::AnchorClasses:
        return u"anchor-class";
    case TFeatureSetBlock::Anchors:
        return u"anchors";
    case TFeatureSetBlock::GlyphClasses:
        return u"glyph-class";
    case TFeatureSetBlock::Lookups:
        return u"lookup";
    case TFeatureSetBlock::Features:
        return u"feature";
    case TFeatureSetBlock::Scripts:
        return u"script";
    case TFeatureSetBlock::FeatureParams:
        return u"feature-parameter";
    case TFeatureSetBlock::Variations:
        return u"variation";
    }
    return u"unknown";
}

// One int32_t per block, so eight blocks take 8 * 4 = 32 bytes. This is also the smallest offset a
// present block can have, since offsets count from the start of the table.
constexpr int64_t kFeatureSetOffsetTableBytes = int64_t{TOpenTypeFeatureSet::ProjectBlockCount} * 4;

// The oldest and newest project versions a feature set reads, and the first generation of each body.
constexpr int32_t kOldestFeatureSetVersion = 2;
// Versions 2 to 10 go to the QM13 reader and 11 alone to the QM14 reader.
constexpr int32_t kFirstQM14FeatureSetVersion = 11;
// From this version the older body carries feature parameters.
constexpr int32_t kFirstQM13VersionWithFeatureParams = 9;

// Sizes are compared first, so memcmp gets a length that holds for both buffers. Two empty streams
// are equal without asking for their memory, which may be a null pointer that memcmp must not be
// given, even for zero bytes.
bool StreamsHoldTheSameBytes(TMemoryStream& aLeft, TMemoryStream& aRight) {
    return aLeft.Size() == aRight.Size() &&
           (aLeft.Size() == 0 ||
            std::memcmp(aLeft.Memory(), aRight.Memory(), static_cast<size_t>(aLeft.Size())) == 0);
}

} // namespace

// Decides which blocks SaveToProjectStreamRecent writes; a block refused here keeps offset 0 and
// is skipped on load.
bool TOpenTypeFeatureSet::HasProjectBlock(int32_t aBlock) const {
    switch (static_cast<TFeatureSetBlock>(aBlock)) {
    case TFeatureSetBlock::AnchorClasses:
        return fAnchorClasses->Count() > 0;
    case TFeatureSetBlock::Anchors:
        return fAnchors->Count() > 0;
    case TFeatureSetBlock::GlyphClasses:
        return fGlyphClasses->Count() > 0;
    case TFeatureSetBlock::Lookups:
        return fLookups->Count() > 0;
    case TFeatureSetBlock::Features:
        return fFeatures->Count() > 0;
    case TFeatureSetBlock::Scripts:
        return fScripts->Count() > 0;
    // Feature parameters have no emptiness test here, so their block is written for an empty set
    // too.
    case TFeatureSetBlock::FeatureParams:
        return true;
    case TFeatureSetBlock::Variations:
        return fVariations->Count() > 0;
    }
    return false;
}

// Writes one block with no tag or length in front, so the caller must record where it starts or
// rely on a fixed order. All three callers run RebuildIds first; a new caller should do the same.
void TOpenTypeFeatureSet::SaveProjectBlock(int32_t aBlock, TStream& aStream) {
    switch (static_cast<TFeatureSetBlock>(aBlock)) {
    case TFeatureSetBlock::AnchorClasses:
        fAnchorClasses->SaveToStreamQM14(aStream);
        return;
    case TFeatureSetBlock::Anchors:
        fAnchors->SaveToProjectStream(aStream);
        return;
    case TFeatureSetBlock::GlyphClasses:
        fGlyphClasses->SaveToProjectStream(aStream);
        return;
    case TFeatureSetBlock::Lookups:
        fLookups->SaveToProjectStream(aStream);
        return;
    case TFeatureSetBlock::Features:
        fFeatures->SaveToProjectStream(aStream);
        return;
    case TFeatureSetBlock::Scripts:
        fScripts->SaveToProjectStream(aStream);
        return;
    case TFeatureSetBlock::FeatureParams:
        fFeatureParams->SaveToProjectStream(aStream);
        return;
    case TFeatureSetBlock::Variations:
        fVariations->SaveToProjectStream(aStream);
        return;
    }
}

// Shared by the QM14 and the offset-table readers. The version reaches five of the eight block
// readers; those of anchor classes, anchors and feature parameters do not receive it, so they
// cannot tell the generations apart by number.
void TOpenTypeFeatureSet::LoadProjectBlock(int32_t aBlock, TStream& aStream, int32_t aVersion) {
    switch (static_cast<TFeatureSetBlock>(aBlock)) {
    case TFeatureSetBlock::AnchorClasses:
        fAnchorClasses->LoadFromStreamQM14(aStream);
        return;
    case TFeatureSetBlock::Anchors:
        fAnchors->LoadFromStreamQM14(aStream);
        return;
    case TFeatureSetBlock::GlyphClasses:
        fGlyphClasses->LoadFromProjectStream(aStream, aVersion);
        return;
    case TFeatureSetBlock::Lookups:
        fLookups->LoadFromProjectStream(aStream, aVersion);
        return;
    case TFeatureSetBlock::Features:
        fFeatures->LoadFromProjectStream(aStream, aVersion);
        return;
    case TFeatureSetBlock::Scripts:
        fScripts->LoadFromProjectStream(aStream, aVersion);
        return;
    case TFeatureSetBlock::FeatureParams:
        fFeatureParams->LoadFromProjectStream(aStream);
        return;
    case TFeatureSetBlock::Variations:
        fVariations->LoadFromProjectStream(aStream, aVersion);
        return;
    }
}

// The higher-numbered format is chosen by content: a single further cursive class is enough, and a
// set without one keeps ProjectStreamVersion. LoadFromProjectStreamEx sends both to the same body
// reader, which passes the number on to the blocks.
int32_t TOpenTypeFeatureSet::ProjectStreamVersionToWrite() const {
    return fAnchorClasses->FurtherCursiveClassCount() > 0 ? ProjectStreamVersionCursiveClasses
                                                          : ProjectStreamVersion;
}

// The version stands before the offset table and is not counted by the offsets.
void TOpenTypeFeatureSet::SaveToProjectStreamEx(TStream& aStream) {
    StreamWriteInteger(aStream, ProjectStreamVersionToWrite());
    SaveToProjectStreamRecent(aStream);
}

void TOpenTypeFeatureSet::SaveToProjectStreamRecent(TStream& aStream) {
    RebuildIds();
    const int64_t tableStart = aStream.Position();
    std::array<int32_t, ProjectBlockCount> offsets{};
    // Zeros hold the table's place, because the offsets are known only after the blocks are
    // written. A slot that stays 0 means an absent block.
    for (int32_t offset : offsets) {
        StreamWriteInteger(aStream, offset);
    }
    for (size_t i = 0; i < kFeatureSetBlocksInStreamOrder.size(); ++i) {
        const auto block = static_cast<int32_t>(kFeatureSetBlocksInStreamOrder[i]);
        if (!HasProjectBlock(block)) {
            continue;
        }
        // Offsets are relative to the table, so the body can sit anywhere in a larger stream. With
        // just glyph classes taking 100 bytes, slot 2 gets 32, slot 6 (feature parameters) gets
        // 132 and the others stay 0.
        const int64_t offset = aStream.Position() - tableStart;
        // Checked before the narrowing cast, which would otherwise turn a large offset into a
        // wrong one, perhaps a negative that reads as absent. The limit is on a block's start, not
        // on its end.
        if (offset > INT32_MAX) {
            RaiseError(u"The %s block of the feature set starts beyond what an offset can hold",
                       {FeatureSetBlockName(kFeatureSetBlocksInStreamOrder[i])});
        }
        offsets[i] = static_cast<int32_t>(offset);
        SaveProjectBlock(block, aStream);
    }
    // Going back to fill in the table needs a seekable stream.
    aStream.Seek(tableStart, TSeekOrigin::soBeginning);
    for (int32_t offset : offsets) {
        StreamWriteInteger(aStream, offset);
    }
    // Puts the caller's next write behind the blocks. This relies on the body being the last thing
    // in the stream.
    aStream.Seek(0, TSeekOrigin::soEnd);
}

// Writes neither version nor table, and does not skip empty blocks: LoadFromProjectStreamQM14
// reads all of them in sequence, so a missing one would shift the rest.
void TOpenTypeFeatureSet::SaveToProjectStream(TStream& aStream) {
    RebuildIds();
    for (TFeatureSetBlock block : kFeatureSetBlocksInStreamOrder) {
        SaveProjectBlock(static_cast<int32_t>(block), aStream);
    }
}

void TOpenTypeFeatureSet::LoadFromProjectStreamEx(TStream& aStream) {
    const int32_t version = StreamReadInteger(aStream);
    if (version >= kOldestFeatureSetVersion && version < kFirstQM14FeatureSetVersion) {
        LoadFromProjectStreamQM13(aStream, version);
    } else if (version == kFirstQM14FeatureSetVersion) {
        LoadFromProjectStreamQM14(aStream, version);
    } else if (version == ProjectStreamVersion || version == ProjectStreamVersionCursiveClasses) {
        LoadFromProjectStreamRecent(aStream, version);
    } else {
        // An unknown version raises before any reader runs, so the set's content is still as it
        // was.
        RaiseError(u"Unsupported OpenType feature format %.8x", {version});
    }
}

void TOpenTypeFeatureSet::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    fGlyphClasses->LoadFromProjectStream(aStream, aVersion);
    fLookups->LoadFromProjectStream(aStream, aVersion);
    fFeatures->LoadFromProjectStream(aStream, aVersion);
    fScripts->LoadFromProjectStream(aStream, aVersion);
    // In versions 2 to 8 the body ends with the scripts; reading parameters there would consume
    // bytes that belong to whatever follows.
    if (aVersion >= kFirstQM13VersionWithFeatureParams) {
        fFeatureParams->LoadFromProjectStreamQM13(aStream);
    }
}

void TOpenTypeFeatureSet::LoadFromProjectStreamQM14(TStream& aStream, int32_t aVersion) {
    Clear(true);
    // Each block starts where the previous reader stopped, so every reader must consume its block
    // exactly.
    for (TFeatureSetBlock block : kFeatureSetBlocksInStreamOrder) {
        LoadProjectBlock(static_cast<int32_t>(block), aStream, aVersion);
    }
}

void TOpenTypeFeatureSet::LoadFromProjectStreamRecent(TStream& aStream, int32_t aVersion) {
    // The set is cleared before the table is checked, so an error raised further down does not
    // bring the former content back.
    Clear(true);
    const int64_t tableStart = aStream.Position();
    RequireRemainingDetailed(aStream, kFeatureSetOffsetTableBytes, u"feature set offset table");
    std::array<int32_t, ProjectBlockCount> offsets{};
    for (int32_t& offset : offsets) {
        offset = StreamReadInteger(aStream);
    }
    // A present block starts after the table and inside the stream; anything else is a damaged or
    // hostile stream, refused before the block's reader sees a byte. An offset of 0 or below marks an
    // absent block.
    const int64_t bytesFromTable = aStream.Size() - tableStart;
    // All offsets are checked before the first block is loaded, so a bad last slot is refused
    // before slot 0 changes the set. An offset of 31 would point into the table and raises; 32 is
    // the lowest accepted.
    for (size_t i = 0; i < offsets.size(); ++i) {
        const int32_t offset = offsets[i];
        if (offset > 0 && (offset < kFeatureSetOffsetTableBytes || offset > bytesFromTable)) {
            RaiseError(u"Invalid %s block offset %d in the feature set (%d bytes from the offset table)",
                       {FeatureSetBlockName(kFeatureSetBlocksInStreamOrder[i]), offset, bytesFromTable});
        }
    }
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i] <= 0) {
            continue;
        }
        // Seeking for each block means a reader need not end exactly where the next block begins.
        // Afterwards the stream stands where the last loaded block's reader stopped, not
        // necessarily at the end.
        aStream.Seek(tableStart + offsets[i], TSeekOrigin::soBeginning);
        LoadProjectBlock(static_cast<int32_t>(kFeatureSetBlocksInStreamOrder[i]), aStream, aVersion);
    }
}

void TOpenTypeFeatureSet::SaveToUndoStream(TStream& aStream) {
    PrepareForGlyphDeletion();
    fGlyphClasses->SaveToUndoStream(aStream);
    // No lookup count or name is written here, so the record fits just a set with the same lookups
    // in the same order.
    for (TAbstractFeatureSetLookup* lookup : *fLookups) {
        lookup->SaveToUndoStream(aStream);
    }
    fAnchors->SaveToUndoStream(aStream);
}

void TOpenTypeFeatureSet::LoadFromUndoStream(TStream& aStream) {
    fGlyphClasses->LoadFromUndoStream(aStream);
    // Walks the lookups the set has now. One added, removed or moved since the save would make the
    // following lookups read each other's bytes.
    for (TAbstractFeatureSetLookup* lookup : *fLookups) {
        lookup->LoadFromUndoStream(aStream);
    }
    fAnchors->LoadFromUndoStream(aStream);
}

// The per-master record leaves out the glyph classes. Its order, lookups and then anchors, must
// match LoadFromUndoStreamMasters.
void TOpenTypeFeatureSet::SaveToUndoStreamMasters(TStream& aStream) {
    RebuildIds();
    for (TAbstractFeatureSetLookup* lookup : *fLookups) {
        lookup->SaveToUndoStreamMasters(aStream);
    }
    fAnchors->SaveToUndoStreamMasters(aStream);
}

void TOpenTypeFeatureSet::LoadFromUndoStreamMasters(TStream& aStream) {
    RebuildIds();
    for (TAbstractFeatureSetLookup* lookup : *fLookups) {
        lookup->LoadFromUndoStreamMasters(aStream);
    }
    fAnchors->LoadFromUndoStreamMasters(aStream);
}

// Compares what would be saved, so the same items in a different order can count as a difference.
// It is not const: both sets get their ids rebuilt first.
bool TOpenTypeFeatureSet::EqualContent(TOpenTypeFeatureSet* aSource) {
    if (aSource == nullptr) {
        return false;
    }
    RebuildIds();
    aSource->RebuildIds();
    // HasProjectBlock is not asked, so empty blocks are compared as well. The streams are made
    // anew for each block, which keeps one pair in memory at a time and lets an early difference
    // return before the lookups are written.
    for (TFeatureSetBlock block : kFeatureSetBlocksInCompareOrder) {
        TMemoryStream mine;
        TMemoryStream theirs;
        SaveProjectBlock(static_cast<int32_t>(block), mine);
        aSource->SaveProjectBlock(static_cast<int32_t>(block), theirs);
        if (!StreamsHoldTheSameBytes(mine, theirs)) {
            return false;
        }
    }
    return true;
}

} // namespace qm
