// The advice for a skin line that matches no key although it looks like one: a slip in a key's
// name, another window's key, a flag written otherwise, a group header the menu does not read.
#include "check/checker.h"

#include "skin/skinkeys.h"

namespace tavimo::check {

namespace {

using skin::MatchKind;
using skin::SkinKey;
using skin::ValueKind;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The key's name without "=" and without the value a flag key carries.
QString keyName(const SkinKey& key)
{
    const qsizetype eq = key.key.indexOf(u'=');
    return eq < 0 ? key.key : key.key.left(eq);
}

// The value a flag key carries ("true" of "fontbold=true"), empty for other keys.
QString keyValue(const SkinKey& key)
{
    const qsizetype eq = key.key.indexOf(u'=');
    return eq < 0 ? QString() : key.key.mid(eq + 1);
}

bool isName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    }
    return true;
}

QString withoutBlanks(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (!isBlank(c))
            out += c;
    }
    return out;
}

// The closest key name to `name`, or nullptr when none is close enough to be a slip.
const SkinKey* nearestKey(const QString& name, int& distance)
{
    const SkinKey* best = nullptr;
    distance = 1 << 30;
    for (const SkinKey& key : skin::skinKeys()) {
        const QString candidate = keyName(key);
        int d = editDistance(name, candidate);
        // The progress window's size keys say "form" where all others say "frm".
        QString swapped = name;
        if (swapped.contains(QLatin1String("form")))
            swapped.replace(QLatin1String("form"), QLatin1String("frm"));
        else
            swapped.replace(QLatin1String("frm"), QLatin1String("form"));
        if (swapped == candidate)
            d = std::min(d, 1);
        if (d < distance) {
            distance = d;
            best = &key;
        }
    }
    const int allowed = name.size() >= 8 ? 2 : 1;
    return distance <= allowed ? best : nullptr;
}

// The keys of other windows that end as `name` does after its window's part ("makedirdrivetop":
// "browserdrivetop"). Only longer endings count: "width" alone says too little.
QStringList otherWindowKeys(const QString& name)
{
    static const char* const prefixes[] = {"mainfrm", "main", "viewnfo", "browser", "makedir", "unzip", "message"};
    QString rest;
    QString own;
    for (const char* p : prefixes) {
        const QString prefix = QLatin1String(p);
        if (name.startsWith(prefix) && prefix.size() > own.size()) {
            own = prefix;
            rest = name.mid(prefix.size());
        }
    }
    QStringList found;
    if (own.isEmpty() || rest.size() < 6)
        return found;
    for (const SkinKey& key : skin::skinKeys()) {
        const QString candidate = keyName(key);
        if (candidate.endsWith(rest) && !candidate.startsWith(own) && !found.contains(candidate)) {
            const QString head = candidate.left(candidate.size() - rest.size());
            for (const char* p : prefixes)
                if (head == QLatin1String(p))
                    found << candidate;
        }
    }
    return found;
}

// A line that matches no key although it names one: the parts the advice is made of.
struct MissedLine {
    const QString& file;
    int number;
    QString name;        // lower case, blanks taken out
    QString writtenName; // as written before the "="
    QString value;       // after the "="
    QString plainValue;  // without blanks around it
    bool blanks;         // blanks around or inside the name, or before the value
};

// A whole-line key ("viewnfofontbold=true") written otherwise.
void missedWholeLine(const MissedLine& m, Report& report)
{
    const QString wanted = m.plainValue.toLower();
    if (wanted == QLatin1String("true") || wanted == QLatin1String("false"))
        report.warning(m.file, m.number,
                       QStringLiteral("the menu takes this key only exactly as %1, in lower case with nothing before "
                                      "or after it, so this line changes nothing")
                           .arg(code(m.name + u'=' + wanted)));
    else
        report.warning(m.file, m.number,
                       QStringLiteral("%1 takes only %2 or %3, written exactly so; this line changes nothing")
                           .arg(code(m.name + u'='), code(m.name + QStringLiteral("=true")),
                                code(m.name + QStringLiteral("=false"))));
}

// A flag key ("fontbold=true") written otherwise, or given a value it does not take.
void missedFlag(const MissedLine& m, const SkinKey& key, Report& report)
{
    const QString wanted = m.plainValue.toLower();
    const QString flag = code(key.key);
    if (wanted == keyValue(key))
        report.warning(m.file, m.number,
                       QStringLiteral("blanks around the key: the menu takes a key only at the very start of the line "
                                      "and right before its \"=\", so this line changes nothing; did you mean %1?")
                           .arg(flag));
    else if (wanted == QLatin1String("false") || wanted == QLatin1String("no") || wanted == QLatin1String("0") ||
             wanted == QLatin1String("off"))
        report.note(m.file, m.number,
                    QStringLiteral("the menu knows only %1; this line changes nothing, which is what it asks for "
                                   "(leave it out)")
                        .arg(flag));
    else
        report.warning(m.file, m.number, QStringLiteral("the menu knows only %1; this line changes nothing").arg(flag));
}

// A key written with blanks or in another form than the menu takes.
void missedKey(const MissedLine& m, const SkinKey& key, Report& report)
{
    QString suggestion = key.value == ValueKind::Text ? m.value : m.plainValue;
    while (!suggestion.isEmpty() && isBlank(suggestion[0]))
        suggestion.remove(0, 1);
    const QString reason = m.blanks ? QStringLiteral("blanks around the key: the menu takes a key only at the very "
                                                     "start of the line and right before its \"=\"")
                                    : QStringLiteral("the key is not written as the menu knows it");
    report.warning(
        m.file, m.number,
        QStringLiteral("%1, so this line changes nothing; did you mean %2?").arg(reason, code(key.key + suggestion)));
}

// A name that is no key: a misspelling of one, another window's key, or nothing known.
void missedName(const MissedLine& m, Report& report)
{
    const QString written = code(m.writtenName.trimmed());
    int distance = 0;
    if (const SkinKey* near = nearestKey(m.name, distance)) {
        report.warning(m.file, m.number,
                       QStringLiteral("%1 is no key, so this line changes nothing; did you mean %2?")
                           .arg(written, code(keyName(*near))));
        return;
    }
    // A setting of one window written with another window's name.
    const QStringList elsewhere = otherWindowKeys(m.name);
    if (!elsewhere.isEmpty()) {
        QStringList named;
        for (const QString& key : elsewhere)
            named << code(key);
        report.warning(m.file, m.number,
                       QStringLiteral("%1 is no key, so this line changes nothing: that window has no such setting, "
                                      "but %2 %3")
                           .arg(written, named.join(QStringLiteral(", ")),
                                elsewhere.size() == 1 ? QStringLiteral("does this for its own window")
                                                      : QStringLiteral("do this for theirs")));
        return;
    }
    report.note(m.file, m.number,
                QStringLiteral("%1 is no key the menu knows; this line changes nothing").arg(written));
}

} // namespace

// What a line that matches no key was probably meant to be; nothing when it does not look like a
// key at all (notes, blank lines).
void nearMiss(const QString& line, const QString& file, int lineNumber, Report& report)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';'))
        return;
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
        report.warning(file, lineNumber,
                       QStringLiteral("%1 changes nothing: the menu reads no groups, so each key below it applies "
                                      "to the windows the key itself names")
                           .arg(code(trimmed)));
        return;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return;
    const QString writtenName = line.left(eq);
    const QString name = withoutBlanks(writtenName).toLower();
    if (!isName(name))
        return;
    const QString value = line.mid(eq + 1);
    const MissedLine m{file,
                       lineNumber,
                       name,
                       writtenName,
                       value,
                       value.trimmed(),
                       writtenName != writtenName.trimmed() || writtenName.trimmed() != withoutBlanks(writtenName) ||
                           (!value.isEmpty() && isBlank(value[0]))};
    for (const SkinKey& key : skin::skinKeys()) {
        if (keyName(key) != name)
            continue;
        if (key.match == MatchKind::WholeLine)
            missedWholeLine(m, report);
        else if (key.value == ValueKind::Flag)
            missedFlag(m, key, report);
        else
            missedKey(m, key, report);
        return;
    }
    missedName(m, report);
}

int editDistance(const QString& a, const QString& b)
{
    std::vector<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace tavimo::check
