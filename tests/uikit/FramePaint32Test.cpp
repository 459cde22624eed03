// The drawing frame on screen (offscreen): a click on a section marker folds
// the section without reaching the owner and the fold survives repaints and
// resizes; the wheel scrolls to the page's end exactly; a screenshot of a page.
#include "uikit/ui/UnitFramePaint32.h"

#include "core/NumberText.h"

#include "support/Screenshot.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

void Click(QWidget* w, const QPoint& at)
{
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

QPoint CentreOfZone(const TFramePaint32& f, int id)
{
    const int i = f.Focos.BuscarPorId(id);
    return i < 0 ? QPoint(-100, -100) : f.Focos.Zonas.at(i).r.center();
}

} // namespace

TEST(FramePaint32, FoldedSectionSurvivesRepaintsAndTheOwnerDoesNotSeeTheClick)
{
    TFramePaint32 frame;
    frame.resize(300, 200);
    bool bodyDrawn = false;
    frame.OnPaint = [&bodyDrawn](FramePaint32Page& p) {
        bodyDrawn = false;
        if (p.WriteTitle(QStringLiteral("Antropometría"), QString(), -1, true)) {
            bodyDrawn = true;
            p.WriteField(QStringLiteral("Peso: "), QStringLiteral("72,5 kg"), 40);
        }
    };
    QList<int> ownerClicks;
    frame.OnMouseDown = [&ownerClicks](TFramePaint32& f, QMouseEvent*) {
        ownerClicks << (f.ZonaBajoElRatonDentroDelRango() ? f.Focos.Zonas.at(f.ZonaBajoElRaton).Id : -1);
    };
    frame.show();
    ASSERT_TRUE(WaitFor([&] { return frame.Focos.BuscarPorId(FrameZoneId::SectionBase) >= 0; }));
    ASSERT_TRUE(bodyDrawn);

    Click(&frame, CentreOfZone(frame, 40));
    EXPECT_EQ(ownerClicks, QList<int>({40}));

    Click(&frame, CentreOfZone(frame, FrameZoneId::SectionBase));
    EXPECT_EQ(ownerClicks.size(), 1);
    EXPECT_TRUE(frame.SeccionContraida.at(0));
    EXPECT_FALSE(bodyDrawn);
    frame.resize(320, 220);
    frame.ImaBitmapResize();
    EXPECT_FALSE(bodyDrawn);
    EXPECT_TRUE(frame.SeccionContraida.at(0));

    Click(&frame, CentreOfZone(frame, FrameZoneId::SectionBase));
    EXPECT_TRUE(bodyDrawn);
    EXPECT_EQ(ownerClicks.size(), 1);
}

TEST(FramePaint32, WheelStopsExactlyAtThePagesEnd)
{
    TFramePaint32 frame;
    frame.resize(200, 150);
    frame.OnPaint = [](FramePaint32Page& p) {
        for (int i = 0; i < 40; ++i) {
            p.WriteText(QStringLiteral("Línea %1").arg(i + 1));
            p.NewLine(1);
        }
    };
    frame.show();
    ASSERT_TRUE(WaitFor([&] { return frame.PageLength() > 150; }));
    const int length = frame.PageLength();
    for (int turn = 0; turn < 8; ++turn) {
        frame.ImaMouseWheel(-120);
        ASSERT_TRUE(WaitFor([&] { return !frame.EnScroll; }));
    }
    EXPECT_EQ(frame.Offset, 150 - length);
    frame.ImaMouseWheel(120);
    ASSERT_TRUE(WaitFor([&] { return !frame.EnScroll; }));
    EXPECT_EQ(frame.Offset, 150 - length + 5 * (150 / 8));

    // An arrow held down scrolls until the button is let go.
    const QPoint up = CentreOfZone(frame, FrameZoneId::ScrollUp);
    QMouseEvent press(QEvent::MouseButtonPress, up, frame.mapToGlobal(up), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&frame, &press);
    EXPECT_TRUE(frame.EnScroll);
    ASSERT_TRUE(WaitFor([&] { return frame.Offset == 0; }));
    QMouseEvent release(QEvent::MouseButtonRelease, up, frame.mapToGlobal(up), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&frame, &release);
    EXPECT_FALSE(frame.EnScroll);

    // A resized frame shows its page from the top.
    frame.SetOffset(-60);
    frame.resize(210, 150);
    EXPECT_EQ(frame.Offset, 0);
}

TEST(FramePaint32, PageScreenshot)
{
    TFramePaint32 frame;
    frame.resize(460, 560);
    QPalette pal = frame.palette();
    pal.setColor(QPalette::Window, Qt::white);
    frame.setPalette(pal);
    frame.OnPaint = [](FramePaint32Page& p) {
        p.MargenIzquierdo = 10;
        p.MargenDerecho = 14;
        p.MargenSuperior = 8;
        p.Reset();
        if (p.WriteTitle(QStringLiteral("Ana Martínez Ruiz"), QStringLiteral("15/03/2025"), -1, true)) {
            p.WriteField(QStringLiteral("Edad: "), QStringLiteral("42 años"), 10);
            p.WriteField(QStringLiteral("Peso: "), QStringLiteral("72,5 kg"), 11);
            p.WriteField(QStringLiteral("Talla: "), QStringLiteral("1,68 m"), 12);
            p.PintaHelp(QStringLiteral("Datos de la última visita"));
            p.NewLine(1.5);
        }
        if (p.WriteTitle(QStringLiteral("Preferencias"), QString(), -1, true)) {
            p.PintaCheckBox(QStringLiteral("Vegetariana"), true, 20, QColor(0, 160, 0), 200);
            p.PintaCheckBox(QStringLiteral("Sin lactosa"), false, 21, QColor(0, 0, 200), 200);
            p.PintaCheckBox(QStringLiteral("Sin gluten"), true, -1, QColor(200, 0, 0), 200);
            p.NewLine(1.5);
            p.PintaCondicion(QStringLiteral("Hipertensión"), QColor(), 30);
            p.PintaCondicion(QStringLiteral("Diabetes tipo 2"), QColor(), 31);
            p.NewLine(1.5);
            p.PintaGlobito(QStringLiteral("Proteínas altas"), QStringLiteral("$A"), 40, QColor(0, 120, 200),
                           QColor(0, 120, 200), 0, QStringLiteral("Por encima del objetivo"));
            p.PintaGlobito(QStringLiteral("Fibra baja"), QStringLiteral("$V"), 41, QColor(200, 80, 0),
                           QColor(200, 80, 0), 0, QString());
            p.NewLine(2);
        }
        if (p.WriteTitle(QStringLiteral("Reparto de la energía"), QString(), -1, true)) {
            p.NewLine(1);
            p.PintaBarraHEF(0, 100, 50, 30, 50, 51, QStringLiteral("HC 50%|Hidratos"),
                            QStringLiteral("Gr 30%|Grasas"), QStringLiteral("Pr 20%|Proteínas"));
            p.NewLine(1.5);
            p.PintaBarraHEF(0, 3000, 1200, 800, 52, 53, QStringLiteral("2.000 kcal"), QString(), QString());
            p.NewLine(2);
        }
        p.Columnas.AnchosDeColumnas(QStringLiteral("10|150|120|150"));
        p.WriteColumna(1, QStringLiteral("Fecha"));
        p.WriteColumna(2, QStringLiteral("Peso"), -1, {}, {}, Qt::AlignRight);
        p.WriteColumna(3, QStringLiteral("Grasa corporal"), -1, {}, {}, Qt::AlignRight);
        p.NewLine(1);
        p.WriteColumna(1, QStringLiteral("01/02/2025"), 60);
        p.WriteColumna(2, QStringLiteral("74,0 kg"), -1, {}, {}, Qt::AlignRight);
        p.WriteColumna(3, QString(), 61, {}, {}, Qt::AlignRight);
        p.NewLine(1.5);
        p.PintaBoton(QStringLiteral("Nueva visita"), QString(), 70, false);
        p.PintaBoton(QStringLiteral("Informe"), QStringLiteral("PDF"), 71, true);
        p.NewLine(3);
        p.PintaPastillaChat(QStringLiteral("Hola, ¿puedo cambiar la cena del martes por pescado?"), false);
        p.PintaPastillaChat(QStringLiteral("Sí, sin problema: he cambiado la dieta."), true);
        for (int i = 0; i < 10; ++i) {
            p.WriteText(QStringLiteral("Nota %1 de la consulta").arg(i + 1));
            p.NewLine(1);
        }
    };
    frame.show();
    ASSERT_TRUE(WaitFor([&] { return frame.Focos.BuscarPorId(70) >= 0; }));
    // The page runs below the frame: the down arrow and the thumb are there.
    EXPECT_GE(frame.Focos.BuscarPorId(FrameZoneId::ScrollDown), 0);
    const QPoint field = CentreOfZone(frame, 11);
    QMouseEvent move(QEvent::MouseMove, field, frame.mapToGlobal(field), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &move);
    EXPECT_EQ(frame.Focos.Zonas.at(frame.ZonaBajoElRaton).Id, 11);
    SaveScreenshot(&frame, QStringLiteral("FramePaint32-page"));
}

TEST(FramePaint32, ThumbDragScrollsAndLayerModeOutlinesWithoutRepainting)
{
    TFramePaint32 frame;
    frame.resize(200, 150);
    int paints = 0;
    frame.OnPaint = [&paints](FramePaint32Page& p) {
        ++paints;
        p.ModoFocoEnOtroLayer = true;
        for (int i = 0; i < 40; ++i) {
            p.WriteText(QStringLiteral("Línea %1").arg(i + 1), 100 + i);
            p.NewLine(1);
        }
    };
    frame.show();
    ASSERT_TRUE(WaitFor([&] { return frame.Focos.BuscarPorId(FrameZoneId::ScrollThumb) >= 0; }));

    // Layer mode: hovering a zone moves the outline, the page is not painted again.
    const int before = paints;
    const QPoint line = CentreOfZone(frame, 101);
    QMouseEvent move(QEvent::MouseMove, line, frame.mapToGlobal(line), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &move);
    EXPECT_EQ(frame.Focos.Zonas.at(frame.ZonaBajoElRaton).Id, 101);
    EXPECT_EQ(paints, before);

    // Dragging the thumb down 20 pixels scrolls the page by 20 x page length / (150 - 60).
    const int length = frame.PageLength();
    const QPoint thumb = CentreOfZone(frame, FrameZoneId::ScrollThumb);
    QMouseEvent press(QEvent::MouseButtonPress, thumb, frame.mapToGlobal(thumb), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&frame, &press);
    EXPECT_TRUE(frame.MoviendoBarraScroll);
    const QPoint lower = thumb + QPoint(0, 20);
    QMouseEvent drag(QEvent::MouseMove, lower, frame.mapToGlobal(lower), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&frame, &drag);
    EXPECT_EQ(frame.Offset, -int(RoundHalfEvenInt(20.0 * length / 90)));
    QMouseEvent release(QEvent::MouseButtonRelease, lower, frame.mapToGlobal(lower), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&frame, &release);
    EXPECT_FALSE(frame.MoviendoBarraScroll);
}
