#pragma once
// TQuillmoorProjectFile: the project container (.qmp, .bck), a file of up to 12 named blocks.
//
// Layout (all integers unsigned little-endian, offsets from the container's first byte):
//   header, 20 bytes: signature 89 51 4D 50 0D 0A 1A 0A, writer version (u16 major, u16 minor), format
//     version (u16 major, u16 minor; 20.0 here), u32 block count (1 to 12)
//   directory, count x 17 bytes packed: tag (4 characters in file order), CRC-32 of the block's
//     uncompressed content, flags (bit 0: compressed and paged), u32 stored size, u32 offset
//   the blocks' contents.
// A paged block is the zlib stream (RFC 1950) of its content cut into N pages of P bytes (the last one
// may be short): u32 N, u32 P, N u32 entries (entry i: the logical page stored at position i; the last
// entry is always N - 1), then the pages in stored order. The writer pages "META", "GLYF", "LUTL" and
// "FONT" and stores every other tag as it is; the reader goes by the flag byte.
//
// Reading checks every block: a block whose window lies outside the file, whose paged form is not
// exactly N pages of a permutation ending in N - 1, whose zlib data does not inflate, or whose content
// does not match its CRC is named in Warnings ("Block \"XXXX\" is damaged and was not read"); its
// GetStream gives null, the other blocks are read, and the load reports false with LastError "The
// project file is corrupt.".

#include "foundation/base_object.h"
#include "rtl/lists.h"
#include "rtl/sets.h"
#include "rtl/string_list.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TStream;
class TMemoryStream;
class TQuillmoorProjectFile;

QM_DECLARE_EXCEPTION(EQuillmoorProjectException, Exception)

enum class TBlockFlag : uint8_t { bfZlibScrambled };
using TBlockFlags = TSet<TBlockFlag, 8>;

// The format version of a container.
struct TQMPVersionRec {
    uint16_t VerMajor = 0;
    uint16_t VerMinor = 0;

    // Both halves as one number (major in the low half, as the file stores them).
    uint32_t Version() const {
        return static_cast<uint32_t>(VerMajor) | (static_cast<uint32_t>(VerMinor) << 16);
    }
};

// A block's four-character tag, in file order.
struct TBlockTagRec {
    char Chars[4] = {0, 0, 0, 0};

    TBlockTagRec() = default;
    // The first four characters of the text (shorter texts are padded with NULs).
    explicit TBlockTagRec(std::string_view aText);
    // The four characters read as a little-endian u32.
    uint32_t Value() const;
    static TBlockTagRec FromValue(uint32_t aValue);
    // The four characters as text (a NUL among them ends nothing: every character is kept).
    std::u16string Text() const;
    bool operator==(const TBlockTagRec& aOther) const;
};

// The container's current format version.
inline constexpr uint16_t kQMPFormatMajor = 20;
inline constexpr uint16_t kQMPFormatMinor = 0;
// At most this many blocks in one container.
inline constexpr int32_t kQMPMaxBlocks = 12;
inline constexpr int32_t kQMPHeaderSize = 20;
inline constexpr int32_t kQMPEntrySize = 17;

// Fills the block's content into aStream when the container is written; its result is ignored.
using TQuillmoorProjectCallback = std::function<bool(const TBlockTagRec& aTag, TStream& aStream)>;
// A uniform random integer in 0 .. aRange - 1 (aRange >= 1): the source of the page order.
using TQMPRandomSource = std::function<uint32_t(uint32_t aRange)>;

class TQMPFileBlock : public TObjectEx {
    QM_CLASS(TQMPFileBlock, TObjectEx, .Exception = &ExceptionClassOf<EQuillmoorProjectException>)
public:
    // Adds the block to the container's list, which owns it. aStream may be null only for a block that
    // is damaged.
    TQMPFileBlock(TQuillmoorProjectFile& aProject, const TBlockTagRec& aTag, TBlockFlags aFlags,
                  TStream* aStream, bool aOwnStream);
    ~TQMPFileBlock() override;

    // Decodes a paged block into its data stream; nothing for a plain block. Raises on a damaged block.
    void Initialize();
    // Calls the callback (when there is one) to fill the stream, then returns the stream.
    TStream& GetSavableStream();
    // The decoded content of a paged block, the window onto the file of a plain one, at position 0;
    // null for a damaged block.
    TStream* GetStream();

    const TBlockTagRec& BlockTag() const { return fBlockTag; }
    TBlockFlags BlockFlags() const { return fBlockFlags; }
    TQuillmoorProjectFile& Project() const { return *fProject; }
    TStream* Stream() { return GetStream(); }
    const TQuillmoorProjectCallback& Callback() const { return fCallback; }
    void SetCallback(TQuillmoorProjectCallback aCallback) { fCallback = std::move(aCallback); }
    // The CRC-32 the directory gave for it (reading only).
    uint32_t StoredCRC() const { return fStoredCRC; }
    void SetStoredCRC(uint32_t aCRC) { fStoredCRC = aCRC; }
    bool Damaged() const { return fDamaged; }
    void SetDamaged() { fDamaged = true; }

private:
    void DecodePages();

    TBlockTagRec fBlockTag;
    TBlockFlags fBlockFlags;
    TQuillmoorProjectFile* fProject;
    TStream* fStream;
    std::unique_ptr<TMemoryStream> fDataStream;
    bool fOwnStream;
    TQuillmoorProjectCallback fCallback;
    uint32_t fStoredCRC = 0;
    bool fDamaged = false;
};

class TQMPFileBlockList : public TObjectList<TQMPFileBlock> {
public:
    bool BlockExists(const TBlockTagRec& aTag) const;
    // The first block with the tag, or null.
    TQMPFileBlock* Find(const TBlockTagRec& aTag) const;
};

class TQuillmoorProjectFile : public TObjectEx {
    QM_CLASS(TQuillmoorProjectFile, TObjectEx, .LogTagName = u"QMP",
             .Exception = &ExceptionClassOf<EQuillmoorProjectException>)
public:
    TQuillmoorProjectFile();
    ~TQuillmoorProjectFile() override;

    // Reads the container file. False when the file names a newer format (the user was asked), holds
    // no blocks, or a block is damaged (LastError says so); the errors of the header and directory
    // raise EQuillmoorProjectException naming the file.
    bool LoadFromFile(const std::u16string& aFileName);
    // Reads the container from byte 0 to the end of the stream. EQuillmoorProjectException is caught:
    // its message goes to LastError and the result is false.
    bool LoadFromStream(TStream& aStream);

    // The stream of the first block with the tag, at position 0; null when there is none or it is
    // damaged.
    TStream* GetStream(const TBlockTagRec& aTag);
    TStream* GetStream(std::string_view aTag) { return GetStream(TBlockTagRec(aTag)); }
    bool FileExists(const TBlockTagRec& aTag) const;
    bool FileExists(std::string_view aTag) const { return FileExists(TBlockTagRec(aTag)); }

    // Adding blocks for writing. The two first raise "A file with tag \"%.4s\" already exists!" for a tag
    // already present.
    void AddFileFromStream(const TBlockTagRec& aTag, TStream& aStream);
    void AddFileFromFile(const TBlockTagRec& aTag, const std::u16string& aFileName);
    void AddFileFromCallback(const TBlockTagRec& aTag, TQuillmoorProjectCallback aCallback);

    // Writes the container; a file goes through a temporary file renamed over the target, so the old
    // file stays whole when writing fails. Raises for more than 12 blocks and for sizes or offsets that
    // do not fit 32 bits.
    void SaveToFile(const std::u16string& aFileName);
    // Writes the container into the stream from its current position.
    void SaveToStream(TStream& aStream);
    // Frees the blocks and the streams.
    void Close();

    bool HasWarnings() const { return fWarnings.Count() > 0; }
    const std::u16string& LastError() const { return fLastError; }
    const TQMPVersionRec& Version() const { return fVersion; }
    const TStringList& Warnings() const { return fWarnings; }
    TQMPFileBlockList& Blocks() { return fBlocks; }
    // The tags of the blocks found damaged by the last load, in directory order.
    std::vector<TBlockTagRec> DamagedBlocks() const;

    // The page-order source of this container (default: a seeded Mersenne twister).
    void SetRandomSource(TQMPRandomSource aSource) { fRandom = std::move(aSource); }
    // The most bytes one paged block may inflate to (default 2 GiB).
    void SetInflateLimit(int64_t aLimit) { fInflateLimit = aLimit; }
    int64_t InflateLimit() const { return fInflateLimit; }

    // The address the version dialogs open: the program's web site.
    static std::u16string WebsiteAddress();
    static void SetWebsiteAddress(std::u16string aAddress);
    // What opens it (default: the system's browser through TSystemUtils::LaunchFile); an empty
    // function restores the default.
    static void SetOpenWebsiteHook(std::function<void(const std::u16string&)> aHook);

private:
    friend class TQMPFileBlock;

    bool ReadContainer();
    void WriteContainer(TStream& aStream);
    void WritePagedBlock(TStream& aOut, TQMPFileBlock& aBlock, uint8_t* aEntry);
    void CheckNoDuplicate(const TBlockTagRec& aTag) const;
    uint32_t RandomBelow(uint32_t aRange);

    TStringList fWarnings;
    std::unique_ptr<TStream> fBaseStream;
    bool fOwnsStream = false;
    TStream* fStream = nullptr;
    TQMPFileBlockList fBlocks;
    int64_t fStreamStartPos = 0;
    std::u16string fLastError;
    TQMPVersionRec fVersion;
    std::u16string fFileName;
    TQMPRandomSource fRandom;
    int64_t fInflateLimit = int64_t(2) << 30;
};

// The page size the writer uses for a compressed size of aSize bytes.
uint32_t QMPPageSize(int64_t aSize);

} // namespace qm
