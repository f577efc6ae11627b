/*
 * Reads one named section out of an ELF file of either word size and byte order. InputFile fetches
 * blocks of limited size and Fields decodes numbers from them; readElfSection() goes from the file
 * header to the section table, then to the section names and last to the section's bytes. A
 * failing open or read throws OSError, while a file that is not ELF, is cut short or lacks the
 * section gives nothing.
 */
#include "elfsection.h"

#include "platform/oserror.h"

#include <QtEndian>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>

namespace identity {

namespace {

// A file opened for reading at given offsets; closed on every way out.
class InputFile
{
public:
    explicit InputFile(const QString &fileName)
        : m_fd(::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC))
    {
        // Throwing here means the destructor does not run, so close() is not called with a
        // negative descriptor.
        if (m_fd < 0)
            throw platform::OSError(errno);
    }
    ~InputFile() { ::close(m_fd); }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // Exactly `size` bytes at `offset`, or nothing when the file is shorter.
    std::optional<QByteArray> read(std::uint64_t offset, std::uint64_t size) const
    {
        // Sizes come from the file's own headers; a corrupt one must not cause a huge allocation,
        // so more than 64 MiB counts as unreadable.
        if (size > std::uint64_t(64) * 1024 * 1024)
            return std::nullopt;
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < data.size()) {
            const ssize_t n = ::pread(m_fd, data.data() + done, size_t(data.size() - done),
                                      off_t(offset + std::uint64_t(done)));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw platform::OSError(errno);
            }
            if (n == 0)
                return std::nullopt;
            done += n;
        }
        return data;
    }

private:
    int m_fd;
};

// Decodes numbers at byte offsets, giving 0 where a field would run past the end. It keeps a
// reference, so the bytes must outlive it.
class Fields
{
public:
    Fields(const QByteArray &bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}

    template <typename T> T at(qsizetype offset) const
    {
        if (offset < 0 || offset + qsizetype(sizeof(T)) > m_bytes.size())
            return 0;
        const char *p = m_bytes.constData() + offset;
        return m_bigEndian ? qFromBigEndian<T>(p) : qFromLittleEndian<T>(p);
    }
    // A 64-bit ELF field, or the 32-bit one of an ELF32 file.
    std::uint64_t word(qsizetype offset, bool wide) const
    {
        return wide ? at<std::uint64_t>(offset) : at<std::uint32_t>(offset);
    }

private:
    const QByteArray &m_bytes;
    bool m_bigEndian;
};

} // namespace

std::optional<QByteArray> readElfSection(const QString &fileName, const QByteArray &sectionName)
{
    const InputFile file(fileName);
    const std::optional<QByteArray> header = file.read(0, 64);
    if (!header || !header->startsWith("\x7F"
                                       "ELF"))
        return std::nullopt;
    // Byte 4 holds the class, 2 for 64-bit, which decides the field offsets below; byte 5 holds
    // the byte order.
    const bool wide = header->at(4) == 2;
    const bool bigEndian = header->at(5) == 2;
    const Fields h(*header, bigEndian);
    const std::uint64_t sectionTable = h.word(wide ? 0x28 : 0x20, wide);
    const std::uint16_t entrySize = h.at<std::uint16_t>(wide ? 0x3A : 0x2E);
    const std::uint16_t count = h.at<std::uint16_t>(wide ? 0x3C : 0x30);
    const std::uint16_t namesIndex = h.at<std::uint16_t>(wide ? 0x3E : 0x32);
    // Shorter entries would let a field be read from the next entry; longer ones work, as
    // entrySize is the stride.
    if (count == 0 || namesIndex >= count || entrySize < (wide ? 0x40 : 0x28))
        return std::nullopt;

    const std::optional<QByteArray> table =
        file.read(sectionTable, std::uint64_t(entrySize) * count);
    if (!table)
        return std::nullopt;
    const Fields t(*table, bigEndian);
    // For index 3 in a 64-bit file with entries of 0x40 bytes, the field is at 3 * 0x40 + 0x18 =
    // 0xD8.
    const auto offsetOf = [&](int index) {
        return t.word(qsizetype(index) * entrySize + (wide ? 0x18 : 0x10), wide);
    };
    const auto sizeOf = [&](int index) {
        return t.word(qsizetype(index) * entrySize + (wide ? 0x20 : 0x14), wide);
    };
    const std::optional<QByteArray> names = file.read(offsetOf(namesIndex), sizeOf(namesIndex));
    if (!names)
        return std::nullopt;

    for (int i = 0; i < count; ++i) {
        const std::uint32_t nameOffset = t.at<std::uint32_t>(qsizetype(i) * entrySize);
        if (nameOffset >= std::uint32_t(names->size()))
            continue;
        const char *name = names->constData() + nameOffset;
        // The length is measured no further than the table's end: at offset 14 of 20 bytes, at
        // most 6 are looked at.
        if (qstrnlen(name, size_t(names->size()) - nameOffset) == size_t(sectionName.size()) &&
            sectionName == name) {
            constexpr std::uint32_t NoBits = 8; // SHT_NOBITS: nothing in the file
            if (t.at<std::uint32_t>(qsizetype(i) * entrySize + 4) == NoBits)
                return std::nullopt;
            return file.read(offsetOf(i), sizeOf(i));
        }
    }
    return std::nullopt;
}

} // namespace identity
