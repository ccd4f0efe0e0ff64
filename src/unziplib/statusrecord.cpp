// Builds the "|"-ended status record fields.
#include "unziplib/statusrecord.h"

#include <algorithm>

namespace tavimo::unziplib {

namespace {

QString stateText(RecordState state)
{
    switch (state) {
    case RecordState::Extracting: return QStringLiteral("EXTRACTING");
    case RecordState::EntryDone: return QStringLiteral("DONE");
    case RecordState::EntrySkipped: return QStringLiteral("SKIPPED");
    case RecordState::Finished: return QStringLiteral("FINISHED");
    case RecordState::Aborted: return QStringLiteral("ABORTED");
    case RecordState::Failed: return QStringLiteral("FAILED");
    }
    return {};
}

void appendField(QString& out, const QString& text)
{
    // A field cannot hold "|"; names on Unix may. The broken bar keeps the name recognisable.
    QString field = text;
    field.replace(QLatin1Char('|'), QChar(0x00A6));
    out += field;
    out += QLatin1Char('|');
}

void appendField(QString& out, int64_t number)
{
    out += QString::number(number);
    out += QLatin1Char('|');
}

} // namespace

QString percentText(int64_t part, int64_t whole)
{
    if (whole <= 0 || part >= whole)
        return QStringLiteral("100");
    // Tenths, rounded down, so an entry never shows 100 before it is complete.
    const auto tenths =
        static_cast<int64_t>(static_cast<double>(std::max<int64_t>(0, part)) * 1000.0 / static_cast<double>(whole));
    // Rounding must not reach 100 on its own.
    const int64_t capped = std::min<int64_t>(tenths, 999);
    QString text = QString::number(capped / 10);
    if (capped % 10 != 0)
        text += QLatin1Char('.') + QString::number(capped % 10);
    return text;
}

QString formatRecord(const StatusRecord& record)
{
    QString out;
    out.reserve(96 + record.archivePath.size() + record.entryName.size() + record.reason.size());
    appendField(out, QStringLiteral("UNZIP"));
    appendField(out, record.archivePath);
    appendField(out, record.entryIndex);
    appendField(out, record.entryName);
    appendField(out, record.entryCount);
    appendField(out, record.entrySize);
    appendField(out, percentText(record.entryDone, record.entrySize));
    appendField(out, stateText(record.state));
    appendField(out, record.reason);
    appendField(out, record.totalBytes);
    appendField(out, std::min(record.doneBytes, record.totalBytes));
    return out;
}

} // namespace tavimo::unziplib
