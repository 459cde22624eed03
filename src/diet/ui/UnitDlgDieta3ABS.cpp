#include "diet/ui/UnitDlgDieta3ABS.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/TextRoutines.h"
#include "core/UnitModDic.h"
#include "core/ui/ProgressPanel.h"
#include "diet/DietFileActions.h"
#include "diet/DietWorkspace.h"
#include "core/Files.h"
#include "diet/MealSlots.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/FitnessDiet.h"
#include "diet/ui/UnitDlgDietaFitness.h"
#include "diet/ui/UnitDlgExclusiones3ABS.h"
#include "diet/ui/UnitFrmMainABS.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "shell/ShellContext.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/ui/UnitDlgFecha.h"
#include "uikit/ui/UnitDlgValor.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDate>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString IniSection = QStringLiteral("DlgDieta3ABS");
constexpr int ZonaBanco = 9, ZonaFormato = 21, ZonaDias = 22, ZonaFecha = 23, ZonaPlato = 24, ZonaBebida = 25;
constexpr int ZonaMin = 991, ZonaPro = 992, ZonaGlu = 993, ZonaMax = 994, ZonaReparto = 5000000;
constexpr int ZonaTitulo = 2000; // + section

TDateTime hoy()
{
    return Today();
}

const QColor ColorFila[4] = {QColor(30, 60, 140), QColor(40, 140, 60), QColor(230, 140, 20), QColor(200, 40, 40)};
const char* const NombreFila[4] = {"kCalorías", "Prótidos", "Glúcidos", "Lípidos"};

} // namespace

// The painted surface of the wizard: it asks the dialog to paint and hands
// the pointer to it.
class WizardCanvas : public QWidget
{
public:
    explicit WizardCanvas(TDlgDieta3ABS& dlg, QWidget* parent) : QWidget(parent), m_dlg(dlg)
    {
        setMouseTracking(true);
        setMinimumSize(520, 300);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(250, 250, 248));
        m_dlg.pintar(p, width());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        m_zona = zonaEn(e->position().toPoint());
        m_inicio = e->position().toPoint();
        const int z = m_zona;
        if (z == ZonaMin || z == ZonaMax || z == ZonaPro || z == ZonaGlu || z >= ZonaReparto)
            return; // a drag starts
        m_zona = 0;
        if (z)
            m_dlg.PulsaZona(z, e->globalPosition().toPoint());
        update();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!m_zona || !(e->buttons() & Qt::LeftButton)) {
            const int z = zonaEn(e->position().toPoint());
            setCursor(z ? Qt::PointingHandCursor : Qt::ArrowCursor);
            return;
        }
        const QPoint pos = e->position().toPoint();
        m_dlg.arrastrar(m_zona, pos - m_inicio);
        m_inicio = pos;
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (m_zona)
            m_dlg.soltar();
        m_zona = 0;
        update();
    }

private:
    int zonaEn(QPoint p) const
    {
        const auto& zonas = m_dlg.zonas();
        for (auto it = zonas.rbegin(); it != zonas.rend(); ++it)
            if (it->rect.contains(p))
                return it->id;
        return 0;
    }

    TDlgDieta3ABS& m_dlg;
    int m_zona = 0;
    QPoint m_inicio;
};

TDlgDieta3ABS::TDlgDieta3ABS(TFrmMainABS& window, ShellContext* context, QWidget* parent)
    : TPatronDlg2(parent), m_window(window), m_context(context)
{
    setObjectName(QStringLiteral("DlgDieta3ABS"));
    setWindowTitle(QStringLiteral("Asistente para crear dietas Velmora..."));
    auto* col = new QVBoxLayout(Client);
    col->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(Client);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_canvas = new WizardCanvas(*this, scroll);
    scroll->setWidget(m_canvas);
    col->addWidget(scroll);
    resize(600, 720);
    if (m_context) {
        NewNumDias = std::clamp(m_context->appIni().ReadInteger(QStringLiteral("Last"), QStringLiteral("NumDias"), 7), 1,
                                NewDietCreation::MaxDias);
        Formato = m_context->appIni().ReadString(QStringLiteral("Last"), QStringLiteral("Plantilla"), QStringLiteral("Normal"));
        for (size_t i = 0; i < m_plegada.size(); ++i)
            m_plegada[i] = m_context->appIni().ReadBool(IniSection, QStringLiteral("Plegada%1").arg(i), false);
    }
    Fecha = hoy() + 1;
    valores.kCaloriasMin = 1450;
    valores.kCaloriasMax = 1550;
}

void TDlgDieta3ABS::TraducirSiCambioIdioma()
{
    BtnOK->SetHint(Tra(QStringLiteral("Crear Dieta")));
    BtnCancelar->SetHint(Tra(QStringLiteral("Cancelar")));
    BtnVrAutoSize(BtnOK);
    BtnVrAutoSize(BtnCancelar);
}

void TDlgDieta3ABS::Preparar()
{
    TVM_Q11& vm = *m_window.VM_Q11;
    const QStringList tipos = vm.estaAbierta() ? DietFile::typeNames(vm) : QStringList();
    if (!tipos.isEmpty() && !tipos.contains(Formato, Qt::CaseInsensitive))
        Formato = tipos.contains(QStringLiteral("Normal")) ? QStringLiteral("Normal") : tipos.first();
    EsDietaFitness = vm.EsBancoFitness;
    Condiciones = QStringLiteral(".");
    CondicionesHeredadadas.clear();
    double kc = 0;
    if (m_context) {
        RecordFacade& f = m_context->facade();
        const QString item = QStringLiteral("Exclusiones");
        const qint64 pac = f.IdPacienteActual();
        CondicionesHeredadadas = (pac > 0 ? GetRegStr(f.GetReg(pac), item) : QString())
                                 + GetRegStr(f.GetReg(RecordKinds::IdExclusionesYCondiciones), item);
        // The patient's energy when the patient's records are open; else the
        // range keeps its minimum.
        if (pac > 0) {
            kc = f.BuscaValor(QStringLiteral("KcDieta"), QString(), 0, 0);
            NewDietForm::CargaKcalDelPaciente(valores, kc);
        } else {
            valores.kCaloriasMax = valores.kCaloriasMin + 200;
        }
    }
    NewDietForm::AjustaFinEscalaIngesta(valores);
}

void TDlgDieta3ABS::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    setWindowTitle(Tra(QStringLiteral("Caracteristicas de la dieta a crear...")));
    if (IdPaciente == -1) {
        if (m_context)
            m_context->facade().CerrarPaciente();
        const bool creado = pedirPacienteNuevo && pedirPacienteNuevo();
        IdPaciente = creado && m_context ? int(m_context->facade().IdPacienteActual()) : -1;
        if (IdPaciente <= 0) {
            // The wizard closes itself once shown.
            QTimer::singleShot(1, this, [this] { reject(); });
            return;
        }
    }
    // The bank of the kind last chosen (fitness only for a patient's diet).
    const bool fitness = IdPaciente != 0 && m_context
                         && m_context->appIni().ReadBool(IniSection, QStringLiteral("UltimoTipoEsFitness"), false);
    if (m_window.VM_Q11->EsBancoFitness != fitness) {
        try {
            CargaBancoDeDieta(fitness);
        } catch (const Q11Error& e) {
            CallMessageDlgChoice(windowTitle(), e.message(), Tra(QStringLiteral("Cerrar")), 1, true);
        }
    }
    Preparar();
    m_canvas->update();
}

QList<QPair<int, QString>> TDlgDieta3ABS::ComidasDelFormato() const
{
    QList<QPair<int, QString>> r;
    TVM_Q11& vm = *m_window.VM_Q11;
    if (!vm.estaAbierta() || !vm.database().tableExists(QStringLiteral("Formatos")))
        return r;
    db::Query q(vm.database(), QStringLiteral("SELECT \"Nombre\", \"ComidasTextos\", \"ListaComidas\" FROM \"Formatos\""));
    while (q.next()) {
        if (q.text(0).compare(Formato, Qt::CaseInsensitive) != 0)
            continue;
        const QString textos = q.text(1);
        QList<int> kinds;
        for (const QString& l : q.text(2).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
            const qsizetype eq = l.indexOf(u'=');
            if (eq > 6 && l.startsWith(QStringLiteral("Comida")) && !l.startsWith(QStringLiteral("ComidasCount"))) {
                const int k = l.mid(eq + 1).toInt();
                if (!kinds.contains(k))
                    kinds << k;
            }
        }
        const MealSlots::Translate tra = [&vm](const QString& s) { return vm.TraVM(s, s); };
        for (int k : kinds)
            r << qMakePair(k, MealSlots::GetNombreComida(textos, k, tra));
        break;
    }
    return r;
}

bool TDlgDieta3ABS::ComidaActiva(const QString& nombre) const
{
    // One default, on, for the form and the creation alike.
    return !m_context || m_context->appIni().ReadBool(IniSection, QStringLiteral("Comida.") + nombre, true);
}

void TDlgDieta3ABS::CambiaComida(const QString& nombre)
{
    if (m_context)
        m_context->appIni().WriteBool(IniSection, QStringLiteral("Comida.") + nombre, !ComidaActiva(nombre));
}

QString TDlgDieta3ABS::nombreReceta(int id) const
{
    if (id == 0)
        return u'<' + Tra(QStringLiteral("según plantilla")) + u'>';
    const QString n = m_window.VM_Q11->GetRtlName(QStringLiteral("Rec"), id);
    return n.isEmpty() ? u'<' + QString::number(id) + u'>' : n;
}

void TDlgDieta3ABS::pintar(QPainter& p, int ancho)
{
    m_zonas.clear();
    TVM_Q11& vm = *m_window.VM_Q11;
    EsDietaFitness = vm.EsBancoFitness;
    const int margen = 12, derecha = 30;
    int y = 10;
    QFont normal = font();
    normal.setPointSize(10);
    QFont negrita = normal;
    negrita.setBold(true);
    const auto linea = [&](const QString& etiqueta, const QString& valor, int zona, const QColor& color = QColor(20, 80, 160)) {
        p.setFont(normal);
        p.setPen(Qt::black);
        const int w = p.fontMetrics().horizontalAdvance(etiqueta);
        p.drawText(margen + 10, y + p.fontMetrics().ascent(), etiqueta);
        p.setPen(color);
        const QRect r(margen + 10 + w, y, p.fontMetrics().horizontalAdvance(valor) + 4, p.fontMetrics().height());
        p.drawText(r.left(), y + p.fontMetrics().ascent(), valor);
        if (zona)
            m_zonas.push_back({zona, r});
        y += p.fontMetrics().height() + 4;
    };
    const auto titulo = [&](int seccion, const QString& texto) {
        y += 6;
        p.setFont(negrita);
        p.setPen(QColor(60, 60, 60));
        const QRect r(margen, y, ancho - margen - derecha, p.fontMetrics().height() + 2);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   (m_plegada[size_t(seccion)] ? QStringLiteral("+ ") : QStringLiteral("- ")) + Tra(texto).toUpper());
        p.setPen(QColor(200, 200, 200));
        p.drawLine(margen, r.bottom() + 1, ancho - derecha, r.bottom() + 1);
        m_zonas.push_back({ZonaTitulo + seccion, r});
        y += r.height() + 6;
        return !m_plegada[size_t(seccion)];
    };
    const int anchoBarra = std::max(100, ancho - 2 * margen - derecha - 20);
    const int xBarra = margen + 10;

    if (IdPaciente != 0 && titulo(7, QStringLiteral("Tipo de Dieta"))) {
        const bool fit = m_context && m_context->appIni().ReadBool(IniSection, QStringLiteral("UltimoTipoEsFitness"), false);
        int x = margen + 10;
        for (auto [texto, z] : {std::pair{QStringLiteral("Dieta Normal"), 61}, std::pair{QStringLiteral("Dieta de Fitness"), 62}}) {
            QFont f = normal;
            f.setStrikeOut((z == 62) != fit);
            p.setFont(f);
            const QString t = Tra(texto);
            const QRect r(x, y - 1, p.fontMetrics().horizontalAdvance(t) + 14, p.fontMetrics().height() + 4);
            p.setPen(Qt::NoPen);
            p.setBrush((z == 62) == fit ? QColor(210, 230, 250) : QColor(235, 235, 235));
            p.drawRoundedRect(r, 4, 4);
            p.setPen((z == 62) == fit ? Qt::black : Qt::gray);
            p.drawText(r, Qt::AlignCenter, t);
            m_zonas.push_back({z, r});
            x = r.right() + 8;
        }
        y += p.fontMetrics().height() + 10;
    }
    if (titulo(0, QStringLiteral("Características"))) {
        linea(Tra(QStringLiteral("Banco: ")), QFileInfo(vm.BancoActual).completeBaseName(), ZonaBanco);
        linea(Tra(QStringLiteral("Fecha Inicial: ")), Fecha == 0 ? QStringLiteral("- - -") : ShortDateText(Fecha), ZonaFecha);
        if (EsDietaFitness) {
            const QString nombre = m_plan ? m_plan->NombrePlantillaActual() : QString();
            linea(Tra(QStringLiteral("Plantilla Fitness: ")), nombre.isEmpty() ? u'<' + Tra(QStringLiteral("Elegir")) + u'>' : nombre, 1008);
            linea(QString(), Tra(QStringLiteral("Ver")), 1009, QColor(200, 30, 30));
        } else {
            linea(Tra(QStringLiteral("Número de Días: ")), QString::number(NewNumDias), ZonaDias);
            linea(Tra(QStringLiteral("Plantilla: ")), Formato.isEmpty() ? QStringLiteral("- - -") : Formato, ZonaFormato);
            const auto comidas = ComidasDelFormato();
            p.setFont(normal);
            p.setPen(Qt::black);
            int x = margen + 10;
            p.drawText(x, y + p.fontMetrics().ascent(), Tra(QStringLiteral("Comidas: ")));
            x += p.fontMetrics().horizontalAdvance(Tra(QStringLiteral("Comidas: ")));
            if (comidas.isEmpty()) {
                p.drawText(x, y + p.fontMetrics().ascent(), u'<' + Tra(QStringLiteral("Plantilla Desconocida")) + u'>');
            }
            for (int i = int(comidas.size()) - 1; i >= 0; --i) {
                const QString nombre = comidas[i].second;
                const bool on = ComidaActiva(nombre);
                QFont f = normal;
                f.setStrikeOut(!on);
                p.setFont(f);
                const int w = p.fontMetrics().horizontalAdvance(nombre) + 12;
                if (x + w > ancho - derecha) {
                    x = margen + 10 + 70;
                    y += p.fontMetrics().height() + 6;
                }
                const QRect r(x, y - 1, w, p.fontMetrics().height() + 2);
                p.setPen(Qt::NoPen);
                p.setBrush(on ? QColor(210, 230, 250) : QColor(235, 235, 235));
                p.drawRoundedRect(r, 4, 4);
                p.setPen(on ? Qt::black : Qt::gray);
                p.drawText(r, Qt::AlignCenter, nombre);
                m_zonas.push_back({31 + i, r});
                x += w + 4;
            }
            y += p.fontMetrics().height() + 6;
            linea(Tra(QStringLiteral("Bebida Desayuno: ")), nombreReceta(IdBebidaDesayuno), ZonaBebida);
            linea(Tra(QStringLiteral("Comida Desayuno: ")), nombreReceta(IdPlatoDesayuno), ZonaPlato);
        }
    }
    if (!EsDietaFitness) {
        if (titulo(1, QStringLiteral("Ingesta Diaria"))) {
            linea(Tra(QStringLiteral("kCalorías: ")),
                  NewDietForm::TextoEnergia(valores, [this](const QString& s) { return Tra(s); }), 0);
            const int fin = valores.FinEscalaIngesta;
            m_kcalPorPixel = double(fin) / anchoBarra;
            const QRect barra(xBarra, y + 8, anchoBarra, 10);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(225, 225, 225));
            p.drawRoundedRect(barra, 5, 5);
            const int x0 = xBarra + int(valores.kCaloriasMin / m_kcalPorPixel);
            const int x1 = xBarra + int(std::min(valores.kCaloriasMax, fin) / m_kcalPorPixel);
            p.setBrush(QColor(30, 60, 140));
            p.drawRect(QRect(x0, barra.top(), std::max(1, x1 - x0), barra.height()));
            for (auto [x, z] : {std::pair{x0, ZonaMin}, std::pair{x1, ZonaMax}}) {
                const QRect h(x - 6, barra.top() - 5, 12, 20);
                p.setBrush(QColor(250, 250, 250));
                p.setPen(QColor(30, 60, 140));
                p.drawRoundedRect(h, 3, 3);
                m_zonas.push_back({z, h});
            }
            p.setPen(Qt::gray);
            p.setFont(normal);
            p.drawText(xBarra, barra.bottom() + 18, QStringLiteral("0"));
            p.drawText(QRect(xBarra, barra.bottom() + 5, anchoBarra, 18), Qt::AlignRight, QLocale().toString(fin));
            y = barra.bottom() + 28;
        }
        if (titulo(2, QStringLiteral("Reparto de nutrientes"))) {
            const int media = NewDietForm::kCalMedia(valores);
            m_porcentajePorPixel = 100.0 / anchoBarra;
            const double partes[3] = {valores.PorPro, valores.PorGlu, valores.PorLip};
            const double factores[3] = {3.9, 4.1, 9};
            int x = xBarra;
            for (int i = 0; i < 3; ++i) {
                const int w = int(partes[i] / m_porcentajePorPixel);
                const QRect r(x, y, w, 42);
                p.setPen(Qt::NoPen);
                p.setBrush(ColorFila[i + 1]);
                p.drawRect(r);
                p.setPen(Qt::white);
                p.setFont(normal);
                const double gramos = media / 100.0 * partes[i] / factores[i];
                p.drawText(r, Qt::AlignCenter,
                           Tra(QString::fromUtf8(NombreFila[i + 1])) + u'\n' + QString::number(qRound(partes[i])) + QStringLiteral("%  ")
                               + QString::number(qRound(gramos)) + QStringLiteral("g."));
                x += w;
            }
            for (auto [pct, z] : {std::pair{valores.PorPro, ZonaPro}, std::pair{valores.PorPro + valores.PorGlu, ZonaGlu}}) {
                const int hx = xBarra + int(pct / m_porcentajePorPixel);
                const QRect h(hx - 5, y - 4, 10, 50);
                p.setBrush(QColor(250, 250, 250, 200));
                p.setPen(Qt::black);
                p.drawRoundedRect(h, 3, 3);
                m_zonas.push_back({z, h});
            }
            y += 54;
        }
        // Per-meal shares.
        QList<int> activas;
        for (const auto& c : ComidasDelFormato())
            if (ComidaActiva(c.second) && !activas.contains(c.first))
                activas << c.first;
        std::sort(activas.begin(), activas.end());
        double top = 30;
        for (const auto& fila : Repartos)
            for (double v : fila)
                top = std::max(top, std::ceil(v));
        top = std::min(top, 100.0);
        m_factorReparto = top / 40;
        const QList<QPair<int, QString>> nombres = ComidasDelFormato();
        const auto nombreDe = [&](int k) {
            for (const auto& c : nombres)
                if (c.first == k)
                    return c.second;
            return QString();
        };
        for (int n = 0; n < 4; ++n) {
            if (!titulo(3 + n, Tra(QStringLiteral("Reparto")) + u' ' + Tra(QString::fromUtf8(NombreFila[n]))) || activas.isEmpty())
                continue;
            // Columns of 70 pixels, or as wide as the longest meal name needs
            // in this font, within the room the row has.
            p.setFont(normal);
            int anchoNombres = 70;
            for (int k : activas)
                anchoNombres = std::max(anchoNombres, p.fontMetrics().horizontalAdvance(nombreDe(k)) + 14);
            const int anchoCol =
                std::min(int(std::lround(double(ancho - derecha - xBarra) / activas.size())), anchoNombres);
            for (int i = 0; i < activas.size(); ++i) {
                const int m = activas[i];
                const double v = Repartos[size_t(n)][size_t(m)];
                const int x = xBarra + i * anchoCol;
                const QRect caja(x, y + 44, anchoCol - 5, 50);
                QColor c = v == 0 ? QColor(160, 160, 160) : ColorFila[n];
                c.setAlpha(60);
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawRoundedRect(caja, 5, 5);
                p.setPen(v == 0 ? QColor(150, 150, 150) : Qt::black);
                p.setFont(normal);
                p.drawText(caja, Qt::AlignCenter, v == 0 ? QStringLiteral("~") : QString::number(qRound(v)) + u'%');
                p.setPen(Qt::darkGray);
                const QString nombre = p.fontMetrics().elidedText(nombreDe(m), Qt::ElideRight, std::max(anchoCol - 13, 24));
                p.drawText(QRect(x, caja.bottom() + 2, anchoCol - 5, 16), Qt::AlignHCenter, nombre);
                const int my = caja.top() - int(v / top * 40);
                p.setBrush(ColorFila[n]);
                p.setPen(Qt::NoPen);
                p.drawRect(QRect(x + 4, my - 2, anchoCol - 13, 4));
                m_zonas.push_back({ZonaReparto + 10000 * n + m, QRect(x, my - 4, anchoCol - 5, 8)});
            }
            y += 44 + 50 + 22;
        }
    }
    // Exclusions.
    const QString todas = CondicionesHeredadadas + Condiciones;
    const struct { const char* titulo; QChar letra; const char* tabla; } secciones[5] = {
        {"S.I.N.", u'S', "Sit"}, {"Familias Excluidas", u'F', "Fam"}, {"Ingredientes Excluidos", u'I', "Ing"},
        {"Tipologías Excluidas", u'P', "Pal"}, {"Recetas Excluidas", u'R', "Rec"}};
    for (int s = 0; s < 5; ++s) {
        y += 6;
        p.setFont(negrita);
        p.setPen(QColor(60, 60, 60));
        p.drawText(margen, y + p.fontMetrics().ascent(), Tra(QString::fromUtf8(secciones[s].titulo)).toUpper());
        y += p.fontMetrics().height() + 2;
        QStringList nombres;
        for (const QString& t : todas.split(u'.', Qt::SkipEmptyParts)) {
            if (t.size() < 2 || t.at(0) != secciones[s].letra)
                continue;
            const QString n = vm.estaAbierta() ? vm.GetRtlName(QString::fromLatin1(secciones[s].tabla), t.mid(1).toInt()) : QString();
            nombres << (n.isEmpty() ? u'<' + t + u'>' : n);
        }
        p.setFont(normal);
        p.setPen(QColor(20, 80, 160));
        const QString texto = nombres.isEmpty() ? QStringLiteral("- - -") : nombres.join(QStringLiteral(", ")) + u'.';
        const QRect area(margen + 10, y, ancho - margen - derecha - 10, 1000);
        const QRect usado = p.boundingRect(area, Qt::TextWordWrap, texto);
        p.drawText(area, Qt::TextWordWrap, texto);
        m_zonas.push_back({10 + s, QRect(margen, y - p.fontMetrics().height() - 2, ancho - margen - derecha, usado.height() + p.fontMetrics().height() + 2)});
        y += usado.height() + 4;
    }
    m_canvas->setMinimumHeight(y + 20);
}

void TDlgDieta3ABS::arrastrar(int zona, QPoint d)
{
    if (zona == ZonaMin)
        NewDietForm::ArrastraMinimo(valores, d.x() * m_kcalPorPixel);
    else if (zona == ZonaMax)
        NewDietForm::ArrastraMaximo(valores, d.x() * m_kcalPorPixel);
    else if (zona == ZonaPro)
        NewDietForm::ArrastraProtidos(valores, d.x() * m_porcentajePorPixel);
    else if (zona == ZonaGlu)
        NewDietForm::ArrastraGlucidos(valores, d.x() * m_porcentajePorPixel);
    else if (zona >= ZonaReparto) {
        const int n = (zona - ZonaReparto) / 10000, m = (zona - ZonaReparto) % 10000;
        if (n >= 0 && n < 4 && m >= 0 && m < MealSlotCount) {
            double& v = Repartos[size_t(n)][size_t(m)];
            v = std::clamp(v - d.y() * m_factorReparto, 0.0, 100.0);
        }
    }
}

void TDlgDieta3ABS::soltar()
{
    NewDietForm::AjustaFinEscalaIngesta(valores);
    m_canvas->update();
}

void TDlgDieta3ABS::elegirDesayuno(bool bebida)
{
    TVM_Q11& vm = *m_window.VM_Q11;
    const QString grupos = bebida ? QStringLiteral("17,49") : QStringLiteral("104,50,116,118,119,124");
    QList<int> ids{0};
    QStringList nombres{u'<' + Tra(QStringLiteral("según formato")) + u'>'};
    db::Query q(vm.database(), QStringLiteral("SELECT DISTINCT r.\"Id\", r.\"Nombre\" FROM \"Rec\" r JOIN \"RecGru\" g ON g.\"IdReceta\" = r.\"Id\" "
                                              "WHERE g.\"IdGrupo\" IN (%1) ORDER BY r.\"Nombre\"").arg(grupos));
    // Listed by the accent-free names.
    while (q.next()) {
        ids << int(q.integer(0));
        nombres << StripAccents(q.text(1));
    }
    const QString titulo = Tra(bebida ? QStringLiteral("Seleccione Bebida Desayuno") : QStringLiteral("Seleccione Comida Desayuno"));
    int i = -1;
    ListPickerHook* picker = m_context ? m_context->moduleHooks().listPicker : nullptr;
    if (picker)
        i = picker->pick(titulo, nombres);
    else
        i = m_window.ElegirEnMenu(titulo, nombres) - 1;
    if (i < 0 || i >= ids.size())
        return;
    (bebida ? IdBebidaDesayuno : IdPlatoDesayuno) = ids[i];
}

void TDlgDieta3ABS::editarExclusiones(int zona)
{
    static const ExclusionEditor::Tipo tipos[5] = {ExclusionEditor::Tipo::SIT, ExclusionEditor::Tipo::FAM,
                                                   ExclusionEditor::Tipo::ING, ExclusionEditor::Tipo::PAL,
                                                   ExclusionEditor::Tipo::REC};
    ExclusionEditRequest r;
    r.vm = m_window.VM_Q11.get();
    r.explicitas = Condiciones;
    r.adicionales = CondicionesHeredadadas;
    r.primero = tipos[std::clamp(zona - 10, 0, 4)];
    if (const std::optional<QString> e = EditarExclusiones(r))
        Condiciones = *e;
}

void TDlgDieta3ABS::PulsaZona(int id, QPoint global)
{
    try {
        if (id >= ZonaTitulo && id < ZonaTitulo + int(m_plegada.size())) {
            bool& f = m_plegada[size_t(id - ZonaTitulo)];
            f = !f;
            if (m_context)
                m_context->appIni().WriteBool(IniSection, QStringLiteral("Plegada%1").arg(id - ZonaTitulo), f);
        } else if (id == ZonaDias) {
            int v = NewNumDias;
            TDlgValor dlg(this);
            if (dlg.Execute(1, NewDietCreation::MaxDias, v, Tra(QStringLiteral("Días de Dieta")), QStringLiteral("0"), QChar()))
                NewNumDias = v;
        } else if (id == ZonaFormato) {
            const QStringList tipos = DietFile::typeNames(*m_window.VM_Q11);
            const int n = m_window.ElegirEnMenu(Tra(QStringLiteral("Menú: Cambiar Tipo...")), tipos);
            if (n >= 1 && n <= tipos.size())
                Formato = tipos[n - 1];
        } else if (id == ZonaFecha) {
            TDlgFecha* dlg = DlgFecha();
            dlg->move(global);
            dlg->Txt->setText(FormatDateTime(Regional::ShortDateFormat, Fecha == 0 ? hoy() + 1 : Fecha));
            dlg->Txt->selectAll();
            if (dlg->exec() == QDialog::Accepted) {
                if (const std::optional<TDateTime> f = DietFileActions::readStartDate(dlg->Txt->text()))
                    Fecha = *f;
                else {
                    Fecha = 0;
                    QApplication::beep();
                }
            }
        } else if (id > 30 && id <= 50) {
            const auto comidas = ComidasDelFormato();
            if (id - 31 < comidas.size())
                CambiaComida(comidas[id - 31].second);
        } else if (id == ZonaBebida || id == ZonaPlato) {
            elegirDesayuno(id == ZonaBebida);
        } else if (id >= 10 && id <= 14) {
            editarExclusiones(id);
        } else if (id == ZonaBanco) {
            m_window.ElegirBDA();
            Preparar();
        } else if (id == 61 || id == 62) {
            if (m_context)
                m_context->appIni().WriteBool(IniSection, QStringLiteral("UltimoTipoEsFitness"), id == 62);
            CargaBancoDeDieta(id == 62);
            Preparar();
        } else if (id == 1008) {
            TDlgDietaFitness& plan = PlanFitness();
            plan.FormShow();
            plan.Plantilla(1);
            if (plan.NombrePlantillaActual().isEmpty())
                plan.exec();
        } else if (id == 1009) {
            TDlgDietaFitness& plan = PlanFitness();
            plan.FormShow();
            plan.exec();
        }
    } catch (const AbortError&) {
    } catch (const Q11Error& e) {
        CallMessageDlgChoice(windowTitle(), e.message(), Tra(QStringLiteral("Cerrar")), 1, true);
    }
    m_canvas->update();
}

TDlgDietaFitness& TDlgDieta3ABS::PlanFitness()
{
    if (!m_plan) {
        m_plan = new TDlgDietaFitness(m_context, this);
        if (prepararPlan)
            prepararPlan(*m_plan);
    }
    return *m_plan;
}

void TDlgDieta3ABS::CargaBancoDeDieta(bool fitness)
{
    const QString dir = m_window.DirBancos;
    const auto existe = [&dir](const QString& n) {
        const QFileInfo f(QDir(dir).filePath(QFileInfo(n).completeBaseName() + QStringLiteral(".VM11B")));
        return !n.isEmpty() && f.exists() && f.size() > 0;
    };
    QString nombre;
    if (fitness && IdPaciente != 0) {
        nombre = m_context ? m_context->appIni().ReadString(QStringLiteral("LastFitness"), QStringLiteral("VM11B"), QString()) : QString();
        if (!existe(nombre))
            nombre = QStringLiteral("VelmoraFitness2022");
    } else {
        nombre = m_context ? m_context->appIni().ReadString(QStringLiteral("LastNoFitness"), QStringLiteral("VM11B"), QString()) : QString();
        if (!existe(nombre) && m_context)
            nombre = m_context->appIni().ReadString(QStringLiteral("Last"), QStringLiteral("VM11B"), QString());
        if (!existe(nombre))
            nombre = QStringLiteral("Estandar2022");
    }
    const QString ruta = FileInFolderAnyCase(dir, QFileInfo(nombre).completeBaseName() + QStringLiteral(".VM11B"));
    if (ruta.isEmpty() || !existe(nombre))
        throw AppError(Tra(QStringLiteral("Banco no encontrado")) + QStringLiteral(": ") + nombre);
    m_window.CargarBancoABS(ruta);
    TVM_Q11& vm = *m_window.VM_Q11;
    if (vm.EsBancoFitness && !FitnessDiet::TieneGrupoFitness(vm)) {
        // The training group comes from the reference fitness bank.
        const QString refRuta = FileInFolderAnyCase(dir, QStringLiteral("VelmoraFitness2022.VM11B"));
        if (refRuta.isEmpty())
            throw AppError(QStringLiteral("E471: Group Fitness not found."));
        ShowProgress(Tra(QStringLiteral("Inicia conversión a Q11")), ProgressShowText);
        TVM_Q11 ref(QStringLiteral("VmFitnessQ11"), m_window.programFolder());
        ref.OpenBDAComoTemporal(refRuta, QStringLiteral("VmFitnessQ11"), false);
        bool cambiado = false;
        try {
            cambiado = FitnessDiet::ActualizaGrupoFitness(vm, ref);
        } catch (...) {
            ref.CloseBDA();
            ShowProgress(QString(), ProgressShowText);
            throw;
        }
        ref.CloseBDA();
        if (cambiado) {
            vm.SaveBDATemporal();
            m_window.CargarBancoABS(ruta);
        }
        ShowProgressFor(Tra(QStringLiteral("Finalizó la conversión a Q11 Correctamente ")), 2000);
    }
    m_window.VM_Q11->CcaRefresh();
    if (m_context)
        m_context->appIni().WriteString(m_window.VM_Q11->EsBancoFitness ? QStringLiteral("LastFitness") : QStringLiteral("LastNoFitness"),
                                        QStringLiteral("VM11B"), QFileInfo(ruta).fileName());
}

NewDietCreation::Inputs TDlgDieta3ABS::inputs() const
{
    NewDietCreation::Inputs in;
    in.Formato = Formato;
    in.NewNumDias = NewNumDias;
    in.kCaloriasMin = valores.kCaloriasMin;
    in.kCaloriasMax = valores.kCaloriasMax;
    in.PorPro = valores.PorPro;
    in.PorGlu = valores.PorGlu;
    in.PorLip = valores.PorLip;
    in.Repartos = Repartos;
    in.IdBebidaDesayuno = IdBebidaDesayuno;
    in.IdPlatoDesayuno = IdPlatoDesayuno;
    in.Condiciones = Condiciones;
    in.Fecha = Fecha;
    in.comidaActiva = [this](const QString& n) { return ComidaActiva(n); };
    return in;
}

bool TDlgDieta3ABS::Crear()
{
    TFrmMainABS& w = m_window;
    w.ReleaseAutomata();
    w.EsPlantilla = false;
    const QString paciente = IdPaciente > 0 && m_context ? m_context->facade().NombrePaciente : QString();
    TVM_Q11& vm = *w.VM_Q11;
    if (vm.EsBancoFitness && IdPaciente < 1)
        throw AppError(Tra(QStringLiteral("No se puede hacer una dieta de Fitness en Carpeta")));
    const TDieta_Q11 dietaAntes = vm.Dieta;
    const tArrayCCa ccaAntes = vm.CCA;
    const DietDocument docAntes = w.doc;
    const auto volver = [&] {
        vm.Dieta = dietaAntes;
        vm.CCA = ccaAntes;
        vm.ComidasEnUso = MealSlots::ComidasEnUso(vm.Dieta);
        w.doc = docAntes;
        if (w.Celdas_Reiniciar)
            w.Celdas_Reiniciar();
        w.CalculaYRepinta();
    };
    try {
        if (vm.EsBancoFitness) {
            TDlgDietaFitness& plan = PlanFitness();
            FitnessDiet::CreaDietaFitness(w.doc, *w.fileCtx, plan.plan, plan.NombresFilas(), esMasculino && esMasculino());
            NewDietCreation::AplicarComunes(vm.Dieta, Condiciones, Fecha);
            w.doc.EsDietaFitness = true;
        } else {
            NewDietCreation::CrearNormal(w.doc, *w.fileCtx, inputs(),
                                         [this](const QString& key, const QString& t) { return Tra(key, t); });
        }
    } catch (...) {
        volver();
        throw;
    }
    if (m_context) {
        m_context->appIni().WriteString(QStringLiteral("Last"), QStringLiteral("Plantilla"), w.doc.UltimoTipoCargado);
        m_context->appIni().WriteInteger(QStringLiteral("Last"), QStringLiteral("NumDias"), NewNumDias);
    }
    const QString carpeta = w.programFolder();
    const auto pedir = [this](const QString& propuesto) -> std::optional<QString> {
        if (pedirNombreFichero)
            return pedirNombreFichero(propuesto);
        QString texto = propuesto;
        if (!DlgEdit()->Texto(Tra(QStringLiteral("Nombre Fichero")),
                              Tra(QStringLiteral("389"), QStringLiteral("Escriba un nombre para este fichero de dieta")), texto))
            return std::nullopt;
        return texto;
    };
    const std::optional<QString> ruta = NewDietCreation::ElegirRuta(
        IdPaciente > 0 ? IdPaciente : 0, StrFilename, Tra(QStringLiteral("Dieta")),
        [&carpeta](const QString& r) { return QFileInfo::exists(DietFile::absolutePath(carpeta, r)); }, pedir);
    if (!ruta) {
        volver();
        return false;
    }
    w.undo.clear();
    w.doc.FullFilePath = *ruta;
    w.doc.NombrePaciente = paciente;
    w.doc.saveEnabled = false;
    w.ActivarBotones(true, false);
    w.SetLayout(false);
    w.PnlCentro->show();
    if (w.Celdas_Reiniciar)
        w.Celdas_Reiniciar();
    w.CalculaYRepinta();
    w.ActualizaCaption();
    w.EsPlantilla = false;
    w.AutomataAutoRun = false;
    w.doc.saveEnabled = true;
    if (!w.ActGuardarExecute())
        return false;
    if (IdPaciente > 0 && QFileInfo::exists(DietFile::absolutePath(carpeta, *ruta)) && marcarDietaActual)
        marcarDietaActual();
    w.show();
    w.raise();
    return true;
}

void TDlgDieta3ABS::BtnOKClick()
{
    try {
        if (Crear())
            accept();
    } catch (const AbortError&) {
    } catch (const Q11Error& e) {
        CallMessageDlgChoice(Tra(QStringLiteral("Crear Dieta")), e.message(), Tra(QStringLiteral("Cerrar")), 1, true);
    }
}
