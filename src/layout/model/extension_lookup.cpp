#include "layout/model/extension_lookup.h"

#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/feature_set.h"
#include "rtl/format.h"

namespace qm {

namespace {

// The message names the subtable's start and the field the table ends in.
TExtensionFormat1 ReadExtensionSubTableRecord(TOpenTypeFeatureFontStream& aStream) {
    TExtensionFormat1 record;
    const std::u16string_view missing = aStream.TryReadRecord(kExtensionFormat1Layout, record);
    if (!missing.empty()) {
        throw EOTLFTableReaderException(
            Format(u"Failed to read extension subtable at %d: %s", {aStream.Position(), missing}));
    }
    return record;
}

} // namespace

// The extension lookup.

TAbstractExtensionLookup::TAbstractExtensionLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetLookup(aFeatureSet) {}

TAbstractExtensionLookup::~TAbstractExtensionLookup() = default;

uint8_t TAbstractExtensionLookup::GetLookupType() const {
    return 255;
}

TFeatureSetLookupSubClass TAbstractExtensionLookup::GetSubTableClass() const {
    return &TAbstractExtensionLookupSub::Create;
}

TFeatureSetLookupClass TAbstractExtensionLookup::GetLookupClass(int32_t aType) const {
    (void)aType;
    return nullptr;
}

std::unique_ptr<TAbstractFeatureSetLookup> TAbstractExtensionLookup::TakeTable() {
    return std::move(fTable);
}

// The extension subtable.

TAbstractExtensionLookupSub::TAbstractExtensionLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                         TAbstractFeatureSetLookup* aParent)
    : TAbstractFeatureSetLookupSub(aFeatureSet, aParent) {}

TAbstractExtensionLookupSub::~TAbstractExtensionLookupSub() = default;

std::unique_ptr<TAbstractFeatureSetLookupSub>
TAbstractExtensionLookupSub::Create(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TAbstractExtensionLookupSub>(aFeatureSet, aParent);
}

void TAbstractExtensionLookupSub::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    auto* extension = CheckedCast<TAbstractExtensionLookup>(Parent());
    if (extension == nullptr) {
        RaiseError(u"An extension subtable needs an extension lookup");
    }
    const int64_t start = aStream.Position();
    const TExtensionFormat1 record = ReadExtensionSubTableRecord(aStream);

    if (extension->fTable == nullptr) {
        TFeatureSetLookupClass lookupClass = extension->GetLookupClass(record.extensionLookupType);
        if (lookupClass == nullptr) {
            return;
        }
        std::unique_ptr<TAbstractFeatureSetLookup> table = lookupClass(FeatureSet());
        // An extension inside an extension would leave an extension lookup in the model.
        if (table->GetLookupType() == 255) {
            throw EOTLFTableReaderException(Format(
                u"Failed to read extension subtable at %d: extensionLookupType %d is the extension type "
                u"itself",
                {start, record.extensionLookupType}));
        }
        extension->fTable = std::move(table);
        extension->fTableLookupType = record.extensionLookupType;
    } else if (record.extensionLookupType != extension->fTableLookupType) {
        // The first subtable decided the format; this one would be read as a subtable of another type.
        throw EOTLFTableReaderException(
            Format(u"Failed to read extension subtable at %d: extensionLookupType %d differs from the "
                   u"lookup's first subtable (%d)",
                   {start, record.extensionLookupType, extension->fTableLookupType}));
    }
    TAbstractFeatureSetLookup* table = extension->fTable.get();
    if (table->GetLookupType() == 0) {
        return;
    }

    // An offset below the record's size would read the extension subtable as the wrapped one.
    if (record.extensionOffset < static_cast<uint32_t>(kExtensionSubTableSize)) {
        throw EOTLFTableReaderException(
            Format(u"Failed to read extension subtable at %d: extensionOffset %u points into the "
                   u"extension subtable",
                   {start, record.extensionOffset}));
    }
    aStream.SeekOffset(start, record.extensionOffset, u"extension subtable: extensionOffset");
    const int64_t wrappedStart = aStream.Position();
    LogDebugFmt(u"  -- extension lookup subtable position %d", {wrappedStart});
    TAbstractFeatureSetLookupSub* wrapped = table->AddSubTable();
    try {
        wrapped->LoadFromFontStream(aStream);
    } catch (...) {
        // The reader drops this subtable: nothing of it stays in the wrapped lookup.
        table->SubTables().Delete(table->SubTables().Count() - 1);
        throw;
    }
    extension->fInfoOrgStreamSize += static_cast<int32_t>(aStream.Position() - wrappedStart);
}

void TAbstractExtensionLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
    (void)aStream;
    (void)aOptimizer;
}

void TAbstractExtensionLookupSub::BreakClass(TGlyphClass* aClass) {
    (void)aClass;
}

void TAbstractExtensionLookupSub::RemoveClass(TGlyphClass* aClass) {
    (void)aClass;
}

void TAbstractExtensionLookupSub::BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup,
                                                TGlyphContainer* aGlyph, TGlyphClass* aGlyphClass) {
    (void)aOTLFExplorerGroup;
    (void)aGlyph;
    (void)aGlyphClass;
}

// The two tables' extension lookups.

TGPOSExtensionLookup::TGPOSExtensionLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractExtensionLookup(aFeatureSet) {}

std::unique_ptr<TAbstractFeatureSetLookup> TGPOSExtensionLookup::Create(TOpenTypeFeatureSet* aFeatureSet) {
    return std::make_unique<TGPOSExtensionLookup>(aFeatureSet);
}

TFeatureSetLookupClass TGPOSExtensionLookup::GetLookupClass(int32_t aType) const {
    return TOpenTypeFeatureSet::GetGPOSLookupType(aType);
}

TGSUBExtensionLookup::TGSUBExtensionLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractExtensionLookup(aFeatureSet) {}

std::unique_ptr<TAbstractFeatureSetLookup> TGSUBExtensionLookup::Create(TOpenTypeFeatureSet* aFeatureSet) {
    return std::make_unique<TGSUBExtensionLookup>(aFeatureSet);
}

TFeatureSetLookupClass TGSUBExtensionLookup::GetLookupClass(int32_t aType) const {
    return TOpenTypeFeatureSet::GetGSUBLookupType(aType);
}

} // namespace qm
