/*
 * Serializes a feature set into a binary layout table, building each part in its own memory stream
 * so that the sizes are known before the header is written. SaveToStream prepares the set, builds
 * the parts, derives the header's offsets from their sizes and then appends them in file order.
 * The lookup part is the intricate one: a plan measures the subtables first, and three member
 * streams are then filled against the sizes it predicted. Checks along the way raise an error when
 * the written bytes depart from the plan, because offsets written earlier already rely on it.
 */
#include "layout/binary/feature_set_writer.h"

#include "fontcontainer/font_container.h"
#include "fontdata/kinds/lookup_kinds.h"
#include "fontdata/streams/font_streams.h"
#include "layout/binary/lookup_order.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/model/extension_lookup.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/layout_table_records.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qm {

namespace {

// The tag's four bytes as the big-endian uint32 of a record's tag field.
uint32_t TagField(const std::array<char, 4>& aTag) {
    return LoadBigEndian<uint32_t>(reinterpret_cast<const uint8_t*>(aTag.data()));
}

// Accepts 0 to 65535 and throws for anything outside, so 65535 features pass and 65536 raise. It
// also guards the mark filtering set number, which is an index and not a count but goes into the
// same kind of field.
uint16_t CheckedCount(int64_t aCount, const char16_t* aField) {
    if (aCount < 0 || aCount > 0xFFFF) {
        throw TableOptimizerOffsetException(Format(u"%s out of uint16 bounds (%d)!", {aField, aCount}));
    }
    return static_cast<uint16_t>(aCount);
}

// One LangSys table's bytes: lookupOrderOffset 0, requiredFeatureIndex (0xFFFF for none),
// featureIndexCount and the feature indices. The required feature of the table is not listed again.
std::vector<uint8_t> LangSysBytes(const TOpenTypeFeatureLanguage& aLanguage, TLayoutTableKind aTable,
                                  const TOpenTypeFeatureList& aFeatures) {
    TOpenTypeFeature* required = aLanguage.RequiredFeature(aTable);
    if (required != nullptr && aFeatures.IndexOf(required) < 0) {
        // A required feature of the other table (an unsplit set) or one this set does not hold.
        required = nullptr;
    }
    std::vector<uint16_t> indices;
    for (const TOpenTypeFeature* feature : *aLanguage.Features()) {
        if (feature != nullptr && feature != required) {
            // A reader takes this number as a position in the FeatureList, which WriteFeatureList
            // writes in the order of the set's feature list, so Id234 has to agree with that
            // order. The indices keep the language's own order: two languages with the same
            // features in a different order give different bytes and do not share a table.
            indices.push_back(static_cast<uint16_t>(feature->Id234()));
        }
    }
    TLangSysTableHead head;
    head.requiredFeatureIndex = required != nullptr ? static_cast<uint16_t>(required->Id234()) : 0xFFFF;
    head.featureIndexCount = CheckedCount(static_cast<int64_t>(indices.size()), u"featureIndexCount");
    std::vector<uint8_t> bytes;
    bytes.reserve(kLangSysTableHeadLayout.Size + 2 * indices.size());
    kLangSysTableHeadLayout.Append(bytes, head);
    for (uint16_t index : indices) {
        AppendBigEndian(bytes, index);
    }
    return bytes;
}

// The distinct LangSys and Script tables of a ScriptList. A LangSys table is shared by every language
// system with the same bytes; a Script table only by scripts whose one LangSys is the same default.
struct TLangSysTable {
    std::vector<uint8_t> fStream;
    // Counted from the start of the ScriptList and set by the first pass of
    // TScriptRecords::SaveToStream; before that it is 0 and means nothing.
    int64_t fOffset = 0;
};

struct TLangSysRecord {
    std::array<char, 4> fTag{};
    // Not owned. It points into the tables held by TScriptRecords, which are allocated one by one,
    // so the pointer stays valid while the vector that owns them grows.
    TLangSysTable* fLangSysTable = nullptr;
};

struct TScriptTable {
    int64_t fOffset = 0;
    TLangSysTable* fDefaultLangSysTable = nullptr;
    std::vector<TLangSysRecord> fLangSysRecords;
    // The size of the Script table alone, without the LangSys tables it points to, since those are
    // shared and lie behind the last Script table. With two language records it is 4 + 2 * 6 = 16
    // bytes.
    int64_t CalcSize() const {
        return kScriptTableHeadLayout.Size +
               kLangSysRecordLayout.Size * static_cast<int64_t>(fLangSysRecords.size());
    }
};

struct TScriptRecord {
    std::array<char, 4> fTag{};
    TScriptTable* fScriptTable = nullptr;
};

// Works in two steps: AddScript collects and merges the tables of each script, then SaveToStream
// assigns offsets and writes them. It keeps a reference to the set's feature list, so the feature
// set must outlive it.
class TScriptRecords {
public:
    TScriptRecords(TOpenTypeFeatureSet& aFeatureSet, TLayoutTableKind aTable)
        : fFeatures(*aFeatureSet.Features()), fTable(aTable) {}

    void AddScript(TOpenTypeFeatureScript& aScript) {
        auto table = std::make_unique<TScriptTable>();
        if (aScript.DefaultLanguage() != nullptr) {
            table->fDefaultLangSysTable = Force(*aScript.DefaultLanguage());
        }
        // The format wants language records ordered by tag. This reorders the model's own list,
        // not a copy.
        aScript.Languages()->SortByName();
        // Without a default table this starts as false, so the language records of such a script
        // are kept: a reader would have no default to fall back on. With a default and no
        // languages it stays true, and the clearing below changes nothing.
        bool allDefault = table->fDefaultLangSysTable != nullptr;
        for (TOpenTypeFeatureLanguage* language : *aScript.Languages()) {
            TLangSysRecord record;
            record.fTag = language->Tag().Tag();
            record.fLangSysTable = Force(*language);
            allDefault = allDefault && record.fLangSysTable == table->fDefaultLangSysTable;
            table->fLangSysRecords.push_back(record);
        }
        if (allDefault) {
            // Language systems that say just what the default says are found through the default.
            table->fLangSysRecords.clear();
        }
        TScriptRecord record;
        record.fTag = aScript.Tag().Tag();
        // The search runs before the new table is stored, so it cannot find itself. When an
        // earlier table matches, the new one is dropped at the end of the method. No LangSys table
        // is orphaned by that, as both Script tables point to the same default.
        record.fScriptTable = FindSame(*table);
        if (record.fScriptTable == nullptr) {
            record.fScriptTable = table.get();
            fScriptTables.push_back(std::move(table));
        }
        fRecords.push_back(record);
    }

    void SaveToStream(TStream& aStream) {
        // Offsets are assigned in a first pass because a record is written before the tables it
        // points to. For two scripts sharing one Script table without language records, the
        // records end at 2 + 2 * 6 = 14, the Script table lies at 14 and, being 4 bytes long, puts
        // the LangSys table at 18.
        int64_t position =
            kScriptListHeadLayout.Size + kScriptRecordLayout.Size * static_cast<int64_t>(fRecords.size());
        for (const auto& table : fScriptTables) {
            table->fOffset = position;
            position += table->CalcSize();
        }
        for (const auto& table : fLangSysTables) {
            table->fOffset = position;
            position += static_cast<int64_t>(table->fStream.size());
        }
        kScriptListHeadLayout.Write(
            aStream, TLayoutListHead{CheckedCount(static_cast<int64_t>(fRecords.size()), u"scriptCount")});
        for (const TScriptRecord& record : fRecords) {
            kScriptRecordLayout.Write(
                aStream, TLayoutTagRecord{TagField(record.fTag),
                                          CheckedOffset16(record.fScriptTable->fOffset, u"scriptOffset")});
        }
        for (const auto& table : fScriptTables) {
            const TLangSysTable* defaultTable = table->fDefaultLangSysTable;
            TScriptTableHead head;
            // LangSys offsets count from the Script table and not from the ScriptList, hence the
            // subtraction: a LangSys table at 18 under a Script table at 14 gives 4. Zero can
            // stand for "no default", because a real LangSys table lies behind the Script table's
            // own head.
            head.defaultLangSysOffset =
                CheckedOffset16(defaultTable != nullptr ? defaultTable->fOffset - table->fOffset : 0,
                                u"defaultLangSysOffset");
            head.langSysCount =
                CheckedCount(static_cast<int64_t>(table->fLangSysRecords.size()), u"langSysCount");
            kScriptTableHeadLayout.Write(aStream, head);
            for (const TLangSysRecord& record : table->fLangSysRecords) {
                kLangSysRecordLayout.Write(
                    aStream, TLayoutTagRecord{TagField(record.fTag),
                                              CheckedOffset16(record.fLangSysTable->fOffset - table->fOffset,
                                                              u"langSysOffset")});
            }
        }
        // The tables must follow in the same order as in the offset pass above, or the offsets
        // already written would point to the wrong ones.
        for (const auto& table : fLangSysTables) {
            aStream.WriteBuffer(table->fStream.data(), static_cast<int64_t>(table->fStream.size()));
        }
    }

private:
    // Returns the one table that holds this language's bytes, adding it when no equal one exists.
    // Since equal bytes always give the same pointer, the callers can compare LangSys tables by
    // address.
    TLangSysTable* Force(const TOpenTypeFeatureLanguage& aLanguage) {
        std::vector<uint8_t> bytes = LangSysBytes(aLanguage, fTable, fFeatures);
        for (const auto& table : fLangSysTables) {
            if (table->fStream == bytes) {
                return table.get();
            }
        }
        auto table = std::make_unique<TLangSysTable>();
        table->fStream = std::move(bytes);
        fLangSysTables.push_back(std::move(table));
        return fLangSysTables.back().get();
    }

    // Tables with language records are never merged, even when they are alike. Two scripts with
    // neither a default nor language records do match, both defaults being null, and share one
    // table.
    TScriptTable* FindSame(const TScriptTable& aTable) const {
        if (!aTable.fLangSysRecords.empty()) {
            return nullptr;
        }
        for (const auto& table : fScriptTables) {
            if (table->fLangSysRecords.empty() &&
                table->fDefaultLangSysTable == aTable.fDefaultLangSysTable) {
                return table.get();
            }
        }
        return nullptr;
    }

    const TOpenTypeFeatureList& fFeatures;
    TLayoutTableKind fTable;
    std::vector<TScriptRecord> fRecords;
    std::vector<std::unique_ptr<TScriptTable>> fScriptTables;
    std::vector<std::unique_ptr<TLangSysTable>> fLangSysTables;
};

// A Feature table (also an alternate one): featureParamsOffset, lookupIndexCount, the lookup indices,
// and the parameter bytes right behind them.
void WriteFeatureTable(TStream& aStream, const TOpenTypeFeature& aFeature) {
    const TFeatureSetLookupReferenceList& lookups = *aFeature.Lookups();
    const uint16_t count = CheckedCount(lookups.Count(), u"lookupIndexCount");
    TMemoryStream* params = aFeature.FeatureParams();
    // An assigned but empty parameter stream counts as no parameters, so its offset is written as
    // 0 and not as the end of the table.
    const bool hasParams = params != nullptr && params->Size() > 0;
    // The parameter offset counts from the start of this Feature table and skips the head and the
    // lookup indices: with three lookups it is 4 + 2 * 3 = 10.
    kFeatureTableHeadLayout.Write(
        aStream, TFeatureTableHead{hasParams ? static_cast<uint16_t>(kFeatureTableHeadLayout.Size + 2 * count)
                                             : uint16_t{0},
                                   count});
    for (const TAbstractFeatureSetLookup* lookup : lookups) {
        WriteUInt16BE(aStream, static_cast<uint16_t>(lookup != nullptr ? lookup->Id234() : 0));
    }
    if (hasParams) {
        params->SaveToStream(aStream);
    }
}

// The first positioning lookup decides; a set without lookups counts as GSUB.
TLayoutTableKind TableOfLookups(const TOpenTypeFeatureSet& aFeatureSet) {
    for (const TAbstractFeatureSetLookup* lookup : *aFeatureSet.Lookups()) {
        if (lookup->IsGPOS()) {
            return TLayoutTableKind::ltkGPOS;
        }
    }
    return TLayoutTableKind::ltkGSUB;
}

} // namespace

uint16_t CheckedOffset16(int64_t aValue, const char16_t* aField) {
    if (aValue < 0 || aValue > 0xFFFF) {
        // WriteLookupTable catches this exception type to retry an extension lookup with another
        // layout. An error of an unrelated type would end the save without those retries.
        throw TableOptimizerOffsetException(
            Format(u"%s Offset out of ofuint16 bounds (%d)!", {aField, aValue}));
    }
    return static_cast<uint16_t>(aValue);
}

void WriteCheckedOffset16(TStream& aStream, int64_t aValue, const char16_t* aField) {
    WriteUInt16BE(aStream, CheckedOffset16(aValue, aField));
}

// The null test keeps TableOfLookups from reading a missing set while the arguments are evaluated,
// so that the other constructor's check is the one to report it.
TOpenTypeFeatureSetWriter::TOpenTypeFeatureSetWriter(TOpenTypeFeatureSet* aFeatureSet)
    : TOpenTypeFeatureSetWriter(aFeatureSet, aFeatureSet != nullptr ? TableOfLookups(*aFeatureSet)
                                                                    : TLayoutTableKind::ltkGSUB) {}

TOpenTypeFeatureSetWriter::TOpenTypeFeatureSetWriter(TOpenTypeFeatureSet* aFeatureSet,
                                                     TLayoutTableKind aTable)
    : fFeatureSet(aFeatureSet), fTable(aTable), fLookupStream(std::make_unique<TMemoryStream>()),
      fSubTableStream(std::make_unique<TMemoryStream>()),
      fExtensionStream(std::make_unique<TMemoryStream>()) {
    CheckCondition(aFeatureSet != nullptr, u"FeatureSet is not assigned!");
}

// Defined here because the header only forward-declares the types behind the unique_ptr members,
// and deleting them needs their full definitions.
TOpenTypeFeatureSetWriter::~TOpenTypeFeatureSetWriter() = default;

// Decides between header version 1.0 and 1.1. A set without a font container, or one whose font is
// not variable, is written without its variations even if it has some.
bool TOpenTypeFeatureSetWriter::WritesFeatureVariations() const {
    const TFontContainer* font = fFeatureSet->FontContainer();
    return font != nullptr && font->IsVariable() && fFeatureSet->Variations()->Count() > 0;
}

void TOpenTypeFeatureSetWriter::SaveToStream(TStream& aStream) {
    if (fFeatureSet == nullptr) {
        RaiseError(u"FeatureSet is not assigned!");
    }
    fFeatureSet->PrepareForSave();
    const bool withVariations = WritesFeatureVariations();
    TMemoryStream variations;
    if (withVariations) {
        WriteFeatureVariations(variations);
    }
    TMemoryStream lookupList;
    WriteLookupList(lookupList);
    TMemoryStream featureList;
    WriteFeatureList(featureList);
    TMemoryStream scriptList;
    WriteScriptList(scriptList);

    // The parts follow each other without gaps. With a 10-byte version 1.0 header, a ScriptList of
    // 18 bytes and a FeatureList of 40, the offsets are 10, 28 and 68. The size of the LookupList
    // does not count against the 16-bit limit here, because only the FeatureVariations lie behind
    // it and their offset has 32 bits.
    const int64_t scriptListOffset =
        withVariations ? kLayoutTableHeaderV11Layout.Size : kLayoutTableHeaderLayout.Size;
    const int64_t featureListOffset = scriptListOffset + scriptList.Size();
    const int64_t lookupListOffset = featureListOffset + featureList.Size();
    TLayoutTableHeader header;
    header.majorVersion = 1;
    header.minorVersion = withVariations ? 1 : 0;
    header.scriptListOffset = CheckedOffset16(scriptListOffset, u"scriptListOffset");
    header.featureListOffset = CheckedOffset16(featureListOffset, u"featureListOffset");
    header.lookupListOffset = CheckedOffset16(lookupListOffset, u"lookupListOffset");
    if (withVariations) {
        header.featureVariationsOffset = static_cast<uint32_t>(lookupListOffset + lookupList.Size());
        kLayoutTableHeaderV11Layout.Write(aStream, header);
    } else {
        kLayoutTableHeaderLayout.Write(aStream, header);
    }
    scriptList.SaveToStream(aStream);
    featureList.SaveToStream(aStream);
    lookupList.SaveToStream(aStream);
    // Without variations this stream is still empty and adds nothing.
    variations.SaveToStream(aStream);
}

// Expects an empty stream, as the optimizer is given base 0 and the positions used here count from
// the start of the FeatureVariations table.
void TOpenTypeFeatureSetWriter::WriteFeatureVariations(TStream& aStream) {
    TTableOptimizer optimizer(&aStream, 0);
    optimizer.SetCompressOTLF(fCompressOTLF);
    TOpenTypeFeatureVariationList& list = *fFeatureSet->Variations();
    kFeatureVariationsHeaderLayout.Write(aStream,
                                         TFeatureVariationsHeader{1, 0, static_cast<uint32_t>(list.Count())});
    for (TOpenTypeFeatureVariation* variation : list) {
        // Taken before the record is written, so that the optimizer gets the places its two offset
        // fields are about to have. Behind the 8-byte header, the second 8-byte record starts at
        // 16 and its fields lie at 16 and 20.
        const int64_t at = aStream.Position();
        TFeatureVariationRecord record;
        record.conditionSetOffset = optimizer.OptStoreFeatVarConditionSet(
            aStream, at + kFeatureVariationRecordLayout.OffsetOf(u"conditionSetOffset"), variation);
        record.featureTableSubstitutionOffset = optimizer.OptStoreFeatVarFeatureSubst(
            aStream, at + kFeatureVariationRecordLayout.OffsetOf(u"featureTableSubstitutionOffset"),
            variation);
        kFeatureVariationRecordLayout.Write(aStream, record);
    }
    // Runs after the last record, since the stored condition sets and substitutions have to land
    // behind the whole record array.
    optimizer.ProcessAll(aStream, 0);
}

namespace {

// Subtables name their glyphs by single-glyph classes of the set that owns their lookup (a split set
// shares the lookups of the full one). Measuring and writing every lookup finds or makes one such class
// per glyph they cover, so the class lists of the owners stay in the fast glyph-id mode meanwhile, also
// when writing raises.
class TOwnerClassesFastScope {
public:
    TOwnerClassesFastScope(TOpenTypeFeatureSet* aFeatureSet) {
        Enter(aFeatureSet);
        for (TAbstractFeatureSetLookup* lookup : *aFeatureSet->Lookups()) {
            Enter(lookup->FeatureSet());
        }
    }
    TOwnerClassesFastScope(const TOwnerClassesFastScope&) = delete;
    TOwnerClassesFastScope& operator=(const TOwnerClassesFastScope&) = delete;
    ~TOwnerClassesFastScope() {
        for (TGlyphClassList* classes : fClasses) {
            classes->EndFastGlyphId();
        }
    }

private:
    void Enter(TOpenTypeFeatureSet* aOwner) {
        // Lookups without an owning set, and sets without a font container, are left out.
        if (aOwner == nullptr || aOwner->FontContainer() == nullptr) {
            return;
        }
        TGlyphClassList* classes = aOwner->GlyphClasses();
        // A list is entered once even if many lookups share its owner, so each BeginFastGlyphId is
        // matched by one EndFastGlyphId in the destructor.
        if (std::find(fClasses.begin(), fClasses.end(), classes) == fClasses.end()) {
            classes->BeginFastGlyphId();
            fClasses.push_back(classes);
        }
    }

    std::vector<TGlyphClassList*> fClasses;
};

} // namespace

// Expects an empty stream, because its total size is compared with headSize below. It receives
// only the count and the lookup offsets at first; the three member streams are appended once they
// are complete and patched.
void TOpenTypeFeatureSetWriter::WriteLookupList(TStream& aStream) {
    // Must exist before Build, which measures the subtables and so already needs the fast mode.
    const TOwnerClassesFastScope fastClasses(fFeatureSet);
    fHelper = std::make_unique<TLookupObjectList>();
    fHelper->Build(fFeatureSet, fCompressOTLF);
    fLookupListSize = fHelper->fLookupHeaderSize;
    fLookupStream->Clear();
    fSubTableStream->Clear();
    fExtensionStream->Clear();
    const int32_t lookupCount = fHelper->Count();
    kLookupListHeadLayout.Write(aStream, TLayoutListHead{CheckedCount(lookupCount, u"lookupCount")});
    TTableOptimizer subTableOptimizer(fSubTableStream.get(), 0);
    subTableOptimizer.SetCompressOTLF(fCompressOTLF);
    // The Lookup tables start right behind the count and one 16-bit offset per lookup: with three
    // lookups at 2 + 2 * 3 = 8. A lookup's fOffset counts from that point, so headSize is added
    // when its offset is written.
    const int64_t headSize = 2 * static_cast<int64_t>(lookupCount) + kLookupListHeadLayout.Size;
    for (TLookup* lookup : *fHelper) {
        // A duplicate keeps its own entry in the offset array, so the numbering of the lookups
        // does not change. The lookup it repeats must come earlier in the plan, as its fOffset is
        // read here.
        if (lookup->fDupe != nullptr) {
            lookup->fOffset = lookup->fDupe->fOffset;
        } else {
            lookup->fOffset = fLookupStream->Position();
            WriteLookupTable(*lookup, subTableOptimizer);
        }
        WriteCheckedOffset16(aStream, headSize + lookup->fOffset, u"lookupOffset");
    }
    // Compared before ProcessAll appends the shared sub-tables, so it covers just the subtables
    // and extension placeholders that the plan counted.
    if (fSubTableStream->Position() != fHelper->fOptimizerOffset) {
        RaiseError(u"Feature Optimizer Mismatch.");
    }
    subTableOptimizer.ProcessAll(*fSubTableStream, 0);
    if (aStream.Size() != headSize) {
        RaiseError(u"Internal error: LookupListSize calculation failed");
    }
    // WriteSubTableOffset used the planned size while this stream was still growing. If the real
    // size differed, the subtable offsets already written would be off by the difference.
    if (fLookupStream->Size() != fLookupListSize) {
        RaiseError(u"Internal error: LookupSize calculation failed");
    }
    // Has to wait for ProcessAll above, since the extension offsets depend on the final size of
    // the subtable area, and must come before the streams are copied.
    PatchExtensionSubTables();
    fLookupStream->SaveToStream(aStream);
    fSubTableStream->SaveToStream(aStream);
    fExtensionStream->SaveToStream(aStream);
}

void TOpenTypeFeatureSetWriter::WriteSubTableOffset(const TLookup& aLookup) {
    // Must be called before the subtable is appended, while the area's size is still the
    // subtable's start. The Lookup tables come first in the file, so with 100 planned bytes of
    // them, 240 bytes in the area and this lookup at 60, the offset is 240 + 100 - 60 = 280.
    const int64_t offset = fSubTableStream->Size() + fLookupListSize - aLookup.fOffset;
    if (offset > 0xFFFF) {
        LogError(u"Offset overrun; should never happen!");
        RaiseError(u"The font contains too many OpenType features. Try to reduce the number of lookups, "
                   u"subtables, and rules%s.",
                   {fHelper->fOverrunPercentage > 0 ? Format(u" by %d percent", {fHelper->fOverrunPercentage})
                                                    : std::u16string()});
    }
    WriteUInt16BE(*fLookupStream, static_cast<uint16_t>(offset));
}

void TOpenTypeFeatureSetWriter::WriteLookupTable(TLookup& aLookup, TTableOptimizer& aSubTableOptimizer) {
    TAbstractFeatureSetLookup& lookup = *aLookup.fLookup;
    uint16_t lookupType = 0;
    if (aLookup.fExtended) {
        // These are the extension lookup types of GPOS and GSUB. The real type goes into each
        // extension subtable instead, in PatchExtensionSubTables.
        lookupType = lookup.IsGPOS() ? 9 : 7;
    } else {
        lookupType = LookupKindToLookupType(lookup.GetLookupType());
        CheckCondition(lookupType != 0, u"Unable to determine lookup type!");
    }
    kLookupTableHeadLayout.Write(*fLookupStream,
                                 TLookupTableHead{lookupType, lookup.FontLookupFlag(),
                                                  CheckedCount(aLookup.Count(), u"subTableCount")});
    if (aLookup.fExtended) {
        // Measured after the lookup head is written, so a restart keeps the head and drops only
        // the subtable offsets, the placeholders and the extension data of the failed attempt.
        const int64_t lookupSize = fLookupStream->Size();
        const int64_t subTableSize = fSubTableStream->Size();
        const int64_t extensionSize = fExtensionStream->Size();
        const auto restart = [&] {
            fLookupStream->SetSize(lookupSize);
            fLookupStream->Seek(0, TSeekOrigin::soEnd);
            fSubTableStream->SetSize(subTableSize);
            fSubTableStream->Seek(0, TSeekOrigin::soEnd);
            fExtensionStream->SetSize(extensionSize);
            fExtensionStream->Seek(0, TSeekOrigin::soEnd);
        };
        // Declared outside the try block so that the optimizer of a failed first attempt is still
        // there for the second.
        std::unique_ptr<TTableOptimizer> taken;
        try {
            WriteExtensionSubTables(aLookup, false, fCompressOTLF, taken);
        } catch (const TableOptimizerOffsetException&) {
            // One optimizer for the whole lookup put some sub-table too far from its subtable: lay each
            // subtable's sub-tables out right behind it instead.
            restart();
            try {
                WriteExtensionSubTables(aLookup, true, fCompressOTLF, taken);
            } catch (const TableOptimizerOffsetException&) {
                // With the setting on, the attempt that just failed already shared identical
                // sub-tables, so one more would give the same layout.
                if (fCompressOTLF) {
                    throw;
                }
                // A single subtable whose sub-tables, each stored apart, lie beyond its 16-bit offsets
                // (a mark-to-base subtable of a thousand bases with an anchor per class, most of them
                // alike, as the font had them shared): its identical sub-tables are stored once, as
                // the font read did.
                restart();
                taken.reset();
                WriteExtensionSubTables(aLookup, true, true, taken);
            }
        }
    } else {
        // The measured bytes and sub-tables are taken over where storing the sub-tables anew would lay
        // them out the same way. In a variable font storing an anchor or a value record also adds its
        // deltas to the item variation store: those subtables are written again, as measuring did.
        TTableOptimizer* measured = aLookup.fOptimizer.get();
        const TFontContainer* font = fFeatureSet->FontContainer();
        const bool takeOver = measured != nullptr && (font == nullptr || !font->IsVariable()) &&
                              aSubTableOptimizer.PrepareTakeOver(*measured);
        for (TLookupSub* sub : aLookup) {
            // The offset goes into the Lookup table first, while the area still ends where this
            // subtable will start.
            WriteSubTableOffset(aLookup);
            fSubTableStream->Seek(0, TSeekOrigin::soEnd);
            const int64_t start = fSubTableStream->Position();
            if (takeOver) {
                sub->Stream().SaveToStream(*fSubTableStream);
                aSubTableOptimizer.TakeEntries(*measured, sub->fEntryEnd, start);
            } else {
                // The optimizer needs the subtable's start, because the offsets inside a subtable
                // count from there and not from the start of the area.
                aSubTableOptimizer.SetSubOffset(static_cast<int32_t>(start));
                sub->fLookupSub->SaveToFontStream(*fSubTableStream, &aSubTableOptimizer);
            }
            fSubTableStream->Seek(0, TSeekOrigin::soEnd);
            // Later offsets and the size check in WriteLookupList assume the measured length, so a
            // subtable that comes out longer or shorter than measured stops the save.
            if (fSubTableStream->Position() - start != sub->Size()) {
                throw FontException(u"Lookup Size Mismatch!");
            }
        }
    }
    aLookup.fOptimizer.reset();
    // The field follows the array of subtable offsets in the Lookup table, so it can be written
    // only after the loops above have added the last offset. A class not yet listed is added to
    // the owner's list and gets the number AddUnique returns.
    if (lookup.FilterClass() != nullptr) {
        TOpenTypeFeatureSet* owner = lookup.FeatureSet() != nullptr ? lookup.FeatureSet() : fFeatureSet;
        // A set the font listed keeps its number, also where an earlier set holds the same glyphs.
        TGlyphClassReferenceList* sets = owner->FilterClasses();
        const int32_t listed = sets->IndexOf(lookup.FilterClass());
        WriteUInt16BE(
            *fLookupStream,
            CheckedCount(listed >= 0 ? listed : sets->AddUnique(lookup.FilterClass()), u"markFilteringSet"));
    }
}

void TOpenTypeFeatureSetWriter::WriteExtensionSubTables(TLookup& aLookup, bool aPerSubTable, bool aShare,
                                                        std::unique_ptr<TTableOptimizer>& aTaken) {
    // The optimizer starts at the present end of the extension stream, behind the data of earlier
    // extension lookups, and serves this lookup alone.
    auto optimizer = std::make_unique<TTableOptimizer>(fExtensionStream.get(),
                                                       static_cast<int32_t>(fExtensionStream->Size()));
    optimizer->SetCompressOTLF(aShare);
    // One optimizer for the whole lookup, sharing as measuring did, lays the sub-tables out as the
    // measuring one would: its bytes and sub-tables are taken over, except in a variable font (see
    // WriteLookupTable).
    TTableOptimizer* measured = aLookup.fOptimizer.get();
    const TFontContainer* font = fFeatureSet->FontContainer();
    const bool takeOver = !aPerSubTable && aShare == fCompressOTLF && measured != nullptr &&
                          (font == nullptr || !font->IsVariable()) && optimizer->PrepareTakeOver(*measured);
    // Each subtable alone makes the entries measuring stored for it, unless one of them shares an entry of
    // another subtable: the whole lookup's attempt then hands its entries on, each subtable's moved by
    // the distance its bytes move.
    TTableOptimizer* const retaken = aPerSubTable && aShare == fCompressOTLF ? aTaken.get() : nullptr;
    bool placeAgain = false;
    if (retaken != nullptr) {
        std::vector<int32_t> ends;
        ends.reserve(static_cast<size_t>(aLookup.Count()));
        for (const TLookupSub* sub : aLookup) {
            ends.push_back(sub->fEntryEnd);
        }
        placeAgain = retaken->SharesWithinParts(ends);
    }
    for (TLookupSub* sub : aLookup) {
        WriteSubTableOffset(aLookup);
        fSubTableStream->Seek(0, TSeekOrigin::soEnd);
        sub->fLookupOffset = fSubTableStream->Position();
        // Zeros hold the place of the extension subtable, because its offset cannot be known until
        // the subtable area has its final size. fLookupOffset remembers where to patch.
        const uint8_t placeholder[kExtensionSubTableSize] = {};
        fSubTableStream->WriteBuffer(placeholder, kExtensionSubTableSize);
        fExtensionStream->Seek(0, TSeekOrigin::soEnd);
        // Still holds the position from the failed attempt, because a restart cuts the streams but
        // leaves the plan's fields alone. If a subtable lay at 300 then and lies at 420 now, its
        // retaken entries are moved by 120.
        const int64_t laidOutBefore = sub->fExtensionOffset;
        sub->fExtensionOffset = fExtensionStream->Position();
        if (takeOver || placeAgain) {
            sub->Stream().SaveToStream(*fExtensionStream);
            if (takeOver) {
                optimizer->TakeEntries(*measured, sub->fEntryEnd, sub->fExtensionOffset);
            } else {
                optimizer->TakeEntries(*retaken, sub->fEntryEnd, sub->fExtensionOffset - laidOutBefore);
            }
        } else {
            optimizer->SetSubOffset(static_cast<int32_t>(sub->fExtensionOffset));
            sub->fLookupSub->SaveToFontStream(*fExtensionStream, optimizer.get());
        }
        fExtensionStream->Seek(0, TSeekOrigin::soEnd);
        if ((takeOver || placeAgain) && fExtensionStream->Position() - sub->fExtensionOffset != sub->Size()) {
            throw FontException(u"Lookup Size Mismatch!");
        }
        if (aPerSubTable) {
            // Places this subtable's sub-tables directly behind it and empties the optimizer. The
            // next subtable then starts behind them and shares nothing with this one, which keeps
            // its 16-bit offsets short.
            optimizer->ProcessAll(*fExtensionStream, 0);
            optimizer->ClearFull();
        }
    }
    if (!aPerSubTable) {
        if (takeOver) {
            // Every entry measuring stored is here now; should laying them out overflow, the retry takes
            // them from this optimizer.
            aTaken = std::move(optimizer);
            aTaken->ProcessAll(*fExtensionStream, 0);
        } else {
            optimizer->ProcessAll(*fExtensionStream, 0);
        }
    }
}

// Overwrites the placeholders with the real extension subtables. Duplicates are skipped because
// they have no subtables of their own, and ordinary lookups because they have no placeholders.
void TOpenTypeFeatureSetWriter::PatchExtensionSubTables() {
    const int64_t areaSize = fSubTableStream->Size();
    for (TLookup* lookup : *fHelper) {
        if (lookup->fDupe != nullptr || !lookup->fExtended) {
            continue;
        }
        const uint16_t wrappedType = LookupKindToLookupType(lookup->fLookup->GetLookupType());
        for (TLookupSub* sub : *lookup) {
            fSubTableStream->SetPosition(sub->fLookupOffset);
            // The extension area follows the subtable area directly, and the offset counts from
            // the extension subtable itself. With an area of 500 bytes, a real subtable at 40 in
            // the extension stream and the placeholder at 92, it is 500 + 40 - 92 = 448. The field
            // has 32 bits, which is what lets these subtables lie beyond the reach of a Lookup
            // table.
            kExtensionFormat1Layout.Write(
                *fSubTableStream, TExtensionFormat1{1, wrappedType,
                                                    static_cast<uint32_t>(areaSize + sub->fExtensionOffset -
                                                                          sub->fLookupOffset)});
        }
    }
    fSubTableStream->Seek(0, TSeekOrigin::soEnd);
}

// Records and tables are produced in one pass: the size of the side stream before a table is added
// gives that table's offset. With two features the records end at 2 + 2 * 6 = 14, so the first
// table lies at 14; if it takes 8 bytes, the second lies at 22.
void TOpenTypeFeatureSetWriter::WriteFeatureList(TStream& aStream) {
    const TOpenTypeFeatureList& features = *fFeatureSet->Features();
    const int64_t headSize =
        kFeatureListHeadLayout.Size + kFeatureRecordLayout.Size * static_cast<int64_t>(features.Count());
    kFeatureListHeadLayout.Write(aStream, TLayoutListHead{CheckedCount(features.Count(), u"featureCount")});
    TMemoryStream tables;
    for (const TOpenTypeFeature* feature : features) {
        kFeatureRecordLayout.Write(
            aStream, TLayoutTagRecord{TagField(feature->Tag().Tag()),
                                      CheckedOffset16(headSize + tables.Size(), u"featureOffset")});
        WriteFeatureTable(tables, *feature);
    }
    tables.SaveToStream(aStream);
}

// All scripts are added before anything is written, since the offsets depend on the number of
// script records and on which tables turn out to be shared.
void TOpenTypeFeatureSetWriter::WriteScriptList(TStream& aStream) {
    TScriptRecords records(*fFeatureSet, fTable);
    for (TOpenTypeFeatureScript* script : *fFeatureSet->Scripts()) {
        records.AddScript(*script);
    }
    records.SaveToStream(aStream);
}

} // namespace qm
