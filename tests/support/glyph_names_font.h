#pragma once
// A font of the glyph names, code points and composite members that glyph_names_oracle.py dump prints
// for a real font (see there), for the glyph-name tests and benchmark: one default master, every glyph
// with its name, the best cmap's characters and the composite members connected.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "outline/composite_member.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace qm::testing {

inline std::unique_ptr<TFontContainer> BuildNamingFont(const std::string& aDump) {
    auto font = std::make_unique<TFontContainer>();
    font->FontMasters()->AddDefault();
    std::istringstream lines(aDump);
    font->BeginUpdate();
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "glyph") {
            std::string name;
            words >> name;
            font->AddGlyph()->fName = Utf8ToUtf16(name);
        } else if (kind == "cmap") {
            int32_t cp = 0, id = 0;
            words >> cp >> id;
            font->AddCharacter(cp, id);
        } else if (kind == "comp") {
            int32_t id = 0;
            words >> id;
            TOutlineElements& elements = font->Items(id)->MainOutline()->Elements();
            for (int32_t member; words >> member;) {
                elements.AddComponent()->CompositeMember().SetGlyphAndIndex(font->Items(member));
            }
        }
    }
    font->EndUpdate(false);
    return font;
}

} // namespace qm::testing
