/*
 * Supplies the rows behind the overview grid and the lists that hold them. A row wraps a data
 * object of one of several kinds, for a glyph, a character or a glyph with a palette entry, and
 * callers read them all through the same abstract interface. What depends only on the glyph is
 * answered in the base class, while ids, code points and completeness differ by kind. Rows are
 * made through the Create functions, which also add them to a result set; that set keeps the group
 * captions the rows look up by id. A virtual result set lists the same row objects again, so they
 * can be sorted without disturbing the source.
 */
#include "ui/overview/result_set.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tag_type.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/unicode/character_selection.h"
#include "foundation/code_and_number_text.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"

namespace qm {

// ---- TResultSetGroups

void TResultSetGroups::Add(int32_t aIndex, const std::u16string& aCaption) {
    // Ids are not checked for duplicates. If one is added twice, GetGroupCaption returns the
    // caption added first.
    fGroups.emplace_back(aCaption, aIndex);
}

std::u16string TResultSetGroups::GetGroupCaption(int32_t aIndex) const {
    for (const auto& [caption, id] : fGroups) {
        if (id == aIndex) {
            return caption;
        }
    }
    // An unknown id gives an empty caption, not an error.
    return {};
}

// ---- TAbstractRowData

bool TAbstractRowData::GetMissingOutlines() {
    // The methods that end in AbstractError have no return value of their own and depend on that
    // call not returning. A new kind of row data must override each one its callers use.
    AbstractError();
}

int32_t TAbstractRowData::GetId() const {
    AbstractError();
}

int32_t TAbstractRowData::GetCodePoint() const {
    AbstractError();
}

std::u16string TAbstractRowData::GetCodePointsAsString() const {
    AbstractError();
}

bool TAbstractRowData::GetIsIncomplete() {
    AbstractError();
}

TCharacterContainer* TAbstractRowData::GetCharacterContainer() const {
    AbstractError();
}

// This getter and those down to GetHint read through fGlyphContainer without a null test, so they
// need a row that has a glyph.
int32_t TAbstractRowData::GlyphIndex() const {
    return fGlyphContainer->GlyphIndex();
}

TTagType TAbstractRowData::GlyphTagType() const {
    return fGlyphContainer->TagObject()->TagType();
}

// Meaningful as a tag number only when GlyphTagType is ttIndex; callers test both.
int32_t TAbstractRowData::GlyphTagData() const {
    return fGlyphContainer->TagObject()->TagIndex();
}

TGlyphType TAbstractRowData::MasterOutlineType() const {
    TGlyphLayerMaster* layer = fGlyphContainer->DefaultMaster();
    // Without a default master the glyph is reported as gtEmpty, the same type an outline may
    // report for itself.
    return layer != nullptr ? layer->Outline()->GlyphType() : TGlyphType::gtEmpty;
}

bool TAbstractRowData::HasColor() const {
    return fGlyphContainer->HasColor();
}

int32_t TAbstractRowData::Width() const {
    const TOutlineMetrics* metrics = fGlyphContainer->DefaultMetrics();
    // A width of 0 can mean a real zero or missing default metrics. LSB and RSB follow the same
    // rule.
    return metrics != nullptr ? metrics->IntValueAW() : 0;
}

int32_t TAbstractRowData::LSB() const {
    const TOutlineMetrics* metrics = fGlyphContainer->DefaultMetrics();
    return metrics != nullptr ? metrics->IntValueLSBSlanted() : 0;
}

int32_t TAbstractRowData::RSB() const {
    const TOutlineMetrics* metrics = fGlyphContainer->DefaultMetrics();
    return metrics != nullptr ? metrics->IntValueRSBSlanted() : 0;
}

const std::u16string& TAbstractRowData::Name() const {
    return fGlyphContainer->Name();
}

std::u16string TAbstractRowData::CodePointsAsChar(bool aSymbol) const {
    return CodePointToDisplayText(CodePoint(), aSymbol);
}

std::u16string TAbstractRowData::GetHint(const TBaseLayer* aLayer) const {
    const int32_t index = fGlyphContainer->GlyphIndex();
    // A negative index is shown as nothing, which leaves a bare "#" in the hint.
    const std::u16string indexText = index >= 0 ? IntToStr(index) : std::u16string();
    TGlyphLayers* layers = fGlyphContainer->Layers();
    // A null aLayer asks for the default master, any other value for the glyph's own layer at that
    // location.
    TGlyphLayerMaster* layer = aLayer != nullptr ? layers->FindByLayer(aLayer) : layers->DefaultMaster();
    std::u16string kind;
    if (layer != nullptr) {
        // With no layer found, the text depends on whether the glyph has layers at all. Glyph 36
        // named A, with layers but none for aLayer, reads "Glyph #36 - Interpolating - A"; with an
        // empty layer list the middle part is "No Layers".
        kind = GlyphTypeName(layer->Outline()->GlyphType());
    } else if (layers->Count() > 0) {
        kind = u"Interpolating";
    } else {
        kind = u"No Layers";
    }
    return Format(u"Glyph #%s - %s - %s", {indexText, kind, fGlyphContainer->Name()});
}

// ---- TRowGlyphData

bool TRowGlyphData::GetMissingOutlines() {
    return fGlyphContainer->MissingOutlines();
}

int32_t TRowGlyphData::GetId() const {
    return fGlyphContainer->GlyphIndex();
}

int32_t TRowGlyphData::GetCodePoint() const {
    return fGlyphContainer->FirstCodePoint();
}

std::u16string TRowGlyphData::GetCodePointsAsString() const {
    const int32_t count = fGlyphContainer->MapCount();
    // Long lists are replaced by their size, so the cell text stays short. A count equal to the
    // limit is still written out in full.
    if (count > kMaxCodePointsAsText) {
        return IntToStr(count) + u" code-points";
    }
    // The glyph's own list keeps its order; the text is written from a copy.
    TCharacterSelection codePoints;
    for (int32_t codePoint : fGlyphContainer->Codepoints().Vector()) {
        codePoints.Add(codePoint);
    }
    return codePoints.ToStringEx(false);
}

bool TRowGlyphData::GetIsIncomplete() {
    return fGlyphContainer->IsIncomplete();
}

// ---- TRowCharacterData

TRowCharacterData::TRowCharacterData(TCharacterContainer* aCharacterContainer)
    : TAbstractRowData(aCharacterContainer->Glyph()), fCharacterContainer(aCharacterContainer) {}

bool TRowCharacterData::GetMissingOutlines() {
    return fCharacterContainer->MissingOutlines();
}

// The id of a character row is its code point, while that of a glyph row is its glyph index. Ids
// from the two kinds must not be compared: 65 is a character in one and the glyph at index 65 in
// the other.
int32_t TRowCharacterData::GetId() const {
    return static_cast<int32_t>(fCharacterContainer->Codepoint());
}

int32_t TRowCharacterData::GetCodePoint() const {
    // The narrowing keeps the value, since Unicode code points end at 0x10FFFF.
    return static_cast<int32_t>(fCharacterContainer->Codepoint());
}

std::u16string TRowCharacterData::GetCodePointsAsString() const {
    return CodeToText(GetCodePoint());
}

bool TRowCharacterData::GetIsIncomplete() {
    return fCharacterContainer->IsIncomplete();
}

// ---- TRow

TRow::TRow(TResultSet* aResultSet, std::unique_ptr<TAbstractRowData> aRowData)
    : fResultSet(aResultSet), fRowData(std::move(aRowData)) {}

namespace {

// The Create functions all end here, so a row is tied to its set and listed in it in one step. The
// returned pointer is for use, not for deletion.
TRow* AppendRowToResultSet(TResultSet& aResultSet, std::unique_ptr<TAbstractRowData> aRowData) {
    auto row = std::make_unique<TRow>(&aResultSet, std::move(aRowData));
    TRow* added = row.get();
    aResultSet.Add(added);
    // An owning set deletes its rows itself, so the unique_ptr has to let go or the row would be
    // freed twice. The release comes after Add, so the row is still freed if Add throws.
    if (aResultSet.OwnsObjects()) {
        row.release();
    }
    return added;
}

} // namespace

// The overload picks the kind of row data: a character here, a glyph below, and a glyph with a
// palette entry when an index is given too.
TRow* TRow::Create(TResultSet& aResultSet, TCharacterContainer* aChar) {
    return AppendRowToResultSet(aResultSet, std::make_unique<TRowCharacterData>(aChar));
}

TRow* TRow::Create(TResultSet& aResultSet, TGlyphContainer* aGlyph) {
    return AppendRowToResultSet(aResultSet, std::make_unique<TRowGlyphData>(aGlyph));
}

TRow* TRow::Create(TResultSet& aResultSet, TGlyphContainer* aGlyph, int32_t aPaletteEntryIndex) {
    return AppendRowToResultSet(aResultSet, std::make_unique<TRowColorGlyphData>(aGlyph, aPaletteEntryIndex));
}

std::u16string TRow::GroupName() const {
    // The caption comes from the set the row was created with, so a row reached through a virtual
    // set still finds its group. A row without a set has an empty group name.
    return fResultSet != nullptr ? fResultSet->Groups().GetGroupCaption(fGroupId) : std::u16string();
}

// ---- TResultSet

TResultSet::TResultSet(bool aOwns)
    : TObjectList<TRow>(aOwns), fGroups(std::make_unique<TResultSetGroups>()) {}

TResultSet::~TResultSet() = default;

std::unique_ptr<TVirtualResultSet> TVirtualResultSet::CreateFrom(const TResultSet& aResultSet) {
    auto view = std::make_unique<TVirtualResultSet>();
    // Only pointers are copied: a change to a row shows in both lists. If the source owns its
    // rows, the view must not be used once they are gone.
    for (TRow* row : aResultSet.Vector()) {
        view->Add(row);
    }
    return view;
}

void TVirtualResultSet::SortByGroupId() {
    Sort([](TRow* const& a, TRow* const& b) {
        // Comparing instead of subtracting avoids overflow for ids that lie far apart. Ids 2 and 5
        // give -1, 5 and 2 give 1, and equal ids give 0, which leaves the order inside a group to
        // Sort.
        return a->fGroupId < b->fGroupId ? -1 : (a->fGroupId > b->fGroupId ? 1 : 0);
    });
}

} // namespace qm
