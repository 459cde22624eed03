#include "shell/ui/UnitDlgGestionDeActividadDeUsuarios.h"

#include "core/DateText.h"
#include "platform/dataset/FieldTypes.h"
#include "uikit/GridExportRoles.h"
#include "core/Errors.h"
#include "core/Identifiers.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordKinds.h"
#include "shell/ShellContext.h"
#include "shell/UnitData_Q11.h"
#include "shell/UserAccounts.h"
#include "shell/UserLogin.h"
#include "shell/ui/UnitDlgEditUsuario.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "uikit/ui/UnitDlgValor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace activity;

namespace {

QTableWidget* grid(QWidget* parent, const char* name, const QStringList& titles)
{
    auto* g = new QTableWidget(0, int(titles.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

const char* const PeriodNames[] = {"Todo", "Día", "Semana", "Mes", "Trimestre", "Año"};
const char* const ViewNames[] = {"Todos", "Activos", "Inactivos"};

QString fieldTitle(const QString& field)
{
    if (field == QLatin1String("Fecha"))
        return QStringLiteral("Fecha");
    if (field == QLatin1String("Session"))
        return QStringLiteral("Sesión");
    if (field == QLatin1String("Name"))
        return QStringLiteral("Nombre");
    if (field == QLatin1String("Ref"))
        return QStringLiteral("Usuario");
    return QStringLiteral("Acción");
}

} // namespace

TDlgGestionDeActividadDeUsuarios::TDlgGestionDeActividadDeUsuarios(ShellContext& context, QWidget* parent)
    : TPatronDlgConEstilos(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgGestionDeActividadDeUsuarios"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    setWindowTitle(Tra(QStringLiteral("Gestión de Actividad De Usuarios")));
    Estilo_ExtensionActual = QStringLiteral("QBU");
    auto* row = new QHBoxLayout(Client);
    DbgUsuarios = grid(Client, "DbgUsuarios", {QStringLiteral("B."), QStringLiteral("A."), Tra(QStringLiteral("Nombre")),
                                               Tra(QStringLiteral("Fecha Inicial")), Tra(QStringLiteral("Fecha Final"))});
    DbgUsuarios->setColumnWidth(0, 30);
    DbgUsuarios->setColumnWidth(1, 30);
    DbgUsuarios->setColumnWidth(2, 150);
    DbgUsuarios->installEventFilter(this);
    DbgUsuarios->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DbgUsuarios, &QTableWidget::cellClicked, this, [this] { FiltrarPorUsuarioActual(); });
    connect(DbgUsuarios, &QWidget::customContextMenuRequested, this, [this] { DbgUsuariosMenu(); });
    connect(DbgUsuarios, &QTableWidget::cellDoubleClicked, this, [this] {
        const QString id = IdUsuarioActual();
        if (id.isEmpty())
            return;
        if (!m_editor)
            m_editor = std::make_unique<TDlgEditUsuario>(m_context, this);
        m_editor->Cargar_sReg(id);
        m_editor->ColocaSegunRaton();
        if (MostrarEditor(*m_editor))
            storeUser(m_editor->Id, m_editor->sReg);
    });
    row->addWidget(DbgUsuarios, 2);
    auto* right = new QVBoxLayout;
    Lbl = new QLabel(Client);
    Lbl->setObjectName(QStringLiteral("Lbl"));
    right->addWidget(Lbl);
    Dbg = grid(Client, "Dbg", {Tra(QStringLiteral("Fecha")), Tra(QStringLiteral("Sesión")), Tra(QStringLiteral("Nombre")),
                               Tra(QStringLiteral("Acción"))});
    Dbg->setColumnWidth(0, 130);
    Dbg->setColumnWidth(1, 120);
    Dbg->setColumnWidth(2, 150);
    right->addWidget(Dbg, 1);
    Dbg->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Dbg, &QWidget::customContextMenuRequested, this, [this] { DbgFiltroColumna(); });
    connect(Dbg->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        OrdenarPorColumna(column, QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    DbgTotales = grid(Client, "DbgTotales", {QStringLiteral("Login Ok"), QStringLiteral("Compo"), QStringLiteral("Dieta")});
    DbgTotales->setRowCount(1);
    DbgTotales->setFixedHeight(56);
    DbgTotales->horizontalHeader()->setStretchLastSection(false);
    for (int c = 0; c < 3; ++c)
        DbgTotales->setColumnWidth(c, 100);
    DbgTotales->setEnabled(false);
    right->addWidget(DbgTotales);
    row->addLayout(right, 3);

    const auto button = [this](const char* name, const QString& hint) {
        auto* b = new PaintedImageButton(QString::fromLatin1(name), this);
        b->SetHint(hint + u'|');
        BtnVrAutoSize(b);
        BottomLayout()->insertWidget(BottomLayout()->count() - 3, b);
        return b;
    };
    BtnVrActualizar = button("BtnVrActualizar", Tra(QStringLiteral("Actualizar (F5)")));
    BtnVrExportar = button("BtnVrExportar", Tra(QStringLiteral("Exportar")));
    BottomLayout()->insertWidget(BottomLayout()->count() - 3, new QLabel(Tra(QStringLiteral("Periodo")), this));
    BtnVrPeriodoMenos = button("BtnVrPeriodoMenos", QStringLiteral("<"));
    BtnPeriodo = button("BtnPeriodo", Tra(QStringLiteral("Todo")));
    BtnVrPeriodoMas = button("BtnVrPeriodoMas", QStringLiteral(">"));
    BottomLayout()->insertWidget(BottomLayout()->count() - 3, new QLabel(Tra(QStringLiteral("Filtro")) + QStringLiteral(":  "), this));
    TxtFiltro = new QLineEdit(this);
    TxtFiltro->setObjectName(QStringLiteral("TxtFiltro"));
    BottomLayout()->insertWidget(BottomLayout()->count() - 3, TxtFiltro);
    BtnUsuariosVer = button("BtnUsuariosVer", Tra(QStringLiteral("Ver")));
    BtnVrUsuariosAnyadir = button("BtnVrUsuariosAñadir", Tra(QStringLiteral("Añadir...")));
    connect(BtnVrActualizar, &PaintedImageButton::clicked, this, [this] {
        CargarUsuarios();
        CargarActividad();
    });
    connect(BtnVrExportar, &PaintedImageButton::clicked, this, [this] { BtnVrExportarClick(); });
    connect(BtnVrPeriodoMenos, &PaintedImageButton::clicked, this, [this] { MoverPeriodo(-1); });
    connect(BtnVrPeriodoMas, &PaintedImageButton::clicked, this, [this] { MoverPeriodo(1); });
    connect(BtnPeriodo, &PaintedImageButton::clicked, this, [this] { BtnPeriodoClick(BtnPeriodo); });
    connect(BtnUsuariosVer, &PaintedImageButton::clicked, this, [this] { BtnUsuariosVerClick(BtnUsuariosVer); });
    connect(BtnVrUsuariosAnyadir, &PaintedImageButton::clicked, this, [this] { BtnVrUsuariosAnyadirClick(BtnVrUsuariosAnyadir); });
    connect(TxtFiltro, &QLineEdit::textEdited, this, [this](const QString& text) {
        Estado.txtFiltro = text;
        CargarUsuarios();
    });
    BtnOK->SetHint(Tra(QStringLiteral("Cerrar")) + u'|');
    BtnVrAutoSize(BtnOK);
    BtnCancelar->hide();
    HelpKeyword = QStringLiteral("Salir");

    ElegirDeMenu = &ElegirDeDlgMenu;
    MostrarEditor = [](TDlgEditUsuario& editor) { return editor.exec() == QDialog::Accepted; };
    // The number dialog at the mouse, proposing the number used last time.
    PedirNumero = [this](int& n) {
        ini::IniFile& ini = m_context.appIni();
        n = ini.ReadInteger(objectName(), QStringLiteral("DlgValor"), 10);
        if (!AjustaValor(1, 50, n, Tra(QStringLiteral("Número de usuarios..."))))
            return false;
        ini.WriteInteger(objectName(), QStringLiteral("DlgValor"), n);
        return true;
    };
    Ahora = [] { return NowLocal(); };
    FechaReferencia = std::floor(NowLocal()) - 1; // yesterday
    resize(1100, 560);
    FormCreate();
}

TDlgGestionDeActividadDeUsuarios::~TDlgGestionDeActividadDeUsuarios() = default;

void TDlgGestionDeActividadDeUsuarios::Init()
{
    Estilo_Estilo.clear();
    Estilo_NombreActual.clear();
    Estilo_MenuCargar(nullptr);
    Estado = LoadState(Estilo_Estilo);
    TxtFiltro->setText(Estado.txtFiltro);
    SetPeriodTerms(Estado.filtro, Estado.periodo, FechaReferencia);
    RemoveField(Estado.filtro, QStringLiteral("Acción"));
    if (Estado.tipoAccion > 0)
        Estado.filtro << Term{QStringLiteral("Acción"), Op::Eq, Estado.tipoAccion - 1};
    CargarUsuarios();
    CargarActividad();
    if (!m_anchosLeidos) {
        m_anchosLeidos = true;
        for (int c = 0; c < Dbg->columnCount(); ++c)
            Dbg->setColumnWidth(c, m_context.appIni().ReadInteger(objectName(), QStringLiteral("Column_Width_") + CampoDeColumna(c),
                                                                  Dbg->columnWidth(c)));
    }
}

QString TDlgGestionDeActividadDeUsuarios::CampoDeColumna(int column)
{
    static const char* const fields[] = {"Fecha", "Session", "Name", "AcciónStr"};
    return column >= 0 && column < 4 ? QString::fromUtf8(fields[column]) : QString();
}

void TDlgGestionDeActividadDeUsuarios::OrdenarPorColumna(int column, bool ctrl)
{
    const QString field = CampoDeColumna(column);
    if (field.isEmpty())
        return;
    if (ctrl) {
        Estado.orden.removeAll(field);
        Estado.orden << field;
    } else {
        Estado.orden = {field};
    }
    AplicarFiltro();
}

void TDlgGestionDeActividadDeUsuarios::DbgFiltroColumna()
{
    const int row = Dbg->currentRow();
    const QString field = CampoDeColumna(Dbg->currentColumn());
    if (row < 0 || row >= Filas.size() || field.isEmpty())
        return;
    const QVariant value = FieldValue(Filas[row], field);
    const QString title = Tra(fieldTitle(field));
    QString items;
    const Op ops[] = {Op::Ge, Op::Le, Op::Eq, Op::Ne};
    for (Op op : ops)
        items += Describe(Term{field, op, value}, [&title](const QString&) { return title; }).replace(u'|', u' ') + u'|';
    items += Tra(QStringLiteral("Quitar Filtro para")) + QStringLiteral(" \"") + title + QStringLiteral("\"|");
    items += Tra(QStringLiteral("Quitar todos los filtros")) + u'|';
    const int k = ElegirDeMenu(items, Dbg);
    if (k >= 1 && k <= 4) {
        const Term term{field, ops[k - 1], value};
        if (!Estado.filtro.contains(term))
            Estado.filtro << term;
    } else if (k == 5) {
        RemoveField(Estado.filtro, field);
    } else if (k == 6) {
        Estado.filtro.clear();
        Estado.periodo = 0;
        Estado.tipoAccion = 0;
    } else {
        return;
    }
    AplicarFiltro();
}

void TDlgGestionDeActividadDeUsuarios::hideEvent(QHideEvent* event)
{
    for (int c = 0; c < Dbg->columnCount(); ++c)
        m_context.appIni().WriteInteger(objectName(), QStringLiteral("Column_Width_") + CampoDeColumna(c), Dbg->columnWidth(c));
    TPatronDlgConEstilos::hideEvent(event);
}

QString TDlgGestionDeActividadDeUsuarios::IdUsuarioActual() const
{
    const int row = DbgUsuarios->currentRow();
    return row >= 0 && DbgUsuarios->item(row, 2) ? DbgUsuarios->item(row, 2)->data(Qt::UserRole).toString() : QString();
}

void TDlgGestionDeActividadDeUsuarios::CargarUsuarios()
{
    const QString keep = IdUsuarioActual();
    DbgUsuarios->setRowCount(0);
    const TDateTime now = Ahora();
    for (const QString& id : users::UserIdsByName(m_context)) {
        const QString reg = m_context.facade().GetReg(id);
        if (!UserVisible(reg, now, Estado.usuariosVer, Estado.txtFiltro))
            continue;
        const int r = DbgUsuarios->rowCount();
        DbgUsuarios->insertRow(r);
        const auto date = [&reg](const char* item) {
            const TDateTime v = users::RecordDay(reg, QString::fromLatin1(item));
            return v > 0 ? FormatDateTime(Regional::ShortDateFormat, v) : QString();
        };
        const QString texts[] = {GetRegBool(reg, QStringLiteral("Bloqueado"), false) ? QStringLiteral("✔") : QString(),
                                 users::IsActiveAt(reg, now) ? QStringLiteral("✔") : QString(),
                                 GetRegStr(reg, QStringLiteral("Nombre")), date("FechaInicial"), date("FechaFinal")};
        for (int c = 0; c < 5; ++c)
            DbgUsuarios->setItem(r, c, new QTableWidgetItem(texts[c]));
        DbgUsuarios->item(r, 2)->setData(Qt::UserRole, id);
        if (id == keep)
            DbgUsuarios->selectRow(r);
    }
    refreshButtons();
}

void TDlgGestionDeActividadDeUsuarios::CargarActividad()
{
    m_todas.clear();
    const QString ids = m_context.facade().GetList(RecordKinds::FirstIdOfKind(RecordKinds::RegistroActividadDeUsuario),
                                                   RecordKinds::LastIdOfKind(RecordKinds::RegistroActividadDeUsuario), {},
                                                   {}, {});
    for (const QString& id : ids.split(u'|', Qt::SkipEmptyParts)) {
        Row r;
        if (ReadRow(id, m_context.facade().GetReg(id), r))
            m_todas << r;
    }
    AplicarFiltro();
}

void TDlgGestionDeActividadDeUsuarios::AplicarFiltro()
{
    Filas.clear();
    for (const Row& r : m_todas)
        if (Matches(r, Estado.filtro))
            Filas << r;
    Sort(Filas, Estado.orden);
    Dbg->setRowCount(int(Filas.size()));
    for (int i = 0; i < Filas.size(); ++i) {
        const Row& r = Filas[i];
        const QString texts[] = {FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), r.fecha), r.session, r.name,
                                 ActionName(r.accion)};
        for (int c = 0; c < 4; ++c)
            Dbg->setItem(i, c, new QTableWidgetItem(texts[c]));
        // The export takes the moment itself, not its text.
        Dbg->item(i, 0)->setData(gridexport::ValueRole, r.fecha);
    }
    if (QTableWidgetItem* header = Dbg->horizontalHeaderItem(0))
        header->setData(gridexport::FieldTypeRole, int(dataset::FieldType::DateTime));
    const QList<int> totals = Totals(Filas);
    const int shown[] = {2, 4, 5};
    for (int c = 0; c < 3; ++c) {
        auto* item = new QTableWidgetItem(QString::number(totals[shown[c]]));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DbgTotales->setItem(0, c, item);
    }
    QStringList orden, filtro;
    for (const QString& f : Estado.orden)
        orden << Tra(fieldTitle(f));
    for (const Term& t : Estado.filtro)
        filtro << Describe(t, [this](const QString& f) { return Tra(fieldTitle(f)); });
    Lbl->setText(Tra(QStringLiteral("Ordenado por")) + QStringLiteral(": ")
                 + (orden.isEmpty() ? u'<' + Tra(QStringLiteral("sin orden")) + u'>' : orden.join(QStringLiteral(", ")))
                 + u'\n' + Tra(QStringLiteral("Filtrado por")) + QStringLiteral(": ")
                 + (filtro.isEmpty() ? u'<' + Tra(QStringLiteral("sin filtro")) + u'>' : filtro.join(QStringLiteral(", "))));
    if (!Filas.isEmpty()) {
        Dbg->selectRow(int(Filas.size()) - 1);
        Dbg->scrollToBottom();
    }
    refreshButtons();
}

void TDlgGestionDeActividadDeUsuarios::refreshButtons()
{
    BtnPeriodo->SetHint(Tra(QString::fromUtf8(PeriodNames[Estado.periodo])) + u'|');
    BtnUsuariosVer->SetHint(Tra(QStringLiteral("Ver")) + QStringLiteral(": ")
                            + Tra(QString::fromLatin1(ViewNames[Estado.usuariosVer])) + u'|');
    BtnVrAutoSize(BtnPeriodo);
    BtnVrAutoSize(BtnUsuariosVer);
    BtnVrPeriodoMenos->setEnabled(Estado.periodo > 0);
    BtnVrPeriodoMas->setEnabled(Estado.periodo > 0);
}

void TDlgGestionDeActividadDeUsuarios::FiltrarPorUsuarioActual()
{
    const QString id = IdUsuarioActual();
    if (id.isEmpty())
        return;
    SetUserTerm(Estado.filtro, id.toLongLong());
    AplicarFiltro();
}

void TDlgGestionDeActividadDeUsuarios::BtnPeriodoClick(QWidget* sender)
{
    QString items;
    for (const char* name : PeriodNames)
        items += Tra(QString::fromUtf8(name)) + u'|';
    const int k = ElegirDeMenu(items, sender);
    if (k <= 0)
        return;
    Estado.periodo = k - 1;
    SetPeriodTerms(Estado.filtro, Estado.periodo, FechaReferencia);
    AplicarFiltro();
}

void TDlgGestionDeActividadDeUsuarios::MoverPeriodo(int direction)
{
    if (Estado.periodo <= 0)
        return;
    FechaReferencia = MovePeriod(Estado.periodo, FechaReferencia, direction);
    SetPeriodTerms(Estado.filtro, Estado.periodo, FechaReferencia);
    AplicarFiltro();
}

void TDlgGestionDeActividadDeUsuarios::BtnUsuariosVerClick(QWidget* sender)
{
    QString items;
    for (const char* name : ViewNames)
        items += Tra(QString::fromLatin1(name)) + u'|';
    const int k = ElegirDeMenu(items, sender);
    if (k > 0)
        Estado.usuariosVer = k - 1;
    CargarUsuarios();
}

void TDlgGestionDeActividadDeUsuarios::storeUser(const QString& id, const QString& reg)
{
    m_context.facade().PostReg(id, reg);
    CargarUsuarios();
    for (int r = 0; r < DbgUsuarios->rowCount(); ++r)
        if (DbgUsuarios->item(r, 2)->data(Qt::UserRole).toString() == id)
            DbgUsuarios->selectRow(r);
    DbgUsuarios->setFocus();
}

void TDlgGestionDeActividadDeUsuarios::BtnVrUsuariosAnyadirClick(QWidget* sender)
{
    const int k = ElegirDeMenu(Tra(QStringLiteral("Añadir usuario...")) + u'|' + Tra(QStringLiteral("Añadir grupo de usuarios..."))
                                   + u'|',
                               sender);
    if (k == 1) {
        if (!m_editor)
            m_editor = std::make_unique<TDlgEditUsuario>(m_context, this);
        m_editor->Cargar_sReg({});
        m_editor->ColocaSegunRaton();
        if (MostrarEditor(*m_editor))
            storeUser(m_editor->Id, m_editor->sReg);
    } else if (k == 2) {
        AnyadirGrupo();
    }
}

void TDlgGestionDeActividadDeUsuarios::AnyadirGrupo()
{
    int n = 10;
    if (!PedirNumero || !PedirNumero(n) || n < 1 || n > 50)
        return;
    // An editor of its own: the names get a number, the passwords are random.
    TDlgEditUsuario editor(m_context, this);
    editor.Cargar_sReg({});
    editor.LbAviso1->show();
    editor.LbAviso2->show();
    editor.TxtPassword->clear();
    editor.TxtPassword->setEnabled(false);
    editor.TxtPassword->setText(QStringLiteral("x")); // the group's passwords are made below
    if (!MostrarEditor(editor))
        return;
    const QString prefix = GroupPrefix(GetRegStr(editor.sReg, QStringLiteral("Nombre")));
    // The names in use, compared as stored (the names of a group are new items).
    QSet<QString> names;
    for (const QString& id : users::UserIdsByName(m_context))
        names.insert(GetRegStr(m_context.facade().GetReg(id), QStringLiteral("Nombre")));
    QStringList created;
    QString lastId;
    for (int i = 1; i <= n; ++i) {
        const QString id = m_context.facade().GetNextId(QStringLiteral("11000000"));
        const QString name = GroupUserName(prefix, i, [&names](const QString& candidate) { return names.contains(candidate); });
        names.insert(name);
        const QString password = RandomText(8, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
        QString reg = editor.sReg;
        SetRegStr(reg, QStringLiteral("Nombre"), name);
        SetRegStr(reg, QStringLiteral("Clave"), TData_Q11::HashPassword(password));
        m_context.facade().PostReg(id, reg);
        created << name + QStringLiteral(": ") + password;
        lastId = id;
    }
    // The random passwords are shown this once and kept nowhere.
    CallMessageDlgChoice(Tra(QStringLiteral("Usuarios creados")), created.join(u'\n'), Tra(QStringLiteral("Cerrar")), 1,
                         false);
    CargarUsuarios();
    for (int r = 0; r < DbgUsuarios->rowCount(); ++r)
        if (DbgUsuarios->item(r, 2)->data(Qt::UserRole).toString() == lastId)
            DbgUsuarios->selectRow(r);
}

void TDlgGestionDeActividadDeUsuarios::DbgUsuariosMenu()
{
    const QString id = IdUsuarioActual();
    if (id.isEmpty())
        return;
    QString reg = m_context.facade().GetReg(id);
    const bool bloqueado = GetRegBool(reg, QStringLiteral("Bloqueado"), false);
    const int k = ElegirDeMenu(Tra(QStringLiteral("Editar...")) + u'|' + Tra(bloqueado ? QStringLiteral("Desbloquear")
                                                                                     : QStringLiteral("Bloquear"))
                                   + u'|',
                               DbgUsuarios);
    if (k == 1) {
        emit DbgUsuarios->cellDoubleClicked(DbgUsuarios->currentRow(), 2);
    } else if (k == 2) {
        SetRegBool(reg, QStringLiteral("Bloqueado"), !bloqueado);
        // Dates without a value are written as 0 (no limit).
        for (const QString& item : {QStringLiteral("FechaInicial"), QStringLiteral("FechaFinal")})
            SetRegDate(reg, item, users::RecordDay(reg, item));
        m_context.facade().PostReg(id, reg);
    }
    CargarUsuarios();
}

void TDlgGestionDeActividadDeUsuarios::BtnOKClick()
{
    Estilo_NombreActual.clear();
    Estilo_Estilo = SaveState(Estado);
    Estilo_MenuGuardar(nullptr);
    TPatronDlgConEstilos::BtnOKClick();
}

bool TDlgGestionDeActividadDeUsuarios::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DbgUsuarios && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            FiltrarPorUsuarioActual();
            return true;
        }
        if (key == Qt::Key_F5) {
            BtnVrActualizar->Click();
            return true;
        }
    }
    return TPatronDlgConEstilos::eventFilter(watched, event);
}

void TDlgGestionDeActividadDeUsuarios::BtnVrExportarClick()
{
    // The rows of the activity grid as it shows them, filtered and sorted.
    if (ExchangeHook* exchange = m_context.moduleHooks().exchange)
        return exchange->exportGrid(Dbg);
    if (Hooks().messageDlgChoice)
        Hooks().messageDlgChoice(Tra(QStringLiteral("Atención")),
                                 Tra(QStringLiteral("La exportación de datos no está disponible.")), QString(), 1, false);
}
