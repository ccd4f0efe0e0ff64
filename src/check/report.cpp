// The findings in the two forms the checker prints: compiler-style lines and JSON.
#include "check/report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace tavimo::check {

QString severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error: return QStringLiteral("error");
    case Severity::Warning: return QStringLiteral("warning");
    case Severity::Note: return QStringLiteral("note");
    }
    return {};
}

namespace {

// Text from the disc is quoted in findings: a control character (a zero byte of a UTF-16 file, a
// line end inside a name) is shown as its code, so every finding stays one readable line.
QString visible(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            out += c;
    }
    return out;
}

} // namespace

void Report::add(const QString& file, int line, Severity severity, const QString& message)
{
    m_findings.push_back({visible(file), std::max(line, 0), severity, visible(message)});
}

void Report::orderFrom(size_t first)
{
    if (first >= m_findings.size())
        return;
    QStringList files;
    for (size_t i = first; i < m_findings.size(); ++i) {
        if (!files.contains(m_findings[i].file))
            files << m_findings[i].file;
    }
    std::stable_sort(m_findings.begin() + qsizetype(first), m_findings.end(),
                     [&files](const Finding& a, const Finding& b) {
                         const qsizetype fa = files.indexOf(a.file), fb = files.indexOf(b.file);
                         return fa != fb ? fa < fb : a.line < b.line;
                     });
}

int Report::count(Severity severity) const
{
    return int(std::count_if(m_findings.begin(), m_findings.end(),
                             [severity](const Finding& f) { return f.severity == severity; }));
}

int Report::exitStatus() const
{
    if (m_unreadable)
        return kUnreadable;
    return count(Severity::Error) > 0 ? kWouldFail : kClean;
}

QString Report::summary() const
{
    const auto plural = [](int n, const char* word) {
        return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(word)).arg(n == 1 ? "" : "s");
    };
    QStringList parts{plural(count(Severity::Error), "error"), plural(count(Severity::Warning), "warning"),
                      plural(count(Severity::Note), "note")};
    QString line = parts.join(QStringLiteral(", "));
    if (!m_facts.isEmpty())
        line += QStringLiteral(" (") + m_facts.join(QStringLiteral(", ")) + u')';
    if (m_unreadable)
        line += QStringLiteral(": the disc cannot be read");
    else if (exitStatus() == kWouldFail)
        line += QStringLiteral(": the disc would fail");
    else
        line += QStringLiteral(": the disc is fit to use");
    return line;
}

QString Report::text() const
{
    QString out;
    for (const Finding& f : m_findings) {
        const QString where = f.line > 0 ? QStringLiteral("%1:%2").arg(f.file).arg(f.line) : f.file;
        out += QStringLiteral("%1: %2: %3\n").arg(where, severityName(f.severity), f.message);
    }
    out += summary() + u'\n';
    return out;
}

QString Report::json() const
{
    QJsonArray findings;
    for (const Finding& f : m_findings)
        findings.append(QJsonObject{{QStringLiteral("file"), f.file},
                                    {QStringLiteral("line"), f.line > 0 ? QJsonValue(f.line) : QJsonValue()},
                                    {QStringLiteral("severity"), severityName(f.severity)},
                                    {QStringLiteral("message"), f.message}});
    QJsonObject root{{QStringLiteral("findings"), findings},
                     {QStringLiteral("errors"), count(Severity::Error)},
                     {QStringLiteral("warnings"), count(Severity::Warning)},
                     {QStringLiteral("notes"), count(Severity::Note)},
                     {QStringLiteral("facts"), QJsonArray::fromStringList(m_facts)},
                     {QStringLiteral("summary"), summary()},
                     {QStringLiteral("exitStatus"), exitStatus()}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

QString code(const QString& text)
{
    return u'`' + text + u'`';
}

} // namespace tavimo::check
