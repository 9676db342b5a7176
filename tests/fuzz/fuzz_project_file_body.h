// One fuzz input as a whole project file read from memory (TQuillmoorProject::LoadFromStream): the
// container, then every block the project reads: the font's project stream or, in files of format 14
// and older, an OpenType font with the older outline, property, anchor, layout and naming blocks, and
// the meta, export-settings, notes and settings blocks. A compressed block may inflate to at most
// 16 MiB here. Newer format versions ask a dialog: it answers No (read on).
//
// A load that succeeds must leave a font that writes its project stream again. A finding is a crash, a
// hang, or an exception that is not one of the program's own (a load fails by raising one of those).
#pragma once

#include "fuzz_project_container_body.h"
#include "fuzz_reader_support.h"

#include "document/project.h"
#include "fontcontainer/font_container.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qm::fuzz {

inline std::string FuzzProjectFileInput(const uint8_t* data, size_t size) {
    const TFuzzProjectDialogs dialogs;
    TFuzzSpanStream in(data, size);
    auto font = std::make_unique<TFontContainer>();
    TQuillmoorProject project;
    project.SetFontContainer(font.get());
    project.SetFileName(u"fuzz.qmp");
    project.SetInflateLimit(16 << 20);
    try {
        project.LoadFromStream(in);
    } catch (const Exception&) {
        return {};
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    if (project.ProjectIsLoading() || font->UpdateCount() != 0) {
        return "the load left the project loading or the font inside an update";
    }
    try {
        TMemoryStream saved;
        font->SaveToProjectStreamEx(saved);
    } catch (const std::exception& e) {
        return "writing the loaded font: " + FuzzUnexpected(e);
    }
    return {};
}

} // namespace qm::fuzz
