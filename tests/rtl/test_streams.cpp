// Memory and file streams at their edges: empty streams, positions outside the data, whole-source copies,
// and the errors a file stream raises when the system refuses.
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include "support/whole_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Owns a fresh folder for one test and deletes it with its content. The tests declare it ahead of
// their streams, so those are destroyed, and their files closed, before the folder goes.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm_streams_XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer itself, so the final name is known only
        // after the call and is then copied to fPath.
        if (::mkdtemp(pattern.data()) != nullptr) {
            fPath = pattern;
        }
    }
    ~TempFolder() {
        // The overload with an error code reports failures there instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }
    std::u16string File(const std::string& name) const { return Utf8ToUtf16((fPath / name).string()); }
    std::filesystem::path Path(const std::string& name) const { return fPath / name; }

private:
    std::filesystem::path fPath;
};

} // namespace

TEST(MemoryStream, ZeroLengthTransfersOnAnEmptyStreamChangeNothing) {
    TMemoryStream stream;
    ASSERT_EQ(stream.Memory(), nullptr);
    // A null buffer is allowed when the count is 0, and such a read does not raise even though the
    // stream is at its end.
    stream.WriteBuffer(nullptr, 0);
    stream.ReadBuffer(nullptr, 0);
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(stream.Memory(), nullptr);
}

TEST(MemoryStream, NegativePositionsReadAndWriteNothing) {
    TMemoryStream stream;
    const uint8_t bytes[] = {1, 2, 3};
    stream.WriteBuffer(bytes, 3);
    // The position itself is accepted; the transfers react to it. Read and Write report 0 bytes,
    // while the Buffer forms raise because they must move the full count.
    stream.SetPosition(-2);
    uint8_t got = 0;
    EXPECT_EQ(stream.Read(&got, 1), 0);
    EXPECT_EQ(stream.Write(bytes, 1), 0);
    EXPECT_THROW(stream.ReadBuffer(&got, 1), EReadError);
    EXPECT_THROW(stream.WriteBuffer(bytes, 1), EWriteError);
    EXPECT_EQ(stream.ToBytes(), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(MemoryStream, WritingPastTheEndZeroesTheGap) {
    TMemoryStream stream;
    // Bytes 0 to 2 are never written, so the stream has to fill them with zeros.
    stream.SetPosition(3);
    const uint8_t byte = 9;
    stream.WriteBuffer(&byte, 1);
    EXPECT_EQ(stream.ToBytes(), (std::vector<uint8_t>{0, 0, 0, 9}));
}

TEST(MemoryStream, CopyFromZeroCopiesTheWholeSourceFromItsStart) {
    TBytesStream source({1, 2, 3, 4});
    // A count of 0 ignores this position and copies from the start; otherwise just the 4 would
    // arrive.
    source.SetPosition(3);
    TMemoryStream target;
    EXPECT_EQ(target.CopyFrom(source, 0), 4);
    EXPECT_EQ(target.ToBytes(), (std::vector<uint8_t>{1, 2, 3, 4}));

    TBytesStream empty;
    TMemoryStream none;
    EXPECT_EQ(none.CopyFrom(empty, 0), 0);
    EXPECT_EQ(none.Size(), 0);

    // Any other count starts at the current position. Two bytes are left here and three are asked
    // for.
    source.SetPosition(2);
    TMemoryStream tooMuch;
    EXPECT_THROW(tooMuch.CopyFrom(source, 3), EReadError);
}

TEST(FileStream, OpenAndCreateErrorsNameTheFileAndTheReason) {
    TempFolder folder;
    const std::u16string missing = folder.File("missing.bin");
    try {
        TFileStream stream(missing, TFileMode::fmOpenRead);
        FAIL() << "opened a file that does not exist";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), u"Cannot open file \"" + missing + u"\". " + SysErrorMessage(ENOENT));
    }
    // Creating a file does not create the folders on its path.
    const std::u16string inMissingFolder = folder.File("no/such/folder.bin");
    try {
        TFileStream stream(inMissingFolder, TFileMode::fmCreate);
        FAIL() << "created a file in a folder that does not exist";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(),
                  u"Cannot create file \"" + inMissingFolder + u"\". " + SysErrorMessage(ENOENT));
    }
    std::filesystem::create_directory(folder.Path("folder"));
    // A plain POSIX open for reading succeeds on a folder, so the refusal needs a check beyond
    // that call.
    EXPECT_THROW(TFileStream(folder.File("folder"), TFileMode::fmOpenRead), EFOpenError);
}

TEST(FileStream, ShortReadsRaiseAndPartialReadsReturnWhatIsThere) {
    TempFolder folder;
    const std::u16string name = folder.File("data.bin");
    {
        // The inner block closes the writing stream before the file is opened again for reading.
        TFileStream out(name, TFileMode::fmCreate);
        out.WriteBuffer("abc", 3);
        out.Flush();
    }
    TFileStream in(name, TFileMode::fmOpenRead);
    EXPECT_EQ(in.Size(), 3);
    char buffer[8] = {};
    EXPECT_EQ(in.Read(buffer, 8), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // At the end Read returns 0 and raises nothing.
    EXPECT_EQ(in.Read(buffer, 8), 0);
    in.SetPosition(1);
    // Two bytes remain after position 1, so a demand for three fails.
    EXPECT_THROW(in.ReadBuffer(buffer, 3), EReadError);
    EXPECT_THROW(in.WriteBuffer("x", 1), EWriteError); // opened for reading only
}

TEST(FileStream, SetSizeTruncatesExtendsAndKeepsThePositionInside) {
    TempFolder folder;
    const std::u16string name = folder.File("sized.bin");
    TFileStream stream(name, TFileMode::fmCreate);
    stream.WriteBuffer("abcdef", 6);
    // The position was 6 and is pulled back to the new end, 2. Growing to 4 afterwards leaves it
    // there.
    stream.SetSize(2);
    EXPECT_EQ(stream.Size(), 2);
    EXPECT_EQ(stream.Position(), 2);
    stream.SetSize(4);
    EXPECT_EQ(stream.Position(), 2);
    // The file is read by another route while this stream is still open, so its data must have
    // reached the file first.
    stream.Flush();
    // The explicit length 4 keeps the two zero bytes, at which a plain literal would end.
    EXPECT_EQ(qm::testing::ReadWholeFile(folder.Path("sized.bin")), std::string("ab\0\0", 4));

    TFileStream readOnly(name, TFileMode::fmOpenRead);
    // The file exists and has a size, but this stream was opened without the right to change it.
    EXPECT_THROW(readOnly.SetSize(1), EStreamError);
}

} // namespace QM_UNITY_ID
