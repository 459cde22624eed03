/*
 * Draws a table of persons and turns mouse positions into edits of the public Fam vector.
 * layoutZones maps zone numbers to rectangles, ZonaEn looks a point up in that map, and ClickZona
 * splits the number into a column (zona / 1000) and a row counted from 1 (zona % 1000) to pick the
 * editor. After a change cambio calls the owner's alCambiar, and Repintar then rebuilds the zones
 * and asks for a paint. Row positions are computed in both layoutZones and paintEvent, so a new
 * spacing in one must be repeated in the other.
 */
#include "reports/ui/FamilyPanel.h"

#include "core/CommandLine.h"
#include "core/ProcessHooks.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "uikit/ui/UnitDlgValor.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QToolTip>

using namespace dietreport;

namespace {

// Column widths: action, name, sex, weight, age, height, activity, kcal.
constexpr int kAnchos[8] = {10, 100, 35, 35, 40, 45, 35, 40};
constexpr int kMargen = 8;

// Left edge of column c, as the margin plus the widths before it: columnaX(2) is 8 + 10 + 100 =
// 118. Passing 8, one past the last index, gives the right edge of the table, 348; a larger c
// would read beyond kAnchos.
int columnaX(int c)
{
    int x = kMargen;
    for (int i = 0; i < c; ++i)
        x += kAnchos[i];
    return x;
}

QString miles(int v)
{
    QLocale es(QLocale::Spanish, QLocale::Spain);
    return es.toString(v);
}

} // namespace

TFamilyPanel::TFamilyPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FpFam"));
    // Without tracking, Qt delivers move events only while a button is held, and the hover frame
    // and tooltips would not follow the pointer.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The list fills the panel it sits on.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect().adjusted(0, 8, 0, 0));
    }
    pedirTexto = [](const QString& title, const QString& question, QString& text) {
        return DlgEdit()->Texto(title, question, text);
    };
    elegirMenu = [this](const QString& items) { return ElegirDeDlgMenu(items, nullptr); };
    depuracion = IsDebugOption();
    // The value dialog opens over the list, not at the mouse.
    pedirValor = [this](int vMin, int vMax, int& v, const QString& caption, const QString& format) {
        double d = v;
        if (!AjustaValorEn(QRect(mapToGlobal(QPoint(0, 0)), size()), double(vMin), double(vMax), d, caption, format))
            return false;
        // The dialog works on a double; rounding instead of truncating makes 69.6 come back as 70.
        // v is written on acceptance alone, so a cancelled dialog leaves the caller's number as it
        // was.
        v = int(std::lround(d));
        return true;
    };
    confirmar = [](const QString& title, const QString& text) {
        return CallMessageDlgChoice(title, text, QStringLiteral("Sí=Se elimina la persona.|No=Cancela la operación."), 2,
                                    false) == 1;
    };
    error = [](const QString& text) { CallMessageDlgChoice(QStringLiteral("Error"), text, QString(), 1, false); };
}

// Level 2 gives "2.- " followed by the translated "Actividad Sedentaria"; the number stays outside
// tra, so just the bare phrase has to be translatable. A level outside 1 to 4 gives an empty
// string instead of reading past the table.
QString TFamilyPanel::TextoActividad(int nivel, const std::function<QString(const QString&)>& tra)
{
    static const char* const textos[4] = {"Actividad Basal", "Actividad Sedentaria", "Actividad Moderada", "Actividad Pesada"};
    if (nivel < 1 || nivel > 4)
        return QString();
    return QString::number(nivel) + QStringLiteral(".- ") + tra(QString::fromLatin1(textos[nivel - 1]));
}

// Rebuilds the whole map from Fam, since rows come and go. With a font height of 20 the first row
// starts at 6 + 22 = 28 and the rows follow 22 apart. Row 1 gets no delete zone, and the Kcal
// column gets none at all because it is not edited here.
void TFamilyPanel::layoutZones()
{
    m_zonas.clear();
    const int h = fontMetrics().height();
    int y = 6 + int(h * 1.1);
    for (int r = 1; r <= int(Fam.size()); ++r) {
        if (r >= 2)
            m_zonas[ZonaFam(ZonaEliminar, r)] = QRect(columnaX(0), y, kAnchos[0], h);
        for (int c = 1; c <= 6; ++c)
            m_zonas[ZonaFam(c, r)] = QRect(columnaX(c), y, kAnchos[c], h);
        y += int(h * 1.1);
    }
    m_zonas[ZonaAnyadir] = QRect(columnaX(0), y, kAnchos[0] + 4, h);
    setMinimumHeight(y + 2 * h);
}

int TFamilyPanel::ZonaEn(const QPoint& p) const
{
    for (const auto& [zona, rect] : m_zonas)
        if (rect.contains(p))
            return zona;
    return 0;
}

QRect TFamilyPanel::RectDeZona(int zona) const
{
    auto it = m_zonas.find(zona);
    return it == m_zonas.end() ? QRect() : it->second;
}

bool TFamilyPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        setGeometry(parentWidget()->rect().adjusted(0, 8, 0, 0));
    return QWidget::eventFilter(watched, event);
}

// Lays out before the paint arrives: update() merely queues one, and a click in between must find
// the new rows.
void TFamilyPanel::Repintar()
{
    layoutZones();
    update();
}

void TFamilyPanel::paintEvent(QPaintEvent*)
{
    // Fam is public and can change without a call to Repintar, so the zones are brought up to date
    // here before the hover frame reads them.
    layoutZones();
    QPainter g(this);
    const int h = fontMetrics().height();
    int y = 6;
    const int right = columnaX(8);
    // Navy at a tenth of full strength behind the column titles.
    g.fillRect(QRect(kMargen, 0, right - kMargen, y + int(0.9 * h)), QColor(0x00, 0x00, 0x7F, 25));
    auto texto = [&](int c, int yy, const QString& s, Qt::Alignment a) {
        g.drawText(QRect(columnaX(c) + 2, yy, kAnchos[c] - 4, h), int(a | Qt::AlignVCenter), s);
    };
    g.setPen(Qt::black);
    texto(1, y, tra(QStringLiteral("Nombre")), Qt::AlignLeft);
    texto(2, y, tra(QStringLiteral("Sexo")), Qt::AlignHCenter);
    texto(3, y, tra(QStringLiteral("Peso")), Qt::AlignRight);
    texto(4, y, tra(QStringLiteral("Edad")), Qt::AlignRight);
    texto(5, y, tra(QStringLiteral("Altura")), Qt::AlignRight);
    texto(6, y, tra(QStringLiteral("Act.")), Qt::AlignHCenter);
    texto(7, y, tra(QStringLiteral("Kcal")), Qt::AlignRight);
    y += int(h * 1.1);
    for (int r = 1; r <= int(Fam.size()); ++r) {
        const PersonaFamilia& p = Fam[size_t(r - 1)];
        if (r % 2 == 0)
            g.fillRect(QRect(kMargen, y - int(0.2 * h), right - kMargen, int(1.1 * h)), QColor(0, 0, 0, 25));
        if (r >= 2) {
            g.setPen(Qt::red);
            texto(0, y, QStringLiteral("-"), Qt::AlignHCenter);
        }
        g.setPen(Qt::black);
        texto(1, y, p.nombre, Qt::AlignLeft);
        texto(2, y, p.sexo, Qt::AlignHCenter);
        texto(3, y, QString::number(p.peso), Qt::AlignRight);
        texto(4, y, QString::number(p.edad), Qt::AlignRight);
        texto(5, y, QString::number(p.altura), Qt::AlignRight);
        texto(6, y, QString::number(p.actividad), Qt::AlignHCenter);
        texto(7, y, miles(p.consumo), Qt::AlignRight);
        y += int(h * 1.1);
    }
    g.setPen(QColor(0, 0x80, 0));
    QFont bold = font();
    bold.setBold(true);
    g.setFont(bold);
    g.drawText(QRect(columnaX(0), y, kAnchos[0] + 4, h), Qt::AlignCenter, QStringLiteral("+"));
    if (m_hover) {
        g.setPen(QColor(0x7F, 0x00, 0x19));
        g.setBrush(Qt::NoBrush);
        // One pixel less each way, because drawRect with a one-pixel pen covers a pixel more than
        // the rectangle's width and height and would spill out of the zone.
        g.drawRect(RectDeZona(m_hover).adjusted(0, 0, -1, -1));
    }
}

void TFamilyPanel::mouseMoveEvent(QMouseEvent* event)
{
    const int zona = ZonaEn(event->position().toPoint());
    if (zona != m_hover) {
        m_hover = zona;
        if (zona == ZonaAnyadir)
            setToolTip(tra(QStringLiteral("Añadir nueva persona")));
        else if (zona / 1000 == ZonaEliminar)
            setToolTip(tra(QStringLiteral("Eliminar persona")));
        else
            setToolTip(QString());
        update();
    }
}

void TFamilyPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const int zona = ZonaEn(event->position().toPoint()))
        ClickZona(zona);
}

void TFamilyPanel::cambio()
{
    // alCambiar may be unset. When set, it runs with Fam already changed and before Repintar, so
    // the figures it computes are in the next paint.
    if (alCambiar)
        alCambiar();
}

// Runs the edit a zone stands for. ZonaAnyadir is tested first because it belongs to no person;
// the other numbers need a row that exists in Fam, or the call just repaints. A cancelled editor
// leaves the person unchanged and skips cambio.
void TFamilyPanel::ClickZona(int zona)
{
    const int n = zona % 1000;
    if (zona == ZonaAnyadir) {
        PersonaFamilia p;
        p.nombre = tra(QStringLiteral("Nuevo"));
        // The developer's persons are told apart by five random capitals.
        if (depuracion) {
            p.nombre += u' ';
            for (int i = 0; i < 5; ++i)
                p.nombre += QChar(u'A' + QRandomGenerator::global()->bounded(26));
        }
        p.peso = p.edad = p.altura = 0;
        Fam.push_back(p);
        cambio();
    } else if (n >= 1 && n <= int(Fam.size())) {
        // A reference into the vector, held while the editors below run, so nothing may add or
        // remove persons before they return. The delete branch uses p for the question and no
        // longer after erase.
        PersonaFamilia& p = Fam[size_t(n - 1)];
        switch (zona / 1000) {
        case ZonaEliminar:
            if (n >= 2
                && confirmar(tra(QStringLiteral("Eliminar Persona")),
                             tra(QStringLiteral("Se procede a la eliminación de la persona \"%s\" de la Dieta Familar. ¿Continuar?"))
                                 .replace(QStringLiteral("%s"), p.nombre))) {
                Fam.erase(Fam.begin() + (n - 1));
                cambio();
            }
            break;
        case ZonaNombre: {
            QString nombre = p.nombre;
            if (pedirTexto(tra(QStringLiteral("Editar Nombre")), tra(QStringLiteral("Escriba el nuevo nombre...")), nombre)) {
                if (nombre.trimmed().isEmpty()) {
                    error(tra(QStringLiteral("Error. No puede estar en blanco.")));
                } else {
                    // Blank text was refused above and the old name stays. A longer name is cut to
                    // its first 99 characters; surrounding spaces are kept, since trimmed() served
                    // the test alone.
                    p.nombre = nombre.left(99);
                    cambio();
                }
            }
            break;
        }
        case ZonaSexo: {
            const int i = elegirMenu(tra(QStringLiteral("Hombre")) + u'|' + tra(QStringLiteral("Mujer")));
            if (i == 1 || i == 2) {
                // Stored as fixed letters, not as the translated menu words, so the data do not
                // depend on the interface language.
                p.sexo = i == 1 ? QStringLiteral("H") : QStringLiteral("M");
                cambio();
            }
            break;
        }
        case ZonaPeso:
        case ZonaEdad:
        case ZonaAltura: {
            const int col = zona / 1000;
            int& v = col == ZonaPeso ? p.peso : col == ZonaEdad ? p.edad : p.altura;
            const int vMin = col == ZonaPeso ? 30 : col == ZonaEdad ? 5 : 30;
            const int vMax = col == ZonaPeso ? 150 : col == ZonaEdad ? 110 : 220;
            const QString cap = col == ZonaPeso ? tra(QStringLiteral("Peso"))
                                : col == ZonaEdad ? tra(QStringLiteral("Edad"))
                                                  : tra(QStringLiteral("Altura en cm"));
            const QString fmt = col == ZonaPeso ? QStringLiteral("0 kg.")
                                : col == ZonaEdad ? QStringLiteral("0 años")
                                                  : QStringLiteral("0 cm");
            int value = v;
            if (pedirValor(vMin, vMax, value, cap, fmt)) {
                // pedirValor can be replaced, so its result is held to the range here too: 160 kg
                // would be stored as 150.
                v = std::clamp(value, vMin, vMax);
                cambio();
            }
            break;
        }
        case ZonaActividad: {
            QStringList items;
            // The items are added in level order, so the menu's 1-based answer is the level
            // itself.
            for (int k = 1; k <= 4; ++k)
                items << TextoActividad(k, tra);
            const int i = elegirMenu(items.join(u'|'));
            if (i >= 1 && i <= 4) {
                p.actividad = i;
                cambio();
            }
            break;
        }
        default: break;
        }
    }
    Repintar();
}
