// A status object for the extraction tests: keeps every record the layer sets and can act on one.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavimo::test {

class StatusCollector : public QObject {
    Q_OBJECT
public:
    QStringList records;
    std::function<void(const QString&)> onRecord;

public slots:
    void setText(const QString& text)
    {
        records.append(text);
        if (onRecord)
            onRecord(text);
    }
};

// Field n (1-based) of a status record: the text before the n-th "|"; empty when there is none.
inline QString recordField(const QString& record, int n)
{
    const QStringList parts = record.split(QLatin1Char('|'));
    // The text after the last "|" belongs to no field.
    return n >= 1 && n < parts.size() ? parts.at(n - 1) : QString();
}

} // namespace tavimo::test
