/*
 * Keeps an INI store that reports changes through a callback, and a metadata store that stamps
 * version and time into its sections. Writes and closing brackets both pass through one check of
 * the update count, so a batch of writes yields a single notification. The metadata store is
 * stamped once at construction and again before each save.
 */
#include "document/project_meta.h"

#include "foundation/system_utils.h"
#include "rtl/datetime.h"
#include "rtl/strings.h"

namespace qm {

// ---- TMemIniFileEx

void TMemIniFileEx::WriteString(std::u16string_view aSection, std::u16string_view aIdent,
                                std::u16string_view aValue) {
    // Stored before notifying, so a handler that reads the key back gets the new value.
    TMemIniFile::WriteString(aSection, aIdent, aValue);
    if (aSection != u"temp") {
        Changed();
    }
}

void TMemIniFileEx::BeginUpdate() {
    ++fUpdateCount;
}

void TMemIniFileEx::EndUpdate() {
    // With two brackets open, the first call leaves the count at 1 and stays silent; the second
    // reaches 0 and notifies.
    --fUpdateCount;
    Changed();
}

void TMemIniFileEx::EndUpdateNoNotify() {
    --fUpdateCount;
}

void TMemIniFileEx::Changed() {
    if (fUpdateCount == 0) {
        DoChange();
    }
}

void TMemIniFileEx::DoChange() {
    if (fOnChange) {
        fOnChange(this);
    }
}

int32_t TMemIniFileEx::ReadInteger(const std::u16string& aSection, const std::u16string& aKey,
                                   int32_t aDefault) const {
    // The qualified call reaches the base store; an unqualified one would recurse into this
    // override.
    return TMemIniFile::ReadInteger(aSection, aKey, aDefault);
}

bool TMemIniFileEx::ReadBool(const std::u16string& aSection, const std::u16string& aKey,
                             bool aDefault) const {
    return TMemIniFile::ReadBool(aSection, aKey, aDefault);
}

std::u16string TMemIniFileEx::ReadString(const std::u16string& aSection, const std::u16string& aKey,
                                         const std::u16string& aDefault) const {
    return TMemIniFile::ReadString(aSection, aKey, aDefault);
}

// ---- TQuillmoorProjectMeta

TQuillmoorProjectMeta::TQuillmoorProjectMeta() : fData(std::make_unique<TMemIniFile>()) {
    WriteMetaKeys(u"initial");
}

TQuillmoorProjectMeta::~TQuillmoorProjectMeta() = default;

std::u16string TQuillmoorProjectMeta::VersionText() {
    return TSystemUtils::AppVersion();
}

void TQuillmoorProjectMeta::WriteMetaKeys(std::u16string_view aSection) {
    fData->WriteInteger(aSection, u"metaversion", 1);
    fData->WriteString(aSection, u"qmversion", VersionText());
    fData->WriteString(aSection, u"saved", FormatDateTime(u"yyyy-mm-dd hh:nn:ss", Now()));
}

void TQuillmoorProjectMeta::SaveToStream(TStream& aStream) {
    // Section "initial" is left alone here, so a loaded project keeps its creation record.
    WriteMetaKeys(u"current");
    fData->SaveToStream(aStream);
}

void TQuillmoorProjectMeta::LoadFromStream(TStream& aStream) {
    fData->LoadFromStream(aStream);
    for (const std::u16string& line : SplitString(fData->GetText(), u'\n')) {
        const std::u16string_view text = TrimView(line);
        if (!text.empty()) {
            LogText(text);
        }
    }
}

} // namespace qm
