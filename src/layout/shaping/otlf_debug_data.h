#pragma once
// TOTLFDebugData: the shaping trace of one script segment, written by the engine, the feature set and
// the lookups while the segment is shaped. Each Store operation appends one record and changes nothing
// in shaping.
//
// Besides the records the trace keeps the little state that shaping itself reads back: the script and
// language system chosen for the segment and the feature stored last. LastFeatureTag is what the run
// pass hands to DoProcess and what the 'rand' test of a lookup looks at, so it is kept even when
// recording is switched off.

#include "fontdata/script_tags.h"
#include "foundation/base_object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TContextRule;
class TOpenTypeFeature;
class TOpenTypeFeatureEx;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureVariation;

// What a trace record tells of; one kind per Store operation.
enum class TOTLFDebugRecordKind : uint8_t {
    drkScriptLanguage,
    drkFeature,
    drkLookup,
    drkLookupDone,
    drkLookupSub,
    drkVariation,
    drkVariationSubstitution,
    drkBeginContextRule,
    drkBeginContextRuleRev,
    drkEndContextRule,
    drkRuleMatch,
    drkInfo,
    drkWarning,
    drkError,
    drkPlain
};

// One entry of the trace. Object and Object2 are the layout objects the entry names (not owned; which
// class depends on Kind), Index the sequence index of a lookup, Tag a feature or script tag.
struct TOTLFDebugRecord {
    TOTLFDebugRecordKind Kind = TOTLFDebugRecordKind::drkPlain;
    const void* Object = nullptr;
    const void* Object2 = nullptr;
    int32_t Index = -1;
    uint32_t Tag = 0;
    std::u16string Text;
};

class TOTLFDebugData : public TObjectEx {
    QM_CLASS(TOTLFDebugData, TObjectEx)
public:
    TOTLFDebugData();
    TOTLFDebugData(const TOTLFDebugData&) = delete;
    TOTLFDebugData& operator=(const TOTLFDebugData&) = delete;
    ~TOTLFDebugData() override;

    // Records the chosen script and language system (either may be nil) and the segment's script code.
    void StoreScriptLanguage(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage,
                             TOpenTypeScriptTag aClusterScript);
    // The working feature entry about to be applied and the tag of its requested feature; the tag
    // becomes LastFeatureTag.
    void StoreFeature(TOpenTypeFeatureEx* aFeatureEx, uint32_t aFeatureTag);
    // aSequence: -1 for a lookup run by a feature, the sequence index for one run by a context rule.
    void StoreLookup(TAbstractFeatureSetLookup* aLookup, int32_t aSequence);
    void StoreLookupDone();
    void StoreLookupSub(TAbstractFeatureSetLookupSub* aLookupSub);
    // A matching feature variation; the feature stored before it no longer counts as the last one.
    void StoreVariation(TOpenTypeFeatureVariation* aVariation);
    void StoreVariationSubstitution(TOpenTypeFeature* aFeatureFrom, TOpenTypeFeature* aFeatureTo);
    void StoreBeginContextRule(TContextRule* aContextRule);
    // The rule of a reverse chaining subtable, which has no rule object.
    void StoreBeginContextRuleRev();
    void StoreEndContextRule();
    void StoreRuleMatch(const std::u16string& aInfo);
    void StoreInfo(const std::u16string& aInfo);
    void StoreWarning(const std::u16string& aInfo);
    void StoreError(const std::u16string& aInfo);
    void StorePlain(const std::u16string& aInfo);

    // The tag given to the last StoreFeature; 0 before any, and after a StoreVariation.
    uint32_t LastFeatureTag() const { return fLastFeatureTag; }
    // The feature entry given to the last StoreFeature; nil as for LastFeatureTag.
    TOpenTypeFeatureEx* LastFeature() const { return fLastFeature; }
    TOpenTypeFeatureScript* Script() const { return fScript; }
    TOpenTypeFeatureLanguage* Language() const { return fLanguage; }
    TOpenTypeScriptTag ClusterScript() const { return fClusterScript; }

    // Whether Store operations append records (on when made). The state above is kept either way.
    bool RecordsEnabled() const { return fRecordsEnabled; }
    void SetRecordsEnabled(bool aValue) { fRecordsEnabled = aValue; }
    const std::vector<TOTLFDebugRecord>& Records() const { return fRecords; }
    int32_t RecordCount() const { return static_cast<int32_t>(fRecords.size()); }
    // The record at aIndex; an index outside the records raises EArgumentOutOfRangeException.
    const TOTLFDebugRecord& Record(int32_t aIndex) const;
    void ClearRecords();

private:
    void AddRecord(TOTLFDebugRecord aRecord);
    void AddTextRecord(TOTLFDebugRecordKind aKind, const std::u16string& aText);

    TOpenTypeFeatureScript* fScript = nullptr;
    TOpenTypeFeatureLanguage* fLanguage = nullptr;
    TOpenTypeScriptTag fClusterScript;
    TOpenTypeFeatureEx* fLastFeature = nullptr;
    uint32_t fLastFeatureTag = 0;
    bool fRecordsEnabled = true;
    std::vector<TOTLFDebugRecord> fRecords;
};

} // namespace qm
