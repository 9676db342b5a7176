// One fuzz input through the project container reader (TQuillmoorProjectFile::LoadFromStream): the
// header, the directory and every block, paged blocks with their page tables and zlib data among them.
// A paged block may inflate to at most 16 MiB here (the program allows 2 GiB). Newer format versions
// ask a dialog: it answers No (read on) and opens nothing.
//
// Every block the reader gives must write into a new container and read back to the same bytes. A
// finding is a crash, a broken round trip, or an exception that is not one of the project's own: the
// reader catches its errors and reports false, so even those are rare.
#pragma once

#include "fuzz_reader_support.h"

#include "document/project_container.h"
#include "platform/shell_services.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm::fuzz {

inline std::vector<uint8_t> FuzzProjectBlockBytes(TStream& aStream) {
    std::vector<uint8_t> bytes(static_cast<size_t>(aStream.Size()));
    aStream.SetPosition(0);
    if (!bytes.empty()) {
        aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    return bytes;
}

// Answers the version dialogs with No and opens no web site while it lives.
struct TFuzzProjectDialogs {
    TFuzzProjectDialogs() {
        SetShowMessageDialogHook(
            [](std::u16string_view, TMsgDlgType, TMsgDlgButtons, int32_t) { return mrNo; });
        TQuillmoorProjectFile::SetOpenWebsiteHook([](const std::u16string&) {});
    }
    ~TFuzzProjectDialogs() {
        SetShowMessageDialogHook({});
        TQuillmoorProjectFile::SetOpenWebsiteHook({});
    }
};

inline std::string FuzzProjectContainerInput(const uint8_t* data, size_t size) {
    const TFuzzProjectDialogs dialogs;
    TFuzzSpanStream in(data, size);
    TQuillmoorProjectFile project;
    project.SetInflateLimit(16 << 20);
    std::vector<std::pair<TBlockTagRec, std::vector<uint8_t>>> blocks;
    try {
        project.LoadFromStream(in);
        for (TQMPFileBlock* block : project.Blocks()) {
            if (project.GetStream(block->BlockTag()) == block->GetStream() && block->GetStream() != nullptr) {
                blocks.emplace_back(block->BlockTag(), FuzzProjectBlockBytes(*block->GetStream()));
            }
        }
        project.Close();
    } catch (const Exception&) {
        return {};
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    if (blocks.empty()) {
        return {};
    }
    try {
        std::vector<std::unique_ptr<TBytesStream>> streams;
        TQuillmoorProjectFile writer;
        for (const auto& [tag, bytes] : blocks) {
            streams.push_back(std::make_unique<TBytesStream>(bytes));
            writer.AddFileFromStream(tag, *streams.back());
        }
        TMemoryStream saved;
        writer.SaveToStream(saved);
        writer.Close();
        saved.SetPosition(0);
        TQuillmoorProjectFile reader;
        if (!reader.LoadFromStream(saved)) {
            return "the blocks written again do not read back";
        }
        for (const auto& [tag, bytes] : blocks) {
            TStream* stream = reader.GetStream(tag);
            if (stream == nullptr || FuzzProjectBlockBytes(*stream) != bytes) {
                return "a block written again reads back to other bytes";
            }
        }
        reader.Close();
    } catch (const std::exception& e) {
        return "writing the blocks again: " + FuzzUnexpected(e);
    }
    return {};
}

} // namespace qm::fuzz
