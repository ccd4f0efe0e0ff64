// Fuzzes the progress window's reading of status records: any text as the record in
// UnzipFrm.Text1, read by the parser and applied by a real timer tick. The display must never
// fail, and whatever it applies must be a width the bars can take.
#include "fuzzsupport.h"

#include "unpack/statusrecord.h"
#include "unpack/unzipfrm.h"

#include <cmath>

using namespace tavimo;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQt(argc, argv);
    fuzz::FuzzForms::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The library writes UTF-16 text; reading the bytes as UTF-8 reaches every character that
    // matters to the parser ("|", digits, signs, letters whose upper case grows).
    const QString record = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const unpack::StatusApplication apply = unpack::parseStatusRecord(record);
    if (apply.firstFillPercent && !(std::isfinite(*apply.firstFillPercent) && *apply.firstFillPercent >= 0))
        fuzz::violated("the first bar got a percentage that is no width");
    if (apply.secondFillPercent && *apply.secondFillPercent < 0)
        fuzz::violated("the second bar got a negative percentage");
    if (record.count(QLatin1Char('|')) < 4 && apply.statusText)
        fuzz::violated("a status text without a fourth field");

    unpack::UnzipFrm& frm = fuzz::FuzzForms::instance().forms().unzipFrm();
    frm.Text1.setText(record);
    frm.Timer1_Timer();
    for (const windowkit::PictureBox* fill : {&frm.Picture3, &frm.Picture4}) {
        const double width = fill->Control::width();
        if (!std::isfinite(width) || width < 0)
            fuzz::violated("a tick set a fill width that is no width");
    }
    return 0;
}
