#include "skinforms.h"

#include "skin/skinreader.h"
#include "windowkit/skinwindow.h"

#include <stdexcept>

namespace tavimo::test {

SkinForms::SkinForms()
{
    if (!m_quiet.valid())
        throw std::runtime_error("cannot write the disc folder");
}

SkinForms::~SkinForms() = default;

windowkit::Control& SkinForms::control(FormId id, const char* name, int index)
{
    windowkit::Control* c = form(id).control(QString::fromLatin1(name), index);
    if (!c)
        throw std::runtime_error(std::string("no control ") + name);
    return *c;
}

void SkinForms::apply(const QStringList& lines)
{
    QString error;
    for (const QString& line : lines) {
        if (!skin::ApplySkinLine(forms(), line, error))
            throw std::runtime_error(line.toStdString() + ": " + error.toStdString());
    }
}

} // namespace tavimo::test
