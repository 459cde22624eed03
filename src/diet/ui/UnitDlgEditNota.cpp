#include "diet/ui/UnitDlgEditNota.h"

#include "core/ui/DialogSupport.h"
#include "diet/DietGridPainter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>

TDlgEditNota::TDlgEditNota(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgEditNota"));
    setWindowTitle(QStringLiteral("Editar Nota..."));
    auto* grid = new QGridLayout(Client);
    grid->setContentsMargins(8, 8, 8, 8);
    Label2 = new QLabel(QStringLiteral("Texto de la nota"), Client);
    Memo1 = new QPlainTextEdit(Client);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFixedWidth(225);
    Memo1->setMinimumHeight(241);
    CbxNotaAlPie = new QCheckBox(QStringLiteral("Mostrar la Nota al pie de página"), Client);
    LbRecetasAlternativas = new QLabel(QStringLiteral("Recetas Alternativas"), Client);
    Dbg = new QTableView(Client);
    Dbg->setObjectName(QStringLiteral("Dbg"));
    Dbg->setFrameShape(QFrame::NoFrame);
    Dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    Dbg->setSelectionMode(QAbstractItemView::SingleSelection);
    Dbg->verticalHeader()->hide();
    Dbg->setFixedWidth(417);
    Dbg->setMinimumHeight(265);
    Cds_ = new QStandardItemModel(0, 1, this);
    Cds_->setHorizontalHeaderLabels({QStringLiteral("Nombre")});
    Dbg->setModel(Cds_);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Memo1, 1, 0);
    grid->addWidget(CbxNotaAlPie, 2, 0);
    grid->addWidget(LbRecetasAlternativas, 0, 1);
    grid->addWidget(Dbg, 1, 1, 2, 1);
    connect(Dbg, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { DbgDblClick(i.row()); });
    Enter2ok(Memo1);
    TraducirGuardarYCancelar();
    resize(225 + 40, 364);
    LbRecetasAlternativas->hide();
    Dbg->hide();
    FormCreate();
}

void TDlgEditNota::SetFuente(const DietGridBank* bank, int receta, int grupo, std::function<bool(int)> excluida)
{
    m_bank = bank;
    m_receta = receta;
    m_grupo = grupo;
    m_excluida = std::move(excluida);
}

bool TDlgEditNota::RecetasAlternativasVisibles() const
{
    return !Dbg->isHidden();
}

void TDlgEditNota::ShowRecetasAlternativas(bool b)
{
    const int delta = Dbg->width() + Memo1->x();
    if (b && !RecetasAlternativasVisibles()) {
        LbRecetasAlternativas->show();
        Dbg->show();
        resize(width() + delta, height());
    } else if (!b && RecetasAlternativasVisibles()) {
        LbRecetasAlternativas->hide();
        Dbg->hide();
        resize(std::max(minimumWidth(), width() - delta), height());
    }
}

void TDlgEditNota::CargaRecetasAlternativas()
{
    Dbg->setEnabled(false);
    Cds_->removeRows(0, Cds_->rowCount());
    if (m_bank) {
        for (const DietNotes::Alternativa& a : DietNotes::Alternativas(*m_bank, m_receta, m_grupo, m_excluida)) {
            auto* item = new QStandardItem(a.nombre);
            item->setData(a.id, Qt::UserRole);
            Cds_->appendRow(item);
        }
    }
    Dbg->setEnabled(true);
    if (Cds_->rowCount() > 0)
        Dbg->selectRow(0);
    ajustaColumna();
}

void TDlgEditNota::DbgDblClick(int row)
{
    ajustaColumna();
    if (row < 0 || row >= Cds_->rowCount())
        return;
    const QString nombre = Cds_->item(row)->text();
    Memo1->setPlainText(DietNotes::AlternarAlternativa(Memo1->toPlainText(), Tra(QStringLiteral("Recetas Alternativas")), nombre));
}

QString TDlgEditNota::NotaActual() const
{
    return DietNotes::Guardar(Memo1->toPlainText(), CbxNotaAlPie->isChecked());
}

void TDlgEditNota::Preparar(const QString& nota, bool conAlternativas)
{
    ShowRecetasAlternativas(conAlternativas);
    const DietNotes::Edicion e = DietNotes::Abrir(nota);
    Memo1->setPlainText(e.texto);
    CbxNotaAlPie->setChecked(e.alPie);
    setWindowTitle(Tra(QStringLiteral("Editar Nota...")));
    CbxNotaAlPie->setText(Tra(QStringLiteral("Mostrar Nota al Pie")));
    Label2->setText(Tra(QStringLiteral("Texto de la Nota")));
    LbRecetasAlternativas->setText(Tra(QStringLiteral("Recetas Alternativas")));
    if (Memo1->toPlainText().contains(QStringLiteral("Recetas Alternativas"), Qt::CaseInsensitive))
        ShowRecetasAlternativas(true);
    if (RecetasAlternativasVisibles())
        CargaRecetasAlternativas();
    Memo1->setFocus();
}

void TDlgEditNota::Terminar()
{
    CbxNotaAlPie->setVisible(true);
    ShowRecetasAlternativas(false);
}

bool TDlgEditNota::Editar(const QString& nota, bool conAlternativas, QString& nuevaNota)
{
    Preparar(nota, conAlternativas);
    ColocaSegunRaton();
    const bool ok = exec() == QDialog::Accepted;
    if (ok)
        nuevaNota = NotaActual();
    Terminar();
    return ok;
}

void TDlgEditNota::ajustaColumna()
{
    Dbg->setColumnWidth(0, std::max(50, Dbg->viewport()->width()));
}

void TDlgEditNota::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    ajustaColumna();
}

void TDlgEditNota::resizeEvent(QResizeEvent* event)
{
    TPatronDlg2::resizeEvent(event);
    ajustaColumna();
}
