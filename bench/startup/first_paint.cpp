// Linked into a copy of the menu program for the start-up benchmark: writes one byte to
// descriptor 3 once the first top-level window has been painted. Nothing else of the program
// changes; the application object installs the watcher as it is constructed.
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <unistd.h>

namespace {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType() && static_cast<QWidget*>(object)->isWindow()) {
            qApp->removeEventFilter(this);
            QMetaObject::invokeMethod(
                qApp, [] { [[maybe_unused]] auto n = ::write(3, "p", 1); }, Qt::QueuedConnection);
        }
        return false;
    }
};

void installFirstPaint()
{
    qApp->installEventFilter(new FirstPaint);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstPaint)
