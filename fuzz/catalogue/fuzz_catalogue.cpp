// Fuzzes the catalogue reader and the disc text it is decoded from: any bytes as
// MENUDATA\MENUDATA.INI. Besides not failing, the reader must keep the four lists in step (the
// hidden lists hold the titles' entries and at most one more), never keep an empty field, and
// report an error only for a catalogue that ends inside an entry or has more entries than the
// menu lists.
#include "fuzzsupport.h"

#include "menu/catalogue.h"
#include "platform/budgets.h"
#include "platform/text.h"

using namespace tavimo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString text = platform::decodeDiscText(bytes);

    menu::CatalogueLists lists;
    QString error;
    const bool ok = menu::parseCatalogue(text, lists, error);

    const qsizetype titles = lists.titles.size();
    const qsizetype pictures = lists.pictures.size();
    const qsizetype infos = lists.infos.size();
    const qsizetype packages = lists.packages.size();
    if (!(titles <= pictures && pictures <= infos && infos <= packages && packages <= titles + 1))
        fuzz::violated("the catalogue's lists are out of step");
    for (const QStringList* list : {&lists.packages, &lists.infos, &lists.pictures, &lists.titles}) {
        for (const QString& field : *list) {
            if (field.isEmpty())
                fuzz::violated("an empty field was kept");
        }
    }
    if (ok != error.isEmpty())
        fuzz::violated("the result and the error text disagree");
    // More entries than the menu lists is the one other refusal, at exactly that many titles.
    const bool tooMany = titles == platform::kMaxCatalogueEntries && error.contains(QLatin1String("entries"));
    if (!ok && !tooMany && error != QLatin1String(menu::kInputPastEnd))
        fuzz::violated("a parse error other than reading past the end or too many entries");
    // Ending inside an entry leaves that entry's fields without a title.
    if (!ok && !tooMany && packages == titles)
        fuzz::violated("an error was reported for a catalogue that ended on an entry boundary");

    // The other readers of disc text see the same bytes on a real disc.
    const QStringList lines = platform::splitLines(text);
    for (const QString& line : lines) {
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            fuzz::violated("a split line still holds a line end");
    }
    const QString info = platform::decodeInfoText(bytes);
    // Info texts that do not read as UTF-8 (with or without a mark) are CP437, byte for byte.
    if (!bytes.startsWith("\xEF\xBB\xBF") && !platform::readsAsUtf8(bytes) && info.size() != bytes.size())
        fuzz::violated("CP437 text does not map byte for byte");
    return 0;
}
