/*
 * Reads a binary GSUB or GPOS table into a TOpenTypeFeatureSet. LoadFromStream checks the header,
 * then reads lookups, features, scripts and last the feature variations, because each list refers
 * by index to one read before it. Counts are cut to what the table holds by FittingCount, offsets
 * are resolved by Target, and Spend limits how often shared data may be read again. Damage is
 * mostly met with a warning and a shortened list, so that the rest of the table survives. A
 * feature set may already hold features and scripts from another table, so feature indices are
 * shifted and scripts are merged. The two subclasses supply the lookup classes of their table.
 */
#include "layout/binary/feature_set_reader.h"

#include "fontcontainer/font_container.h"
#include "fontdata/streams/warning_collector.h"
#include "foundation/integer_list.h"
#include "foundation/performance_manager.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/extension_lookup.h"
#include "layout/model/feature_params.h"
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
#include "variation/variation_axes.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace qm {

namespace {

// The sizes the reader checks the records against.
constexpr int32_t kTableHeaderSize = kLayoutTableHeaderLayout.Size;
constexpr int32_t kLookupHeadSize = kLookupTableHeadLayout.Size;
constexpr int32_t kLangSysHeadSize = kLangSysTableHeadLayout.Size;
constexpr int32_t kFeatureHeadSize = kFeatureTableHeadLayout.Size;
constexpr int32_t kScriptHeadSize = kScriptTableHeadLayout.Size;
constexpr int32_t kTagRecordSize = kScriptRecordLayout.Size;
// Script, feature and language system records share one stride in the loops below, which holds
// only while their sizes are equal.
static_assert(kLangSysRecordLayout.Size == kTagRecordSize && kFeatureRecordLayout.Size == kTagRecordSize);
constexpr int32_t kFeatureVariationRecordSize = kFeatureVariationRecordLayout.Size;
constexpr int32_t kConditionFormat1Size = kConditionFormat1Layout.Size;
constexpr int32_t kSubstitutionHeadSize = kFeatureTableSubstitutionHeadLayout.Size;
constexpr int32_t kSubstitutionRecordSize = kFeatureTableSubstitutionRecordLayout.Size;
// The value of requiredFeatureIndex that means there is no required feature.
constexpr uint16_t kNoRequiredFeature = 0xFFFF;
// Four spaces. ReadScriptList treats this tag, like 0, as DFLT.
constexpr uint32_t kBlankTag = 0x20202020;

constexpr char16_t kReadLookupTimer[] = u"TOpenTypeFeatureSetReader.ReadLookup";

// Ends the fast glyph-id mode also when reading raises.
class TFastGlyphIdScope {
public:
    explicit TFastGlyphIdScope(TGlyphClassList& aClasses) : fClasses(aClasses) {
        fClasses.BeginFastGlyphId();
    }
    // A copy would end the mode a second time when it is destroyed.
    TFastGlyphIdScope(const TFastGlyphIdScope&) = delete;
    TFastGlyphIdScope& operator=(const TFastGlyphIdScope&) = delete;
    ~TFastGlyphIdScope() { fClasses.EndFastGlyphId(); }

private:
    TGlyphClassList& fClasses;
};

// Finds or makes a script's language systems by tag without walking the list for each record.
class TLanguageIndex {
public:
    explicit TLanguageIndex(TOpenTypeFeatureScript* aScript) : fScript(aScript) {
        for (TOpenTypeFeatureLanguage* language : *aScript->Languages()) {
            // If a tag occurs twice, emplace keeps the first language system, so Force returns the
            // earliest one.
            fByTag.emplace(language->Tag().Signature, language);
        }
    }
    TOpenTypeFeatureLanguage* Force(uint32_t aTag) {
        // The default language system is left to the script and is never entered in the map.
        if (aTag == DefaultLanguageTag) {
            return fScript->ForceLanguage(aTag);
        }
        auto it = fByTag.find(aTag);
        if (it != fByTag.end()) {
            return it->second;
        }
        TOpenTypeFeatureLanguage* language = fScript->AddLanguage(aTag);
        // Entered at once, so a repeated tag finds the same object. While the index is in use,
        // languages should be added through Force, since it does not see those added to the script
        // directly.
        fByTag.emplace(aTag, language);
        return language;
    }

private:
    TOpenTypeFeatureScript* fScript;
    std::unordered_map<uint32_t, TOpenTypeFeatureLanguage*> fByTag;
};

} // namespace

// The reading list.

void TReaderLookupList::AddLookup(int32_t aOffset, TAbstractFeatureSetLookup* aLookup) {
    // Must come before Add: Count() is still the index the new record is about to get. For a
    // repeated offset the first index is kept.
    fFirstByOffset.emplace(aOffset, Count());
    Add(std::make_unique<TReaderLookup>(aOffset, aLookup));
}

TReaderLookup* TReaderLookupList::FindByOffset(int32_t aOffset) const {
    auto it = fFirstByOffset.find(aOffset);
    return it == fFirstByOffset.end() ? nullptr : Items(it->second);
}

// The reader.

TOpenTypeFeatureSetReader::TOpenTypeFeatureSetReader(TOpenTypeFeatureSet* aFeatureSet,
                                                     TLayoutTableKind aTableKind)
    : fFeatureSet(aFeatureSet), fLookupList(std::make_unique<TReaderLookupList>()), fTableKind(aTableKind) {}

TOpenTypeFeatureSetReader::~TOpenTypeFeatureSetReader() = default;

uint32_t TOpenTypeFeatureSetReader::IndexToTag(int32_t aIndex) {
    std::string text = std::to_string(aIndex);
    while (text.size() < 4) {
        text.insert(text.begin(), '_');
    }
    uint32_t tag = 0;
    for (int i = 3; i >= 0; --i) {
        tag = tag << 8 | static_cast<uint8_t>(text[static_cast<size_t>(i)]);
    }
    return tag;
}

// The base class knows no lookup types, so a reader must be one of the subclasses that override
// this.
TFeatureSetLookupClass TOpenTypeFeatureSetReader::GetLookupClass(int32_t aType) const {
    (void)aType;
    throw EAbstractError(Format(u"Implement me in ancestor %s.GetLookupClass", {ClassName()}));
}

// Asks the caller's handler whether to go on; if it clears goOn, the message goes to RaiseError.
// Without a handler nothing happens at all, whereas Warn logs and collects its message but cannot
// stop the reading.
void TOpenTypeFeatureSetReader::DoWarning(const std::u16string& aMessage) {
    if (!fOnWarning) {
        return;
    }
    bool goOn = true;
    fOnWarning(aMessage, goOn);
    if (!goOn) {
        RaiseError(aMessage);
    }
}

void TOpenTypeFeatureSetReader::Warn(const std::u16string& aMessage) const {
    LogWarning(aMessage);
    TWarningCollector::Add(aMessage);
}

// The reader's bounds cover the whole stream, which may hold bytes before the table, so the lower
// bound is tested separately.
bool TOpenTypeFeatureSetReader::Fits(int64_t aAt, int64_t aSize) const {
    return aAt >= fTableStart && fTable.Fits(aAt, aSize);
}

// For positions that were checked beforehand, by Target or Fits for the record's size or by
// FittingCount for its index.
template <class Record, class Layout>
Record TOpenTypeFeatureSetReader::CheckedRecord(int64_t aAt, const Layout& aLayout) const {
    Record record;
    fTable.ReadRecord(aAt, aLayout, record);
    return record;
}

// Cuts a declared count to the whole entries left before the end, so that loops over the result
// may use ReadUnchecked. With 100 bytes, a first entry at 90 and 6 bytes for each, one entry fits:
// a count of 3 gives a warning and returns 1. An array that starts at or after the end gives 0.
int32_t TOpenTypeFeatureSetReader::FittingCount(int64_t aFirst, int64_t aCount, int32_t aEntrySize,
                                                std::u16string_view aStructure, std::u16string_view aField,
                                                int64_t aAt) const {
    const int64_t size = fTable.Size();
    const int64_t fitting = aFirst >= size ? 0 : (size - aFirst) / aEntrySize;
    if (aCount <= fitting) {
        return static_cast<int32_t>(aCount);
    }
    Warn(Format(u"%s at %d: %s %d runs past the end of the table; only its first %d entries are read",
                {aStructure, aAt - fTableStart, aField, aCount, fitting}));
    return static_cast<int32_t>(fitting);
}

// Turns an offset relative to aBase into an absolute position, or returns -1 with a warning if
// aHeadSize bytes do not fit there. Since accepted positions are never before fTableStart, -1
// cannot be mistaken for one. A negative aRecord marks a single field, any other value an entry in
// a list; the wording of the warning follows that, and callers reading a list must stop at -1.
int64_t TOpenTypeFeatureSetReader::Target(int64_t aBase, uint32_t aOffset, int32_t aHeadSize,
                                          std::u16string_view aStructure, std::u16string_view aField,
                                          int32_t aRecord) const {
    // The sum is made in 64 bits, so even a full 32-bit offset cannot wrap around.
    const int64_t at = aBase + aOffset;
    if (Fits(at, aHeadSize)) {
        return at;
    }
    const int64_t tableSize = fTable.Size() - fTableStart;
    if (aRecord < 0) {
        Warn(Format(u"%s at %d: %s %u leads outside the table of %d bytes",
                    {aStructure, aBase - fTableStart, aField, aOffset, tableSize}));
    } else {
        Warn(Format(u"%s at %d, record %d: %s %u leads outside the table of %d bytes; the list ends there",
                    {aStructure, aBase - fTableStart, aRecord, aField, aOffset, tableSize}));
    }
    return -1;
}

// Charges work to the current list, as many small offsets may lead to the same large data. With 3
// left, a cost of 3 is accepted and leaves 0; a cost of 5 is refused, warns and sets Left to -1.
// From then on every call fails without another warning, even for a cost of 0, so callers can also
// test for a negative Left.
bool TOpenTypeFeatureSetReader::Spend(TReadBudget& aBudget, int64_t aCount, std::u16string_view aList,
                                      int64_t aAt) {
    if (aBudget.Left >= aCount) {
        aBudget.Left -= aCount;
        return true;
    }
    if (aBudget.Left >= 0) {
        Warn(Format(u"%s at %d: its shared offsets would be read again beyond what a table of %d bytes "
                    u"holds; the list ends here",
                    {aList, aAt - fTableStart, fTable.Size() - fTableStart}));
        aBudget.Left = -1;
    }
    return false;
}

void TOpenTypeFeatureSetReader::LoadFromStream(TStream& aStream) {
    // Indices in the table count from its own first feature. If 12 features are present already,
    // index 3 of this table is feature 15 of the set.
    fFeatureOffset = fFeatureSet->Features()->Count();
    // True when an earlier table has left scripts behind. ReadScript then joins repeated language
    // tags and does not add a new language system for each.
    fScriptLangCheck = fFeatureSet->Scripts()->Count() > 0;
    fLookupList = std::make_unique<TReaderLookupList>();
    // The costs are keyed by position, which means nothing in another stream.
    fSubTableCosts.clear();
    fTableFeatureCount = 0;

    // The subtables read from a table stream; any other stream is copied into one first.
    std::unique_ptr<TOpenTypeFeatureFontStream> copy;
    if (auto* tableStream = dynamic_cast<TOpenTypeFeatureFontStream*>(&aStream)) {
        fStream = tableStream;
        // The table begins where the stream stands, not necessarily at its first byte, so
        // positions below are absolute and messages subtract fTableStart.
        fTableStart = tableStream->Position();
    } else {
        // Only the bytes from the current position on are copied, and none if the position is past
        // the end.
        const int64_t left = std::max<int64_t>(0, aStream.Size() - aStream.Position());
        std::vector<uint8_t> bytes(static_cast<size_t>(left));
        if (left > 0) {
            aStream.ReadBuffer(bytes.data(), left);
        }
        copy = std::make_unique<TOpenTypeFeatureFontStream>(bytes);
        fStream = copy.get();
        fTableStart = 0;
    }
    fTable = TBoundedReader(fStream->Bytes());
    // The stream and its bytes are this call's only, also when it ends early or raises.
    struct TStreamRelease {
        // Declared after copy and so destroyed before it: the pointer and the view are cleared
        // while the bytes they refer to still exist.
        TOpenTypeFeatureSetReader* Reader;
        ~TStreamRelease() {
            Reader->fStream = nullptr;
            Reader->fTable = {};
        }
    } release{this};
    const int64_t tableSize = fTable.Size() - fTableStart;
    LogDebugFmt(u"TOpenTypeFeatureSetReader.LoadFromStream Size: %d", {tableSize});

    const int64_t start = fTableStart;
    // As far as the table holds it: the version decides whether the rest is read.
    TLayoutTableHeader header;
    // Tries the longer header and gets the name of the first field that is missing, or an empty
    // name. The offset of that field is the number of bytes held in whole fields: a version 1.0
    // table of just 10 bytes lacks featureVariationsOffset, so present is 10 and the shorter
    // header is complete.
    const std::u16string_view missing = fTable.TryReadRecord(start, kLayoutTableHeaderV11Layout, header);
    const size_t present =
        missing.empty() ? kLayoutTableHeaderV11Layout.Size : kLayoutTableHeaderV11Layout.OffsetOf(missing);
    // Without both version fields nothing can be decided. The version is judged before the rest of
    // the header, so an unsupported table is reported as such even if it is cut short.
    if (present < kLayoutTableHeaderLayout.OffsetOf(u"scriptListOffset")) {
        Warn(Format(u"Failed to read the layout table header: the table has %d bytes", {tableSize}));
        return;
    }
    const uint16_t major = header.majorVersion;
    const uint16_t minor = header.minorVersion;
    if (major > 1) {
        Warn(Format(u"Unsupported OpenType Header Version %d.%d", {major, minor}));
        return;
    }
    if (present < kLayoutTableHeaderLayout.Size) {
        Warn(Format(u"Failed to read the layout table header: the table has %d bytes", {tableSize}));
        return;
    }
    const uint16_t scriptListOffset = header.scriptListOffset;
    const uint16_t featureListOffset = header.featureListOffset;
    const uint16_t lookupListOffset = header.lookupListOffset;
    uint32_t featureVariationsOffset = 0;
    // In other versions the bytes after the short header belong to something else and must not be
    // taken for this offset.
    if (major == 1 && minor == 1) {
        if (missing.empty()) {
            featureVariationsOffset = header.featureVariationsOffset;
        } else {
            Warn(u"Failed to read the layout table header: featureVariationsOffset; no feature variations "
                 u"are read");
        }
    }

    // Features resolve lookup indices through the reading list, and language systems resolve feature
    // indices through the features just appended: lookups first, then features, then scripts.
    struct TListOfHeader {
        uint16_t Offset;
        const char16_t* Field;
        const char16_t* Trace;
        void (TOpenTypeFeatureSetReader::*Read)(int64_t);
    };
    const std::array<TListOfHeader, 3> lists{{
        {lookupListOffset, u"lookupListOffset", u" !! Offset < 10, no valid lookuplist exists!",
         &TOpenTypeFeatureSetReader::ReadLookupList},
        {featureListOffset, u"featureListOffset", u" !! Offset < 10, no valid featurelist exists!",
         &TOpenTypeFeatureSetReader::ReadFeatureList},
        {scriptListOffset, u"scriptListOffset", u" !! Offset < 10, no valid scriptslist exists!",
         &TOpenTypeFeatureSetReader::ReadScriptList},
    }};
    for (const TListOfHeader& list : lists) {
        // An offset below the header size would point into the header itself. This also covers 0,
        // which means the list is absent.
        if (list.Offset < kTableHeaderSize) {
            LogDebugFmt(list.Trace, {});
            continue;
        }
        // Two bytes are enough to begin with: each of the three lists opens with a 16-bit count.
        const int64_t at = Target(start, list.Offset, 2, u"Header", list.Field, -1);
        if (at >= 0) {
            // Every list starts with a fresh budget of one unit for each byte of the table, so a
            // list that exhausts its own does not stop the next one.
            fBudget.Left = tableSize;
            (this->*list.Read)(at);
        }
    }
    // Read last, because substitutions name features of this table and append their alternates
    // after them.
    if (featureVariationsOffset != 0) {
        const int64_t at = Target(start, featureVariationsOffset, kFeatureVariationsHeaderLayout.Size,
                                  u"Header", u"featureVariationsOffset", -1);
        if (at >= 0) {
            fBudget.Left = tableSize;
            ReadFeatureVariations(at);
        }
    }
}

// Gives every index of the list, up to the count, exactly one entry in fLookupList, null if the
// lookup is unusable. Features refer to lookups by index, so a skipped entry would shift all
// references after it.
void TOpenTypeFeatureSetReader::ReadLookupList(int64_t aAt) {
    const int64_t offsetsAt = aAt + kLookupListHeadLayout.Size;
    const int32_t count =
        FittingCount(offsetsAt, CheckedRecord<TLayoutListHead>(aAt, kLookupListHeadLayout).count, 2,
                     u"LookupList", u"lookupCount", aAt);
    {
        TFastGlyphIdScope fastGlyphIds(*fFeatureSet->GlyphClasses());
        bool ended = false;
        for (int32_t i = 0; i < count; ++i) {
            if (!ended) {
                const uint16_t lookupOffset = fTable.ReadUnchecked<uint16_t>(offsetsAt + 2 * i);
                const int64_t at =
                    Target(aAt, lookupOffset, kLookupHeadSize, u"LookupList", u"lookupOffset", i);
                // Once this is set it stays set, and the remaining indices are filled with null
                // entries. Nothing is charged for an offset that leads nowhere.
                ended = at < 0 || !Spend(fBudget, 1, u"LookupList", aAt);
                if (!ended) {
                    LogDebugFmt(u"  lookup %d  offset %d  position %d", {i, lookupOffset, at});
                    ReadLookup(at);
                    // The budget may have run out among the subtables. The lookup just read has
                    // its entry already, so only those after it are dropped.
                    ended = fBudget.Left < 0;
                    continue;
                }
            }
            // The lookups after the end of the list are dropped, as an unknown lookup is: the features
            // that name them lose those references.
            fLookupList->AddLookup(-1, nullptr);
        }
    }
    // Built in table order with the null entries included, so that an index from the table is also
    // an index here. References are resolved only now, because a lookup may name one that comes
    // later in the list.
    TLookupList lookups;
    for (TReaderLookup* record : *fLookupList) {
        lookups.Add(record->Lookup());
    }
    fFeatureSet->ResolveReferences(&lookups);
    fFeatureSet->MoveRevToActualLookups();
}

// Reads one lookup and adds exactly one entry to the reading list on each path that returns, which
// ReadLookupList relies on.
void TOpenTypeFeatureSetReader::ReadLookup(int64_t aAt) {
    const TPerformanceTimerScope timer(kReadLookupTimer);
    const auto offset = static_cast<int32_t>(aAt - fTableStart);
    LogDebugFmt(u"TOpenTypeFeatureSetReader.ReadLookup Offset: %d", {offset});
    // Only noted in the log: two indices with the same offset become two separate lookups.
    if (fLookupList->FindByOffset(offset) != nullptr) {
        LogDebugFmt(u"Lookup has already been processed! We just do it again...", {});
    }
    const auto head = CheckedRecord<TLookupTableHead>(aAt, kLookupTableHeadLayout);
    const uint16_t lookupType = head.lookupType;
    const uint16_t lookupFlag = head.lookupFlag;
    const uint16_t declaredSubTables = head.subTableCount;
    const int32_t subTableCount =
        FittingCount(aAt + kLookupHeadSize, declaredSubTables, 2, u"Lookup", u"subTableCount", aAt);

    uint16_t flags = lookupFlag;
    TGlyphClass* filterClass = nullptr;
    if ((lookupFlag & lfUseMarkFilteringSet) != 0) {
        // The set index follows the array as declared, not as cut by FittingCount. With 3
        // subtables it lies 6 bytes after the lookup's head.
        const int64_t setAt = aAt + kLookupHeadSize + 2 * int64_t{declaredSubTables};
        if (Fits(setAt, 2)) {
            const auto set = fTable.ReadUnchecked<uint16_t>(setAt);
            if (fFeatureSet->FilterClasses()->ValidIndex(set)) {
                filterClass = fFeatureSet->FilterClasses()->Items(set);
            }
        } else if (subTableCount == declaredSubTables) {
            // If the subtable array was cut, FittingCount has warned already and this would only
            // say the same again.
            Warn(Format(u"Lookup at %d: markFilteringSet lies outside the table", {offset}));
        }
        // The flag is cleared when no set was found, so the lookup does not claim a filter it does
        // not have. An unknown set index ends here too, without a warning.
        if (filterClass == nullptr) {
            flags &= static_cast<uint16_t>(~lfUseMarkFilteringSet);
        }
    }
    TGlyphClass* attachClass = nullptr;
    // The high byte of the flag is the mark attachment class: 0x0200 selects class 2, and 0 means
    // no restriction.
    const int32_t attachType = lookupFlag >> 8;
    if (attachType != 0 && fFeatureSet->AttachClasses()->ValidIndex(attachType)) {
        attachClass = fFeatureSet->AttachClasses()->Items(attachType);
    }

    std::unique_ptr<TAbstractFeatureSetLookup> lookup = GetLookupClass(lookupType)(fFeatureSet);
    lookup->LoadFontLookupFlag(flags, filterClass, attachClass);
    try {
        // Type 0 marks a lookup type the table does not know. It is dropped, but its index stays
        // taken.
        if (lookup->GetLookupType() == 0) {
            fLookupList->AddLookup(offset, nullptr);
            return;
        }
        for (int32_t i = 0; i < subTableCount; ++i) {
            // False means that the budget is gone. A subtable that fails to load is removed and
            // does not end the loop.
            if (!ReadSubTable(lookup.get(), i, aAt)) {
                break;
            }
        }
        TAbstractFeatureSetLookup* kept = lookup.get();
        // An extension is only a wrapper around a lookup of another type. The feature set gets the
        // wrapped lookup, and the wrapper is freed on return.
        if (auto* extension = dynamic_cast<TAbstractExtensionLookup*>(lookup.get())) {
            std::unique_ptr<TAbstractFeatureSetLookup> wrapped = extension->TakeTable();
            if (wrapped != nullptr && wrapped->GetLookupType() == 0) {
                // Written back it would become a lookup of type 0.
                Warn(Format(u"Lookup at %d: an extension of lookupType %d, which the table does not know, "
                            u"is dropped",
                            {offset, extension->TableLookupType()}));
                wrapped.reset();
            }
            // Null either because it was dropped just above or because no subtable produced a
            // wrapped lookup.
            if (wrapped == nullptr) {
                fLookupList->AddLookup(offset, nullptr);
                return;
            }
            // The flags and classes were loaded into the wrapper, so the lookup that is kept has
            // to be given them as well.
            wrapped->LoadFontLookupFlag(flags, filterClass, attachClass);
            // The pointer must be taken before the move, which leaves wrapped empty.
            kept = wrapped.get();
            fFeatureSet->Lookups()->Add(std::move(wrapped));
        } else {
            fFeatureSet->Lookups()->Add(std::move(lookup));
        }
        fLookupList->AddLookup(offset, kept);
    } catch (const EOTLFTableReaderException& e) {
        Warn(e.Message());
        // The half-read lookup is freed with its owner. The null entry is added before DoWarning,
        // which may raise.
        fLookupList->AddLookup(offset, nullptr);
        DoWarning(e.Message());
    }
}

// Returns false only when the budget is exhausted; a subtable that cannot be loaded is removed
// again, reported, and still returns true.
bool TOpenTypeFeatureSetReader::ReadSubTable(TAbstractFeatureSetLookup* aLookup, int32_t aIndex,
                                             int64_t aAt) {
    const auto subTableOffset = fTable.ReadUnchecked<uint16_t>(aAt + kLookupHeadSize + 2 * aIndex);
    const int64_t at = aAt + subTableOffset;
    // A subtable read before costs again what it cost the first time.
    auto known = fSubTableCosts.find(at);
    // The first read of a position is charged 1, as its size is not yet known. Afterwards its cost
    // is recorded as 1 plus its items, so reading a subtable of 500 items a second time is charged
    // 501.
    if (!Spend(fBudget, known == fSubTableCosts.end() ? 1 : known->second, u"Lookup", aAt)) {
        return false;
    }
    auto* extension = dynamic_cast<TAbstractExtensionLookup*>(aLookup);
    // An extension collects the subtables of its lookup over several calls. This count separates
    // those added by this call, which are sorted on success and removed on failure, from the
    // earlier ones.
    const int32_t wrappedBefore =
        extension != nullptr && extension->Table() != nullptr ? extension->Table()->SubTables().Count() : 0;
    // Added before loading, so the catch block has to take it out again.
    TAbstractFeatureSetLookupSub* sub = aLookup->AddSubTable();
    int64_t items = 0;
    try {
        fStream->SeekOffset(aAt, subTableOffset, u"Lookup: subtableOffset");
        LogDebugFmt(u"%s Subtable %d -> LoadFromFontStream Offset: %d", {aLookup->ClassName(), aIndex, at});
        sub->LoadFromFontStream(*fStream);
        sub->SortItems();
        items = sub->ItemCount();
        // The subtables an extension wraps are sorted as unwrapped ones are.
        if (extension != nullptr && extension->Table() != nullptr) {
            TFeatureSetLookupSubList& wrapped = extension->Table()->SubTables();
            for (int32_t k = wrappedBefore; k < wrapped.Count(); ++k) {
                wrapped.Items(k)->SortItems();
                items += wrapped.Items(k)->ItemCount();
            }
        }
    } catch (const Exception& e) {
        if (extension != nullptr && extension->Table() != nullptr) {
            TFeatureSetLookupSubList& wrapped = extension->Table()->SubTables();
            // Deletes from the end, which leaves the indices of the earlier subtables unchanged.
            while (wrapped.Count() > wrappedBefore) {
                wrapped.Delete(wrapped.Count() - 1);
            }
        }
        aLookup->SubTables().Delete(aLookup->SubTables().IndexOf(sub));
        Warn(Format(u"Failed to load subtable! \"%s\"", {e.Message()}));
        return true;
    }
    if (known == fSubTableCosts.end()) {
        fSubTableCosts.emplace(at, 1 + std::max<int64_t>(0, items));
    }
    return true;
}

// Appends one feature for each record, in order, which is what makes fFeatureOffset plus a table
// index the right position later.
void TOpenTypeFeatureSetReader::ReadFeatureList(int64_t aAt) {
    const int64_t recordsAt = aAt + kFeatureListHeadLayout.Size;
    const int32_t count =
        FittingCount(recordsAt, CheckedRecord<TLayoutListHead>(aAt, kFeatureListHeadLayout).count,
                     kTagRecordSize, u"FeatureList", u"featureCount", aAt);
    LogDebugFmt(u"    - Feature list contains %u items", {count});
    // The count is tested before Spend, so nothing is charged for the end of the list; the other
    // loops here follow the same order.
    for (int32_t i = 0; i < count && Spend(fBudget, 1, u"FeatureList", aAt); ++i) {
        const auto record =
            CheckedRecord<TLayoutTagRecord>(recordsAt + int64_t{kTagRecordSize} * i, kFeatureRecordLayout);
        const int64_t at = Target(aAt, record.offset, kFeatureHeadSize, u"FeatureList", u"featureOffset", i);
        // Stopping keeps positions and indices in step: skipping a single record would shift every
        // feature after it. Indices beyond the features read are refused later through
        // fTableFeatureCount.
        if (at < 0) {
            break;
        }
        uint32_t tag = TagSortKey(record.tag);
        // A tag that shows as nothing is replaced by one made from the index, so that the feature
        // can still be named.
        if (FeatureTagToTrimmedString(tag).empty()) {
            tag = IndexToTag(i);
        }
        TOpenTypeFeature* feature = fFeatureSet->AddFeature(TOpenTypeFeatureTagRec(tag));
        ++fTableFeatureCount;
        ReadFeature(feature, at);
    }
}

// Fills a feature from its table, both for records of the feature list and for the alternates of
// feature variations. The lookup list must have been read before.
void TOpenTypeFeatureSetReader::ReadFeature(TOpenTypeFeature* aFeature, int64_t aAt) {
    const auto head = CheckedRecord<TFeatureTableHead>(aAt, kFeatureTableHeadLayout);
    const int32_t count =
        FittingCount(aAt + kFeatureHeadSize, head.lookupIndexCount, 2, u"Feature", u"lookupIndexCount", aAt);
    if (head.featureParamsOffset != 0) {
        ReadFeatureParams(aFeature, aAt);
    }
    for (int32_t i = 0; i < count && Spend(fBudget, 1, u"Feature", aAt); ++i) {
        const auto index = fTable.ReadUnchecked<uint16_t>(aAt + kFeatureHeadSize + 2 * i);
        // An index outside the list is reported to the handler, while one whose lookup was dropped
        // is skipped silently, as its loss was dealt with when the lookups were read.
        if (index >= fLookupList->Count()) {
            DoWarning(u"Feature is referencing a lookuptable that is out of bounds");
        } else if (TAbstractFeatureSetLookup* lookup = fLookupList->Items(index)->Lookup()) {
            aFeature->Lookups()->Add(lookup);
        }
    }
}

void TOpenTypeFeatureSetReader::ReadFeatureParams(TOpenTypeFeature* aFeature, int64_t aAt) {
    const uint16_t paramsOffset =
        CheckedRecord<TFeatureTableHead>(aAt, kFeatureTableHeadLayout).featureParamsOffset;
    const TOpenTypeFeatureTagRec tag = aFeature->Tag();
    const std::array<char, 4> chars = tag.Tag();
    const int32_t number = tag.TagIndex();
    TFeatureParams* params = fFeatureSet->FeatureParams();
    // The tag decides which format the parameters have: cv and ss features carry a number that
    // must lie in the supported range, and size has a fixed tag. Numbers start at 1 and the slots
    // at 0, so ss03 uses slot 2.
    const bool variant =
        chars[0] == 'c' && chars[1] == 'v' && number >= 1 && number <= kCharacterVariantCount;
    const bool size = tag.Signature == FeatureTag("size");
    const bool stylisticSet =
        chars[0] == 's' && chars[1] == 's' && number >= 1 && number <= kStylisticSetCount;
    // The size and stylistic set records are read whole, so they must fit whole. For other
    // features only the first two bytes are checked here.
    const int32_t headSize =
        size ? kFeatureParamsSizeLayout.Size : (stylisticSet ? kFeatureParamsStylisticSetLayout.Size : 2);
    const int64_t at = Target(aAt, paramsOffset, headSize, u"Feature", u"featureParamsOffset", -1);
    if (at < 0) {
        return;
    }
    if (variant) {
        TCharacterVariant* item = params->OTLFFeatureParamCharacterVariants()->Items()->Items(number - 1);
        // The first parameters read for a variant are kept; the same feature in another table or
        // under another script does not replace them.
        if (!item->IsAvailable) {
            fStream->SetPosition(at);
            try {
                params->OTLFFeatureParamCharacterVariants()->LoadFeatureParamsFromStream(number - 1,
                                                                                         *fStream);
            } catch (const EOTLFTableReaderException& e) {
                Warn(e.Message());
            }
        }
    } else if (size) {
        fTable.ReadRecord(at, kFeatureParamsSizeLayout, *params->OTLFFeatureParamOpticalSize());
    } else if (stylisticSet) {
        TIntegerList* ids = params->OTLFFeatureParamStylisticSets()->Ids();
        // A negative id means the slot is still free, so here too the first name found is kept.
        if (ids->Items(number - 1) < 0) {
            ids->SetItems(
                number - 1,
                CheckedRecord<TFeatureParamsStylisticSet>(at, kFeatureParamsStylisticSetLayout).uiNameID);
        }
    } else {
        LogText(u"Offset to an unknown Feature Parameters table " + FeatureTagToTrimmedString(tag.Signature));
    }
}

// Reads each script into an object of its own, then either adds it or merges it into the script
// that already has its tag. That script may come from an earlier table or from an earlier record
// of this list.
void TOpenTypeFeatureSetReader::ReadScriptList(int64_t aAt) {
    const int64_t recordsAt = aAt + kScriptListHeadLayout.Size;
    const int32_t count =
        FittingCount(recordsAt, CheckedRecord<TLayoutListHead>(aAt, kScriptListHeadLayout).count,
                     kTagRecordSize, u"ScriptList", u"scriptCount", aAt);
    LogDebugFmt(u"    - Scripts list contains %u items", {count});
    TOpenTypeFeatureScriptList* scripts = fFeatureSet->Scripts();
    std::unordered_map<uint32_t, TOpenTypeFeatureScript*> byTag;
    for (TOpenTypeFeatureScript* script : *scripts) {
        byTag.emplace(script->Tag().Signature, script);
    }
    bool added = false;
    for (int32_t i = 0; i < count && Spend(fBudget, 1, u"ScriptList", aAt); ++i) {
        const auto record =
            CheckedRecord<TLayoutTagRecord>(recordsAt + int64_t{kTagRecordSize} * i, kScriptRecordLayout);
        const int64_t at = Target(aAt, record.offset, kScriptHeadSize, u"ScriptList", u"scriptOffset", i);
        if (at < 0) {
            break;
        }
        uint32_t tag = TagSortKey(record.tag);
        // A blank or zero tag is taken as the default script. The test for an unprintable tag
        // comes after it, so such a record does not get a tag made from its index.
        if (tag == kBlankTag || tag == 0) {
            tag = ScriptTag("DFLT");
        }
        if (ScriptCodeToTagText(tag).empty()) {
            tag = IndexToTag(i);
        }
        auto script = std::make_unique<TOpenTypeFeatureScript>(fFeatureSet, TOpenTypeScriptTag(tag));
        ReadScript(script.get(), at);
        auto existing = byTag.find(tag);
        if (existing == byTag.end()) {
            // The map keeps a plain pointer, taken before ownership moves to the list; the object
            // itself stays where it is.
            byTag.emplace(tag, script.get());
            scripts->Add(std::move(script));
            added = true;
        } else {
            // The new script serves only as the source here and is freed at the end of the pass.
            MergeScript(existing->second, script.get());
        }
    }
    // One sort after the list: the order is the same as sorting after each script, as the sort keeps
    // equal tags in their order and no two scripts share a tag.
    if (added) {
        scripts->SortByName();
    }
}

void TOpenTypeFeatureSetReader::ReadScript(TOpenTypeFeatureScript* aScript, int64_t aAt) {
    const auto head = CheckedRecord<TScriptTableHead>(aAt, kScriptTableHeadLayout);
    const uint16_t defaultOffset = head.defaultLangSysOffset;
    const int32_t count = FittingCount(aAt + kScriptHeadSize, head.langSysCount, kTagRecordSize, u"Script",
                                       u"langSysCount", aAt);
    LogDebugFmt(u"       DefaultLangSys : %u", {defaultOffset});
    LogDebugFmt(u"       LangSysCount   : %u", {count});
    TLanguageIndex languages(aScript);
    for (int32_t i = 0; i < count && Spend(fBudget, 1, u"Script", aAt); ++i) {
        const auto record = CheckedRecord<TLayoutTagRecord>(
            aAt + kScriptHeadSize + int64_t{kTagRecordSize} * i, kLangSysRecordLayout);
        const int64_t at = Target(aAt, record.offset, kLangSysHeadSize, u"Script", u"langSysOffset", i);
        if (at < 0) {
            break;
        }
        uint32_t tag = TagSortKey(record.tag);
        uint32_t upper = 0;
        // Language tags are brought to upper case where possible, so that spellings differing only
        // in case count as the same tag.
        if (TryUpperCaseLanguageTag(tag, upper)) {
            tag = upper;
        }
        if (LanguageTagToTrimmedString(tag).empty()) {
            tag = IndexToTag(i);
        }
        // In a first table, duplicate tags in one script give duplicate language systems.
        TOpenTypeFeatureLanguage* language =
            fScriptLangCheck ? languages.Force(tag) : aScript->AddLanguage(tag);
        ReadLangSys(language, at);
    }
    // Offset 0 means that the script has no default language system. Unlike the records above, a
    // bad offset here loses only this one part.
    if (defaultOffset != 0) {
        const int64_t at =
            Target(aAt, defaultOffset, kLangSysHeadSize, u"Script", u"defaultLangSysOffset", -1);
        if (at >= 0) {
            LogDebugFmt(u"      - DefaultLangSys offset set, reading table", {});
            TOpenTypeFeatureLanguage* language = fScriptLangCheck ? aScript->ForceLanguage(DefaultLanguageTag)
                                                                  : aScript->AddLanguage(DefaultLanguageTag);
            ReadLangSys(language, at);
        }
    }
}

// Features are stored as pointers into the feature set, so the feature list must have been read
// first. An index at or beyond fTableFeatureCount is passed over without a warning.
void TOpenTypeFeatureSetReader::ReadLangSys(TOpenTypeFeatureLanguage* aLanguage, int64_t aAt) {
    const auto head = CheckedRecord<TLangSysTableHead>(aAt, kLangSysTableHeadLayout);
    const uint16_t required = head.requiredFeatureIndex;
    const int32_t count = FittingCount(aAt + kLangSysHeadSize, head.featureIndexCount, 2, u"LangSys",
                                       u"featureIndexCount", aAt);
    TOpenTypeFeatureList* features = fFeatureSet->Features();
    // The required feature stays the first reference, and the language system names it for this table,
    // so that it is written back as the required feature.
    if (required != kNoRequiredFeature && required < fTableFeatureCount) {
        TOpenTypeFeature* feature = features->Items(fFeatureOffset + required);
        aLanguage->Features()->Add(feature);
        // Recorded for each table kind separately, because GSUB and GPOS can each name a required
        // feature for the same language system.
        aLanguage->SetRequiredFeature(fTableKind, feature);
    }
    for (int32_t i = 0; i < count && Spend(fBudget, 1, u"LangSys", aAt); ++i) {
        const auto index = fTable.ReadUnchecked<uint16_t>(aAt + kLangSysHeadSize + 2 * i);
        if (index < fTableFeatureCount) {
            aLanguage->Features()->Add(features->Items(fFeatureOffset + index));
        }
    }
}

void TOpenTypeFeatureSetReader::MergeScript(TOpenTypeFeatureScript* aExisting, TOpenTypeFeatureScript* aNew) {
    // Adding appends every feature reference (duplicates included) and carries the required features.
    const int64_t at = fTableStart;
    auto add = [this, at](TOpenTypeFeatureLanguage* aTo, TOpenTypeFeatureLanguage* aFrom) {
        // The cost is the number of references to be appended, since scripts sharing one large
        // language system could multiply it. If it cannot be paid, this language system gets none
        // of them.
        if (!Spend(fBudget, aFrom->Features()->Count(), u"ScriptList", at)) {
            return;
        }
        for (TOpenTypeFeature* feature : *aFrom->Features()) {
            aTo->Features()->Add(feature);
        }
        for (TLayoutTableKind table : {TLayoutTableKind::ltkGSUB, TLayoutTableKind::ltkGPOS}) {
            // Only a feature that is present is carried over, so merging does not clear a required
            // feature set before by the other table.
            if (TOpenTypeFeature* required = aFrom->RequiredFeature(table)) {
                aTo->SetRequiredFeature(table, required);
            }
        }
    };
    TLanguageIndex existing(aExisting);
    // Both states are noted before merging starts, since Force adds languages to the existing
    // script.
    const bool existingHasLanguages = aExisting->Languages()->Count() > 0;
    const bool newHasLanguages = aNew->Languages()->Count() > 0;
    // Text in a language without its own entry uses the default language system. Once the entry
    // exists that no longer applies, so a new language also gets the features of the existing
    // default: if that holds liga and the new script brings TRK with kern, TRK ends with kern and
    // liga.
    if (!existingHasLanguages && newHasLanguages) {
        for (TOpenTypeFeatureLanguage* language : *aNew->Languages()) {
            TOpenTypeFeatureLanguage* target = existing.Force(language->Tag().Signature);
            add(target, language);
            if (aExisting->DefaultLanguage() != nullptr) {
                add(target, aExisting->DefaultLanguage());
            }
        }
    } else if (existingHasLanguages && !newHasLanguages) {
        // The reverse case: the existing languages would miss what the new table offers by
        // default. With TRK holding locl and a new default holding kern, TRK ends with locl and
        // kern.
        if (aNew->DefaultLanguage() != nullptr) {
            for (TOpenTypeFeatureLanguage* language : *aExisting->Languages()) {
                add(language, aNew->DefaultLanguage());
            }
        }
    } else {
        for (TOpenTypeFeatureLanguage* language : *aNew->Languages()) {
            add(existing.Force(language->Tag().Signature), language);
        }
    }
    // The defaults are joined last. Done earlier, the first branch would find the new default's
    // features in the existing default and hand them to each new language too.
    if (aNew->DefaultLanguage() != nullptr) {
        add(aExisting->ForceLanguage(DefaultLanguageTag), aNew->DefaultLanguage());
    }
}

// Needs the features of this table and the font's variation axes. The order of the records is kept
// as read.
void TOpenTypeFeatureSetReader::ReadFeatureVariations(int64_t aAt) {
    const int64_t recordsAt = aAt + kFeatureVariationsHeaderLayout.Size;
    const int32_t count =
        FittingCount(recordsAt,
                     CheckedRecord<TFeatureVariationsHeader>(aAt, kFeatureVariationsHeaderLayout)
                         .featureVariationRecordCount,
                     kFeatureVariationRecordSize, u"FeatureVariations", u"featureVariationRecordCount", aAt);
    for (int32_t i = 0; i < count && Spend(fBudget, 1, u"FeatureVariations", aAt); ++i) {
        const auto record = CheckedRecord<TFeatureVariationRecord>(
            recordsAt + int64_t{kFeatureVariationRecordSize} * i, kFeatureVariationRecordLayout);
        const uint32_t conditionSetOffset = record.conditionSetOffset;
        const uint32_t substitutionOffset = record.featureTableSubstitutionOffset;
        // Offset 0: no conditions (the record always applies), or no substitutions.
        const int64_t conditionsAt = conditionSetOffset == 0
                                         ? 0
                                         : Target(aAt, conditionSetOffset, kConditionSetHeadLayout.Size,
                                                  u"FeatureVariations", u"conditionSetOffset", i);
        const int64_t substitutionsAt =
            substitutionOffset == 0 ? 0
                                    : Target(aAt, substitutionOffset, kSubstitutionHeadSize,
                                             u"FeatureVariations", u"featureTableSubstitutionOffset", i);
        // A record with a part missing would apply where it should not: the list ends before it.
        if (conditionsAt < 0 || substitutionsAt < 0) {
            break;
        }
        // Created only after both offsets have been checked, so a record that is turned away
        // leaves no empty variation behind.
        TOpenTypeFeatureVariation* variation = fFeatureSet->Variations()->AddVariation();
        // Tests the offset and not the position, which is set to 0 for a part that is absent.
        if (conditionSetOffset != 0) {
            ReadConditionSet(variation, conditionsAt);
        }
        if (substitutionOffset != 0) {
            ReadFeatureTableSubstitution(variation, substitutionsAt);
        }
    }
}

void TOpenTypeFeatureSetReader::ReadConditionSet(TOpenTypeFeatureVariation* aVariation, int64_t aAt) {
    const int64_t offsetsAt = aAt + kConditionSetHeadLayout.Size;
    const int32_t count =
        FittingCount(offsetsAt, CheckedRecord<TConditionSetHead>(aAt, kConditionSetHeadLayout).conditionCount,
                     4, u"ConditionSet", u"conditionCount", aAt);
    TFontContainer* font = fFeatureSet->FontContainer();
    TVariationAxes* axes = font != nullptr ? font->VariationAxes() : nullptr;
    for (int32_t i = 0; i < count && Spend(fBudget, 1, u"ConditionSet", aAt); ++i) {
        // The offsets here are 32-bit, hence the stride of 4. Only the two bytes of the format are
        // asked for at first, as the size of the rest depends on it.
        const int64_t at = Target(aAt, fTable.ReadUnchecked<uint32_t>(offsetsAt + 4 * i), 2, u"ConditionSet",
                                  u"conditionOffset", i);
        if (at < 0) {
            break;
        }
        // Formats other than 1 are skipped and the list goes on.
        if (fTable.ReadUnchecked<uint16_t>(at) != 1) {
            continue;
        }
        // Now that the format is known, the whole record has to fit before it is read.
        if (!Fits(at, kConditionFormat1Size)) {
            Warn(Format(u"ConditionSet at %d, record %d: the condition is cut short by the end of the table; "
                        u"the list ends there",
                        {aAt - fTableStart, i}));
            break;
        }
        const auto condition = CheckedRecord<TConditionFormat1>(at, kConditionFormat1Layout);
        if (axes == nullptr || !axes->ValidAxisId(condition.axisIndex)) {
            continue;
        }
        // The limits are fixed-point numbers with 14 fraction bits: 0x4000 becomes 1.0 and 0xC000
        // becomes -1.0.
        aVariation->AddCondition(axes->Axes(condition.axisIndex),
                                 F2Dot14ToDouble(condition.filterRangeMinValue),
                                 F2Dot14ToDouble(condition.filterRangeMaxValue));
    }
}

// Reads the features that replace others while a variation applies. Each alternate becomes a
// feature of its own in the set and is paired with the one it replaces.
void TOpenTypeFeatureSetReader::ReadFeatureTableSubstitution(TOpenTypeFeatureVariation* aVariation,
                                                             int64_t aAt) {
    const int32_t count =
        FittingCount(aAt + kSubstitutionHeadSize,
                     CheckedRecord<TFeatureTableSubstitutionHead>(aAt, kFeatureTableSubstitutionHeadLayout)
                         .substitutionCount,
                     kSubstitutionRecordSize, u"FeatureTableSubstitution", u"substitutionCount", aAt);
    TOpenTypeFeatureList* features = fFeatureSet->Features();
    for (int32_t i = 0; i < count && Spend(fBudget, 1, u"FeatureTableSubstitution", aAt); ++i) {
        const auto record = CheckedRecord<TFeatureTableSubstitutionRecord>(
            aAt + kSubstitutionHeadSize + int64_t{kSubstitutionRecordSize} * i,
            kFeatureTableSubstitutionRecordLayout);
        const uint16_t index = record.featureIndex;
        // Only features of this table's FeatureList can be substituted, not the alternates read so far.
        if (index >= fTableFeatureCount) {
            Warn(Format(u"FeatureTableSubstitution at %d, record %d: featureIndex %d is not a feature of the "
                        u"table's %d; the record is skipped",
                        {aAt - fTableStart, i, index, fTableFeatureCount}));
            continue;
        }
        const int64_t at = Target(aAt, record.alternateFeatureOffset, kFeatureHeadSize,
                                  u"FeatureTableSubstitution", u"alternateFeatureOffset", i);
        if (at < 0) {
            break;
        }
        // With 12 features from before and 8 in this table, index 3 is feature 15, and alternates
        // are appended from position 20 on. fTableFeatureCount is not raised for them, so no index
        // in the table can reach an alternate.
        TOpenTypeFeature* from = features->Items(fFeatureOffset + index);
        // The alternate takes the tag of the feature it replaces, since the record holds only an
        // index and an offset. ReadFeature also uses that tag to choose the format of the
        // parameters.
        TOpenTypeFeature* to = fFeatureSet->AddFeature(from->Tag());
        ReadFeature(to, at);
        aVariation->Substitutions()->AddSubstitution(from, to);
    }
}

// The two tables.

TGSUBOpenTypeFeatureSetReader::TGSUBOpenTypeFeatureSetReader(TOpenTypeFeatureSet* aFeatureSet)
    : TOpenTypeFeatureSetReader(aFeatureSet, TLayoutTableKind::ltkGSUB) {}

// The same type number stands for different lookups in the two tables, so each reader asks for the
// classes of its own.
TFeatureSetLookupClass TGSUBOpenTypeFeatureSetReader::GetLookupClass(int32_t aType) const {
    return TOpenTypeFeatureSet::GetGSUBLookupType(aType);
}

TGPOSOpenTypeFeatureSetReader::TGPOSOpenTypeFeatureSetReader(TOpenTypeFeatureSet* aFeatureSet)
    : TOpenTypeFeatureSetReader(aFeatureSet, TLayoutTableKind::ltkGPOS) {}

TFeatureSetLookupClass TGPOSOpenTypeFeatureSetReader::GetLookupClass(int32_t aType) const {
    return TOpenTypeFeatureSet::GetGPOSLookupType(aType);
}

} // namespace qm
