// The reference for the start-up benchmark: the least a Qt Widgets program does to show what the
// menu shows first, one frameless window painting a background bitmap. It is built from this file
// and the report it shares with the floor (first_paint_report.h), and linked only to Qt Widgets
// (and once more with the menu's other libraries beside it), so its start-up is what any such
// program pays.
//
//   tavimo_bench_minimal_window <bitmap>
//
// Writes one byte to descriptor 3 once the window has been painted, then idles until killed.
#include "first_paint_report.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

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
        m_report.painted(this);
    }

private:
    QPixmap m_picture;
    FirstPaintReport m_report;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    window.show();
    return app.exec();
}
