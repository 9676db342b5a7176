#pragma once
// The access-all-alternates feature's collection: per input glyph, the replacements that the single and
// alternate substitutions of the features the aalt block names give it, merged in order, each once.
// The feature-file parser turns the groups into the aalt feature's single lookup (groups of one
// replacement) and alternate lookup (the others) when the source is parsed.
//
// A name record of a feature-file name statement is declared here too, for the parser's header.

#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TGSUBSimpleItem;
class TGlyphContainer;

// What a name statement gives: the IDs (platform 3, encoding 1 and language 0x0409 unless written)
// and the text.
struct TFEANameRecord {
    int32_t PlatformId = 3;
    int32_t ScriptId = 1;
    int32_t LanguageId = 1033;
    std::u16string Content;
};

class TAaltGroup : public TObjectEx {
    QM_CLASS(TAaltGroup, TObjectEx)
public:
    explicit TAaltGroup(TGlyphContainer* aInput) : fInput(aInput) {}

    // The glyphs of the entry's output classes at aIndex (at 0 once an output class is shorter than
    // aIndex), each appended unless the group holds it.
    void AddReplacement(const TGSUBSimpleItem* aEntry, int32_t aIndex);

    TGlyphContainer* Input() const { return fInput; }
    const std::vector<TGlyphContainer*>& Output() const { return fOutput; }

private:
    TGlyphContainer* fInput;
    std::vector<TGlyphContainer*> fOutput;
    std::unordered_set<const TGlyphContainer*> fOutputSet;
};

class TAaltGroups : public TObjectEx {
    QM_CLASS(TAaltGroups, TObjectEx)
public:
    // The deepest chain of contextual lookups followed.
    static constexpr int32_t kMaxDepth = 10;

    TAaltGroups() = default;
    ~TAaltGroups() override;

    TAaltGroup* FindByInput(const TGlyphContainer* aGlyph) const;
    // Every glyph of the entry's first input class, at its position in the class, gets the entry's
    // replacements at that position.
    void ProcessEntry(const TGSUBSimpleItem* aEntry);
    // The single and alternate substitutions of the collected lookups, in collection order.
    void ProcessLookups();
    void ProcessSubTables(const TAbstractFeatureSetLookup* aLookup, int32_t aDepth);
    void ProcessSubTable(const TAbstractFeatureSetLookupSub* aSubTable, int32_t aDepth);
    // Appends the lookup unless it was collected; false when it was.
    bool AddLookup(TAbstractFeatureSetLookup* aLookup);

    int32_t Count() const { return static_cast<int32_t>(fGroups.size()); }
    TAaltGroup* Items(int32_t aIndex) const { return fGroups[static_cast<size_t>(aIndex)].get(); }
    const std::vector<TAbstractFeatureSetLookup*>& LookupList() const { return fLookupList; }

private:
    std::vector<std::unique_ptr<TAaltGroup>> fGroups;
    std::unordered_map<const TGlyphContainer*, TAaltGroup*> fGroupIndex;
    std::vector<TAbstractFeatureSetLookup*> fLookupList;
    std::unordered_set<const TAbstractFeatureSetLookup*> fLookupSet;
};

} // namespace qm
