// The floor of bench_startup: a minimal Qt program that starts offscreen and draws one frame of
// the device's size (375 x 667 points at scale 2) with one line of text, as every first frame of
// the app has, then prints "first-frame MS" (from main()) the way `flowapp --startup-probe` does.
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  QImage frame(750, 1334, QImage::Format_ARGB32_Premultiplied);
  frame.fill(Qt::white);
  {
    QPainter painter(&frame);
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(34);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 600, 750, 80), Qt::AlignCenter, QStringLiteral("智慧豆 450M/1000M"));
  }
  std::printf("first-frame %.2f\n", double(sinceStart.nsecsElapsed()) / 1e6);
  std::fflush(stdout);
  return 0;
}
