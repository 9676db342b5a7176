/*
 * Builds the shaping trace: a Store operation fills one record and passes it on to be appended in
 * call order. Only the two Add helpers test fRecordsEnabled, so the script, language and
 * last-feature state, written before they are reached, changes even with recording off. Records
 * hold plain pointers to layout objects, which may be followed only while those objects live.
 */
#include "layout/shaping/otlf_debug_data.h"

#include "rtl/lists.h"

#include <utility>

namespace qm {

TOTLFDebugData::TOTLFDebugData() = default;

TOTLFDebugData::~TOTLFDebugData() = default;

void TOTLFDebugData::AddRecord(TOTLFDebugRecord aRecord) {
    if (fRecordsEnabled) {
        fRecords.push_back(std::move(aRecord));
    }
}

// Tests the flag before building anything, so with recording off the text is not copied; the other
// Store operations fill their record first and let AddRecord drop it.
void TOTLFDebugData::AddTextRecord(TOTLFDebugRecordKind aKind, const std::u16string& aText) {
    if (fRecordsEnabled) {
        TOTLFDebugRecord record;
        record.Kind = aKind;
        record.Text = aText;
        fRecords.push_back(std::move(record));
    }
}

void TOTLFDebugData::StoreScriptLanguage(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage,
                                         TOpenTypeScriptTag aClusterScript) {
    fScript = aScript;
    fLanguage = aLanguage;
    fClusterScript = aClusterScript;
    TOTLFDebugRecord record;
    record.Kind = TOTLFDebugRecordKind::drkScriptLanguage;
    record.Object = aScript;
    record.Object2 = aLanguage;
    // Tag holds a script signature here but a feature tag in a drkFeature record, so a reader has
    // to look at Kind first.
    record.Tag = aClusterScript.Signature;
    AddRecord(std::move(record));
}

void TOTLFDebugData::StoreFeature(TOpenTypeFeatureEx* aFeatureEx, uint32_t aFeatureTag) {
    // Shaping reads the tag back (DoProcess, the 'rand' test), so it is kept with recording off too.
    fLastFeature = aFeatureEx;
    fLastFeatureTag = aFeatureTag;
    TOTLFDebugRecord record;
    record.Kind = TOTLFDebugRecordKind::drkFeature;
    record.Object = aFeatureEx;
    record.Tag = aFeatureTag;
    AddRecord(std::move(record));
}

void TOTLFDebugData::StoreLookup(TAbstractFeatureSetLookup* aLookup, int32_t aSequence) {
    TOTLFDebugRecord record;
    record.Kind = TOTLFDebugRecordKind::drkLookup;
    record.Object = aLookup;
    // A record's Index defaults to -1, the same value a lookup run by a feature passes, so -1
    // tells something only when Kind is drkLookup.
    record.Index = aSequence;
    AddRecord(std::move(record));
}

// The record names no lookup; a reader can pair it with its drkLookup only by position in the
// trace.
void TOTLFDebugData::StoreLookupDone() {
    TOTLFDebugRecord record;
    record.Kind = TOTLFDebugRecordKind::drkLookupDone;
    AddRecord(std::move(record));
}

void TOTLFDebugData::StoreLookupSub(TAbstractFeatureSetLookupSub* aLookupSub) {
    TOTLFDebugRecord record;
    record.Kind = TOTLFDebugRecordKind::drkLookupSub;
    record.Object = aLookupSub;
    AddRecord(std::move(record));
}

void TOTLFDebugData::StoreVariation(TOpenTypeFeatureVariation* aVariation) {
    // A variation opens a new part of the trace: the features stored before it are behind.
    fLastFeature = nullptr;
    // Cleared together with the entry so both getters agree; the drkFeature records already
    // appended stay.
    fLastFeatureTag = 0;
    TOTLFDebugRecord record;
    record.Kind = TOTLFDebugRecordKind::drkVariation;
    record.Object = aVariation;
    AddRecord(std::move(record));
}

void TOTLFDebugData::StoreVariationSubstitution(TOpenTypeFeature* aFeatureFrom,
                                                TOpenTypeFeature* aFeatureTo) {
    TOTLFDebugRecord record;
    record.Kind = TOTLFDebugRecordKind::drkVariationSubstitution;
    record.Object = aFeatureFrom;
    record.Object2 = aFeatureTo;
    AddRecord(std::move(record));
}

void TOTLFDebugData::StoreBeginContextRule(TContextRule* aContextRule) {
    TOTLFDebugRecord record;
    record.Kind = TOTLFDebugRecordKind::drkBeginContextRule;
    record.Object = aContextRule;
    AddRecord(std::move(record));
}

void TOTLFDebugData::StoreBeginContextRuleRev() {
    TOTLFDebugRecord record;
    record.Kind = TOTLFDebugRecordKind::drkBeginContextRuleRev;
    AddRecord(std::move(record));
}

void TOTLFDebugData::StoreEndContextRule() {
    TOTLFDebugRecord record;
    record.Kind = TOTLFDebugRecordKind::drkEndContextRule;
    AddRecord(std::move(record));
}

void TOTLFDebugData::StoreRuleMatch(const std::u16string& aInfo) {
    AddTextRecord(TOTLFDebugRecordKind::drkRuleMatch, aInfo);
}

void TOTLFDebugData::StoreInfo(const std::u16string& aInfo) {
    AddTextRecord(TOTLFDebugRecordKind::drkInfo, aInfo);
}

void TOTLFDebugData::StoreWarning(const std::u16string& aInfo) {
    AddTextRecord(TOTLFDebugRecordKind::drkWarning, aInfo);
}

void TOTLFDebugData::StoreError(const std::u16string& aInfo) {
    AddTextRecord(TOTLFDebugRecordKind::drkError, aInfo);
}

void TOTLFDebugData::StorePlain(const std::u16string& aInfo) {
    AddTextRecord(TOTLFDebugRecordKind::drkPlain, aInfo);
}

// With 3 records, 0 to 2 pass and -1 or 3 raises; an empty trace raises for every index. The
// reference points into the vector, so a later append or ClearRecords can invalidate it.
const TOTLFDebugRecord& TOTLFDebugData::Record(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= RecordCount()) {
        RaiseListIndexError(aIndex, RecordCount());
    }
    return fRecords[static_cast<size_t>(aIndex)];
}

// Drops the records only: the script, language, last feature and recording switch keep their
// values.
void TOTLFDebugData::ClearRecords() {
    fRecords.clear();
}

} // namespace qm
