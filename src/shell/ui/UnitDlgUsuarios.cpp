#include "shell/ui/UnitDlgUsuarios.h"

#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/UserLogin.h"
#include "shell/ui/UnitDlgEditUsuario.h"
#include "uikit/ui/UnitDlgEdit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidget* newGrid(QWidget* parent, const QStringList& titles)
{
    auto* grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(QStringLiteral("Dbg"));
    grid->setHorizontalHeaderLabels(titles);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return grid;
}

QTableWidgetItem* cell(const QString& text, const QString& id = {})
{
    auto* item = new QTableWidgetItem(text);
    if (!id.isEmpty())
        item->setData(Qt::UserRole, id);
    return item;
}

} // namespace

TDlgUsuarios::TDlgUsuarios(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgUsuarios"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    setWindowTitle(Tra(QStringLiteral("Usuarios y Passwords")));
    auto* column = new QVBoxLayout(Client);
    Dbg = newGrid(Client, {Tra(QStringLiteral("Nombre")), Tra(QStringLiteral("Privilegios"))});
    column->addWidget(Dbg);
    auto* buttons = new QHBoxLayout;
    const auto add = [&](const char* name, const QString& caption) {
        auto* b = new PaintedImageButton(QString::fromLatin1(name), Client);
        b->SetHint(caption + u'|');
        connect(b, &PaintedImageButton::clicked, this, [this, b] { BtnEditarClick(b); });
        buttons->addWidget(b);
        return b;
    };
    BtnAnyadir = add("BtnAnyadir", Tra(QStringLiteral("Añadir...")));
    BtnEditar = add("BtnEditar", Tra(QStringLiteral("Editar...")));
    BtnEliminar = add("BtnEliminar", Tra(QStringLiteral("Eliminar...")));
    buttons->addStretch();
    column->addLayout(buttons);
    connect(Dbg, &QTableWidget::cellDoubleClicked, this, [this] { BtnEditarClick(BtnEditar); });
    BtnOK->SetHint(Tra(QStringLiteral("Cerrar")) + u'|');
    BtnVrAutoSize(BtnOK);
    BtnCancelar->hide();
    MostrarEditor = [](TDlgEditUsuario& editor) { return editor.exec() == QDialog::Accepted; };
    resize(520, 420);
    FormCreate();
    Cargar();
}

TDlgUsuarios::~TDlgUsuarios() = default;

TDlgEditUsuario& TDlgUsuarios::Editor()
{
    if (!m_editor)
        m_editor = std::make_unique<TDlgEditUsuario>(m_context, this);
    return *m_editor;
}

void TDlgUsuarios::Cargar()
{
    const QString keep = IdActual();
    Dbg->setRowCount(0);
    // Only the name and the privileges are read into the list: the
    // password hash stays in the store.
    for (const QString& id : users::UserIdsByName(m_context)) {
        const QString reg = m_context.facade().GetReg(id);
        const int row = Dbg->rowCount();
        Dbg->insertRow(row);
        Dbg->setItem(row, 0, cell(GetRegStr(reg, QStringLiteral("Nombre")), id));
        Dbg->setItem(row, 1, cell(GetRegStr(reg, QStringLiteral("Privilegios"))));
        if (id == keep)
            Dbg->selectRow(row);
    }
    if (Dbg->rowCount() > 0 && Dbg->currentRow() < 0)
        Dbg->selectRow(0);
    Dbg->setFocus();
}

QString TDlgUsuarios::IdActual() const
{
    const int row = Dbg ? Dbg->currentRow() : -1;
    return row >= 0 && Dbg->item(row, 0) ? Dbg->item(row, 0)->data(Qt::UserRole).toString() : QString();
}

void TDlgUsuarios::BtnEditarClick(PaintedImageButton* sender)
{
    const QString id = IdActual();
    if (sender == BtnEliminar) {
        if (id.toLongLong() <= 0)
            return;
        const QString name = Dbg->item(Dbg->currentRow(), 0)->text();
        const QString text = Tra(QStringLiteral("149"), QStringLiteral("Se va a proceder a borrar de forma permanente el registro siguiente"))
            + QStringLiteral(": ") + id.toUpper() + QStringLiteral("  \"") + name + u'"';
        const int choice = CallMessageDlgChoice(
            Tra(QStringLiteral("¿Esta seguro?")), text,
            Tra(QStringLiteral("150"), QStringLiteral("Confirmar=Se realizará el borrado de datos.|Cancelar=Cancela el proceso de borrado."))
                + u'|',
            2, false);
        if (choice == 1) {
            m_context.facade().BorraRegistroYRelacionados(id);
            Cargar();
        }
        return;
    }
    if (sender != BtnAnyadir && sender != BtnEditar)
        return;
    if (sender == BtnEditar && id.isEmpty())
        return;
    TDlgEditUsuario& editor = Editor();
    editor.Cargar_sReg(sender == BtnAnyadir ? QString() : id);
    editor.ColocaSegunControl(sender, TAlign::alRight);
    if (!MostrarEditor(editor))
        return;
    if (editor.sReg != m_context.facade().GetReg(editor.Id)) {
        m_context.facade().PostReg(editor.Id, editor.sReg);
        Cargar();
        for (int row = 0; row < Dbg->rowCount(); ++row)
            if (Dbg->item(row, 0)->data(Qt::UserRole).toString() == editor.Id)
                Dbg->selectRow(row);
    }
}


TDlgConsultas::TDlgConsultas(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgConsultas"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    setWindowTitle(Tra(QStringLiteral("Editor de Consultas...")));
    auto* column = new QVBoxLayout(Client);
    Dbg = newGrid(Client, {Tra(QStringLiteral("Nombre"))});
    column->addWidget(Dbg);
    BtnEditar = new PaintedImageButton(QStringLiteral("BtnEditar"), Client);
    BtnEditar->SetHint(Tra(QStringLiteral("Editar...")) + u'|');
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnEditar);
    buttons->addStretch();
    column->addLayout(buttons);
    connect(BtnEditar, &PaintedImageButton::clicked, this, &TDlgConsultas::BtnEditarClick);
    connect(Dbg, &QTableWidget::cellDoubleClicked, this, &TDlgConsultas::BtnEditarClick);
    BtnOK->SetHint(Tra(QStringLiteral("Cerrar")) + u'|');
    BtnVrAutoSize(BtnOK);
    BtnCancelar->hide();
    PedirTexto = [this](const QString& title, const QString& question, QString& text) {
        TDlgEdit* dlg = DlgEdit();
        dlg->ColocaSegunControl(BtnEditar, TAlign::alRight);
        return dlg->Texto(title, question, text);
    };
    resize(420, 380);
    FormCreate();
    Cargar();
}

void TDlgConsultas::Cargar()
{
    Dbg->setRowCount(0);
    const int n = m_context.session().GetNumConsultas();
    for (int i = 0; i < n; ++i) {
        const QString id = QString::number(RecordKinds::IdCabeceraConsultas + 1 + i);
        QString name = GetRegStr(m_context.facade().GetReg(id), QStringLiteral("Nombre"));
        if (name.isEmpty())
            name = Tra(QStringLiteral("Consulta")) + u' ' + QString::number(i + 1);
        Dbg->insertRow(i);
        Dbg->setItem(i, 0, cell(name, id));
    }
    if (n > 0)
        Dbg->selectRow(0);
}

void TDlgConsultas::BtnEditarClick()
{
    const int row = Dbg->currentRow();
    if (row < 0)
        return;
    QTableWidgetItem* item = Dbg->item(row, 0);
    const QString old = item->text();
    QString text = old;
    if (!PedirTexto(Tra(QStringLiteral("Editar Nombre de Consulta")),
                    Tra(QStringLiteral("Escriba el nuevo nombre para la consulta")) + QStringLiteral(" \"") + old + u'"',
                    text))
        return;
    item->setText(text);
    const QString id = item->data(Qt::UserRole).toString();
    QString reg = m_context.facade().GetReg(id);
    SetRegStr(reg, QStringLiteral("Nombre"), text);
    m_context.facade().PostReg(id, reg);
}
