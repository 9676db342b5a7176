// One fuzz input through the readers of the system's own clipboard records. The first byte picks the
// record (0 font identification, 1 glyph data, 2 contour data, 3 glyph selection) and the rest is it.
// The records are read as a paste reads them, against a small font of three glyphs (one a composite)
// that the readers may name.
//
// Allowed: nothing raises. A finding is any exception, a glyph data record whose names lie outside it,
// a contour record read as valid whose elements could not have fitted, a selection naming a glyph the
// font lacks, or a crash or hang.
#pragma once

#include "fuzz_reader_support.h"

#include "document/clipboard_utils.h"
#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/shell_services.h"
#include "variation/font_masters.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm::fuzz {

namespace clipboard_records {

inline TTrueTypeFontManager& Manager() {
    static std::unique_ptr<TTrueTypeFontManager> manager = [] {
        // The readers' messages would otherwise go to stderr for every input.
        SetShowMessageDialogHook(
            [](std::u16string_view, TMsgDlgType, TMsgDlgButtons, int32_t) { return mrOk; });
        auto made = std::make_unique<TTrueTypeFontManager>();
        TFontContainer& font = *made->FontContainer();
        font.Init(false, 0);
        while (font.Count() < 3) {
            font.AddGlyph();
        }
        const char16_t* names[] = {u"a", u"b", u"c"};
        for (int32_t i = 0; i < 3; ++i) {
            font.Items(i)->SetName(names[i]);
            font.Items(i)->Layers()->ForceMaster(font.FontMasters()->DefaultMaster(), false);
        }
        TOutlineElements& elements = font.Items(2)->Layers()->DefaultMaster()->Outline()->Elements();
        elements.AddComponent()->CompositeMember().SetGlyphAndIndex(font.Items(0));
        return made;
    }();
    return *manager;
}

inline std::string Judge(const uint8_t* data, size_t size) {
    if (size == 0) {
        return {};
    }
    TMemoryStream stream;
    FuzzFillMemoryStream(stream, data + 1, size - 1);
    TTrueTypeFontManager& manager = Manager();
    switch (data[0] % 4) {
    case 0: {
        TClipboardFontIdentification identification;
        ReadFontIdentification(stream, identification);
        return {};
    }
    case 1: {
        std::vector<std::u16string> names;
        if (ReadGlyphDataNames(stream, names)) {
            // The list lies where the header says: its count and the names fit inside the record.
            int64_t bytes = 4;
            for (const std::u16string& name : names) {
                bytes += 4 + 2 * static_cast<int64_t>(name.size());
            }
            if (bytes > stream.Size()) {
                return "glyph names beyond the record";
            }
        }
        return {};
    }
    case 2: {
        std::unique_ptr<TGlyphContainer> temp = manager.FontContainer()->CreateTempGlyph();
        TGlyphLayerMaster* layer =
            temp->Layers()->AddMaster(manager.FontContainer()->FontMasters()->DefaultMaster());
        TOutlineElements& elements = layer->Outline()->Elements();
        if (manager.ReadContourDataRecord(stream, elements) == TClipboardRecordState::crsValid) {
            int64_t points = 0;
            for (int32_t i = 0; i < elements.Count(); ++i) {
                if (const TOutlinePath* path = elements[i]->AsPath()) {
                    points += path->Contour().Count();
                }
            }
            // Each point took 18 bytes of the record.
            if (points * 18 > stream.Size()) {
                return "more points than the record holds";
            }
        } else if (elements.Count() != 0) {
            return "elements kept from a refused record";
        }
        return {};
    }
    default: {
        TSelectedGlyphList list;
        if (manager.LoadGlyphSelectionFromStream(stream, list)) {
            for (int32_t i = 0; i < list.Count(); ++i) {
                if (list.Items(i) < 0 || list.Items(i) >= manager.FontContainer()->Count()) {
                    return "a selection of a glyph the font lacks";
                }
            }
        } else if (list.Count() != 0) {
            return "a refused selection kept";
        }
        return {};
    }
    }
}

} // namespace clipboard_records

inline std::string FuzzClipboardRecordsInput(const uint8_t* data, size_t size) {
    try {
        return clipboard_records::Judge(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
