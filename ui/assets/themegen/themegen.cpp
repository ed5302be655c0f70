// Draws the display's theme images, one folder per theme: themegen OUTDIR
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>
#include <functional>

namespace {

// The colours of one theme. The palettes table fills the fields by position, so a change of their
// order here must be made there as well.
struct Palette
{
    // Also the name of the folder the theme's images go into.
    QString name;
    QColor backgroundTop, backgroundBottom;  // behind the theme-coloured texts
    QColor panel;                            // behind the light caption and value texts
    QColor accent;                           // icons and lines
    QColor icon;                             // strokes inside icons
};

// The onboarding pages are light in both themes (their text is dark grey).
const QColor onboardBackground("#f4f4f2");
// Fills the card and the phone on the onboarding pages too, not just the frame.
const QColor onboardFrame("#ffffff");
// The same grey in both themes; the selected dot takes the accent colour instead.
const QColor dotIdle("#c4c5c6");

using Draw = std::function<void(QPainter &, const QSize &, const Palette &)>;

// The round caps reach half the pen width beyond a line's ends, which is why the drawings keep a
// margin to the image edge. They also turn a single point into a round dot, as warning needs.
QPen pen(const QColor &colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void background(QPainter &p, const QSize &s, const Palette &c)
{
    QLinearGradient g(0, 0, 0, s.height());
    g.setColorAt(0, c.backgroundTop);
    g.setColorAt(1, c.backgroundBottom);
    p.fillRect(QRect(QPoint(0, 0), s), g);
}

void panel(QPainter &p, const QSize &s, const Palette &c)
{
    p.fillRect(QRect(QPoint(0, 0), s), c.panel);
}

// The ellipse is centred on the lower left corner, so only its upper right quarter falls inside
// the image. At 103 by 155 it touches the right edge at the bottom and rises 123.6 pixels, to
// about 31 below the top.
void shape(QPainter &p, const QSize &s, const Palette &c)
{
    QColor a = c.accent;
    // Partly transparent, so what lies behind the image shows through.
    a.setAlpha(150);
    p.setPen(Qt::NoPen);
    p.setBrush(a);
    p.drawEllipse(QPointF(0, s.height()), s.width(), s.width() * 1.2);
}

// Draws a plug scaled to the box r: a rounded body, two pins at 30 % from its sides, and a cable
// that leaves at the bottom and swings to the lower left corner. The pins and the cable's end stay
// one or two pen widths inside the box so that their strokes are not cut off.
void plug(QPainter &p, QRectF r, const Palette &c, qreal w)
{
    p.setPen(pen(c.accent, w));
    p.setBrush(Qt::NoBrush);
    // The body takes the middle 44 % of the width and runs from 28 % to 66 % of the height. For
    // group's box, 138 by 91 at (4, 4), it is about 61 wide and 35 high.
    const QRectF body(r.center().x() - r.width() * 0.22, r.top() + r.height() * 0.28, r.width() * 0.44, r.height() * 0.38);
    p.drawRoundedRect(body, w * 2, w * 2);
    p.drawLine(QPointF(body.left() + body.width() * 0.3, body.top()), QPointF(body.left() + body.width() * 0.3, r.top() + 2 * w));
    p.drawLine(QPointF(body.right() - body.width() * 0.3, body.top()), QPointF(body.right() - body.width() * 0.3, r.top() + 2 * w));
    QPainterPath cable(QPointF(body.center().x(), body.bottom()));
    cable.cubicTo(QPointF(body.center().x(), r.bottom()), QPointF(r.left() + w, r.bottom() - 2 * w), QPointF(r.left() + w, r.bottom() - w));
    p.drawPath(cable);
}

void group(QPainter &p, const QSize &s, const Palette &c)
{
    plug(p, QRectF(4, 4, s.width() - 8, s.height() - 8), c, 4);
}

// Only the margins at the sides are fixed at 6 pixels; the other points are shares of the width
// and height, so the car stretches with the image.
void car(QPainter &p, const QSize &s, const Palette &c)
{
    const qreal w = s.width(), h = s.height();
    QPainterPath body;
    body.moveTo(6, h * 0.72);
    body.lineTo(6, h * 0.5);
    body.quadTo(w * 0.12, h * 0.38, w * 0.28, h * 0.36);
    body.lineTo(w * 0.38, h * 0.1);
    body.lineTo(w * 0.72, h * 0.1);
    body.lineTo(w * 0.84, h * 0.36);
    body.quadTo(w - 6, h * 0.4, w - 6, h * 0.55);
    body.lineTo(w - 6, h * 0.72);
    body.closeSubpath();
    p.setPen(pen(c.accent, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.drawLine(QPointF(w * 0.55, h * 0.12), QPointF(w * 0.55, h * 0.36));
    // The wheels come after the body and are filled, so that they cover its bottom line, which
    // runs through them at 72 % of the height. The fill matches the lower end of the background
    // gradient.
    p.setBrush(c.backgroundBottom);
    p.drawEllipse(QPointF(w * 0.24, h * 0.74), h * 0.16, h * 0.16);
    p.drawEllipse(QPointF(w * 0.76, h * 0.74), h * 0.16, h * 0.16);
}

// Draws arcs around one origin that open to the right, with radii growing by step: 14, 28 and 42
// in cardRead.
void waves(QPainter &p, QPointF origin, qreal step, int count, const QColor &colour, qreal w)
{
    p.setPen(pen(colour, w));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= count; ++i) {
        const qreal r = step * i;
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this runs from 45 degrees below the horizontal to 45 above.
        p.drawArc(QRectF(origin.x() - r, origin.y() - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
}

// The fill is a parameter because the card lies on the theme's background in one image and on the
// light onboarding pages in the other.
void card(QPainter &p, QRectF r, const Palette &c, const QColor &fill)
{
    p.setPen(pen(c.accent, 3));
    p.setBrush(fill);
    p.drawRoundedRect(r, 8, 8);
    p.setPen(pen(c.accent, 2));
    p.drawLine(QPointF(r.left() + r.width() * 0.15, r.bottom() - r.height() * 0.2),
               QPointF(r.right() - r.width() * 0.35, r.bottom() - r.height() * 0.2));
}

void cardRead(QPainter &p, const QSize &s, const Palette &c)
{
    card(p, QRectF(20, 50, s.width() * 0.55, s.height() * 0.6), c, c.backgroundTop);
    // At 186 pixels wide the card ends near x = 122 and the waves start from x = 115. The smallest
    // arc, with radius 14, already lies to the right of the card, and the largest reaches about
    // 157.
    waves(p, QPointF(s.width() * 0.62, s.height() * 0.45), 14, 3, c.accent, 3);
}

void complete(QPainter &p, const QSize &s, const Palette &c)
{
    p.setPen(pen(c.accent, 4));
    // A brush would fill the open tick as well, as if its ends were joined.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4, 4, s.width() - 8, s.height() - 8));
    QPainterPath tick(QPointF(s.width() * 0.28, s.height() * 0.52));
    tick.lineTo(s.width() * 0.44, s.height() * 0.68);
    tick.lineTo(s.width() * 0.74, s.height() * 0.34);
    p.drawPath(tick);
}

void warning(QPainter &p, const QSize &s, const Palette &c)
{
    // Dividing by 2.0 keeps the half pixel: a width of 81 puts the tip at 40.5, exactly in the
    // middle.
    QPainterPath triangle(QPointF(s.width() / 2.0, 6));
    triangle.lineTo(s.width() - 4, s.height() - 8);
    triangle.lineTo(4, s.height() - 8);
    triangle.closeSubpath();
    p.setPen(pen(c.accent, 5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(triangle);
    p.setPen(pen(c.icon, 6));
    p.drawLine(QPointF(s.width() / 2.0, s.height() * 0.36), QPointF(s.width() / 2.0, s.height() * 0.62));
    p.drawPoint(QPointF(s.width() / 2.0, s.height() * 0.76));
}

// The face starts 12 pixels down to leave room for the short button line at y = 4. Its hands point
// up and to the right from the centre.
void timerIcon(QPainter &p, const QSize &s, const Palette &c)
{
    const QRectF face(6, 12, s.width() - 12, s.height() - 18);
    p.setPen(pen(c.accent, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(face);
    p.drawLine(QPointF(s.width() / 2.0 - 8, 4), QPointF(s.width() / 2.0 + 8, 4));
    p.setPen(pen(c.icon, 4));
    p.drawLine(face.center(), QPointF(face.center().x(), face.top() + 14));
    p.drawLine(face.center(), QPointF(face.center().x() + 14, face.center().y()));
}

// The control points mix fixed pixels with the image size, so the leaf is shaped for about the 80
// by 76 of the table; a much different size would distort it.
void eco(QPainter &p, const QSize &s, const Palette &c)
{
    QPainterPath leaf(QPointF(10, s.height() - 10));
    leaf.cubicTo(QPointF(0, 20), QPointF(40, 4), QPointF(s.width() - 6, 6));
    // Ends where the first curve began, which closes the outline.
    leaf.cubicTo(QPointF(s.width() - 4, 50), QPointF(50, s.height()), QPointF(10, s.height() - 10));
    p.setPen(pen(c.accent, 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(leaf);
    p.setPen(pen(c.icon, 3));
    p.drawLine(QPointF(10, s.height() - 10), QPointF(s.width() * 0.6, s.height() * 0.35));
}

// A calendar sheet with a header line, two rings across its upper edge and a tick. At 86 by 84 the
// sheet is 74 by 66, and the tick runs from (26, 52) over (39, 66) to (62, 42).
void reservation(QPainter &p, const QSize &s, const Palette &c)
{
    const QRectF sheet(6, 12, s.width() - 12, s.height() - 18);
    p.setPen(pen(c.accent, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(sheet, 6, 6);
    p.drawLine(QPointF(sheet.left(), sheet.top() + 18), QPointF(sheet.right(), sheet.top() + 18));
    p.drawLine(QPointF(sheet.left() + 16, 4), QPointF(sheet.left() + 16, sheet.top() + 6));
    p.drawLine(QPointF(sheet.right() - 16, 4), QPointF(sheet.right() - 16, sheet.top() + 6));
    p.setPen(pen(c.icon, 4));
    QPainterPath tick(QPointF(sheet.left() + 20, sheet.top() + 40));
    tick.lineTo(sheet.center().x() - 4, sheet.bottom() - 12);
    tick.lineTo(sheet.right() - 18, sheet.top() + 30);
    p.drawPath(tick);
}

// Serves four images of different widths; the ends stay 2 pixels inside so that the round caps
// fit.
void line(QPainter &p, const QSize &s, const Palette &c)
{
    p.setPen(pen(c.accent, 2));
    p.drawLine(QPointF(2, s.height() / 2.0), QPointF(s.width() - 2, s.height() / 2.0));
}

void onboardBg(QPainter &p, const QSize &s, const Palette &)
{
    p.fillRect(QRect(QPoint(0, 0), s), onboardBackground);
}

void onboardFrameImage(QPainter &p, const QSize &s, const Palette &c)
{
    p.fillRect(QRect(QPoint(0, 0), s), onboardFrame);
    // Covers the last four rows, 163 to 166 of the 167.
    p.fillRect(QRect(0, s.height() - 4, s.width(), 4), c.accent);
}

void onboardCircle(QPainter &p, const QSize &s, const Palette &c)
{
    // A copy, because the palette is shared with the images still to be drawn.
    QColor ring = c.accent;
    ring.setAlpha(90);
    p.setPen(pen(ring, 4));
    p.setBrush(onboardBackground);
    p.drawEllipse(QRectF(4, 4, s.width() - 8, s.height() - 8));
}

void onboardCardRead(QPainter &p, const QSize &s, const Palette &c)
{
    card(p, QRectF(8, 30, s.width() * 0.62, s.height() * 0.62), c, onboardFrame);
}

// The waves of the onboarding card are an image of their own, unlike in cardRead. They start at
// the left edge and reach 23 of the 28 pixels.
void onboardCardTap(QPainter &p, const QSize &s, const Palette &c)
{
    waves(p, QPointF(2, s.height() / 2.0), 7, 3, c.accent, 2);
}

void onboardApp(QPainter &p, const QSize &s, const Palette &c)
{
    const QRectF phone(4, 4, s.width() - 8, s.height() - 8);
    p.setPen(pen(c.accent, 4));
    p.setBrush(onboardFrame);
    p.drawRoundedRect(phone, 10, 10);
    p.setPen(pen(QColor("#595a5b"), 3));
    p.drawLine(QPointF(phone.center().x() - 8, phone.top() + 10), QPointF(phone.center().x() + 8, phone.top() + 10));
    p.drawEllipse(QPointF(phone.center().x(), phone.bottom() - 12), 4, 4);
}

void onboardCharging(QPainter &p, const QSize &s, const Palette &c)
{
    plug(p, QRectF(8, 8, s.width() - 16, s.height() - 16), c, 4);
}

// Takes a colour instead of a palette, so the table wraps it in lambdas to fit Draw.
void dot(QPainter &p, const QSize &s, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(1, 1, s.width() - 2, s.height() - 2));
}

// One output file with its size in pixels and the function that paints it.
struct Image
{
    const char *file;
    int width, height;
    Draw draw;
};

// The rows do not depend on each other, since main gives each a new picture and painter.
const Image images[] = {
    {"background.png", 482, 272, background},
    {"rectangle.png", 480, 79, panel},
    {"rectangle2.png", 480, 99, panel},
    {"shape.png", 103, 155, shape},
    {"group.png", 146, 99, group},
    {"car.png", 223, 86, car},
    {"card-read.png", 186, 213, cardRead},
    {"complete.png", 86, 81, complete},
    {"warning.png", 81, 85, warning},
    {"timer-icon.png", 76, 80, timerIcon},
    {"eco.png", 80, 76, eco},
    {"reservation.png", 86, 84, reservation},
    {"rline.png", 193, 13, line},
    {"rline2.png", 439, 13, line},
    {"line.png", 83, 11, line},
    {"tline.png", 150, 13, line},
    {"onboard-bg.png", 482, 272, onboardBg},
    {"onboard-frame.png", 480, 167, onboardFrameImage},
    {"onboard-circle.png", 150, 150, onboardCircle},
    {"onboard-card-read.png", 119, 135, onboardCardRead},
    {"onboard-card-tap.png", 28, 23, onboardCardTap},
    {"onboard-app.png", 65, 126, onboardApp},
    {"onboard-charging.png", 112, 119, onboardCharging},
    {"onboard-point.png", 14, 14, [](QPainter &p, const QSize &s, const Palette &) { dot(p, s, dotIdle); }},
    {"onboard-point-selected.png", 14, 14, [](QPainter &p, const QSize &s, const Palette &c) { dot(p, s, c.accent); }},
};

// The icon colour is light in the dark theme and dark in the light one, to stand out from the
// background.
const Palette palettes[] = {
    {"darkblue", QColor("#0f2744"), QColor("#1d4370"), QColor("#0a1b30"), QColor("#49b4f0"), QColor("#eeeeec")},
    {"orange", QColor("#fbf8f4"), QColor("#f1e9df"), QColor("#c95d0c"), QColor("#ee7d1a"), QColor("#595a5b")},
};

} // namespace

// Returns 2 for a wrong call and 1 at the first image that cannot be written; images saved before
// that stay on disk.
int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    for (const Palette &palette : palettes) {
        const QString dir = QString::fromLocal8Bit(argv[1]) + "/" + palette.name;
        // Creates parent folders too and accepts one that already exists. If the folder cannot be
        // made, saving below fails and reports the path.
        QDir().mkpath(dir);
        for (const Image &image : images) {
            QImage picture(image.width, image.height, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, and many of the drawings leave parts of the
            // image untouched.
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            image.draw(painter, picture.size(), palette);
            // Drawing has to be finished before the picture is saved.
            painter.end();
            const QString path = dir + "/" + image.file;
            if (!picture.save(path, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
