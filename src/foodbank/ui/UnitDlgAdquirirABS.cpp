#include "foodbank/ui/UnitDlgAdquirirABS.h"

#include "core/ColourGeometry.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/ui/ProgressPanel.h"
#include "diet/UnitVelmora_Q11.h"
#include "foodbank/BankEditorEngine.h"
#include "foodbank/ElementImportProcess.h"
#include "foodbank/ui/UnitDlgSelectCds.h"
#include "platform/canvas/Canvas.h"
#include "platform/db/Query.h"
#include "shell/ShellContext.h"
#include "shell/ui/SharedChoiceMenus.h"
#ifdef Q11_DEVELOPER_TOOLS
#include "shell/ui/FrmComunShowDatabases.h"
#endif
#include "uikit/ui/UnitDlgMenu.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace AdquirirABS;

namespace {

const QColor ColorPanel(255, 223, 223);

QColor colorAccion(tTipoAccion a)
{
    switch (a) {
    case taAnadir:
    case taAnadirConOtroNombre: return QColor(0, 127, 0);
    case taSobreescribirExistente: return QColor(255, 0, 0);
    case taUsarElExistente: return MixColor(QColor(255, 0, 255), 30, Qt::black);
    case taNoHacerNada: return QColor(127, 127, 127);
    case taCambiarNombre: return MixColor(QColor(255, 128, 0), 20, Qt::black);
    default: return Qt::white;
    }
}

QColor translucido(QColor c)
{
    c.setAlpha(128);
    return c;
}

// Text at the page's cursor, with an optional click zone; the x after it.
int escribe(FramePaint32Page& p, int x, const QString& s, const QColor& color, int zona = -1,
            const QString& hint = {})
{
    Canvas* c = p.CurrentCanvas();
    if (!c)
        return x;
    const QFontMetrics fm(c->font());
    c->drawText(QPointF(x, p.CursorY), s, color);
    const int w = fm.horizontalAdvance(s);
    if (zona >= 0)
        p.Focos.Append(QRect(x, p.CursorY, w, fm.height()), zona, hint);
    return x + w;
}

int alto(FramePaint32Page& p)
{
    Canvas* c = p.CurrentCanvas();
    return c ? QFontMetrics(c->font()).height() : 16;
}

} // namespace

TDlgAdquirirABS::TDlgAdquirirABS(ShellContext& context, BankEditor::Motor& editor, QWidget* parent)
    : TPatronDlg2(parent), m_context(context), m_editor(editor)
{
    setObjectName(QStringLiteral("DlgAdquirirABS"));
    setModal(false);
    m_choices = new SharedChoiceMenus(context, this);
    m_vmAdq = std::make_unique<TVM_Q11>(QStringLiteral("LocalVmAdq"), editor.dataRoot());

    QWidget* body = Client;
    auto* lay = new QVBoxLayout(body);
    lay->setContentsMargins(8, 8, 8, 0);
    lay->setSpacing(0);
    FptTop = new TFramePaint32(body);
    FptTop->setObjectName(QStringLiteral("FptTop"));
    // Its height then follows its content.
    FptTop->setFixedHeight(3 * fontMetrics().height() + 8);
    auto* linea = new QFrame(body);
    linea->setFixedHeight(1);
    linea->setFrameShape(QFrame::HLine);
    Fpt = new TFramePaint32(body);
    Fpt->setObjectName(QStringLiteral("Fpt"));
    FptBot = new TFramePaint32(body);
    FptBot->setObjectName(QStringLiteral("FptBot"));
    FptBot->setFixedHeight(fontMetrics().height() + 14);
    lay->addWidget(FptTop);
    lay->addWidget(linea);
    lay->addWidget(Fpt, 1);
    lay->addWidget(FptBot);

    FptTop->OnPaint = [this](FramePaint32Page&) { paintTop(); };
    Fpt->OnPaint = [this](FramePaint32Page&) { paintLista(); };
    FptBot->OnPaint = [this](FramePaint32Page&) { paintBot(); };
    FptTop->OnMouseDown = [this](TFramePaint32& f, QMouseEvent* e) {
        if (e->button() == Qt::LeftButton)
            if (const tZona* z = f.HoveredZone())
                clickTop(z->Id);
    };
    Fpt->OnMouseDown = [this](TFramePaint32& f, QMouseEvent* e) {
        if (const tZona* z = f.HoveredZone())
            ClickLista(z->Id, e->button() == Qt::RightButton);
    };
    FptBot->OnMouseDown = [this](TFramePaint32& f, QMouseEvent* e) {
        if (e->button() == Qt::LeftButton)
            if (const tZona* z = f.HoveredZone())
                SetFiltro(z->Id);
    };

    Pum = new QMenu(this);
    Pum->addAction(QStringLiteral("Marcar Todas..."), this, &TDlgAdquirirABS::MnuMarcarTodasClick);

    BtnOK->SetHint(QStringLiteral("Procesar|"));
    BtnCancelar->SetHint(QStringLiteral("Cerrar"));
    BtnDebug = new PaintedImageButton(QStringLiteral("BtnDebug"), ImaBottom);
    BtnDebug->setToolTip(QStringLiteral("Debug"));
    BottomLayout()->insertWidget(0, BtnDebug);
#ifdef Q11_DEVELOPER_TOOLS
    BtnDebug->setVisible(true);
    connect(BtnDebug, &PaintedImageButton::clicked, this, &TDlgAdquirirABS::BtnDebugClick);
#else
    BtnDebug->setVisible(false);
#endif
    setMinimumWidth(400);
    resize(384, 485);
}

TDlgAdquirirABS::~TDlgAdquirirABS() = default;

void TDlgAdquirirABS::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    setWindowTitle(Tra(QStringLiteral("Importar...")));
    RefrescarPaneles();
}

void TDlgAdquirirABS::TraducirSiCambioIdioma()
{
    TraHintsAndAutoSize(BtnOK, QStringLiteral("Procesar selección"));
    TraHintsAndAutoSize(BtnCancelar, QStringLiteral("Cerrar"));
}

void TDlgAdquirirABS::ejecuta(const std::function<void()>& accion)
{
    setEnabled(false);
    if (parentWidget())
        parentWidget()->setEnabled(false);
    try {
        accion();
        WaitPanelHide(WaitPanel);
    } catch (const AbortError&) {
        WaitPanelHide(WaitPanel);
    } catch (const Q11Error& e) {
        WaitPanelHide(WaitPanel);
        CallMessageDlgChoice(Tra(QStringLiteral("Error")), e.message(), Tra(QStringLiteral("Cerrar")), 1, true);
    }
    if (parentWidget())
        parentWidget()->setEnabled(true);
    setEnabled(true);
    RefrescarPaneles();
}

QString TDlgAdquirirABS::listaTipos() const
{
    QStringList l;
    for (int k = teReceta; k <= teNovedades; ++k) {
        QString c = Tra(CaptionTipo(tTipoElemento(k)));
        if (k >= teTodo)
            c.prepend(u'*');
        l << c;
    }
    return l.join(u'|');
}

void TDlgAdquirirABS::AbrirOrigen(const QString& path)
{
    m_analisis.reset();
    if (m_vmAdq->estaAbierta())
        m_vmAdq->CloseBDA();
    m_vmAdq->OpenBDAComoTemporal(path, objectName(), false);
    m_origen = path;
    m_analisis = std::make_unique<Analisis>(m_vmAdq->database(), m_editor.vm().database(), path);
    m_analisis->tra = [this](const QString& s) { return Tra(s); };
    m_analisis->traClave = [this](const QString& clave, const QString& s) { return Tra(clave, s); };
    // The wait panel shows the element analysed; a held Escape stops.
    m_analisis->progreso = [](const QString& texto) { return WaitPanelStep(WaitPanel, texto); };
    m_analisis->TipoSeleccionado = teReceta;
    SeleccionadosNombres.clear();
}

void TDlgAdquirirABS::ElegirTipo(int entrada)
{
    if (!m_analisis || entrada < 1)
        return;
    const auto tipo = tTipoElemento(entrada);
    m_analisis->Seleccionados.clear();
    m_analisis->ReiniciarListas();
    SeleccionadosNombres.clear();
    if (tipo == teTodo || tipo == teNovedades) {
        ejecuta([&] { m_analisis->AdquirirTodo(true, tipo == teNovedades); });
        return;
    }
    m_analisis->TipoSeleccionado = tipo;
}

void TDlgAdquirirABS::Seleccionar(const QList<int>& ids)
{
    if (!m_analisis)
        return;
    m_analisis->Seleccionados = ids;
    nombresSeleccionados();
    m_analisis->ReiniciarListas();
    ejecuta([&] { m_analisis->ActualizarElementos(); });
}

void TDlgAdquirirABS::nombresSeleccionados()
{
    SeleccionadosNombres.clear();
    if (!m_analisis || m_analisis->Seleccionados.isEmpty())
        return;
    const QString tabla = TablaDeTipo(m_analisis->TipoSeleccionado);
    if (tabla.isEmpty())
        return;
    QStringList n;
    int ancho = 0;
    const QFontMetrics fm(font());
    for (int id : m_analisis->Seleccionados) {
        db::Query q(m_vmAdq->database(), QStringLiteral("SELECT Nombre FROM \"%1\" WHERE Id = ?").arg(tabla), {id});
        if (q.next())
            n << q.text(0);
        ancho += fm.horizontalAdvance(n.isEmpty() ? QString() : n.last() + QStringLiteral(", "));
        if (ancho > 2 * FptTop->width())
            break;
    }
    SeleccionadosNombres = n.join(QStringLiteral(", ")) + u'.';
}

void TDlgAdquirirABS::clickTop(int zona)
{
    if (zona == 1) {
        const QString propio = bancoDelEditor ? QFileInfo(bancoDelEditor()).completeBaseName() : QString();
        // Fitness banks are offered too when the editor's bank is one.
        const bool fitness = m_editor.bancoCargado() && m_editor.vm().EsBancoFitness;
        const QString nombre = m_choices->MenuSelectBDA(nullptr, true, fitness, propio);
        if (!nombre.isEmpty()) {
            ejecuta([&] {
                AbrirOrigen(QDir(m_editor.dataRoot()).filePath(QStringLiteral("Bancos/") + nombre +
                                                               QStringLiteral(".VM11B")));
            });
        }
    } else if (zona == 2 && m_analisis) {
        const int e = ElegirDeDlgMenu(listaTipos(), nullptr);
        if (e < 1)
            return;
        ElegirTipo(e);
        if (e >= teTodo)
            return;
        clickTop(3);
    } else if (zona == 3 && m_analisis) {
        const tTipoElemento tipo =
            m_analisis->modoTodo() ? teIngrediente : m_analisis->TipoSeleccionado;
        TDlgSelectCds* d = DlgSelectCds();
        d->ResetDlgSelectCds();
        d->move(QCursor::pos());
        d->AsegurateQueNoEsteFuera();
        d->LblSI->setText(Tra(QStringLiteral("Incluidos...")));
        d->LblNO->setText(Tra(QStringLiteral("No Incluidos...")));
        d->setWindowTitle(Tra(QStringLiteral("Seleccionar")) + u' ' + Tra(CaptionTipo(tipo)));
        db::Query q(m_vmAdq->database(),
                    QStringLiteral("SELECT Id, Nombre FROM \"%1\" ORDER BY Nombre").arg(TablaDeTipo(tipo)));
        while (q.next()) {
            const int id = int(q.integer(0));
            TwoListSelection::AppendRow(m_analisis->Seleccionados.contains(id) ? d->CdsI() : d->CdsE(), id,
                                        q.text(1));
        }
        if (d->exec() != QDialog::Accepted)
            return;
        QList<int> ids;
        dataset::DataSet& in = d->CdsI();
        for (in.first(); !in.eof(); in.next())
            ids << int(in.fieldByName(u"Id").asInteger());
        if (m_analisis->modoTodo())
            m_analisis->TipoSeleccionado = tipo;
        Seleccionar(ids);
    }
    RefrescarPaneles();
}

void TDlgAdquirirABS::SetFiltro(int filtro)
{
    if (filtro < 1 || filtro > 4)
        return;
    AccionesVisibles = filtro;
    FptBot->ImaBitmapResize();
    Fpt->SetOffset(0);
    Fpt->ImaBitmapResize();
}

void TDlgAdquirirABS::ClickLista(int zona, bool derecho)
{
    int e = 0, s = 0;
    if (!m_analisis || !ZonaDeSugerencia(zona, e, s))
        return;
    if (derecho) {
        LastElemento = e;
        LastSugerencia = s;
        Pum->popup(QCursor::pos());
        return;
    }
    ejecuta([&] { m_analisis->ElegirSugerencia(e, s); });
}

void TDlgAdquirirABS::MnuMarcarTodasClick()
{
    if (!m_analisis)
        return;
    ejecuta([&] { m_analisis->MarcarTodas(LastElemento, LastSugerencia); });
}

void TDlgAdquirirABS::RefrescarPaneles()
{
    BtnOK->BtnState = (m_analisis && !m_analisis->Elementos.isEmpty()) ? PaintedButtonState::AtRest
                                                                         : PaintedButtonState::Disabled;
    BtnOK->update();
    FptTop->ImaBitmapResize();
    Fpt->SetOffset(0);
    Fpt->ImaBitmapResize();
    FptBot->ImaBitmapResize();
}

void TDlgAdquirirABS::paintTop()
{
    FramePaint32Page& p = *FptTop;
    if (Canvas* c = p.CurrentCanvas())
        c->clear(ColorPanel);
    const QString ninguno = u'<' + Tra(QStringLiteral("ninguno")) + u'>';
    p.WriteField(Tra(QStringLiteral("Origen de los Datos")) + QStringLiteral(": "),
                 m_origen.isEmpty() ? ninguno : QFileInfo(m_origen).completeBaseName(), 1);
    p.NewLine();
    if (m_analisis) {
        p.WriteField(Tra(QStringLiteral("Tipo Elemento")) + QStringLiteral(": "),
                     Tra(CaptionTipo(m_analisis->TipoSeleccionado)), 2);
        p.NewLine();
        p.WriteField(Tra(QStringLiteral("Seleccionados")) + QStringLiteral(" (") +
                         QString::number(m_analisis->Seleccionados.size()) + QStringLiteral("): "),
                     SeleccionadosNombres.isEmpty() ? ninguno : SeleccionadosNombres, 3);
        p.NewLine();
    }
    // The height follows the content once this paint is over.
    const int h = p.PageLength() + 8;
    if (FptTop->height() != h)
        QTimer::singleShot(0, this, [this, h] { FptTop->setFixedHeight(h); });
}

void TDlgAdquirirABS::paintLista()
{
    FramePaint32Page& p = *Fpt;
    Canvas* c = p.CurrentCanvas();
    if (!c)
        return;
    c->clear(Qt::white);
    p.MargenIzquierdo = 8;
    p.MargenDerecho = 25;
    if (!m_analisis) {
        c->fillRect(QRectF(0, 0, p.Width(), p.Height()), ColorPanel);
        return;
    }
    const int lh = alto(p);
    const QColor gris = MixColor(QColor(128, 128, 128), 50, Qt::black);
    tTipoElemento anterior = teCero;
    int fila = 0;
    bool hayAnterior = false;
    for (int i = 0; i < m_analisis->Elementos.size(); ++i) {
        tElemento& e = m_analisis->Elementos[i];
        e.Offset = -999;
        if (!Visible(AccionesVisibles, e))
            continue;
        e.Offset = p.Offset - p.CursorY;
        if (!hayAnterior || e.TipoElemento != anterior) {
            if (hayAnterior)
                p.CursorY += 5;
            c->fillRect(QRectF(0, p.CursorY, p.Width(), lh * 2), MixColor(ColorPanel, 30, QColor(255, 128, 0)));
            p.CursorY += lh / 2;
            QFont f = c->font();
            const QFont normal = f;
            if (f.pointSizeF() > 0)
                f.setPointSizeF(f.pointSizeF() + 2);
            else
                f.setPixelSize(f.pixelSize() + 3);
            c->setFont(f);
            escribe(p, 8, Tra(QStringLiteral("Acciones con")) + u' ' + Tra(CaptionTipo(e.TipoElemento)),
                    QColor(0, 0, 128));
            c->setFont(normal);
            p.CursorY += lh + lh / 2;
            fila = 0;
            anterior = e.TipoElemento;
            hayAnterior = true;
        }
        ++fila;
        const int alturaFila = 7 + lh * (1 + int(e.Sugerencias.size())) + lh / 5;
        c->fillRect(QRectF(0, p.CursorY, p.Width(), alturaFila),
                    fila % 2 == 0 ? MixColor(ColorPanel, 10, Qt::black) : ColorPanel);
        p.CursorY += 7;
        int x = escribe(p, 8, QString::number(fila) + QStringLiteral(" - ") + Tra(CaptionTipo(e.TipoElemento)) +
                                  QStringLiteral(": "),
                        Qt::black);
        escribe(p, x, u'"' + e.NombreO.toUpper() + u'"', QColor(0, 0, 128));
        p.CursorY += lh;
        const QFontMetrics fm(c->font());
        for (int s = 0; s < e.Sugerencias.size(); ++s) {
            const tAccion& su = e.Sugerencias[s];
            const int zona = ZonaSugerencia(i, s);
            const int w = fm.horizontalAdvance(u'W');
            const int bh = int(lh * 0.7);
            const QRect caja(20, p.CursorY + (lh - bh) / 2, w, bh);
            c->fillRect(caja, su.Seleccionada ? translucido(colorAccion(su.TipoAccion)) : QColor(Qt::white));
            c->strokeRect(caja, QPen(Qt::gray));
            p.Focos.Append(caja, zona, su.Hint);
            escribe(p, 20 + w, QStringLiteral(" - ") + TextoSugerencia(su, [this](const QString& t) { return Tra(t); }),
                    gris, zona, su.Hint);
            p.CursorY += lh;
        }
        p.CursorY += lh / 5;
    }
    if (p.CursorY < p.Height())
        c->fillRect(QRectF(0, p.CursorY, p.Width(), p.Height() - p.CursorY), ColorPanel);
}

void TDlgAdquirirABS::paintBot()
{
    FramePaint32Page& p = *FptBot;
    Canvas* c = p.CurrentCanvas();
    if (!c)
        return;
    c->clear(Qt::white);
    p.CursorY += 5;
    const QFontMetrics fm(c->font());
    const int lh = fm.height();
    const QStringList captions{Tra(QStringLiteral("Todos")), Tra(QStringLiteral("Nuevos")),
                               Tra(QStringLiteral("Modificados")), Tra(QStringLiteral("Iguales"))};
    const QList<QList<QColor>> cajas{{Qt::black},
                                     {colorAccion(taAnadir)},
                                     {colorAccion(taSobreescribirExistente), colorAccion(taCambiarNombre)},
                                     {colorAccion(taNoHacerNada), colorAccion(taUsarElExistente)}};
    int x = 8;
    const int w = fm.horizontalAdvance(u'W');
    for (int f = 1; f <= 4; ++f) {
        const int x0 = x;
        for (int k = 0; k < cajas[f - 1].size(); ++k) {
            if (k > 0)
                x = escribe(p, x, QStringLiteral(" + "), Qt::black);
            const QRect caja(x, p.CursorY + lh / 6, w, int(lh * 0.7));
            c->fillRect(caja, translucido(cajas[f - 1][k]));
            x += w;
        }
        x = escribe(p, x, u' ' + captions[f - 1] + u' ', Qt::black);
        const QRect zona(x0 - 3, p.CursorY - 3, x - x0 + 6, lh + 6);
        p.Focos.Append(zona, f, captions[f - 1]);
        if (f == AccionesVisibles)
            c->fillRect(zona, QColor(127, 127, 127, 64));
        x += 6;
    }
    const int h = lh + 14;
    if (FptBot->height() != h)
        QTimer::singleShot(0, this, [this, h] { FptBot->setFixedHeight(h); });
}

bool TDlgAdquirirABS::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    int nuevo = Fpt->Offset;
    const int alturaLista = Fpt->height();
    switch (key->key()) {
    case Qt::Key_PageUp: nuevo += alturaLista; break;
    case Qt::Key_PageDown: nuevo -= alturaLista; break;
    case Qt::Key_Home: nuevo = 0; break;
    case Qt::Key_End: nuevo = -1000000000; break;
    case Qt::Key_Up: nuevo += 100; break;
    case Qt::Key_Down: nuevo -= 100; break;
    default: return TPatronDlg2::ControlKeyDown(receiver, key);
    }
    nuevo = Fpt->ClampedOffset(nuevo);
    if (nuevo != Fpt->Offset) {
        Fpt->SetOffset(nuevo);
        Fpt->ImaBitmapResize();
    }
    return true;
}

void TDlgAdquirirABS::BtnOKClick()
{
    if (!m_analisis || BtnOK->BtnState == PaintedButtonState::Disabled)
        return;
    Proceso proceso(*m_analisis, m_editor);
    proceso.tra = [this](const QString& s) { return Tra(s); };
    proceso.progreso = [](const QString& texto) { return WaitPanelStep(WaitPanel, texto); };
    proceso.alEditar = alEditarDesdeAqui;
    proceso.alEmpezarTabla = alCambiarTabla;
    bool terminado = false;
    ejecuta([&] {
        for (;;) {
            const QList<int> ind = proceso.Indecisos();
            if (ind.isEmpty())
                break;
            const tElemento& primero = m_analisis->Elementos[ind.first()];
            if (primero.Offset == -999) {
                AccionesVisibles = 1;
                Fpt->ImaBitmapResize();
            }
            Fpt->SetOffset(Fpt->ClampedOffset(m_analisis->Elementos[ind.first()].Offset + 10));
            Fpt->ImaBitmapResize();
            CallBeep();
            const int b = CallMessageDlgChoice(Tra(QStringLiteral("Atención")), proceso.MensajeIndecisos(),
                                               proceso.BotonesIndecisos(), 1, true);
            if (b < 2 || b > 4)
                return;
            proceso.DecidirTodos(b);
        }
        if (const auto f = proceso.CompruebaDependencias()) {
            CallBeep();
            CallMessageDlgChoice(Tra(QStringLiteral("Atención")), f->mensaje, Tra(QStringLiteral("Cerrar")), 1, true);
            return;
        }
        const Proceso::Resultado r = proceso.Copiar();
        CallMessageDlgChoice(r.titulo, r.texto, Tra(QStringLiteral("Cerrar")), 1, true);
        m_analisis->ReiniciarListas();
        terminado = true;
    });
    if (terminado) {
        hide();
        if (alTerminarProceso)
            alTerminarProceso();
    }
}

#ifdef Q11_DEVELOPER_TOOLS
void TDlgAdquirirABS::BtnDebugClick()
{
    if (!m_vmAdq || !m_vmAdq->estaAbierta())
        return;
    // A live browser beside the window, on the source bank's working copy.
    auto* frm = new TFrmComunShowDatabases(QDir(m_context.dataRoot()).filePath(QStringLiteral("FrmComunShowDatabases.INI")),
                                           this);
    frm->setWindowFlag(Qt::Window);
    frm->setAttribute(Qt::WA_DeleteOnClose);
    frm->Fill(QStringLiteral("LocalVmAdq:TVM_Q11"),
              {BrowsableDataset{QStringLiteral("LocalVmAdq"), BrowsableDataset::Database, &m_vmAdq->database(), {},
                                nullptr, {}, {}}});
    frm->show();
}
#endif
