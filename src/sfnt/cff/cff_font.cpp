#include "sfnt/cff/cff_font.h"

#include "fontdata/records/font_vocabulary.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/bounded_streams.h"
#include "sfnt/cff/type2_charstrings.h"
#include "variation/layer_instances.h"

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

int32_t TCFFFontEntry::GlyphCount() const {
    return fCharStrings->Count();
}

void TCFFFontEntry::LoadFromStream(TStream& aFontStream, TStream& aDictStream) {
    TCFFTopDICT dict(fParent, this);
    dict.LoadFromStream(aFontStream, aDictStream);
}

void TCFFFontEntry::GetGlyphOutline(int32_t aIndex, const TTableCmap* aCMAPTable, TBaseGlyphLayer* aLayer) {
    fCharStrings->DrawGlyph(aIndex, aCMAPTable, aLayer);
}

TCFFSubroutines* TCFFFontEntry::GetCIDSubroutines(int32_t aIndex) const {
    return fFDArray->GetItem(fFDSelect->GetItem(aIndex))->fSubr.get();
}

void TCFFFontEntry::PrepareForSave() {
    if (!fSaveStreams) {
        fSaveStreams = std::make_unique<TCFFFontEntrySaveStreams>();
    }
    TCFFFontEntrySaveStreams& streams = *fSaveStreams;
    fCharSet->SaveToStream(streams.Charset);
    fCharStrings->SaveToStream(streams.CharStrings);
    fSubr->SaveToStream(streams.Subroutines);
    TDevNullStream dryRun;
    SaveDictToStream(dryRun, 0);
    SavePrivateDict(streams.PrivateDict);
    for (TMemoryStream* s : {&streams.Charset, &streams.CharStrings, &streams.Encoding, &streams.Subroutines,
                             &streams.PrivateDict}) {
        s->SetPosition(0);
    }
}

void TCFFFontEntry::SaveDictToStream(TStream& aStream, int32_t aAssumedOffset) {
    TCFFTopDICT dict(fParent, this);
    dict.WriteDict(aStream, aAssumedOffset);
    fOffsetCharset = dict.vOffsetCharset;
    fOffsetCharStrings = dict.vOffsetCharStrings;
    fOffsetPrivate = dict.vOffsetPrivate;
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
        aStream.WriteBuffer(kZeros, std::min<int64_t>(64, aOffset - aStream.Position()));
    }
    aStream.SetPosition(aOffset);
    if (aSource.Size() > 0) {
        aStream.WriteBuffer(aSource.Memory(), aSource.Size());
    }
}

} // namespace

void TCFFFontEntry::SaveToStream(TStream& aStream) {
    CopyAt(aStream, fOffsetCharset, fSaveStreams->Charset);
    CopyAt(aStream, fOffsetCharStrings, fSaveStreams->CharStrings);
    CopyAt(aStream, fOffsetPrivate, fSaveStreams->PrivateDict);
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
    return kCFFStandardStringCount + fNonStdStrings->AddUnique(aString, aSanitize);
}

std::u16string TCFFFont::GetStringBySID(int32_t aSID) const {
    if (aSID < 0) {
        return {};
    }
    if (aSID < kCFFStandardStringCount) {
        return std::u16string(CFFStandardString(aSID));
    }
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
    aStream.SetPosition(aStream.Position() + hdrSize - kHeaderSize);
    TCFFStringIndex names(this, nullptr);
    names.InitForLoading();
    names.LoadFromStream(aStream);
    TCFFTopDictIndex topDicts(this, nullptr);
    topDicts.LoadFromStream(aStream);
    fNonStdStrings->InitForLoading();
    fNonStdStrings->LoadFromStream(aStream);
    fSubrsGlobal->LoadFromStream(aStream);
    if (names.Count() != topDicts.Count()) {
        throw Exception(u"Invalid CFF data, name index count does not match top dictionary count");
    }
    if (names.Count() > 0) {
        TCFFFontEntry* entry = AddEntry();
        entry->fFontName = names.GetString(0);
        TMemoryStream* dict = topDicts.GetItem(0);
        dict->SetPosition(0);
        entry->LoadFromStream(aStream, *dict);
    }
    if (Count() > 0) {
        fSubrsGlobal->CalculateBias(GetItem(0)->fCharStringType);
    }
}

void TCFFFont::PrepareGlobalStreams() {
    fNonStdStrings->SaveToStream(fSaveStreams->Strings);
    fSubrsGlobal->Clear();
    fSubrsGlobal->SaveToStream(fSaveStreams->GlobalSubroutines);
    fSaveStreams->Strings.SetPosition(0);
    fSaveStreams->GlobalSubroutines.SetPosition(0);
}

void TCFFFont::SaveToStream(TStream& aStream) {
    if (Count() != 1) {
        throw Exception(u"OpenType fonts with CFF based outlines require exactly one font!");
    }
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
    entry->PrepareForSave();
    PrepareGlobalStreams();
    const int32_t topDictOffset = static_cast<int32_t>(aStream.Position());
    TCFFTopDictIndex topDicts(this, nullptr);
    entry->SaveDictToStream(*topDicts.AddItem(), topDictOffset);
    topDicts.SaveToStream(aStream);
    for (TMemoryStream* s : {&fSaveStreams->Strings, &fSaveStreams->GlobalSubroutines}) {
        aStream.WriteBuffer(s->Memory(), s->Size());
    }
    entry->SaveToStream(aStream);
}

} // namespace qm
