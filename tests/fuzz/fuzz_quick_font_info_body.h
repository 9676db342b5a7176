// One fuzz input as a single font file, tested as a file and described by the quick font-information
// reader.
//
// A hostile font must end in a clear exception (FontException, or a table reader's EReadError naming the
// field) or give a description. A finding is any other exception, a file test that raises, a preferred
// encoding of a platform other than Windows (or an encoding without a platform), or a registry name that
// is not the full name with " (TrueType)" or " (OpenType)" after it.
#pragma once

#include "fuzz_reader_support.h"

#include "fontdata/streams/font_streams.h"
#include "fontio/quick_font_info.h"
#include "rtl/strings.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

inline std::string FuzzQuickFontInfoInput(const uint8_t* data, size_t size) {
    try {
        // Both file tests: the strict one and the one for the usual extensions.
        TOpenTypeLight::IsValidOpenTypeFont(
            Utf8ToUtf16(TFuzzFolder::WriteFile("font.dat", data, size).string()));
        TOpenTypeLight::IsValidOpenTypeFont(
            Utf8ToUtf16(TFuzzFolder::WriteFile("font.ttf", data, size).string()));

        TFuzzSpanStream stream(data, size);
        TOpenTypeLight light;
        try {
            light.ExtractFontInfoFromStream(stream);
        } catch (const Exception& e) {
            if (FuzzIsExactly<FontException>(e) || dynamic_cast<const EReadError*>(&e) != nullptr) {
                return {};
            }
            return FuzzUnexpected(e);
        }
        if ((light.fPrefPlatformID != -1 && light.fPrefPlatformID != 3) ||
            (light.fPrefPlatformID == -1) != (light.fPrefPlatformSpecificEncodingID == -1)) {
            return "a preferred encoding outside the Windows platform";
        }
        const TGeneralFontInfoItem& item = light.GeneralFontInfoItem();
        if (light.FontTableName() != nullptr) {
            const std::u16string& registry = item.FontNameForRegistry();
            if (!registry.starts_with(item.FullFontName()) ||
                (!registry.ends_with(u"(TrueType)") && !registry.ends_with(u"(OpenType)"))) {
                return "the registry name is not the full name and the kind of outlines";
            }
        }
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    return {};
}

} // namespace qm::fuzz
