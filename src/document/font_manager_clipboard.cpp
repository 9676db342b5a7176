// The font manager's glyph and contour clipboard: copying glyphs and contours as the system's own
// records (with the glyph names as text), pasting them into this font or another, and pasting glyphs as
// members. Every record read from the clipboard is checked against its own size before anything of it
// is used: counts, offsets and strings that point past the bytes give "The clipboard contains invalid
// data." and change nothing.

#include "actions/action_types.h"
#include "document/clipboard_utils.h"
#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "document/outline_renderings.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/exception_handler.h"
#include "foundation/integer_list.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/clipboard.h"
#include "platform/shell_services.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <cstring>
#include <memory>
#include <vector>

namespace qm {

namespace {

// Moves glyphs and contours through the clipboard as little-endian records: a font identification,
// a glyph selection by index, a glyph data record and a contour record. A copy builds each record
// in a memory stream and puts it while the clipboard is open. A paste takes the streams, closes
// the clipboard, checks versions and sizes, and then hands the result to one of the manager's
// actions. The font id in the identification steers a glyph paste: indexes mean something only
// within the font they came from, so another font is matched by glyph name.
constexpr uint32_t kFontIdentificationVersion = 7;
constexpr uint32_t kGlyphSelectionVersion = 7;
constexpr uint32_t kContourDataVersion = 8;
// Four bytes of version, four of font id, two of units per em and one variable flag: 4 + 4 + 2 + 1
// = 11.
constexpr int64_t kFontIdentificationSize = 11;
// Six 32-bit fields: the glyph count, the offset of the name list and the offsets of four
// sections, so the name list starts at 24.
constexpr int64_t kGlyphDataHeaderSize = 24;
// The smallest element body: a type byte, a path's curve kind, closed flag and point count.
constexpr int64_t kSmallestElementSize = 8;

void ShowInvalidData() {
    ShowMessageDialog(kClipboardInvalidData, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
}

void ShowUnsupportedVersion() {
    ShowMessageDialog(kClipboardUnsupportedVersion, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK},
                      0);
}

// Little-endian reads at an offset of a record in memory, each checked against the record's size.
class TRecordReader {
public:
    // Borrows the stream's memory and notes its size once, so the stream must outlive the reader
    // and must not be written to or resized while the reader is in use. The cast is there because
    // Size() cannot be called on a const stream.
    explicit TRecordReader(const TMemoryStream& aStream)
        : fData(aStream.Memory()), fSize(static_cast<int64_t>(const_cast<TMemoryStream&>(aStream).Size())) {}
    int64_t Size() const { return fSize; }
    // Returns false and leaves aValue as it was when the four bytes do not all lie inside the
    // record. Offsets are 64-bit, so adding 4 to an offset taken from a 32-bit field cannot wrap
    // round past the check.
    bool U32(int64_t aOffset, uint32_t& aValue) const {
        if (aOffset < 0 || aOffset + 4 > fSize) {
            return false;
        }
        // Each byte is widened to unsigned 32 bits before the shift; a plain byte would become a
        // signed int, and shifting it by 24 could reach the sign bit. The bytes 10 27 00 00 (hex)
        // give 0x2710, which is 10000.
        aValue = uint32_t{fData[aOffset]} | uint32_t{fData[aOffset + 1]} << 8 |
                 uint32_t{fData[aOffset + 2]} << 16 | uint32_t{fData[aOffset + 3]} << 24;
        return true;
    }
    bool U16(int64_t aOffset, uint16_t& aValue) const {
        if (aOffset < 0 || aOffset + 2 > fSize) {
            return false;
        }
        aValue = static_cast<uint16_t>(fData[aOffset] | fData[aOffset + 1] << 8);
        return true;
    }
    bool U8(int64_t aOffset, uint8_t& aValue) const {
        if (aOffset < 0 || aOffset + 1 > fSize) {
            return false;
        }
        aValue = fData[aOffset];
        return true;
    }
    // A 32-bit count of UTF-16 code units and the units; the offset moves past it.
    bool String(int64_t& aOffset, std::u16string& aValue) const {
        // The length is tested before the resize, so a huge count cannot cause a huge allocation.
        // Doubling is done in 64 bits, where the largest 32-bit count still fits. On failure
        // neither the offset nor the string changes. A one-letter string at offset 24 takes 4 + 2
        // bytes and leaves the offset at 30.
        uint32_t count = 0;
        if (!U32(aOffset, count) || static_cast<int64_t>(count) * 2 > fSize - aOffset - 4) {
            return false;
        }
        aValue.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            aValue[i] = static_cast<char16_t>(fData[aOffset + 4 + 2 * i] | fData[aOffset + 5 + 2 * i] << 8);
        }
        aOffset += 4 + 2 * static_cast<int64_t>(count);
        return true;
    }

private:
    const uint8_t* fData;
    int64_t fSize;
};

void WriteU32(TStream& aStream, uint32_t aValue) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(aValue), static_cast<uint8_t>(aValue >> 8),
                              static_cast<uint8_t>(aValue >> 16), static_cast<uint8_t>(aValue >> 24)};
    aStream.Write(bytes, 4);
}

// Writes what TRecordReader::String reads back: a count of UTF-16 units, not bytes, then each unit
// low byte first. An empty string is just the zero count.
void WriteString(TStream& aStream, const std::u16string& aText) {
    WriteU32(aStream, static_cast<uint32_t>(aText.size()));
    std::vector<uint8_t> bytes(aText.size() * 2);
    for (size_t i = 0; i < aText.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(aText[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(aText[i] >> 8);
    }
    if (!bytes.empty()) {
        aStream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
}

// True when at least one element is a path. A layer that is null, has no outline or holds only
// elements of other kinds gives false, so callers may pass the result of SelectedGlyphLayer()
// unchecked.
bool HasContours(TBaseGlyphLayer* aLayer) {
    if (aLayer == nullptr || aLayer->Outline() == nullptr) {
        return false;
    }
    const TOutlineElements& elements = aLayer->Outline()->Elements();
    for (int32_t i = 0; i < elements.Count(); ++i) {
        if (elements[i]->AsPath() != nullptr) {
            return true;
        }
    }
    return false;
}

} // namespace

// Checks only that the record is long enough; judging the version is left to the caller, which
// compares its low 16 bits. Once the size test passes the four reads cannot fail, so a false
// result leaves aIdentification untouched. Bytes after the eleventh are ignored.
bool ReadFontIdentification(const TMemoryStream& aStream, TClipboardFontIdentification& aIdentification) {
    const TRecordReader reader(aStream);
    uint8_t variable = 0;
    if (reader.Size() < kFontIdentificationSize || !reader.U32(0, aIdentification.Version) ||
        !reader.U32(4, aIdentification.FontId) || !reader.U16(8, aIdentification.UnitsPerEm) ||
        !reader.U8(10, variable)) {
        return false;
    }
    aIdentification.Variable = variable != 0;
    return true;
}

// Walks the whole frame of a glyph data record, not just the names, so a true result also tells
// the caller that the section tables fit and that their offsets point inside the record. The glyph
// data behind those offsets is not parsed here.
bool ReadGlyphDataNames(const TMemoryStream& aStream, std::vector<std::u16string>& aNames) {
    const TRecordReader reader(aStream);
    uint32_t header[6] = {};
    for (int32_t i = 0; i < 6; ++i) {
        if (!reader.U32(4 * i, header[i])) {
            return false;
        }
    }
    // Bounding the count by the record's size keeps the loops and the reserve below in proportion
    // to the data. A 64-byte record leaves 40 bytes after the header and so allows at most 10
    // glyphs.
    const uint32_t count = header[0];
    // The name list and each section's table hold count entries of at least four bytes each.
    if (static_cast<int64_t>(count) > (reader.Size() - kGlyphDataHeaderSize) / 4) {
        return false;
    }
    // Header fields 2 to 5 hold the section offsets. Each section starts with its own copy of the
    // count, which must agree with the header, followed by one offset per glyph measured from the
    // start of the record.
    for (int32_t section = 2; section < 6; ++section) {
        uint32_t tableCount = 0;
        if (!reader.U32(header[section], tableCount) || tableCount != count ||
            static_cast<int64_t>(header[section]) + 4 + 4 * static_cast<int64_t>(count) > reader.Size()) {
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t offset = 0;
            if (!reader.U32(header[section] + 4 + 4 * static_cast<int64_t>(i), offset) ||
                offset >= reader.Size()) {
                return false;
            }
        }
    }
    int64_t offset = header[1];
    uint32_t names = 0;
    if (!reader.U32(offset, names) || names != count) {
        return false;
    }
    offset += 4;
    // Names are gathered in a local list and moved out at the end, so aNames keeps its old
    // contents if a later name turns out to be cut short.
    std::vector<std::u16string> read;
    read.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::u16string name;
        if (!reader.String(offset, name)) {
            return false;
        }
        read.push_back(std::move(name));
    }
    aNames = std::move(read);
    return true;
}

// ---- records

TGlyphLayerMaster* TTrueTypeFontManager::SelectedGlyphLayer() const {
    TGlyphContainer* glyph = SingleSelectedGlyph();
    return glyph != nullptr ? SelectedLayerOf(glyph) : nullptr;
}

// Returns null unless exactly one glyph is selected, and also when the selected index no longer
// falls inside the font. Callers use null to mean that there is no single glyph to work on.
TGlyphContainer* TTrueTypeFontManager::SingleSelectedGlyph() const {
    if (fSelectedGlyphList->Count() != 1) {
        return nullptr;
    }
    const int32_t index = fSelectedGlyphList->Items(0);
    return index >= 0 && index < fFontContainer->Count() ? fFontContainer->Items(index) : nullptr;
}

// The byte layout must stay in step with ReadFontIdentification and kFontIdentificationSize. Units
// per em are stored in 16 bits, low byte first.
void TTrueTypeFontManager::SaveFontIdentificationToStream(TStream& aStream) const {
    WriteU32(aStream, kFontIdentificationVersion);
    WriteU32(aStream, fFontContainer->FontId());
    const uint16_t unitsPerEm = static_cast<uint16_t>(fFontContainer->GlobalMetrics()->fUnitsPerEm);
    const uint8_t rest[3] = {static_cast<uint8_t>(unitsPerEm), static_cast<uint8_t>(unitsPerEm >> 8),
                             static_cast<uint8_t>(fFontContainer->IsVariable() ? 1 : 0)};
    aStream.Write(rest, 3);
}

void TTrueTypeFontManager::SaveGlyphSelectionToStream(TStream& aStream) const {
    WriteU32(aStream, kGlyphSelectionVersion);
    fSelectedGlyphList->SaveToStream(aStream);
}

// Leaves aList empty on any failure and shows the message itself, so callers just return on false.
// The list is read into a local one and assigned after all its indexes have been checked against
// this font, so no caller sees a partly valid selection.
bool TTrueTypeFontManager::LoadGlyphSelectionFromStream(TMemoryStream& aStream,
                                                        TSelectedGlyphList& aList) const {
    aList.Clear();
    const TRecordReader reader(aStream);
    uint32_t version = 0;
    if (!reader.U32(0, version) || (version & 0xFFFF) != kGlyphSelectionVersion) {
        ShowUnsupportedVersion();
        return false;
    }
    // The reader works on the memory and does not move the stream, so the position has to be set
    // past the version by hand before the list is loaded.
    aStream.SetPosition(4);
    TSelectedGlyphList read;
    try {
        read.LoadFromStream(aStream);
    } catch (const Exception&) {
        ShowInvalidData();
        return false;
    }
    for (int32_t i = 0; i < read.Count(); ++i) {
        if (read.Items(i) < 0 || read.Items(i) >= fFontContainer->Count()) {
            ShowInvalidData();
            return false;
        }
    }
    aList.Assign(read);
    return true;
}

// Writes the record in one pass with gaps that are filled in afterwards, since the offsets are
// known only once the data is out. They count from the position at entry, not from the start of
// the stream. With two glyphs named A and B, the name list takes 4 + 2 * 6 = 16 bytes after the
// 24-byte header, so the first section starts at 40, and its 12-byte table puts the first glyph's
// data at 52.
void TTrueTypeFontManager::SaveGlyphDataRecordToStream(TStream& aStream) {
    const int64_t start = aStream.Position();
    const TIntegerList& selection = fSelectedGlyphList->IntegerList();
    const int32_t count = selection.Count();
    // Reserves the header with zeros; the real values are written over it at the end.
    for (int32_t i = 0; i < 6; ++i) {
        WriteU32(aStream, 0);
    }
    WriteU32(aStream, static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        WriteString(aStream, fFontContainer->Items(selection.Items(i))->Name());
    }
    uint32_t sectionOffsets[4] = {};
    TGlyphAnchors* anchors =
        fFontContainer->FeatureSet() != nullptr ? fFontContainer->FeatureSet()->Anchors() : nullptr;
    for (int32_t section = 0; section < 4; ++section) {
        const int64_t table = aStream.Position();
        sectionOffsets[section] = static_cast<uint32_t>(table - start);
        // Skips room for the count and one offset per glyph, so that glyph data can be written
        // before its table.
        aStream.SetPosition(table + 4 * (int64_t{count} + 1));
        std::vector<uint32_t> offsets;
        for (int32_t i = 0; i < count; ++i) {
            offsets.push_back(static_cast<uint32_t>(aStream.Position() - start));
            TGlyphContainer* glyph = fFontContainer->Items(selection.Items(i));
            switch (section) {
            case 0:
                glyph->SaveGlyphDataToStream(aStream);
                break;
            case 1:
                glyph->SaveInstanceToUniversalStream(aStream, fSelectedLayerInstance->Layer());
                break;
            case 2:
                glyph->Layers()->SaveToUniversalStream(aStream);
                break;
            // Without an anchors object no data is written for the glyphs, but the table still is,
            // so the record has four sections in either case.
            default:
                if (anchors != nullptr) {
                    anchors->SaveToUniversalStream(aStream, glyph);
                }
                break;
            }
        }
        const int64_t end = aStream.Position();
        aStream.SetPosition(table);
        WriteU32(aStream, static_cast<uint32_t>(count));
        for (uint32_t offset : offsets) {
            WriteU32(aStream, offset);
        }
        // Goes back behind the glyph data; otherwise the next section would be written over the
        // data just saved.
        aStream.SetPosition(end);
    }
    const int64_t end = aStream.Position();
    aStream.SetPosition(start);
    WriteU32(aStream, static_cast<uint32_t>(count));
    WriteU32(aStream, static_cast<uint32_t>(kGlyphDataHeaderSize));
    for (uint32_t offset : sectionOffsets) {
        WriteU32(aStream, offset);
    }
    // Leaves the stream at the end of the record, so that anything the caller writes next follows
    // it.
    aStream.SetPosition(end);
}

// Writes all elements of the layer, whatever is selected. The layer must have an outline;
// CopyGlyphsToClipboard makes sure of that through HasContours.
void TTrueTypeFontManager::SaveGlyphContoursToStream(TStream& aStream, TBaseGlyphLayer* aLayer) {
    const TOutlineElements& elements = aLayer->Outline()->Elements();
    TExceptionHandler::StoreInfo(u"TTrueTypeFontManager.SaveGlyphContoursToStream",
                                 Format(u"%d", {elements.Count()}));
    WriteU32(aStream, kContourDataVersion);
    WriteU32(aStream, static_cast<uint32_t>(elements.Count()));
    for (int32_t i = 0; i < elements.Count(); ++i) {
        elements.SaveElementToStreamUniversal(aStream, i);
    }
}

void TTrueTypeFontManager::SaveSelectedContoursToStream(TStream& aStream, TBaseGlyphLayer* aLayer) {
    const TOutlineElements& elements = aLayer->Outline()->Elements();
    // Sorts a copy, so the layer's own selection keeps its order while the contours are written in
    // outline order.
    TElementSelection selection;
    selection.Assign(*aLayer->Selection()->ElementSelection());
    selection.SortByIndex();
    std::vector<int32_t> indexes;
    for (int32_t i = 0; i < selection.Count(); ++i) {
        // Indexes outside the outline are dropped before the count is written, so the count
        // matches the elements that follow. In an outline of four elements, a selection of 1 and 5
        // writes a count of 1 and element 1.
        if (selection.Items(i) >= 0 && selection.Items(i) < elements.Count()) {
            indexes.push_back(selection.Items(i));
        }
    }
    TExceptionHandler::StoreInfo(u"TTrueTypeFontManager.SaveSelectedContoursToStream",
                                 Format(u"%d", {static_cast<int32_t>(indexes.size())}));
    WriteU32(aStream, kContourDataVersion);
    WriteU32(aStream, static_cast<uint32_t>(indexes.size()));
    for (int32_t index : indexes) {
        elements.SaveElementToStreamUniversal(aStream, index);
    }
}

// Reports the state and leaves messages to the caller. Failed header reads leave zeros behind, so
// an empty stream comes out as an unsupported version, while one holding the right version but
// fewer than 8 bytes comes out as invalid.
TClipboardRecordState TTrueTypeFontManager::ReadContourDataRecord(TMemoryStream& aStream,
                                                                  TOutlineElements& aElements) const {
    const TRecordReader reader(aStream);
    uint32_t version = 0;
    uint32_t count = 0;
    reader.U32(0, version);
    reader.U32(4, count);
    TExceptionHandler::StoreInfo(u"TTrueTypeFontManager.LoadSelectedContoursFromStream Main",
                                 Format(u"Stream size: %d NumberOfContours: %d",
                                        {static_cast<int64_t>(reader.Size()), static_cast<int64_t>(count)}));
    if ((version & 0xFFFF) != kContourDataVersion) {
        return TClipboardRecordState::crsUnsupportedVersion;
    }
    // Limits the count by what the bytes could hold at best: a 40-byte record has 32 bytes of
    // elements and so at most 4. Elements may be longer than that, so running out of data is still
    // caught while loading.
    if (reader.Size() < 8 || static_cast<int64_t>(count) > (reader.Size() - 8) / kSmallestElementSize) {
        return TClipboardRecordState::crsInvalid;
    }
    aStream.SetPosition(8);
    try {
        for (uint32_t i = 0; i < count; ++i) {
            TExceptionHandler::StoreInfo(u"TTrueTypeFontManager.LoadSelectedContoursFromStream Element",
                                         Format(u"%d", {static_cast<int64_t>(i)}));
            aElements.LoadElementFromStreamUniversal(aStream);
        }
    } catch (const Exception&) {
        // Drops the elements loaded before the failure, so the caller never gets part of a record.
        aElements.Clear();
        return TClipboardRecordState::crsInvalid;
    }
    return TClipboardRecordState::crsValid;
}

// Loads into a temporary glyph first, so a bad record never reaches the font's own outlines. That
// glyph owns the elements and is destroyed on return, so the pointer given to the action is good
// only for the duration of the call.
bool TTrueTypeFontManager::LoadSelectedContoursFromStream(TMemoryStream& aStream, TSelectionTarget aTarget) {
    std::unique_ptr<TGlyphContainer> temp = fFontContainer->CreateTempGlyph();
    TGlyphLayerMaster* layer = temp->Layers()->AddMaster(fFontContainer->FontMasters()->DefaultMaster());
    TOutlineElements& elements = layer->Outline()->Elements();
    switch (ReadContourDataRecord(aStream, elements)) {
    case TClipboardRecordState::crsUnsupportedVersion:
        ShowUnsupportedVersion();
        return false;
    case TClipboardRecordState::crsInvalid:
        ShowInvalidData();
        return false;
    case TClipboardRecordState::crsValid:
        break;
    }
    return ActionOutlineAddElements(u"Paste Glyph Contours", &elements, false, aTarget);
}

// ---- operations

void TTrueTypeFontManager::PutVectorRenderings(TGlyphLayerNew& aLayer, bool aWholeLayer) {
    const TVectorImageSpace space = TVectorImageSpace::FromSettings(AppSettings());
    TMemoryStream eps;
    TMemoryStream svg;
    if (!SaveOutlineAsEPSAndSVGToStreams(eps, svg, aLayer, aWholeLayer, space)) {
        return;
    }
    for (std::u16string_view format : kClipEpsFormats) {
        PutClipboardStream(eps, format);
    }
    for (std::u16string_view format : kClipSvgFormats) {
        PutClipboardStream(svg, format);
    }
}

// Names are made unique for the time of the copy, because a paste into another font finds glyphs
// by name and two equal names could not be told apart. The font's own names are saved beforehand
// and loaded back afterwards.
void TTrueTypeFontManager::CopySelectedGlyphs() {
    TMemoryStream names;
    fFontContainer->SaveGlyphNamesToStream(names);
    fFontContainer->BeginUpdate();
    try {
        fFontContainer->ForceBasicUniqueGlyphNames();
    } catch (...) {
        fFontContainer->EndUpdate(false);
        throw;
    }
    fFontContainer->EndUpdate(false);
    // The names come back also when the copy fails.
    const auto restoreNames = [&] {
        names.SetPosition(0);
        fFontContainer->BeginUpdate();
        try {
            fFontContainer->LoadGlyphNamesFromStream(names);
        } catch (...) {
            fFontContainer->EndUpdate(false);
            throw;
        }
        fFontContainer->EndUpdate(false);
    };
    try {
        CopyGlyphsToClipboard();
    } catch (...) {
        restoreNames();
        throw;
    }
    restoreNames();
}

void TTrueTypeFontManager::CopyGlyphsToClipboard() {
    // Null unless exactly one glyph is selected, so contours and pictures are added for a single
    // glyph only.
    TGlyphLayerMaster* layer = SelectedGlyphLayer();
    OpenClipboardWithRetry();
    try {
        TMemoryStream stream;
        SaveFontIdentificationToStream(stream);
        PutClipboardStream(stream, kClipFontIdentification);
        std::u16string text;
        for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
            text += fFontContainer->Items(fSelectedGlyphList->Items(i))->Name() + u"\r\n";
        }
        SetClipboardText(text);
        stream.Clear();
        SaveGlyphSelectionToStream(stream);
        PutClipboardStream(stream, kClipSelection);
        stream.Clear();
        SaveGlyphDataRecordToStream(stream);
        PutClipboardStream(stream, kClipGlyphData);
        // Set once the glyph data is on the clipboard. PasteSelectedGlyphs needs this flag as well
        // as an equal font id before it treats the source as the same font.
        fValidInternalCopyState = true;
        if (HasContours(layer)) {
            stream.Clear();
            SaveGlyphContoursToStream(stream, layer);
            PutClipboardStream(stream, kClipContourData);
            PutVectorRenderings(*layer, true);
        }
    } catch (...) {
        CloseClipboardQuietly();
        throw;
    }
    CloseClipboardQuietly();
}

void TTrueTypeFontManager::PasteSelectedGlyphs(bool aPasteSpecial) {
    TMemoryStream identification;
    TMemoryStream glyphData;
    OpenClipboardWithRetry();
    try {
        GetClipboardStream(identification, kClipFontIdentification);
        GetClipboardStream(glyphData, kClipGlyphData);
    } catch (...) {
        CloseClipboardQuietly();
        throw;
    }
    // Closed before any message or dialog appears, since other programs cannot use the clipboard
    // while it is held open.
    CloseClipboardQuietly();
    if (identification.Size() == 0) {
        ShowInvalidData();
        return;
    }
    TClipboardFontIdentification source;
    if (!ReadFontIdentification(identification, source)) {
        ShowInvalidData();
        return;
    }
    if ((source.Version & 0xFFFF) != kFontIdentificationVersion) {
        ShowUnsupportedVersion();
        return;
    }
    std::vector<std::u16string> names;
    if (glyphData.Size() == 0 || !ReadGlyphDataNames(glyphData, names)) {
        ShowInvalidData();
        return;
    }
    TPasteRequest request;
    request.SameFont = source.FontId == fFontContainer->FontId() && fValidInternalCopyState;
    // Fits the source's units to this font's: from 1000 units per em into 2048 the factor is
    // 2.048. Source values below 16, zero among them, give 1.0, which also keeps the division away
    // from zero.
    request.Scale =
        source.UnitsPerEm < 16
            ? 1.0
            : static_cast<double>(fFontContainer->GlobalMetrics()->fUnitsPerEm) / source.UnitsPerEm;
    request.SourceVariable = source.Variable;
    const bool variable = source.Variable || fFontContainer->IsVariable();
    request.GlyphOptions = TGlyphPropertyFlags::FromMask(variable ? 0xFB1 : 0xFB2);
    request.MetricsOptions = TMetricsPropertyFlags::FromMask(45);
    if (aPasteSpecial) {
        request.Caption = u"Paste Special";
        // An assigned handler takes the place of the dialog and receives the request itself; false
        // from it ends the paste. Without a handler, the dialog's choices are copied into the
        // request.
        if (fOnPasteSpecial) {
            if (!fOnPasteSpecial(request)) {
                return;
            }
        } else {
            TPasteSpecialRequest dialog;
            dialog.Settings = &MutableAppSettings();
            dialog.IsVariable = request.SourceVariable;
            if (ShowDialogRequest(dialog) != mrOk) {
                return;
            }
            request.Destination = dialog.Destination;
            request.GlyphOptions = dialog.GlyphOptions;
            request.MetricsOptions = dialog.MetricsOptions;
            request.CharacterOption = dialog.CharacterOption;
        }
    }
    // The names were checked straight from memory, so the stream is put back to its start before
    // the action reads the whole record.
    glyphData.SetPosition(0);
    ActionFontGlyphsFromStream(request.Caption, &glyphData, request.SameFont, request.Scale,
                               request.Destination, request.GlyphOptions, request.MetricsOptions,
                               request.CharacterOption);
}

void TTrueTypeFontManager::CutSelectedGlyphs() {
    if (fSelectedGlyphList->Count() == 0 || CheckGlyphsUsedAsColorMembers(*fSelectedGlyphList)) {
        return;
    }
    // Copying comes first: if it throws, the delete below is not reached and the glyphs stay in
    // the font.
    CopySelectedGlyphs();
    PerformActionByType(TActionType::atFontDeleteGlyphs, TSelectionTarget::stFont, u"Cut Glyphs");
}

void TTrueTypeFontManager::PasteSelectedGlyphsToGlyph(bool aAsColorMembers) {
    TMemoryStream identification;
    TMemoryStream selection;
    TMemoryStream glyphData;
    OpenClipboardWithRetry();
    try {
        GetClipboardStream(identification, kClipFontIdentification);
        GetClipboardStream(selection, kClipSelection);
        GetClipboardStream(glyphData, kClipGlyphData);
    } catch (...) {
        CloseClipboardQuietly();
        throw;
    }
    CloseClipboardQuietly();
    TClipboardFontIdentification source;
    if (!ReadFontIdentification(identification, source) ||
        (source.Version & 0xFFFF) != kFontIdentificationVersion) {
        ShowUnsupportedVersion();
        return;
    }
    TSelectedGlyphList members;
    // Within the same font the copied indexes are used directly and must all be in range. For
    // another font each name is looked up here instead, and names this font lacks are skipped
    // without a message.
    if (source.FontId == fFontContainer->FontId()) {
        if (!LoadGlyphSelectionFromStream(selection, members)) {
            return;
        }
    } else {
        std::vector<std::u16string> names;
        if (!ReadGlyphDataNames(glyphData, names)) {
            ShowInvalidData();
            return;
        }
        for (const std::u16string& name : names) {
            TGlyphContainer* glyph = nullptr;
            if (fFontContainer->GlyphByName(name, glyph) && glyph != nullptr) {
                members.fIntegerList.Add(glyph->GlyphIndex());
            }
        }
    }
    // Reached with an empty list when none of the names exist in this font, for instance; there is
    // nothing to add, so no action is started.
    if (members.Count() == 0) {
        return;
    }
    TGlyphContainer* target = SingleSelectedGlyph();
    if (aAsColorMembers && target != nullptr) {
        // The group's caption gets the "Glyph %s - " prefix there.
        AddColorGlyphMembers(target->GlyphIndex(), members, u"Paste Color Glyph Members");
    } else {
        ActionOutlineAddGlyphMembers(&members, u"Paste Glyph Members");
    }
}

void TTrueTypeFontManager::CopySelectedContours() {
    TGlyphContainer* glyph = SingleSelectedGlyph();
    if (glyph == nullptr) {
        return;
    }
    // The instance is held here until the function ends because the layer is reached through it,
    // and both the contour record and the renderings read that layer.
    const std::unique_ptr<TLayerInstance> instance =
        glyph->Layers()->InstanceNeededEx(fSelectedLayerInstance->Layer());
    TGlyphLayerNew* layer = instance->Layer();
    OpenClipboardWithRetry();
    try {
        SetClipboardText(u"Font Data");
        TMemoryStream stream;
        SaveFontIdentificationToStream(stream);
        PutClipboardStream(stream, kClipFontIdentification);
        stream.Clear();
        // The record holds just the selected contours, and the false passed to PutVectorRenderings
        // below asks for the same limit in the pictures.
        SaveSelectedContoursToStream(stream, layer);
        PutClipboardStream(stream, kClipContourData);
        PutVectorRenderings(*layer, false);
    } catch (...) {
        CloseClipboardQuietly();
        throw;
    }
    CloseClipboardQuietly();
}

void TTrueTypeFontManager::CutSelectedContours() {
    CopySelectedContours();
    PerformActionByType(TActionType::atOutlineDeleteElements, TSelectionTarget::stActiveLayer,
                        u"Cut Contours");
}

void TTrueTypeFontManager::PasteSelectedContours() {
    PasteSelectedContoursToGlyphLayer(TSelectionTarget::stGlyphs);
}

// Returns true only if the record was valid and the action reported success; for a bad record the
// message has already been shown.
bool TTrueTypeFontManager::PasteSelectedContoursToGlyphLayer(TSelectionTarget aTarget) {
    TMemoryStream stream;
    OpenClipboardWithRetry();
    try {
        GetClipboardStream(stream, kClipContourData);
    } catch (...) {
        CloseClipboardQuietly();
        throw;
    }
    CloseClipboardQuietly();
    stream.SetPosition(0);
    return LoadSelectedContoursFromStream(stream, aTarget);
}

void TTrueTypeFontManager::CopyGlyphAsColor(int32_t aGlyphIndex) {
    if (aGlyphIndex < 0 || aGlyphIndex >= fFontContainer->Count()) {
        return;
    }
    TGlyphContainer* glyph = fFontContainer->Items(aGlyphIndex);
    OpenClipboardWithRetry();
    try {
        TMemoryStream stream;
        TMemoryStream& document = glyph->SVGDocument();
        // A glyph with an empty SVG document puts nothing on the clipboard, though it is still
        // opened and closed.
        if (document.Size() > 0) {
            stream.Write(document.Memory(), document.Size());
            for (std::u16string_view format : kClipSvgFormats) {
                PutClipboardStream(stream, format);
            }
        }
    } catch (...) {
        CloseClipboardQuietly();
        throw;
    }
    CloseClipboardQuietly();
}

} // namespace qm
