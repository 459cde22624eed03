#include "diet/ui/UnitDlgExclusiones3ABS.h"

#include "diet/UnitVelmora_Q11.h"

#include "core/ColourGeometry.h"
#include "core/ColourScheme.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "platform/canvas/Canvas.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

using namespace ExclusionEditor;

namespace {

constexpr int AltoItem = 22;
constexpr int AnchoColumna = 200;

const QColor Verde(0x00, 0x80, 0x00);
const QColor Gris(0x80, 0x80, 0x80);
const QColor Rojo(0xFF, 0x00, 0x00);

// The cursor shows the hourglass while the dialog works.
class Reloj
{
public:
    Reloj() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Reloj() { QApplication::restoreOverrideCursor(); }
    Reloj(const Reloj&) = delete;
    Reloj& operator=(const Reloj&) = delete;
};

// The marker square of a state, its cross and its inner square.
void Marcador(QPainter& p, const QPoint& at, const QColor& relleno, bool cruz, bool cuadrado)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(at.x(), at.y(), 14, 14), 4, 4);
    p.fillPath(path, relleno);
    // The cross and the square are drawn relative to the marker's left and a
    // row top 5 pixels above it.
    const int x = at.x();
    const int y = at.y() - 5;
    p.setPen(QPen(Qt::black, 1));
    if (cruz) {
        p.drawLine(QPoint(x + 2, y + 7), QPoint(x + 11, y + 16));
        p.drawLine(QPoint(x + 2, y + 15), QPoint(x + 11, y + 6));
    }
    if (cuadrado) {
        QPainterPath inner;
        inner.addRoundedRect(QRectF(x + 3, y + 8, 8, 8), 4, 4);
        p.fillPath(inner, Qt::black);
    }
    p.restore();
}

class ItemDelegate : public QStyledItemDelegate
{
public:
    ItemDelegate(TDlgExclusiones3ABS* dlg, QListWidget* list) : QStyledItemDelegate(list), m_dlg(dlg), m_list(list) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_dlg->LbxDrawItem(*p, m_list, option.rect, index.data().toString(),
                           (option.state & QStyle::State_Selected) != 0);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {std::max(40, m_list->viewport()->width() / std::max(1, m_dlg->ColumnasDeLbx())), AltoItem};
    }

private:
    TDlgExclusiones3ABS* m_dlg;
    QListWidget* m_list;
};

QListWidget* NuevaLista(QWidget* parent, const QString& name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setMouseTracking(true);
    return list;
}

} // namespace

// ------------------------------------------------------------ kind button

ExclusionKindButton::ExclusionKindButton(const QString& name, QWidget* parent) : PaintedImageButton(name, parent) {}

void ExclusionKindButton::paintEvent(QPaintEvent* event)
{
    PaintedImageButton::paintEvent(event);
    QPainter p(this);
    const QString n = NumToTextFixed(0, HelpContext);
    p.setPen(Gris);
    QFont f = font();
    f.setPointSize(8);
    p.setFont(f);
    const int w = p.fontMetrics().horizontalAdvance(n);
    p.drawText(QPoint(width() - 10 - w, 6 + p.fontMetrics().ascent()), n);
}

// ------------------------------------------------------------ dialog

TDlgExclusiones3ABS::TDlgExclusiones3ABS(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgExclusiones3ABS"));
    setWindowTitle(QStringLiteral("Situaciones de Interés Nutricional y Exclusiones"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    ColorImplicitas = MixColor(QColor(0xFF, 0x00, 0xFF), 60, QColor(Qt::black));

    auto* row = new QHBoxLayout(Client);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* menu = new QWidget(Client);
    menu->setObjectName(QStringLiteral("PnlMenu"));
    menu->setAutoFillBackground(true);
    QPalette pal = menu->palette();
    pal.setColor(QPalette::Window, Palette().ColorFondo);
    menu->setPalette(pal);
    menu->setFixedWidth(170);
    auto* menuCol = new QVBoxLayout(menu);
    menuCol->setContentsMargins(8, 12, 8, 12);
    menuCol->setSpacing(6);
    const char* hints[] = {"S.I.N.|", "Familias|", "Ingredientes|", "Tipologías|", "Recetas|", "Alérgenos|"};
    ExclusionKindButton** fields[] = {&BtnSIT, &BtnFAM, &BtnING, &BtnPAL, &BtnREC, &BtnALE};
    for (size_t i = 0; i < Tipos.size(); ++i) {
        auto* b = new ExclusionKindButton(QStringLiteral("Btn") + ExclusionEditor::Prefijo(Tipos[i]), menu);
        b->Tipo = Tipos[i];
        b->SetHint(QString::fromUtf8(hints[i]));
        b->setMinimumHeight(34);
        *fields[i] = b;
        menuCol->addWidget(b);
        connect(b, &PaintedImageButton::clicked, this, [this, b] { BtnClick(b); });
    }
    menuCol->addStretch(1);
    row->addWidget(menu);

    auto* body = new QWidget(Client);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(10, 8, 10, 4);
    auto* filterRow = new QHBoxLayout;
    LbFiltro = new QLabel(QStringLiteral("Texto a Filtrar"), body);
    LbFiltro->setObjectName(QStringLiteral("LbFiltro"));
    TxtFiltro = new QLineEdit(body);
    TxtFiltro->setObjectName(QStringLiteral("TxtFiltro"));
    filterRow->addWidget(LbFiltro);
    filterRow->addWidget(TxtFiltro, 1);
    col->addLayout(filterRow);
    Lbx = NuevaLista(body, QStringLiteral("Lbx"));
    Lbx->setFlow(QListView::TopToBottom);
    Lbx->setWrapping(true);
    Lbx->setResizeMode(QListView::Adjust);
    Lbx->setItemDelegate(new ItemDelegate(this, Lbx));
    col->addWidget(Lbx, 3);
    LbLbxInc = new QLabel(QStringLiteral("Excluidas"), body);
    LbLbxInc->setObjectName(QStringLiteral("LbLbxInc"));
    col->addWidget(LbLbxInc);
    LbxInc = NuevaLista(body, QStringLiteral("LbxInc"));
    LbxInc->setItemDelegate(new ItemDelegate(this, LbxInc));
    col->addWidget(LbxInc, 1);
    Fpt = new TFramePaint32(body);
    Fpt->setObjectName(QStringLiteral("Fpt"));
    Fpt->setFixedHeight(28);
    Fpt->OnPaint = [this](FramePaint32Page&) { pintaLeyenda(); };
    col->addWidget(Fpt);
    Label2 = new QLabel(body);
    Label2->setObjectName(QStringLiteral("Label2"));
    col->addWidget(Label2);
    TxtImplicitas = new QLineEdit(body);
    TxtImplicitas->setObjectName(QStringLiteral("TxtImplicitas"));
    TxtImplicitas->hide();
    TxtExplicitas = new QLineEdit(body);
    TxtExplicitas->setObjectName(QStringLiteral("TxtExplicitas"));
    TxtExplicitas->hide();
    row->addWidget(body, 1);

    connect(TxtFiltro, &QLineEdit::textChanged, this, [this] { TxtFiltroChange(); });
    for (QListWidget* list : {Lbx, LbxInc}) {
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list] { LbxDblClick(list); });
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
    }
    BtnOK->setToolTip(QStringLiteral("Guardar"));
    BtnCancelar->setToolTip(QStringLiteral("Cancelar"));
    resize(900, 600);
    FormCreate();
}

ExclusionKindButton* TDlgExclusiones3ABS::Boton(Tipo tipo) const
{
    for (ExclusionKindButton* b : Botones())
        if (b->Tipo == tipo)
            return b;
    return BtnSIT;
}

QList<ExclusionKindButton*> TDlgExclusiones3ABS::Botones() const { return {BtnSIT, BtnFAM, BtnING, BtnPAL, BtnREC, BtnALE}; }

void TDlgExclusiones3ABS::CerrarTablas()
{
    m_tablasAbiertas = false;
    for (bool& leido : m_leidos)
        leido = false;
    for (auto& rows : m_elementos)
        rows.clear();
}

const std::vector<Elemento>& TDlgExclusiones3ABS::elementos()
{
    const int k = int(tipoActual());
    if (!m_leidos[k] && Vm_q11_aUsarEnDlgExclusiones && Vm_q11_aUsarEnDlgExclusiones->estaAbierta()) {
        m_elementos[k] = LeerElementos(Vm_q11_aUsarEnDlgExclusiones->database(), tipoActual());
        m_leidos[k] = true;
    }
    return m_elementos[k];
}

int TDlgExclusiones3ABS::ColumnasDeLbx() const { return std::max(1, Lbx->width() / AnchoColumna); }

void TDlgExclusiones3ABS::aplicaColumnas()
{
    const int w = Lbx->viewport()->width() / ColumnasDeLbx();
    Lbx->setGridSize(QSize(std::max(40, w), AltoItem));
}

void TDlgExclusiones3ABS::resizeEvent(QResizeEvent* event)
{
    TPatronDlg2::resizeEvent(event);
    aplicaColumnas();
}

void TDlgExclusiones3ABS::TraducirSiCambioIdioma()
{
    TPatronDlg2::TraducirSiCambioIdioma();
    const char* hints[] = {"S.I.N.", "Familias", "Ingredientes", "Tipologías", "Recetas", "Alérgenos"};
    for (size_t i = 0; i < Tipos.size(); ++i)
        Boton(Tipos[i])->SetHint(Tra(QString::fromUtf8(hints[i])) + u'|');
    TraducirGuardarYCancelar();
    LbFiltro->setText(Tra(QStringLiteral("Texto a Filtrar")));
}

void TDlgExclusiones3ABS::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    setWindowTitle(Tra(QStringLiteral("Situaciones de Interés Nutricional y Exclusiones")));
    Label2->setText(Tra(QStringLiteral("DlgStr025"),
                        QStringLiteral("Use \"DobleClick\" o \"Enter\" para seleccionar y deseleccionar elementos.")));
    {
        const QSignalBlocker block(TxtFiltro);
        TxtFiltro->clear();
    }
    TxtFiltro->setFocus();
    aplicaColumnas();
}

void TDlgExclusiones3ABS::ActualizaImplicitas()
{
    m_tablasAbiertas = Vm_q11_aUsarEnDlgExclusiones && Vm_q11_aUsarEnDlgExclusiones->estaAbierta();
    Implicitas = m_tablasAbiertas ? Vm_q11_aUsarEnDlgExclusiones->GetExclusionesImplicitas(Explicitas + StrExclusionesAdicionales)
                                  : QString();
    TxtImplicitas->setText(Implicitas);
    TxtExplicitas->setText(Explicitas);
    for (ExclusionKindButton* b : Botones()) {
        const int n = Cuenta(Implicitas, Letra(b->Tipo));
        if (n != b->HelpContext) {
            b->HelpContext = n;
            b->update();
        }
    }
}

void TDlgExclusiones3ABS::BtnClick(ExclusionKindButton* btn)
{
    Reloj reloj;
    if (!btn || btn->BtnState == PaintedButtonState::Disabled)
        return;
    for (ExclusionKindButton* b : Botones()) {
        if (b != btn && b->BtnState == PaintedButtonState::Pressed)
            b->BtnState = PaintedButtonState::AtRest;
        b->StaysPressed = b == btn;
    }
    btn->BtnState = PaintedButtonState::Pressed;
    for (ExclusionKindButton* b : Botones())
        b->update();
    Prefijo = ExclusionEditor::Prefijo(btn->Tipo);
    ActualizaImplicitas();
    if (!TxtFiltro->text().isEmpty())
        TxtFiltro->clear(); // refills through the change handler
    else
        TxtFiltroChange();
    LbLbxInc->setText(Tra(btn->Tipo == Tipo::SIT ? QStringLiteral("Seleccionadas") : QStringLiteral("Excluidas")));
    Fpt->ImaBitmapResize();
    LastBtn = btn;
}

void TDlgExclusiones3ABS::TxtFiltroChange()
{
    Reloj reloj;
    Lbx->clear();
    aplicaColumnas();
    if (Prefijo.isEmpty() || !Vm_q11_aUsarEnDlgExclusiones || !Vm_q11_aUsarEnDlgExclusiones->estaAbierta())
        return;
    const QStringList items
        = Filtrar(elementos(), tipoActual(), TxtFiltro->text(), Vm_q11_aUsarEnDlgExclusiones->EsBancoFitness);
    Lbx->addItems(items);
    if (items.isEmpty())
        CallBeep();
    LlenarSeleccionadas();
}

void TDlgExclusiones3ABS::LlenarSeleccionadas()
{
    const int selected = LbxInc->currentRow();
    LbxInc->setUpdatesEnabled(false);
    const QStringList items = Elegidos(elementos(), tipoActual(), Explicitas, Implicitas);
    for (int k = 0; k < items.size(); ++k) {
        if (k < LbxInc->count())
            LbxInc->item(k)->setText(items[k]);
        else
            LbxInc->addItem(items[k]);
    }
    while (LbxInc->count() > items.size())
        delete LbxInc->takeItem(LbxInc->count() - 1);
    if (LbxInc->count() > 0)
        LbxInc->setCurrentRow(std::clamp(selected, 0, LbxInc->count() - 1));
    if (Lbx->count() > 0 && Lbx->currentRow() < 0)
        Lbx->setCurrentRow(0);
    LbxInc->setUpdatesEnabled(true);
}

void TDlgExclusiones3ABS::LbxDblClick(QListWidget* list)
{
    if (!list || !list->currentItem())
        return;
    const QString token = TokenDeItem(list->currentItem()->text());
    Explicitas = Alterna(Explicitas, Implicitas, token);
    ActualizaImplicitas();
    Lbx->viewport()->update();
    LlenarSeleccionadas();
    LbxInc->viewport()->update();
}

bool TDlgExclusiones3ABS::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && (receiver == Lbx || receiver == LbxInc)) {
        auto* list = static_cast<QListWidget*>(receiver);
        LbxDblClick(list);
        if (list == Lbx && Lbx->currentRow() + 1 < Lbx->count())
            Lbx->setCurrentRow(Lbx->currentRow() + 1);
        return true;
    }
    if (receiver == TxtFiltro || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (key->key() == Qt::Key_Backspace) {
        QString t = TxtFiltro->text();
        t.chop(1);
        TxtFiltro->setText(t);
        return true;
    }
    const QString text = key->text();
    if (text.size() == 1 && text.front().unicode() >= 32 && text != QLatin1String("|")) {
        TxtFiltro->setText(TxtFiltro->text() + text);
        return true;
    }
    return false;
}

bool TDlgExclusiones3ABS::eventFilter(QObject* watched, QEvent* event)
{
    for (QListWidget* list : {Lbx, LbxInc}) {
        if (!list)
            continue;
        if (watched == list && event->type() == QEvent::FocusIn) {
            // Entering a list draws its current item as selected.
            if (list->currentRow() >= 0)
                list->setCurrentRow(list->currentRow());
            list->viewport()->update();
        } else if (watched == list->viewport() && event->type() == QEvent::MouseMove) {
            // The hint is the name under the mouse, when it does not fit.
            const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
            QListWidgetItem* item = list->itemAt(pos);
            QString hint;
            if (item) {
                const QString name = NombreDeItem(item->text());
                const int columns = list == Lbx ? ColumnasDeLbx() : 1;
                const int width = (columns > 1 ? list->viewport()->width() / columns : list->viewport()->width()) - 28;
                if (list->fontMetrics().horizontalAdvance(name) >= width)
                    hint = name;
            }
            if (hint != list->toolTip()) {
                QToolTip::hideText();
                list->setToolTip(hint);
            }
        } else if (watched == list->viewport() && event->type() == QEvent::Wheel) {
            list->setFocus();
        }
    }
    return TPatronDlg2::eventFilter(watched, event);
}

void TDlgExclusiones3ABS::LbxDrawItem(QPainter& p, QListWidget* list, const QRect& rect, const QString& item,
                                      bool selected)
{
    const QColor fondo = list->palette().color(QPalette::Base);
    p.fillRect(rect, selected ? MixColor(fondo, 30, Palette().ColorFoco) : fondo);
    const Tipo tipo = tipoActual();
    const int estado = EstadoDe(tipo, TokenDeItem(item), Explicitas, Implicitas);
    QColor color;
    switch (estado) {
    case SinElegido:
    case EnUso: color = MixColor(fondo, 40, Verde); break;
    case SinLibre: color = MixColor(fondo, 40, Gris); break;
    case Excluido: color = MixColor(fondo, 60, Rojo); break;
    default:
        color = MixColor(fondo, 60, tipo == Tipo::SIT ? MixColor(Verde, 40, QColor(Qt::black)) : ColorImplicitas);
        break;
    }
    const bool vis = visibilidad();
    Marcador(p, rect.topLeft() + QPoint(6, 5), color, vis && estado == Excluido, vis && estado == PorReferencia);
    p.setPen(Palette().ColorTexto);
    const QString name = p.fontMetrics().elidedText(NombreDeItem(item), Qt::ElideRight, rect.width() - 32);
    p.drawText(QRect(rect.left() + 26, rect.top() + 2, rect.width() - 28, rect.height() - 2),
               Qt::AlignLeft | Qt::AlignVCenter, name);
    if (selected && list->hasFocus()) {
        QPen pen(Qt::black, 1, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void TDlgExclusiones3ABS::pintaLeyenda()
{
    Canvas* c = Fpt->CurrentCanvas();
    if (!c)
        return;
    const QColor fondo = Palette().ColorDialogo.isValid() ? Fpt->palette().color(QPalette::Window) : QColor(Qt::white);
    const QColor texto = Palette().ColorTexto;
    const bool vis = visibilidad();
    qreal x = 6;
    const qreal y = (Fpt->height() - c->textHeight()) / 2;
    auto write = [&](const QString& s) {
        c->drawText(QPointF(x, y), s, texto);
        x += c->textWidth(s);
    };
    auto marker = [&](const QColor& color, bool cruz, bool cuadrado) {
        const qreal top = (Fpt->height() - 14) / 2.0;
        c->fillRoundedRect(QRectF(x, top, 14, 14), 4, color);
        const qreal rowTop = top - 5;
        if (cruz) {
            c->drawLine(QPointF(x + 2, rowTop + 7), QPointF(x + 11, rowTop + 16), QPen(Qt::black));
            c->drawLine(QPointF(x + 2, rowTop + 15), QPointF(x + 11, rowTop + 6), QPen(Qt::black));
        }
        if (cuadrado)
            c->fillRoundedRect(QRectF(x + 3, rowTop + 8, 8, 8), 4, QColor(Qt::black));
        x += 14;
    };
    write(Tra(QStringLiteral("Leyenda")) + QStringLiteral(":    "));
    struct Entrada
    {
        QColor color;
        bool cruz;
        bool cuadrado;
        QString texto;
    };
    QList<Entrada> entradas;
    if (tipoActual() == Tipo::SIT) {
        entradas << Entrada{MixColor(fondo, 40, Verde), false, false, QStringLiteral("Seleccionado")}
                 << Entrada{MixColor(fondo, 60, MixColor(Verde, 40, QColor(Qt::black))), false, vis,
                            QStringLiteral("Seleccionado por referencia")};
    } else {
        entradas << Entrada{MixColor(fondo, 40, Verde), false, false, QStringLiteral("En uso")}
                 << Entrada{MixColor(fondo, 60, Rojo), vis, false, QStringLiteral("Excluido")}
                 << Entrada{MixColor(fondo, 60, ColorImplicitas), false, vis, QStringLiteral("Excluido por referencia")};
    }
    for (int i = 0; i < entradas.size(); ++i) {
        const Entrada& e = entradas[i];
        marker(e.color, e.cruz, e.cuadrado);
        write(QStringLiteral("     ") + Tra(e.texto) + (i + 1 < entradas.size() ? QStringLiteral("    ") : QString()));
    }
}

// ------------------------------------------------------------ callers

TDlgExclusiones3ABS* DlgExclusiones3ABS() { return DialogOfTheRun<TDlgExclusiones3ABS>(); }

std::optional<QString> EditarExclusiones(const ExclusionEditRequest& request)
{
    TDlgExclusiones3ABS* d = DlgExclusiones3ABS();
    d->Vm_q11_aUsarEnDlgExclusiones = request.vm;
    d->Explicitas = request.explicitas;
    d->StrExclusionesAdicionales = request.adicionales;
    d->mejorarVisibilidad = request.mejorarVisibilidad;
    d->CerrarTablas();
    for (ExclusionKindButton* b : d->Botones()) {
        b->setVisible(!request.ocultos.contains(b->Tipo));
        b->BtnState = request.deshabilitados.contains(b->Tipo) ? PaintedButtonState::Disabled
                                                               : PaintedButtonState::AtRest;
    }
    d->BtnClick(d->Boton(request.primero));
    if (request.junto)
        d->ColocaSegunControl(request.junto, TAlign::alRight);
    else if (request.centrado)
        d->ColocaSegunRatonCentrado();
    else
        d->ColocaSegunRaton();
    const int result = d->exec();
    for (ExclusionKindButton* b : d->Botones()) {
        b->setVisible(true);
        if (b->BtnState == PaintedButtonState::Disabled)
            b->BtnState = PaintedButtonState::AtRest;
        b->update();
    }
    if (result != QDialog::Accepted)
        return std::nullopt;
    return d->Explicitas;
}
