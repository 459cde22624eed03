#include "diet/ui/UnitDlgAvendra.h"

#include "diet/BankLookups.h"
#include "diet/PremiseRules.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "core/ColourScheme.h"
#include "core/CommandLine.h"
#include "core/RecordText.h"
#include "platform/canvas/Canvas.h"
#include "platform/db/Query.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "shell/ShellContext.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPointer<TDlgAvendra>& Instancia()
{
    static QPointer<TDlgAvendra> dialog;
    return dialog;
}

} // namespace

TDlgAvendra* DlgAvendra()
{
    return Instancia();
}

TDlgAvendra::TDlgAvendra(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgAvendra"));
    setWindowTitle(QStringLiteral("Avendra - Ajuste de Dietas Inteligente"));
    HelpKeyword = QStringLiteral("Avendra");
    SetBorderStyle(TBorderStyle::bsSizeable);
    auto* layout = new QVBoxLayout(Client);
    layout->setContentsMargins(8, 8, 8, 4);
    Fpt = new TFramePaint32(Client);
    Fpt->setObjectName(QStringLiteral("Fpt"));
    Fpt->MargenDerecho = 30;
    Fpt->ModoFocoEnOtroLayer = true;
    layout->addWidget(Fpt);
    Fpt->OnPaint = [this](FramePaint32Page&) { paintPage(); };
    Fpt->OnMouseDown = [this](TFramePaint32& frame, QMouseEvent* event) {
        if (event->button() != Qt::LeftButton)
            return;
        if (const tZona* zona = frame.HoveredZone())
            ClickZona(zona->Id);
    };
    BtnOK->setToolTip(QStringLiteral("Guardar"));
    BtnCancelar->setToolTip(QStringLiteral("Cancelar"));
    // Sections 2 to 4 start folded, all open in debug runs.
    if (IsDebugOption())
        std::fill(std::begin(Contraidas), std::end(Contraidas), false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        LlenarAjustes();
    });
    resize(514, 385 + 48);
}

void TDlgAvendra::TraducirSiCambioIdioma()
{
    TraducirGuardarYCancelar();
}

void TDlgAvendra::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    setWindowTitle(Tra(QStringLiteral("Avendra - Ajuste de Dietas Inteligente")));
    Timer1->start();
}

void TDlgAvendra::hideEvent(QHideEvent* event)
{
    TPatronDlg2::hideEvent(event);
    NoAdquirirDeLaCelda = false;
}

void TDlgAvendra::LlenarAjustes()
{
    HayPacienteDisponible = hayPaciente && hayPaciente();
    Avendra::Textos t = textos;
    if (!t.tra)
        t.tra = [this](const QString& s) { return Tra(s); };
    Cds = Avendra::LlenarAjustes(recetaActiva ? recetaActiva() : Avendra::RecetaActiva{}, NoAdquirirDeLaCelda,
                                 niveles ? niveles() : Avendra::Niveles{}, HayPacienteDisponible, t);
    Fpt->ImaBitmapResize();
    Fpt->show();
}

void TDlgAvendra::paintPage()
{
    using Avendra::Pieza;
    const TPalette& pal = Palette();
    QFont base = Fpt->FrameFont;
    base.setPointSize(10);
    Fpt->FrameFont = base;
    Canvas* canvas = Fpt->CurrentCanvas();
    if (canvas)
        canvas->setFont(base);
    Fpt->CursorX = Fpt->MargenIzquierdo = 8;
    const QList<Pieza> piezas = Avendra::Pagina(Cds, Contraidas, [this](const QString& s) { return Tra(s); });
    for (const Pieza& p : piezas) {
        switch (p.tipo) {
        case Pieza::Tipo::Titulo: {
            QFont f = base;
            f.setPointSize(12);
            f.setBold(true);
            if (canvas)
                canvas->setFont(f);
            Fpt->FontColour = pal.ColorTextoEtiquetas;
            Fpt->WriteText(p.texto, p.zona);
            Fpt->NewLine(1);
            if (canvas)
                canvas->setFont(base);
            break;
        }
        case Pieza::Tipo::Linea:
            Fpt->NewLine(p.linea);
            break;
        case Pieza::Tipo::Nivel:
            Fpt->WriteText(QStringLiteral(" "));
            Fpt->FontColour = p.activo ? QColor(0xC0, 0x00, 0x00) : QColor(0x00, 0x80, 0x00);
            Fpt->WriteText(p.texto, p.zona);
            break;
        case Pieza::Tipo::Separador:
            Fpt->FontColour = pal.ColorTexto;
            Fpt->WriteText(p.texto);
            break;
        case Pieza::Tipo::Texto:
            Fpt->FontColour = pal.ColorTexto;
            Fpt->WriteText(p.texto, -1, QStringLiteral("P"));
            break;
        }
    }
}

void TDlgAvendra::ClickZona(int zona)
{
    if (zona >= 1000) {
        const int origen = zona - 1000;
        if (origen >= 1 && origen <= 4) {
            Contraidas[origen] = !Contraidas[origen];
            Fpt->ImaBitmapResize();
        }
        return;
    }
    if (zona < 0 || zona >= int(Cds.size()))
        return;
    Avendra::Fila& fila = Cds[size_t(zona)];
    const Avendra::MenuNivel m = Avendra::EstadoMenu(fila, HayPacienteDisponible);
    const QStringList items{Tra(QStringLiteral("Desactivar")), Tra(QStringLiteral("En Dieta")),
                            Tra(QStringLiteral("En Paciente")), Tra(QStringLiteral("Siempre"))};
    const QList<bool> enabled{m.desactivar, m.enDieta, m.enPaciente, m.siempre};
    int elegido = 0;
    if (elegirNivel) {
        elegido = elegirNivel(items, enabled);
    } else {
        // A menu of its own for the click, at the mouse.
        TDlgMenu menu;
        menu.ColocaSegunRaton();
        QString enables;
        for (const bool e : enabled)
            enables += e ? QStringLiteral("T|") : QStringLiteral("F|");
        elegido = menu.Execute(QStringLiteral("Avendra"), items.join(u'|'), enables, this);
    }
    if (elegido < 1 || elegido > 4 || !enabled[elegido - 1])
        return;
    Avendra::ElegirNivel(fila, elegido);
    Fpt->ImaBitmapResize();
}

void TDlgAvendra::BtnOKClick()
{
    Resultado = Avendra::Reconstruir(Cds);
    TPatronDlg2::BtnOKClick();
}

// ---------------------------------------------------------------- the window's use

namespace {

// "." and an empty text both say "nothing".
bool MismoTexto(const QString& guardado, const QString& nuevo)
{
    auto vacio = [](const QString& s) { return s.isEmpty() || s == QStringLiteral("."); };
    return guardado == nuevo || (vacio(guardado) && vacio(nuevo));
}

// Posts the record's "Exclusiones" and "Condiciones" when either changed.
void GuardarNivel(RecordFacade& facade, qint64 id, const QString& exclusiones, const QString& condiciones)
{
    if (id <= 0)
        return;
    QString reg = facade.GetReg(id);
    if (MismoTexto(GetRegStr(reg, QStringLiteral("Exclusiones")), exclusiones)
        && MismoTexto(GetRegStr(reg, QStringLiteral("Condiciones")), condiciones))
        return;
    SetRegStr(reg, QStringLiteral("Exclusiones"), exclusiones);
    SetRegStr(reg, QStringLiteral("Condiciones"), condiciones);
    facade.PostReg(QString::number(id), reg);
}

QString TablaDeLetra(QChar tipo)
{
    switch (tipo.unicode()) {
    case u'R': return QStringLiteral("Rec");
    case u'I': return QStringLiteral("Ing");
    case u'F': return QStringLiteral("Fam");
    case u'P': return QStringLiteral("Pal");
    case u'S': return QStringLiteral("Sit");
    case u'A': return QStringLiteral("Ale");
    case u'G': return QStringLiteral("Gru");
    default: return {};
    }
}

std::vector<int> Ids(db::Database& database, const QString& sql, int id)
{
    std::vector<int> r;
    try {
        db::Query q(database, sql, {id});
        while (q.next())
            r.push_back(int(q.integer(0)));
    } catch (const std::exception&) {
    }
    return r;
}

Avendra::RecetaActiva LeerRecetaActiva(TFrmMainABS& w)
{
    Avendra::RecetaActiva r;
    TVM_Q11* vm = w.VM_Q11.get();
    const int dia = w.DiaActivo();
    const int comida = w.ComidaActiva();
    if (!vm || !vm->estaAbierta() || dia < 0 || comida < 0 || dia >= int(vm->Dieta.Platos.size())
        || comida >= int(vm->Dieta.Platos[size_t(dia)].size()))
        return r;
    r.id = vm->Dieta.Platos[size_t(dia)][size_t(comida)].Receta;
    if (r.id <= 0) {
        r.id = 0;
        return r;
    }
    db::Database& database = vm->database();
    r.nombre = vm->GetRtlName(QStringLiteral("Rec"), r.id);
    try {
        db::Query q(database,
                    QStringLiteral("SELECT \"IdIngrediente\", \"Gramos\" FROM \"RecIng\" WHERE \"IdReceta\" = ? "
                                   "ORDER BY \"Gramos\", \"IdIngrediente\""),
                    {r.id});
        while (q.next()) {
            Avendra::IngredienteDeReceta ing;
            ing.id = int(q.integer(0));
            ing.gramos = q.value(1).toDouble();
            r.ingredientes.push_back(ing);
        }
    } catch (const std::exception&) {
    }
    for (Avendra::IngredienteDeReceta& ing : r.ingredientes) {
        ing.nombre = vm->GetRtlName(QStringLiteral("Ing"), ing.id);
        for (const int f : Ids(database,
                               QStringLiteral("SELECT \"IdFamilia\" FROM \"IngFam\" WHERE \"IdIngrediente\" = ? "
                                              "ORDER BY \"IdFamilia\""),
                               ing.id))
            ing.familias.push_back({f, vm->GetRtlName(QStringLiteral("Fam"), f)});
    }
    for (const int p : Ids(database,
                           QStringLiteral("SELECT \"IdPalabra\" FROM \"RecPal\" WHERE \"IdReceta\" = ? "
                                          "ORDER BY \"IdPalabra\""),
                           r.id))
        r.tipologias.push_back({p, vm->GetRtlName(QStringLiteral("Pal"), p)});
    return r;
}

} // namespace

std::function<std::optional<QString>(bool)> AvendraDeLaVentana(TFrmMainABS& window)
{
    TFrmMainABS* w = &window;
    return [w](bool noAdquirirDeLaCelda) -> std::optional<QString> {
        ShellContext* context = w->context();
        if (!Instancia())
            Instancia() = new TDlgAvendra;
        TDlgAvendra* dlg = Instancia();
        dlg->NoAdquirirDeLaCelda = noAdquirirDeLaCelda;
        dlg->recetaActiva = [w] { return LeerRecetaActiva(*w); };
        const qint64 paciente = context ? context->facade().IdPacienteActual() : 0;
        dlg->hayPaciente = [paciente] { return paciente > 0; };
        dlg->niveles = [w, context, paciente] {
            Avendra::Niveles n;
            n.exclusionesDieta = w->VM_Q11->Dieta.Exclusiones;
            if (!context)
                return n;
            RecordFacade& facade = context->facade();
            if (paciente > 0) {
                const QString reg = facade.GetReg(paciente);
                n.exclusionesPaciente = GetRegStr(reg, QStringLiteral("Exclusiones"));
                n.condicionesPaciente = GetRegStr(reg, QStringLiteral("Condiciones"));
            }
            const QString siempre = facade.GetReg(RecordKinds::IdExclusionesYCondiciones);
            n.exclusionesSiempre = GetRegStr(siempre, QStringLiteral("Exclusiones"));
            n.condicionesSiempre = GetRegStr(siempre, QStringLiteral("Condiciones"));
            return n;
        };
        Avendra::Textos& t = dlg->textos;
        t.tra = [w](const QString& s) { return w->Tra(s); };
        t.nombre = [w](QChar tipo, int id) {
            const QString tabla = TablaDeLetra(tipo);
            if (tabla.isEmpty() || !w->VM_Q11->estaAbierta())
                return QStringLiteral("<%1%2>").arg(tipo).arg(id);
            return GetRtlName(w->VM_Q11->database(), tabla, id);
        };
        t.frasePremisa = [w](int id, double min, double max) {
            tCcaRegQ11 cca;
            cca.Nut.Id = id;
            if (w->VM_Q11->estaAbierta())
                w->VM_Q11->CargaNutriente(cca.Nut);
            cca.Min = min;
            cca.Max = max;
            return Premises::CCA_CondicionToStr(cca, [w](const QString& s) { return w->Tra(s); });
        };
        t.nombreNutriente = [w](int id) {
            tRegNut n;
            n.Id = id;
            if (w->VM_Q11->estaAbierta())
                w->VM_Q11->CargaNutriente(n);
            return n.Nombre.isEmpty() ? QStringLiteral("<NUT%1>").arg(id) : n.Nombre;
        };
        dlg->ColocaSegunRatonCentrado();
        if (dlg->exec() != QDialog::Accepted)
            return std::nullopt;
        const Avendra::Niveles& r = dlg->Resultado;
        // The patient's and the practice's records first, each only when its
        // texts changed; without a patient nothing of the patient is written.
        if (context) {
            RecordFacade& facade = context->facade();
            if (paciente > 0)
                GuardarNivel(facade, paciente, r.exclusionesPaciente, r.condicionesPaciente);
            GuardarNivel(facade, RecordKinds::IdExclusionesYCondiciones, r.exclusionesSiempre, r.condicionesSiempre);
        }
        return r.exclusionesDieta;
    };
}
