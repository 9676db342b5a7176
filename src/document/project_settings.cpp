/*
 * Binds four settings records into one object and moves them to and from a tagged block of the
 * project file. A change in a record reaches Changed through the callback set in the constructor,
 * and goes on to OnChange unless an update is open. Saving writes each payload behind an empty
 * header and fills the header in afterwards. Loading walks the headers and hands LoadSection a
 * sub-stream bounded to one payload, so a record cannot read into its neighbour.
 */
#include "document/project_settings.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "foundation/stream_helpers.h"
#include "rtl/bounded_streams.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <cstring>
#include <limits>
#include <string>

namespace qm {

namespace {

// The tags are four bytes without a terminating zero, so they are compared and copied by length,
// not as C strings.
constexpr char kSectionGuidelines[4] = {'G', 'U', 'I', 'D'};
constexpr char kSectionMetrics[4] = {'M', 'E', 'T', 'R'};
constexpr char kSectionGrid[4] = {'G', 'R', 'I', 'D'};
constexpr char kSectionAnchors[4] = {'A', 'N', 'C', 'H'};

// A tag and the 32-bit length of the payload after it.
constexpr int64_t kSectionHeaderSize = 8;

bool SameTag(const char (&a)[4], const char (&b)[4]) {
    return std::memcmp(a, b, 4) == 0;
}

std::u16string TagText(const char (&aTag)[4]) {
    std::u16string text;
    for (char c : aTag) {
        // The step through uint8_t keeps a byte above 127 from being sign-extended: 0xE9 becomes
        // 0x00E9, not 0xFFE9.
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    }
    return text;
}

} // namespace

TQuillmoorProjectSettings::TQuillmoorProjectSettings()
    : fAnchors(std::make_unique<TAnchorSettings>()), fGuideLines(std::make_unique<TGuideLineSettings>()),
      fGrid(std::make_unique<TGridSettings>()), fMetrics(std::make_unique<TMetricsSettings>()) {
    // The callbacks hold this object's address, so they are valid as long as it stays in place;
    // the class cannot be copied.
    const auto changed = [this](TObjectEx*) { Changed(); };
    fAnchors->SetOnChange(changed);
    fGuideLines->SetOnChange(changed);
    fGrid->SetOnChange(changed);
    fMetrics->SetOnChange(changed);
}

TQuillmoorProjectSettings::~TQuillmoorProjectSettings() {
    fGrid.reset();
    fMetrics.reset();
    fGuideLines.reset();
    fAnchors.reset();
}

void TQuillmoorProjectSettings::DoChange() {
    if (fOnChange) {
        fOnChange(this);
    }
}

void TQuillmoorProjectSettings::BeginUpdate() {
    ++fUpdateCount;
}

// Calls nest: after two BeginUpdate calls the first EndUpdate leaves the count at 1 and stays
// silent, the second reaches 0 and notifies, whether or not anything changed.
void TQuillmoorProjectSettings::EndUpdate() {
    --fUpdateCount;
    if (fUpdateCount == 0) {
        Changed();
    }
}

// A change during an open update is not remembered; the notification from the last EndUpdate
// stands for it.
void TQuillmoorProjectSettings::Changed() {
    if (fUpdateCount == 0) {
        DoChange();
    }
}

void TQuillmoorProjectSettings::Assign(const TQuillmoorProjectSettings& aSettings) {
    BeginUpdate();
    try {
        fAnchors->Assign(*aSettings.fAnchors);
        fGuideLines->Assign(*aSettings.fGuideLines);
        fGrid->Assign(*aSettings.fGrid);
        fMetrics->Assign(*aSettings.fMetrics);
    } catch (...) {
        // Records copied before the failure keep their new contents, so the update is closed with
        // a notification here too.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TQuillmoorProjectSettings::Report(std::u16string_view aText) const {
    LogError(aText);
    TWarningCollector::Add(aText);
}

void TQuillmoorProjectSettings::SaveToStream(TStream& aStream) {
    const int64_t start = aStream.Position();
    fNumberOfSections = 0;
    // The block and section headers are written over placeholders once what they count and measure is
    // known.
    const uint8_t placeholder[kSectionHeaderSize] = {};
    aStream.WriteBuffer(placeholder, kSectionHeaderSize);
    const auto writeSection = [&](const char(&aTag)[4], const auto& aRecord) {
        ++fNumberOfSections;
        const int64_t sectionStart = aStream.Position();
        aStream.WriteBuffer(placeholder, kSectionHeaderSize);
        aRecord.SaveToStream(aStream);
        // Measured before the header is rewritten, while the position is still at the payload's
        // end. A section from 8 to 36 gives 36 - 8 - 8 = 20 bytes.
        const int64_t length = aStream.Position() - sectionStart - kSectionHeaderSize;
        uint8_t header[kSectionHeaderSize];
        std::memcpy(header, aTag, 4);
        StoreLittleEndian<int32_t>(header + 4, static_cast<int32_t>(length));
        WriteBufferAt(aStream, header, kSectionHeaderSize, sectionStart);
    };
    writeSection(kSectionGuidelines, *fGuideLines);
    writeSection(kSectionMetrics, *fMetrics);
    writeSection(kSectionGrid, *fGrid);
    writeSection(kSectionAnchors, *fAnchors);
    uint8_t header[kSectionHeaderSize];
    StoreLittleEndian<int32_t>(header, kBlockVersion);
    StoreLittleEndian<int32_t>(header + 4, fNumberOfSections);
    WriteBufferAt(aStream, header, kSectionHeaderSize, start);
    aStream.Seek(0, TSeekOrigin::soEnd);
}

void TQuillmoorProjectSettings::LoadSection(const char (&aTag)[4], TStream& aSection) {
    if (SameTag(aTag, kSectionGuidelines)) {
        fGuideLines->LoadFromStream(aSection);
    } else if (SameTag(aTag, kSectionMetrics)) {
        fMetrics->LoadFromStream(aSection);
    } else if (SameTag(aTag, kSectionGrid)) {
        fGrid->LoadFromStream(aSection);
    } else if (SameTag(aTag, kSectionAnchors)) {
        fAnchors->LoadFromStream(aSection);
    } else {
        const std::u16string text = Format(
            u"Unknown project settings block \"%-4s\" detected. Will be discarded when project is saved!",
            {TagText(aTag)});
        LogWarning(text);
        TWarningCollector::Add(text);
    }
}

void TQuillmoorProjectSettings::LoadFromStream(TStream& aStream) {
    TStreamGuard guard(aStream);
    const int32_t version = StreamReadInteger(guard);
    const int32_t numberOfSections = StreamReadInteger(guard);
    if (version != kBlockVersion) {
        return;
    }
    const int64_t blockSize = guard.Size();
    for (int32_t i = 0; i < numberOfSections; ++i) {
        const int64_t sectionStart = guard.Position();
        char tag[4];
        guard.ReadBuffer(tag, 4);
        const int32_t length = StreamReadInteger(guard);
        // For a section at 8 with length 20 the payload starts at 16 and the next section at 36.
        // In a block of 30 bytes only 14 remain after 16, so the check below ends the reading.
        const int64_t payloadStart = sectionStart + kSectionHeaderSize;
        // A section beyond the block's end cannot be read, and no later section can be found.
        if (length < 0 || length > blockSize - payloadStart ||
            payloadStart > std::numeric_limits<int32_t>::max()) {
            Report(u"Failed to read section!");
            return;
        }
        try {
            TSubStream section(aStream, static_cast<int32_t>(payloadStart), length);
            LoadSection(tag, section);
        } catch (const Exception&) {
            Report(u"Failed to read section!");
        }
        // Also reached after a failed or unknown section, so the next header is read from the
        // right place however far the record got.
        guard.SetPosition(payloadStart + length);
    }
}

} // namespace qm
