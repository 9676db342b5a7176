#pragma once
// The main window's most-recently-used lists of fonts and projects. An entry is a file name with a font
// index, so that each member of a font collection has an entry of its own. Index 0 is the newest entry.
//
// Stream form of a list: the entry count (signed 64-bit little-endian), then per entry the file name as
// UTF-8 prefixed by its byte count in 7-bit groups (least significant first, top bit set while more
// follow) and the font index (signed 32-bit little-endian). TRecentFiles stores the projects list, then
// the fonts list.

#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TStream;

class TRecentFile {
public:
    TRecentFile() = default;
    TRecentFile(std::u16string aFileName, int32_t aFontIndex)
        : FileName(std::move(aFileName)), FontIndex(aFontIndex) {}
    virtual ~TRecentFile() = default;

    std::u16string FileName;
    int32_t FontIndex = 0;
};

class TRecentFileList : public TObjectList<TRecentFile> {
public:
    explicit TRecentFileList(int32_t aMax = 0);

    // The most entries kept; 0 or less keeps all. Setting it trims the list at once.
    int32_t Max() const { return fMax; }
    void SetMax(int32_t aMax);

    // Moves the matching entry (same file name, exactly, and same font index) to the top, or creates it
    // there and trims the oldest entries; returns the entry at index 0.
    TRecentFile* Force(const std::u16string& aFileName, int32_t aFontIndex);
    // Deletes the matching entry, if any.
    void Remove(const std::u16string& aFileName, int32_t aFontIndex);
    // The index of the matching entry, or -1.
    int32_t IndexOfFile(const std::u16string& aFileName, int32_t aFontIndex) const;

    void SaveToStream(TStream& aStream) const;
    // Appends the stored entries after the present ones, then trims. Data that ends early or cannot be
    // one raises EReadError; the entries read before it stay, trimmed too.
    void LoadFromStream(TStream& aStream);

private:
    void Trim();

    int32_t fMax = 0;
};

class TRecentFiles : public TObjectEx {
    QM_CLASS(TRecentFiles, TObjectEx)
public:
    static constexpr int32_t kMaxRecentFonts = 26;
    static constexpr int32_t kMaxRecentProjects = 10;

    TRecentFiles();
    ~TRecentFiles() override;

    TRecentFileList& Fonts() { return *fFonts; }
    const TRecentFileList& Fonts() const { return *fFonts; }
    TRecentFileList& Projects() { return *fProjects; }
    const TRecentFileList& Projects() const { return *fProjects; }

    void SaveToStream(TStream& aStream) const;
    void LoadFromStream(TStream& aStream);
    void Clear();

private:
    std::unique_ptr<TRecentFileList> fFonts;
    std::unique_ptr<TRecentFileList> fProjects;
};

} // namespace qm
