// The reference for the start-up benchmark: the least a Qt Widgets program does to show what the
// menu shows first, one frameless window painting a background bitmap. It is built from this file
// alone and linked only to Qt Widgets (and once more with the menu's other libraries beside it),
// so its start-up is what any such program pays.
//
//   tavimo_bench_minimal_window <bitmap>
//
// Writes one byte to descriptor 3 once the window has been painted, then idles until killed.
#include <QApplication>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <unistd.h>

namespace {

class Window : public QWidget {
public:
    explicit Window(const QString& bitmap) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_picture(bitmap)
    {
        resize(m_picture.size());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).drawPixmap(0, 0, m_picture);
        if (m_reported)
            return;
        m_reported = true;
        // Reported once the paint has been handled, as the menu's report is.
        QMetaObject::invokeMethod(
            this, [] { [[maybe_unused]] auto n = ::write(3, "p", 1); }, Qt::QueuedConnection);
    }

private:
    QPixmap m_picture;
    bool m_reported = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    window.show();
    return app.exec();
}
