// The data pass of an extraction run: every entry, in archive order, to the writing side, or in a
// check read through and its checksum tested.
#include "unziplib/extractionrun.h"

namespace tavimo::unziplib {

void ExtractionRun::extract()
{
    writerChecksCrc_ = !streaming_ && directoryChecksums_;
    ArchiveReader reader = openArchive(kDataBlockSize);
    if (!reader)
        return;
    TargetFolder target;
    QString why;
    if (!target.open(root_, &why, true)) {
        fail(why);
        return;
    }
    Pipe pipe;
    EntryWriter writer(status_, target, settings_.existingFiles == ExtractionSettings::ExistingFiles::Replace, abort_,
                       sink_, pipe, settings_.fileWriters.value_or(FileWriters::forThisMachine()));
    UnzipOutcome written;
    std::thread writing([&] {
        const Utf8Thread utf8;
        written = writer.run();
    });
    {
        // However the reading ends, the writer learns of it and is waited for.
        struct Join {
            Pipe& pipe;
            std::thread& thread;
            ~Join()
            {
                pipe.readerDone();
                thread.join();
            }
        } join{pipe, writing};
        feed(reader.get(), pipe);
    }
    outcome_ = written;
}

// The second pass of a check: every entry's data read and its checksum tested, nothing kept.
void ExtractionRun::verify()
{
    ArchiveReader reader = openArchive(kDataBlockSize);
    if (!reader)
        return;
    vetter_.startPass(false);
    archive_entry* entry = nullptr;
    status_.entryIndex = 0;
    while (true) {
        if (abort_.load()) {
            cancelled();
            return;
        }
        QString why;
        switch (nextHeader(reader.get(), &entry, &why)) {
        case Header::End:
            if (status_.entryIndex < status_.entryCount) {
                fail(QStringLiteral("the archive is damaged (%1 of its %2 entries could be read)")
                         .arg(status_.entryIndex)
                         .arg(status_.entryCount));
                return;
            }
            outcome_ = endRun(status_, sink_, UnzipOutcome::Result::Finished, {});
            return;
        case Header::Damaged: fail(why); return;
        case Header::Read: break;
        }
        ++status_.entryIndex;
        currentIndex_ = status_.entryIndex;
        const EntryPlan plan = vet(reader.get(), entry);
        if (!plan.refusal.isEmpty()) {
            fail(plan.refusal);
            return;
        }
        if (kindOf(entry) != EntryKind::File || archive_entry_hardlink(entry))
            continue;
        const std::optional<QString> unsupported = unsupportedHere(reader.get());
        if (unsupported) {
            fail(*unsupported);
            return;
        }
        const DataEnd end = readData(
            reader.get(), declaredSize(entry), [](const char*, size_t, int64_t) { return true; }, &why);
        switch (end) {
        case DataEnd::Complete: break;
        case DataEnd::Aborted: cancelled(); return;
        case DataEnd::TooLong:
            fail(QStringLiteral("the entry's data is longer than the %1 bytes the archive declares")
                     .arg(declaredSize(entry)));
            return;
        case DataEnd::Corrupt: fail(damagedEntry(why)); return;
        }
    }
}

// The directory's record of the current entry (status_.entryIndex or the feed's index).
const EntryRecord* ExtractionRun::record(int index) const
{
    return index >= 1 && size_t(index) <= records_.size() && records_[size_t(index) - 1].known
               ? &records_[size_t(index) - 1]
               : nullptr;
}

// Why an entry in a method libarchive does not decode cannot be unpacked: a decoder of our own
// takes its raw data by the directory, which an archive read by its local headers lacks.
QString ExtractionRun::methodRefusal(int method) const
{
    if (streaming_ && settings_.legacySupported(uint16_t(method)))
        return QStringLiteral("the archive's directory is damaged, and an entry in the compression method %1 cannot be "
                              "recovered without it")
            .arg(QString::fromStdString(ziplegacy::methodName(uint16_t(method))));
    return unsupportedMethod(method);
}

// Why the current entry cannot be unpacked at all, before anything of it is created.
std::optional<QString> ExtractionRun::unsupportedHere(archive* reader)
{
    const EntryRecord* d = record(currentIndex_);
    const int method = d ? int(d->method) : methodFromFormatName(archive_format_name(reader));
    if (method < 0 || libarchiveDecodes(method))
        return std::nullopt;
    // Raw data comes by the directory; read without it, the entry's data cannot be found.
    if (d && settings_.legacySupported(d->method))
        return std::nullopt;
    return methodRefusal(method);
}

// The current entry's data, block by block to take (entrydata.h).
DataEnd ExtractionRun::readData(archive* reader, int64_t declared, const Take& take, QString* why)
{
    return data_.read(reader, record(currentIndex_), source_, writerChecksCrc_, declared, take, why);
}

// The second pass: every entry, in archive order, to the writer.
void ExtractionRun::feed(archive* reader, Pipe& pipe)
{
    vetter_.startPass(false);
    archive_entry* entry = nullptr;
    int index = 0;
    auto stop = [&](UnzipOutcome::Result result, const QString& reason) {
        Command command;
        command.kind = Command::Kind::Stop;
        command.result = result;
        command.reason = reason;
        command.index = index;
        command.name = status_.entryName;
        pipe.push(std::move(command));
    };
    while (true) {
        if (abort_.load())
            return stop(UnzipOutcome::Result::Aborted, QStringLiteral("the extraction was cancelled"));
        QString why;
        switch (nextHeader(reader, &entry, &why)) {
        case Header::End:
            // Fewer entries than the header pass met: the archive has changed since, or a
            // reader lost some; a run that leaves entries out is not finished.
            if (index < status_.entryCount)
                return stop(UnzipOutcome::Result::Failed,
                            QStringLiteral("the archive is damaged (%1 of its %2 entries could be read)")
                                .arg(index)
                                .arg(status_.entryCount));
            return stop(UnzipOutcome::Result::Finished, {});
        case Header::Damaged:
            if (abort_.load())
                return stop(UnzipOutcome::Result::Aborted, QStringLiteral("the extraction was cancelled"));
            return stop(UnzipOutcome::Result::Failed, why);
        case Header::Read: break;
        }
        ++index;
        currentIndex_ = index;
        const EntryPlan plan = vet(reader, entry);
        if (!plan.refusal.isEmpty())
            return stop(UnzipOutcome::Result::Failed, plan.refusal);
        QString failure;
        if (!feedEntry(reader, entry, plan, index, pipe, &failure)) {
            if (!failure.isEmpty())
                stop(UnzipOutcome::Result::Failed, failure);
            return;
        }
    }
}

// A larger entry's data, block by block, each a message to the writer; end learns how the data
// ended. False when the writer has stopped taking data.
bool ExtractionRun::sendData(archive* reader, Pipe& pipe, int64_t declared, Command* end)
{
    bool writerGone = false;
    const Take send = [&](const char* bytes, size_t size, int64_t offset) {
        Command data;
        data.kind = Command::Kind::Data;
        data.data = pipe.buffer(size);
        std::memcpy(data.data.bytes.get(), bytes, size);
        data.offset = offset;
        writerGone = !pipe.push(std::move(data));
        return !writerGone;
    };
    end->dataEnd = readData(reader, declared, send, &end->reason);
    return !writerGone;
}

// A small entry's data in one buffer of its declared size, read and checked as any other.
DataEnd ExtractionRun::readWhole(archive* reader, Pipe& pipe, int64_t declared, Buffer* data, QString* why)
{
    *data = pipe.buffer(size_t(declared));
    char* bytes = data->bytes.get();
    // readData cuts every block at the declared size.
    const Take copy = [bytes](const char* block, size_t size, int64_t offset) {
        std::memcpy(bytes + offset, block, size);
        return true;
    };
    const DataEnd end = readData(reader, declared, copy, why);
    return end;
}

} // namespace tavimo::unziplib
