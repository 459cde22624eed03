#include "shell/ui/UnitDlgLogAccess.h"

#include "core/DateText.h"
#include "shell/AccessLog.h"
#include "shell/ShellContext.h"
#include "shell/UnitData_Q11.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TDlgLogAccess::TDlgLogAccess(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgLogAccess"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    setMinimumSize(929, 366);
    auto* column = new QVBoxLayout(Client);
    Dbg = new QTableWidget(0, 4, Client);
    Dbg->setObjectName(QStringLiteral("Dbg"));
    Dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    Dbg->verticalHeader()->hide();
    Dbg->horizontalHeader()->setStretchLastSection(true);
    // The date column holds a whole date and time in the grid's font.
    const int dateWidth = std::max(134, Dbg->fontMetrics().horizontalAdvance(QStringLiteral("88/88/8888 88:88:88")) + 12);
    const int widths[] = {dateWidth, 85, 118, 500};
    for (int i = 0; i < 4; ++i)
        Dbg->setColumnWidth(i, widths[i]);
    column->addWidget(Dbg);
    BtnCancelar->hide();
    HelpKeyword = QStringLiteral("Salir");
    resize(929, 480);
    FormCreate();
}

void TDlgLogAccess::Cargar()
{
    QList<AccessLogRow> rows;
    {
        auto lock = m_context.data().LockStore();
        AccessLog& log = m_context.accessLog();
        if (log.isOpen()) {
            log.flush(m_context.data().Db());
            rows = log.rows(m_context.data().Db());
        }
    }
    Dbg->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const AccessLogRow& row = rows[r];
        const QString texts[] = {FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), row.Fecha), row.User, row.Accion,
                                 row.Texto};
        for (int c = 0; c < 4; ++c)
            Dbg->setItem(r, c, new QTableWidgetItem(texts[c]));
    }
    if (!rows.isEmpty()) {
        Dbg->selectRow(int(rows.size()) - 1);
        Dbg->scrollToBottom();
    }
}

void TDlgLogAccess::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    setWindowTitle(Tra(QStringLiteral("Registro de accesos y modificaciones")));
    BtnOK->SetHint(Tra(QStringLiteral("Cerrar")) + u'|');
    BtnVrAutoSize(BtnOK);
    Dbg->setHorizontalHeaderLabels({Tra(QStringLiteral("Fecha")), Tra(QStringLiteral("Usuario")),
                                    Tra(QStringLiteral("Acción")), Tra(QStringLiteral("Texto"))});
    Cargar();
    // The newest event in view once the grid has its size.
    QTimer::singleShot(1, Dbg, [this] { Dbg->scrollToBottom(); });
}
