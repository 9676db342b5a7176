// One fuzz input as the project settings block, read into fresh project settings.
//
// Input: the block's bytes, read through a stream that is not a memory stream, so that the general read
// path runs. The reader documents one error: a block or section header cut short raises
// EStreamGuardException; everything inside a section is caught and reported by the reader itself.
//
// Settings that loaded must save to a block that loads again without a report (no section that fails,
// no unknown section), to its end, and saves the same bytes. The one exception to equal bytes: a
// diagonal guideline stored with an angle below -360 degrees, whose angle the guideline gives (and so
// saves) with 360 added once, saves an angle 360 degrees greater each time; the direction stays.
// A finding is a broken round trip or any other exception.
#pragma once

#include "fuzz_reader_support.h"

#include "document/project_settings.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/bounded_streams.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

// An angle guideline whose angle still reads negative: one stored below -360 degrees.
inline bool FuzzHasAngleBelowMinus360(const TQuillmoorProjectSettings& aSettings) {
    const TGuidelinesDiagonal* diagonals = aSettings.GuideLines()->GuidelinesDiagonal();
    for (int32_t i = 0; i < diagonals->Count(); ++i) {
        const TGuidelineDiagonal* line = diagonals->Get(i);
        if (line->GuideType() == TGuideType::gtDiagonalAngle && line->Angle() < 0) {
            return true;
        }
    }
    return false;
}

inline std::string FuzzProjectSettingsInput(const uint8_t* data, size_t size) {
    TWarningCollector::Clear();
    TQuillmoorProjectSettings settings;
    TFuzzSpanStream in(data, size);
    try {
        settings.LoadFromStream(in);
    } catch (const Exception& e) {
        return FuzzIsExactly<EStreamGuardException>(e) ? std::string() : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    try {
        TMemoryStream saved;
        settings.SaveToStream(saved);
        saved.SetPosition(0);
        TWarningCollector::Clear();
        TQuillmoorProjectSettings reloaded;
        reloaded.LoadFromStream(saved);
        if (TWarningCollector::Warnings().Count() != 0) {
            return "the saved block reports a problem when it loads";
        }
        if (saved.Position() != saved.Size()) {
            return "the saved block does not load to its end";
        }
        TMemoryStream savedAgain;
        reloaded.SaveToStream(savedAgain);
        if (saved.ToBytes() != savedAgain.ToBytes() && !FuzzHasAngleBelowMinus360(settings)) {
            return "a second save differs";
        }
        return {};
    } catch (const std::exception& e) {
        return "saving and loading again: " + FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
