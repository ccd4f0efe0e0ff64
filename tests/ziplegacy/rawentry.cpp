/*
 * Carries data between archives, outside programs and the decoder under test. Entries are read
 * still compressed through libzip, then decodeRaw feeds them to a decoder in blocks and gathers
 * output, status and error. Problems are recorded as GoogleTest failures or shown in the return
 * value.
 */
#include "rawentry.h"

#include <QFile>
#include <QProcess>

#include <random>

#include <gtest/gtest.h>
#include <zip.h>

namespace tavimo::test {

std::vector<RawEntry> readRawEntries(const QString& path)
{
    std::vector<RawEntry> entries;
    int error = 0;
    zip_t* archive = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_NE(archive, nullptr) << "libzip cannot open " << path.toStdString() << " (" << error << ")";
    if (!archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0) {
            ADD_FAILURE() << "no stat for entry " << i;
            continue;
        }
        RawEntry e;
        e.name = st.name;
        e.method = st.comp_method;
        e.size = st.size;
        e.crc = st.crc;
        e.compressed.resize(st.comp_size);
        // The flag makes libzip hand out the stored bytes without decompressing them.
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), ZIP_FL_COMPRESSED);
        EXPECT_NE(file, nullptr) << e.name;
        if (file) {
            const zip_int64_t got = zip_fread(file, e.compressed.data(), e.compressed.size());
            EXPECT_EQ(got, zip_int64_t(e.compressed.size())) << e.name;
            zip_fclose(file);
        }
        // Added even if reading failed; the failure is already recorded.
        entries.push_back(std::move(e));
    }
    // Closes the archive without writing anything back.
    zip_discard(archive);
    return entries;
}

Decoded decodeRaw(uint16_t method, uint16_t flags, uint64_t size, const std::vector<uint8_t>& input,
                  const Chunker& chunker, const ziplegacy::Output& extraOutput)
{
    Decoded result;
    const auto decoder = ziplegacy::makeDecoder(method, flags, size);
    if (!decoder) {
        ADD_FAILURE() << "no decoder for method " << method;
        // Keeps a caller that expects Done from taking the empty result as a success.
        result.status = ziplegacy::Status::Damaged;
        return result;
    }
    const ziplegacy::Output output = [&](std::span<const uint8_t> block) {
        EXPECT_FALSE(block.empty()) << "an empty block was handed out";
        result.data.insert(result.data.end(), block.begin(), block.end());
        return extraOutput ? extraOutput(block) : true;
    };
    size_t at = 0;
    // Runs at least once, so empty input still gets one call with last set.
    do {
        const size_t left = input.size() - at;
        // A chunker may return 0 or more than is left, but must move on eventually or the loop
        // never ends.
        const size_t n = chunker ? std::min(chunker(left), left) : left;
        const bool last = at + n == input.size();
        ++result.calls;
        result.status = decoder->decode(std::span<const uint8_t>(input.data() + at, n), last, output);
        at += n;
        // All input is used up here, so without the break the loop would call with empty blocks
        // forever.
        if (last && result.status == ziplegacy::Status::NeedInput) {
            ADD_FAILURE() << "the decoder waits for input after the last block";
            break;
        }
    } while (result.status == ziplegacy::Status::NeedInput);
    result.error = decoder->error();
    return result;
}

std::vector<uint8_t> programOutput(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.start(program, arguments);
    // Also false when the program could not start. exitCode is then left alone, so callers set it
    // to a failing value first.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed process to end before the QProcess is destroyed.
        process.waitForFinished();
        return {};
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QByteArray out = process.readAllStandardOutput();
    return std::vector<uint8_t>(out.begin(), out.end());
}

bool writeAll(const QString& path, const std::vector<uint8_t>& data)
{
    QFile f(path);
    // An existing file is truncated. A short write returns false, and the file is closed on
    // return, before another program reads it.
    return f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char*>(data.data()), qint64(data.size())) == qint64(data.size());
}

std::vector<uint8_t> randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    // Keeps the low eight bits of each draw.
    for (auto& b : v)
        b = uint8_t(rng());
    return v;
}

} // namespace tavimo::test
