#include "foodbank/ui/UnitFrmFFRecetasABS_v2.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "diet/DietWorkspace.h"
#include "diet/ExclusionRules.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/DietWindowView.h"
#include "foodbank/ui/UnitFrmFF_ABS.h"
#include "platform/ini/IniFile.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kSeccion = QStringLiteral("FrmFFRecetasABS_v2");
// Rows evaluated per timer tick: small enough that keys and paints come
// through between ticks.
constexpr int kFilasPorPaso = 8;

const QStringList& opcionesVisibles()
{
    static const QStringList o = {QStringLiteral("Todas"), QStringLiteral("No Excluidas")};
    return o;
}
const QStringList& opcionesOrden()
{
    static const QStringList o = {QStringLiteral("Nombre"), QStringLiteral("% de Acierto"), QStringLiteral("Nutriente")};
    return o;
}
const QStringList& opcionesGrupo()
{
    static const QStringList o = {QStringLiteral("Todos"), QStringLiteral("Actual")};
    return o;
}
const QStringList& opcionesDetalles()
{
    static const QStringList o = {QStringLiteral("Inactivo"), QStringLiteral("Nutrientes"), QStringLiteral("Ingredientes"),
                                  QStringLiteral("Elaboración"), QStringLiteral("Causas de Exclusión"),
                                  QStringLiteral("Diferencias")};
    return o;
}

QColor colorDeEstado(int estado, const QColor& fondo)
{
    QColor c(0, 128, 0);
    if (estado == RecipeFinderIds::Repetida)
        c = QColor(255, 128, 0);
    else if (estado == RecipeFinderIds::Excluida)
        c = QColor(255, 0, 0);
    else if (estado == RecipeFinderIds::SinGrupo)
        c = QColor(0, 0, 0);
    return QColor((c.red() + fondo.red()) / 2, (c.green() + fondo.green()) / 2, (c.blue() + fondo.blue()) / 2);
}

// The list's rows: the state square and the text of the current order.
class FinderRowDelegate : public QStyledItemDelegate
{
public:
    FinderRowDelegate(TFrmFFRecetasABS_v2& w, FinderRowsModel& m) : QStyledItemDelegate(&w), m_w(w), m_m(m) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const FinderRow* r = m_m.fila(index.row());
        if (!r)
            return;
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const bool sel = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, sel ? option.palette.highlight() : option.palette.base());
        const QRect rc = option.rect;
        QPainterPath path;
        path.addRoundedRect(QRectF(rc.left() + 5, rc.top() + 5, 14, 15), 4, 4);
        p->fillPath(path, colorDeEstado(r->Estado, option.palette.base().color()));
        QString texto = r->Nombre;
        const FinderModes& md = m_w.finder.modos;
        const QString gramos = FormatFloat(QStringLiteral("0 "), r->Gramos) + m_w.Tra(QStringLiteral("g.")) + u' ';
        if (md.ordenEfectivo() == 1)
            texto = FormatFloat(QStringLiteral("0.00%"), r->Acierto) + QStringLiteral("  ") + gramos + r->Nombre;
        else if (md.ordenEfectivo() == 2)
            texto = FormatFloat(m_w.FormatoNutriente(), r->Nutriente) + u' ' + m_w.Tra(QStringLiteral("en")) + u' '
                    + gramos + r->Nombre;
        const QFontMetrics fm(option.font);
        texto = fm.elidedText(texto, Qt::ElideRight, rc.width() - 23);
        p->setPen(sel ? option.palette.highlightedText().color() : option.palette.text().color());
        p->drawText(QRect(rc.left() + 22, rc.top(), rc.width() - 22, rc.height()), Qt::AlignVCenter | Qt::AlignLeft, texto);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 25);
    }

private:
    TFrmFFRecetasABS_v2& m_w;
    FinderRowsModel& m_m;
};

} // namespace

// ------------------------------------------------------------------ model

QVariant FinderRowsModel::data(const QModelIndex& index, int role) const
{
    const FinderRow* r = fila(index.row());
    if (!r)
        return {};
    if (role == Qt::DisplayRole)
        return r->Nombre;
    if (role == Qt::UserRole)
        return r->Id;
    return {};
}

void FinderRowsModel::refrescar()
{
    beginResetModel();
    m_rows = m_f.Visibles();
    endResetModel();
}

const FinderRow* FinderRowsModel::fila(int row) const
{
    if (row < 0 || size_t(row) >= m_rows.size() || size_t(m_rows[size_t(row)]) >= m_f.Tb.size())
        return nullptr;
    return &m_f.Tb[size_t(m_rows[size_t(row)])];
}

int FinderRowsModel::filaDeId(int id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (size_t(m_rows[i]) < m_f.Tb.size() && m_f.Tb[size_t(m_rows[i])].Id == id)
            return int(i);
    return -1;
}

// ------------------------------------------------------------------ window

TFrmFFRecetasABS_v2::TFrmFFRecetasABS_v2(DietWindowView& window, ini::IniFile* ini, QWidget* parent)
    : TPatronDlg2(parent), m_window(window), m_ini(ini)
{
    setObjectName(QStringLiteral("FrmFFRecetasABS_v2"));
    setWindowTitle(QStringLiteral("Selector de Recetas"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    construir();
    leerIni();
    // The list is refilled after the diet window drops its exclusion caches.
    if (DietCaches* caches = window.Caches())
        caches->cache().alCerrar([this] { finder.Cerrar(); });
    resize(760, 620);
    FormCreate();
}

TFrmFFRecetasABS_v2::~TFrmFFRecetasABS_v2() = default;

void TFrmFFRecetasABS_v2::construir()
{
    auto* col = new QVBoxLayout(Client);
    col->setContentsMargins(6, 6, 6, 0);
    auto* botones = new QHBoxLayout;
    auto boton = [&](const QString& nombre) {
        auto* b = new PaintedImageButton(PaintedButtonKind::Generic, Client);
        b->setObjectName(nombre);
        b->setMinimumSize(150, 26);
        botones->addWidget(b);
        return b;
    };
    BtnVisibles = boton(QStringLiteral("BtnVisibles"));
    BtnOrden = boton(QStringLiteral("BtnOrden"));
    BtnGrupo = boton(QStringLiteral("BtnGrupo"));
    BtnDetalles = boton(QStringLiteral("BtnDetalles"));
    BtnChkRecetaRepetida = new PaintedImageButton(QStringLiteral("BtnChkRecetaRepetida"), Client);
    BtnChkRecetaRepetida->SetHint(QStringLiteral("Mostrar Repetidas"));
    BtnChkRecetaRepetida->setMinimumSize(150, 26);
    botones->addWidget(BtnChkRecetaRepetida);
    botones->addStretch();
    col->addLayout(botones);

    auto* filtro = new QHBoxLayout;
    LblFiltro = new QLabel(QStringLiteral("Filtro:"), Client);
    TxtFiltro = new QLineEdit(Client);
    TxtFiltro->setObjectName(QStringLiteral("TxtFiltro"));
    TxtFiltro->setToolTip(QStringLiteral("Puede usar el signo '+' y '-'\r\npara hacer filtros múltiples."));
    LbNumRec = new QLabel(QStringLiteral("0000 de 0000"), Client);
    LbNumRec->setObjectName(QStringLiteral("LbNumRec"));
    LbNutriente = new QLabel(QStringLiteral("Nutriente:"), Client);
    TxtNutriente = new QLineEdit(Client);
    TxtNutriente->setObjectName(QStringLiteral("TxtNutriente"));
    TxtNutriente->setReadOnly(true);
    TxtNutriente->setMaximumWidth(150);
    TxtNutriente->installEventFilter(this);
    filtro->addWidget(LblFiltro);
    filtro->addWidget(TxtFiltro, 1);
    filtro->addWidget(LbNutriente);
    filtro->addWidget(TxtNutriente);
    filtro->addWidget(LbNumRec);
    col->addLayout(filtro);

    m_model = new FinderRowsModel(finder, this);
    Dbg = new QListView(Client);
    Dbg->setObjectName(QStringLiteral("Dbg"));
    Dbg->setModel(m_model);
    Dbg->setItemDelegate(new FinderRowDelegate(*this, *m_model));
    Dbg->setUniformItemSizes(true);
    Dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    col->addWidget(Dbg, 3);
    Pbr = new QProgressBar(Dbg);
    Pbr->setObjectName(QStringLiteral("Pbr"));
    Pbr->setTextVisible(false);
    Pbr->setFixedHeight(5);
    Pbr->hide();

    Rtf = new QTextEdit(Client);
    Rtf->setObjectName(QStringLiteral("Rtf"));
    Rtf->setReadOnly(true);
    col->addWidget(Rtf, 2);
    GrdDiferencias = new QTableWidget(Client);
    GrdDiferencias->setObjectName(QStringLiteral("GrdDiferencias"));
    GrdDiferencias->setColumnCount(4);
    GrdDiferencias->verticalHeader()->hide();
    GrdDiferencias->horizontalHeader()->setStretchLastSection(true);
    GrdDiferencias->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdDiferencias->hide();
    col->addWidget(GrdDiferencias, 2);

    PaintBox1 = new QWidget(ImaBottom);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setMinimumSize(430, 40);
    PaintBox1->installEventFilter(this);
    BottomLayout()->insertWidget(0, PaintBox1, 1);

    connect(BtnVisibles, &PaintedImageButton::clicked, this, [this] { BtnVisiblesClick(BtnVisibles); });
    connect(BtnOrden, &PaintedImageButton::clicked, this, [this] { BtnOrdenClick(BtnOrden); });
    connect(BtnGrupo, &PaintedImageButton::clicked, this, [this] { BtnGrupoClick(BtnGrupo); });
    connect(BtnDetalles, &PaintedImageButton::clicked, this, [this] { BtnDetallesClick(BtnDetalles); });
    connect(BtnChkRecetaRepetida, &PaintedImageButton::clicked, this, [this] {
        if (!BtnChkRecetaRepetida->isEnabled())
            return;
        SetBtnChk(*BtnChkRecetaRepetida, !BtnChkIsOn(*BtnChkRecetaRepetida));
        finder.modos.BtnChkRecetaRepetida = BtnChkIsOn(*BtnChkRecetaRepetida);
        CboChange();
    });
    connect(TxtFiltro, &QLineEdit::textChanged, this, [this] { TxtFiltroChange(); });
    connect(Dbg, &QListView::doubleClicked, this, [this] { BtnOKClick(); });
    connect(Dbg->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (Dbg->isEnabled() && Detalles != 0)
            MostrarDetalles(Detalles);
    });

    m_afterShow = new QTimer(this);
    m_afterShow->setSingleShot(true);
    m_afterShow->setInterval(1);
    connect(m_afterShow, &QTimer::timeout, this, [this] { AfterShowTimer(); });
    m_pasada = new QTimer(this);
    m_pasada->setObjectName(QStringLiteral("TimPasada"));
    m_pasada->setInterval(0);
    connect(m_pasada, &QTimer::timeout, this, [this] { pasoDePasada(); });
}

void TFrmFFRecetasABS_v2::leerIni()
{
    FinderModes& m = finder.modos;
    if (m_ini) {
        m.BtnVisibles = m_ini->ReadInteger(kSeccion, QStringLiteral("BtnVisibles"), 1);
        m.BtnOrden = m_ini->ReadInteger(kSeccion, QStringLiteral("BtnOrden"), 1);
        m.BtnGrupo = m_ini->ReadInteger(kSeccion, QStringLiteral("BtnGrupo"), 1);
        m.BtnDetalles = m_ini->ReadInteger(kSeccion, QStringLiteral("BtnDetalles"), 1);
        m.BtnChkRecetaRepetida = m_ini->ReadBool(kSeccion, QStringLiteral("BtnChkRecetaRepetida"), true);
        m.TxtNutriente = m_ini->ReadInteger(kSeccion, QStringLiteral("TxtNutriente"), 1);
    }
    m_iniOrden = m.BtnOrden;
    m_iniGrupo = m.BtnGrupo;
    SetBtnChk(*BtnChkRecetaRepetida, m.BtnChkRecetaRepetida);
    refrescarBotones();
}

void TFrmFFRecetasABS_v2::escribirIni(const QString& clave, int valor)
{
    if (m_ini)
        m_ini->WriteInteger(kSeccion, clave, valor);
    if (clave == u"BtnOrden")
        m_iniOrden = valor;
    else if (clave == u"BtnGrupo")
        m_iniGrupo = valor;
}

int& TFrmFFRecetasABS_v2::modo(PaintedImageButton* b)
{
    FinderModes& m = finder.modos;
    if (b == BtnVisibles)
        return m.BtnVisibles;
    if (b == BtnOrden)
        return m.BtnOrden;
    if (b == BtnGrupo)
        return m.BtnGrupo;
    return m.BtnDetalles;
}

void TFrmFFRecetasABS_v2::refrescarBoton(PaintedImageButton* b, const QString& titulo, const QStringList& opciones,
                                         const QString& tecla)
{
    int& n = modo(b);
    if (n < 0 || n >= opciones.size())
        n = 0;
    b->HelpContext = n;
    // The button as wide as its longest option's caption, so that no option
    // is cut and the row keeps its place as the mode changes.
    int ancho = 150;
    for (const QString& opcion : opciones) {
        b->SetHint(Tra(titulo) + QStringLiteral(": ") + Tra(opcion) + tecla);
        ancho = std::max(ancho, b->sizeHint().width());
    }
    b->setMinimumWidth(ancho);
    b->SetHint(Tra(titulo) + QStringLiteral(": ") + Tra(opciones[n]) + tecla);
}

void TFrmFFRecetasABS_v2::refrescarBotones()
{
    refrescarBoton(BtnVisibles, QStringLiteral("Recetas"), opcionesVisibles(), QStringLiteral("|F5 "));
    refrescarBoton(BtnOrden, QStringLiteral("Orden"), opcionesOrden(), QStringLiteral("|F6 "));
    refrescarBoton(BtnGrupo, QStringLiteral("Grupos"), opcionesGrupo(), QStringLiteral("|F7 "));
    refrescarBoton(BtnDetalles, QStringLiteral("Detalles"), opcionesDetalles(), QStringLiteral("|F8 "));
    const bool actual = finder.modos.ordenHabilitado();
    BtnOrden->setEnabled(actual);
    BtnChkRecetaRepetida->setEnabled(actual);
    LbNutriente->setEnabled(actual);
    TxtNutriente->setEnabled(actual);
    LbNutriente->setVisible(finder.modos.BtnOrden == 2);
    TxtNutriente->setVisible(finder.modos.BtnOrden == 2);
}

void TFrmFFRecetasABS_v2::menuDeModo(PaintedImageButton* b, const QString& titulo, const QStringList& opciones)
{
    QStringList tr;
    for (const QString& o : opciones)
        tr << Tra(o);
    TDlgMenu menu(this);
    menu.ColocaSegunControl(b, TAlign::alRight);
    const int k = menu.Execute(Tra(titulo), tr.join(u'|'), QString(), this);
    if (k <= 0)
        throw AbortError();
    modo(b) = k - 1;
    refrescarBotones();
}

void TFrmFFRecetasABS_v2::BtnGrupoClick(QObject* sender)
{
    if (sender && BtnGrupo->isEnabled()) {
        try {
            menuDeModo(BtnGrupo, QStringLiteral("Grupos"), opcionesGrupo());
        } catch (const AbortError&) {
            return;
        }
        escribirIni(QStringLiteral("BtnGrupo"), finder.modos.BtnGrupo);
        CboChange();
        return;
    }
    refrescarBotones();
}

void TFrmFFRecetasABS_v2::BtnOrdenClick(QObject* sender)
{
    if (sender && BtnOrden->isEnabled()) {
        try {
            menuDeModo(BtnOrden, QStringLiteral("Orden"), opcionesOrden());
        } catch (const AbortError&) {
            return;
        }
        escribirIni(QStringLiteral("BtnOrden"), finder.modos.BtnOrden);
        CboChange();
        return;
    }
    refrescarBotones();
}

void TFrmFFRecetasABS_v2::BtnVisiblesClick(QObject* sender)
{
    if (sender && BtnVisibles->isEnabled()) {
        try {
            menuDeModo(BtnVisibles, QStringLiteral("Recetas"), opcionesVisibles());
        } catch (const AbortError&) {
            return;
        }
        CboChange();
        return;
    }
    refrescarBotones();
}

void TFrmFFRecetasABS_v2::BtnDetallesClick(QObject* sender)
{
    if (sender && BtnDetalles->isEnabled()) {
        try {
            menuDeModo(BtnDetalles, QStringLiteral("Detalles"), opcionesDetalles());
        } catch (const AbortError&) {
            return;
        }
        MostrarDetalles(finder.modos.BtnDetalles);
        return;
    }
    refrescarBotones();
}

std::optional<DietGridRecipeChoice> TFrmFFRecetasABS_v2::Ejecutar(const DietGridRecipeRequest& req)
{
    finder.KcObjetivo = req.KcObjetivo;
    if (req.Grupo_Mostrar != finder.Grupo_Mostrar && finder.modos.BtnGrupo != 0)
        finder.Cerrar();
    setWindowTitle(QString());
    finder.Grupo_Mostrar = req.Grupo_Mostrar;
    finder.Receta_Mostrar = req.Receta_Mostrar;
    if (req.MostrarPaneles) {
        // A space asks for fit order in the current group, this time only.
        if (finder.modos.BtnOrden != 1 || finder.modos.BtnGrupo != 1) {
            finder.modos.BtnOrden = 1;
            finder.modos.BtnGrupo = 1;
            BtnOrdenClick(nullptr);
            BtnGrupoClick(nullptr);
        }
    }
    {
        const QSignalBlocker block(TxtFiltro);
        TxtFiltro->setText(req.TxtFiltro);
    }
    // At the cell until the user has left the finder somewhere: then where it was.
    if (!req.PuntoPantalla.isNull() && !BoundsSaved()) {
        move(req.PuntoPantalla);
        AsegurateQueNoEsteFuera();
    }
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    const FinderRow* r = FilaActual();
    if (!r)
        return std::nullopt;
    return DietGridRecipeChoice{r->Id, int(std::lround(r->Gramos))};
}

void TFrmFFRecetasABS_v2::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    LbNumRec->hide();
    TxtFiltro->setCursorPosition(TxtFiltro->text().size());
    MostrarDetalles(0);
    BtnOK->SetHint(Tra(QStringLiteral("Guardar")));
    BtnCancelar->SetHint(Tra(QStringLiteral("Cancelar")));
    BtnVrAutoSize(BtnOK);
    BtnVrAutoSize(BtnCancelar);
    LblFiltro->setText(Tra(QStringLiteral("Filtro")) + u':');
    BtnChkRecetaRepetida->SetHint(Tra(QStringLiteral("Mostrar Repetidas")));
    BtnChkRecetaRepetida->setMinimumWidth(std::max(150, BtnChkRecetaRepetida->sizeHint().width()));
    if (TVM_Q11* vm = m_window.Modulo(); vm && vm->estaAbierta())
        TxtNutriente->setText(vm->GetRtlName(QStringLiteral("Nut"), finder.modos.TxtNutriente));
    m_afterShow->start();
}

void TFrmFFRecetasABS_v2::hideEvent(QHideEvent* event)
{
    // Closing stops a pass, drops the filter terms, undoes the modes the
    // caller forced and keeps the others.
    finder.NuevoToken();
    m_pasada->stop();
    finder.PxFiltros.clear();
    finder.modos.BtnOrden = m_iniOrden;
    finder.modos.BtnGrupo = m_iniGrupo;
    refrescarBotones();
    if (m_ini) {
        m_ini->WriteInteger(kSeccion, QStringLiteral("BtnVisibles"), finder.modos.BtnVisibles);
        m_ini->WriteInteger(kSeccion, QStringLiteral("BtnDetalles"), finder.modos.BtnDetalles);
        m_ini->WriteInteger(kSeccion, QStringLiteral("TxtNutriente"), finder.modos.TxtNutriente);
        m_ini->WriteBool(kSeccion, QStringLiteral("BtnChkRecetaRepetida"), finder.modos.BtnChkRecetaRepetida);
    }
    TPatronDlg2::hideEvent(event);
}

void TFrmFFRecetasABS_v2::AfterShowTimer()
{
    aDia = m_window.DiaActivo();
    aPlato = m_window.ComidaActiva();
    MostrarDetalles(finder.modos.BtnDetalles);
    CboChange();
}

void TFrmFFRecetasABS_v2::CboChange()
{
    finder.NuevoToken();
    LbNutriente->setVisible(finder.modos.BtnOrden == 2);
    TxtNutriente->setVisible(finder.modos.BtnOrden == 2);
    LlenarTabla();
}

void TFrmFFRecetasABS_v2::LlenarTabla()
{
    TVM_Q11* vm = m_window.Modulo();
    if (!vm || !vm->estaAbierta() || !m_window.Caches())
        return;
    Rtf->setVisible(Detalles > 0);
    Dbg->setEnabled(false);
    m_window.LeerAjustes();
    m_sources = FinderSources::desdeModulo(*vm, *m_window.Caches(), m_window.Ajustes(),
                                           m_window.Ajustes().generador.BtnChkGramosBase);
    if (finder.modos.BtnGrupo != 0)
        setWindowTitle(m_sources->grupos.contains(finder.Grupo_Mostrar)
                           ? Tra(QStringLiteral("Grupo")) + QStringLiteral(": ") + m_sources->grupos.value(finder.Grupo_Mostrar)
                           : QString());
    else
        setWindowTitle(Tra(QStringLiteral("Todos los grupos")));
    finder.Iniciar(m_sources, aDia, aPlato);
    // A refilled list: the rows shown must not point into the old one.
    m_model->refrescar();
    Pbr->setGeometry(0, Dbg->height() - 5, Dbg->width(), 5);
    Pbr->setMaximum(std::max(1, finder.progresoMaximo()));
    Pbr->setValue(finder.progreso());
    Pbr->show();
    Pbr->raise();
    m_pasada->start();
}

void TFrmFFRecetasABS_v2::pasoDePasada()
{
    const bool sigue = finder.Paso(kFilasPorPaso, [this] { return !isVisible(); });
    Pbr->setValue(finder.progreso());
    if (!sigue) {
        m_pasada->stop();
        finDePasada(finder.completa());
    }
}

void TFrmFFRecetasABS_v2::finDePasada(bool completa)
{
    Pbr->hide();
    if (!completa) {
        // A newer pass has begun, or the user stopped this one.
        if (!finder.enCurso()) {
            m_model->refrescar();
            Dbg->setEnabled(true);
        }
        return;
    }
    TxtFiltroChange();
    if (finder.Receta_Mostrar <= 0 && NumVisibles() > 0 && !FilaActual())
        Dbg->setCurrentIndex(m_model->index(0));
    // The pass changed the portions the pane shows.
    MostrarDetalles(Detalles);
    TxtFiltro->setFocus();
    TxtFiltro->setCursorPosition(TxtFiltro->text().size());
    emit pasadaTerminada();
}

void TFrmFFRecetasABS_v2::TxtFiltroChange()
{
    if (!isVisible())
        return;
    if (!finder.abierta() && !finder.enCurso()) {
        LlenarTabla();
        return;
    }
    if (!finder.SesionGlobal.isEmpty())
        return;
    const int actual = FilaActual() ? FilaActual()->Id : 0;
    finder.SetFiltro(TxtFiltro->text());
    m_model->refrescar();
    if (TxtFiltro->text().isEmpty() && finder.Receta_Mostrar > 0)
        SetFilaActual(finder.Receta_Mostrar);
    else if (actual > 0 && m_model->filaDeId(actual) >= 0)
        SetFilaActual(actual);
    else if (NumVisibles() > 0)
        Dbg->setCurrentIndex(m_model->index(0));
    Dbg->setEnabled(true);
    LbNumRec->setText(NumToTextFixed(0, NumVisibles()) + u' ' + Tra(QStringLiteral("de")) + u' '
                      + NumToTextFixed(0, finder.NumRecGrupo));
    LbNumRec->show();
    const FinderRow* r = FilaActual();
    if (r && Rtf->property("Tag").toInt() != r->Id)
        MostrarDetalles(finder.modos.BtnDetalles);
}

QString TFrmFFRecetasABS_v2::FormatoNutriente() const
{
    const QString f = m_sources ? m_sources->nutrientes.value(finder.modos.TxtNutriente).Formato : QString();
    return f.isEmpty() ? QStringLiteral("0.00") : f;
}

const FinderRow* TFrmFFRecetasABS_v2::FilaActual() const
{
    const QModelIndex i = Dbg->currentIndex();
    return i.isValid() ? m_model->fila(i.row()) : nullptr;
}

void TFrmFFRecetasABS_v2::SetFilaActual(int id)
{
    const int row = m_model->filaDeId(id);
    if (row >= 0)
        Dbg->setCurrentIndex(m_model->index(row));
}

int TFrmFFRecetasABS_v2::NumVisibles() const
{
    return m_model->rowCount();
}

void TFrmFFRecetasABS_v2::MostrarDetalles(int modoDetalles)
{
    Detalles = modoDetalles;
    const FinderRow* r = FilaActual();
    const int id = r ? r->Id : 0;
    Rtf->setProperty("Tag", id);
    Rtf->setVisible(modoDetalles >= 1 && id > 0 && modoDetalles != 5);
    GrdDiferencias->setVisible(modoDetalles == 5 && id > 0);
    Rtf->clear();
    TVM_Q11* vm = m_window.Modulo();
    if (!r || id <= 0 || !vm || !vm->estaAbierta() || !m_sources)
        return;
    const Traduce tra = [this](const QString& s) { return Tra(s); };
    switch (modoDetalles) {
    case 1:
    case 2:
    case 3: Rtf->setPlainText(TextoDeDetalles(*vm, modoDetalles, *r, tra)); break;
    case 4: {
        const auto& cer = m_sources->exclusiones.CeR;
        const std::optional<QString> causas = cer.contains(id) ? std::optional<QString>(cer.value(id)) : std::nullopt;
        Rtf->setPlainText(TextoDeCausas(causas, r->Estado, Exclusion::MesDeExclusion(m_sources->dieta.FechaInicio),
                                        NombresDelBanco(*vm), tra,
                                        [this](const QString& clave, const QString& texto) { return Tra(clave, texto); }));
        break;
    }
    case 5: {
        const std::vector<FilaDeDiferencia> filas =
            Diferencias(*m_sources, aDia, aPlato, id, int(std::lround(r->Gramos)), tra);
        GrdDiferencias->clear();
        GrdDiferencias->setRowCount(int(filas.size()));
        GrdDiferencias->setHorizontalHeaderLabels(
            {Tra(QStringLiteral("Nutriente")), Tra(QStringLiteral("Antes")), Tra(QStringLiteral("Después")),
             Tra(QStringLiteral("Dif."))});
        for (int i = 0; i < int(filas.size()); ++i) {
            const FilaDeDiferencia& f = filas[size_t(i)];
            const QString textos[] = {f.nutriente, f.antes, f.despues, f.dif};
            for (int c = 0; c < 4; ++c) {
                auto* item = new QTableWidgetItem(textos[c]);
                item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
                GrdDiferencias->setItem(i, c, item);
            }
        }
        // The nutrient column as wide as its longest name.
        GrdDiferencias->resizeColumnToContents(0);
        break;
    }
    default: break;
    }
}

void TFrmFFRecetasABS_v2::elegirNutriente(const QString& filtro)
{
    TVM_Q11* vm = m_window.Modulo();
    if (!vm || !vm->estaAbierta())
        return;
    TFrmFF_ABS* ff = FrmFF_ABS();
    ff->LlenarTabla(vm->NutxOrden());
    ff->setWindowTitle(Tra(QStringLiteral("Nutrientes")));
    ff->TxtFiltro->setText(filtro);
    ff->ColocaSegunControl(TxtNutriente, TAlign::alRight);
    if (ff->exec() != QDialog::Accepted || ff->NumRec() == 0)
        return;
    finder.modos.TxtNutriente = ff->TbID();
    TxtNutriente->setText(ff->TbNombre());
    LlenarTabla();
}

bool TFrmFFRecetasABS_v2::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return TPatronDlg2::ControlKeyDown(receiver, key);
    if (receiver == TxtNutriente && TxtNutriente->isEnabled()) {
        const QString t = key->text();
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter || (t.size() == 1 && (t[0].isLetterOrNumber() || t[0] == u' '))) {
            elegirNutriente(enter ? QString() : t.trimmed());
            return true;
        }
    }
    auto mover = [this](int n) {
        finder.Receta_Mostrar = 0;
        const int rows = NumVisibles();
        if (rows == 0)
            return;
        const int actual = Dbg->currentIndex().isValid() ? Dbg->currentIndex().row() : 0;
        Dbg->setCurrentIndex(m_model->index(std::clamp(actual + n, 0, rows - 1)));
    };
    auto avanzar = [this](PaintedImageButton* b, const QString& clave) {
        ++modo(b);
        refrescarBotones();
        if (b == BtnDetalles) {
            escribirIni(clave, finder.modos.BtnDetalles);
            MostrarDetalles(finder.modos.BtnDetalles);
            return;
        }
        escribirIni(clave, modo(b));
        CboChange();
    };
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finder.Receta_Mostrar = 0;
        BtnOKClick();
        return true;
    case Qt::Key_Escape:
        // Escape stops a pass; it never closes the finder.
        finder.NuevoToken();
        return true;
    case Qt::Key_PageUp: mover(-6); return true;
    case Qt::Key_PageDown: mover(6); return true;
    case Qt::Key_Up: mover(-1); return true;
    case Qt::Key_Down: mover(1); return true;
    case Qt::Key_F5: avanzar(BtnVisibles, QStringLiteral("BtnVisibles")); return true;
    case Qt::Key_F6:
        if (BtnOrden->isEnabled())
            avanzar(BtnOrden, QStringLiteral("BtnOrden"));
        return true;
    case Qt::Key_F7: avanzar(BtnGrupo, QStringLiteral("BtnGrupo")); return true;
    case Qt::Key_F8: avanzar(BtnDetalles, QStringLiteral("BtnDetalles")); return true;
    case Qt::Key_F9: return true;
    default: break;
    }
    return TPatronDlg2::ControlKeyDown(receiver, key);
}

void TFrmFFRecetasABS_v2::BtnOKClick()
{
    if (NumVisibles() == 0 || !finder.SesionGlobal.isEmpty() || !FilaActual()) {
        QApplication::beep();
        return;
    }
    accept();
}

void TFrmFFRecetasABS_v2::BtnCancelarClick()
{
    finder.NuevoToken();
    TPatronDlg2::BtnCancelarClick();
}

void TFrmFFRecetasABS_v2::resizeEvent(QResizeEvent* event)
{
    TPatronDlg2::resizeEvent(event);
    if (Pbr && Dbg)
        Pbr->setGeometry(0, Dbg->height() - 5, Dbg->width(), 5);
}

void TFrmFFRecetasABS_v2::pintarLeyenda(QWidget* w)
{
    if (width() < 500)
        return;
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fondo = palette().window().color();
    int x = 15;
    const QFontMetrics fm(font());
    const QString titulo = Tra(QStringLiteral("Leyenda")) + QStringLiteral(": ");
    p.setPen(palette().text().color());
    p.drawText(x, 13 + fm.ascent(), titulo);
    x += fm.horizontalAdvance(titulo) + 5;
    const struct
    {
        int estado;
        const char* texto;
    } items[] = {{RecipeFinderIds::Util, "Util"},
                 {RecipeFinderIds::Repetida, "Repetido"},
                 {RecipeFinderIds::Excluida, "Excluida"},
                 {RecipeFinderIds::SinGrupo, "Sin Grupo"}};
    for (const auto& it : items) {
        QPainterPath path;
        path.addRoundedRect(QRectF(x, 15, 14, 14), 4, 4);
        p.fillPath(path, colorDeEstado(it.estado, fondo));
        x += 14 + 5;
        const QString t = Tra(QString::fromUtf8(it.texto)) + u' ';
        p.drawText(x, 13 + fm.ascent(), t);
        x += fm.horizontalAdvance(t) + 5;
    }
}

bool TFrmFFRecetasABS_v2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PaintBox1 && event->type() == QEvent::Paint) {
        pintarLeyenda(PaintBox1);
        return true;
    }
    if (watched == TxtNutriente && event->type() == QEvent::MouseButtonDblClick && TxtNutriente->isEnabled()) {
        elegirNutriente(QString());
        return true;
    }
    return TPatronDlg2::eventFilter(watched, event);
}
