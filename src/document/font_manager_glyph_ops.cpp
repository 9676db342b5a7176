// The font manager's glyph operations: glyph and layer properties, code points, tags, export options,
// the set, names and order of the glyphs, anchors, and the combined properties and preview text of the
// selected glyphs. The property changes go through the action runner; the others open an undo group
// and write their own items, whose replays (below) write the inverse item first and then put the
// stored state back.

#include "actions/font_actions.h"
#include "actions/glyph_actions.h"
#include "document/font_manager.h"
#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/unicode/character_selection.h"
#include "fontdata/unicode/unicode_blocks.h"
#include "foundation/application_settings.h"
#include "foundation/integer_list.h"
#include "foundation/undo_history.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_data.h"
#include "outline/outline_metrics.h"
#include "platform/shell_services.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "sources/ufo_importer.h"
#include "variation/base_layers.h"
#include "variation/layer_instances.h"

#include <memory>

namespace qm {

namespace {

template <class T>
std::unique_ptr<T> CreateGlyphOpsAction(TTrueTypeFontManager& aManager, TActionType aType,
                                        TSelectionTarget aTarget) {
    std::unique_ptr<TActionBase> action = aManager.CreateAction(aType, aTarget);
    T* typed = dynamic_cast<T*>(action.get());
    if (typed == nullptr) {
        throw EActionException(Format(u"Action type %s does not create a %s",
                                      {ActionTypeName(aType), ActionTypeClassName(aType)}));
    }
    action.release();
    return std::unique_ptr<T>(typed);
}

// Export option sets are stored as 16-bit words, bit i for option i.
uint16_t ExportOptionsWord(TGlyphExportOptions aOptions) {
    uint16_t word = 0;
    for (int i = 0; i < 16; ++i) {
        if (aOptions.Contains(static_cast<TGlyphExportOption>(i))) {
            word = static_cast<uint16_t>(word | (1u << i));
        }
    }
    return word;
}

TGlyphExportOptions ExportOptionsOfWord(uint16_t aWord) {
    TGlyphExportOptions options;
    for (int i = 0; i < 16; ++i) {
        if ((aWord & (1u << i)) != 0) {
            options.Include(static_cast<TGlyphExportOption>(i));
        }
    }
    return options;
}

bool IsUnicodeScalar(int32_t aCodepoint) {
    return (aCodepoint >= 0 && aCodepoint <= 0xD7FF) || (aCodepoint >= 0xE000 && aCodepoint <= 0x10FFFF);
}

// Characters a preview text cannot show as themselves: the controls and the solidus.
bool IsPreviewExcluded(int32_t aCodepoint) {
    return aCodepoint <= 31 || aCodepoint == 47 || (aCodepoint >= 127 && aCodepoint <= 159);
}

void AppendCodepoint(std::u16string& aText, int32_t aCodepoint) {
    if (aCodepoint < 0x10000) {
        aText.push_back(static_cast<char16_t>(aCodepoint));
    } else {
        const int32_t v = aCodepoint - 0x10000;
        aText.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
        aText.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
}

} // namespace

// ---- property actions

void TTrueTypeFontManager::ActionGlyphPropertyChange(TGlyphProperty aGlyphProperty,
                                                     const std::u16string& aValue) {
    if (aGlyphProperty == TGlyphProperty::gpNote) {
        if (CalcCombinedGlyphProperties().fNote.Equals(aValue)) {
            return;
        }
    } else if (aGlyphProperty == TGlyphProperty::gpName) {
        if (fSelectedGlyphList->Count() != 1) {
            return;
        }
        const int32_t index = fSelectedGlyphList->Items(0);
        if (index < 0 || index >= fFontContainer->Count() || fFontContainer->Items(index)->Name() == aValue) {
            return;
        }
    } else {
        throw EFontManagerException(u"Unsupported Glyph Property");
    }
    auto action = CreateGlyphOpsAction<TActionGlyphPropertyChange>(*this, TActionType::atGlyphPropertyChange,
                                                                   TSelectionTarget::stGlyphs);
    action->fGlyphProperty = aGlyphProperty;
    action->fValueStr = aValue;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionGlyphPropertyChange(TGlyphProperty aGlyphProperty, int32_t aValue) {
    if (aGlyphProperty == TGlyphProperty::gpLigaCount &&
        CalcCombinedGlyphProperties().fOTComp.Equals(aValue)) {
        return;
    }
    auto action = CreateGlyphOpsAction<TActionGlyphPropertyChange>(*this, TActionType::atGlyphPropertyChange,
                                                                   TSelectionTarget::stGlyphs);
    action->fGlyphProperty = aGlyphProperty;
    action->fValueInt = aValue;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionLayerPropertyChange(TGlyphProperty aGlyphProperty,
                                                     const std::u16string& aValue) {
    if (aValue.empty()) {
        return;
    }
    const TCombinedPairStringInteger* pair = nullptr;
    TCombinedGlyphProperties combined;
    switch (aGlyphProperty) {
    case TGlyphProperty::gpLSB:
    case TGlyphProperty::gpRSB:
    case TGlyphProperty::gpAW:
    case TGlyphProperty::gpTSB:
    case TGlyphProperty::gpBSB:
    case TGlyphProperty::gpAH: {
        combined = CalcCombinedGlyphProperties();
        const TCombinedPairStringInteger* pairs[] = {&combined.fLSB, &combined.fRSB, &combined.fAW,
                                                     &combined.fTSB, &combined.fBSB, &combined.fAH};
        pair = pairs[static_cast<int>(aGlyphProperty) - static_cast<int>(TGlyphProperty::gpLSB)];
        break;
    }
    default:
        break;
    }
    if (pair != nullptr && pair->fValStr.Equals(aValue)) {
        return;
    }
    auto action = CreateGlyphOpsAction<TActionLayerPropertyChange>(*this, TActionType::atLayerPropertyChange,
                                                                   TSelectionTarget::stFontGlyphs);
    action->fGlyphProperty = aGlyphProperty;
    action->fValueStr = aValue;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionGlyphType(TGlyphOpenTypeType aType) {
    auto action = CreateGlyphOpsAction<TActionGlyphTypeChange>(*this, TActionType::atGlyphTypeChange,
                                                               TSelectionTarget::stGlyphs);
    action->fOpenTypeType = aType;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionGlyphCodepointsChange(const std::u16string& aCodepointsText) {
    if (fSelectedGlyphList->Count() != 1) {
        return;
    }
    const int32_t glyphIndex = fSelectedGlyphList->Items(0);
    if (glyphIndex < 0 || glyphIndex >= fFontContainer->Count()) {
        return;
    }
    TGlyphContainer* glyph = fFontContainer->Items(glyphIndex);
    TCharacterSelection codepoints;
    // A text with errors still gives the code points parsed before the error; they are sorted and
    // de-duplicated like any others, so no code point is mapped twice.
    codepoints.TryAssignCharactersEx(aCodepointsText);
    codepoints.SortAndRemoveDuplicates();
    TCharacterSelection current;
    current.Assign(glyph->Codepoints());
    TCharacterSelection wanted;
    wanted.Assign(codepoints);
    if (current.MatchesEx(wanted)) {
        return;
    }
    auto action = CreateGlyphOpsAction<TActionGlyphCodePointsChange>(
        *this, TActionType::atGlyphCodePointsChange, TSelectionTarget::stGlyphs);
    for (int32_t i = 0; i < codepoints.Count(); ++i) {
        const int32_t codepoint = codepoints.Items(i);
        action->fCodePointsAdd.Add(codepoint);
        TCharacterContainer* character = fFontContainer->CharacterByCodepoint(codepoint);
        if (character != nullptr && character->Glyph() != nullptr && character->Glyph() != glyph) {
            action->fCodePointsDelete.Add(codepoint);
        }
    }
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionGlyphTagIndex(int32_t aTag, bool aToggle, TSelectionTarget aTarget) {
    auto action = CreateGlyphOpsAction<TActionTagChange>(*this, TActionType::atTagChange, aTarget);
    action->fTag->SetTagIndex(aTag);
    action->fToggle = aToggle;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionGlyphTagCustom(uint32_t aTagColor, TSelectionTarget aTarget) {
    auto action = CreateGlyphOpsAction<TActionTagChange>(*this, TActionType::atTagChange, aTarget);
    action->fTag->SetTagColor(aTagColor);
    action->fToggle = false;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionGlyphCustomFormula(const std::u16string& aFormula) {
    auto action = CreateGlyphOpsAction<TActionGlyphCustomFormula>(*this, TActionType::atGlyphCustomFormula,
                                                                  TSelectionTarget::stGlyphs);
    action->fFormula = aFormula;
    PerformSelectionAction(*action);
}

void TTrueTypeFontManager::ActionGlyphMakeEmpty(TSelectionTarget aTarget) {
    PerformActionByType(TActionType::atOutlineMakeEmpty, aTarget, u"");
}

void TTrueTypeFontManager::ActionGlyphDecompose(TSelectionTarget aTarget) {
    PerformActionByType(TActionType::atOutlineDecompose, aTarget, u"");
}

// ---- export options

void TTrueTypeFontManager::ActionGlyphExportChange(int32_t aTag) {
    UndoBeginUpdate(u"Include in Exports");
    try {
        TMemoryStream* stream = AddItem(&TTrueTypeFontManager::RestoreExportOptions);
        WriteUInt16BE(*stream, static_cast<uint16_t>(fSelectedGlyphList->Count()));
        for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
            TGlyphContainer* glyph = StoredGlyph(fSelectedGlyphList->Items(i));
            WriteUInt16BE(*stream, static_cast<uint16_t>(glyph->GlyphIndex()));
            WriteUInt16BE(*stream, ExportOptionsWord(glyph->ExportOptions()));
            switch (aTag) {
            case 0:
                glyph->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoAll});
                break;
            case 1:
                glyph->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoNone});
                break;
            case 2:
                glyph->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoDesktop});
                break;
            case 3:
                glyph->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb});
                break;
            default:
                break;
            }
        }
    } catch (...) {
        UndoEndUpdate();
        throw;
    }
    UndoEndUpdate();
}

void TTrueTypeFontManager::RestoreExportOptions(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const int32_t count = ReadBigEndian<uint16_t>(aStream, u"export options count");
    const int64_t start = aStream.Position();
    for (int32_t i = 0; i < count; ++i) {
        StoredGlyph(ReadBigEndian<uint16_t>(aStream, u"export options glyph index"));
        ReadBigEndian<uint16_t>(aStream, u"export options");
    }
    aStream.SetPosition(start);
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreExportOptions);
    WriteUInt16BE(*inverse, static_cast<uint16_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t glyphIndex = ReadBigEndian<uint16_t>(aStream, u"export options glyph index");
        const uint16_t options = ReadBigEndian<uint16_t>(aStream, u"export options");
        TGlyphContainer* glyph = StoredGlyph(glyphIndex);
        WriteUInt16BE(*inverse, static_cast<uint16_t>(glyphIndex));
        WriteUInt16BE(*inverse, ExportOptionsWord(glyph->ExportOptions()));
        glyph->SetExportOptions(ExportOptionsOfWord(options));
    }
}

// ---- glyphs and characters

void TTrueTypeFontManager::DeleteSelectedGlyphs() {
    if (fSelectedGlyphList->Count() == 0) {
        return;
    }
    int32_t users = 0;
    int32_t firstUser = -1;
    for (int32_t g = 0; g < fFontContainer->Count(); ++g) {
        if (fSelectedGlyphList->GetSelected(g)) {
            continue;
        }
        TColorGlyphs* colors = fFontContainer->Items(g)->ColorGlyphs();
        if (colors == nullptr) {
            continue;
        }
        for (int32_t m = 0; m < colors->Count(); ++m) {
            TGlyphContainer* member = colors->Items(m)->Glyph();
            if (member != nullptr && fSelectedGlyphList->GetSelected(member->GlyphIndex())) {
                if (firstUser < 0) {
                    firstUser = g;
                }
                ++users;
                break;
            }
        }
    }
    if (users > 0) {
        ShowMessageDialog(
            Format(u"Can't perform this operation, as one or more glyphs are in use by %d colored "
                   u"glyphs. First referenced glyph has index %d.",
                   {users, firstUser}),
            TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
        return;
    }
    PerformActionByType(TActionType::atFontDeleteGlyphs, TSelectionTarget::stFont, u"Delete Glyphs");
}

void TTrueTypeFontManager::DeleteSelectedCharacters() {
    TIntegerList codepoints;
    for (int32_t i = 0; i < fSelectedCharacterList->Count(); ++i) {
        codepoints.Add(static_cast<int32_t>(fSelectedCharacterList->Items(i)->Codepoint()));
    }
    DeleteCodepoints(codepoints);
}

void TTrueTypeFontManager::DeleteCodepoints(const TIntegerList& aCodepoints) {
    if (aCodepoints.Count() == 0) {
        return;
    }
    UndoBeginUpdate(u"Remove Codepoints");
    try {
        RemoveCodepointsRecorded(aCodepoints);
    } catch (...) {
        UndoEndUpdate();
        throw;
    }
    UndoEndUpdate();
}

void TTrueTypeFontManager::RemoveCodepointsRecorded(const TIntegerList& aCodepoints) {
    TMemoryStream* stream = AddItem(&TTrueTypeFontManager::UndoCodepointsRemoved);
    StreamWriteULongBigEndian(*stream, static_cast<uint32_t>(aCodepoints.Count()));
    for (int32_t i = 0; i < aCodepoints.Count(); ++i) {
        const int32_t codepoint = aCodepoints.Items(i);
        TCharacterContainer* character = fFontContainer->CharacterByCodepoint(codepoint);
        const int32_t glyphIndex =
            character != nullptr && character->Glyph() != nullptr ? character->Glyph()->GlyphIndex() : -1;
        WriteInt32BE(*stream, codepoint);
        WriteInt32BE(*stream, glyphIndex);
    }
    fFontContainer->DeleteCharactersByCodepoint(aCodepoints);
}

void TTrueTypeFontManager::UndoCodepointsRemoved(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const uint32_t count = ReadBigEndian<uint32_t>(aStream, u"code point count");
    if (count > static_cast<uint64_t>(aStream.Size() - aStream.Position()) / 8) {
        throw EReadError(u"Undo data: code point count past the end of the item");
    }
    TIntegerList codepoints;
    TIntegerList glyphs;
    for (uint32_t i = 0; i < count; ++i) {
        codepoints.Add(ReadBigEndian<int32_t>(aStream, u"code point"));
        glyphs.Add(ReadBigEndian<int32_t>(aStream, u"code point glyph index"));
        if (glyphs.Items(glyphs.Count() - 1) >= 0) {
            StoredGlyph(glyphs.Items(glyphs.Count() - 1));
        }
    }
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RedoCodepointsRemoved);
    WriteLittleEndian<int32_t>(*inverse, codepoints.Count());
    for (int32_t i = 0; i < codepoints.Count(); ++i) {
        WriteLittleEndian<int32_t>(*inverse, codepoints.Items(i));
        if (glyphs.Items(i) >= 0) {
            fFontContainer->AddCharacter(codepoints.Items(i), glyphs.Items(i));
        }
    }
}

void TTrueTypeFontManager::RedoCodepointsRemoved(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    const int32_t count = ReadLittleEndian<int32_t>(aStream, u"code point count");
    if (count < 0 || count > (aStream.Size() - aStream.Position()) / 4) {
        throw EReadError(u"Undo data: code point count past the end of the item");
    }
    TIntegerList codepoints;
    for (int32_t i = 0; i < count; ++i) {
        codepoints.Add(ReadLittleEndian<int32_t>(aStream, u"code point"));
    }
    RemoveCodepointsRecorded(codepoints);
}

void TTrueTypeFontManager::CompleteUnicodeBlock(const TUnicodeBlock& aBlock) {
    auto action = CreateGlyphOpsAction<TActionFontAddCharacters>(*this, TActionType::atFontAddCharacters,
                                                                 TSelectionTarget::stFont);
    for (int32_t codepoint = aBlock.StartCode; codepoint <= aBlock.EndCode; ++codepoint) {
        if (fFontContainer->CharacterByCodepoint(codepoint) == nullptr &&
            !IsControlOrUnassignedCodePoint(codepoint)) {
            action->fCodePoints.Add(codepoint);
        }
    }
    if (action->fCodePoints.Count() == 0) {
        return;
    }
    action->SetName(u"Complete Category");
    PerformSelectionAction(*action);
}

// ---- names and order

void TTrueTypeFontManager::GenerateGlyphNames() {
    UndoBeginUpdate(u"Generate Glyph Names");
    try {
        fFontContainer->SaveGlyphNamesToStream(*AddItem(&TTrueTypeFontManager::RestoreGlyphNames));
        fFontContainer->AutoNameGlyphs();
        fFontContainer->FontSettingsChanged();
    } catch (...) {
        UndoEndUpdate();
        throw;
    }
    UndoEndUpdate();
}

void TTrueTypeFontManager::ClearGlyphNames() {
    UndoBeginUpdate(u"Clear Glyph Names");
    try {
        fFontContainer->SaveGlyphNamesToStream(*AddItem(&TTrueTypeFontManager::RestoreGlyphNames));
        fFontContainer->ClearGlyphNames();
        fFontContainer->FontSettingsChanged();
    } catch (...) {
        UndoEndUpdate();
        throw;
    }
    UndoEndUpdate();
}

void TTrueTypeFontManager::RestoreGlyphNames(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreGlyphNames);
    fFontContainer->SaveGlyphNamesToStream(*inverse);
    fFontContainer->LoadGlyphNamesFromStream(aStream);
    fFontContainer->FontSettingsChanged();
}

void TTrueTypeFontManager::WriteGlyphOrderItem() {
    // The glyphs are in their new order and still carry the indexes from before the sort: the bracket
    // renumbers them when it closes.
    fFontContainer->SaveGlyphOrderToStream(*AddItem(&TTrueTypeFontManager::RestoreGlyphOrder));
}

void TTrueTypeFontManager::SortGlyphs(TGlyphSortBy aSorting) {
    UndoBeginUpdate(u"Sort Glyphs");
    try {
        fFontContainer->SortGlyphs(aSorting);
        WriteGlyphOrderItem();
    } catch (...) {
        UndoEndUpdate();
        throw;
    }
    UndoEndUpdate();
}

void TTrueTypeFontManager::PerformSortGlyphsFromFile(const std::u16string& aFilename) {
    UndoBeginUpdate(u"Sort Glyphs");
    try {
        if (EndsText(u".plist", aFilename)) {
            TUFOImporter importer(fFontContainer.get(), aFilename);
            importer.ReorderGlyphsFromFile();
        } else {
            TStringList lines;
            lines.LoadFromFile(aFilename);
            fFontContainer->InitGlyphReordering();
            for (int32_t i = 0; i < lines.Count(); ++i) {
                const int32_t index = fFontContainer->GlyphIndexByName(Trim(lines[i]));
                if (index >= 0) {
                    fFontContainer->Items(index)->fGlyphReorderIndex = i;
                }
            }
            fFontContainer->SortGlyphs(TGlyphSortBy::gsbGlyphReorderIndex);
        }
        WriteGlyphOrderItem();
    } catch (...) {
        UndoEndUpdate();
        throw;
    }
    UndoEndUpdate();
}

void TTrueTypeFontManager::RestoreGlyphOrder(TUndoRedoRepeatItem&, TMemoryStream& aStream) {
    if (aStream.Size() - aStream.Position() < static_cast<int64_t>(fFontContainer->Count()) * 4) {
        throw EReadError(u"Undo data: the glyph order item holds fewer glyphs than the font");
    }
    TMemoryStream* inverse = AddItem(&TTrueTypeFontManager::RestoreGlyphOrder);
    fFontContainer->RestoreGlyphOrderFromStream(aStream);
    fFontContainer->SortGlyphs(TGlyphSortBy::gsbGlyphReorderIndex);
    fFontContainer->SaveGlyphOrderToStream(*inverse);
}

// ---- selection, combined properties, preview

void TTrueTypeFontManager::InvertGlyphSelection() {
    for (int32_t g = 0; g < fFontContainer->Count(); ++g) {
        fSelectedGlyphList->SetSelected(g, !fSelectedGlyphList->GetSelected(g));
    }
}

namespace {

void AddCombinedLayer(TCombinedGlyphProperties& aCombined, TGlyphContainer* aGlyph, TBaseGlyphLayer* aLayer,
                      bool aInterpolated) {
    aCombined.fInterpolated.Add(aInterpolated);
    if (TTagObject* tag = aLayer->TagObject(); tag != nullptr && tag->TagType() != TTagType::ttNone) {
        aCombined.AddTagLayer(*tag);
    }
    TOutlineMetrics& metrics = *aLayer->Metrics();
    struct TMetricSource {
        TCombinedPairStringInteger* Field;
        int32_t Value;
        TExpressionTarget Target;
        const std::u16string& LayerExpression;
        const std::u16string& GlyphExpression;
    };
    const TMetricSource sources[] = {
        {&aCombined.fLSB, metrics.IntValueLSBSlanted(), metrics.TargetLSB(), metrics.ExpressionLSB(),
         aGlyph->ExpressionLSB()},
        {&aCombined.fRSB, metrics.IntValueRSBSlanted(), metrics.TargetRSB(), metrics.ExpressionRSB(),
         aGlyph->ExpressionRSB()},
        {&aCombined.fAW, metrics.IntValueAW(), metrics.TargetAW(), metrics.ExpressionAW(),
         aGlyph->ExpressionAW()},
        {&aCombined.fTSB, metrics.IntValueTSB(), metrics.TargetTSB(), metrics.ExpressionTSB(),
         aGlyph->ExpressionTSB()},
        {&aCombined.fBSB, metrics.IntValueBSB(), metrics.TargetBSB(), metrics.ExpressionBSB(),
         aGlyph->ExpressionBSB()},
        {&aCombined.fAH, metrics.IntValueAH(), metrics.TargetAH(), metrics.ExpressionAH(),
         aGlyph->ExpressionAH()},
    };
    for (const TMetricSource& source : sources) {
        std::u16string text;
        switch (source.Target) {
        case TExpressionTarget::etLayer:
            text = source.LayerExpression;
            break;
        case TExpressionTarget::etValue:
            text = IntToStr(source.Value);
            break;
        case TExpressionTarget::etGlyph:
        case TExpressionTarget::etReset:
            text = source.GlyphExpression;
            break;
        }
        source.Field->Add(text, source.Value);
    }
}

} // namespace

TCombinedGlyphProperties TTrueTypeFontManager::CalcCombinedGlyphProperties() {
    TCombinedGlyphProperties combined;
    const bool acrossLayers = AppSettings().EditAcrossLayers;
    TBaseLayer* selectedLayer = fSelectedLayerInstance->Layer();
    for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
        const int32_t index = fSelectedGlyphList->Items(i);
        if (index < 0 || index >= fFontContainer->Count()) {
            continue;
        }
        TGlyphContainer* glyph = fFontContainer->Items(index);
        combined.AddOTType(glyph->OTType());
        combined.fOTComp.Add(glyph->LigaCompCountUsed());
        if (TTagObject* tag = glyph->TagObject()) {
            combined.AddTagGlyph(*tag);
        }
        combined.fNote.Add(glyph->GlyphNote());
        TGlyphLayers* layers = glyph->Layers();
        if (layers == nullptr) {
            continue;
        }
        TGlyphLayerMaster* own = layers->FindByLayer(selectedLayer);
        if (own == nullptr) {
            std::unique_ptr<TLayerInstance> instance = layers->InstanceNeededEx(selectedLayer);
            if (instance != nullptr && instance->Layer() != nullptr) {
                AddCombinedLayer(combined, glyph, instance->Layer(), true);
            }
        } else if (!acrossLayers) {
            AddCombinedLayer(combined, glyph, own, false);
        }
        if (acrossLayers) {
            for (int32_t l = 0; l < layers->Count(); ++l) {
                AddCombinedLayer(combined, glyph, layers->Items(l), false);
            }
        }
    }
    return combined;
}

std::u16string TTrueTypeFontManager::GetSelectedGlyphsPreviewText() {
    constexpr int32_t kMaxPreviewEntries = 255;
    std::u16string text;
    int32_t entries = 0;
    for (int32_t i = 0; i < fSelectedGlyphList->Count() && entries < kMaxPreviewEntries; ++i) {
        const int32_t index = fSelectedGlyphList->Items(i);
        if (index < 0 || index >= fFontContainer->Count()) {
            continue;
        }
        TGlyphContainer* glyph = fFontContainer->Items(index);
        if (glyph->MapCount() == 0) {
            text += u"/" + glyph->Name();
        } else {
            const int32_t codepoint = glyph->FirstCodePoint();
            if (!IsUnicodeScalar(codepoint)) {
                continue;
            }
            if (IsPreviewExcluded(codepoint)) {
                text += u"/" + glyph->Name();
            } else {
                AppendCodepoint(text, codepoint);
            }
        }
        ++entries;
    }
    return text;
}

} // namespace qm
