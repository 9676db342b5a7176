/*
 * Reads a CFF font set into memory and writes a single font back as a CFF table. Loading walks the
 * header and the leading INDEXes in file order, then hands the first Top DICT to a font entry,
 * which fills itself through a temporary TCFFTopDICT. Saving takes two passes: PrepareForSave
 * turns the entry's structures into memory streams and registers strings during a dry run of the
 * Top DICT; the second pass writes the Top DICT at its real position and fixes the offsets.
 * SaveToStream of the entry then copies the streams to those offsets. The String INDEX is shared
 * by both passes, so all strings must be registered before it is written.
 */
#include "sfnt/cff/cff_font.h"

#include "fontdata/records/font_vocabulary.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/bounded_streams.h"
#include "sfnt/cff/type2_charstrings.h"
#include "variation/layer_instances.h"

#include <string_view>
#include <unordered_set>

namespace qm {

// ---------------------------------------------------------------------------------------------------
// TDevNullStream

int64_t TDevNullStream::Read(void* /*buffer*/, int64_t /*count*/) {
    return 0;
}

int64_t TDevNullStream::Write(const void* /*buffer*/, int64_t count) {
    fCount += count;
    return count;
}

// Ignores its arguments: position and end are both the number of bytes written so far, so code
// that measures a length by position works on a dry run.
int64_t TDevNullStream::Seek(int64_t /*offset*/, TSeekOrigin /*origin*/) {
    return fCount;
}

// ---------------------------------------------------------------------------------------------------
// TCFFFontEntry

TCFFFontEntry::TCFFFontEntry(TCFFFont* aParent) : TCFFObject(aParent, this) {
    InitIdentityMatrix(Matrix2);
    fCharSet = std::make_unique<TCFFCharset>(aParent, this);
    fCharStrings = std::make_unique<TCFFCharStrings>(aParent, this);
    fSubr = std::make_unique<TCFFSubroutines>(aParent, this);
    fEncoding = std::make_unique<TCFFEncoding>(aParent, this);
    fFDSelect = std::make_unique<TCFFFDSelect>(aParent, this);
    fFDArray = std::make_unique<TCFFFDArray>(aParent, this);
}

TCFFFontEntry::~TCFFFontEntry() = default;

// Counts charstrings, whereas KeepDictValuesOf and MakeIdentityCIDKeyed take their glyph count
// from the charset's names.
int32_t TCFFFontEntry::GlyphCount() const {
    return fCharStrings->Count();
}

void TCFFFontEntry::LoadFromStream(TStream& aFontStream, TStream& aDictStream) {
    // The dictionary object lives only for this call; it is given this entry, so whatever must
    // outlast the read has to be stored there.
    TCFFTopDICT dict(fParent, this);
    dict.LoadFromStream(aFontStream, aDictStream);
}

void TCFFFontEntry::GetGlyphOutline(int32_t aIndex, const TTableCmap* aCMAPTable, TBaseGlyphLayer* aLayer) {
    fCharStrings->DrawGlyph(aIndex, aCMAPTable, aLayer);
}

// aIndex is a glyph index, not a Font DICT number; GetCIDFontDict translates it through FDSelect.
TCFFSubroutines* TCFFFontEntry::GetCIDSubroutines(int32_t aIndex) const {
    return GetCIDFontDict(aIndex)->fSubr.get();
}

TCFFFontEntry* TCFFFontEntry::GetCIDFontDict(int32_t aIndex) const {
    const int32_t fd = fFDSelect->GetItem(aIndex);
    // With two Font DICTs only 0 and 1 pass. The check is made at use because FDSelect and FDArray
    // are separate lists that can be refilled independently.
    if (fd < 0 || fd >= fFDArray->Count()) {
        RaiseFontExceptionFmt(u"CFF FDSelect names Font DICT %d of %d", {fd, fFDArray->Count()});
    }
    return fFDArray->GetItem(fd);
}

// This entry's charset must be filled first, since its count decides how many CIDs and FDSelect
// entries are taken. Glyph i here must be glyph i of aRead, because the lists are copied by
// position.
void TCFFFontEntry::KeepDictValuesOf(const TCFFFontEntry& aRead) {
    // Strings travel as text rather than as SIDs, so the values stay valid when the String INDEX
    // is built anew.
    fTopDictValues = aRead.fTopDictValues;
    fPrivateDictValues = aRead.fPrivateDictValues;
    fDefaultWidthX = aRead.fDefaultWidthX;
    fNominalWidthX = aRead.fNominalWidthX;
    if (!aRead.fIsCID) {
        return;
    }
    const int32_t glyphs = fCharSet->Count();
    if (aRead.fFDArray->Count() == 0) {
        RaiseFontException(u"CFF CID-keyed font: the FDArray read holds no Font DICT");
    }
    // Surplus glyphs are accepted, missing ones are not: 100 glyphs to write from 250 read keep
    // the first 100 CIDs, while 100 from 80 raise. The test precedes the CID changes, but the DICT
    // values and widths above are already replaced when it raises.
    if (static_cast<int32_t>(aRead.fCharSet->fCIDs.size()) < glyphs ||
        aRead.fFDSelect->fEntries.Count() < glyphs) {
        RaiseFontExceptionFmt(
            u"CFF CID-keyed font: %d glyphs to write, but the charset and FDSelect read "
            u"give CIDs and Font DICTs for %d and %d",
            {glyphs, static_cast<int32_t>(aRead.fCharSet->fCIDs.size()), aRead.fFDSelect->fEntries.Count()});
    }
    fIsCID = true;
    fCharSet->fCIDs.assign(aRead.fCharSet->fCIDs.begin(), aRead.fCharSet->fCIDs.begin() + glyphs);
    fFDSelect->fEntries.Clear();
    fFDSelect->fEntries.SetCapacity(glyphs);
    for (int32_t i = 0; i < glyphs; ++i) {
        fFDSelect->fEntries.Add(aRead.fFDSelect->fEntries.Items(i));
    }
    fFDArray->Clear();
    // Copies every Font DICT, even one no remaining glyph uses, so the numbers in FDSelect hold
    // without renumbering.
    for (int32_t i = 0; i < aRead.fFDArray->Count(); ++i) {
        const TCFFFontEntry& readFD = *aRead.fFDArray->GetItem(i);
        auto fd = std::make_unique<TCFFFontEntry>(fParent);
        fd->fFontName = readFD.fFontName;
        // The same copy one level down; it ends at the early return unless the Font DICT's entry
        // is itself marked CID-keyed.
        fd->KeepDictValuesOf(readFD);
        fFDArray->fEntries.Add(std::move(fd));
    }
}

bool TCFFFontEntry::GlyphNamesFitStrings() const {
    // The Top DICT written from the entry's fields stores at most six strings of its own (version,
    // Notice, Copyright, FullName, FamilyName, Weight); one written as read may hold a few more.
    constexpr int32_t kTopDictStrings = 16;
    // SIDs are 16-bit, which leaves 65536 - 391 = 65145 custom strings. With 16 held back, 65129
    // distinct custom glyph names fit and the next one makes the answer false.
    constexpr int32_t kCustomStrings = 65536 - kCFFStandardStringCount;
    // A set, because a repeated name takes one string only. The views point into fGlyphNames,
    // which must not change while the set lives.
    std::unordered_set<std::u16string_view> custom;
    for (const std::u16string& name : fCharSet->fGlyphNames) {
        if (CFFStandardStringIndex(name) < 0) {
            custom.insert(name);
            if (static_cast<int32_t>(custom.size()) + kTopDictStrings > kCustomStrings) {
                return false;
            }
        }
    }
    return true;
}

// Makes each glyph's CID its own index and assigns all glyphs to one Font DICT, so glyph names
// need no SIDs. The charset must already hold its final number of glyphs.
void TCFFFontEntry::MakeIdentityCIDKeyed() {
    const int32_t glyphs = fCharSet->Count();
    fIsCID = true;
    fCharSet->fCIDs.resize(static_cast<size_t>(glyphs));
    for (int32_t i = 0; i < glyphs; ++i) {
        // The cast keeps the value up to glyph 65535.
        fCharSet->fCIDs[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    }
    fFDSelect->fEntries.Clear();
    fFDSelect->fEntries.SetCapacity(glyphs);
    for (int32_t i = 0; i < glyphs; ++i) {
        fFDSelect->fEntries.Add(0);
    }
    fFDArray->Clear();
    // The single Font DICT takes over the Private DICT values and widths, as a CID-keyed font is
    // written with Private DICTs per Font DICT and none of its own. The Top DICT values stay with
    // this entry.
    auto fd = std::make_unique<TCFFFontEntry>(fParent);
    fd->fFontName = fFontName;
    fd->fBlueScale = fBlueScale;
    fd->fBlueShift = fBlueShift;
    fd->fBlueFuzz = fBlueFuzz;
    fd->fExpansionFactor = fExpansionFactor;
    fd->fForceBold = fForceBold;
    fd->fDefaultWidthX = fDefaultWidthX;
    fd->fNominalWidthX = fNominalWidthX;
    fd->fPrivateDictValues = fPrivateDictValues;
    fFDArray->fEntries.Add(std::move(fd));
}

void TCFFFontEntry::PrepareForSave() {
    if (!fSaveStreams) {
        fSaveStreams = std::make_unique<TCFFFontEntrySaveStreams>();
    }
    TCFFFontEntrySaveStreams& streams = *fSaveStreams;
    fCharSet->SaveToStream(streams.Charset);
    fCharStrings->SaveToStream(streams.CharStrings);
    fSubr->SaveToStream(streams.Subroutines);
    if (WritesCIDKeyed()) {
        PrepareCIDStreams();
    }
    TDevNullStream dryRun;
    // The bytes are only counted, but writing them registers the Top DICT's strings, which must
    // happen before PrepareGlobalStreams saves the String INDEX. The offsets computed from 0 are
    // provisional; SaveDictToStream replaces them in the second pass.
    SaveDictToStream(dryRun, 0);
    if (!WritesCIDKeyed()) {
        SavePrivateDict(streams.PrivateDict);
    }
    for (TMemoryStream* s : {&streams.Charset, &streams.CharStrings, &streams.Encoding, &streams.Subroutines,
                             &streams.PrivateDict, &streams.FDSelect, &streams.FDArray}) {
        s->SetPosition(0);
    }
}

void TCFFFontEntry::PrepareCIDStreams() {
    fFDSelect->SaveToStream(fSaveStreams->FDSelect);
    // The Private DICTs come before SaveFDArray, which reads their sizes from these streams.
    for (int32_t i = 0; i < fFDArray->Count(); ++i) {
        TCFFFontEntry* fd = fFDArray->GetItem(i);
        fd->fSaveStreams = std::make_unique<TCFFFontEntrySaveStreams>();
        fd->SavePrivateDict(fd->fSaveStreams->PrivateDict);
    }
    // Its length does not depend on the offsets (five bytes each), and its strings are registered.
    SaveFDArray(fSaveStreams->FDArray);
}

void TCFFFontEntry::SaveFDArray(TStream& aStream) {
    // A plain stream INDEX carries the Font DICTs, since TCFFFDArray::WriteItem raises.
    TCFFStreamIndex fontDicts(fParent, this);
    // Private DICTs lie back to back: from offset 1000 with sizes 40 and 30, the Font DICTs get
    // 1000 and 1040. The entry's SaveToStream must walk them in the same order.
    int64_t privateOffset = fOffsetFDPrivates;
    for (int32_t i = 0; i < fFDArray->Count(); ++i) {
        TCFFFontEntry* fd = fFDArray->GetItem(i);
        const int64_t size = fd->fSaveStreams->PrivateDict.Size();
        // The sum is 64-bit so that it can be compared before it is narrowed to the 32-bit DICT
        // operand.
        if (privateOffset + size > INT32_MAX) {
            RaiseFontException(u"CFF data too large");
        }
        TCFFTopDICT dict(fParent, fd, true);
        dict.WriteFontDict(*fontDicts.AddItem(), static_cast<int32_t>(size),
                           static_cast<int32_t>(privateOffset));
        privateOffset += size;
    }
    fontDicts.SaveToStream(aStream);
}

void TCFFFontEntry::SaveDictToStream(TStream& aStream, int32_t aAssumedOffset) {
    TCFFTopDICT dict(fParent, this);
    dict.WriteDict(aStream, aAssumedOffset);
    // The offsets outlive the temporary dictionary here, and the latest call wins; SaveToStream
    // relies on those of the second pass.
    fOffsetCharset = dict.vOffsetCharset;
    fOffsetCharStrings = dict.vOffsetCharStrings;
    fOffsetPrivate = dict.vOffsetPrivate;
    fOffsetFDSelect = dict.vOffsetFDSelect;
    fOffsetFDArray = dict.vOffsetFDArray;
    fOffsetFDPrivates = dict.vOffsetFDPrivates;
}

void TCFFFontEntry::SavePrivateDict(TStream& aStream) {
    TCFFPrivateDICT dict(fParent, this);
    dict.SaveToStream(aStream);
}

namespace {

// The structures of a written font lie at offsets fixed before the Top DICT's length was known: the
// bytes up to each are zeros, so nothing undefined is written.
void CopyAt(TStream& aStream, int64_t aOffset, TMemoryStream& aSource) {
    static const uint8_t kZeros[64] = {};
    while (aStream.Position() < aOffset) {
        // From position 100 to offset 230 this writes 64, 64 and 2 zeros.
        aStream.WriteBuffer(kZeros, std::min<int64_t>(64, aOffset - aStream.Position()));
    }
    aStream.SetPosition(aOffset);
    if (aSource.Size() > 0) {
        aStream.WriteBuffer(aSource.Memory(), aSource.Size());
    }
}

} // namespace

// Needs PrepareForSave and then the final SaveDictToStream. The structures go out in ascending
// offset order, as CopyAt fills the gap up to each one.
void TCFFFontEntry::SaveToStream(TStream& aStream) {
    CopyAt(aStream, fOffsetCharset, fSaveStreams->Charset);
    if (!WritesCIDKeyed()) {
        CopyAt(aStream, fOffsetCharStrings, fSaveStreams->CharStrings);
        CopyAt(aStream, fOffsetPrivate, fSaveStreams->PrivateDict);
        return;
    }
    CopyAt(aStream, fOffsetFDSelect, fSaveStreams->FDSelect);
    CopyAt(aStream, fOffsetCharStrings, fSaveStreams->CharStrings);
    TMemoryStream fdArray;
    // Serialized again because the prepared copy was made before fOffsetFDPrivates was final; only
    // the offset values differ, not the length.
    SaveFDArray(fdArray);
    CopyAt(aStream, fOffsetFDArray, fdArray);
    int64_t privateOffset = fOffsetFDPrivates;
    for (int32_t i = 0; i < fFDArray->Count(); ++i) {
        TMemoryStream& privateDict = fFDArray->GetItem(i)->fSaveStreams->PrivateDict;
        CopyAt(aStream, privateOffset, privateDict);
        privateOffset += privateDict.Size();
    }
}

// ---------------------------------------------------------------------------------------------------
// TCFFFont

TCFFFont::TCFFFont()
    : fNonStdStrings(std::make_unique<TCFFStringIndex>(this, nullptr)),
      fSubrsGlobal(std::make_unique<TCFFSubroutines>(this, nullptr)),
      fLayerInstance(std::make_unique<TBaseLayerInstance>()) {}

TCFFFont::~TCFFFont() = default;

TCFFFontEntry* TCFFFont::AddEntry() {
    auto entry = std::make_unique<TCFFFontEntry>(this);
    // The pointer is taken before the move; fFonts owns the entry.
    TCFFFontEntry* result = entry.get();
    fFonts.Add(std::move(entry));
    return result;
}

void TCFFFont::Clear() {
    fFonts.Clear();
}

int32_t TCFFFont::SetStringBySID(std::u16string_view aString, bool aSanitize) {
    const int32_t sid = CFFStandardStringIndex(aString);
    if (sid >= 0) {
        return sid;
    }
    // The first custom string gets SID 391, the third 393. The lookup among standard strings uses
    // the text as given, before any sanitizing.
    return kCFFStandardStringCount + fNonStdStrings->AddUnique(aString, aSanitize);
}

std::u16string TCFFFont::GetStringBySID(int32_t aSID) const {
    if (aSID < 0) {
        return {};
    }
    if (aSID < kCFFStandardStringCount) {
        return std::u16string(CFFStandardString(aSID));
    }
    // SID 391 maps to index 0; a SID past the last custom string gives an empty text.
    return fNonStdStrings->GetString(aSID - kCFFStandardStringCount);
}

void TCFFFont::LoadFromStream(TStream& aStream) {
    constexpr int32_t kHeaderSize = kCFFHeaderLayout.Size;
    if (aStream.Remaining() < kHeaderSize) {
        throw Exception(u"Invalid CFF header");
    }
    TCFFHeader header;
    kCFFHeaderLayout.Read(aStream, header);
    const int32_t hdrSize = header.hdrSize;
    if (header.major > 1 || hdrSize < kHeaderSize || header.offSize > 4) {
        throw Exception(u"Invalid CFF header");
    }
    if (aStream.Remaining() < hdrSize - kHeaderSize) {
        throw Exception(u"Invalid CFF header");
    }
    // Skips header bytes beyond the known fields, so a longer header still leads to the Name
    // INDEX.
    aStream.SetPosition(aStream.Position() + hdrSize - kHeaderSize);
    TCFFStringIndex names(this, nullptr);
    names.InitForLoading();
    names.LoadFromStream(aStream);
    TCFFTopDictIndex topDicts(this, nullptr);
    topDicts.LoadFromStream(aStream);
    fNonStdStrings->InitForLoading();
    // The INDEXes follow one another without offsets, so each read must end where the next begins.
    // Strings have to be loaded before the Top DICT is interpreted below, which turns SIDs into
    // text.
    fNonStdStrings->LoadFromStream(aStream);
    fSubrsGlobal->LoadFromStream(aStream);
    if (names.Count() != topDicts.Count()) {
        throw Exception(u"Invalid CFF data, name index count does not match top dictionary count");
    }
    // Only the first font of a set is loaded; an empty set leaves the font list as it was and
    // raises nothing.
    if (names.Count() > 0) {
        TCFFFontEntry* entry = AddEntry();
        entry->fFontName = names.GetString(0);
        TMemoryStream* dict = topDicts.GetItem(0);
        dict->SetPosition(0);
        entry->LoadFromStream(aStream, *dict);
    }
    if (Count() > 0) {
        // Must wait for the Top DICT, which supplies the charstring type: Type 1 gives bias 0,
        // Type 2 a bias that depends on the count.
        fSubrsGlobal->CalculateBias(GetItem(0)->fCharStringType);
    }
}

void TCFFFont::PrepareGlobalStreams() {
    fNonStdStrings->SaveToStream(fSaveStreams->Strings);
    // Empties the subroutines held in memory too, so saving drops any that were loaded and an
    // empty INDEX is written.
    fSubrsGlobal->Clear();
    fSubrsGlobal->SaveToStream(fSaveStreams->GlobalSubroutines);
    fSaveStreams->Strings.SetPosition(0);
    fSaveStreams->GlobalSubroutines.SetPosition(0);
}

void TCFFFont::SaveToStream(TStream& aStream) {
    if (Count() != 1) {
        throw Exception(u"OpenType fonts with CFF based outlines require exactly one font!");
    }
    // Frees the font's save streams on every way out, including an exception; the entry keeps its
    // own.
    struct TSaveStreamsScope {
        TCFFFont* Font;
        ~TSaveStreamsScope() { Font->fSaveStreams.reset(); }
    } scope{this};
    TCFFFontEntry* entry = GetItem(0);
    // Version 1.0, no bytes after the header, 4-byte offsets.
    kCFFHeaderLayout.Write(aStream, TCFFHeader{1, 0, kCFFHeaderLayout.Size, 4});
    TCFFStringIndex names(this, nullptr);
    names.fStrings.push_back(SanitizePostScriptName(entry->fFontName));
    names.SaveToStream(aStream);
    fSaveStreams = std::make_unique<TCFFFontSaveStreams>();
    // This order matters: preparing the entry registers glyph names and DICT strings, and
    // PrepareGlobalStreams then freezes the String INDEX. Swapped, strings added late would be
    // absent from the table.
    entry->PrepareForSave();
    PrepareGlobalStreams();
    // Used as an offset from the table's start, so aStream must begin with this table at position
    // 0.
    const int32_t topDictOffset = static_cast<int32_t>(aStream.Position());
    TCFFTopDictIndex topDicts(this, nullptr);
    // Second pass, now with the real start of the Top DICT INDEX. Its strings were registered by
    // the dry run, so they resolve to existing SIDs and the saved String INDEX stays complete.
    entry->SaveDictToStream(*topDicts.AddItem(), topDictOffset);
    topDicts.SaveToStream(aStream);
    for (TMemoryStream* s : {&fSaveStreams->Strings, &fSaveStreams->GlobalSubroutines}) {
        aStream.WriteBuffer(s->Memory(), s->Size());
    }
    entry->SaveToStream(aStream);
}

} // namespace qm
