// What the checker found on a disc: findings in the compiler's style (file, line, severity,
// message), and how they add up to the exit status.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tavimo::check {

enum class Severity {
    Error,   // the menu would end, or a package would fail the user
    Warning, // works, but not as the author meant it (an ignored line, a clipped caption)
    Note,    // worth knowing; nothing goes wrong
};

struct Finding {
    QString file; // relative to the disc's root, "/"-separated, as the file system spells it
    int line;     // 1-based; 1 for a finding about a whole file, 0 (no line) for a file that is not there
    Severity severity;
    QString message;
};

// Exit statuses of the checker.
inline constexpr int kClean = 0;
inline constexpr int kWouldFail = 1;
inline constexpr int kUnreadable = 2;

class Report {
public:
    void add(const QString& file, int line, Severity severity, const QString& message);
    void error(const QString& file, int line, const QString& message) { add(file, line, Severity::Error, message); }
    void warning(const QString& file, int line, const QString& message) { add(file, line, Severity::Warning, message); }
    void note(const QString& file, int line, const QString& message) { add(file, line, Severity::Note, message); }

    const std::vector<Finding>& findings() const { return m_findings; }
    // Puts the findings from `first` on in line order, file by file, the files in the order they
    // first appear: a check that looks at a file twice still reads top to bottom.
    void orderFrom(size_t first);
    int count(Severity severity) const;

    // The disc could not be read at all (no folder, no data folder).
    void setUnreadable(bool on) { m_unreadable = on; }
    bool unreadable() const { return m_unreadable; }
    int exitStatus() const;

    // The one-line summary after the findings; `facts` are added to it ("5 titles", "62 MB").
    void addFact(const QString& fact) { m_facts << fact; }
    QString summary() const;

    // "FILE:LINE: error: message" lines, then the summary.
    QString text() const;
    QString json() const;

private:
    std::vector<Finding> m_findings;
    QStringList m_facts;
    bool m_unreadable = false;
};

QString severityName(Severity severity);

} // namespace tavimo::check
