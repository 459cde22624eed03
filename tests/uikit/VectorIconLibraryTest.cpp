// The built-in icon library: loading it once with the scheme's icon
// colours, a sheet of every drawing for a person to look at, and the names
// that the built windows ask for.
#include "core/ColourScheme.h"
#include "platform/canvas/ImageCanvas.h"
#include "uikit/UnitDlgVectorRenders.h"

#include "support/Screenshot.h"

#include <gtest/gtest.h>

namespace {

// Icon names that the main window, its menu bar and cloud button, the
// dialog base, the painted buttons and check boxes, the state balls and the
// body-composition charts paint.
const char* const kWindowIconNames[] = {
    // menu bar and main window commands
    "Informes", "Informes2", "Agenda", "Agenda2", "Pacientes", "Paciente", "NuevoPaciente", "Añadir", "Utilidades",
    "Soporte", "Soporte2", "WhatsApp", "WhatsApp_SI", "Lupa", "Control_De_Peso", "Perímetros", "Pliegues", "Carpeta",
    "Email", "eMail", "Email_ID", "Riesgo", "Gestión_de_caja", "Estadísticas", "Corvista", "Novedades",
    "Actualizaciones", "Ferlune", "Configurar", "NuevaEmpresa", "Manual", "Instagram", "Facebook", "Blog", "YouTube",
    "BarraIzquierda", "BarraDerecha", "BarraAbajo", "Plantilla", "Password", "Editar", "Ayuda", "Notas", "Notas_SI",
    "Paciente_ID", "Adjuntos_SI", "Euro_SI", "Telefono", "Movil", "Pera_ID", "Velmora", "Antropometría",
    "Calorimetría", "Ejercicio", "Idiomas", "Texto", "Salir", "Agenda_SI", "Masculino", "Femenino",
    // cloud states
    "Nube", "NubeOffline", "NubeOffLine", "NubeAzul", "NubeRoja", "DesconectadoRojo", "Sincronizar",
    // dialog base and painted buttons
    "Ayuda_Rojo", "On", "Off", "_Ok", "_Guardar", "_Eliminar", "SignoMas", "SignoMenos", "_FlechaDerecha",
    "_FlechaIzquierda", "_FlechaArriba", "_FlechaAbajo", "_Mostrar", "_Ocultar", "Lista", "Impresora", "PDF",
    // state balls
    "BolaVerde", "BolaNaranja", "BolaGris", "BolaRoja", "EstadoActivo", "EstadoEnEspera", "EstadoInactivo",
    "EstadoAlerta",
    // body-composition silhouettes
    "Sim_Hombre", "Sim_Mujer",
};

} // namespace

TEST(VectorIconLibrary, LoadsOnceWithTheSchemeIconColours)
{
    CargaIconosVectoriales();
    TDlgVectorRenders* renders = DlgVectorRenders();
    ASSERT_NE(renders, nullptr);
    EXPECT_EQ(renders->ColorMain1, QColorToColor(Palette().ColorIconMain1));
    EXPECT_EQ(renders->ColorMain2, QColorToColor(Palette().ColorIconMain2));
    EXPECT_EQ(renders->ListaDeIconos().first(), QStringLiteral("N:Default|C:$996416|R:200:200:800:800|"));
    EXPECT_EQ(renders->IconNames().size(), BuiltInIconTexts().size());

    const QString builtIn = renders->ListaDeIconos().join(u'\r') + u'\r';
    renders->SetListaDeIconos(builtIn + QStringLiteral("N:Extra|L:0:0:1:1\r"));
    CargaIconosVectoriales(); // a second call finds the renderer and leaves it alone
    EXPECT_EQ(DlgVectorRenders(), renders);
    EXPECT_TRUE(renders->HasIcon(QStringLiteral("Extra")));
    renders->SetListaDeIconos(builtIn);
}

TEST(VectorIconLibrary, EveryNameTheWindowsAskForHasADrawing)
{
    CargaIconosVectoriales();
    for (const char* name : kWindowIconNames)
        EXPECT_TRUE(DlgVectorRenders()->HasIcon(QString::fromUtf8(name))) << name;
    // Every drawing names itself once and parses into something visible.
    QSet<QString> seen;
    for (const QString& name : DlgVectorRenders()->IconNames()) {
        EXPECT_FALSE(seen.contains(name.toLower())) << name.toStdString();
        seen.insert(name.toLower());
        const QImage image = DlgVectorRenders()->Icon(name, 24, 24);
        bool visible = false;
        for (int y = 0; y < 24 && !visible; ++y)
            for (int x = 0; x < 24 && !visible; ++x)
                visible = image.pixelColor(x, y).alpha() > 100;
        EXPECT_TRUE(visible) << name.toStdString();
    }
}

TEST(VectorIconLibrary, WritesASheetOfEveryIcon)
{
    CargaIconosVectoriales();
    TDlgVectorRenders& renders = *DlgVectorRenders();
    const QStringList names = renders.IconNames();
    const int columns = 6;
    const QSize cell(190, 64);
    const int rows = int((names.size() + columns - 1) / columns);
    ImageCanvas sheet(QSize(columns * cell.width(), rows * cell.height() + 4));
    sheet.clear(Qt::white);
    QFont font;
    font.setPixelSize(10);
    sheet.setFont(font);
    for (int i = 0; i < names.size(); ++i) {
        const int x = (i % columns) * cell.width() + 4;
        const int y = (i / columns) * cell.height() + 4;
        renders.RenderIcon(sheet, names[i], 16, 16, x, y + 32, false, false);
        renders.RenderIcon(sheet, names[i], 24, 24, x + 20, y + 24, false, false);
        renders.RenderIcon(sheet, names[i], 48, 48, x + 48, y, false, false);
        renders.RenderIcon(sheet, names[i], 24, 24, x + 100, y + 24, true, false);
        sheet.drawText(QPointF(x + 100, y + 4), names[i], Qt::black);
    }
    const QImage image = sheet.takeImage();
    EXPECT_TRUE(image.save(ScreenshotPath(QStringLiteral("VectorIcons-16-24-48"))));
}
