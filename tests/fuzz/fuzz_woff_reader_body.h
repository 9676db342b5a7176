// One fuzz input as a whole WOFF or WOFF2 file, decoded by the web-font reader; what decodes is written
// as an sfnt and imported the way the font manager opens a web font.
//
// A hostile file must end in EWOFFException (or another FontException of the font readers, or the
// stream helpers' "Invalid UintBase128-encoded" error) without decoding more than its directory
// announces. Decoded, the sfnt must load in the raw table directory with the directory's table count,
// and one from a WOFF2 file must sum to 0xB1B0AFBA (its checksums are computed); the import must end
// as fuzz_sfnt_import's does. A finding is any other exception or a broken check.
#pragma once

#include "fuzz_reader_support.h"
#include "fuzz_sfnt_import_body.h"

#include "fontio/woff_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::fuzz {

inline bool FuzzIsWOFFReaderError(const Exception& e) {
    if (dynamic_cast<const FontException*>(&e) != nullptr) {
        return true;
    }
    return FuzzIsExactly<Exception>(e) &&
           std::string_view(e.what()).starts_with("Invalid UintBase128-encoded");
}

inline std::string FuzzWOFFReaderInput(const uint8_t* data, size_t size) {
    TMemoryStream in;
    FuzzFillMemoryStream(in, data, size);
    TMemoryStream sfnt;
    int32_t version = 0;
    int32_t tables = 0;
    try {
        TWOFFImporter reader;
        reader.LoadWOFFFromStream(in);
        version = reader.WoffVersion();
        tables = reader.FontLight().Tables().Count();
        reader.SaveTTFToStream(sfnt);
    } catch (const Exception& e) {
        return FuzzIsWOFFReaderError(e) ? std::string() : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    sfnt.SetPosition(0);
    try {
        TSimpleTrueTypeFont back;
        back.LoadFromStream(sfnt);
        if (back.Tables().Count() != tables) {
            return "the sfnt holds another number of tables than the directory";
        }
        TTrueTypeTableInfo* head = back.Tables().GetTableByTag(u"head");
        if (version == 2 && head != nullptr && head->Stream().Size() >= 12 &&
            CalcStreamChecksum(sfnt, 0, sfnt.Size()) != 0xB1B0AFBAu) {
            return "the sfnt of a WOFF2 file does not sum to 0xB1B0AFBA";
        }
    } catch (const Exception& e) {
        return "the decoded sfnt does not load: " + FuzzUnexpected(e);
    }
    return FuzzSfntImportInput(sfnt.Memory(), static_cast<size_t>(sfnt.Size()));
}

} // namespace qm::fuzz
