/*
 * Reads and writes the project container: a header, a directory of tagged entries, then the
 * content of the blocks. Loading checks header and directory, opens a window on the stored bytes
 * of a block, undoes paging and compression where the entry's flag asks for it, and compares a
 * CRC-32 of the plain content. A damaged block is marked and the rest are still read, so a caller
 * can learn which ones were lost. Saving collects blocks first, from streams, files or callbacks,
 * then writes them in list order and fills in the directory last. One object serves one open
 * container at a time: while its stream is set, loading is refused until Close.
 */
#include "document/project_container.h"

#include "foundation/system_utils.h"
#include "platform/shell_services.h"
#include "rtl/bounded_streams.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <mutex>
#include <random>
#include <thread>

namespace qm {

namespace {

// A container whose first eight bytes differ from these is rejected before its version or block
// count is looked at.
constexpr uint8_t kSignature[8] = {0x89, 0x51, 0x4D, 0x50, 0x0D, 0x0A, 0x1A, 0x0A};
// Bit 0 of an entry's flag byte (offset 8 in the entry). It marks content that was deflated and
// cut into shuffled pages; with the bit clear the stored bytes are the content itself.
constexpr uint8_t kFlagZlibScrambled = 1;
// The furthest byte a block window can reach: the readers' windows take 31-bit offsets.
constexpr int64_t kMaxContainerEnd = std::numeric_limits<int32_t>::max();
constexpr int64_t kCRCPiece = 32 * 1024;
constexpr size_t kZlibPiece = 32 * 1024;

constexpr std::u16string_view SUnexpectedEndOfFile = u"Unexpected end of file";
constexpr std::u16string_view SNotAProjectFile = u"File is not a Quillmoor Project File";
constexpr std::u16string_view SNoBlocks = u"Project file does not contain any blocks!";
constexpr std::u16string_view SCorrupt = u"The project file is corrupt.";
constexpr std::u16string_view SBlockSizeNotPowerOf2 =
    u"Project file is corrupt (blocksize is not a power of 2)";
constexpr std::u16string_view SIndexOutOfBounds = u"Project file is corrupt: Block index out of bounds";
constexpr std::u16string_view SUnexpectedEndOfStream = u"Project file is corrupt: Unexpected end of stream";
constexpr std::u16string_view SDuplicateTag = u"A file with tag \"%s\" already exists!";
constexpr std::u16string_view SBlockDamaged = u"Block \"%s\" is damaged and was not read";
constexpr std::u16string_view SNewerMinor =
    u"Project file is stored in a newer format and might contain unsupported features";
constexpr std::u16string_view SNewerMajorQuestion =
    u"This project was created with a newer version of Quillmoor and cannot be opened. Do you want to "
    u"visit our website to check for a newer version of Quillmoor?";
constexpr std::u16string_view SNewerMinorQuestion =
    u"This project was created with a newer version of Quillmoor and contains features not supported by "
    u"this version. Do you want to visit our website to check for a newer version of Quillmoor?";

// Guards the address and the hook below, which static setters may change while another thread is
// loading a project.
std::mutex gWebsiteLock;
std::u16string gWebsite = u"https://www.quillmoor.com/";
std::function<void(const std::u16string&)> gOpenWebsite;

// Copies hook and address under the lock but calls out after releasing it. The mutex is not
// recursive, so a hook that itself set the address or the hook would deadlock if it ran with the
// lock held.
void OpenWebsite() {
    std::function<void(const std::u16string&)> hook;
    std::u16string address;
    {
        std::lock_guard lock(gWebsiteLock);
        hook = gOpenWebsite;
        address = gWebsite;
    }
    if (hook) {
        hook(address);
    } else {
        TSystemUtils::LaunchFile(address);
    }
}

// Numbers in the container are little-endian whatever the processor's own order, hence the shifts
// instead of a cast. The bytes 0A 00 01 00 give 0x0001000A, which is 65546.
uint32_t LoadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t LoadLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
void StoreLE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
void StoreLE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

[[noreturn]] void RaiseProject(std::u16string_view aText) {
    throw EQuillmoorProjectException(std::u16string(aText));
}

// The CRC-32 of the whole stream from byte 0 (libdeflate's, which folds many bytes at a time with
// carry-less multiplication where the processor has it); the position is restored.
uint32_t StreamCRC32(TStream& aStream) {
    uint32_t crc = 0;
    // A memory stream is summed in place, without copying and without moving its position. Other
    // streams are read piece by piece with the running CRC passed on, which gives the same value.
    // No bytes give 0 on both paths.
    if (auto* memory = dynamic_cast<TMemoryStream*>(&aStream); memory != nullptr) {
        return memory->Size() == 0
                   ? 0
                   : libdeflate_crc32(0, memory->Memory(), static_cast<size_t>(memory->Size()));
    }
    const int64_t saved = aStream.Position();
    aStream.SetPosition(0);
    std::vector<uint8_t> piece(kCRCPiece);
    for (;;) {
        const int64_t got = aStream.Read(piece.data(), kCRCPiece);
        if (got <= 0) {
            break;
        }
        crc = libdeflate_crc32(crc, piece.data(), static_cast<size_t>(got));
    }
    aStream.SetPosition(saved);
    return crc;
}

// The level of the blocks deflated in pieces: these are the big font blocks (a CJK font's is over
// 100 MB), which level 4 deflates in less than half the time the default level takes, in output about
// a sixth larger.
constexpr int kParallelLevel = 4;

// Deflates one piece as raw deflate data primed with the bytes before it (at most 32 KiB of them), ended
// by a full flush so that the next piece starts on a byte boundary, or, for the last piece, by the final
// block.
std::vector<uint8_t> DeflatePiece(const uint8_t* aData, size_t aSize, const uint8_t* aDictionary,
                                  size_t aDictionarySize, bool aLast) {
    z_stream z{};
    // The negative window size asks zlib for raw deflate data without header or checksum.
    // DeflateParallel adds one header and one checksum around the joined pieces, so a piece must
    // not bring its own.
    if (deflateInit2(&z, kParallelLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw EQuillmoorProjectException(u"Could not start the compression of a project block");
    }
    // The dictionary lets matches reach back into the preceding piece. The inflater has those
    // bytes in its window by then, because it reads the pieces as one continuous stream.
    if (aDictionarySize > 0) {
        deflateSetDictionary(&z, aDictionary, static_cast<uInt>(aDictionarySize));
    }
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(aSize)) + 64);
    z.next_in = const_cast<uint8_t*>(aData);
    z.avail_in = static_cast<uInt>(aSize);
    size_t written = 0;
    const int flush = aLast ? Z_FINISH : Z_FULL_FLUSH;
    for (;;) {
        z.next_out = out.data() + written;
        z.avail_out = static_cast<uInt>(out.size() - written);
        const int result = deflate(&z, flush);
        written = out.size() - z.avail_out;
        // A middle piece is finished only when its input is used up and output room is left over.
        // A full buffer may mean that part of the flush is still pending, and ending there would
        // cut the piece short; the buffer is doubled and deflate called again. The last piece ends
        // with Z_STREAM_END.
        if (result == Z_STREAM_END || (!aLast && z.avail_in == 0 && z.avail_out > 0)) {
            break;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            deflateEnd(&z);
            throw EQuillmoorProjectException(u"The compression of a project block failed");
        }
        // Growing may move the buffer, which is why next_out is computed afresh from the written
        // count at the top of the loop.
        out.resize(out.size() * 2);
    }
    deflateEnd(&z);
    out.resize(written);
    return out;
}

constexpr size_t kParallelPiece = 1 << 20;
constexpr size_t kDictionarySize = 32 * 1024;

// One zlib stream (RFC 1950) of the bytes: 1 MiB pieces deflated on worker threads (each primed with
// the 32 KiB before it) behind one header, and the Adler-32 of the whole combined from the pieces'.
std::vector<uint8_t> DeflateParallel(const uint8_t* aData, size_t aSize) {
    // Rounds up: 2.5 MiB makes three pieces, the last of 0.5 MiB. Empty input still makes one
    // piece, since the stream needs a final block.
    const size_t pieces = std::max<size_t>(1, (aSize + kParallelPiece - 1) / kParallelPiece);
    std::vector<std::vector<uint8_t>> deflated(pieces);
    std::vector<uLong> adlers(pieces);
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    // The atomic counter hands a piece index to one thread only, and that thread writes just the
    // slots of that index, so the result vectors need no lock. An exception must not leave a
    // thread function, as that would end the program; it is kept and raised again after the join.
    // The remaining pieces are still worked through.
    auto work = [&]() {
        for (size_t i = next++; i < pieces; i = next++) {
            try {
                const size_t start = i * kParallelPiece;
                const size_t size = std::min(kParallelPiece, aSize - start);
                // The first piece has nothing before it, so its dictionary is empty; the second
                // starts at 1 MiB and gets the full 32 KiB.
                const size_t dictionary = std::min(start, kDictionarySize);
                deflated[i] = DeflatePiece(aData + start, size, aData + start - dictionary, dictionary,
                                           i + 1 == pieces);
                adlers[i] = adler32(adler32(0, nullptr, 0), aData + start, static_cast<uInt>(size));
            } catch (...) {
                std::lock_guard lock(failureLock);
                failure = std::current_exception();
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, so it is clamped to 1 .. 8.
    // Five pieces on a 16-core machine use five threads: four workers and the caller, which is why
    // the loop below starts at 1.
    const size_t threads =
        std::min<size_t>(pieces, std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8));
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t) {
        workers.emplace_back(work);
    }
    work();
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    // Two bytes of zlib header and four of Adler-32 frame the pieces.
    size_t total = 2 + 4;
    for (const auto& piece : deflated) {
        total += piece.size();
    }
    std::vector<uint8_t> out;
    out.reserve(total);
    // Deflate with a 32 KiB window, a fast level (FLEVEL 1); the check bits make the header a multiple of
    // 31.
    out.push_back(0x78);
    // Read as one big-endian number the header is 0x785E, or 30814, which is 31 times 994.
    // Changing one of the two bytes means recomputing the check bits, or inflaters reject the
    // stream.
    out.push_back(0x5E);
    uLong adler = adler32(0, nullptr, 0);
    for (size_t i = 0; i < pieces; ++i) {
        out.insert(out.end(), deflated[i].begin(), deflated[i].end());
        const size_t size = std::min(kParallelPiece, aSize - i * kParallelPiece);
        // Combining needs the plain length of the piece that is appended, not its deflated length,
        // and the pieces must come in their original order.
        adler = adler32_combine(adler, adlers[i], static_cast<z_off_t>(size));
        // Swapping with an empty vector releases the piece's memory at once, so that the joined
        // output and all the pieces need not be held together to the end.
        std::vector<uint8_t>().swap(deflated[i]);
    }
    // zlib stores its checksum with the highest byte first, unlike the container's own numbers.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(adler >> shift));
    }
    return out;
}

// The zlib stream of the whole stream from byte 0, at the default level. A memory stream of more than
// 1 MiB is deflated in pieces on several threads.
std::vector<uint8_t> DeflateWhole(TStream& aStream) {
    if (auto* memory = dynamic_cast<TMemoryStream*>(&aStream);
        memory != nullptr && memory->Size() > int64_t(kParallelPiece)) {
        return DeflateParallel(memory->Memory(), static_cast<size_t>(memory->Size()));
    }
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) {
        RaiseProject(u"Could not start the compression of a project block");
    }
    std::vector<uint8_t> out;
    std::vector<uint8_t> in(kZlibPiece);
    std::vector<uint8_t> buffer(kZlibPiece);
    aStream.SetPosition(0);
    // The stream is read until a read yields nothing, and that empty read triggers Z_FINISH. The
    // inner loop repeats while the output buffer came back full, since deflate may then hold more.
    // An empty stream therefore still gives a short but complete zlib stream, so a paged block has
    // at least one page.
    int flush = Z_NO_FLUSH;
    try {
        do {
            const int64_t got = aStream.Read(in.data(), static_cast<int64_t>(in.size()));
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(std::max<int64_t>(got, 0));
            flush = got <= 0 ? Z_FINISH : Z_NO_FLUSH;
            do {
                z.next_out = buffer.data();
                z.avail_out = static_cast<uInt>(buffer.size());
                deflate(&z, flush);
                out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
            } while (z.avail_out == 0);
        } while (flush != Z_FINISH);
    } catch (...) {
        deflateEnd(&z);
        throw;
    }
    deflateEnd(&z);
    return out;
}

// One pass of libdeflate into a buffer of room for 16 times the compressed size (memory that is never
// written costs nothing but address space): true when the data is exactly one zlib stream that fits.
// Anything else is left to zlib's streaming inflate, which also gives the precise error.
bool InflateInOnePass(const uint8_t* aData, size_t aSize, int64_t aLimit, TMemoryStream& aOut) {
    // The room is 16 times the compressed size, but at least 1 MiB and at most the limit. 10,000
    // compressed bytes get 1,048,576 bytes, 100,000 get 1,600,000. A block that packs more tightly
    // than that does not fit and takes the streaming path.
    const int64_t room = std::min<int64_t>(aLimit, std::max<int64_t>(int64_t(aSize) * 16, int64_t(1) << 20));
    if (room <= 0 || aOut.Size() != 0) {
        return false;
    }
    // The destructor frees the libdeflate handle on each of the returns below.
    struct TDecompressor {
        libdeflate_decompressor* Handle = libdeflate_alloc_decompressor();
        ~TDecompressor() { libdeflate_free_decompressor(Handle); }
    } decompressor;
    if (decompressor.Handle == nullptr) {
        return false;
    }
    // Capacity comes first because libdeflate writes straight into the stream's memory. The
    // stream's size is raised only after success, to the number of bytes really produced, and the
    // surplus capacity is then given back.
    aOut.SetCapacity(room);
    size_t used = 0;
    size_t produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        decompressor.Handle, aData, aSize, aOut.Memory(), static_cast<size_t>(room), &used, &produced);
    // Bytes left over after the zlib stream count as a failure here too, so that the streaming
    // path can raise its own error for them.
    if (result != LIBDEFLATE_SUCCESS || used != aSize) {
        return false;
    }
    aOut.ExtendUninitialized(static_cast<int64_t>(produced));
    aOut.SetCapacity(static_cast<int64_t>(produced));
    return true;
}

// Inflates one complete zlib stream into aOut; raises when the data is not exactly one stream or would
// inflate beyond aLimit bytes.
void InflateWhole(const uint8_t* aData, size_t aSize, int64_t aLimit, TMemoryStream& aOut) {
    if (InflateInOnePass(aData, aSize, aLimit, aOut)) {
        return;
    }
    // The failed attempt may have left a large capacity and partial bytes behind, so the streaming
    // path starts from an empty stream.
    aOut.Clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        RaiseProject(u"Could not start the decompression of a project block");
    }
    std::vector<uint8_t> buffer(kZlibPiece);
    size_t offered = 0;
    int result = Z_OK;
    try {
        while (result != Z_STREAM_END) {
            if (z.avail_in == 0 && offered < aSize) {
                // zlib counts its input in 32 bits, so the data is offered in portions of at most
                // 1 GiB.
                const size_t piece = std::min<size_t>(aSize - offered, 1u << 30);
                z.next_in = const_cast<uint8_t*>(aData + offered);
                z.avail_in = static_cast<uInt>(piece);
                offered += piece;
            }
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            result = inflate(&z, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) {
                RaiseProject(u"Project file is corrupt: the compressed data of a block cannot be inflated");
            }
            const size_t produced = buffer.size() - z.avail_out;
            // Checked before the write, so the output does not grow past the limit. At most one 32
            // KiB buffer is inflated beyond it.
            if (aOut.Size() + static_cast<int64_t>(produced) > aLimit) {
                RaiseProject(u"Project file is corrupt: a block inflates beyond the size limit");
            }
            aOut.WriteBuffer(buffer.data(), static_cast<int64_t>(produced));
            // Catches data that ends early when the last call still took input but gave no output.
            // If that call did give output, the next one can make no progress and returns
            // Z_BUF_ERROR, which the check above turns into an error. Either way the loop ends.
            if (result != Z_STREAM_END && produced == 0 && z.avail_in == 0 && offered >= aSize) {
                RaiseProject(SUnexpectedEndOfStream);
            }
        }
        if (z.avail_in != 0 || offered < aSize) {
            RaiseProject(u"Project file is corrupt: data follows the compressed stream of a block");
        }
    } catch (...) {
        inflateEnd(&z);
        throw;
    }
    inflateEnd(&z);
}

// Decides only how a block is written. Reading goes by the flag byte of the entry, so a block
// stored the other way under one of these tags is still read correctly.
bool IsPagedTag(const TBlockTagRec& aTag) {
    return aTag == TBlockTagRec("META") || aTag == TBlockTagRec("GLYF") || aTag == TBlockTagRec("LUTL") ||
           aTag == TBlockTagRec("FONT");
}

std::u16string TagText(const TBlockTagRec& aTag) {
    return aTag.Text();
}

} // namespace

// ---- TBlockTagRec

TBlockTagRec::TBlockTagRec(std::string_view aText) {
    // Characters past the fourth are ignored; a shorter text leaves the remaining places as they
    // were initialised.
    for (size_t i = 0; i < 4 && i < aText.size(); ++i) {
        Chars[i] = aText[i];
    }
}

uint32_t TBlockTagRec::Value() const {
    return LoadLE32(reinterpret_cast<const uint8_t*>(Chars));
}

TBlockTagRec TBlockTagRec::FromValue(uint32_t aValue) {
    TBlockTagRec tag;
    StoreLE32(reinterpret_cast<uint8_t*>(tag.Chars), aValue);
    return tag;
}

std::u16string TBlockTagRec::Text() const {
    std::u16string text;
    for (char c : Chars) {
        // The step through uint8_t keeps bytes above 0x7F from being sign-extended where char is
        // signed: 0xE9 becomes U+00E9 and not U+FFE9.
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    }
    return text;
}

bool TBlockTagRec::operator==(const TBlockTagRec& aOther) const {
    return Value() == aOther.Value();
}

// Takes the compressed size, not the plain one. 10,239 bytes are cut into ten pages of 1024,
// 10,240 bytes into five of 2048, and 300,000 bytes into ten of 32768. The results must stay
// powers of two, because DecodePages refuses others. The chosen size is stored with the block, so
// reading does not depend on these thresholds.
uint32_t QMPPageSize(int64_t aSize) {
    if (aSize < 10240) {
        return 1024;
    }
    if (aSize < 51200) {
        return 2048;
    }
    if (aSize < 102400) {
        return 8192;
    }
    if (aSize < 1024000) {
        return 32768;
    }
    return 524288;
}

// ---- TQMPFileBlock

TQMPFileBlock::TQMPFileBlock(TQuillmoorProjectFile& aProject, const TBlockTagRec& aTag, TBlockFlags aFlags,
                             TStream* aStream, bool aOwnStream)
    : fBlockTag(aTag), fBlockFlags(aFlags), fProject(&aProject), fStream(aStream),
      fDataStream(std::make_unique<TMemoryStream>()), fOwnStream(aOwnStream) {
    // The block enters itself in the project's list, which is why callers create one with new and
    // may drop the pointer.
    aProject.fBlocks.Add(this);
}

TQMPFileBlock::~TQMPFileBlock() {
    if (fOwnStream) {
        delete fStream;
    }
}

// Must run before GetStream on a loaded block, since it fills the stream that GetStream returns
// for paged content. A null stream means the directory entry reached past the end of the
// container.
void TQMPFileBlock::Initialize() {
    if (fStream == nullptr) {
        RaiseError(SCorrupt);
    }
    if (fBlockFlags.Contains(TBlockFlag::bfZlibScrambled)) {
        DecodePages();
    }
}

// Undoes what WritePagedBlock does. The stored bytes are a page count, a page size, a table of one
// 32-bit index per page, and the pages in shuffled order. Putting them back in order yields one
// zlib stream, which is then inflated. Counts and indexes are checked before they size a buffer or
// address one.
void TQMPFileBlock::DecodePages() {
    TStream& source = *fStream;
    const int64_t storedSize = source.Size();
    source.SetPosition(0);
    uint8_t head[8];
    if (source.Read(head, 8) != 8) {
        RaiseError(SUnexpectedEndOfStream);
    }
    const uint32_t count = LoadLE32(head);
    const uint32_t pageSize = LoadLE32(head + 4);
    if (pageSize == 0 || (pageSize & (pageSize - 1)) != 0) {
        RaiseError(SBlockSizeNotPowerOf2);
    }
    // Computed in 64 bits, so a huge count cannot wrap round. It also ties the table allocated
    // below to bytes that are really stored.
    if (count == 0 || 8 + 4 * static_cast<int64_t>(count) > storedSize) {
        RaiseError(SUnexpectedEndOfStream);
    }
    std::vector<uint8_t> tableBytes(4 * static_cast<size_t>(count));
    source.ReadBuffer(tableBytes.data(), static_cast<int64_t>(tableBytes.size()));
    const int64_t compressedSize = storedSize - 8 - 4 * static_cast<int64_t>(count);
    // Exactly N pages: N - 1 full ones and a last one of 1 .. P bytes.
    if ((compressedSize + pageSize - 1) / pageSize != count) {
        RaiseError(SUnexpectedEndOfStream);
    }
    std::vector<uint32_t> table(count);
    std::vector<bool> seen(count, false);
    for (uint32_t i = 0; i < count; ++i) {
        table[i] = LoadLE32(tableBytes.data() + 4 * static_cast<size_t>(i));
        // The indexes must form a permutation of 0 .. count - 1. One out of range would write
        // outside the buffer, and a repeated one would leave another page's place unfilled.
        if (table[i] >= count || seen[table[i]]) {
            RaiseError(SIndexOutOfBounds);
        }
        seen[table[i]] = true;
    }
    // Only the last page may be short, so it has to stay in last place; elsewhere it would leave a
    // gap in the joined data.
    if (table[count - 1] != count - 1) {
        RaiseError(SIndexOutOfBounds);
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(compressedSize));
    for (uint32_t i = 0; i + 1 < count; ++i) {
        // Entry i tells where the i-th stored page belongs. With the table 2, 0, 1, 3 the first
        // stored page goes to offset 2 * pageSize and the second to the start.
        if (source.Read(buffer.data() + static_cast<size_t>(table[i]) * pageSize, pageSize) != pageSize) {
            RaiseError(SUnexpectedEndOfStream);
        }
    }
    const int64_t lastSize = compressedSize - static_cast<int64_t>(count - 1) * pageSize;
    if (source.Read(buffer.data() + static_cast<size_t>(count - 1) * pageSize, lastSize) != lastSize) {
        RaiseError(SUnexpectedEndOfStream);
    }
    fDataStream->Clear();
    InflateWhole(buffer.data(), buffer.size(), fProject->InflateLimit(), *fDataStream);
    fDataStream->SetPosition(0);
}

// Runs the callback on every call, with the same stream. The writers therefore call this once per
// block and keep the reference for size, CRC and copying.
TStream& TQMPFileBlock::GetSavableStream() {
    if (fCallback) {
        fCallback(fBlockTag, *fStream);
    }
    return *fStream;
}

// Null for a damaged block or one without a stream. The block keeps ownership, and repeated calls
// rewind and return the same stream, so two readers of one block would disturb each other's
// position.
TStream* TQMPFileBlock::GetStream() {
    if (fDamaged || fStream == nullptr) {
        return nullptr;
    }
    TStream* stream = fBlockFlags.Contains(TBlockFlag::bfZlibScrambled) ? fDataStream.get() : fStream;
    stream->SetPosition(0);
    return stream;
}

// ---- TQMPFileBlockList

TQMPFileBlock* TQMPFileBlockList::Find(const TBlockTagRec& aTag) const {
    for (TQMPFileBlock* block : *this) {
        if (block->BlockTag() == aTag) {
            return block;
        }
    }
    return nullptr;
}

bool TQMPFileBlockList::BlockExists(const TBlockTagRec& aTag) const {
    return Find(aTag) != nullptr;
}

// ---- TQuillmoorProjectFile

TQuillmoorProjectFile::TQuillmoorProjectFile() = default;

TQuillmoorProjectFile::~TQuillmoorProjectFile() {
    Close();
}

std::u16string TQuillmoorProjectFile::WebsiteAddress() {
    std::lock_guard lock(gWebsiteLock);
    return gWebsite;
}

void TQuillmoorProjectFile::SetWebsiteAddress(std::u16string aAddress) {
    std::lock_guard lock(gWebsiteLock);
    gWebsite = std::move(aAddress);
}

void TQuillmoorProjectFile::SetOpenWebsiteHook(std::function<void(const std::u16string&)> aHook) {
    std::lock_guard lock(gWebsiteLock);
    gOpenWebsite = std::move(aHook);
}

void TQuillmoorProjectFile::Close() {
    // Blocks go first because their windows read through fStream, which in turn reads through
    // fBaseStream. The order follows these dependencies from the outside in.
    fBlocks.Clear();
    if (fOwnsStream) {
        delete fStream;
    }
    fStream = nullptr;
    fOwnsStream = false;
    fBaseStream.reset();
}

bool TQuillmoorProjectFile::LoadFromFile(const std::u16string& aFileName) {
    // fStream stays set after a load, even one that returned false, so another load needs a Close
    // first.
    CheckCondition(fStream == nullptr, u"Project file is already opened!");
    Close();
    fFileName = aFileName;
    fBaseStream = std::make_unique<TFileStream>(aFileName, TFileMode::fmOpenRead);
    const int64_t size = fBaseStream->Size();
    if (size > kMaxContainerEnd) {
        RaiseError(u"The project file %s is too large to be a Quillmoor Project File", {aFileName});
    }
    fStream = new TSubStream(*fBaseStream, 0, static_cast<int32_t>(size));
    fOwnsStream = true;
    try {
        // Project errors are raised again with the file name in front. A damaged block does not
        // raise: it makes the result false, with LastError and Warnings telling more.
        return ReadContainer();
    } catch (const EQuillmoorProjectException& e) {
        RaiseError(u"%s: %s", {aFileName, e.Message()});
    }
}

// Unlike LoadFromFile, project errors from reading end up in LastError with a result of false. The
// container must start at byte 0 of the stream. The caller keeps ownership and must keep the
// stream alive until Close, because unpaged blocks are read from it on demand.
bool TQuillmoorProjectFile::LoadFromStream(TStream& aStream) {
    CheckCondition(fStream == nullptr, u"Project file is already opened!");
    Close();
    fFileName.clear();
    try {
        const int64_t size = aStream.Size();
        if (size > kMaxContainerEnd) {
            RaiseError(u"The project stream is too large to be a Quillmoor Project File");
        }
        fStream = new TSubStream(aStream, 0, static_cast<int32_t>(size));
        fOwnsStream = true;
        return ReadContainer();
    } catch (const EQuillmoorProjectException& e) {
        fLastError = e.Message();
        return false;
    }
}

bool TQuillmoorProjectFile::ReadContainer() {
    fWarnings.Clear();
    fLastError.clear();
    TStream& stream = *fStream;
    stream.SetPosition(0);
    uint8_t header[kQMPHeaderSize];
    if (stream.Read(header, kQMPHeaderSize) != kQMPHeaderSize) {
        RaiseError(SUnexpectedEndOfFile);
    }
    if (!std::equal(std::begin(kSignature), std::end(kSignature), header)) {
        RaiseError(SNotAProjectFile);
    }
    // Bytes 8 to 11 hold the version of the writing application and are not looked at here; only
    // the format version at 12 and 14 decides. It is tested before the directory is read, so a
    // newer major format is not interpreted by the old rules.
    fVersion.VerMajor = LoadLE16(header + 12);
    fVersion.VerMinor = LoadLE16(header + 14);
    if (fVersion.VerMajor > kQMPFormatMajor) {
        if (ShowMessageDialog(SNewerMajorQuestion, TMsgDlgType::mtError,
                              {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0) == mrYes) {
            OpenWebsite();
        }
        return false;
    }
    if (fVersion.VerMajor == kQMPFormatMajor && fVersion.VerMinor > kQMPFormatMinor) {
        const TModalResult answer =
            ShowMessageDialog(SNewerMinorQuestion, TMsgDlgType::mtWarning,
                              {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, 0);
        // Yes opens the website and gives up the load. No goes on reading and leaves a warning.
        // Cancel, or another way of closing the dialog, stops the load without an error text.
        if (answer == mrYes) {
            OpenWebsite();
            return false;
        }
        if (answer != mrNo) {
            return false;
        }
        fWarnings.Add(SNewerMinor);
    }
    const uint32_t count = LoadLE32(header + 16);
    if (count == 0) {
        LogText(SNoBlocks);
        return false;
    }
    // The limit is tested before the directory is allocated, so a nonsense count cannot ask for a
    // huge buffer.
    if (count > static_cast<uint32_t>(kQMPMaxBlocks)) {
        RaiseError(SNotAProjectFile);
    }
    std::vector<uint8_t> directory(static_cast<size_t>(count) * kQMPEntrySize);
    if (stream.Read(directory.data(), static_cast<int64_t>(directory.size())) !=
        static_cast<int64_t>(directory.size())) {
        RaiseError(SUnexpectedEndOfFile);
    }
    const int64_t fileSize = stream.Size();
    bool failed = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = directory.data() + static_cast<size_t>(i) * kQMPEntrySize;
        const TBlockTagRec tag = TBlockTagRec::FromValue(LoadLE32(entry));
        const uint32_t crc = LoadLE32(entry + 4);
        TBlockFlags flags;
        if ((entry[8] & kFlagZlibScrambled) != 0) {
            flags.Include(TBlockFlag::bfZlibScrambled);
        }
        const int64_t size = LoadLE32(entry + 9);
        const int64_t offset = LoadLE32(entry + 13);
        TStream* window = nullptr;
        // Both numbers were widened to 64 bits, so 0xFFFFFFFF + 1 gives 4294967296 and not 0. As
        // the container is no longer than a signed 32-bit number can express, passing this test
        // also means that both casts below lose nothing.
        if (offset + size <= fileSize) {
            window = new TSubStream(stream, static_cast<int32_t>(offset), static_cast<int32_t>(size));
        }
        // The block is created even without a window, so that it stays in the list and
        // DamagedBlocks can report its tag.
        auto* block = new TQMPFileBlock(*this, tag, flags, window, true);
        block->SetStoredCRC(crc);
        try {
            block->Initialize();
            TStream* content = block->GetStream();
            // The CRC covers the plain content, after pages and compression are undone, just as
            // the writers compute it.
            if (StreamCRC32(*content) != crc) {
                RaiseError(u"CRC mismatch");
            }
        } catch (const Exception& e) {
            LogError(u"Block %s: %s", {TagText(tag), e.Message()});
            block->SetDamaged();
            fWarnings.Add(Format(SBlockDamaged, {TagText(tag)}));
            failed = true;
        } catch (const std::bad_alloc&) {
            block->SetDamaged();
            fWarnings.Add(Format(SBlockDamaged, {TagText(tag)}));
            failed = true;
        }
    }
    if (failed) {
        fLastError = std::u16string(SCorrupt);
    }
    return !failed;
}

std::vector<TBlockTagRec> TQuillmoorProjectFile::DamagedBlocks() const {
    std::vector<TBlockTagRec> tags;
    for (TQMPFileBlock* block : fBlocks) {
        if (block->Damaged()) {
            tags.push_back(block->BlockTag());
        }
    }
    return tags;
}

TStream* TQuillmoorProjectFile::GetStream(const TBlockTagRec& aTag) {
    TQMPFileBlock* block = fBlocks.Find(aTag);
    return block != nullptr ? block->GetStream() : nullptr;
}

bool TQuillmoorProjectFile::FileExists(const TBlockTagRec& aTag) const {
    return fBlocks.BlockExists(aTag);
}

void TQuillmoorProjectFile::CheckNoDuplicate(const TBlockTagRec& aTag) const {
    if (fBlocks.BlockExists(aTag)) {
        RaiseError(SDuplicateTag, {TagText(aTag)});
    }
}

void TQuillmoorProjectFile::AddFileFromStream(const TBlockTagRec& aTag, TStream& aStream) {
    CheckCondition(fStream == nullptr, u"Cannot add files to an open project");
    CheckNoDuplicate(aTag);
    // The block does not own this stream, so the caller must keep it alive until the project has
    // been saved.
    new TQMPFileBlock(*this, aTag, {}, &aStream, false);
}

void TQuillmoorProjectFile::AddFileFromFile(const TBlockTagRec& aTag, const std::u16string& aFileName) {
    CheckNoDuplicate(aTag);
    // The file is opened before the block exists, so a file that cannot be opened leaves the list
    // unchanged.
    auto file = std::make_unique<TFileStream>(aFileName, TFileMode::fmOpenRead);
    new TQMPFileBlock(*this, aTag, {}, file.release(), true);
}

void TQuillmoorProjectFile::AddFileFromCallback(const TBlockTagRec& aTag,
                                                TQuillmoorProjectCallback aCallback) {
    // The memory stream is empty now; the callback fills it during the save, when the block is
    // about to be written.
    auto* block = new TQMPFileBlock(*this, aTag, {}, new TMemoryStream(), true);
    block->SetCallback(std::move(aCallback));
}

uint32_t TQuillmoorProjectFile::RandomBelow(uint32_t aRange) {
    // WritePagedBlock asks with a range of 0 for a single-page block. Without this return, aCount
    // - 1 would wrap round to 4294967295.
    if (aRange <= 1) {
        return 0;
    }
    if (!fRandom) {
        auto engine = std::make_shared<std::mt19937>(std::random_device{}());
        fRandom = [engine](uint32_t aCount) {
            return std::uniform_int_distribution<uint32_t>(0, aCount - 1)(*engine);
        };
    }
    // fRandom may hold another function than the default one, so its result is capped to keep it a
    // valid index.
    return std::min(fRandom(aRange), aRange - 1);
}

void TQuillmoorProjectFile::SaveToFile(const std::u16string& aFileName) {
    TMemoryStream buffer;
    // The whole container is built in memory first. An error in a callback or in the compression
    // is raised before the target file is touched.
    WriteContainer(buffer);
    const int error = WriteFileReplacing(
        NativePath(aFileName),
        std::string_view(reinterpret_cast<const char*>(buffer.Memory()), static_cast<size_t>(buffer.Size())));
    if (error != 0) {
        RaiseError(u"Could not write the project file %s: %s", {aFileName, SysErrorMessage(error)});
    }
}

void TQuillmoorProjectFile::SaveToStream(TStream& aStream) {
    WriteContainer(aStream);
    // From here on the project counts as open on this stream, so AddFileFromStream and the loads
    // are refused until Close. The stream remains the caller's.
    fStream = &aStream;
    fOwnsStream = false;
}

void TQuillmoorProjectFile::WriteContainer(TStream& aStream) {
    const int32_t count = fBlocks.Count();
    if (count > kQMPMaxBlocks) {
        RaiseError(u"A project file holds at most %d blocks, not %d", {kQMPMaxBlocks, count});
    }
    // Offsets in the directory count from this position, so they are right even when the stream
    // already holds other data before the container.
    fStreamStartPos = aStream.Position();
    int32_t major = 15;
    int32_t minor = 0;
    int32_t build = 0;
    TSystemUtils::AppVersion(major, minor, build);
    uint8_t header[kQMPHeaderSize];
    std::copy(std::begin(kSignature), std::end(kSignature), header);
    StoreLE16(header + 8, static_cast<uint16_t>(major));
    StoreLE16(header + 10, static_cast<uint16_t>(minor));
    StoreLE16(header + 12, kQMPFormatMajor);
    StoreLE16(header + 14, kQMPFormatMinor);
    StoreLE32(header + 16, static_cast<uint32_t>(count));
    aStream.WriteBuffer(header, kQMPHeaderSize);
    const int64_t directoryPos = aStream.Position();
    std::vector<uint8_t> directory(static_cast<size_t>(count) * kQMPEntrySize, 0);
    // Zeros reserve the directory's place, because sizes, offsets and CRCs are known only once the
    // blocks are written. The stream must therefore allow seeking back. It ends up positioned just
    // behind the directory, not at the end of the container.
    aStream.WriteBuffer(directory.data(), static_cast<int64_t>(directory.size()));
    for (int32_t i = 0; i < count; ++i) {
        TQMPFileBlock& block = *fBlocks[i];
        uint8_t* entry = directory.data() + static_cast<size_t>(i) * kQMPEntrySize;
        if (IsPagedTag(block.BlockTag())) {
            WritePagedBlock(aStream, block, entry);
            continue;
        }
        TStream& content = block.GetSavableStream();
        const int64_t offset = aStream.Position() - fStreamStartPos;
        const int64_t size = content.Size();
        // Tested before the block's bytes go out; the same bound is applied to a whole container
        // when it is loaded.
        if (offset + size > kMaxContainerEnd) {
            RaiseError(u"The project block %s does not fit the project file", {TagText(block.BlockTag())});
        }
        StoreLE32(entry, block.BlockTag().Value());
        StoreLE32(entry + 4, StreamCRC32(content));
        entry[8] = 0;
        StoreLE32(entry + 9, static_cast<uint32_t>(size));
        StoreLE32(entry + 13, static_cast<uint32_t>(offset));
        content.SetPosition(0);
        // An empty block gets a directory entry of size 0 and no bytes.
        if (size > 0) {
            aStream.CopyFrom(content, size);
        }
    }
    aStream.SetPosition(directoryPos);
    aStream.WriteBuffer(directory.data(), static_cast<int64_t>(directory.size()));
}

// Writes one block in the layout DecodePages reads, and fills its directory entry in memory;
// WriteContainer puts the directory into the stream later.
void TQuillmoorProjectFile::WritePagedBlock(TStream& aOut, TQMPFileBlock& aBlock, uint8_t* aEntry) {
    TStream& content = aBlock.GetSavableStream();
    const std::vector<uint8_t> compressed = DeflateWhole(content);
    const int64_t size = static_cast<int64_t>(compressed.size());
    TStream& out = aOut;
    const int64_t offset = out.Position() - fStreamStartPos;
    const uint32_t pageSize = QMPPageSize(size);
    const uint32_t pages = static_cast<uint32_t>((size + pageSize - 1) / pageSize);
    // 5,000 compressed bytes make five pages of 1024 and take 5000 + 4 * 5 + 8 = 5028 bytes. This
    // stored size goes into the entry, while the CRC is that of the plain content.
    const int64_t storedSize = size + 4 * static_cast<int64_t>(pages) + 8;
    if (offset + storedSize > kMaxContainerEnd) {
        RaiseError(u"The project block %s does not fit the project file", {TagText(aBlock.BlockTag())});
    }
    StoreLE32(aEntry, aBlock.BlockTag().Value());
    StoreLE32(aEntry + 4, StreamCRC32(content));
    aEntry[8] = kFlagZlibScrambled;
    StoreLE32(aEntry + 9, static_cast<uint32_t>(storedSize));
    StoreLE32(aEntry + 13, static_cast<uint32_t>(offset));

    std::vector<uint32_t> table(pages);
    for (uint32_t i = 0; i < pages; ++i) {
        table[i] = i;
    }
    for (uint32_t k = 0; k < pages; ++k) {
        // The first pages - 1 entries hold just the numbers 0 .. pages - 2, so a and b stay in
        // that range and the last entry is not moved. Swapping keeps the table a permutation. With
        // four pages, a = 0 and b = 2 turn 0, 1, 2, 3 into 2, 1, 0, 3. A single page swaps with
        // itself.
        const uint32_t a = table[RandomBelow(pages - 1)];
        const uint32_t b = table[RandomBelow(pages - 1)];
        std::swap(table[a], table[b]);
    }
    std::vector<uint8_t> head(8 + 4 * static_cast<size_t>(pages));
    StoreLE32(head.data(), pages);
    StoreLE32(head.data() + 4, pageSize);
    for (uint32_t i = 0; i < pages; ++i) {
        StoreLE32(head.data() + 8 + 4 * static_cast<size_t>(i), table[i]);
    }
    out.WriteBuffer(head.data(), static_cast<int64_t>(head.size()));
    for (uint32_t i = 0; i + 1 < pages; ++i) {
        // The i-th page written is page table[i] of the compressed data, so the reader can use the
        // table directly as target positions.
        out.WriteBuffer(compressed.data() + static_cast<size_t>(table[i]) * pageSize, pageSize);
    }
    // The remainder is 1 .. pageSize bytes: a size that is an exact multiple gives a full last
    // page, not an empty one.
    const int64_t last = size - static_cast<int64_t>(pages - 1) * pageSize;
    out.WriteBuffer(compressed.data() + static_cast<size_t>(table[pages - 1]) * pageSize, last);
}

} // namespace qm
