// Fuzzes the skin reader: any bytes, decoded and split into lines as start-up does, applied to
// the six real windows. A value that cannot be converted is the reader's ordinary
// refusal (start-up turns it into its fatal message); anything else going wrong is a finding.
// The windows are then drawn, so that sizes, fonts and colours no skin author should write still
// paint without failing.
#include "fuzzsupport.h"

#include "platform/text.h"
#include "skin/skinreader.h"
#include "windowkit/skinwindow.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

using namespace tavimo;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQt(argc, argv);
    fuzz::FuzzForms::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzForms& fixture = fuzz::FuzzForms::instance();
    Forms& forms = fixture.forms();
    const QStringList lines = platform::splitLines(platform::decodeDiscText(fuzz::bytesOf(data, size)));
    // As start-up applies a skin, whole; after a refused line the rest goes on, so that one bad
    // line does not hide what the lines after it do.
    for (qsizetype start = 0; start < lines.size();) {
        skin::SkinLineError failed;
        if (skin::ApplySkinLines(forms, start == 0 ? lines : lines.mid(start), failed))
            break;
        if (failed.reason.isEmpty())
            fuzz::violated("a refused skin value does not say why");
        start += failed.index + 1;
    }
    if (fixture.dialogs.boxes != 0)
        fuzz::violated("the skin reader showed a message box");
    // Every control is drawn on its own into a small corner: all the painting code runs with the
    // skin's values without paying for windows tens of thousands of pixels wide.
    static QPixmap canvas(96, 96);
    const QRegion corner(0, 0, canvas.width(), canvas.height());
    for (FormId id : {FormId::MainFrm, FormId::InitFrm, FormId::ViewNfoFrm, FormId::BrowseFrm, FormId::MakeDirFrm,
                      FormId::UnzipFrm}) {
        windowkit::SkinWindow& window = forms.form(id);
        window.render(&canvas, QPoint(), corner, QWidget::DrawWindowBackground);
        for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->render(&canvas, QPoint(), corner);
    }
    // Lets Qt's caches age and deferred work run, as the event loop would between skin lines.
    QCoreApplication::processEvents();
    return 0;
}
