#pragma once
// The GSUB and GPOS table reader: turns the bytes of one table into scripts, language systems,
// features, lookups and feature variations of a feature set. The importer reads GDEF first (the mark
// attachment classes and mark filtering sets this reader looks up by index), then GSUB, then GPOS into
// the same set: the second table's features are appended after the first's, and its scripts are merged
// into the scripts of the same tag.
//
// Lookups are never shared by offset: a LookupList record that points at a Lookup table read before
// reads it again into a lookup of its own, and so do shared Feature, LangSys and subtable offsets.
// Every subtable reads its own bytes (LoadFromFontStream, then SortItems); one that raises is dropped
// with a warning and reading goes on. An extension lookup hands over the lookup it wraps; one wrapping
// an unknown type, or wrapping nothing, is dropped.
//
// Bad input never leaves the table: every offset, count and length is checked against the table before
// it is used. A count whose array runs past the end reads only the entries that fit, and an offset that
// leads outside the table ends its list; both with a warning. Since shared offsets are read again, a
// hostile table could make the reader walk far more than it holds: each list (lookups with their
// subtables, features, scripts, feature variations) may walk at most as many entries as the table has
// bytes, and reading a subtable again costs what its first reading gave; past that the list ends with a
// warning. A table without shared offsets never comes near that bound.
//
// Warnings go to the object's log hooks and to TWarningCollector; those the importer may act on also
// go through DoWarning to the OnWarning callback, which can stop the import.

#include "fontdata/streams/font_streams.h"
#include "foundation/base_object.h"
#include "layout/model/feature_scripts.h"
#include "rtl/lists.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeature;
class TOpenTypeFeatureFontStream;
class TOpenTypeFeatureSet;
class TOpenTypeFeatureVariation;
class TStream;

using TFeatureSetLookupClass = std::unique_ptr<TAbstractFeatureSetLookup> (*)(TOpenTypeFeatureSet*);

// aMsg: the warning; aContinue is true on entry, and false stops the import.
using TOnOTLFTableReaderWarning = std::function<void(const std::u16string& aMsg, bool& aContinue)>;

// One LookupList record: where its Lookup table starts and the lookup read from it (nullptr when it
// was dropped). The lookup belongs to the feature set.
class TReaderLookup : public TObjectEx {
    QM_CLASS(TReaderLookup, TObjectEx)
public:
    TReaderLookup(int32_t aOffset, TAbstractFeatureSetLookup* aLookup) : fOffset(aOffset), fLookup(aLookup) {}

    int32_t Offset() const { return fOffset; }
    TAbstractFeatureSetLookup* Lookup() const { return fLookup; }

private:
    int32_t fOffset;
    TAbstractFeatureSetLookup* fLookup;
};

// The records in LookupList order; owns the records, not the lookups.
class TReaderLookupList : public TObjectList<TReaderLookup> {
public:
    TReaderLookupList() = default;

    void AddLookup(int32_t aOffset, TAbstractFeatureSetLookup* aLookup);
    // The first record with that offset; nullptr when none.
    TReaderLookup* FindByOffset(int32_t aOffset) const;

private:
    std::unordered_map<int32_t, int32_t> fFirstByOffset;
};

class TOpenTypeFeatureSetReader : public TObjectEx {
    QM_CLASS(TOpenTypeFeatureSetReader, TObjectEx)
public:
    ~TOpenTypeFeatureSetReader() override;

    // Reads one table that begins at the stream's position and ends at its end.
    void LoadFromStream(TStream& aStream);

    const TOnOTLFTableReaderWarning& OnWarning() const { return fOnWarning; }
    void SetOnWarning(TOnOTLFTableReaderWarning aValue) { fOnWarning = std::move(aValue); }

    // The tag given to a record whose tag is empty: the decimal digits of aIndex after underscores, cut
    // to four characters (0 gives "___0", 12345 gives "1234").
    static uint32_t IndexToTag(int32_t aIndex);

protected:
    TOpenTypeFeatureSetReader(TOpenTypeFeatureSet* aFeatureSet, TLayoutTableKind aTableKind);

    // Each reads the structure that begins at aAt (an absolute position in the table's stream).
    virtual void ReadLangSys(TOpenTypeFeatureLanguage* aLanguage, int64_t aAt);
    virtual void ReadScriptList(int64_t aAt);
    virtual void ReadScript(TOpenTypeFeatureScript* aScript, int64_t aAt);
    virtual void ReadFeatureList(int64_t aAt);
    virtual void ReadFeature(TOpenTypeFeature* aFeature, int64_t aAt);
    virtual void ReadLookupList(int64_t aAt);
    virtual void ReadLookup(int64_t aAt);
    virtual void ReadFeatureVariations(int64_t aAt);
    virtual void ReadConditionSet(TOpenTypeFeatureVariation* aVariation, int64_t aAt);
    virtual void ReadFeatureTableSubstitution(TOpenTypeFeatureVariation* aVariation, int64_t aAt);
    // The lookup class of a lookupType of this table. Raises "Implement me in ancestor" here.
    virtual TFeatureSetLookupClass GetLookupClass(int32_t aType) const;

    // Calls OnWarning with the message; raises it when the callback answers not to go on.
    void DoWarning(const std::u16string& aMessage);

private:
    // How many more entries the list being read may walk (see the header comment).
    struct TReadBudget {
        int64_t Left = 0;
    };

    void Warn(const std::u16string& aMessage) const;
    void ReadFeatureParams(TOpenTypeFeature* aFeature, int64_t aAt);
    // Reads subtable aIndex of aLookup at aAt; false when the list's budget is spent.
    bool ReadSubTable(TAbstractFeatureSetLookup* aLookup, int32_t aIndex, int64_t aAt);
    void MergeScript(TOpenTypeFeatureScript* aExisting, TOpenTypeFeatureScript* aNew);
    // Takes aCount entries from the budget; false, with a warning naming aList, when it is spent.
    bool Spend(TReadBudget& aBudget, int64_t aCount, std::u16string_view aList, int64_t aAt);
    // The number of aEntrySize-byte entries of a count field that fit between aFirst and the table's
    // end; fewer than aCount gives a warning naming the structure and the field.
    int32_t FittingCount(int64_t aFirst, int64_t aCount, int32_t aEntrySize, std::u16string_view aStructure,
                         std::u16string_view aField, int64_t aAt) const;
    // aBase + aOffset when a structure of aHeadSize bytes fits there; else -1 with a warning.
    int64_t Target(int64_t aBase, uint32_t aOffset, int32_t aHeadSize, std::u16string_view aStructure,
                   std::u16string_view aField, int32_t aRecord) const;
    // Whether aSize bytes from aAt lie between the table's start and its end.
    bool Fits(int64_t aAt, int64_t aSize) const;
    // A record of aLayout at aAt, which Target, FittingCount or Fits has checked against the table.
    template <class Record, class Layout> Record CheckedRecord(int64_t aAt, const Layout& aLayout) const;

    TOpenTypeFeatureSet* fFeatureSet;
    int32_t fFeatureOffset = 0;
    bool fScriptLangCheck = false;
    TOnOTLFTableReaderWarning fOnWarning;
    std::unique_ptr<TReaderLookupList> fLookupList;
    TLayoutTableKind fTableKind;

    TOpenTypeFeatureFontStream* fStream = nullptr;
    // The stream's bytes; the table starts at fTableStart. Arrays whose count FittingCount checked are
    // read unchecked.
    TBoundedReader fTable;
    int64_t fTableStart = 0;
    // The features this table's FeatureList added: the range of its feature indices.
    int32_t fTableFeatureCount = 0;
    TReadBudget fBudget;
    // What the first reading of a subtable at a position cost (1 plus the items it read).
    std::unordered_map<int64_t, int64_t> fSubTableCosts;
};

class TGSUBOpenTypeFeatureSetReader : public TOpenTypeFeatureSetReader {
    QM_CLASS(TGSUBOpenTypeFeatureSetReader, TOpenTypeFeatureSetReader)
public:
    explicit TGSUBOpenTypeFeatureSetReader(TOpenTypeFeatureSet* aFeatureSet);

protected:
    TFeatureSetLookupClass GetLookupClass(int32_t aType) const override;
};

class TGPOSOpenTypeFeatureSetReader : public TOpenTypeFeatureSetReader {
    QM_CLASS(TGPOSOpenTypeFeatureSetReader, TOpenTypeFeatureSetReader)
public:
    explicit TGPOSOpenTypeFeatureSetReader(TOpenTypeFeatureSet* aFeatureSet);

protected:
    TFeatureSetLookupClass GetLookupClass(int32_t aType) const override;
};

} // namespace qm
