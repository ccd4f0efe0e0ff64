// The skin file and the windows it styles: lines the menu ignores although they look like keys,
// values that end the menu, keys set twice, fonts that are not there, captions that do not fit
// their labels and controls outside their windows.
#include "check/checker.h"
#include "check/keytable.h"
#include "check/menustate.h"
#include "platform/budgets.h"

#include "menu/catalogue.h"
#include "menu/mainfrm.h"
#include "skin/skinkeys.h"
#include "skin/skinreader.h"
#include "startup/module1.h"
#include "windowkit/layout.h"
#include "windowkit/skinwindow.h"
#include "windowkit/units.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>

#include <map>

namespace tavimo::check {

namespace {

using skin::MatchKind;
using skin::Property;
using skin::SkinKey;
using skin::ValueKind;

constexpr FormId kForms[] = {FormId::MainFrm,   FormId::InitFrm,    FormId::ViewNfoFrm,
                             FormId::BrowseFrm, FormId::MakeDirFrm, FormId::UnzipFrm};

// Labels whose text the menu sets while it runs (a status, a path, a message): no caption of the
// skin's to measure.
bool runtimeText(FormId form, const QString& name)
{
    return name == QLatin1String("StatusLabel") || name == QLatin1String("DirPathLabel") ||
           (form == FormId::InitFrm && name == QLatin1String("Label1"));
}

// The key that sets `property` of that label, if one does.
const SkinKey* keyFor(FormId form, const QString& control, int index, Property property)
{
    for (const SkinKey& key : skin::skinKeys()) {
        for (const skin::SkinTarget& t : key.targets) {
            if (t.form == form && t.control == control && t.index == index && t.property == property &&
                key.targets.size() <= 4)
                return &key;
        }
    }
    for (const SkinKey& key : skin::skinKeys()) {
        for (const skin::SkinTarget& t : key.targets) {
            if (t.form == form && t.control == control && t.index == index && t.property == property)
                return &key;
        }
    }
    return nullptr;
}

QString fontText(const QFont& font)
{
    return QStringLiteral("%1 %2 pt%3")
        .arg(font.family())
        .arg(font.pointSizeF())
        .arg(font.bold() ? QStringLiteral(" bold") : QString());
}

// Findings about labels, one a skin line and kind: a line such as `buttonheight=` sizes ten labels
// at once, and one finding that names the first of them says enough.
class LabelFindings {
public:
    void add(int line, int kind, const QString& message)
    {
        for (Pending& p : m_pending) {
            if (p.line == line && p.kind == kind) {
                ++p.more;
                return;
            }
        }
        m_pending.push_back({line, kind, message, 0});
    }
    void report(const QString& file, Report& report) const
    {
        for (const Pending& p : m_pending)
            report.warning(file, p.line,
                           p.more == 0
                               ? p.message
                               : p.message + QStringLiteral(" (so are %1 more labels this line reaches)").arg(p.more));
    }

private:
    struct Pending {
        int line;
        int kind;
        QString message;
        int more;
    };
    std::vector<Pending> m_pending;
};

// The line that sets a label's font size; -1 when that size is none (0 or less), which is a
// finding of its own and not to be blamed again for what the default size then does.
int sizedLine(const MenuState& state, FormId id, const QString& name, int index)
{
    const int line = state.lineThatSet(id, name, index, int(Property::FontSize));
    if (line <= 0 || line > state.skinLines().size())
        return line;
    const QString& text = state.skinLines()[line - 1];
    bool parsed = false;
    const double size = text.mid(text.indexOf(u'=') + 1).trimmed().toDouble(&parsed);
    return parsed && size <= 0 ? -1 : line;
}

// The action button's two captions have no useful design-time text: a skin that leaves one out
// shows the text box's name on the button for every package of that kind.
void checkPlaceholders(MenuState& state, const QString& file, Report& report)
{
    menu::MainFrm& mainFrm = state.forms().mainFrm();
    bool archives = false, programs = false;
    for (int i = 0; i < mainFrm.List2.listCount(); ++i) {
        const bool archive = menu::isArchivePackage(state.baseFolder(), mainFrm.List2.listItem(i));
        archives = archives || archive;
        programs = programs || !archive;
    }
    const struct {
        bool used;
        const windowkit::TextBox& box;
        const char* key;
        const char* kind;
    } captions[] = {{archives, mainFrm.UnpackButTxt, "unpackbutton=", "an archive"},
                    {programs, mainFrm.SetupButTxt, "setupbutton=", "a program"}};
    for (const auto& caption : captions) {
        const char* design = nullptr;
        for (const windowkit::ControlRow& row : layoutOf(FormId::MainFrm).controls) {
            if (caption.box.name() == QLatin1String(row.name))
                design = row.caption;
        }
        if (caption.used && design && caption.box.text() == QLatin1String(design))
            report.warning(file, 0,
                           QStringLiteral("the skin sets no %1: the action button reads \"%2\" whenever %3 is "
                                          "selected")
                               .arg(code(QLatin1String(caption.key)), caption.box.text(), QLatin1String(caption.kind)));
    }
}

void checkCaptions(MenuState& state, const QString& file, Report& report)
{
    LabelFindings findings;
    menu::MainFrm& mainFrm = state.forms().mainFrm();
    for (FormId id : kForms) {
        windowkit::SkinWindow& window = state.forms().form(id);
        std::map<QString, bool> reported;
        for (windowkit::Control* control : window.controls()) {
            if (control->kind() != windowkit::ControlKind::Label || runtimeText(id, control->name()))
                continue;
            if (reported[control->name()])
                continue;
            QStringList texts{control->caption()};
            if (id == FormId::MainFrm && control->name() == QLatin1String("UnpackLabel"))
                texts = {mainFrm.UnpackButTxt.text(), mainFrm.SetupButTxt.text()};
            const QFontMetrics metrics(control->widget()->font());
            const int labelWidth = control->widget()->width();
            const int labelHeight = control->widget()->height();
            if (!texts.front().isEmpty() && metrics.height() > labelHeight) {
                const QString name = control->name();
                const int index = control->index();
                int line = state.lineThatSet(id, name, index, int(Property::Height));
                if (!line)
                    line = sizedLine(state, id, name, index);
                if (line > 0) {
                    QString advice = QStringLiteral("choose a smaller font");
                    if (const SkinKey* heightKey = keyFor(id, name, index, Property::Height))
                        advice = QStringLiteral("make %1 at least %2")
                                     .arg(code(heightKey->key),
                                          QString::number(int(windowkit::pixelsToTwips(metrics.height()))));
                    findings.add(line, 1,
                                 QStringLiteral("a line of %1 is %2 px tall, taller than the label %3.%4(%5) of "
                                                "%6 px: the menu cuts the caption off at the bottom; %7")
                                     .arg(fontText(control->widget()->font()))
                                     .arg(metrics.height())
                                     .arg(window.formName(), name)
                                     .arg(index)
                                     .arg(labelHeight)
                                     .arg(advice));
                    reported[name] = true;
                    continue;
                }
            }
            for (const QString& text : texts) {
                const int textWidth = metrics.horizontalAdvance(text);
                if (text.isEmpty() || textWidth <= labelWidth)
                    continue;
                const QString name = control->name();
                const int index = control->index();
                // A width the skin sets is what clips a caption that fits the design's.
                int line = state.lineThatSet(id, name, index, int(Property::Width));
                if (!line)
                    line = state.lineThatSet(id, name, index, int(Property::Caption));
                if (!line)
                    line = sizedLine(state, id, name, index);
                if (line <= 0)
                    continue; // the design-time caption, or a size of 0 said on its own
                QString advice = QStringLiteral("shorten it or choose a smaller font");
                if (const SkinKey* widthKey = keyFor(id, name, index, Property::Width)) {
                    advice = QStringLiteral("make %1 at least %2")
                                 .arg(code(widthKey->key), QString::number(int(windowkit::pixelsToTwips(textWidth))));
                    // A width the caption would fit read as pixels was probably meant so.
                    const QString& set = state.skinLines()[line - 1];
                    const int written = set.mid(set.indexOf(u'=') + 1).trimmed().toInt();
                    if (line == state.lineThatSet(id, name, index, int(Property::Width)) && written >= textWidth)
                        advice += QStringLiteral(" (a size in pixels? Sizes are in twips, ×15: %1)").arg(written * 15);
                }
                findings.add(line, 0,
                             QStringLiteral("the caption %1 is %2 px wide in %3, wider than its label %4.%5(%6) "
                                            "of %7 px: the menu clips it; %8")
                                 .arg(code(text))
                                 .arg(textWidth)
                                 .arg(fontText(control->widget()->font()), window.formName(), name)
                                 .arg(index)
                                 .arg(labelWidth)
                                 .arg(advice));
                reported[name] = true;
                break;
            }
        }
    }
    findings.report(file, report);
}

// Where a label's text is drawn: from its box's top (centred or from its left), as wide and high
// as one line of the text, cut by the box.
QRect textRect(const windowkit::Control& control)
{
    const QRect box = control.widget()->geometry();
    const QFontMetrics metrics(control.widget()->font());
    const int w = std::min(metrics.horizontalAdvance(control.caption()), box.width());
    const int h = std::min(metrics.height(), box.height());
    const bool centred = static_cast<QLabel*>(control.widget())->alignment() & Qt::AlignHCenter;
    return QRect(centred ? box.center().x() - w / 2 : box.left(), box.top(), w, h);
}

// Hidden holders of data (lists, text boxes) and the timer are never seen.
bool seen(const windowkit::WindowLayout& layout, const windowkit::Control& control)
{
    if (control.kind() == windowkit::ControlKind::Image)
        return true;
    for (const windowkit::ControlRow& row : layout.controls) {
        if (control.name() == QLatin1String(row.name) && control.index() == row.index)
            return row.shown;
    }
    return true;
}

// A window's width or height the skin set to what reads as pixels: far smaller than the window's
// design, and about its size at 15 twips to the pixel. Reported at its line, once; the controls
// that then lie outside it and the background that no longer fits are not reported again.
void checkPixelSizes(MenuState& state, const QString& file, Report& report)
{
    for (FormId id : kForms) {
        const windowkit::SkinWindow& window = state.forms().form(id);
        for (Property p : {Property::Width, Property::Height}) {
            const int line = state.lineThatSet(id, QString(), -1, int(p));
            const int pixels = p == Property::Width ? window.width() : window.height();
            if (!line || !sizeInPixels(state, id, int(p)))
                continue;
            const QString& text = state.skinLines()[line - 1];
            const QString value = text.mid(text.indexOf(u'=') + 1).trimmed();
            report.warning(file, line,
                           QStringLiteral("%1 makes the window %2 px %3: a size in pixels? Sizes are in twips, 15 to "
                                          "the pixel (×15: %4)")
                               .arg(code(text.left(text.indexOf(u'=') + 1).toLower() + value))
                               .arg(pixels)
                               .arg(p == Property::Width ? QStringLiteral("wide") : QStringLiteral("high"))
                               .arg(qRound(value.toDouble() * 15)));
        }
    }
}

void checkPlaces(MenuState& state, const QString& file, Report& report)
{
    for (FormId id : kForms) {
        if (sizeInPixels(state, id))
            continue;
        windowkit::SkinWindow& window = state.forms().form(id);
        const QRect inside(0, 0, window.width(), window.height());
        const windowkit::WindowLayout& layout = layoutOf(id);
        std::map<int, bool> reported; // one warning a line: a button's two images move together
        for (windowkit::Control* control : window.controls()) {
            if (!seen(layout, *control) || runtimeText(id, control->name()))
                continue;
            QRect rect = control->widget()->geometry();
            if (control->kind() == windowkit::ControlKind::Label) {
                // A label shows only its text; the rest of its box is transparent.
                if (control->caption().isEmpty())
                    continue;
                rect = textRect(*control);
            }
            if (rect.isEmpty() || inside.contains(rect))
                continue;
            const QString name = control->name();
            const int index = control->index();
            int line = 0;
            for (Property p : {Property::Left, Property::Top, Property::Width, Property::Height}) {
                if (!line)
                    line = state.lineThatSet(id, name, index, int(p));
            }
            if (!line)
                line = std::max(state.lineThatSet(id, QString(), -1, int(Property::Width)),
                                state.lineThatSet(id, QString(), -1, int(Property::Height)));
            if (!line || reported[line])
                continue;
            reported[line] = true;
            const QString what = index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index);
            report.warning(
                file, line,
                QStringLiteral("%1.%2 lies %3 its window: it covers %4..%5 x %6..%7 px of a %8x%9 px "
                               "window, and the menu cuts it at the edge")
                    .arg(window.formName(), what,
                         rect.intersects(inside) ? QStringLiteral("partly outside") : QStringLiteral("outside"))
                    .arg(rect.left())
                    .arg(rect.right() + 1)
                    .arg(rect.top())
                    .arg(rect.bottom() + 1)
                    .arg(inside.width())
                    .arg(inside.height()));
        }
    }
}

// The first line of the skin that moved or sized the control; 0 when none did.
int placingLine(const MenuState& state, FormId id, const windowkit::Control& control)
{
    int line = 0;
    for (Property p : {Property::Left, Property::Top, Property::Width, Property::Height})
        line = std::max(line, state.lineThatSet(id, control.name(), control.index(), int(p)));
    return line;
}

// Where the control stood as the window was designed: its own size for an image, which takes
// its bitmap's.
QRect designRect(const windowkit::WindowLayout& layout, const windowkit::Control& control)
{
    for (const windowkit::ControlRow& row : layout.controls) {
        if (control.name() != QLatin1String(row.name) || control.index() != row.index)
            continue;
        const QSize size = control.kind() == windowkit::ControlKind::Image
                               ? control.widget()->size()
                               : QSize(windowkit::twipsToPixels(row.width), windowkit::twipsToPixels(row.height));
        return QRect(QPoint(windowkit::twipsToPixels(row.left), windowkit::twipsToPixels(row.top)), size);
    }
    return {};
}

// One thing drawn in layers: a button's images (Exit1, Exit2), a bar's track and fill (Picture1,
// Picture3).
bool sameStem(const windowkit::Control& a, const windowkit::Control& b)
{
    const auto stem = [](const QString& name) {
        qsizetype end = name.size();
        while (end > 0 && name[end - 1].isDigit())
            --end;
        return name.left(end).toLower();
    };
    return stem(a.name()) == stem(b.name());
}

// Two controls the skin moved onto each other: one hides part of the other. Controls that lie
// on each other by design or in layers, and captions (laid over their images on purpose), are
// not counted.
void checkOverlaps(MenuState& state, const QString& file, Report& report)
{
    for (FormId id : kForms) {
        windowkit::SkinWindow& window = state.forms().form(id);
        const windowkit::WindowLayout& layout = layoutOf(id);
        std::vector<windowkit::Control*> parts;
        for (windowkit::Control* control : window.controls()) {
            const windowkit::ControlKind kind = control->kind();
            if (kind != windowkit::ControlKind::Label && kind != windowkit::ControlKind::Timer &&
                control->widget()->isVisibleTo(&window) && !control->widget()->geometry().isEmpty())
                parts.push_back(control);
        }
        std::map<int, bool> reported;
        for (size_t i = 0; i < parts.size(); ++i) {
            for (size_t j = i + 1; j < parts.size(); ++j) {
                const QRect a = parts[i]->widget()->geometry(), b = parts[j]->widget()->geometry();
                const int line = std::max(placingLine(state, id, *parts[i]), placingLine(state, id, *parts[j]));
                if (!line || reported[line] || !a.intersects(b) || sameStem(*parts[i], *parts[j]) ||
                    designRect(layout, *parts[i]).intersects(designRect(layout, *parts[j])))
                    continue;
                reported[line] = true;
                const QRect both = a.intersected(b);
                report.warning(file, line,
                               QStringLiteral("%1.%2 and %1.%3 overlap (%4..%5 x %6..%7 px): one hides part of the "
                                              "other")
                                   .arg(window.formName(), parts[i]->name(), parts[j]->name())
                                   .arg(both.left())
                                   .arg(both.right() + 1)
                                   .arg(both.top())
                                   .arg(both.bottom() + 1));
            }
        }
    }
}

// A caption's face in nearly the colour of the background bitmap under it can hardly be read.
void checkContrast(MenuState& state, const QString& file, Report& report)
{
    std::map<int, bool> reported;
    for (const MenuState::Bitmap& bitmap : state.bitmaps()) {
        if (*bitmap.load->control || bitmap.image.isNull())
            continue;
        const FormId id = bitmap.load->form;
        windowkit::SkinWindow& window = state.forms().form(id);
        for (windowkit::Control* control : window.controls()) {
            if (control->kind() != windowkit::ControlKind::Label || control->index() != 0 ||
                control->caption().isEmpty() || runtimeText(id, control->name()) || !control->foreColor() ||
                *control->foreColor() < 0 || !control->widget()->isVisibleTo(&window))
                continue;
            const int line = std::max(state.lineThatSet(id, control->name(), 0, int(Property::ForeColor)),
                                      placingLine(state, id, *control));
            const QRect under = textRect(*control).intersected(bitmap.image.rect());
            if (!line || reported[line] || under.isEmpty())
                continue;
            qint64 sum[3] = {0, 0, 0};
            for (int y = under.top(); y <= under.bottom(); ++y) {
                for (int x = under.left(); x <= under.right(); ++x) {
                    const QRgb p = bitmap.image.pixel(x, y);
                    sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p);
                }
            }
            const qint64 n = qint64(under.width()) * under.height();
            const std::int32_t bgr = *control->foreColor();
            const QColor text(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
            const QColor back(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n));
            if (qAbs(text.red() - back.red()) + qAbs(text.green() - back.green()) + qAbs(text.blue() - back.blue()) >
                60)
                continue;
            reported[line] = true;
            const auto hex = [](const QColor& c) {
                return QStringLiteral("%1")
                    .arg((c.blue() << 16) | (c.green() << 8) | c.red(), 6, 16, QLatin1Char('0'))
                    .toUpper();
            };
            report.warning(file, line,
                           QStringLiteral("the caption of %1.%2(0) is drawn in %3 over a background of about %4 "
                                          "(BBGGRR): nearly the same colour, so it can hardly be read")
                               .arg(window.formName(), control->name(), hex(text), hex(back)));
        }
    }
}

} // namespace

// What a line that a key takes does besides setting its value.
void checkKeyLine(const SkinKey* key, const QString& line, const QString& file, int number, const QStringList& families,
                  Report& report)
{
    if (key->value == ValueKind::Text) {
        const QString value = line.mid(key->key.size());
        const qsizetype note = value.indexOf(QLatin1String(" ;"));
        if (note >= 0)
            report.warning(file, number,
                           QStringLiteral("the menu takes the rest of the line as the value, notes included: it "
                                          "reads %1; put the note on a line of its own")
                               .arg(code(value)));
    }
    if (!key->targets.empty() && key->targets.front().property == Property::FontSize) {
        bool parsed = false;
        const double size = line.mid(key->key.size()).trimmed().toDouble(&parsed);
        if (parsed && size <= 0)
            report.warning(file, number,
                           QStringLiteral("a font size of %1 points: no font has it, so the menu draws these "
                                          "texts in the system's default size; give a size such as 10")
                               .arg(line.mid(key->key.size()).trimmed()));
    }
    const bool fontKey =
        key->value == ValueKind::Text && !key->targets.empty() && key->targets.front().property == Property::FontName;
    if (fontKey) {
        const QString family = line.mid(key->key.size());
        bool found = false;
        for (const QString& f : families)
            found = found || f.compare(family, Qt::CaseInsensitive) == 0;
        bool foundTrimmed = false;
        for (const QString& f : families)
            foundTrimmed = foundTrimmed || f.compare(family.trimmed(), Qt::CaseInsensitive) == 0;
        if (!found)
            report.warning(file, number,
                           QStringLiteral("the font %1 is neither installed nor in MENUDATA/FONTS: the menu "
                                          "draws these texts in another face, with other widths%2")
                               .arg(code(family), foundTrimmed
                                                      ? QStringLiteral(" (the menu keeps the blanks around the "
                                                                       "name; %1 without them is there)")
                                                            .arg(code(family.trimmed()))
                                                      : QString()));
    }
}

void checkSkin(MenuState& state, Report& report)
{
    const QString file = discRelative(state.disc(), state.skinPath());
    if (!state.skinRead()) {
        report.error(file, QFileInfo::exists(state.skinPath()) ? 1 : 0,
                     QStringLiteral("the menu ends with \"%1\"")
                         .arg(startup::skinFileErrorText(state.skinPath(), state.skinReadError())));
        return;
    }
    noteLetterCase(state.disc(), QStringLiteral("MENUDATA\\GFX\\MENUSKIN.INI"), state.skinPath(), report);
    QByteArray bytes;
    QString readError;
    // Every line of a UTF-16 file holds a zero byte between its letters: none is a key, and each
    // would be reported as a near miss of one.
    if (platform::readBoundedFile(state.skinPath(), platform::kMaxSkinBytes, bytes, readError) &&
        reportedAsUtf16(bytes, file, Severity::Warning,
                        QStringLiteral("the menu reads it byte by byte and finds no key in it, so the skin "
                                       "changes nothing"),
                        report))
        return;
    const QStringList& lines = state.skinLines();
    const QStringList families = QFontDatabase::families();
    std::map<const SkinKey*, int> firstLine;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int number = i + 1;
        const auto error = state.skinValueErrors().find(i);
        if (error != state.skinValueErrors().end()) {
            report.error(file, number,
                         QStringLiteral("the menu ends with \"%1\"")
                             .arg(startup::skinLineErrorText(state.skinPath(), number, line, error->second)));
            continue;
        }
        const SkinKey* key = skin::matchSkinKey(line);
        if (!key) {
            nearMiss(line, file, number, report);
            continue;
        }
        const auto [first, inserted] = firstLine.emplace(key, number);
        if (!inserted)
            report.warning(file, number,
                           QStringLiteral("%1 is set again (first on line %2); this later line wins")
                               .arg(code(key->key))
                               .arg(first->second));
        checkKeyLine(key, line, file, number, families, report);
    }
    checkCaptions(state, file, report);
    checkPlaceholders(state, file, report);
    checkPixelSizes(state, file, report);
    checkPlaces(state, file, report);
    checkOverlaps(state, file, report);
    checkContrast(state, file, report);
}

bool sizeInPixels(MenuState& state, FormId id, int property)
{
    const windowkit::SkinWindow& window = state.forms().form(id);
    const bool width = property == int(Property::Width);
    const int pixels = width ? window.width() : window.height();
    const int design = windowkit::twipsToPixels(width ? layoutOf(id).width : layoutOf(id).height);
    // Far smaller than designed, and of about the designed size read as pixels.
    return state.lineThatSet(id, QString(), -1, property) && pixels * 4 < design && pixels * 15 * 2 >= design &&
           pixels * 15 <= design * 2;
}

bool sizeInPixels(MenuState& state, FormId id)
{
    return sizeInPixels(state, id, int(Property::Width)) || sizeInPixels(state, id, int(Property::Height));
}

} // namespace tavimo::check
