// The skin key table for the README, generated from the reader's own table and the windows'
// design-time layouts.
#include "check/keytable.h"

#include "skin/skinkeys.h"
#include "windowkit/layout.h"

#include <QStringList>

#include <map>
#include <vector>

namespace tavimo::check {

namespace {

using skin::Property;
using skin::SkinKey;
using skin::SkinTarget;

QString propertyName(Property p)
{
    switch (p) {
    case Property::FontName: return QStringLiteral("font");
    case Property::FontBold: return QStringLiteral("bold");
    case Property::FontSize: return QStringLiteral("font size");
    case Property::ForeColor: return QStringLiteral("text colour");
    case Property::BackColor: return QStringLiteral("background colour");
    case Property::Caption: return QStringLiteral("caption");
    case Property::Text: return QStringLiteral("text");
    case Property::Width: return QStringLiteral("width");
    case Property::Height: return QStringLiteral("height");
    case Property::Top: return QStringLiteral("top");
    case Property::Left: return QStringLiteral("left");
    }
    return {};
}

QString unitOf(const SkinKey& key)
{
    switch (key.value) {
    case skin::ValueKind::Text: return QStringLiteral("text");
    case skin::ValueKind::Colour: return QStringLiteral("BBGGRR hex");
    case skin::ValueKind::Flag: return QStringLiteral("none");
    case skin::ValueKind::Number: break;
    }
    return key.targets.front().property == Property::FontSize ? QStringLiteral("points") : QStringLiteral("twips");
}

QString colour(const std::optional<std::int32_t>& value)
{
    if (!value)
        return QStringLiteral("system default");
    if (*value < 0)
        return QStringLiteral("highlighted-text colour");
    return QStringLiteral("%1").arg(*value, 6, 16, QLatin1Char('0')).toUpper();
}

const windowkit::ControlRow* rowOf(const SkinTarget& t)
{
    for (const windowkit::ControlRow& row : layoutOf(t.form).controls) {
        if (t.control == QLatin1String(row.name) && t.index == row.index)
            return &row;
    }
    return nullptr;
}

// The value the window's layout gives the target before any skin line.
QString designValue(const SkinTarget& t)
{
    const windowkit::WindowLayout& layout = layoutOf(t.form);
    if (t.control.isEmpty())
        return QString::number(t.property == Property::Width ? layout.width : layout.height);
    const windowkit::ControlRow* row = rowOf(t);
    if (!row)
        return {};
    switch (t.property) {
    case Property::FontName:
        return row->fontName ? QString::fromLatin1(row->fontName) : QStringLiteral("system default");
    case Property::FontBold: return QStringLiteral("not bold");
    case Property::FontSize:
        return row->fontSize > 0 ? QString::number(row->fontSize) : QStringLiteral("system default");
    case Property::ForeColor: return colour(row->foreColor);
    case Property::BackColor: return colour(row->backColor);
    case Property::Caption:
    case Property::Text: {
        QString text = row->caption ? QString::fromLatin1(row->caption) : QString();
        text.replace(u'\n', QLatin1String("\\n"));
        return u'"' + text + u'"';
    }
    case Property::Width: return QString::number(row->width);
    case Property::Height: return QString::number(row->height);
    case Property::Top: return QString::number(row->top);
    case Property::Left: return QString::number(row->left);
    }
    return {};
}

QString cell(QString text)
{
    text.replace(u'|', QLatin1String("\\|"));
    return text;
}

} // namespace

QString skinKeyTable()
{
    QString out = QStringLiteral("| Key | Window | Sets | Unit | Design-time value |\n"
                                 "|---|---|---|---|---|\n");
    for (const SkinKey& key : skin::skinKeys()) {
        QStringList windows;
        // Targets grouped by control, in the key's order: "Titlebar(0,1)".
        std::vector<std::pair<QString, QStringList>> controls;
        QStringList properties, values;
        bool shadowOffset = false;
        for (const SkinTarget& t : key.targets) {
            const QString window = QLatin1String(layoutOf(t.form).name);
            if (!windows.contains(window))
                windows << window;
            const QString name = t.control.isEmpty() ? window : window + u'.' + t.control;
            auto it = std::find_if(controls.begin(), controls.end(), [&](const auto& c) { return c.first == name; });
            if (it == controls.end()) {
                controls.push_back({name, {}});
                it = controls.end() - 1;
            }
            if (t.index >= 0 && !it->second.contains(QString::number(t.index)))
                it->second << QString::number(t.index);
            const QString property = propertyName(t.property);
            if (!properties.contains(property))
                properties << property;
            shadowOffset = shadowOffset || t.offset != 0;
            const QString value = designValue(t);
            if (!values.contains(value))
                values << value;
        }
        QStringList targets, others;
        int labels = 0;
        for (const auto& [name, indexes] : controls) {
            targets << (indexes.isEmpty() ? name : name + u'(' + indexes.join(u',') + u')');
            if (indexes.isEmpty())
                others << name;
            else
                ++labels;
        }
        // The font and colour keys reach most labels of every window: counted, not listed.
        if (controls.size() > 12) {
            const QStringList& first = controls.front().second;
            const QString which = first.size() == 2 ? QStringLiteral("both labels")
                                                    : QStringLiteral("label (%1) of each").arg(first.join(u','));
            targets = QStringList{QStringLiteral("%1 label pairs (%2)").arg(labels).arg(which)} + others;
        }
        QString sets =
            properties.join(QStringLiteral(", ")) + QStringLiteral(" of ") + targets.join(QStringLiteral(", "));
        if (shadowOffset)
            sets += QStringLiteral("; label (1) at the value + %1").arg(skin::kShadowOffset);
        if (key.value == skin::ValueKind::Flag)
            sets = (key.flag ? QStringLiteral("turns on ") : QStringLiteral("turns off ")) + sets;
        if (values.size() > 3)
            values = values.mid(0, 3) << QStringLiteral("…");
        const QString keyText = key.match == skin::MatchKind::WholeLine ? QStringLiteral("`%1` (exactly)").arg(key.key)
                                                                        : QStringLiteral("`%1`").arg(key.key);
        out += QStringLiteral("| %1 | %2 | %3 | %4 | %5 |\n")
                   .arg(keyText,
                        cell(windows.size() == 6 ? QStringLiteral("all six") : windows.join(QStringLiteral(", "))),
                        cell(sets), unitOf(key), cell(values.join(QStringLiteral(" / "))));
    }
    return out;
}

const windowkit::WindowLayout& layoutOf(FormId id)
{
    switch (id) {
    case FormId::MainFrm: return windowkit::mainFrmLayout();
    case FormId::InitFrm: return windowkit::initFrmLayout();
    case FormId::ViewNfoFrm: return windowkit::viewNfoFrmLayout();
    case FormId::BrowseFrm: return windowkit::browseFrmLayout();
    case FormId::MakeDirFrm: return windowkit::makeDirFrmLayout();
    case FormId::UnzipFrm: return windowkit::unzipFrmLayout();
    }
    return windowkit::mainFrmLayout();
}

} // namespace tavimo::check
